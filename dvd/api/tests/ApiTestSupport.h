// What the C-interface tests share: text records made through the interface, and host paths as the
// engine's Windows paths on drive C: (the host's root).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "dvd/api/DravelAPI.h"

// The test queries Parvane exports in builds with tests (dvd/ParvaneTestHooks.cpp); names are 64 bytes.
extern "C" {
bool ParvaneTestPGCAt(void* handle, uint32_t index, char* name, int32_t* domain);
bool ParvaneTestAddMenu(void* handle, char* name);
bool ParvaneTestPGCTiming(void* handle, const char* pgcName, double* userPlayTime, uint32_t* stillTime);
int32_t ParvaneTestEndAction(void* handle, const char* movieName, char* target);
int32_t ParvaneTestTrackCount(void* handle, const char* pgcName, int32_t type);
bool ParvaneTestEntryPoint(void* handle, const char* pgcName, uint32_t index, double* time, bool* chapter,
                           bool* seamless);
int32_t ParvaneTestPaletteEntries(void* handle, bool erase);
int32_t ParvaneTestTrackSegments(void* handle, const char* pgcName, int32_t type, uint32_t n,
                                 double* endTime);
}

namespace apitest {

// A kind-0 record of `text` made by DR_NewString, freed with the holder.
struct Text {
    DR_String* record;
    explicit Text(const std::string& text) : record(DR_NewString(0, int32_t(text.size()))) {
        std::memcpy(record->data, text.data(), text.size());
    }
    ~Text() { DR_FreeString(record); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
};

inline std::string OnDriveC(const std::filesystem::path& host) {
    std::string path = "C:" + host.string();
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// Makes `clip`, seconds of NTSC DVD video (test pattern) and AC-3 audio (a sine), with ffmpeg pinned
// to one thread so the bytes never depend on the machine; false when ffmpeg fails or is missing.
inline bool MakeDVDClip(const std::filesystem::path& clip, int seconds) {
    const std::string command =
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=720x480:rate=30000/1001 -f lavfi -i "
        "sine=sample_rate=48000 -t " +
        std::to_string(seconds) + " -threads 1 -target ntsc-dvd -slices 1 -bitexact '" + clip.string() +
        "' 2>&1";
    return std::system(command.c_str()) == 0;
}

} // namespace apitest
