// Tests of the buffered file stream: reservations and flushing, direct writes, numbered
// continuation files, the aux messages of counts and path, and refused opens.
#include "base/StreamRest.h"
#include "encoder/gildane/streams/FileStream.h"
#include "outside/vivezudadev/BufStream.h"
#include "outside/win32/Process.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ios>
#include <iterator>
#include <string>
#include <vector>

namespace gildane {
namespace {

namespace fs = std::filesystem;
using vivezudadev::bufstream;

std::vector<std::string> g_streamMessages;
void KeepStreamMessage(const char* text) {
    g_streamMessages.emplace_back(text);
}

class FileStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_streamMessages.clear();
        folder_ = fs::temp_directory_path() /
                  ("gildane-stream-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                   "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // The Windows path of a file in the test folder.
    std::string PathOf(const std::string& name) const {
        return win32::HostPathToDriveC((folder_ / name).string());
    }
    std::string Contents(const std::string& name) const {
        std::ifstream in(folder_ / name, std::ios::binary);
        return streamrest::ReadRest(in);
    }
    uintmax_t SizeOf(const std::string& name) const { return fs::file_size(folder_ / name); }
    // Reserves, fills with text and commits.
    static void Put(bufstream* stream, const std::string& text) {
        uint8_t* at = stream->reserve(stream, uint32_t(text.size()));
        ASSERT_NE(at, nullptr);
        std::memcpy(at, text.data(), text.size());
        stream->commit(stream, uint32_t(text.size()));
    }

    fs::path folder_;
};

TEST_F(FileStreamTest, ReservingTheFreeSpaceKeepsTheBufferOneByteMoreFlushesIt) {
    bufstream* stream = bufstream_open_file(PathOf("out.m2v").c_str(), 16, &KeepStreamMessage);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->flags, 1u);
    EXPECT_EQ(stream->chunk_size(stream), 16u);
    Put(stream, "0123456789");
    EXPECT_EQ(stream->free_space(stream), 6u);
    uint8_t* at = stream->reserve(stream, 6);
    ASSERT_NE(at, nullptr);
    std::memcpy(at, "abcdef", 6);
    stream->commit(stream, 6);
    stream->aux_info(stream, 0, vivezudadev::kAuxFlush, nullptr, 0);
    EXPECT_EQ(SizeOf("out.m2v"), 0u);
    EXPECT_EQ(stream->free_space(stream), 0u);
    Put(stream, "X");
    stream->aux_info(stream, 0, vivezudadev::kAuxFlush, nullptr, 0);
    EXPECT_EQ(SizeOf("out.m2v"), 16u);
    EXPECT_EQ(stream->free_space(stream), 15u);
    stream->destroy(stream);
    EXPECT_EQ(Contents("out.m2v"), "0123456789abcdefX");
    EXPECT_TRUE(g_streamMessages.empty());
}

TEST_F(FileStreamTest, ReservationBeyondTheBufferIsRefused) {
    bufstream* stream = bufstream_open_file(PathOf("out.m2v").c_str(), 16, nullptr);
    ASSERT_NE(stream, nullptr);
    Put(stream, "kept");
    EXPECT_EQ(stream->reserve(stream, 17), nullptr);
    EXPECT_NE(stream->reserve(stream, 16), nullptr);
    stream->destroy(stream);
    EXPECT_EQ(Contents("out.m2v"), "kept");
}

TEST_F(FileStreamTest, DirectWritesFollowTheBufferedBytes) {
    bufstream* stream = bufstream_open_file(PathOf("out.m2v").c_str(), 0x20100, nullptr);
    ASSERT_NE(stream, nullptr);
    Put(stream, "head-");
    const std::string body(100000, 'b');
    EXPECT_EQ(
        stream->write_bytes(stream, reinterpret_cast<const uint8_t*>(body.data()), uint32_t(body.size())),
        uint32_t(body.size()));
    Put(stream, "-tail");
    uint8_t count[8] = {};
    EXPECT_EQ(stream->aux_info(stream, 0, vivezudadev::kAuxBytesWritten, count, 8), 0);
    EXPECT_EQ(count[0] | count[1] << 8 | count[2] << 16, 100010);
    stream->close(stream, 0);
    EXPECT_EQ(stream->state, nullptr);
    stream->destroy(stream);
    EXPECT_EQ(Contents("out.m2v"), "head-" + body + "-tail");
}

TEST_F(FileStreamTest, SplitPathsCountInTheFirstZerosOrBeforeTheExtension) {
    const struct {
        const char* path;
        const char* first;
    } kCases[] = {
        {"C:\\out\\clip.m2v", "C:\\out\\clip001.m2v"},
        {"C:\\out\\movie", "C:\\out\\movie001"},
        {"C:\\out\\take000.mpv", "C:\\out\\take001.mpv"},
        {"D:\\2000\\clip.m2v", "D:\\2001\\clip.m2v"},
        {"a.b.c", "a.b001.c"},
    };
    for (const auto& c : kCases) {
        char path[256] = {};
        std::strcpy(path, c.path);
        int32_t counter = -1;
        ASSERT_TRUE(AdvanceSplitPath(path, sizeof path, &counter)) << c.path;
        EXPECT_STREQ(path, c.first);
    }
    char path[256] = "clip.m2v";
    int32_t counter = -1;
    for (int split = 1; split <= 999; ++split) {
        ASSERT_TRUE(AdvanceSplitPath(path, sizeof path, &counter)) << split;
        if (split == 10) {
            EXPECT_STREQ(path, "clip010.m2v");
        }
        if (split == 100) {
            EXPECT_STREQ(path, "clip100.m2v");
        }
    }
    EXPECT_STREQ(path, "clip999.m2v");
    // No successor of 999, and no room for a counter: nothing changes.
    EXPECT_FALSE(AdvanceSplitPath(path, sizeof path, &counter));
    EXPECT_STREQ(path, "clip999.m2v");
    std::string longName(253, 'n');
    std::strcpy(path, longName.c_str());
    counter = -1;
    EXPECT_FALSE(AdvanceSplitPath(path, sizeof path, &counter));
    EXPECT_EQ(counter, -1);
    EXPECT_EQ(std::string(path), longName);
}

TEST_F(FileStreamTest, SplitContinuesInTheNextNumberedFile) {
    bufstream* stream = bufstream_open_file(PathOf("clip.m2v").c_str(), 64, nullptr);
    ASSERT_NE(stream, nullptr);
    Put(stream, "first");
    EXPECT_EQ(stream->split_file(stream), 0);
    Put(stream, "second");
    EXPECT_EQ(stream->aux_info(stream, 0, vivezudadev::kAuxSplit, nullptr, 0), 0);
    Put(stream, "third");
    uint8_t files[4] = {};
    EXPECT_EQ(stream->aux_info(stream, 0, vivezudadev::kAuxContinuationFiles, files, 4), 0);
    EXPECT_EQ(files[0], 2);
    uint8_t count[8] = {};
    stream->aux_info(stream, 0, vivezudadev::kAuxBytesWritten, count, 8);
    EXPECT_EQ(count[0], 5);
    // The path with its terminator, only where there is room for it.
    const std::string current = PathOf("clip002.m2v");
    char path[256] = {};
    EXPECT_EQ(stream->aux_info(stream, 0, vivezudadev::kAuxCurrentPath, path, uint32_t(current.size())), -1);
    EXPECT_EQ(stream->aux_info(stream, 0, vivezudadev::kAuxCurrentPath, path, uint32_t(current.size() + 1)),
              0);
    EXPECT_EQ(std::string(path), current);
    EXPECT_EQ(stream->aux_info(stream, 0, vivezudadev::kAuxCurrentPath, nullptr, 200), -1);
    // Records of the wrong size are left alone; unknown ids are ignored.
    uint8_t untouched[4] = {9, 9, 9, 9};
    EXPECT_EQ(stream->aux_info(stream, 0, vivezudadev::kAuxBytesWritten, untouched, 4), 0);
    EXPECT_EQ(untouched[0], 9);
    EXPECT_EQ(stream->aux_info(stream, 0, vivezudadev::kAuxBytesWritten, nullptr, 8), 0);
    EXPECT_EQ(stream->aux_info(stream, 0, 0x12345, untouched, 4), 0);
    stream->destroy(stream);
    EXPECT_EQ(Contents("clip.m2v"), "first");
    EXPECT_EQ(Contents("clip001.m2v"), "second");
    EXPECT_EQ(Contents("clip002.m2v"), "third");
}

TEST_F(FileStreamTest, SplitPastTheLastNumberKeepsWritingTheCurrentFile) {
    bufstream* stream = bufstream_open_file(PathOf("take000.mpv").c_str(), 64, nullptr);
    ASSERT_NE(stream, nullptr);
    Put(stream, "first file");
    for (int split = 1; split <= 999; ++split) ASSERT_EQ(stream->split_file(stream), 0) << split;
    Put(stream, "last");
    EXPECT_EQ(stream->split_file(stream), -1);
    Put(stream, " still here");
    stream->destroy(stream);
    EXPECT_EQ(Contents("take999.mpv"), "last still here");
    EXPECT_EQ(Contents("take000.mpv"), "first file");
}

TEST_F(FileStreamTest, ReopenUpdatesFromTheStartWithoutTruncating) {
    { std::ofstream(folder_ / "old.m2v", std::ios::binary) << "0123456789"; }
    bufstream* stream = bufstream_reopen_file(PathOf("old.m2v").c_str(), 8, nullptr);
    ASSERT_NE(stream, nullptr);
    Put(stream, "AB");
    stream->destroy(stream);
    EXPECT_EQ(Contents("old.m2v"), "AB23456789");
    stream = bufstream_reopen_file(PathOf("new.m2v").c_str(), 8, nullptr);
    ASSERT_NE(stream, nullptr);
    Put(stream, "new");
    stream->destroy(stream);
    EXPECT_EQ(Contents("new.m2v"), "new");
}

TEST_F(FileStreamTest, OpensThatCannotSucceedReportAndGiveNothing) {
    const std::string missing = PathOf("no-such-folder\\out.m2v");
    EXPECT_EQ(bufstream_open_file(missing.c_str(), 16, &KeepStreamMessage), nullptr);
    ASSERT_EQ(g_streamMessages.size(), 1u);
    EXPECT_EQ(g_streamMessages[0], "BUFSTRM:Unable to open file " + missing + " for writing.");
    // 256 characters do not fit the path field: refused before any file is made.
    std::string name = PathOf("");
    name += std::string(256 - name.size(), 'x');
    ASSERT_EQ(name.size(), 256u);
    EXPECT_EQ(bufstream_open_file(name.c_str(), 16, &KeepStreamMessage), nullptr);
    EXPECT_EQ(bufstream_reopen_file(name.c_str(), 16, nullptr), nullptr);
    ASSERT_EQ(g_streamMessages.size(), 2u);
    EXPECT_EQ(g_streamMessages[1], "BUFSTRM:Unable to open file " + name + " for writing.");
    EXPECT_TRUE(fs::is_empty(folder_));
}

} // namespace
} // namespace gildane
