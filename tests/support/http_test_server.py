#!/usr/bin/env python3
"""HTTP server on loopback for the client's network tests.

Prints its port on the first line of standard output, then serves until its standard
input closes (the test that started it ended or died) or LIFETIME seconds pass.

Routes (GET and POST):
  /echo          200, body: the request's Content-Type, a line feed, the raw request body
  /status/404    404 with an error page
  /cutoff        announces 100000 bytes, sends 1000, closes the connection
  /silent        reads the request and never answers
  /large?size=N  N bytes, byte i being i % 251, sent in pieces
  /unannounced?size=N  the same N bytes without a length, ended by closing the connection
  /endless       bytes without a length and without end, until the client goes
  /trickle       announces 100000 bytes and sends four a second, never stalling, for two
                 minutes or until the client goes
  /redirect?to=P 302 to the path P
  /files/NAME    the file NAME of the folder given as the first argument, as an HTML page
"""
import http.server
import os
import select
import sys
import threading
import time
import urllib.parse

LIFETIME = 600
FILES_FOLDER = sys.argv[1] if len(sys.argv) > 1 else None
SILENT_LIMIT = 120
TRICKLE_RATE = 4
PIECE = 64 * 1024
PATTERN = bytes(range(251))


def pattern_bytes(start, count):
    offset = start % len(PATTERN)
    repeated = PATTERN * ((offset + count) // len(PATTERN) + 1)
    return repeated[offset:offset + count]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.route(b"")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        self.route(self.rfile.read(length))

    def route(self, body):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        handlers = {
            "/echo": lambda: self.send_body(200, self.headers.get("Content-Type", "").encode("latin-1") + b"\n" + body),
            "/status/404": lambda: self.send_body(404, b"<html><body>not found</body></html>"),
            "/cutoff": self.cut_off,
            "/silent": self.stay_silent,
            "/large": lambda: self.send_large(int(query.get("size", ["0"])[0])),
            "/unannounced": lambda: self.send_unannounced(int(query.get("size", ["0"])[0])),
            "/endless": self.send_endless,
            "/trickle": self.trickle,
            "/redirect": lambda: self.redirect(query.get("to", ["/"])[0]),
        }
        if url.path.startswith("/files/") and FILES_FOLDER:
            self.send_file(urllib.parse.unquote(url.path[len("/files/"):]))
            return
        handlers.get(url.path, lambda: self.send_body(404, b"no such route"))()

    def send_file(self, name):
        path = os.path.join(FILES_FOLDER, os.path.basename(name))
        if not os.path.isfile(path):
            self.send_body(404, b"no such file")
            return
        with open(path, "rb") as page:
            data = page.read()
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def send_body(self, status, data):
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def cut_off(self):
        self.send_response(200)
        self.send_header("Content-Length", "100000")
        self.end_headers()
        self.wfile.write(pattern_bytes(0, 1000))
        self.wfile.flush()
        self.close_connection = True

    def stay_silent(self):
        # Wait until the client gives up and closes, within a bound.
        select.select([self.connection], [], [], SILENT_LIMIT)
        self.close_connection = True

    def send_large(self, size):
        self.send_response(200)
        self.send_header("Content-Length", str(size))
        self.end_headers()
        for start in range(0, size, PIECE):
            self.wfile.write(pattern_bytes(start, min(PIECE, size - start)))

    def send_unannounced(self, size):
        self.send_response(200)
        self.send_header("Connection", "close")
        self.end_headers()
        for start in range(0, size, PIECE):
            self.wfile.write(pattern_bytes(start, min(PIECE, size - start)))
        self.close_connection = True

    def send_endless(self):
        self.send_response(200)
        self.send_header("Connection", "close")
        self.end_headers()
        piece = pattern_bytes(0, PIECE)
        try:
            while True:
                self.wfile.write(piece)
        except OSError:
            pass
        self.close_connection = True

    def trickle(self):
        self.send_response(200)
        self.send_header("Content-Length", "100000")
        self.end_headers()
        try:
            for start in range(SILENT_LIMIT * TRICKLE_RATE):
                self.wfile.write(pattern_bytes(start, 1))
                self.wfile.flush()
                time.sleep(1 / TRICKLE_RATE)
        except OSError:
            pass
        self.close_connection = True

    def redirect(self, target):
        self.send_response(302)
        self.send_header("Location", target)
        self.send_header("Content-Length", "0")
        self.end_headers()


def end_when_stdin_closes():
    while sys.stdin.buffer.read(4096):
        pass
    os._exit(0)


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=end_when_stdin_closes, daemon=True).start()
    threading.Timer(LIFETIME, lambda: os._exit(0)).start()
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
