#!/usr/bin/env python3
"""The expected position tree of a PGN file, from pgn-extract's reading of
it, against table Tree of a game database built from the same file.

  tree_oracle.py prepare PGN_EXTRACT OUT.pgn IN.pgn...
      Writes the games pgn-extract reads (no comments, variations or NAGs),
      each with its number in file order as its Round tag.
  tree_oracle.py check PGN_EXTRACT PREPARED.pgn DB DEPTH
      Builds the tree of move sequences of PREPARED.pgn up to DEPTH plies
      (W/D/L ID sets, rows written depth first, the children of a node
      only for a root or a node with further moves and two games) and
      compares it row by row with table Tree of DB, whose Games rows are
      matched to the games by Round.  Exit 0 when equal.
"""
import re
import sqlite3
import struct
import subprocess
import sys

STANDARD = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"


def run(args):
    return subprocess.run(args, capture_output=True, text=True, check=False).stdout


def split_games(text):
    """(tags, body) per game of pgn-extract's output."""
    games, tags, body = [], {}, []
    for line in text.splitlines():
        m = re.match(r'^\[(\w+) "(.*)"\]\s*$', line)
        if m:
            if body:
                games.append((tags, " ".join(body)))
                tags, body = {}, []
            tags[m.group(1)] = m.group(2)
        elif line.strip():
            body.append(line.strip())
        elif body:
            games.append((tags, " ".join(body)))
            tags, body = {}, []
    if body or tags:
        games.append((tags, " ".join(body)))
    return games


def prepare(exe, out, inputs):
    text = ""
    for path in inputs:
        text += run([exe, "-s", "-C", "-N", "-V", "-w", "100000", path]) + "\n"
    number = 0
    lines = []
    for tags, body in split_games(text):
        number += 1
        tags["Round"] = str(number)
        for name, value in tags.items():
            lines.append('[%s "%s"]' % (name, value))
        lines.append("")
        lines.append(body)
        lines.append("")
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def board_of(placement):
    rows = {}
    for r, row in enumerate(placement.split("/")):
        f = 0
        for c in row:
            if c.isdigit():
                f += int(c)
            else:
                rows[(7 - r, f)] = c
                f += 1
    return rows


def epd_of(fen):
    """The four fields, the en passant square only when a pawn of the side
    to move stands beside the pawn that passed."""
    fields = fen.split()
    placement, side, castle, ep = fields[0], fields[1], fields[2], fields[3]
    if ep != "-":
        squares = board_of(placement)
        file, rank = ord(ep[0]) - ord("a"), int(ep[1]) - 1
        pawn, from_rank = ("P", rank - 1) if side == "w" else ("p", rank + 1)
        if not any(squares.get((from_rank, file + d)) == pawn for d in (-1, 1)):
            ep = "-"
    return " ".join([placement, side, castle, ep])


class Node:
    def __init__(self):
        self.children = {}
        self.sets = (set(), set(), set())


def expected_rows(exe, prepared, ids_by_round, depth):
    text = run([exe, "-s", "-Wuci", "--fencomments", "-w", "100000", prepared])
    roots = {}
    for tags, body in split_games(text):
        gid = ids_by_round.get(tags.get("Round"))
        if gid is None:
            continue
        start = epd_of(tags["FEN"]) if "FEN" in tags else STANDARD
        plies = re.findall(r"(\S+)\s*\{\s*([^}]*)\}", body)
        if not plies:
            continue
        slot = {"1-0": 0, "0-1": 2}.get(tags.get("Result", "*"), 1)
        node = roots.setdefault(start, (Node(), start))[0]
        position = start
        for move, fen in plies[:depth]:
            child = node.children.get(move)
            if child is None:
                child = node.children[move] = (Node(), None)
            child[0].sets[slot].add(gid)
            node = child[0]
            node.epd = epd_of(fen)
    rows = []

    def walk(node, epd):
        for move in sorted(node.children):
            child = node.children[move][0]
            w, d, l = (sorted(s) for s in child.sets)
            rows.append((epd, move, len(w), len(d), len(l), w, d, l))
            if child.children and len(w) + len(d) + len(l) >= 2:
                walk(child, child.epd)

    for epd in sorted(roots):
        walk(roots[epd][0], epd)
    return rows


def blob_ids(blob):
    if blob is None:
        return []
    return sorted(struct.unpack("<%di" % (len(blob) // 4), blob[: len(blob) // 4 * 4]))


def check(exe, prepared, db, depth):
    con = sqlite3.connect(db)
    ids_by_round = {str(r): i for i, r in con.execute("SELECT ID, Round FROM Games")}
    want = expected_rows(exe, prepared, ids_by_round, depth)
    have = []
    for epd, move, w, d, l, ws, ds, ls in con.execute(
            "SELECT EPD, Move, Win, Draw, Loss, WinSet, DrawSet, LossSet FROM Tree ORDER BY ID"):
        for count, blob in ((w, ws), (d, ds), (l, ls)):
            if (count == 0) != (blob is None):
                print("NULL rule broken in row", epd, move)
                return 1
        have.append((epd, move, w, d, l, blob_ids(ws), blob_ids(ds), blob_ids(ls)))
    count = con.execute("SELECT Value FROM Info WHERE Name='TreeNodeCount'").fetchone()
    if count is None or int(count[0]) != len(have):
        print("TreeNodeCount", count, "rows", len(have))
        return 1
    if have != want:
        print("rows: want %d, have %d" % (len(want), len(have)))
        for i, (a, b) in enumerate(zip(want, have)):
            if a != b:
                print("first difference at row", i + 1)
                print("  want", a[:5], a[5][:8], a[6][:8], a[7][:8])
                print("  have", b[:5], b[5][:8], b[6][:8], b[7][:8])
                break
        return 1
    print("rows", len(have), "equal")
    return 0 if have else 1


def main():
    if len(sys.argv) >= 5 and sys.argv[1] == "prepare":
        prepare(sys.argv[2], sys.argv[3], sys.argv[4:])
        return 0
    if len(sys.argv) == 6 and sys.argv[1] == "check":
        return check(sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]))
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
