#!/usr/bin/env bash
# Sets up the machine, builds the engine optimised, makes a 10 s NTSC MPEG-2 program stream with AC-3 audio
# and authors it with the example program, which drives the engine through its C interface alone (Parvane
# and dvd/api/DravelAPI.h): a movie of two chapters and a menu linked to it and to each chapter, first
# played, built into a DVD-Video folder and recorded to a simulated DVD recorder as a disc (UDF 1.02 bridge
# with ISO 9660), whose disc file is written out as the image; prints where the VIDEO_TS folder and the
# image are and how to look at them; then writes the Video CD of scripts/example-vcd.sh.
#
#   scripts/example.sh [OUTPUT FOLDER]     (default: build/example)
#
# Everything goes into the output folder: the source (sample.mpg) and the engine's session file of it
# (sample_ses/), the DVD (dvd/: the volume folder DVDVolume with VIDEO_TS, the image DVDVolume.iso, the
# build log and the project under work/) and the Video CD (vcd/).
# A second run replaces what the first wrote. Set-up installs only the main job's packages
# (scripts/packages-example.txt; apt-get, so root or sudo when some are missing). CORVANE_JOBS caps
# the build's parallel jobs (all cores by default). author_dvd's progress shows as it comes, on standard
# error (in place on a terminal).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
out=$(realpath -m "${1:-build/example}")
jobs=${CORVANE_JOBS:-$(nproc)}
bash scripts/setup.sh example
cmake --preset release -DCORVANE_BENCH=OFF >/dev/null
cmake --build --preset release -j "$jobs" --target author_dvd
mkdir -p "$out"
ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=720x480:rate=30000/1001 \
    -f lavfi -i sine=frequency=440:sample_rate=48000 -t 10 \
    -threads 1 -target ntsc-dvd -aspect 4:3 -slices 1 "$out/sample.mpg"
# The program's standard output (the folder and the image, line-buffered through the pipe) is shown and
# kept to read its two lines; its progress goes straight to standard error.
printed=$(mktemp)
trap 'rm -f "$printed"' EXIT
stdbuf -oL build/release/examples/author_dvd "$out/sample.mpg" "$out/dvd" | tee "$printed"
videots=$(tail -n 2 "$printed" | head -n 1)
image=$(tail -n 1 "$printed")
echo "VIDEO_TS folder: $videots"
echo "Disc image: $image"
echo "To look at the disc: lsdvd -x '$image' lists its titles, chapters and audio. To play it: vlc '$image'"
echo "shows the menu first; mpv dvd:// --dvd-device='$image' starts the title and reaches the menu only at"
echo "its end."
CORVANE_JOBS=$jobs bash scripts/example-vcd.sh -o "$out/vcd"
