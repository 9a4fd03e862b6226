// Test helpers of the audio file readers: a temporary folder, outside tools run through the shell,
// the text of the error a call raised, and the LPCM payload of private stream 1 pulled out of an MPEG program
// stream.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"

namespace wavtest {

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(streamrest::ReadRest(in));
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A private temporary folder for the files the tools make, removed at the end.
class ToolFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "wavtestXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::filesystem::path File(const char* name) const { return folder_ / name; }
    // Runs a tool's command line (its output and messages discarded); fails the test when the tool
    // is missing or the command fails.
    void Make(const char* tool, const std::string& arguments) const {
        ASSERT_TRUE(outsidetool::InUsrBin(tool)) << tool << " is not installed";
        int status = 0;
        outsidetool::Run(std::string("cd '") + folder_.string() + "' && " + tool + " " + arguments +
                             " >/dev/null 2>&1",
                         &status);
        ASSERT_EQ(status, 0) << tool << " " << arguments;
    }

    std::filesystem::path folder_;
};

// The payload of every PES packet of private stream 1 (0xBD) whose substream is `substream`, after
// the substream's own header of `headerBytes` bytes (the substream byte included), in file order.
// Walks MPEG-2 pack headers and PES packets; anything else ends the walk.
inline std::vector<uint8_t> PrivateStreamPayload(const std::vector<uint8_t>& file, uint8_t substream,
                                                 size_t headerBytes) {
    std::vector<uint8_t> out;
    size_t at = 0;
    while (at + 4 <= file.size()) {
        if (file[at] != 0 || file[at + 1] != 0 || file[at + 2] != 1) break;
        const uint8_t id = file[at + 3];
        if (id == 0xB9) break; // program end
        if (id == 0xBA) {      // MPEG-2 pack header: 14 bytes and its stuffing
            if (at + 14 > file.size()) break;
            at += 14 + (file[at + 13] & 7);
            continue;
        }
        if (at + 6 > file.size()) break;
        const size_t length = size_t(file[at + 4]) << 8 | file[at + 5];
        const size_t end = at + 6 + length;
        if (end > file.size()) break;
        if (id == 0xBD) {
            const size_t payload = at + 9 + file[at + 8];
            if (payload + headerBytes <= end && file[payload] == substream)
                out.insert(out.end(), file.begin() + std::ptrdiff_t(payload + headerBytes),
                           file.begin() + std::ptrdiff_t(end));
        }
        at = end;
    }
    return out;
}

} // namespace wavtest
