"""HTTP routing: the interface, pages, icons, background pictures, PDF documents, the upload
address and the control address."""

import json
import re
import ssl
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

from . import images, load, pages, pdf, service_pages, tls, uploads
from .control import Control
from .interface import Interface, encode
from .packages import Packages

INTERFACE_PATH = "/cbs/interface.php"
UPLOAD_PATH = "/cbs/upload.php"
REPORT_PATH = "/cbs/report.php"
SELF_TEST_PATH = "/cbs/selftest/"
LARGEST_PDF_SIDE = 4800  # W and H of /pdf/doc.pdf; three times that is the largest page a PDF has
ICON = re.compile(r"/ico/([a-z_]+)(16|24|32|48)\.(png|ico)")
BACKGROUND = re.compile(r"/bgimg/([A-Za-z0-9_-]+)\.png")
BACKGROUND_SIZE = (483, 270)


class DemoServer(ThreadingHTTPServer):
    daemon_threads = True
    # Clients fetch icons several at once; a short queue of pending connections would
    # drop some, to be retried only a second later.
    request_queue_size = 64

    def __init__(self, address, state, verbose=False, packages_dir=None, tls_folder=None):
        """With tls_folder, serves HTTPS with a certificate made there at start."""
        super().__init__(address, Handler)
        authority = None
        if tls_folder:
            authority = tls.make_certificates(tls_folder, [address[0], "localhost"])
            tls.serve_https(self, tls_folder)
        self.scheme = "https" if tls_folder else "http"
        self.packages = Packages(packages_dir)
        self.state = state
        self.verbose = verbose
        self.interface = Interface(state)
        self.control = Control(state, self.server_address, authority)
        self.picture_cache = {}

    def handle_error(self, request, client_address):
        # A client that refuses the certificate ends its handshake: that is its right.
        if isinstance(sys.exc_info()[1], (ssl.SSLError, ConnectionError)):
            if self.verbose:
                sys.stderr.write("%s - handshake ended: %s\n" % (client_address[0], sys.exc_info()[1]))
            return
        super().handle_error(request, client_address)


class Handler(BaseHTTPRequestHandler):
    server_version = "VelmoDemo/1.0"
    # Connections stay open between requests, as a client that sends many may expect; an
    # answer's headers and body then go out at once, not held back until the client
    # acknowledges the headers.
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True

    def setup(self):
        super().setup()
        self.connection_number = self.server.state.new_connection()

    def log_message(self, format, *args):
        if self.server.verbose:
            sys.stderr.write("%s - %s\n" % (self.address_string(), format % args))

    def _send(self, status, content_type, body, rate=0, headers=None):
        if rate > 0:
            self._send_slowly(status, content_type, body, rate)
            return
        self.send_response(status)
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def _body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def _base(self):
        host = self.headers.get("Host") or "%s:%d" % self.server.server_address[:2]
        return self.server.scheme + "://" + host

    def do_GET(self):
        self._serve("GET", b"")

    def do_POST(self):
        self._serve("POST", self._body())

    def _serve(self, method, body):
        url = urlsplit(self.path)
        if url.path.startswith("/control"):
            control = self.server.control
            answer = control.get(url.path) if method == "GET" else control.post(url.path, body)
            self._send(*(answer or (404, "text/plain", b"no such control address")))
            return
        self.server.state.record(method, self.path, body)
        query = {name: values[0] for name, values in parse_qs(url.query, keep_blank_values=True).items()}
        if url.path == INTERFACE_PATH:
            self._send(*self._interface(method, body))
        elif url.path == REPORT_PATH and method == "POST":
            self._send(204, "text/plain", b"")
        elif url.path == UPLOAD_PATH and method == "POST":
            time.sleep(self.server.state.behaviour.upload_delay)
            answer = uploads.answer(self.server.state, body, self.connection_number)
            if answer is None:
                self.close_connection = True
            elif answer is uploads.REDIRECT:
                self._send(*answer, headers={"Location": uploads.REDIRECT_TARGET})
            else:
                self._send(*answer)
        elif url.path.startswith("/pdf/"):
            time.sleep(self.server.state.behaviour.pdf_delay)
            self._send(*self._pdf(url.path, query))
        else:
            self._send(*self._resource(url.path, query))

    def _send_slowly(self, status, content_type, body, rate):
        """The body a byte at a time, rate bytes a second, until it is sent or the client goes."""
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            for i in range(len(body)):
                self.wfile.write(body[i:i + 1])
                self.wfile.flush()
                time.sleep(1 / rate)
        except OSError:
            self.close_connection = True

    def _interface(self, method, body):
        behaviour = self.server.state.behaviour
        if behaviour.delay > 0:
            time.sleep(behaviour.delay)
        if method != "POST":
            return 405, "text/plain", b"POST only"
        if behaviour.http_error:
            return behaviour.http_error, "text/plain", b"server error"
        if behaviour.not_json:
            return 200, "text/html; charset=utf-8", "<html><body>系统维护中</body></html>".encode("utf-8")
        document = self.server.interface.answer(body, self._base())
        return 200, "application/json; charset=utf-8", encode(document)

    def _resource(self, path, query):
        sid = query.get("sid", "")
        html = "text/html; charset=utf-8"
        if path in ("/", "/cbs/main.php"):
            return 200, html, pages.main_page(sid)
        if path == "/cbs/query.php":
            return 200, html, pages.query_page(query.get("q", ""), sid)
        if path == "/cbs/label.php":
            return 200, html, pages.label_page(sid)
        if path == "/cbs/print.php":
            return 200, html, service_pages.print_page(self._base(), sid)
        if path == "/cbs/import.php":
            rows = query.get("rows", "1000")
            if not re.fullmatch(r"-?[0-9]{1,9}", rows):
                return 400, "text/plain; charset=utf-8", b"rows must be a whole number"
            upload = query.get("upload") or self._base() + UPLOAD_PATH
            return 200, html, service_pages.import_page(upload, int(rows), uploads.stored_rows(self.server.state), sid)
        if path == "/cbs/selftest.php" or path.startswith(SELF_TEST_PATH):
            services = path[len(SELF_TEST_PATH):] if path.startswith(SELF_TEST_PATH) else "print,import,page"
            return 200, html, service_pages.self_test_page(self._base(), sid, services)
        if path == UPLOAD_PATH:
            return 200, "application/json; charset=utf-8", json.dumps(
                uploads.stored_rows(self.server.state), ensure_ascii=False).encode("utf-8")
        if path == "/cbs/page.php":
            page = pages.function_page(query.get("name", ""), sid)
            if page is not None:
                return 200, html, page
        if path.startswith("/ico/"):
            load.pause_before_icon(self.server.state.behaviour)
        if path.startswith("/bgimg/"):
            time.sleep(self.server.state.behaviour.bgimg_delay)
        package = self.server.packages.answer(path)
        if package is not None:
            return package + (self.server.state.behaviour.package_rate,)
        picture = self._picture(path)
        if picture is not None:
            return picture
        return 404, html, pages.not_found(path)

    def _pdf(self, path, query):
        if path == "/pdf/empty.pdf":
            return 200, "application/pdf", b""
        if path != "/pdf/doc.pdf":
            return 404, "text/html; charset=utf-8", pages.not_found(path)
        width, height = query.get("w", ""), query.get("h", "")
        if not all(re.fullmatch(r"[0-9]{1,4}", value) and 0 < int(value) <= LARGEST_PDF_SIDE for value in (width, height)):
            return 400, "text/plain; charset=utf-8", b"w and h must be whole numbers from 1 to 4800"
        return 200, "application/pdf", pdf.document(int(width) * 3, int(height) * 3, query.get("text", ""))

    def _picture(self, path):
        cache = self.server.picture_cache
        if path not in cache:
            icon = ICON.fullmatch(path)
            background = BACKGROUND.fullmatch(path)
            if icon:
                name, size, kind = icon.group(1), int(icon.group(2)), icon.group(3)
                writer = images.png if kind == "png" else images.ico
                content_type = "image/png" if kind == "png" else "image/x-icon"
                cache[path] = (200, content_type, writer(size, size, images.icon_pixels(name, size)))
            elif background and background.group(1).startswith("broken"):
                cache[path] = (200, "image/png", b"this is not a picture")
            elif background:
                width, height = BACKGROUND_SIZE
                cache[path] = (200, "image/png",
                               images.png(width, height, images.background_pixels(background.group(1), width, height)))
            else:
                return None
        return cache[path]
