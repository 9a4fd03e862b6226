#!/usr/bin/env bash
# The Video CD step of the main job: builds the example optimised and writes a Video CD as disc.bin and
# disc.cue from a 4-second MPEG-1 file that ffmpeg makes (or from the file named as the first argument).
# scripts/example.sh runs it after the DVD example; it expects the machine set up (scripts/setup.sh).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
cmake --preset release -DCORVANE_BENCH=OFF >/dev/null
cmake --build --preset release -j "$(nproc)" --target vcd_disc
out=$(mktemp -d)
build/release/examples/vcd_disc -o "$out" "$@"
echo "Video CD image written to $out/disc.bin and $out/disc.cue"
