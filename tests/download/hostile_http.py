#!/usr/bin/python3
"""An HTTP/1.1 server on 127.0.0.1 whose answers a download must not trust.

  hostile_http.py ROOT    prints "PORT <port>", serves until stdin closes

Paths:
  /away/<file>   302 to /objects/<random name>, which serves ROOT/<file>
                 (as file hosts do: the final address names no file)
  /endless       200 without a length, bytes until the client hangs up
  /chunkcut/<file>  ROOT/<file> chunked, cut after half of it: the
                 connection closes where a chunk ends, no last chunk sent
"""
import os
import secrets
import sys
import threading
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ROOT = sys.argv[1]
blobs = {}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        path = urllib.parse.urlsplit(self.path).path
        if path.startswith("/away/"):
            name = secrets.token_hex(8)
            blobs[name] = path[len("/away/"):]
            self.send_response(302)
            self.send_header("Location", "/objects/" + name)
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif path.startswith("/objects/") and path[len("/objects/"):] in blobs:
            with open(os.path.join(ROOT, blobs[path[len("/objects/"):]]), "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        elif path == "/endless":
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Connection", "close")
            self.end_headers()
            piece = b"\0" * 65536
            try:
                while True:
                    self.wfile.write(piece)
            except OSError:
                pass
            self.close_connection = True
        elif path.startswith("/chunkcut/"):
            with open(os.path.join(ROOT, path[len("/chunkcut/"):]), "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Content-Type", "application/x-chess-pgn")
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            half = body[:len(body) // 2]
            for i in range(0, len(half), 4096):
                piece = half[i:i + 4096]
                self.wfile.write(b"%x\r\n" % len(piece) + piece + b"\r\n")
            self.wfile.flush()
            self.close_connection = True
        else:
            self.send_error(404)


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print("PORT %d" % server.server_address[1], flush=True)
threading.Thread(target=server.serve_forever, daemon=True).start()
sys.stdin.read()
server.shutdown()
