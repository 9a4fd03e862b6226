#!/usr/bin/env python3
"""Fails when a source includes a header of a higher link layer than its own (layers: cmake/layers.txt).

Prints each offending edge as 'file:line: includes path (layer A below layer B)' and exits 1.
Tests, benchmarks, fuzz targets and examples sit above every layer and are not checked.
"""
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
INCLUDE = re.compile(r'\s*#\s*include\s*"([^"]+)"')


def read_layers(path):
    rows = []  # (rank, name, path)
    names = []
    with open(path, encoding="utf-8") as table:
        for line in table:
            line = line.split("#", 1)[0]
            if not line.strip():
                continue
            fields = line.split()
            if not line[0].isspace():
                names.append(fields.pop(0))
            if not names:
                sys.exit(f"{path}: a path row before any layer")
            rows.extend((len(names) - 1, names[-1], p.rstrip("/")) for p in fields)
    # Longest path first, so the first match is the most specific one.
    rows.sort(key=lambda row: -len(row[2]))
    return rows, names


def layer_of(rows, relpath):
    stem = os.path.splitext(relpath)[0]
    for rank, name, path in rows:
        if stem == path or relpath.startswith(path + "/"):
            return rank, name
    return None


def main():
    rows, names = read_layers(os.path.join(ROOT, "cmake", "layers.txt"))
    bad = 0
    for top in sorted({row[2].split("/")[0] for row in rows}):
        for folder, dirs, files in os.walk(os.path.join(ROOT, top)):
            dirs[:] = sorted(d for d in dirs if d not in ("tests", "tests_alone"))
            for name in sorted(files):
                if not name.endswith((".h", ".cpp", ".c")):
                    continue
                full = os.path.join(folder, name)
                rel = os.path.relpath(full, ROOT)
                own = layer_of(rows, rel)
                if own is None:
                    print(f"{rel}: in no layer of cmake/layers.txt")
                    bad += 1
                    continue
                with open(full, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = os.path.normpath(os.path.join(os.path.dirname(rel), match.group(1)))
                        if not os.path.exists(os.path.join(ROOT, target)):
                            target = os.path.normpath(match.group(1))
                        if not os.path.exists(os.path.join(ROOT, target)):
                            continue  # a system or generated header
                        theirs = layer_of(rows, target)
                        if theirs is not None and theirs[0] > own[0]:
                            print(f"{rel}:{number}: includes {target} ({own[1]} is below {theirs[1]})")
                            bad += 1
    if bad:
        print(f"check-layers: {bad} include(s) against the layer order")
        return 1
    print(f"check-layers: every include keeps the order of {len(names)} layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
