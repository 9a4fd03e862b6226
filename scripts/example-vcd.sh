#!/usr/bin/env bash
# The Video CD step of the main job: builds the example optimised and writes a Video CD as disc.bin and
# disc.cue from a 4-second MPEG-1 file that ffmpeg makes (or from the file named last). scripts/example.sh
# runs it after the DVD example; it expects the machine set up (scripts/setup.sh example). CORVANE_JOBS
# caps the build's parallel jobs (all cores by default).
#
#   scripts/example-vcd.sh [-o OUTPUT FOLDER] [source.mpg]     (default folder: build/example/vcd)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
out=build/example/vcd
if [ "${1:-}" = "-o" ]; then
    out=$2
    shift 2
fi
cmake --preset release -DCORVANE_BENCH=OFF >/dev/null
cmake --build --preset release -j "${CORVANE_JOBS:-$(nproc)}" --target vcd_disc
mkdir -p "$out"
build/release/examples/vcd_disc -o "$out" "$@"
echo "Video CD image written to $out/disc.bin and $out/disc.cue (vcd-info '$out/disc.cue' lists it)"
