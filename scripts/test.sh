#!/usr/bin/env bash
# Sets up the machine and runs every check CI runs: the format of the sources the change touched, the
# includes against the link rows (scripts/check-layers.py), that the sources and headers the change
# touched compile on their own (scripts/check-alone.sh), then the AddressSanitizer + UBSan build of the libraries, tests, examples,
# fuzz targets and benchmark programs (ci; the benchmarks are built there, over the libraries the tree
# builds anyway) with every test, the fuzz targets for a few seconds each over their seeds and every
# benchmark program once over the least of its sizes and media (scripts/bench-smoke.sh),
# the threaded programs again under ThreadSanitizer (tsan), the threaded and device programs again in
# an optimised g++ build (opt, see opt_targets), and one program of each family in the dev preset (g++
# with ASan, see dev_targets). Each tree drops its object files once its tests pass (prune_tree).
# Prints the wall and CPU seconds (user + sys) of each step and of the whole run.
# CORVANE_BUILD_ROOT puts the build trees elsewhere than build/ (scripts/ci-cost.sh uses a fresh one).
# Each configure starts from a fresh cache, so that a build tree left by an earlier compiler or preset
# never runs the tests without the presets' sanitizers; ccache and ninja keep the rebuild small.
# After a green run on the branch main, refs/corvane/ci-passed names the commit (scripts/check-alone.sh
# checks the changes since).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
# CORVANE_JOBS caps the parallel jobs (a machine shared by several builds); all cores by default.
jobs=${CORVANE_JOBS:-$(nproc)}
# Tests run one more at a time than there are jobs: many of them wait for outside programs (ffmpeg,
# ffprobe, sox, a host) or a child process part of their time, in which another test uses the core.
test_jobs=$((jobs + 1))
root=${CORVANE_BUILD_ROOT:-build}
# Let ccache share results between clones of the project on one machine.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

start=$SECONDS
summary=()
# CPU seconds (user + sys) used so far by the commands this shell waited for, in CPU_SECONDS. Bash's
# times must run in this shell itself: a command substitution's subshell has no children of its own.
cpu_record=$(mktemp)
trap 'rm -f "$cpu_record"' EXIT
cpu_seconds() {
    times >"$cpu_record"
    CPU_SECONDS=$(awk 'NR == 2 { split($0, t, /[ms ]+/); print t[1] * 60 + t[2] + t[3] * 60 + t[4] }' \
        "$cpu_record")
}
# step NAME COMMAND...: runs one step, fails the run naming the step, records its cost.
step() {
    local name=$1
    shift
    echo "== [$((SECONDS - start)) s] $name"
    local cpu_before wall_before=$SECONDS
    cpu_seconds
    cpu_before=$CPU_SECONDS
    if ! "$@"; then
        echo "test: $name failed" >&2
        exit 1
    fi
    cpu_seconds
    local cpu_after=$CPU_SECONDS
    summary+=("$(printf '%-22s %6d s wall %8.1f CPU-s' "$name" $((SECONDS - wall_before)) \
        "$(awk -v a="$cpu_after" -v b="$cpu_before" 'BEGIN { print a - b }')")")
}

# The CTest names of whole programs: a program run in shards has one test per shard (name.0, name.1).
program_pattern() {
    echo "^($(IFS='|'; echo "$*"))(\\.[0-9]+)?\$"
}

# Threaded code once more under ThreadSanitizer: these programs only.
tsan_targets=(outside_win32_tests dvd_name_table_tests dvd_platform_tests dvd_tree_tests dvd_files_tests
              dvd_vocabulary_tests outside_qorvel_tests dvd_transcode_tests dvd_preview_tests
              foundation_frame_tests title_hesker_tests encoder_gildane_tests outside_morlane_tests
              title_imagecache_tests encoder_korvel_tests foundation_file_tests title_glyphs_tests
              title_framework_tests audio_framework_tests video_stabiliser_tests media_dshow_tests
              media_exporters_tests outside_dshow_tests outside_spl_tests media_player_tests
              video_panzoom_global_tests audio_dynamics_tests audio_noise_reduction_tests
              title_document_tests audio_equaliser_tests video_panzoom_importer_tests title_layout_tests title_editing_tests
              title_editors_tests title_tools_tests
              title_framework_preferences_tests title_entry_tests outside_avload_tests)

tsan_tests() {
    # Debian's kernel randomises mappings more than this ThreadSanitizer expects: run without it.
    local runner=()
    if command -v setarch >/dev/null 2>&1 && setarch "$(uname -m)" -R true 2>/dev/null; then
        runner=(setarch "$(uname -m)" -R)
    fi
    local pattern
    pattern=$(program_pattern "${tsan_targets[@]}")
    # Reports inside outside libraries that are not ours to mend: scripts/tsan-suppressions.txt.
    TSAN_OPTIONS="suppressions=$PWD/scripts/tsan-suppressions.txt${TSAN_OPTIONS:+ $TSAN_OPTIONS}" \
        "${runner[@]}" ctest --test-dir "$root/tsan" -j "$test_jobs" --output-on-failure --timeout 900 -R "$pattern"
}

# The threaded and device programs once more in an optimised build by the other compiler (g++ -O2, no
# sanitizers; the test bodies themselves at -O0, as in CI's build, to keep it cheap): undefined
# behaviour, a race or an order of evaluation that only optimisation or another compiler shows fails
# here although the sanitizer build passes. The audio effects' programs too: their hostile-input and
# allocation checks must hold in the optimised build users run.
opt_targets=(outside_win32_tests outside_qorvel_tests recording_tests dvd_platform_tests dvd_files_tests
             foundation_frame_tests dvd_image_tests title_framework_tests author_dvd_tests
             video_bitmap_tests video_stabiliser_tests video_scopes_tests video_cameraview_tests
             media_dshow_tests video_panzoom_global_tests video_panzoom_importer_tests title_layout_tests title_editing_tests title_tools_tests
             media_player_tests title_editors_tests title_entry_tests audio_framework_tests audio_dynamics_tests
             audio_equaliser_tests audio_multiband_tests audio_noise_reduction_tests audio_pitch_tests
             audio_reverb_tests)
# The programs of that list that are there for their threads are made of their threaded tests only
# (THREADED in their folders, as under ThreadSanitizer); the others run whole.
opt_threaded=(dvd_platform_tests dvd_files_tests title_layout_tests title_editing_tests title_tools_tests title_editors_tests)

# Tests that run in the optimised tree only: a DVD as large as the disc holds (a stream of 4.4 GB through the
# C interface to a disc image) takes about eight minutes in the ci tree's unoptimised sanitizer build and
# under one optimised, so the ci step leaves it out and this tree runs it, with its program built here.
# The others (corvane_optimised_only_tests in their folders) spend a quarter of a minute or more of
# processor time each there and seconds here: VideoCD volumes as large as a disc's addresses, minutes of
# source built whole through the C interface, minute-long (S)VCD tracks and DVD streams played back
# whole, hundreds of pasted title layouts saved and read again, files past 4 GiB in a disc image, the
# stabiliser's clips at the largest sizes, and the effects' seconds of sound with
# every parameter changed at every sample or every frame or two. What they share with shorter tests
# (the same roads over less media) still runs under the sanitizers.
opt_only_tests=(dvd_api_tests.full_disc dvd_api_tests.cd_capacity dvd_api_tests.long_sources
                vcd_disc_tests.cd_capacity vcd_disc_tests.long_tracks author_dvd_tests.long_streams
                title_document_tests.long_chains dvd_image_tests.long_files video_stabiliser_tests.long_clips
                audio_equaliser_tests.long_signals
                audio_multiband_tests.long_signals)
opt_only_programs=(dvd_api_tests vcd_disc_tests title_document_tests)
opt_only_pattern() {
    echo "^($(IFS='|'; echo "${opt_only_tests[*]}" | sed 's/[.]/[.]/g'))\$"
}

opt_tests() {
    ctest --test-dir "$root/opt" -j "$test_jobs" --output-on-failure --timeout 900 \
        -R "$(program_pattern "${opt_targets[@]}")|$(opt_only_pattern)"
}

# One program of each family in the dev preset, the g++ AddressSanitizer build the README gives
# developers (here in unity batches, without optimisation and debug information, to keep it cheap): it
# reports two definitions of one global name in a process (a module's and a program's), which clang's
# does not, so that every test of the preset keeps running. The engine's is its cheapest program; the
# others load modules, as the programs that once failed there did.
dev_targets=(outside_vxblock_tests recording_tests dvd_name_table_tests foundation_frame_tests
             encoder_shared_tests host_nostrel_tests title_hesker_tests audio_framework_tests)

# Every test program whose own sources (or a file of their tests/ folders) the change under test touched
# (scripts/change-base.sh) is compiled there too, not run: a program that only g++ refuses (a header
# only clang ships) fails the run. Read from the dev tree's link graph, after its configure.
touched_dev_programs() {
    local base
    base=$(bash scripts/change-base.sh)
    [ -n "$base" ] || return 0
    git diff --name-only --diff-filter=AMR "$base" -- '*.cpp' '*.h' '*.c' '*.def' |
        awk 'NR == FNR { changed[$0] = 1; n = split($0, p, "/"); if ($0 ~ /(^|\/)tests\//) { sub("/[^/]*$", "", $0); folders[$0] = 1 }; next }
             $1 == "target" { target = $2 }
             $1 == "sources" && target ~ /_tests$/ {
                 for (i = 2; i <= NF; i++) {
                     folder = $i; sub("/[^/]*$", "", folder)
                     if (($i in changed) || (folder in folders)) { print target; break }
                 }
             }' - "$root/dev/link-graph.txt" | sort -u
}

# The touched programs that are not run here are compiled and not linked: what g++ refuses is a compile
# error, and linking them all took gigabytes of disk and minutes when a change touched many programs.
# Their own object files are the ninja inputs under their CMakeFiles folder.
dev_build() {
    local touched program objects=()
    touched=$(touched_dev_programs)
    [ -z "$touched" ] || echo "dev: also compiling the touched programs:" $touched
    for program in $touched; do
        [[ " ${dev_targets[*]} " == *" $program "* ]] && continue
        mapfile -t -O "${#objects[@]}" objects < <(ninja -C "$root/dev" -t inputs "$program" |
            grep "^[^ ]*CMakeFiles/$program\.dir/.*\.o\$")
    done
    cmake --build "$root/dev" -j "$jobs" --target "${dev_targets[@]}" "${objects[@]}"
}

dev_tests() {
    ctest --test-dir "$root/dev" -j "$test_jobs" --output-on-failure --timeout 900 -R "$(program_pattern "${dev_targets[@]}")"
}

# The format of what the change under test touched (scripts/change-base.sh), as the compile-alone step
# checks it; of every file when there is no base.
format_check() {
    local base
    base=$(bash scripts/change-base.sh)
    bash scripts/format-check.sh ${base:+"$base"}
}

# Disk: a tree whose tests have passed needs its object files and archives no more (its programs are
# linked, and ccache gives them back cheaply to a later build), so each drops them then: the four trees
# at once took about 17 GB when a change touched many programs, and a machine short of disk failed the
# run. Where less than CORVANE_MIN_FREE_GB (8 by default) is left free after that, the finished tree
# goes whole (its programs and test media too), and a later run builds it again.
min_free_gb=${CORVANE_MIN_FREE_GB:-8}
prune_tree() {
    local tree=$root/$1 free_kb
    find "$tree" -type f \( -name '*.o' -o -name '*.a' \) -delete
    free_kb=$(df -Pk "$tree" | awk 'NR == 2 { print $4 }')
    if [ "$free_kb" -lt $((min_free_gb * 1024 * 1024)) ]; then
        echo "disk: $((free_kb / 1024)) MB free; removing the finished tree $tree"
        rm -rf "$tree"
    fi
}

step "set-up" bash scripts/setup.sh
step "format check" format_check
step "configure (ci)" cmake --preset ci -B "$root/ci" --fresh -DCORVANE_BENCH=ON
step "layer check" python3 scripts/check-layers.py "$root/ci"
step "compile alone" env JOBS="$jobs" bash scripts/check-alone.sh "$root/ci/compile_commands.json"
step "build (ci)" cmake --build "$root/ci" -j "$jobs"
step "tests (ci)" ctest --test-dir "$root/ci" -j "$test_jobs" --output-on-failure --timeout 900 -E "$(opt_only_pattern)"
step "fuzz" env JOBS="$jobs" CORVANE_BUILD_ROOT="$root" bash scripts/fuzz.sh 3
# Every benchmark program once, interleaved, two repetitions, each benchmark over the least of its
# sizes and media (scripts/bench-smoke.sh), in the sanitizer tree that has built them: one that aborts,
# reports an error or trips a sanitizer fails the run.
step "benchmarks (ci)" env JOBS="$jobs" bash scripts/bench-smoke.sh "$root/ci"
step "disk (ci)" prune_tree ci
step "configure (tsan)" cmake --preset tsan -B "$root/tsan" --fresh -DCORVANE_EXAMPLES=OFF
step "build (tsan)" cmake --build "$root/tsan" -j "$jobs" --target "${tsan_targets[@]}"
step "tests (tsan)" tsan_tests
step "disk (tsan)" prune_tree tsan
step "configure (opt)" cmake -S . -B "$root/opt" -G Ninja --fresh -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCORVANE_UNITY=ON -DCORVANE_TEST_CXX_FLAGS="-O0 -g0" \
    -DCORVANE_RUN_TARGETS="$(IFS=';'; echo "${opt_targets[*]} ${opt_only_programs[*]}" | tr ' ' ';')" -DCORVANE_UNRUN_CXX_FLAGS=-O0 \
    -DCORVANE_THREADED_SUBSETS="$(IFS=';'; echo "${opt_threaded[*]}")"
step "build (opt)" cmake --build "$root/opt" -j "$jobs" --target "${opt_targets[@]}" "${opt_only_programs[@]}"
step "tests (opt)" opt_tests
step "disk (opt)" prune_tree opt
step "configure (dev)" cmake --preset dev -B "$root/dev" --fresh -DCORVANE_UNITY=ON -DCORVANE_EXAMPLES=OFF \
    -DCMAKE_C_FLAGS_DEBUG="-O0 -g0" -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g0"
step "build (dev)" dev_build
step "tests (dev)" dev_tests
step "disk (dev)" prune_tree dev

echo "== [$((SECONDS - start)) s] done"
if [ "$(git symbolic-ref --quiet --short HEAD 2>/dev/null)" = main ] && [ -z "$(git status --porcelain)" ]; then
    git update-ref refs/corvane/ci-passed HEAD
fi
cpu_seconds
printf '%s\n' "${summary[@]}"
printf '%-22s %6d s wall %8.1f CPU-s\n' "total" $((SECONDS - start)) "$CPU_SECONDS"
