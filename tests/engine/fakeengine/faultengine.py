#!/usr/bin/env python3
"""An engine that fails on demand.  It relays every line to a real engine
(Stockfish for UCI, Fairy-Max for WinBoard) and its answers back, and after
N moves of its own (searches, "go") does the fault.

    faultengine.py MODE [N]
  UCI modes:
      exit       exits with code 3 before saying anything
      mute       answers nothing from the start
      garbage    prints noise for ever and never says "uciok"
      noready    says "uciok", never "readyok"
      crash      dies of SIGSEGV at search N + 1
      exit0      exits with code 0 at search N + 1
      exit7      exits with code 7 at search N + 1
      closeout   closes its output at search N + 1 and sleeps on
      hang       from search N + 1 reads on and answers nothing, not "stop"
      none       answers search N + 1 with "bestmove (none)"
      null       answers search N + 1 with "bestmove 0000"
      illegal    answers search N + 1 with "bestmove a1a8"
      san        answers every search after N in SAN ("bestmove Nf3")
      noisy      a line of noise before every line it passes on
      huge       a 10 MB line before every "bestmove" after N
      binary     binary bytes and invalid UTF-8 before every "bestmove"
      flood      thousands of "info" lines before every "bestmove"
      late       from search N + 1 waits its clock out before answering
  WinBoard modes:
      wbillegal  answers its move N + 1 with "move a1a8"
      wbrefuse   replies "Illegal move: ..." to every move after its N-th
      wbresign   says "resign" instead of its move N + 1
      wbclaim    claims "1-0 {White mates}" instead of its move N + 1
      wbnodone   sends features, never "done=1", then plays on
"""
import os
import re
import signal
import subprocess
import sys
import threading
import time

mode = sys.argv[1] if len(sys.argv) > 1 else "hang"
after = int(sys.argv[2]) if len(sys.argv) > 2 else 0
winboard = mode.startswith("wb")
lock = threading.Lock()


def write(data):
    with lock:
        try:
            os.write(1, data)
        except OSError:
            os._exit(0)


def say(line):
    write((line + "\n").encode())


def sleep_for_ever():
    while True:
        time.sleep(60)


if mode == "exit":
    os._exit(3)
if mode == "garbage":
    while True:
        say("#%$ nonsense 123 ~~~")
        time.sleep(0.05)
if mode == "mute":
    for _ in iter(sys.stdin.buffer.readline, b""):
        pass
    sys.exit(0)

program = os.environ.get("QVG_FAIRYMAX" if winboard else "QVG_FAULT_STOCKFISH",
                         "/usr/games/fairymax" if winboard else "/usr/games/stockfish")
engine = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)
moves = 0          # moves of our own passed on
silent = False     # drop what the engine says
clock_ms = 1000    # our time left, from the last "go"


def fault_now():
    return moves >= after


def answer(line):
    """What goes out for the engine's line `line` (None for nothing)."""
    global moves, silent
    if silent:
        return None
    if winboard:
        if mode == "wbnodone" and line.startswith("feature"):
            line = re.sub(r"\s*done=1", "", line)
            return line if line.strip() != "feature" else None
        if not line.startswith("move "):
            return line
        if fault_now():
            if mode == "wbillegal":
                line = "move a1a8"
            elif mode == "wbresign":
                line = "resign"
            elif mode == "wbclaim":
                line = "1-0 {White mates}"
        moves += 1
        return line
    if not line.startswith("bestmove"):
        return line
    if fault_now():
        if mode == "none":
            line = "bestmove (none)"
        elif mode == "null":
            line = "bestmove 0000"
        elif mode == "illegal":
            line = "bestmove a1a8"
        elif mode == "san":
            line = "bestmove Nf3"
        elif mode == "huge":
            say("info string " + "x" * (10 * 1024 * 1024))
        elif mode == "flood":
            write(b"".join(b"info depth 1 seldepth 1 score cp %d nodes %d pv e2e4\n" % (i % 50, i)
                           for i in range(20000)))
        elif mode == "late":
            time.sleep(clock_ms / 1000.0 + 2.0)
    if mode == "binary":
        write(b"\xff\xfe\x00\x01 info string \xc3\x28\xa0\xa1 \xf0\x28\x8c\xbc\x00\n")
    moves += 1
    return line


def relay():
    buffer = b""
    while True:
        chunk = os.read(engine.stdout.fileno(), 65536)
        if not chunk:
            return
        buffer += chunk
        while b"\n" in buffer:
            raw, buffer = buffer.split(b"\n", 1)
            out = answer(raw.decode(errors="replace").rstrip("\r"))
            if out is not None:
                if mode == "noisy":
                    say("#%$ nonsense ~~~ 0x7f \t\t !!")
                say(out)


threading.Thread(target=relay, daemon=True).start()


def pass_on(text):
    try:
        os.write(engine.stdin.fileno(), (text + "\n").encode())
    except OSError:
        pass


refusing = False
for raw in iter(sys.stdin.buffer.readline, b""):
    line = raw.decode(errors="replace").rstrip("\n")
    if mode == "noready" and line == "isready":
        continue
    if line == "quit":
        pass_on("quit")
        break
    if not winboard and line.startswith("go"):
        m = re.search(r"\b[wb]time (\d+)", line)
        if m:
            clock_ms = int(m.group(1))
        if fault_now():
            if mode == "crash":
                engine.kill()
                os.kill(os.getpid(), signal.SIGSEGV)
            if mode in ("exit0", "exit7"):
                engine.kill()
                os._exit(int(mode[4:]))
            if mode == "closeout":
                engine.kill()
                os.close(1)
                sleep_for_ever()
            if mode == "hang":
                silent = True
    if mode == "hang" and silent:
        continue
    if winboard and mode == "wbrefuse" and fault_now() and re.fullmatch(r"(usermove )?[a-h][1-8][a-h][1-8][qrbn]?", line):
        say("Illegal move: " + line.split()[-1])
        continue
    pass_on(line)
engine.kill()
