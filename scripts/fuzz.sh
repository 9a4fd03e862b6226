#!/usr/bin/env bash
# Sets up the machine, builds the libFuzzer targets of fuzz/ in the ci tree (preset "ci": clang,
# AddressSanitizer and UBSan, the engine's libraries with libFuzzer's coverage) and runs each for a few
# seconds over its seed corpus fuzz/corpus/<target>/. Fails when a target does not build, has no seeds,
# or finds anything (crash, sanitizer report, leak, timeout); the input that did it is kept under
# build/ci/findings/. Reports the CPU time used. The tree is configured when it has not been with the
# fuzz targets; CI's own run (scripts/test.sh) has built them already, and ninja finds nothing to do.
#
#   scripts/fuzz.sh [SECONDS]     seconds per target (default 5)
#
# JOBS sets the number of parallel compiler runs and of targets run side by side (default: the
# processors, at most 3); CORVANE_BUILD_ROOT
# puts the build tree elsewhere than build/.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${1:-5}
root=${CORVANE_BUILD_ROOT:-build}
jobs=${JOBS:-$(($(nproc) < 3 ? $(nproc) : 3))}
# Let ccache share results between clones of the project on one machine.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

SCRIPT_NAME=fuzz
# shellcheck source=scripts/steps.sh
source scripts/steps.sh

targets=()
for source in fuzz/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
[ ${#targets[@]} -gt 0 ] || fail "no fuzz targets under fuzz/"

step "set-up"
bash scripts/setup.sh || fail "set-up failed"
tree=$root/ci
if ! grep -qs '^CORVANE_FUZZ:BOOL=ON$' "$tree/CMakeCache.txt" || [ ! -f "$tree/build.ninja" ]; then
    step "configure (ci)"
    cmake --preset ci -B "$tree" >/dev/null || fail "configure failed"
fi
step "build ${targets[*]}"
cmake --build "$tree" -j "$jobs" --target "${targets[@]}" || fail "build failed"

findings=$tree/findings
mkdir -p "$findings"
failed=()

# One target over its seeds; new inputs go to a scratch corpus (the first folder), the seeds in the
# source tree stay untouched. Fails when the target found anything.
run_target() {
    local target=$1 seeds=fuzz/corpus/$1 work log status=0
    work=$(mktemp -d)
    log=$findings/$target.log
    # Inputs may grow beyond the largest seed where size is what a reader must survive: images of up to
    # 2 MiB hold folders long enough that a reader slow on them times out.
    local limits=()
    case $target in
        image_volumes_fuzz) limits=(-max_len=2097152) ;;
    esac
    "$tree/fuzz/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 "${limits[@]}" \
        -artifact_prefix="$findings/$target-" "$work" "$seeds" >"$log" 2>&1 || status=$?
    rm -rf "$work"
    return "$status"
}

# What a finished target printed: its statistics, or the end of its output when it found a fault.
report_target() {
    local target=$1 status=$2 log=$findings/$1.log
    if [ "$status" -eq 0 ]; then
        echo "$target: $(grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)' "$log" | tr '\n' ' ')"
    else
        echo "fuzz: $target found a fault; the end of its output ($log):" >&2
        tail -40 "$log" >&2
        failed+=("$target")
    fi
}

# The targets run side by side, as many at a time as there are jobs (each is one process on one core).
batch=()
for target in "${targets[@]}"; do
    if [ -z "$(ls -A "fuzz/corpus/$target" 2>/dev/null)" ]; then
        echo "fuzz: $target has no seed corpus in fuzz/corpus/$target" >&2
        failed+=("$target")
        continue
    fi
    batch+=("$target")
done
for ((first = 0; first < ${#batch[@]}; first += jobs)); do
    group=("${batch[@]:first:jobs}")
    step "run ${group[*]} for $seconds s each over their seeds"
    pids=()
    for target in "${group[@]}"; do
        run_target "$target" &
        pids+=($!)
    done
    for i in "${!group[@]}"; do
        status=0
        wait "${pids[$i]}" || status=$?
        report_target "${group[$i]}" "$status"
    done
done
step "done"
[ ${#failed[@]} -eq 0 ] || fail "failed: ${failed[*]}"
