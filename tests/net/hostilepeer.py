#!/usr/bin/python3
"""A hostile local-network peer: every case on a link of its own to
127.0.0.1:PORT, its bytes encoded by cbor2 where they are CBOR at all.

hostilepeer.py PORT   prints "NAME: closed" when the other side ended the
                      link within 5 s of the last byte, else "NAME: open"
hostilepeer.py PORT many N
                      opens N links at once, greets on each as "manyK:K",
                      prints "greeted: G" with the links the other side
                      greeted back within 20 s, then reads "bye" on stdin
                      and closes them all at once
"""
import random
import socket
import sys
import time

import cbor2

GREETING = b"\x9f" + cbor2.dumps({3: "evil:9"})


def text_head(length):
    # A map {0: text} whose text claims length bytes.
    return b"\xa1\x00\x7b" + length.to_bytes(8, "big")


def cases():
    rnd = random.Random(72)
    yield "map before the array", cbor2.dumps({3: "evil:9"})
    yield "chat before the greeting", b"\x9f" + cbor2.dumps({0: "hi"})
    yield "ping before the greeting", b"\x9f" + cbor2.dumps({1: None})
    yield "greeting with a number", b"\x9f" + cbor2.dumps({3: 9})
    yield "greeting with an array", b"\x9f" + cbor2.dumps({3: ["evil:9"]})
    yield "greeting of two keys", b"\x9f" + cbor2.dumps({3: "evil:9", 0: "x"})
    yield "text key", GREETING + cbor2.dumps({"0": "x"})
    yield "text of 2^64-1 bytes", GREETING + text_head(2 ** 64 - 1)
    yield "greeting of 2 MiB", b"\x9f" + b"\xa1\x03" + cbor2.dumps("e" * (2 << 20))[:9] + b"e" * 65536
    yield "chunks past 1 MiB", GREETING + b"\xa1\x00\x7f" + (b"\x79\x10\x00" + b"y" * 4096) * 300
    yield "nested arrays", GREETING + b"\xa1\x00" + b"\x9f" * 100000
    yield "tag around the text", GREETING + b"\xa1\x00" + cbor2.dumps(cbor2.CBORTag(24, "x"))
    yield "random bytes", GREETING + bytes(rnd.randrange(256) for _ in range(4096))
    yield "bytes after the break", GREETING + b"\xff" + cbor2.dumps({0: "late"}) * 100


def run(port, name, data):
    s = socket.create_connection(("127.0.0.1", port), timeout=5)
    s.settimeout(5)
    closed = False
    try:
        s.sendall(data)
    except OSError:
        closed = True
    end = time.monotonic() + 5
    while not closed and time.monotonic() < end:
        try:
            if not s.recv(65536):
                closed = True
        except socket.timeout:
            break
        except OSError:
            closed = True
    s.close()
    print("%s: %s" % (name, "closed" if closed else "open"), flush=True)


def many(port, count):
    links = [socket.create_connection(("127.0.0.1", port), timeout=20) for _ in range(count)]
    for k, s in enumerate(links):
        s.sendall(b"\x9f" + cbor2.dumps({3: "many%d:%d" % (k, k)}))
    greeted = 0
    end = time.monotonic() + 20
    for s in links:
        s.settimeout(max(0.1, end - time.monotonic()))
        try:
            # The other side's array and its greeting map.
            if s.recv(64).startswith(b"\x9f\xa1\x03"):
                greeted += 1
        except OSError:
            pass
    print("greeted: %d" % greeted, flush=True)
    sys.stdin.readline()
    for s in links:
        s.close()


def main():
    port = int(sys.argv[1])
    if len(sys.argv) > 3 and sys.argv[2] == "many":
        many(port, int(sys.argv[3]))
        return
    for name, data in cases():
        run(port, name, data)


main()
