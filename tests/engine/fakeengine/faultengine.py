#!/usr/bin/env python3
"""A UCI engine that fails on demand: it hands every line to Stockfish and
its answers back, and after N searches ("go") does the fault.

    faultengine.py MODE [N]
      crash    dies of SIGSEGV at search N + 1
      exit0    exits with code 0 at search N + 1
      hang     from search N + 1 reads on and answers nothing
      mute     answers nothing from the start
      garbage  prints noise for ever and never says "uciok"
      noready  says "uciok" but never "readyok"
"""
import os
import signal
import subprocess
import sys
import threading
import time

mode = sys.argv[1] if len(sys.argv) > 1 else "hang"
after = int(sys.argv[2]) if len(sys.argv) > 2 else 0
out = sys.stdout


def say(line):
    try:
        out.write(line + "\n")
        out.flush()
    except BrokenPipeError:
        os._exit(0)


if mode == "garbage":
    while True:
        say("#%$ nonsense 123 ~~~")
        time.sleep(0.05)

engine = None
if mode not in ("mute",):
    engine = subprocess.Popen([os.environ.get("QVG_FAULT_STOCKFISH", "/usr/games/stockfish")],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)
    silent = threading.Event()

    def relay():
        # Raw reads: a buffered reader would sit on lines until more come.
        while True:
            chunk = os.read(engine.stdout.fileno(), 65536)
            if not chunk:
                return
            if not silent.is_set():
                try:
                    os.write(1, chunk)
                except BrokenPipeError:
                    os._exit(0)

    threading.Thread(target=relay, daemon=True).start()

searches = 0
def pass_on(text):
    os.write(engine.stdin.fileno(), (text + "\n").encode())


for raw in iter(sys.stdin.buffer.readline, b""):
    line = raw.decode(errors="replace").rstrip("\n")
    if mode == "mute":
        continue
    if mode == "noready" and line == "isready":
        continue
    if line.startswith("go"):
        searches += 1
        if searches > after:
            if mode == "crash":
                engine.kill()
                os.kill(os.getpid(), signal.SIGSEGV)
            if mode == "exit0":
                engine.kill()
                os._exit(0)
            if mode == "hang":
                silent.set()
    if mode == "hang" and silent.is_set():
        continue
    if line == "quit":
        pass_on("quit")
        break
    pass_on(line)
if engine:
    engine.kill()
