#!/usr/bin/env bash
# Sets up the machine and builds the benchmark programs of bench/ optimised (preset "release") without
# running them, so that a change that breaks a benchmark shows before anyone measures. Reports the CPU
# time used. scripts/bench.sh builds the same way and then runs them.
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

targets=()
for source in bench/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
[ ${#targets[@]} -gt 0 ] || fail "no benchmark programs under bench/"

step "set-up"
bash scripts/setup.sh || fail "set-up failed"
step "configure (release)"
cmake --preset release -DCORVANE_BENCH=ON >/dev/null || fail "configure failed"
step "build ${#targets[@]} benchmark programs"
cmake --build --preset release -j "$jobs" --target "${targets[@]}" || fail "build failed"
step "done: build/release/bench/"
