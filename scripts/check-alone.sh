#!/usr/bin/env bash
# Checks that every C++ source and header the change under test touched compiles on its own, since the
# unity batches of the ci, tsan and fuzz builds hide a missing include that the dev and release presets,
# which compile file by file, stop on. Sources are also checked for the unused functions and constants
# that a unity batch hides (clang reports them only in the file it compiles, not in the files it
# includes), as errors.
# "The change under test" is what the commits since the base changed, plus what the work tree changes.
# scripts/change-base.sh says which commit the base is (CORVANE_ALONE_BASE sets it); without one every
# source and header is checked.
# CORVANE_ALONE_ALL=1 checks every source and header instead; CORVANE_ALONE_FILES="a.cpp b.h" just those.
# Usage: scripts/check-alone.sh [COMPILE_COMMANDS_JSON]   (default build/ci/compile_commands.json)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
database=${1:-build/ci/compile_commands.json}
[ -f "$database" ] || { echo "check-alone: $database is missing: configure a preset first" >&2; exit 1; }
jobs=${JOBS:-$(nproc)}

files=$(mktemp)
flags_file=$(mktemp)
failures=$(mktemp)
trap 'rm -f "$files" "$flags_file" "$failures"' EXIT

if [ -n "${CORVANE_ALONE_FILES:-}" ]; then
    printf '%s\n' $CORVANE_ALONE_FILES >"$files"
elif [ "${CORVANE_ALONE_ALL:-0}" = 1 ]; then
    git ls-files -- '*.cpp' '*.h' >"$files"
else
    base=$(bash scripts/change-base.sh)
    if [ -z "$base" ]; then
        git ls-files -- '*.cpp' '*.h' >"$files"
    else
        echo "check-alone: changes since $(git log -1 --format='%h %s' "$base")"
        # The base against the work tree: committed and uncommitted changes alike.
        git diff --name-only --diff-filter=AMR "$base" -- '*.cpp' '*.h' >"$files"
    fi
fi
# Fuzz targets, benchmarks (each compiled on its own, never in a unity batch) and files that no longer
# exist are left to their own builds. A header whose source is on the list too and includes it first is
# checked by that source's run: nothing precedes it there.
python3 - "$files" <<'PY'
import os, sys
listed = [f for f in open(sys.argv[1]).read().split()
          if not f.startswith(("fuzz/", "bench/")) and os.path.isfile(f)]
chosen = set(listed)
def covered(header):
    source = header[:-2] + ".cpp"
    if source not in chosen:
        return False
    with open(source, errors="replace") as text:
        for line in text:
            if line.startswith("#include"):
                return line.split()[1:2] == ['"%s"' % header]
    return False
with open(sys.argv[1], "w") as out:
    for f in listed:
        if not (f.endswith(".h") and covered(f)):
            out.write(f + "\n")
PY

# The include paths and definitions of every compilation in the database, without the unity ones.
python3 - "$database" >"$flags_file" <<'PY'
import json, shlex, sys
seen = []
for entry in json.load(open(sys.argv[1])):
    args = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
    i = 0
    while i < len(args):
        a = args[i]
        if a in ("-I", "-isystem", "-D") and i + 1 < len(args):
            flag = [a, args[i + 1]]
            i += 1
        elif a.startswith(("-I", "-D")):
            flag = [a]
        else:
            flag = None
        if flag and not any("UNITY" in f or f.endswith("_EXPORTS") for f in flag):
            # A definition that names a path of this clone (the source folder, a built library) gets an
            # empty text: the syntax does not depend on it, and the flags stay the same in every clone.
            if flag[-1].startswith("-D") or flag[0] == "-D":
                name, eq, value = flag[-1].removeprefix("-D").partition("=")
                if eq and value.strip('"').startswith("/"):
                    flag = ["-D" + name + '=""']
            if flag not in seen:
                seen.append(flag)
        i += 1
for flag in seen:
    for part in flag:
        print(part)
PY

count=$(wc -l <"$files")
echo "check-alone: $count changed sources and headers"
[ "$count" -gt 0 ] || exit 0

# Test sources are built with GoogleTest and GoogleMock as a precompiled header included first (as in
# every preset): the files under a tests/ folder are checked with the same headers included first.
# The precompiled header holds system headers only, so it is made without the project's paths, once, at
# a fixed place outside the work tree: the same file for every clone, which ccache (below) knows again.
# It is made anew when it cannot be used (the system headers changed since).
pch_dir=${TMPDIR:-/tmp}/corvane-check-alone-$(id -u)
pch=$pch_dir/test_pch.hxx.pch
pch_flags=(-std=c++20 -w -DGTEST_HAS_PTHREAD=1)
mkdir -p "$pch_dir"
if ! printf 'int check_alone_probe;\n' | clang++ "${pch_flags[@]}" -fsyntax-only -include-pch "$pch" -x c++ - \
    >/dev/null 2>&1; then
    printf '#include <gmock/gmock.h>\n#include <gtest/gtest.h>\n' >"$pch_dir/test_pch.hxx"
    clang++ "${pch_flags[@]}" -x c++-header "$pch_dir/test_pch.hxx" -o "$pch.$$"
    mv "$pch.$$" "$pch"
fi

# Through ccache where it is installed: a file whose text, included headers and flags were checked
# before is not parsed again (CCACHE_DISABLE=1, as scripts/ci-cost.sh sets, checks every one anew).
launcher=""
if command -v ccache >/dev/null 2>&1; then
    launcher=ccache
    export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros
fi

export FLAGS_FILE=$flags_file TEST_PCH=$pch LAUNCHER=$launcher
# One compiler run per file; a failure prints the file and its first errors.
xargs -P "$jobs" -I{} bash -c '
    mapfile -t flags <"$FLAGS_FILE"
    file={}
    # A header compiled as the main file would report its own unused constants; sources report what a
    # unity batch hides.
    warnings=(-Wno-everything -Werror=unused)
    language=()
    case "$file" in *.h) language=(-x c++ -Wno-pragma-once-outside-header) warnings=(-w) ;; esac
    first=()
    case "/$file" in */tests/*) first=(-include-pch "$TEST_PCH") ;; esac
    if ! out=$($LAUNCHER clang++ -std=c++20 -fsyntax-only "${warnings[@]}" "${language[@]}" "${first[@]}" "${flags[@]}" \
        "$file" 2>&1); then
        printf "%s does not compile on its own, or has unused code:\n%s\n" "$file" "$(printf "%s\n" "$out" | grep -m 5 error)"
    fi
' <"$files" >"$failures"
if [ -s "$failures" ]; then
    cat "$failures" >&2
    exit 1
fi
echo "check-alone: every one compiles on its own"
