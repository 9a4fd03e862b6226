#!/usr/bin/env bash
# The install test: installs the build tree into a fresh prefix outside it, then, with the build and
# source folders hidden (an empty file system mounted over each, in a mount namespace of this run
# only, which an ordinary user may make), runs the installed author_dvd on a sample it makes with
# ffmpeg, loads a VST effect (its entry called with a host callback, the effect record checked) and
# imports the GUID module with PYTHONPATH. Exits non-zero on the first failure, saying which.
#
#   scripts/install-test.sh BUILD_FOLDER [SANITIZER_RUNTIME]
#
# SANITIZER_RUNTIME: the runtime the Python interpreter preloads to load modules of a sanitizer build.
set -euo pipefail
build=$(realpath "$1")
runtime=${2:-}
source=$(realpath "$(dirname "${BASH_SOURCE[0]}")/..")
scratch=$(mktemp -d /tmp/corvane-install.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" || {
    tail -20 "$scratch/install.log" >&2
    echo "install-test: cmake --install failed" >&2
    exit 1
}
# No installed file may name the build or source folder in its RUNPATH.
for file in "$prefix"/bin/* "$prefix"/lib/corvane/*; do
    if readelf -d "$file" 2>/dev/null | grep -E 'R(UN)?PATH' | grep -qF -e "$build" -e "$source"; then
        echo "install-test: $file keeps a RUNPATH into the build or source folder" >&2
        exit 1
    fi
done
test -f "$prefix/include/DravelAPI.h" || { echo "install-test: the C interface's header is missing" >&2; exit 1; }
ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=720x480:rate=30000/1001 \
    -f lavfi -i sine=frequency=440:sample_rate=48000 -t 2 -threads 1 -target ntsc-dvd -aspect 4:3 \
    -slices 1 "$scratch/sample.mpg"

# What the run's environment names in the build or source folder moves into the scratch folder: the
# engine's application-data folder (a path on drive C:, the host's root) and the leak suppressions.
mkdir "$scratch/appdata"
export APPDATA="C:$(printf '%s' "$scratch/appdata" | tr / '\\')"
# The named streams of the files the run writes are kept in the scratch folder, which goes at the end.
export CORVANE_WIN32_STREAMS="$scratch/streams"
if [ -n "${LSAN_OPTIONS:-}" ] && [ "${LSAN_OPTIONS#*suppressions=}" != "$LSAN_OPTIONS" ]; then
    suppressions=${LSAN_OPTIONS#*suppressions=}
    suppressions=${suppressions%%:*}
    cp "$suppressions" "$scratch/lsan-suppressions.txt"
    export LSAN_OPTIONS=${LSAN_OPTIONS/"$suppressions"/"$scratch/lsan-suppressions.txt"}
fi

cat >"$scratch/hidden.sh" <<'SCRIPT'
set -eu
prefix=$1 scratch=$2 runtime=$3
shift 3
# A folder inside one hidden before it is gone already.
for folder in "$@"; do
    if [ -d "$folder" ]; then mount -t tmpfs -o size=4k tmpfs "$folder"; fi
done
for folder in "$@"; do
    if [ -d "$folder" ] && [ -n "$(ls -A "$folder")" ]; then
        echo "install-test: $folder is still in reach" >&2
        exit 1
    fi
done
"$prefix/bin/author_dvd" "$scratch/sample.mpg" "$scratch/dvd" >"$scratch/author.log" 2>&1 || {
    tail -20 "$scratch/author.log" >&2; echo "install-test: the installed author_dvd failed" >&2; exit 1; }
test "$(tail -n 1 "$scratch/author.log")" = "$scratch/dvd/DVDVolume.iso" && test -s "$scratch/dvd/DVDVolume.iso" || {
    echo "install-test: author_dvd wrote no image" >&2; exit 1; }
export ASAN_OPTIONS=detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}
preload=${runtime:+LD_PRELOAD=$runtime}
env $preload /usr/bin/python3 - "$prefix/lib/corvane/Brevane.so" <<'PYTHON' || { echo "install-test: the VST effect does not load" >&2; exit 1; }
import ctypes, sys
callback = ctypes.CFUNCTYPE(ctypes.c_ssize_t, ctypes.c_void_p, ctypes.c_int32, ctypes.c_int32,
                            ctypes.c_ssize_t, ctypes.c_void_p, ctypes.c_float)
# audioMasterVersion (1) is answered 2400; every other request 0.
host = callback(lambda effect, opcode, index, value, ptr, opt: 2400 if opcode == 1 else 0)
module = ctypes.CDLL(sys.argv[1])
entry = module.VSTPluginMain
entry.restype = ctypes.c_void_p
entry.argtypes = [callback]
effect = entry(host)
magic = ctypes.c_int32.from_address(effect).value if effect else 0
# The effect record starts with the magic 'VstP'.
sys.exit(0 if magic == 0x56737450 else 1)
PYTHON
env $preload PYTHONPATH="$prefix/lib/corvane" /usr/bin/python3 -c "import Ostrane" || {
    echo "install-test: Ostrane does not import" >&2; exit 1; }
SCRIPT
# The prefix and the scratch folder lie outside both hidden folders.
unshare --user --map-root-user --mount sh "$scratch/hidden.sh" "$prefix" "$scratch" "$runtime" "$build" "$source"
echo "install-test: the installed author_dvd, VST effect and GUID module work with the build and source folders out of reach"
