#!/usr/bin/env bash
# Sets up the machine and builds the benchmark programs of bench/ optimised (preset "release"; the
# benchmarks of one row are one program, bench_<row>) without running them, so that a change that
# breaks a benchmark shows before anyone measures. Reports the CPU time used. scripts/bench.sh builds
# the same way and then runs them.
#
# JOBS sets the number of parallel compiler runs (default: the processors, at most 3).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
jobs=${JOBS:-$(($(nproc) < 3 ? $(nproc) : 3))}
# Let ccache share results between clones of the project on one machine.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

SCRIPT_NAME=bench-build
# shellcheck source=scripts/steps.sh
source scripts/steps.sh

ls bench/*.cpp >/dev/null 2>&1 || fail "no benchmarks under bench/"

step "set-up"
bash scripts/setup.sh || fail "set-up failed"
step "configure (release)"
cmake --preset release -DCORVANE_BENCH=ON >/dev/null || fail "configure failed"
step "build the benchmark programs (one per row, bench/CMakeLists.txt)"
cmake --build --preset release -j "$jobs" --target benchmarks || fail "build failed"
step "done: build/release/bench/"
