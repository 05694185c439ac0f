#!/usr/bin/python3
"""An FTP mirror for the Syzygy download tests (pyftpdlib, 127.0.0.1 only).

  ftp_mock_server.py ROOT USER PASSWORD [RATE_BYTES_PER_S]

Prints "PORT <port>", then for every file sent "RETR <path> active=<n>"
when it starts (n: transfers running then, itself included) and
"DONE <path>" or "CUT <path>" when it ends. Ends when standard input closes.
"""
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

lock = threading.Lock()
active = [0]


def log(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


class Handler(FTPHandler):
    def ftp_RETR(self, file):
        with lock:
            active[0] += 1
            log("RETR %s active=%d" % (file, active[0]))
        return FTPHandler.ftp_RETR(self, file)

    def _ended(self, file, word):
        with lock:
            active[0] -= 1
        log("%s %s" % (word, file))

    def on_file_sent(self, file):
        self._ended(file, "DONE")

    def on_incomplete_file_sent(self, file):
        self._ended(file, "CUT")


def main():
    root, user, password = sys.argv[1:4]
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elr")
    Handler.authorizer = authorizer
    if len(sys.argv) > 4:
        dtp = ThrottledDTPHandler
        dtp.write_limit = int(sys.argv[4])
        Handler.dtp_handler = dtp
    Handler.passive_ports = None
    server = FTPServer(("127.0.0.1", 0), Handler)
    server.max_cons = 64
    log("PORT %d" % server.socket.getsockname()[1])
    threading.Thread(target=server.serve_forever, kwargs={"timeout": 0.2}, daemon=True).start()
    sys.stdin.read()
    server.close_all()


if __name__ == "__main__":
    import logging
    logging.basicConfig(level=logging.CRITICAL)
    main()
