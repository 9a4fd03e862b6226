// What the player's tests share: running an outside tool, scratch files, and DV frames made by ffmpeg.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/StreamRest.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"

namespace playertest {

// The tool's standard output; *ok is false when it could not run or answered non-zero.
inline std::string RunTool(const std::string& command, bool* ok) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    *ok = pipe != nullptr;
    if (pipe == nullptr) return output;
    char buffer[65536];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    *ok = pclose(pipe) == 0;
    return output;
}

// A file name of this process under the temporary folder.
inline std::string ScratchPath(const std::string& name) {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp != nullptr ? tmp : "/tmp") + "/" + name + "-" + std::to_string(getpid());
}

inline std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(streamrest::ReadRest(in));
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

// A registry of the test's own for as long as the object lives: a scratch folder named by
// CORVANE_WIN32_REGISTRY, removed afterwards, so that tests never meet another program's keys.
class ScratchRegistry {
public:
    ScratchRegistry() : path_(ScratchPath("player-registry")) {
        setenv("CORVANE_WIN32_REGISTRY", path_.c_str(), 1);
    }
    ~ScratchRegistry() {
        std::system(("rm -rf '" + path_ + "'").c_str());
        unsetenv("CORVANE_WIN32_REGISTRY");
    }
    ScratchRegistry(const ScratchRegistry&) = delete;
    ScratchRegistry& operator=(const ScratchRegistry&) = delete;

private:
    std::string path_;
};

// `frames` DV frames of ffmpeg's test picture, 525/60 (720 x 480) or 625/50 (720 x 576), without
// sound; empty when ffmpeg fails. Each kind is made once per process.
inline std::vector<uint8_t> FfmpegDVFrames(bool ntsc, int32_t frames) {
    const std::string path = ScratchPath(ntsc ? "ffmpeg-525.dv" : "ffmpeg-625.dv");
    int status = -1;
    outsidetool::MadeOnce(
        std::string("ffmpeg -v error -threads 1 -f lavfi -i testsrc=size=") +
            (ntsc ? "720x480:rate=30000/1001 -pix_fmt yuv411p" : "720x576:rate=25 -pix_fmt yuv420p") +
            " -frames:v " + std::to_string(frames) + " -threads 1 -f dv -y",
        path, &status);
    std::vector<uint8_t> bytes = status == 0 ? ReadFile(path) : std::vector<uint8_t>{};
    std::remove(path.c_str());
    return bytes;
}

} // namespace playertest
