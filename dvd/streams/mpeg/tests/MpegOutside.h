// Test helpers of the MPEG parsers' outside checks: finding and running the outside tools, a scratch
// folder for the media they make, and reading a made file into memory. A missing tool fails its test.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace mpegoutside {

inline bool HaveTool(const char* name) {
    const std::string path = std::string("/usr/bin/") + name;
    return access(path.c_str(), X_OK) == 0;
}

// Runs a shell command; answers what it wrote on its standard output.
inline std::string Run(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
    return output;
}

// The whole file (empty when it cannot be read), in one read: the tests compare whole authored streams,
// which a copy byte by byte through stream iterators takes seconds for in the sanitizer builds.
inline std::vector<uint8_t> ReadFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = file ? std::streamoff(file.tellg()) : -1;
    if (size <= 0) return bytes;
    bytes.resize(size_t(size));
    file.seekg(0);
    file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    bytes.resize(size_t(file.gcount()));
    return bytes;
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The ffmpeg command prefix every maker uses.
inline const char* Ffmpeg() {
    return "ffmpeg -nostdin -hide_banner -loglevel error -y ";
}

// The DVD program stream several outside checks read, made once per test program run: 2 s of 720x480
// 29.97 frames/s MPEG-2 video (4 Mbit/s, GOPs of 15 with 2 B pictures) with three 48 kHz stereo
// audio streams, MPEG audio, AC-3 (substream 0x80) and LPCM (substream 0xA0). Beside it, ffmpeg's copy of
// the AC-3 substream. The folder goes when the program ends; the paths name missing files when ffmpeg
// could not make them.
struct SharedDvdMedia {
    std::string folder;
    std::string programStream;
    std::string ac3;
    SharedDvdMedia() {
        char pattern[] = "/tmp/mpeg_shared_dvd_XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        folder = pattern;
        programStream = folder + "/ps.mpg";
        ac3 = folder + "/sub.ac3";
        Run(std::string(Ffmpeg()) +
            "-f lavfi -i testsrc2=size=720x480:rate=30000/1001 -f lavfi -i "
            "sine=frequency=440:sample_rate=48000"
            " -t 2 -map 0:v -map 1:a -map 1:a -map 1:a -c:v mpeg2video -threads 1 -b:v 4M -g 15 -bf 2"
            " -c:a:0 mp2 -c:a:1 ac3 -c:a:2 pcm_dvd -ar 48000 -ac 2 -f dvd '" +
            programStream + "' 2>&1");
        Run(std::string(Ffmpeg()) + "-i '" + programStream + "' -map 0:a:1 -c copy -f ac3 '" + ac3 +
            "' 2>&1");
    }
    ~SharedDvdMedia() {
        if (!folder.empty()) Run("rm -rf '" + folder + "'");
    }
    SharedDvdMedia(const SharedDvdMedia&) = delete;
    SharedDvdMedia& operator=(const SharedDvdMedia&) = delete;
};

inline const SharedDvdMedia& SharedDvd() {
    static const SharedDvdMedia media;
    return media;
}

// A fixture with a scratch folder removed afterwards.
class Scratch : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/mpeg_outside_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        if (!folder_.empty()) mpegoutside::Run("rm -rf '" + folder_ + "'");
    }
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }
    std::string folder_;
};

} // namespace mpegoutside
