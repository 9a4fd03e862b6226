// Test helpers of the MPEG parsers' outside checks: finding and running the outside tools, a scratch
// folder for the media they make, and reading a made file into memory. A missing tool fails its test.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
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

inline std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The ffmpeg command prefix every maker uses.
inline const char* Ffmpeg() {
    return "ffmpeg -nostdin -hide_banner -loglevel error -y ";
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
