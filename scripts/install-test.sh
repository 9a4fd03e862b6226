#!/usr/bin/env bash
# The install test: installs the build tree into a fresh prefix outside it, checks that the prefix holds
# the deliverables and what they load and nothing else, and moves it to another place; then, with the
# build and source folders hidden (an empty file system mounted over each, in a mount namespace of this
# run only, which an ordinary user may make), runs the installed author_dvd on a sample it makes with
# ffmpeg, builds a C caller of the engine's C interface with the installed pkg-config file and another
# with the installed CMake package and runs both, has the installed launcher preprocess a command file
# through its installed preprocessor, loads a VST effect (its entry called with a host callback, the
# effect record checked), has Ardour's VST scanner look at every module of the installed folder as
# Ardour does for LXVST_PATH (it must find the six effects and no other), and imports the GUID module
# with PYTHONPATH. Exits non-zero on the first failure, saying which.
#
#   scripts/install-test.sh BUILD_FOLDER [SANITIZER_RUNTIME]
#
# SANITIZER_RUNTIME: the runtime an outside program (Python, the C callers, Ardour's scanner) preloads to
# load modules of a sanitizer build.
set -euo pipefail
build=$(realpath "$1")
runtime=${2:-}
source=$(realpath "$(dirname "${BASH_SOURCE[0]}")/..")
scratch=$(mktemp -d /tmp/corvane-install.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
cmake --install "$build" --prefix "$scratch/installed" >"$scratch/install.log" || {
    tail -20 "$scratch/install.log" >&2
    echo "install-test: cmake --install failed" >&2
    exit 1
}
# Everything the prefix holds, and only that: the deliverables the README names, the libraries and
# modules they load, the C interface's header, pkg-config file and CMake package, the style set.
cat >"$scratch/expected.txt" <<'LIST'
bin/CorvaneMarquelPro
bin/Hobrin
bin/Quiravel
bin/author_dvd
bin/render_title
bin/vcd_disc
include/corvane/DravelAPI.h
lib/cmake/Parvane/ParvaneConfig.cmake
lib/cmake/Parvane/ParvaneConfigVersion.cmake
lib/corvane/AAFCOAPI.dll
lib/corvane/Bostrane.prm
lib/corvane/Brevane.so
lib/corvane/Calvrin.prm
lib/corvane/Clovane.so
lib/corvane/CorvaneMPEGVideo.dll
lib/corvane/Delvar.prm
lib/corvane/Ebrane.prm
lib/corvane/Gildane.jyx
lib/corvane/Jastel.prm
lib/corvane/Jovrin.dll
lib/corvane/Kobrane.prm
lib/corvane/Korvel.prm
lib/corvane/Lunsk.prm
lib/corvane/MCDVD_32.dll
lib/corvane/Norbane.dll
lib/corvane/Opalen.zse
lib/corvane/Ostrane.so
lib/corvane/Ostvane2.dll
lib/corvane/Plessan.dll
lib/corvane/Rosvane.zse
lib/corvane/Sarnel.prm
lib/corvane/Sathrel.dll
lib/corvane/Scalmor.jfx
lib/corvane/Sodrel.dll
lib/corvane/Solvane.so
lib/corvane/Tavrin.so
lib/corvane/Trevane.prm
lib/corvane/Umbrel.so
lib/corvane/Virdane.dll
lib/corvane/Wendrel.dll
lib/corvane/Wyndal.zse
lib/corvane/Yarnel.so
lib/corvane/cl
lib/corvane/libCavrel.so
lib/corvane/libDunmere.so
lib/corvane/libElvast.so
lib/corvane/libGorvel.so
lib/corvane/libHesker.so
lib/corvane/libIlbrane.so
lib/corvane/libLathen.so
lib/corvane/libMavrel.so
lib/corvane/libMorvith.so
lib/corvane/libNostrel.so
lib/corvane/libParvane.so
lib/corvane/libParvane.so.1
lib/corvane/libParvane.so.1.0.0
lib/corvane/libPruvel.so
lib/corvane/libQuintor.so
lib/corvane/libRestrel.so
lib/corvane/libTirrel.so
lib/corvane/libUlvane.so
lib/corvane/libValdric.so
lib/corvane/libVeskar.so
lib/corvane/libYolvin.so
lib/corvane/libZephrel.so
lib/corvane/liboutside_avload.so
lib/corvane/liboutside_belvin.so
lib/corvane/liboutside_com.so
lib/corvane/liboutside_direct3d.so
lib/corvane/liboutside_dshow.so
lib/corvane/liboutside_encoder_framework.so
lib/corvane/liboutside_gdi.so
lib/corvane/liboutside_gdiplus.so
lib/corvane/liboutside_host.so
lib/corvane/liboutside_ipp.so
lib/corvane/liboutside_morlane.so
lib/corvane/liboutside_opengl.so
lib/corvane/liboutside_qorvel.so
lib/corvane/liboutside_quicktime.so
lib/corvane/liboutside_ruskade.so
lib/corvane/liboutside_tembrel.so
lib/corvane/liboutside_vfw.so
lib/corvane/liboutside_win32.so
lib/corvane/liboutside_win32_ui.so
lib/corvane/liboutside_wmformat.so
lib/corvane/mpg_dlg.dll
lib/corvane/mpgvout.dll
lib/pkgconfig/parvane.pc
share/corvane/styles/NTSC/Basic/Basic.dvd
share/corvane/styles/NTSC/Basic/Basic.jpg
LIST
(cd "$scratch/installed" && find . -mindepth 1 ! -type d | sed 's|^\./||' | LC_ALL=C sort) >"$scratch/installed.txt"
if ! diff -u "$scratch/expected.txt" "$scratch/installed.txt" >"$scratch/list.diff"; then
    cat "$scratch/list.diff" >&2
    echo "install-test: the prefix holds other files than the deliverables and what they load (+ not expected, - missing)" >&2
    exit 1
fi
# The C library: a versioned SONAME, its link name and its SONAME's name links to the file.
soname=$(readelf -d "$scratch/installed/lib/corvane/libParvane.so.1.0.0" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
test "$soname" = libParvane.so.1 && test "$(readlink "$scratch/installed/lib/corvane/libParvane.so")" = libParvane.so.1 &&
    test "$(readlink "$scratch/installed/lib/corvane/libParvane.so.1")" = libParvane.so.1.0.0 || {
    echo "install-test: libParvane has no versioned SONAME and links (SONAME '$soname')" >&2; exit 1; }
# The install moved elsewhere: everything below finds its folders from where it lies.
prefix=$scratch/moved/prefix
mkdir -p "$scratch/moved"
mv "$scratch/installed" "$prefix"
# No installed file may name the build or source folder in its RUNPATH.
for file in "$prefix"/bin/* "$prefix"/lib/corvane/*; do
    if readelf -d "$file" 2>/dev/null | grep -E 'R(UN)?PATH' | grep -qF -e "$build" -e "$source"; then
        echo "install-test: $file keeps a RUNPATH into the build or source folder" >&2
        exit 1
    fi
done
ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=720x480:rate=30000/1001 \
    -f lavfi -i sine=frequency=440:sample_rate=48000 -t 2 -threads 1 -target ntsc-dvd -aspect 4:3 \
    -slices 1 "$scratch/sample.mpg"

# The C caller the README shows: it starts the engine, makes a style project in the folder it is given,
# loads the installed style set into it (both folders named as drive paths: C: is the host's root) and
# stops the engine.
mkdir "$scratch/caller"
cat >"$scratch/caller/caller.c" <<'C'
#include <corvane/DravelAPI.h>
#include <stdio.h>
#include <string.h>

/* A host path as a text record of the drive path C:<path>, '/' as '\'. */
static DR_String* DrivePath(const char* host) {
    DR_String* text = DR_NewString(0, (int32_t)(strlen(host) + 2));
    char* data = text->data;
    data[0] = 'C';
    data[1] = ':';
    for (size_t i = 0; host[i] != '\0'; ++i) data[i + 2] = host[i] == '/' ? '\\' : host[i];
    return text;
}

int main(int argc, char** argv) {
    if (argc != 3 || DR_Initialize() != 0) return 1;
    DR_String* name = DR_NewString(0, 6);
    memcpy(name->data, "caller", 6);
    DR_String* folder = DrivePath(argv[1]);
    DR_String* styles = DrivePath(argv[2]);
    DR_Project project = DR_StyleNewDR(name, folder, 1, 0);
    const bool loaded = project != NULL && DR_LoadStyleSets(project, styles);
    const int32_t sets = project != NULL ? DR_StyleSetCount(project) : 0;
    printf("loaded %d, style sets %d, last error %d\n", (int)loaded, (int)sets, (int)DR_GetLastError());
    DR_DisposeProject(project);
    DR_FreeString(name);
    DR_FreeString(folder);
    DR_FreeString(styles);
    DR_Deinitialize();
    return loaded && sets == 1 ? 0 : 1;
}
C
cat >"$scratch/caller/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(caller LANGUAGES C)
find_package(Parvane 1 REQUIRED)
add_executable(caller caller.c)
target_link_libraries(caller PRIVATE Parvane::Parvane)
CMAKE
# A command file the launcher preprocesses: the preprocessor turns the macro into an option the reader
# refuses by name, so that the refusal tells the preprocessor ran.
printf '#define WORD BOGUS\n/WORD\n' >"$scratch/commands.txt"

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
"$prefix/bin/author_dvd" "$scratch/sample.mpg" "$scratch/dvd" >"$scratch/author.log" 2>"$scratch/author.err" || {
    tail -20 "$scratch/author.err" >&2; echo "install-test: the installed author_dvd failed" >&2; exit 1; }
test "$(tail -n 1 "$scratch/author.log")" = "$scratch/dvd/DVDVolume.iso" && test -s "$scratch/dvd/DVDVolume.iso" || {
    echo "install-test: author_dvd wrote no image" >&2; exit 1; }
export ASAN_OPTIONS=detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}
preload=${runtime:+LD_PRELOAD=$runtime}
# The C callers, built against the prefix alone: with the pkg-config file, and with the CMake package. The
# library of a sanitizer build calls its runtime, which the callers only get when they run (preloaded).
unresolved=${runtime:+-Wl,--allow-shlib-undefined}
PKG_CONFIG_PATH="$prefix/lib/pkgconfig" sh -c 'cc "$1/caller/caller.c" -o "$1/caller/by-pkg-config" $(pkg-config --cflags --libs parvane) $2' \
    sh "$scratch" "$unresolved" || { echo "install-test: the C caller does not build with pkg-config" >&2; exit 1; }
styles=$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --variable=stylesdir parvane)
test -f "$styles/NTSC/Basic/Basic.dvd" || { echo "install-test: pkg-config names no style set ($styles)" >&2; exit 1; }
cmake -S "$scratch/caller" -B "$scratch/caller/build" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_EXE_LINKER_FLAGS="$unresolved" >"$scratch/caller.log" 2>&1 &&
    cmake --build "$scratch/caller/build" >>"$scratch/caller.log" 2>&1 || {
    tail -20 "$scratch/caller.log" >&2; echo "install-test: the C caller does not build with the CMake package" >&2; exit 1; }
for caller in "$scratch/caller/by-pkg-config" "$scratch/caller/build/caller"; do
    rm -rf "$scratch/project"
    mkdir "$scratch/project"
    env $preload "$caller" "$scratch/project" "$styles" >"$scratch/caller.out" 2>&1 || {
        cat "$scratch/caller.out" >&2; echo "install-test: $caller cannot start the engine and load the style set" >&2; exit 1; }
done
# The launcher finds its preprocessor beside the installed stand-ins: the refusal names the option the
# preprocessor made.
commands="C:$(printf '%s' "$scratch/commands.txt" | tr / '\\')"
"$prefix/bin/Quiravel" "/FC:\"$commands\",P" >/dev/null 2>"$scratch/launcher.err" || true
grep -q "Unknown command: BOGUS" "$scratch/launcher.err" || {
    cat "$scratch/launcher.err" >&2; echo "install-test: the launcher's preprocessor did not run" >&2; exit 1; }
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
# Ardour looks for VST effects in every ".so" file below the folders of LXVST_PATH: its scanner, given
# each of the installed folder's, finds the six effects and nothing else. The scanner stays after its
# work under a preloaded runtime: it is stopped once it has told each file's outcome.
mkdir "$scratch/ardour"
find "$prefix/lib/corvane" -name '*.so' | LC_ALL=C sort >"$scratch/modules.txt"
modules=$(wc -l <"$scratch/modules.txt")
: >"$scratch/scan.txt"
HOME="$scratch/ardour" LD_LIBRARY_PATH=/usr/lib/ardour7 env $preload /usr/lib/ardour7/ardour-vst-scanner -f -v \
    $(cat "$scratch/modules.txt") >>"$scratch/scan.txt" 2>&1 &
scanner=$!
while kill -0 "$scanner" 2>/dev/null &&
    [ "$(grep -cE 'Saved VST2 plugin cache|Cannot open VST2 module' "$scratch/scan.txt")" -lt "$modules" ]; do
    sleep 0.2
done
kill "$scanner" 2>/dev/null || true
wait "$scanner" 2>/dev/null || true
sed -n "s/.*Found Plugin: '[^']*' //p" "$scratch/scan.txt" | LC_ALL=C sort >"$scratch/effects.txt"
printf '%s\n' Dynamics EQ Multiband 'Pitch Shifter' Quelmar Reverb >"$scratch/six.txt"
diff -u "$scratch/six.txt" "$scratch/effects.txt" >&2 || {
    echo "install-test: Ardour's scanner does not find exactly the six effects in the installed folder" >&2; exit 1; }
env $preload PYTHONPATH="$prefix/lib/corvane" /usr/bin/python3 -c "import Ostrane" || {
    echo "install-test: Ostrane does not import" >&2; exit 1; }
SCRIPT
# The prefix and the scratch folder lie outside both hidden folders.
unshare --user --map-root-user --mount sh "$scratch/hidden.sh" "$prefix" "$scratch" "$runtime" "$build" "$source"
echo "install-test: the install holds the deliverables alone; moved, with the build and source folders out of reach, author_dvd, the C callers of pkg-config and CMake, the launcher's preprocessor, the VST effects and the GUID module work"
