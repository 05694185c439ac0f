#!/usr/bin/env python3
"""Fails when a library's source includes a project file of a library it
does not link (directly or through the libraries it links).

Usage: checklayers.py LAYER_MAP PROJECT_DIR

LAYER_MAP is written by CMake (qvg_write_layer_map): for every library made
with qvg_add_library, a "library NAME" line followed by its "dir PATH",
"exclude FILE" and "link NAME" lines.
"""
import os
import re
import sys

# Includes allowed for now, each with the reason it is still there.
# (including file, included file), both relative to the project folder.
EXCEPTIONS = set()

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def read_map(path):
    libraries = {}
    current = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            key, _, value = line.rstrip("\n").partition(" ")
            if key == "library":
                current = libraries.setdefault(value, {"dirs": [], "exclude": [], "links": []})
            elif key in ("dir", "exclude", "link"):
                current[{"dir": "dirs", "exclude": "exclude", "link": "links"}[key]].append(value)
    return libraries


def closure(name, libraries, memo):
    if name in memo:
        return memo[name]
    memo[name] = {name}
    reach = {name}
    for link in libraries[name]["links"]:
        if link in libraries:
            reach |= closure(link, libraries, memo)
    memo[name] = reach
    return reach


def main():
    layer_map, project = sys.argv[1], os.path.realpath(sys.argv[2])
    libraries = read_map(layer_map)
    owner = {}
    for name, lib in libraries.items():
        for d in lib["dirs"]:
            d = os.path.realpath(d)
            if not os.path.isdir(d):
                continue
            for entry in sorted(os.listdir(d)):
                path = os.path.join(d, entry)
                if os.path.isfile(path) and entry not in lib["exclude"]:
                    owner[os.path.relpath(path, project)] = name

    memo = {}
    faults = []
    used = set()
    reached = {}
    for source, name in sorted(owner.items()):
        if not source.endswith((".h", ".cpp")):
            continue
        allowed = closure(name, libraries, memo)
        with open(os.path.join(project, source), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = None
                for base in (project, os.path.dirname(os.path.join(project, source))):
                    candidate = os.path.relpath(os.path.realpath(os.path.join(base, m.group(1))), project)
                    if os.path.isfile(os.path.join(project, candidate)):
                        target = candidate
                        break
                if target is None:
                    continue  # a generated or a system header
                callee = owner.get(target)
                reached.setdefault(name, set()).add(callee)
                if callee in allowed:
                    continue
                if (source, target) in EXCEPTIONS:
                    used.add((source, target))
                    continue
                where = callee if callee else "no library"
                faults.append(f"{source}:{number}: {name} includes {target} of {where}, outside its links")

    for source, target in sorted(EXCEPTIONS - used):
        faults.append(f"exception no longer needed, remove it: {source} -> {target}")
    if "--uses" in sys.argv:
        for name in sorted(reached):
            print(name, "uses", " ".join(sorted(str(c) for c in reached[name] - {name})))
    for fault in faults:
        print(fault)
    print(f"{len(owner)} files in {len(libraries)} libraries checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
