#!/usr/bin/python3
"""A broadcast server stand-in on 127.0.0.1 for the broadcasting panel's test.

Prints its port, then for every datagram appends it (one JSON line) to the
log file given and answers: a login with its echo, a game list and a chat
line from "Jürgen" (and a chat line from another socket, which the panel
must ignore) and one of 50000 characters from a name of 5000; a request with the game's PGN; the chat text "unsolicited"
with a PGN nobody asked for.
"""
import json
import socket
import sys


def main():
    log = open(sys.argv[1], "a", encoding="utf-8")
    server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    server.bind(("127.0.0.1", 0))
    other = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    other.bind(("127.0.0.1", 0))
    print(server.getsockname()[1], flush=True)

    def answer(obj, to, via=server):
        via.sendto(json.dumps(obj).encode("utf-8"), to)

    while True:
        data, sender = server.recvfrom(70000)
        message = json.loads(data.decode("utf-8"))
        log.write(json.dumps(message, ensure_ascii=False) + "\n")
        log.flush()
        kind = message.get("type")
        if kind == 0:
            answer({"type": 0, "user": message["user"], "uid": message["uid"]}, sender)
            answer({"type": 4, "list": [
                {"white": "Zed", "black": "amy", "user": "Jürgen", "result": "1/2-1/2", "guid": 2001,
                 "uid": 1000, "length": 40, "live": 0, "created": 1700000000},
                {"white": "bob", "black": "Cy", "user": "Tester", "result": "*", "guid": 3001,
                 "uid": message["uid"], "length": 12, "live": 1, "created": 1700000100}]}, sender)
            answer({"type": 5, "user": "Jürgen", "uid": 1000, "chat": "grüß <i>dich</i>"}, sender)
            answer({"type": 5, "user": "spoof", "uid": 5, "chat": "from elsewhere"}, sender, other)
            answer({"type": 5, "user": "N" * 5000, "uid": 1001, "chat": "z" * 50000}, sender)
        elif kind == 3:
            answer({"type": 3, "view": message["view"], "guid": message["guid"], "uid": 1000,
                    "pgn": '[White "Zed"]\n[Black "amy"]\n\n1. e4 e5 1/2-1/2\n'}, sender)
        elif kind == 5 and message.get("chat") == "unsolicited":
            answer({"type": 3, "view": 0, "guid": 4242, "uid": 1000, "pgn": "1. d4 *"}, sender)


main()
