// Tests of the pass statistics stream: opening, records of at most 255 bytes, rewinding, refused
// indexes and requests, and the removal of every numbered file when the passes end.
#include "encoder/gildane/streams/StatisticsStream.h"
#include "outside/vivezudadev/BufStream.h"
#include "outside/win32/Process.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace gildane {
namespace {

namespace fs = std::filesystem;
using vivezudadev::bufstream;

class StatisticsStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ =
            fs::temp_directory_path() / ("gildane-stats-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        stream_ = CreateStatisticsStream(win32::HostPathToDriveC((folder_ / "1movie").string()).c_str());
        ASSERT_NE(stream_, nullptr);
    }
    void TearDown() override {
        if (stream_ != nullptr) stream_->destroy(stream_);
        fs::remove_all(folder_);
    }
    int32_t Aux(uint32_t index, uint32_t id, void* record = nullptr, uint32_t size = 0) {
        return stream_->aux_info(stream_, index, id, record, size);
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path folder_;
    bufstream* stream_ = nullptr;
};

TEST_F(StatisticsStreamTest, RecordsWrittenInOnePassAreReadBackInTheNext) {
    ASSERT_EQ(Aux(3, kStatsOpenWrite), 0);
    EXPECT_EQ(Aux(3, kStatsOpenWrite), -1) << "already open";
    std::vector<uint8_t> record(300);
    for (size_t i = 0; i < record.size(); ++i) record[i] = uint8_t(i);
    EXPECT_EQ(Aux(3, kStatsWrite, record.data(), 256), -1) << "256 counts as 0 bytes";
    ASSERT_EQ(Aux(3, kStatsWrite, record.data(), 300), 0);
    EXPECT_EQ(Aux(3, kStatsClose), 0);
    EXPECT_EQ(Aux(3, kStatsClose), 0);
    EXPECT_EQ(Files(), std::vector<std::string>{"1movie.md3"});
    EXPECT_EQ(fs::file_size(folder_ / "1movie.md3"), 44u);
    ASSERT_EQ(Aux(3, kStatsOpenRead), 0);
    std::vector<uint8_t> back(44, 0xEE);
    ASSERT_EQ(Aux(3, kStatsRead, back.data(), 44), 0);
    EXPECT_EQ(back, std::vector<uint8_t>(record.begin(), record.begin() + 44));
    EXPECT_EQ(Aux(3, kStatsRead, back.data(), 1), -1) << "past the end";
    ASSERT_EQ(Aux(3, kStatsRewind), 0);
    ASSERT_EQ(Aux(3, kStatsRead, back.data(), 300), 0);
    EXPECT_EQ(back[43], 43);
}

TEST_F(StatisticsStreamTest, RefusedIndexesAndRequestsAnswerMinusOne) {
    uint8_t byte = 0;
    for (uint32_t id : {kStatsOpenWrite, kStatsOpenRead, kStatsClose, kStatsRemoveWhenDone})
        EXPECT_EQ(Aux(8, id), -1);
    EXPECT_EQ(Aux(0, 0x1B3), -1) << "no chained stream";
    EXPECT_EQ(Aux(0, kStatsWrite, &byte, 1), -1) << "not open";
    EXPECT_EQ(Aux(0, kStatsRead, &byte, 1), -1);
    EXPECT_EQ(Aux(0, kStatsRewind), -1);
    ASSERT_EQ(Aux(0, kStatsOpenRead), -1) << "missing file";
    ASSERT_EQ(Aux(0, kStatsOpenWrite), 0) << "a failed open leaves the index closed";
    EXPECT_EQ(Aux(0, kStatsRemove), -1) << "open files are not removed";
}

TEST_F(StatisticsStreamTest, DoneRemovesEveryFileOfThePatternOnceAsked) {
    for (uint32_t index : {0u, 5u}) ASSERT_EQ(Aux(index, kStatsOpenWrite), 0);
    ASSERT_EQ(Aux(5, kStatsClose), 0);
    // A file of the pattern the stream never opened goes too.
    std::FILE* stray = std::fopen((folder_ / "1movie.md7").c_str(), "wb");
    ASSERT_NE(stray, nullptr);
    std::fclose(stray);
    std::FILE* other = std::fopen((folder_ / "1movie.m2v").c_str(), "wb");
    ASSERT_NE(other, nullptr);
    std::fclose(other);
    stream_->close(stream_, 0);
    EXPECT_EQ(Files(), (std::vector<std::string>{"1movie.m2v", "1movie.md0", "1movie.md5", "1movie.md7"}))
        << "without the request the files stay";
    ASSERT_EQ(Aux(2, kStatsRemoveWhenDone), 0);
    stream_->close(stream_, 0);
    EXPECT_EQ(Files(), std::vector<std::string>{"1movie.m2v"});
}

TEST(StatisticsStreamPaths, NullEmptyAndLongBasePathsAreRefused) {
    EXPECT_EQ(CreateStatisticsStream(nullptr), nullptr);
    EXPECT_EQ(CreateStatisticsStream(""), nullptr);
    EXPECT_EQ(CreateStatisticsStream(std::string(256, 'a').c_str()), nullptr);
    bufstream* stream = CreateStatisticsStream(std::string(255, 'a').c_str());
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->reserve, nullptr);
    EXPECT_EQ(stream->commit, nullptr);
    stream->destroy(stream);
}

} // namespace
} // namespace gildane
