#!/usr/bin/env bash
# Runs every benchmark program of a build tree once, so that one that aborts (a set-up that holds only in
# the order benchmarks are declared, a state one run leaves for the next) fails CI instead of someone's
# measurement: each benchmark once per repetition with the least time (one iteration, or the iterations
# it fixes itself), two repetitions in random order. A benchmark that ends with an error (Google
# Benchmark's "ERROR OCCURRED": an engine error, a reference tool missing or failing) fails it too.
# What they measure is not looked at: CORVANE_BENCH_SMOKE=1 (bench/BenchSmoke.h) has the benchmarks whose
# one iteration is long take their smallest size, one iteration where they fix several, and the
# shortest media their set-up makes.
# Usage: bench-smoke.sh TREE. JOBS programs run side by side (all cores by default). Each program's
# output is kept in TREE/bench-smoke/<program>.txt; a failing program's end is printed and the run fails
# naming it. The programs run with the tests' sanitizer options (cmake/Corvane.cmake) and a $TMPDIR of
# their own in that folder, which holds the streams they make and is removed at the end. The ten
# programs that took longest are listed with their wall and CPU seconds (user + sys, of every process
# each started), from TREE/bench-smoke/<program>.time.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
tree=$(cd "${1:?usage: bench-smoke.sh TREE}" && pwd)
jobs=${JOBS:-$(nproc)}
folder=$tree/bench-smoke
rm -rf "$folder"
mkdir -p "$folder/tmp"
mapfile -t programs < <(find "$tree/bench" -maxdepth 1 -type f -name 'bench_*' -perm -u+x | sort)
if [ "${#programs[@]}" -eq 0 ]; then
    echo "bench-smoke: no benchmark programs in $tree/bench (configure with -DCORVANE_BENCH=ON)" >&2
    exit 1
fi

export ASAN_OPTIONS="intercept_tls_get_addr=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$PWD/cmake/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export TMPDIR=$folder/tmp
export CORVANE_BENCH_SMOKE=1

# One program: its output into its file, and a line "<program> <status>" into the results.
run_one() {
    local program=$1 name status=0
    name=$(basename "$program")
    /usr/bin/time -f "%e %U %S" -o "$folder/$name.time" \
        "$program" --benchmark_min_time=0 --benchmark_enable_random_interleaving --benchmark_repetitions=2 \
        >"$folder/$name.txt" 2>&1 || status=$?
    if [ "$status" = 0 ] && grep -q "ERROR OCCURRED" "$folder/$name.txt"; then status="error"; fi
    echo "$name $status" >>"$folder/results.txt"
}
export -f run_one
export folder

printf '%s\n' "${programs[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$1"' _ {}

failed=0
while read -r name status; do
    [ "$status" = 0 ] && continue
    # The first report's head names what went wrong (a leak's allocation, the faulting access); the
    # output's end shows where the run stood.
    first=$(grep -n -m 1 -E "ERROR: [A-Za-z]+Sanitizer|runtime error:|ERROR OCCURRED|terminate called" \
        "$folder/$name.txt" | cut -d: -f1 || true)
    if [ -n "$first" ]; then
        echo "bench-smoke: $name ended with status $status; its first report:" >&2
        sed -n "$first,$((first + 29))p" "$folder/$name.txt" >&2
    fi
    echo "bench-smoke: $name ended with status $status; its output's end:" >&2
    tail -n 20 "$folder/$name.txt" >&2
    failed=1
done <"$folder/results.txt"
rm -rf "$folder/tmp"
echo "bench-smoke: the longest programs (wall, user + sys seconds):"
for timing in "$folder"/*.time; do
    awk -v name="$(basename "$timing" .time)" 'NF == 3 { printf "  %8.1f %8.1f %s\n", $1, $2 + $3, name }' "$timing"
done | sort -rn | head -n 10
[ "$(wc -l <"$folder/results.txt")" -eq "${#programs[@]}" ] || {
    echo "bench-smoke: not every program reported" >&2
    exit 1
}
[ "$failed" = 0 ] && echo "bench-smoke: ${#programs[@]} benchmark programs ran"
exit "$failed"
