#!/usr/bin/env python3
"""A small chess server for the client's tests: speaks telnet (DO TTYPE,
SB TTYPE SEND, WILL ECHO around the password, DO NAWS twice), the login
dialogue with prompts that have no line end, "\\n\\r" line ends, the games
and players lists, seeks, style-12 boards of one game whose other side is
played by Stockfish, game notices, "Illegal move" and "refresh". Listens on
127.0.0.1 only, on a port of its own choosing, printed as "PORT <n>".
Every line received is appended to the log file."""

import argparse
import codecs
import asyncio
import os
import subprocess
import sys

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
ECHO, TTYPE, NAWS = 1, 24, 31

START = [
    "rnbqkbnr", "pppppppp", "--------", "--------",
    "--------", "--------", "PPPPPPPP", "RNBQKBNR",
]


class Board:
    """Just enough chess to keep a position: moves are taken as given."""

    def __init__(self, ranks=None, white_to_move=True, castling="1111"):
        self.rows = [list(r) for r in (ranks or START)]
        self.white = white_to_move
        self.castling = [c == "1" for c in castling]
        self.ep = -1
        self.halfmoves = 0
        self.moveno = 1
        self.moves = []      # coordinate moves, as Stockfish reads them

    def copy(self):
        b = Board([''.join(r) for r in self.rows], self.white)
        b.castling = list(self.castling)
        b.ep, b.halfmoves, b.moveno, b.moves = self.ep, self.halfmoves, self.moveno, list(self.moves)
        return b

    @staticmethod
    def square(text):
        return 8 - int(text[1]), ord(text[0]) - ord('a')

    def apply(self, move):
        """move: e2e4, e7e8q; returns the verbose and pretty texts."""
        (fr, ff), (tr, tf) = self.square(move[0:2]), self.square(move[2:4])
        piece = self.rows[fr][ff]
        promo = move[4:5].lower()
        captured = self.rows[tr][tf]
        verbose = "%s/%s-%s" % (piece.upper(), move[0:2], move[2:4])
        pretty = move[0:4]
        self.rows[tr][tf] = piece
        self.rows[fr][ff] = '-'
        if piece in "Kk" and abs(tf - ff) == 2:
            if tf == 6:
                self.rows[tr][5], self.rows[tr][7] = self.rows[tr][7], '-'
                verbose = pretty = "o-o"
                pretty = "O-O"
            else:
                self.rows[tr][3], self.rows[tr][0] = self.rows[tr][0], '-'
                verbose = "o-o-o"
                pretty = "O-O-O"
        if piece in "Pp" and ff != tf and captured == '-':
            self.rows[fr][tf] = '-'
        if promo:
            self.rows[tr][tf] = promo.upper() if piece == 'P' else promo
            verbose += "=" + promo.upper()
        if piece == 'K':
            self.castling[0] = self.castling[1] = False
        if piece == 'k':
            self.castling[2] = self.castling[3] = False
        for (r, f), i in (((7, 7), 0), ((7, 0), 1), ((0, 7), 2), ((0, 0), 3)):
            if (fr, ff) == (r, f) or (tr, tf) == (r, f):
                self.castling[i] = False
        self.ep = ff if piece in "Pp" and abs(tr - fr) == 2 else -1
        self.halfmoves = 0 if piece in "Pp" or captured != '-' else self.halfmoves + 1
        if not self.white:
            self.moveno += 1
        self.white = not self.white
        self.moves.append(move.replace("=", "").lower())
        return verbose, pretty

    def fen(self):
        rows = []
        for r in self.rows:
            out, n = "", 0
            for c in r:
                if c == '-':
                    n += 1
                else:
                    out += (str(n) if n else "") + c
                    n = 0
            rows.append(out + (str(n) if n else ""))
        rights = "".join(c for c, on in zip("KQkq", self.castling) if on) or "-"
        ep = "-" if self.ep < 0 else "abcdefgh"[self.ep] + ("6" if self.white else "3")
        return "%s %s %s %s %d %d" % ("/".join(rows), "w" if self.white else "b", rights, ep, self.halfmoves,
                                      self.moveno)


class Stockfish:
    def __init__(self):
        self.p = subprocess.Popen(["/usr/games/stockfish"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  text=True, bufsize=1)
        self.send("uci")
        self.wait("uciok")

    def send(self, text):
        self.p.stdin.write(text + "\n")
        self.p.stdin.flush()

    def wait(self, word):
        while True:
            line = self.p.stdout.readline()
            if not line:
                return ""
            if line.startswith(word):
                return line.strip()

    def move(self, fen):
        self.send("position fen " + fen)
        self.send("go depth 3")
        return self.wait("bestmove").split()[1]

    def close(self):
        try:
            self.send("quit")
            self.p.wait(5)
        except Exception:
            self.p.kill()


class Session:
    def __init__(self, server, reader, writer):
        self.server, self.reader, self.writer = server, reader, writer
        self.opts = server.opts
        self.handle = None
        self.buffer = bytearray()
        self.game = None
        self.user_white = True
        self.user_plies = 0
        self.illegal_done = False
        self.step_done = False
        self.engine = None

    # ---- output ----
    def raw(self, data):
        self.writer.write(data)

    def text(self, s):
        # The opponent is "Rival" in every text unless named otherwise.
        self.raw(s.replace("Rival", self.opts.rival).replace("\n", "\n\r").encode("latin-1"))

    def line(self, s):
        self.text(s + "\n")

    def prompt(self):
        self.text("fics% ")

    def log(self, s):
        with open(self.opts.log, "a", encoding="latin-1") as f:
            f.write(s + "\n")

    # ---- input ----
    async def read_line(self):
        while True:
            n = self.buffer.find(b"\n")
            if n >= 0:
                data = bytes(self.buffer[:n]).rstrip(b"\r")
                del self.buffer[:n + 1]
                return data.decode("latin-1")
            chunk = await self.reader.read(4096)
            if not chunk:
                return None
            self.buffer += self.strip_telnet(chunk)

    def strip_telnet(self, chunk):
        out = bytearray()
        i = 0
        data = getattr(self, "pending", b"") + chunk
        self.pending = b""
        while i < len(data):
            c = data[i]
            if c != IAC:
                if c != 0:
                    out.append(c)
                i += 1
                continue
            if i + 1 >= len(data):
                self.pending = data[i:]
                break
            cmd = data[i + 1]
            if cmd in (WILL, WONT, DO, DONT):
                if i + 2 >= len(data):
                    self.pending = data[i:]
                    break
                opt = data[i + 2]
                self.log("# %s %d" % ({WILL: "WILL", WONT: "WONT", DO: "DO", DONT: "DONT"}[cmd], opt))
                if cmd == WILL and opt == TTYPE:
                    self.raw(bytes([IAC, SB, TTYPE, 1, IAC, SE]))
                i += 3
            elif cmd == SB:
                end = data.find(bytes([IAC, SE]), i)
                if end < 0:
                    self.pending = data[i:]
                    break
                body = data[i + 2:end]
                if body[:1] == bytes([TTYPE]) and body[1:2] == b"\x00":
                    self.log("# TTYPE " + body[2:].decode("latin-1"))
                elif body[:1] == bytes([NAWS]):
                    self.log("# NAWS")
                i = end + 2
            elif cmd == IAC:
                out.append(IAC)
                i += 2
            else:
                i += 2
        return bytes(out)

    # ---- the dialogue ----
    async def run(self):
        if self.opts.silent:
            # Takes the connection and never says a word.
            while await self.reader.read(4096):
                pass
            return
        self.raw(bytes([IAC, DO, TTYPE]))
        self.raw(bytes([IAC, DO, NAWS]))
        self.raw(bytes([IAC, DO, NAWS]))
        self.line("Welcome to the mock chess server.")
        self.text("login: ")
        name = await self.read_line()
        if name is None:
            return
        self.log("> " + name)
        if name == "guest":
            self.handle = "GuestMOCK"
            self.line('\n"guest" is not a registered name.  Using "%s" as your handle.' % self.handle)
            self.text('Press return to enter the server as "%s": ' % self.handle)
            answer = await self.read_line()
            if answer is None:
                return
            self.log("> " + answer)
        else:
            self.handle = name
            self.line('\n"%s" is a registered name.  If it is yours, type the password.' % name)
            self.raw(bytes([IAC, WILL, ECHO]))
            self.text("password: ")
            password = await self.read_line()
            if password is None:
                return
            self.log("> " + password)
            self.raw(bytes([IAC, WONT, ECHO]))
            if password != self.opts.password:
                self.line("\n**** Invalid password! ****\n")
                await self.writer.drain()
                self.writer.close()
                return
        self.line("\n**** Starting FICS session as %s ****\n" % self.handle)
        for text in self.opts.after_login:
            self.line(text)
        self.prompt()
        while True:
            cmd = await self.read_line()
            if cmd is None:
                break
            self.log("> " + cmd)
            if not await self.command(cmd.strip()):
                break
            await self.writer.drain()
        if self.engine:
            self.engine.close()

    async def command(self, cmd):
        words = cmd.split()
        if not words:
            self.prompt()
            return True
        w = words[0]
        if w == "quit":
            self.line("Thank you for using the mock server.")
            await self.writer.drain()
            self.writer.close()
            return False
        if w == "games":
            for i in range(self.opts.games):
                self.line("%3d %4d GuestAB%d %4d Someone%d [ br  2  12]   2:05 -  1:57 (39-39) W: %d"
                          % (i % 999 + 1, 1400 + i % 300, i, 1500 + i % 200, i, i % 50 + 1))
            self.line("\n  %d games displayed (of %d)." % (self.opts.games, self.opts.games))
        elif w == "players":
            row = []
            for i in range(self.opts.players):
                row.append("%-22s" % ("%4d.Player%d(U)" % (1200 + i % 800, i)))
                if len(row) == 3:
                    self.line("".join(row))
                    row = []
            if row:
                self.line("".join(row))
            self.line("\n %d players displayed (of %d)." % (self.opts.players, self.opts.players))
            for text in self.opts.after_lists:
                self.line(text)
            self.opts.after_lists = []
        elif w == "seek":
            self.line("Your seek has been posted with index 5.")
        elif w == "play" and len(words) > 1:
            self.start_game(int(words[1]))
        elif w in ("resign", "abort") and self.game:
            if w == "resign":
                self.line("{Game 7 (%s vs. Rival) %s resigns} %s"
                          % (self.handle, self.handle, "0-1" if self.user_white else "1-0"))
            else:
                self.line("{Game 7 (%s vs. Rival) Game aborted by %s} *" % (self.handle, self.handle))
            self.game = None
        elif w == "refresh" and self.game:
            self.board_line(self.game, None, None)
        elif self.game and len(cmd) >= 4 and cmd[0] in "abcdefgh" and cmd[1] in "12345678":
            return await self.user_move(cmd)
        elif w == "tell" and len(words) > 2:
            self.line("(told %s)" % words[1])
        self.prompt()
        return True

    # ---- the game ----
    def start_game(self, index):
        self.user_white = not self.opts.user_black
        self.user_plies = 0
        if index == 13:
            # A pawn on e7 and a king with no square: only promotions are legal.
            self.game = Board(["-------k", "----P---", "--------", "--------",
                               "--------", "--------", "--q-----", "K-------"], True, "0000")
        else:
            self.game = Board()
        self.engine = self.engine or Stockfish()
        self.line("Creating: %s (++++) Rival (1500) unrated blitz 2 12" % self.handle)
        self.line("{Game 7 (%s vs. Rival) Creating unrated blitz match.}" % self.handle)
        self.board_line(self.game, None, None)
        if not self.user_white:
            self.server_move()

    def board_line(self, b, verbose, pretty):
        user_to_move = b.white == self.user_white
        ranks = " ".join("".join(r) for r in b.rows)
        c = ["1" if x else "0" for x in b.castling]
        white, black = (self.handle, "Rival") if self.user_white else ("Rival", self.handle)
        self.log("# MOVES " + " ".join(b.moves))
        fields = ["<12>", ranks, "W" if b.white else "B", str(b.ep), c[0], c[1], c[2], c[3], str(b.halfmoves), "7",
                  white, black, "1" if user_to_move else "-1", str(self.opts.base), str(self.opts.inc), "39", "39",
                  str(self.opts.white_ms), str(self.opts.black_ms),
                  str(b.moveno), verbose or "none", "(0:00)", pretty or "none", "0", "0", "0"]
        self.line(" ".join(fields))

    async def user_move(self, cmd):
        move = cmd.replace("=", "").lower()
        self.log("# BEFORE " + self.game.fen())
        self.user_plies += 1
        if self.opts.illegal_at == self.user_plies and not self.illegal_done:
            self.illegal_done = True
            self.user_plies -= 1
            self.line("Illegal move (%s)." % cmd)
            self.prompt()
            return True
        verbose, pretty = self.game.apply(move)
        self.board_line(self.game, verbose, pretty)   # the echo
        if self.opts.cut_at == self.user_plies:
            await self.writer.drain()
            self.writer.transport.abort()
            return False
        if self.opts.end_at == self.user_plies:
            self.line("{Game 7 (%s vs. Rival) %s" % (self.handle, self.opts.end_text))
            self.game = None
            self.prompt()
            return True
        self.server_move()
        self.prompt()
        return True

    def server_move(self):
        """Rival's answer, written as its board line (or the out-of-step one)."""
        reply = self.engine.move(self.game.fen())
        if reply in ("(none)", "0000"):
            return
        verbose, pretty = self.game.apply(reply)
        if self.opts.step_at == self.user_plies and not self.step_done:
            # Out of step: the server takes back the user's move and its own.
            self.step_done = True
            earlier = Board()
            for m in self.game.moves[:-2]:
                earlier.apply(m)
            self.game = earlier
            self.board_line(self.game, None, None)
        else:
            self.board_line(self.game, verbose, pretty)


class Server:
    def __init__(self, opts):
        self.opts = opts

    async def handle(self, reader, writer):
        try:
            await Session(self, reader, writer).run()
        except (ConnectionError, asyncio.IncompleteReadError):
            pass
        finally:
            writer.close()


async def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--log", required=True)
    ap.add_argument("--password", default="secret")
    ap.add_argument("--silent", action="store_true")
    ap.add_argument("--games", type=int, default=3)
    ap.add_argument("--players", type=int, default=4)
    ap.add_argument("--after-login", action="append", default=[])
    ap.add_argument("--after-login-file")
    ap.add_argument("--after-lists", action="append", default=[])
    ap.add_argument("--illegal-at", type=int, default=-1)
    ap.add_argument("--step-at", type=int, default=-1)
    ap.add_argument("--cut-at", type=int, default=-1)
    ap.add_argument("--end-at", type=int, default=-1)
    ap.add_argument("--base", type=int, default=2)
    ap.add_argument("--inc", type=int, default=12)
    ap.add_argument("--white-ms", type=int, default=119000)
    ap.add_argument("--black-ms", type=int, default=122000)
    ap.add_argument("--end-text", default="Rival resigns} 1-0")
    ap.add_argument("--user-black", action="store_true")
    ap.add_argument("--rival", default="Rival")
    opts = ap.parse_args()
    # Texts beyond ASCII come escaped ("J\\xfcrgen"), whatever the locale.
    opts.rival = codecs.decode(opts.rival, "unicode_escape")
    opts.after_lists = [codecs.decode(t, "unicode_escape") for t in opts.after_lists]
    if opts.after_login_file:
        with open(opts.after_login_file, encoding="latin-1") as f:
            opts.after_login += f.read().split("\n")
    server = await asyncio.start_server(Server(opts).handle, "127.0.0.1", 0)
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
    async with server:
        await server.serve_forever()


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        pass
