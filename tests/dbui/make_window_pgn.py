#!/usr/bin/env python3
"""Writes N short games that differ from each other, for the database window's
runs: game k is played by "White k" and "Black k" (round k) and is a few
one-step pawn moves of each side in an order and length of its own, so every
move is legal and the last move tells the games apart.

    make_window_pgn.py OUTPUT.pgn [N]
Prints the last move of each game to stdout as "k SAN" lines.
"""
import sys

WHITE = [c + "3" for c in "abcdefgh"]
BLACK = [c + "6" for c in "abcdefgh"]


def game(k):
    w = WHITE[k % 8:] + WHITE[:k % 8]
    b = BLACK[(k // 8) % 8:] + BLACK[:(k // 8) % 8]
    plies = 2 + k % 15
    moves = []
    for ply in range(plies):
        moves.append(w[ply // 2] if ply % 2 == 0 else b[ply // 2])
    return moves


def main():
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    results = ["1-0", "0-1", "1/2-1/2"]
    with open(out, "w") as f:
        for k in range(1, count + 1):
            moves = game(k)
            text = []
            for ply, san in enumerate(moves):
                text.append(f"{ply // 2 + 1}. {san}" if ply % 2 == 0 else san)
            result = results[k % 3]
            f.write(f'[Event "Window run"]\n[Site "Here"]\n[Date "2020.01.{k % 28 + 1:02d}"]\n'
                    f'[Round "{k}"]\n[White "White {k}"]\n[Black "Black {k}"]\n[Result "{result}"]\n\n'
                    f'{" ".join(text)} {result}\n\n')
            print(k, moves[-1])


if __name__ == "__main__":
    main()
