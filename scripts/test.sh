#!/usr/bin/env bash
# Sets up the machine, builds every library and test program with AddressSanitizer and UBSan, runs every
# test in parallel, then runs the threaded subsystems' tests again under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
jobs=$(nproc)
# Let ccache share results between clones of the project on one machine.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

start=$SECONDS
step() { echo "== [$((SECONDS - start)) s] $*"; }
fail() { echo "test: $* failed" >&2; exit 1; }

step "set-up"
bash scripts/setup.sh || fail "set-up"

step "configure (ci)"
cmake --preset ci >/dev/null || fail "configure"
step "build (ci)"
cmake --build --preset ci -j "$jobs" || fail "build"
step "tests (ci)"
ctest --test-dir build/ci -j "$jobs" --output-on-failure --timeout 300 || fail "tests"

# Threaded code once more under ThreadSanitizer.
tsan_targets=(outside_win32_tests dvd_name_table_tests dvd_platform_tests dvd_tree_tests dvd_files_tests
              dvd_vocabulary_tests outside_qorvel_tests)
step "configure (tsan)"
cmake --preset tsan -DCORVANE_EXAMPLES=OFF >/dev/null || fail "configure (tsan)"
step "build (tsan)"
cmake --build --preset tsan -j "$jobs" --target "${tsan_targets[@]}" || fail "build (tsan)"
step "tests (tsan)"
# Debian's kernel randomises mappings more than this ThreadSanitizer expects: run without it.
runner=()
if command -v setarch >/dev/null 2>&1 && setarch "$(uname -m)" -R true 2>/dev/null; then
    runner=(setarch "$(uname -m)" -R)
fi
pattern="^($(IFS='|'; echo "${tsan_targets[*]}"))\\."
"${runner[@]}" ctest --test-dir build/tsan -j "$jobs" --output-on-failure --timeout 300 \
    -R "$pattern" || fail "tests (tsan)"
step "done"
