#!/usr/bin/env python3
"""Spelling of every user-visible text: lupdate extracts the translatable
strings of the program's folders, hunspell (en_US) names the words it does
not know, and those not on the short list of chess and program words fail
the check."""
import html
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

FOLDERS = ["app", "board", "book", "booktools", "core", "dbui", "dialogs", "engine", "game", "gamedb",
           "panels", "prefs", "setup", "tools", "tourui", "uikit"]


def texts(source_root):
    with tempfile.TemporaryDirectory() as tmp:
        ts = os.path.join(tmp, "all.ts")
        subprocess.run([os.environ.get("LUPDATE", "lupdate"), "-silent", "-recursive"] + [os.path.join(source_root, f) for f in FOLDERS] +
                       ["-ts", ts], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        root = ET.parse(ts).getroot()
        for message in root.iter("message"):
            source = message.find("source")
            if source is None or not source.text:
                continue
            where = message.find("location")
            yield source.text, (where.get("filename"), where.get("line")) if where is not None else ("?", "?")


def action_texts(source_root):
    """The main window's actions: their texts and tooltips stand in a table
    of rows that lupdate does not see."""
    path = os.path.join(source_root, "app", "window", "mainwindowform.cpp")
    with open(path, encoding="utf-8") as f:
        table = f.read()
    for number, row in enumerate(re.findall(r"ROW\((\w+),\s*((?:\"[^\"]*\"|nullptr)\s*,\s*(?:\"[^\"]*\"\s*)*(?:nullptr)?)",
                                            table)):
        for text in re.findall(r'"([^"]*)"', row[1]):
            yield text, (path, row[0])


def words_of(text):
    text = re.sub(r"<[^>]*>", " ", text)                 # rich text tags
    text = html.unescape(text)
    text = re.sub(r"https?://\S+|\S+@\S+", " ", text)     # links and addresses
    text = re.sub(r"%\d+|%[a-z]+", " ", text)             # placeholders
    text = re.sub(r"\*?\.[A-Za-z0-9]+(\.[A-Za-z0-9]+)*", " ", text)  # file extensions
    text = text.replace("&&", " ").replace("&", "")       # mnemonics
    for word in re.findall(r"[A-Za-z][A-Za-z']*", text):
        word = word.strip("'")
        # Names and abbreviations written in capitals or mixed case
        # (UCI, WinBoard, FEN) are left to the list.
        if len(word) > 1:
            yield word


def main():
    source_root = sys.argv[1]
    allowed_path = sys.argv[2]
    with open(allowed_path, encoding="utf-8") as f:
        allowed = {line.strip() for line in f if line.strip() and not line.startswith("#")}
    allowed_lower = {w.lower() for w in allowed}
    seen = {}
    for text, where in list(texts(source_root)) + list(action_texts(source_root)):
        for word in words_of(text):
            seen.setdefault(word, where)
    candidates = [w for w in seen if w not in allowed and w.lower() not in allowed_lower]
    out = subprocess.run(["hunspell", "-l", "-d", "en_US"], input="\n".join(candidates), capture_output=True,
                         text=True, check=True).stdout.split()
    unknown = sorted(set(out))
    for word in unknown:
        print("%s:%s: %s" % (seen[word][0], seen[word][1], word))
    print("%d texts' words checked, %d unknown" % (len(seen), len(unknown)))
    return 1 if unknown else 0


if __name__ == "__main__":
    sys.exit(main())
