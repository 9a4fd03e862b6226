#!/usr/bin/env bash
# Sets up the machine, builds the benchmark programs optimised (scripts/bench-build.sh) and runs each of them;
# arguments go to every benchmark program.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/bench-build.sh
for b in build/release/bench/*; do
    [ -x "$b" ] && [ -f "$b" ] || continue
    echo "== $(basename "$b")"
    "$b" --benchmark_min_time=0.2 "$@"
done
