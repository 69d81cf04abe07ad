#!/usr/bin/python3
"""The import benchmark's server on loopback: reads each request's body in pieces and
drops it, then answers with a reply document that accepts the upload. Prints its port on
the first line of standard output and serves until its standard input closes."""
import http.server
import os
import sys
import threading

PIECE = 1 << 16
ACCEPTED = b'{"result":true,"remark":""}'


class Handler(http.server.BaseHTTPRequestHandler):
    # Keeps connections open, and sends an answer's headers and body at once, as a web
    # server does, instead of holding the body until the client acknowledges the headers.
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True

    def log_message(self, *args):
        pass

    def do_POST(self):
        left = int(self.headers.get("Content-Length", "0"))
        while left > 0:
            piece = self.rfile.read(min(left, PIECE))
            if not piece:
                return
            left -= len(piece)
        self.send_response(200)
        self.send_header("Content-Type", "application/json; charset=utf-8")
        self.send_header("Content-Length", str(len(ACCEPTED)))
        self.end_headers()
        self.wfile.write(ACCEPTED)


def main():
    server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)

    def end_with_input():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=end_with_input, daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
