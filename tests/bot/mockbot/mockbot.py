#!/usr/bin/python3
"""A stand-in for the Lichess Bot API on 127.0.0.1, for tests.

Speaks the public Bot API's paths, Bearer tokens and chunked NDJSON
streams. Tests script it through /_mock/ paths: lines or faults for the
event stream and game streams, replies for the next requests, and the log
of every request it served. Stockfish ("go perft 1") referees each posted
move of a game it plays the opponent in.
"""
import argparse
import json
import queue
import ssl
import subprocess
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit, parse_qsl

LOCK = threading.Lock()
STATE = {
    "tokens": {},          # token -> account object
    "log": [],             # served requests
    "replies": [],         # scripted replies: {"path": prefix, "status": n, "body": text, "headers": {}}
    "event": queue.Queue(),
    "games": {},           # id -> {"queue": Queue, "moves": [], "auto": bool, "plies": n, "end": {...}}
    "keepalive": 1.0,
    "illegal": [],
    "eventStreams": 0,
    "online": [],          # lines of /api/bot/online: user objects or raw text
}
REFEREE = {"proc": None, "lock": threading.Lock()}


def legal_moves(moves, fen=None):
    """Legal moves after the list, from Stockfish's perft 1."""
    with REFEREE["lock"]:
        if REFEREE["proc"] is None:
            REFEREE["proc"] = subprocess.Popen([ARGS.stockfish], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                               text=True, bufsize=1)
        p = REFEREE["proc"]
        start = "fen " + fen if fen else "startpos"
        p.stdin.write("position %s moves %s\ngo perft 1\n" % (start, " ".join(moves)))
        found = []
        while True:
            line = p.stdout.readline()
            if not line:
                break
            line = line.strip()
            if line.startswith("Nodes searched"):
                break
            if ":" in line:
                found.append(line.split(":")[0])
        return found


def game_state(game, status="started", winner=None):
    state = {"type": "gameState", "moves": " ".join(game["moves"]), "wtime": game.get("wtime", 60000),
             "btime": game.get("btime", 60000), "winc": 2000, "binc": 2000, "status": status}
    if winner:
        state["winner"] = winner
    return state


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # As the service's front ends do: a reply's header and body, and each
    # stream line, leave at once. With Nagle's rule a body or line written
    # behind an unacknowledged segment waits for the client's delayed
    # acknowledgement (20-40 ms on Linux), which no real server adds.
    disable_nagle_algorithm = True

    def log_message(self, *args):
        pass

    def record(self, body):
        entry = {"method": self.command, "path": self.path, "auth": self.headers.get("Authorization", ""),
                 "form": parse_qsl(body, keep_blank_values=True) if body else [], "body": body,
                 "time": time.time(), "port": self.client_address[1],
                 "agent": self.headers.get("User-Agent", ""), "type": self.headers.get("Content-Type", "")}
        with LOCK:
            STATE["log"].append(entry)

    def send_json(self, status, obj, headers=None):
        data = (json.dumps(obj, ensure_ascii=False) if not isinstance(obj, str) else obj).encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        for k, v in (headers or {}).items():
            self.send_header(k, v)
        # Header and body in one write, one segment, as a server's front end sends a short answer.
        self._headers_buffer.append(b"\r\n" + data)
        self.flush_headers()

    def chunk(self, data):
        if isinstance(data, str):
            data = data.encode("utf-8")
        self.wfile.write(b"%x\r\n%s\r\n" % (len(data), data))
        self.wfile.flush()

    def stream(self, q, current=lambda: True):
        self.send_response(200)
        self.send_header("Content-Type", "application/x-ndjson")
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        try:
            while True:
                try:
                    item = q.get(timeout=STATE["keepalive"])
                except queue.Empty:
                    if not current():
                        return
                    self.chunk("\n")
                    continue
                if not current():
                    # A newer stream of the same account takes what was meant for it.
                    with q.mutex:
                        q.queue.appendleft(item)
                        q.not_empty.notify()
                    return
                if item.get("cut"):
                    self.wfile.flush()
                    self.close_connection = True
                    return
                if item.get("last"):
                    # A finished stream ends with the last chunk, as the service's
                    # do; the connection may carry another request.
                    self.wfile.write(b"0\r\n\r\n")
                    self.wfile.flush()
                    return
                if item.get("silent"):
                    time.sleep(item["silent"])
                    continue
                if "flood" in item:
                    # The same line over and over, many to a write, up to the bytes asked for.
                    line = (json.dumps(item["flood"]["json"]) + "\n").encode("utf-8")
                    block = line * max(1, 65536 // len(line))
                    sent = 0
                    while sent < item["flood"]["bytes"]:
                        self.chunk(block)
                        sent += len(block)
                    continue
                if "raw" in item:
                    self.chunk(item["raw"])
                else:
                    # As the service writes its lines: letters as UTF-8, not \u escapes.
                    self.chunk(json.dumps(item["json"], ensure_ascii=False) + "\n")
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            return

    def scripted(self):
        with LOCK:
            for i, r in enumerate(STATE["replies"]):
                if self.path.startswith(r["path"]) and (r.get("method") in (None, self.command)):
                    if r.get("times", 1) <= 1:
                        STATE["replies"].pop(i)
                    else:
                        r["times"] -= 1
                    return r
        return None

    def do_GET(self):
        self.handle_any("")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0") or 0)
        body = self.rfile.read(length).decode("utf-8") if length else ""
        self.handle_any(body)

    def handle_any(self, body):
        path = urlsplit(self.path).path
        if path.startswith("/_mock/"):
            return self.control(path[len("/_mock/"):], body)
        self.record(body)
        r = self.scripted()
        if r:
            # "hangup": the connection closes after the answer, unannounced.
            if r.get("hangup"):
                self.close_connection = True
            return self.send_json(r.get("status", 200), r.get("body", "{}"), r.get("headers"))
        if path == "/api/bot/online":
            # Public: the bots online now, one user object a line.
            with LOCK:
                lines = list(STATE["online"])
            data = "".join((l if isinstance(l, str) else json.dumps(l)) + "\n" for l in lines)
            return self.send_json(200, data)
        auth = self.headers.get("Authorization", "")
        token = auth[len("Bearer "):] if auth.startswith("Bearer ") else None
        if token not in STATE["tokens"]:
            return self.send_json(401, {"error": "No such token"})
        account = STATE["tokens"][token]
        parts = path.strip("/").split("/")
        if path == "/api/account":
            return self.send_json(200, account)
        if path == "/api/bot/account/upgrade":
            account["title"] = "BOT"
            return self.send_json(200, {"ok": True})
        if path == "/api/stream/event":
            with LOCK:
                STATE["eventStreams"] += 1
                generation = STATE["eventStreams"]
            return self.stream(STATE["event"], lambda: STATE["eventStreams"] == generation)
        if path.startswith("/api/bot/game/stream/"):
            gid = parts[-1]
            game = STATE["games"].setdefault(gid, new_game(gid, account))
            if game["auto"] and not game.get("botWhite", True) and not game["moves"] and not game.get("opened"):
                threading.Thread(target=opponent, args=(game,), daemon=True).start()
            game["opened"] = True
            return self.stream(game["queue"])
        if len(parts) == 5 and parts[:3] == ["api", "bot", "game"] and parts[4] == "resign":
            game = STATE["games"].get(parts[3])
            if game and game.get("resignEnds"):
                # The server ends the game for the other side and closes its stream.
                game["queue"].put({"json": game_state(game, "resign", "black" if game.get("botWhite", True) else "white")})
                game["queue"].put({"last": True})
            return self.send_json(200, {"ok": True})
        if len(parts) == 5 and parts[:3] == ["api", "bot", "game"] and parts[4] == "abort":
            game = STATE["games"].get(parts[3])
            if game and game.get("abortEnds"):
                # The server ends the game without a result and closes its stream.
                game["queue"].put({"json": game_state(game, "aborted")})
                game["queue"].put({"last": True})
            return self.send_json(200, {"ok": True})
        if len(parts) == 5 and parts[:3] == ["api", "bot", "game"] and parts[4] == "chat":
            # The service's form: a text of 1 to 140 characters, not blank.
            text = dict(parse_qsl(body, keep_blank_values=True)).get("text", "")
            if not text.strip() or len(text.encode("utf-16-le")) // 2 > 140:
                return self.send_json(400, {"error": {"text": ["Must be 1 to 140 characters"]}})
            return self.send_json(200, {"ok": True})
        if len(parts) == 6 and parts[:3] == ["api", "bot", "game"] and parts[4] == "move":
            return self.move(parts[3], parts[5], urlsplit(self.path).query)
        if path == "/api/users/status":
            ids = dict(parse_qsl(urlsplit(self.path).query)).get("ids", "").split(",")
            return self.send_json(200, [{"id": i.lower(), "name": i, "online": i.startswith("on")} for i in ids if i])
        return self.send_json(200, {"ok": True})

    def move(self, gid, move, query):
        game = STATE["games"].get(gid)
        if not game:
            return self.send_json(404, {"error": "No such game"})
        if game.get("posts") is not None:
            game["posts"].append([len(game["moves"]), time.monotonic_ns()])
        legal = legal_moves(game["moves"], game.get("fen")) if not game.get("trust") else [move]
        if move not in legal:
            with LOCK:
                STATE["illegal"].append({"game": gid, "move": move, "moves": list(game["moves"])})
            return self.send_json(400, {"error": "Not your turn, or game already over"})
        game["moves"].append(move)
        self.send_json(200, {"ok": True})
        if game["auto"]:
            threading.Thread(target=opponent, args=(game,), daemon=True).start()

    def control(self, what, body):
        data = json.loads(body) if body else {}
        with LOCK:
            if what == "account":
                STATE["tokens"][data["token"]] = data["account"]
            elif what == "revoke":
                STATE["tokens"].pop(data["token"], None)
            elif what == "reply":
                STATE["replies"].append(data)
            elif what == "event":
                for item in data["items"]:
                    STATE["event"].put(item)
            elif what == "game":
                gid = data["id"]
                game = STATE["games"].setdefault(gid, new_game(gid, None))
                for k in ("auto", "plies", "end", "wtime", "btime", "botWhite", "fen", "cycle", "trust", "resignEnds", "abortEnds"):
                    if k in data:
                        game[k] = data[k]
                # The test plays the opponent: its moves stand on the server too.
                if "moves" in data:
                    game["moves"] = list(data["moves"])
                if data.get("timed"):
                    game["posts"], game["writes"] = [], []
                for item in data.get("items", []):
                    game["queue"].put(item)
            elif what == "online":
                STATE["online"] = data["lines"]
            elif what == "keepalive":
                STATE["keepalive"] = data["seconds"]
            elif what == "log":
                pass
        if what == "log":
            with LOCK:
                out = {"log": STATE["log"], "illegal": STATE["illegal"], "eventStreams": STATE["eventStreams"],
                       "games": {k: {"moves": v["moves"], "posts": v.get("posts"), "writes": v.get("writes")}
                                 for k, v in STATE["games"].items()}}
            return self.send_json(200, out)
        return self.send_json(200, {"ok": True})


def new_game(gid, account):
    return {"id": gid, "queue": queue.Queue(), "moves": [], "auto": False, "plies": 10, "end": None,
            "wtime": 60000, "btime": 60000}


def opponent(game):
    """Plays the first legal move for the opponent; ends the game after its plies."""
    moves = game["moves"]
    if len(moves) >= game["plies"]:
        end = game.get("end") or {"status": "resign", "winner": "white"}
        game["queue"].put({"json": game_state(game, end["status"], end.get("winner"))})
        # The server ends a finished game's stream.
        game["queue"].put({"last": True})
        return
    if game.get("cycle"):
        # A scripted opponent: the cycle's moves in turn, taken as legal.
        moves.append(game["cycle"][(len(moves) // 2) % len(game["cycle"])])
    else:
        legal = legal_moves(moves, game.get("fen"))
        if not legal:
            game["queue"].put({"json": game_state(game, "mate", "white" if len(moves) % 2 else "black")})
            return
        moves.append(sorted(legal)[0])
    if game.get("writes") is not None:
        game["writes"].append([len(moves), time.monotonic_ns()])
    game["queue"].put({"json": game_state(game)})


def die_with_parent():
    """A test that crashes takes its mock with it."""
    try:
        import ctypes
        import signal
        ctypes.CDLL("libc.so.6").prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
    except OSError:
        pass


def main():
    global ARGS
    die_with_parent()
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--stockfish", default="/usr/games/stockfish")
    ARGS = parser.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", ARGS.port), Handler)
    server.daemon_threads = True
    if ARGS.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(ARGS.cert, ARGS.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("port %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
