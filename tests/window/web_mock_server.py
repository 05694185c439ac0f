#!/usr/bin/env python3
"""A small HTTP/1.1 server for the download tests, plain and over TLS.

  web_mock_server.py ROOT [CERT KEY OTHER_CERT OTHER_KEY]

Listens on 127.0.0.1: plain http and, with the certificates, https with
CERT and https with OTHER_CERT (the one the tests do not trust); prints
"PORTS <http> [<https> <other>]".
Every request line and header is printed as "REQ <line>" / "HDR <line>".

Paths:
  /static/<file>   ROOT/<file> with Content-Length, written in 100-byte pieces
  /chunked/<file>  ROOT/<file> in 100-byte chunks
  /silent/...      read the request, never answer
  /cut/<file>      ROOT/<file> with its full Content-Length, half sent, then closed
  /status/<code>   an empty answer with that status (404, 429, 500 ...)
  /redirect/<n>/<rest>  302 to /redirect/<n-1>/<rest>, at 0 to /<rest>
  /toplain/<port>/<rest>  302 to http://127.0.0.1:<port>/<rest>
  /rate/<MB/s>/<file>  ROOT/<file> with Content-Length, at that rate in 64 KiB writes
  /chunkrate/<MB/s>/<file>  ROOT/<file> chunked in 64 KiB chunks at that rate
  anything else    404 Not Found
"""
import os
import socket
import ssl
import sys
import threading
import time
import urllib.parse


def log(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def read_head(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        piece = conn.recv(4096)
        if not piece:
            return None
        data += piece
    return data.split(b"\r\n\r\n", 1)[0].decode("latin-1")


def send_pieces(conn, data):
    for i in range(0, len(data), 100):
        conn.sendall(data[i:i + 100])
        time.sleep(0.002)


def serve(conn, root):
    try:
        head = read_head(conn)
        if head is None:
            return
        lines = head.split("\r\n")
        log("REQ " + lines[0])
        for line in lines[1:]:
            log("HDR " + line)
        parts = lines[0].split(" ")
        target = parts[1] if len(parts) > 1 else "/"
        path = urllib.parse.urlsplit(target).path
        if path.startswith("/silent/"):
            while conn.recv(4096):
                pass
            return
        if serve_more(conn, root, path):
            return
        for prefix in ("/static/", "/chunked/"):
            if path.startswith(prefix):
                name = os.path.normpath(urllib.parse.unquote(path[len(prefix):]))
                file = os.path.join(root, name)
                if not name.startswith("..") and os.path.isfile(file):
                    with open(file, "rb") as f:
                        body = f.read()
                    if prefix == "/static/":
                        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                                     b"Connection: close\r\nContent-Length: %d\r\n\r\n" % len(body))
                        send_pieces(conn, body)
                    else:
                        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                                     b"Connection: close\r\nTransfer-Encoding: chunked\r\n\r\n")
                        for i in range(0, len(body), 100):
                            chunk = body[i:i + 100]
                            send_pieces(conn, b"%x\r\n" % len(chunk) + chunk + b"\r\n")
                        conn.sendall(b"0\r\n\r\n")
                    return
        body = b"404 Not Found"
        conn.sendall(b"HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: %d\r\n\r\n" % len(body) + body)
    except (OSError, ssl.SSLError):
        pass
    finally:
        try:
            conn.close()
        except OSError:
            pass


def root_file(root, name):
    name = os.path.normpath(urllib.parse.unquote(name))
    file = os.path.join(root, name)
    if name.startswith("..") or not os.path.isfile(file):
        return None
    with open(file, "rb") as f:
        return f.read()


def redirect(conn, location):
    conn.sendall(b"HTTP/1.1 302 Found\r\nLocation: %s\r\nConnection: close\r\nContent-Length: 0\r\n\r\n"
                 % location.encode("latin-1"))


def serve_more(conn, root, path):
    """The paths of the download tests; False for the others."""
    parts = path.split("/")
    if path.startswith("/status/"):
        code = int(parts[2])
        conn.sendall(b"HTTP/1.1 %d Mock\r\nConnection: close\r\nContent-Length: 0\r\n\r\n" % code)
        return True
    if path.startswith("/redirect/"):
        n = int(parts[2])
        rest = "/".join(parts[3:])
        redirect(conn, "/redirect/%d/%s" % (n - 1, rest) if n > 0 else "/" + rest)
        return True
    if path.startswith("/toplain/"):
        redirect(conn, "http://127.0.0.1:%s/%s" % (parts[2], "/".join(parts[3:])))
        return True
    if path.startswith("/cut/"):
        body = root_file(root, "/".join(parts[2:]))
        if body is None:
            return False
        conn.sendall(b"HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: %d\r\n\r\n" % len(body))
        send_pieces(conn, body[:len(body) // 2])
        return True
    if path.startswith("/rate/") or path.startswith("/chunkrate/"):
        chunked = path.startswith("/chunkrate/")
        rate = float(parts[2]) * 1024 * 1024
        body = root_file(root, "/".join(parts[3:]))
        if body is None:
            return False
        if chunked:
            conn.sendall(b"HTTP/1.1 200 OK\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n\r\n")
        else:
            conn.sendall(b"HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: %d\r\n\r\n" % len(body))
        start = time.monotonic()
        view = memoryview(body)
        for i in range(0, len(body), 65536):
            piece = view[i:i + 65536]
            if chunked:
                conn.sendall(b"%x\r\n" % len(piece) + piece + b"\r\n")
            else:
                conn.sendall(piece)
            ahead = (i + 65536) / rate - (time.monotonic() - start)
            if ahead > 0:
                time.sleep(ahead)
        if chunked:
            conn.sendall(b"0\r\n\r\n")
        return True
    return False


def listen(root, context):
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(("127.0.0.1", 0))
    sock.listen(16)

    def accept_loop():
        while True:
            conn, _ = sock.accept()

            def handle(c=conn):
                if context is not None:
                    try:
                        c.settimeout(20)
                        c = context.wrap_socket(c, server_side=True)
                        c.settimeout(None)
                    except (OSError, ssl.SSLError):
                        c.close()
                        return
                serve(c, root)
            threading.Thread(target=handle, daemon=True).start()

    threading.Thread(target=accept_loop, daemon=True).start()
    return sock.getsockname()[1]


def tls(cert, key):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    return context


def main():
    root = sys.argv[1]
    ports = [listen(root, None)]
    if len(sys.argv) >= 6:
        cert, key, other_cert, other_key = sys.argv[2:6]
        ports += [listen(root, tls(cert, key)), listen(root, tls(other_cert, other_key))]
    log("PORTS " + " ".join(str(p) for p in ports))
    # Ends with its parent: the test closes standard input.
    sys.stdin.read()


if __name__ == "__main__":
    main()
