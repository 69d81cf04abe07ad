#!/usr/bin/env python3
"""HTTP forward proxy on loopback for the client's proxy tests.

Usage: http_proxy.py RECORD_FILE [USER:PASSWORD] [HOST=TARGET ...]

Prints its port on the first line of standard output, then serves until its standard
input closes (the test that started it ended or died). With USER:PASSWORD every request
must carry "Proxy-Authorization: Basic ..." for them, or is answered 407 with
"Proxy-Authenticate: Basic". HOST=TARGET sends requests for HOST (a name no resolver
knows) to TARGET (host:port), so that a server is reachable only through the proxy.

Each request that passed is appended to RECORD_FILE as one line: "METHOD URL"; each one
refused as "407 METHOD URL". CONNECT is tunnelled as well.
"""
import base64
import http.server
import select
import socket
import sys
import threading
import urllib.parse

RECORD_FILE = sys.argv[1]
CREDENTIALS = sys.argv[2] if len(sys.argv) > 2 and sys.argv[2] else None
TARGETS = dict(argument.split("=", 1) for argument in sys.argv[3:])
HOP_HEADERS = {"proxy-authorization", "proxy-connection", "connection", "keep-alive"}
record_lock = threading.Lock()


def record(line):
    with record_lock, open(RECORD_FILE, "a", encoding="utf-8") as out:
        out.write(line + "\n")


def target_of(host, port):
    mapped = TARGETS.get(host) or TARGETS.get("%s:%d" % (host, port))
    if mapped:
        name, _, mapped_port = mapped.rpartition(":")
        return name, int(mapped_port)
    return host, port


class Proxy(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def authorised(self):
        if not CREDENTIALS:
            return True
        expected = "Basic " + base64.b64encode(CREDENTIALS.encode("utf-8")).decode("ascii")
        if self.headers.get("Proxy-Authorization", "") == expected:
            return True
        record("407 %s %s" % (self.command, self.path))
        body = b"proxy authentication required"
        self.send_response(407)
        self.send_header("Proxy-Authenticate", 'Basic realm="test proxy"')
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        return False

    def do_CONNECT(self):
        if not self.authorised():
            return
        host, _, port = self.path.rpartition(":")
        try:
            upstream = socket.create_connection(target_of(host, int(port)), timeout=10)
        except OSError:
            self.send_error(502)
            return
        record("CONNECT %s" % self.path)
        self.send_response(200, "Connection established")
        self.end_headers()
        self.close_connection = True
        sockets = [self.connection, upstream]
        try:
            while True:
                ready, _, _ = select.select(sockets, [], [], 30)
                if not ready:
                    return
                for source in ready:
                    data = source.recv(65536)
                    if not data:
                        return
                    (upstream if source is self.connection else self.connection).sendall(data)
        finally:
            upstream.close()

    def forward(self):
        # The body is read first, so that a refusal leaves the connection ready for the next request.
        length = int(self.headers.get("Content-Length", "0") or 0)
        body = self.rfile.read(length) if length else b""
        if not self.authorised():
            return
        address = urllib.parse.urlsplit(self.path)
        if address.scheme != "http" or not address.hostname:
            self.send_error(400)
            return
        path = address.path or "/"
        if address.query:
            path += "?" + address.query
        try:
            upstream = socket.create_connection(target_of(address.hostname, address.port or 80), timeout=30)
        except OSError:
            self.send_error(502)
            return
        record("%s %s" % (self.command, self.path))
        lines = ["%s %s HTTP/1.1" % (self.command, path)]
        for name, value in self.headers.items():
            if name.lower() not in HOP_HEADERS:
                lines.append("%s: %s" % (name, value))
        lines.append("Connection: close")
        upstream.sendall(("\r\n".join(lines) + "\r\n\r\n").encode("latin-1") + body)
        # The answer goes back as it came; the connection to the client ends with it.
        self.close_connection = True
        with upstream:
            while True:
                data = upstream.recv(65536)
                if not data:
                    break
                self.connection.sendall(data)

    do_GET = forward
    do_POST = forward
    do_HEAD = forward


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Proxy)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
