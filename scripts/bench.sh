#!/usr/bin/env bash
# Sets up the machine, builds the benchmark programs optimised (scripts/bench-build.sh) and runs each of them:
# three repetitions of every benchmark in random order, so that a machine's passing load or a state one
# benchmark leaves for the next shows as spread rather than as one program's figure, and the console shows
# their mean, median and spread. Arguments go to every benchmark program, after these (a later flag wins).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/bench-build.sh
for b in build/release/bench/*; do
    [ -x "$b" ] && [ -f "$b" ] || continue
    echo "== $(basename "$b")"
    "$b" --benchmark_min_time=0.2 --benchmark_enable_random_interleaving --benchmark_repetitions=3 \
        --benchmark_display_aggregates_only=true "$@"
done
