#!/usr/bin/python3
"""An instant UCI engine for bot games: it moves a knight out and back
(White g1-f3-g1, Black g8-f6-g8) with a fixed score, so a game runs as long
as its opponent keeps the other knight shuffling.

shuffleengine.py [--score CP] [--log FILE]: with a log, each "go" and
"bestmove" is written with the monotonic clock (ns), the game's key (its
second move) and the ply.
"""
import argparse
import sys
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--score", type=int, default=0)
    parser.add_argument("--log")
    args = parser.parse_args()
    log = open(args.log, "a", buffering=1) if args.log else None
    moves = []
    out = sys.stdout
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        cmd = words[0]
        if cmd == "uci":
            out.write("id name Shuffler\nid author test\nuciok\n")
        elif cmd == "isready":
            out.write("readyok\n")
        elif cmd == "position":
            moves = words[words.index("moves") + 1:] if "moves" in words else []
        elif cmd == "go":
            now = time.monotonic_ns()
            ply = len(moves)
            key = moves[1] if len(moves) > 1 else "-"
            turn = ply // 2
            if ply % 2 == 0:
                move = "g1f3" if turn % 2 == 0 else "f3g1"
            else:
                move = "g8f6" if turn % 2 == 0 else "f6g8"
            if log:
                log.write("go %d %s %d\n" % (now, key, ply))
            out.write("info depth 1 score cp %d nodes 1 time 0 pv %s\n" % (args.score, move))
            out.write("bestmove %s\n" % move)
            out.flush()
            if log:
                log.write("bestmove %d %s %d\n" % (time.monotonic_ns(), key, ply))
            continue
        elif cmd == "quit":
            break
        out.flush()


if __name__ == "__main__":
    main()
