#!/usr/bin/env python3
"""Checks the includes of the sources against the link rows of cmake/layers.txt.

Two rules, each edge that breaks one printed as 'file:line: includes path (...)', exit status 1:
- order: a file of a row includes no header of a higher row;
- links: a file includes only headers of rows its target links (itself or through what it links), as
  the configured build says (<build>/link-graph.txt, written by cmake/Corvane.cmake). A source is
  checked against every target that compiles it, a header against the target of its row.
Tests, benchmarks, fuzz targets and examples sit above every row: only the link rule applies to them.

Usage: scripts/check-layers.py [BUILD_FOLDER]   (default build/ci; configure a preset first)
"""
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
INCLUDE = re.compile(r'\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".cpp", ".c")
TEST_FOLDER = re.compile(r"(^|/)tests(_alone)?/")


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
        if stem == path or relpath == path or relpath.startswith(path + "/"):
            return rank, name
    return None


def read_link_graph(path):
    """target -> (linked targets, sources), from the blocks of link-graph.txt."""
    graph = {}
    target = None
    with open(path, encoding="utf-8") as text:
        for line in text:
            key, _, rest = line.rstrip("\n").partition(" ")
            if key == "target":
                target = rest
                graph[target] = ([], [])
            elif key == "links" and target is not None:
                graph[target][0].extend(rest.split())
            elif key == "sources" and target is not None:
                graph[target][1].extend(rest.split())
    return graph


def closures(graph):
    """target -> every target it links, itself included."""
    reach = {}
    for start in graph:
        seen = {start}
        todo = [start]
        while todo:
            for linked in graph.get(todo.pop(), ([], []))[0]:
                if linked not in seen:
                    seen.add(linked)
                    todo.append(linked)
        reach[start] = seen
    return reach


def includes(rel):
    """(line number, project path) of each include of a project file."""
    with open(os.path.join(ROOT, rel), encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = os.path.normpath(os.path.join(os.path.dirname(rel), match.group(1)))
            if not os.path.exists(os.path.join(ROOT, target)):
                target = os.path.normpath(match.group(1))
            if os.path.exists(os.path.join(ROOT, target)):
                yield number, target  # else a system or generated header


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "ci")
    graph_file = os.path.join(build, "link-graph.txt")
    if not os.path.isfile(graph_file):
        print(f"check-layers: {graph_file} is missing: configure a preset first")
        return 1
    rows, names = read_layers(os.path.join(ROOT, "cmake", "layers.txt"))
    graph = read_link_graph(graph_file)
    # <row>_plain is the row's own sources compiled again without the sanitizers, for the modules
    # that outside hosts load (outside/vst2/CMakeLists.txt): it stands for the row and so has what
    # the row links.
    for target, (links, _) in graph.items():
        row = target[: -len("_plain")]
        if target.endswith("_plain") and row in graph:
            links.append(row)
    reach = closures(graph)
    compiled_by = {}
    compiled_rows = {}  # target -> the rows whose own sources it compiles
    for target, (_, sources) in graph.items():
        for source in sources:
            compiled_by.setdefault(source, []).append(target)
            row = layer_of(rows, source)
            if row is not None and not TEST_FOLDER.search(source):
                compiled_rows.setdefault(target, set()).add(row[1])

    bad = 0
    checked = set()

    def check_links(rel, targets, seen=None):
        """The link rule for the includes of rel, compiled into targets. A test-support header (in a
        tests/ folder) belongs to no row: its own includes count as the includer's."""
        nonlocal bad
        seen = seen if seen is not None else {rel}
        for number, header in includes(rel):
            if TEST_FOLDER.search(header):
                if header not in seen:
                    seen.add(header)
                    check_links(header, targets, seen)
                continue
            theirs = layer_of(rows, header)
            if theirs is None or theirs[1] not in graph:
                continue
            # A target that compiles sources of the header's row (a module built without the
            # sanitizers, say) has that row's code without linking it.
            for target in targets:
                if theirs[1] in reach.get(target, {target}):
                    continue
                if theirs[1] in compiled_rows.get(target, ()):
                    continue
                print(f"{rel}:{number}: includes {header} of {theirs[1]}, which {target} does not link")
                bad += 1

    # Every file of a row: the order rule, and the link rule against its target.
    for top in sorted({row[2].split("/")[0] for row in rows}):
        for folder, dirs, files in os.walk(os.path.join(ROOT, top)):
            dirs[:] = sorted(d for d in dirs if d not in ("tests", "tests_alone"))
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                rel = os.path.relpath(os.path.join(folder, name), ROOT)
                own = layer_of(rows, rel)
                if own is None:
                    print(f"{rel}: in no layer of cmake/layers.txt")
                    bad += 1
                    continue
                for number, header in includes(rel):
                    theirs = layer_of(rows, header)
                    if theirs is not None and theirs[0] > own[0]:
                        print(f"{rel}:{number}: includes {header} ({own[1]} is below {theirs[1]})")
                        bad += 1
                targets = compiled_by.get(rel) or ([own[1]] if own[1] in graph else [])
                check_links(rel, targets)
                checked.add(rel)
    # The sources above the rows (tests, benchmarks, fuzz targets, examples): the link rule only.
    for rel, targets in sorted(compiled_by.items()):
        if rel not in checked and rel.endswith(SOURCE_SUFFIXES) and os.path.isfile(os.path.join(ROOT, rel)):
            check_links(rel, targets)
    if bad:
        print(f"check-layers: {bad} include(s) against the rows or what they link")
        return 1
    print(f"check-layers: every include keeps the order of {len(names)} layers and what each target links")
    return 0


if __name__ == "__main__":
    sys.exit(main())
