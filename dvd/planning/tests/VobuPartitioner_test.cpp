// Tests of the grouping of GOPs into VOBUs: limits, preference order, errors, the candidate cap, the
// choice memory and the debug channels.
#include "dvd/planning/VobuPartitioner.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/build/BuildLogs.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/win32/Process.h"

namespace {

// The tests build runs of GOPs with durations in tenths of a second and pass them to a
// VobuPartitioner through Reset, AddGOP in time order and Freeze, then compare the groups it chose
// and its merged list with expected values. A table covers the limits and the preference order,
// while other tests cover a long run of very short GOPs, reuse after Reset and the bounds of the
// choice memory. The last part switches on debug channels, which are shared by the whole process,
// and reads back the log that one grouping run wrote to a temporary folder.
constexpr int64_t kTenthSecond = 2700000; // 27 MHz ticks

// Only the duration has to be given: {5} is a 0.5 s GOP with video that is not the last one, {5,
// false} the same without video.
struct VobuGOP {
    int tenths; // duration in tenths of a second
    bool video = true;
    bool last = false;
};

// longMode goes to the constructor, endOfCell and large go to Reset. Empty counts together with an
// empty error mean that the run ends without an exception and without any VOBU.
struct VobuCase {
    const char* what;
    bool longMode;
    bool endOfCell;
    bool large;
    std::vector<VobuGOP> gops;
    std::vector<uint8_t> counts; // GOPs per VOBU
    const char* error;           // "" when none
};

// No GOP made here carries the last flag, not even the final one, so rows that need it list their
// GOPs by hand.
std::vector<VobuGOP> VobuRepeat(int n, int tenths) {
    return std::vector<VobuGOP>(size_t(n), VobuGOP{tenths});
}

TEST(VobuPartitionerTest, GroupingEdgeCases) {
    // The rows sit on both sides of the limits. With 0.3 s GOPs, three make 0.9 s and fit but four
    // would make 1.2 s, and one alone is too short, so Small VOBU pairs them to 0.6 s. For 0.3 +
    // 0.8 s a split would leave a VOBU of 0.3 s, and the joined 1.1 s is accepted only at the end
    // of a cell.
    const VobuCase rows[] = {
        {"four 0.5 s GOPs, Large VOBU: growing comes first",
         false,
         false,
         true,
         VobuRepeat(4, 5),
         {2, 2},
         ""},
        {"four 0.5 s GOPs, Small VOBU: closing comes first",
         false,
         false,
         false,
         VobuRepeat(4, 5),
         {1, 1, 1, 1},
         ""},
        {"0.3 s GOPs, Large VOBU: at most three", false, false, true, VobuRepeat(6, 3), {3, 3}, ""},
        {"0.3 s GOPs, Small VOBU: at least two", false, false, false, VobuRepeat(6, 3), {2, 2, 2}, ""},
        {"0.3 + 0.8 s at the end of a cell: one VOBU of 1.1 s",
         false,
         true,
         true,
         {{3}, {8, true, true}},
         {2},
         ""},
        {"0.3 + 0.8 s not at the end of a cell: no VOBU", false, false, true, {{3}, {8, true, true}}, {}, ""},
        {"0.5 + 0.6 s at the end of a cell: 0.4-1.0 s preferred",
         false,
         true,
         true,
         {{5}, {6, true, true}},
         {1, 1},
         ""},
        {"a 1.1 s GOP", false, false, true, {{11}}, {}, "Too many pictures in GOP"},
        {"a 1.1 s last GOP at the end of a cell", false, true, true, {{11, true, true}}, {1}, ""},
        {"a 1.1 s GOP at the end of a cell, not last",
         false,
         true,
         true,
         {{11}},
         {},
         "Too many pictures in GOP"},
        {"a 1.3 s last GOP at the end of a cell",
         false,
         true,
         true,
         {{13, true, true}},
         {},
         "Too many pictures in GOP"},
        {"video after 0.5 s without video starts a VOBU", false, false, true, {{5, false}, {5}}, {1, 1}, ""},
        {"video after 0.3 s without video",
         false,
         false,
         true,
         {{3, false}, {5}},
         {},
         "Couldn't vobulate stream cell."},
        {"long limits: a 5.0 s GOP", true, false, true, {{50}}, {1}, ""},
        {"long limits: a 5.1 s GOP", true, false, true, {{51}}, {}, "Too many pictures in GOP"},
        {"long limits: 2.0 s GOPs grow to 4.0 s", true, false, true, VobuRepeat(4, 20), {2, 2}, ""},
    };
    for (const VobuCase& row : rows) {
        VobuPartitioner partitioner(row.longMode);
        partitioner.Reset(row.endOfCell, row.large);
        std::string error;
        int64_t start = 0;
        // The block spans both AddGOP and Freeze, so a row's error may come from either call.
        try {
            for (const VobuGOP& gop : row.gops) {
                // Each GOP starts where the one before ended, so no row contains a gap in time.
                partitioner.AddGOP(start, gop.tenths * kTenthSecond, gop.video, gop.last);
                start += gop.tenths * kTenthSecond;
            }
            partitioner.Freeze();
        } catch (const KV_X& e) {
            EXPECT_EQ(e.GetDomain(), kDomainDVD);
            EXPECT_EQ(e.GetError(), -1);
            error = e.what();
        }
        // The text stays empty when nothing was thrown, so this one comparison catches a missing
        // exception as well as an unexpected one.
        EXPECT_EQ(error, row.error) << row.what;
        if (*row.error != 0) continue;
        EXPECT_EQ(partitioner.GOPCounts(), row.counts) << row.what;
        EXPECT_EQ(partitioner.VobuCount(), row.counts.size()) << row.what;
        // The merged list: one entry per VOBU, starting at its first GOP, lasting its GOPs together.
        ASSERT_EQ(partitioner.GOPs().size(), row.counts.size()) << row.what;
        // This index runs on across the VOBUs and is not reset per VOBU, so it pairs each VOBU
        // with its own GOPs.
        size_t g = 0;
        int64_t vobuStart = 0;
        for (size_t v = 0; v < row.counts.size(); ++v) {
            int64_t length = 0;
            int64_t video = 0;
            for (uint8_t k = 0; k < row.counts[v]; ++k, ++g) {
                length += row.gops[g].tenths * kTenthSecond;
                // Only GOPs with video count here: for {5, false}, {5} the two VOBUs both last
                // 13500000 ticks, but their video durations are 0 and 13500000.
                if (row.gops[g].video) video += row.gops[g].tenths * kTenthSecond;
            }
            EXPECT_EQ(partitioner.GOPs()[v].start, vobuStart) << row.what << " VOBU " << v;
            EXPECT_EQ(partitioner.GOPs()[v].duration, uint32_t(length)) << row.what << " VOBU " << v;
            EXPECT_EQ(partitioner.GOPs()[v].videoDuration, uint32_t(video)) << row.what << " VOBU " << v;
            vobuStart += length;
        }
        // The row of 0.3 + 0.8 s away from the end of a cell has two GOPs but no VOBU, so the rule
        // that the counts add up to the number of GOPs holds only for rows with counts.
        if (!row.counts.empty()) {
            EXPECT_EQ(std::accumulate(row.counts.begin(), row.counts.end(), size_t(0)), row.gops.size())
                << row.what;
        }
    }
}

// The cap shows only through its result: dropping candidates must still leave a grouping that
// covers the whole run within the limits, in all four combinations of size and mode.
TEST(VobuPartitionerTest, ManyShortGOPsKeepAtMostSixteenCandidates) {
    // 1/30 s GOPs: up to 30 fit a VOBU, so far more than 16 groupings stay admissible after each GOP.
    for (bool large : {true, false}) {
        for (bool longMode : {false, true}) {
            VobuPartitioner partitioner(longMode);
            partitioner.Reset(true, large);
            const int n = 600;
            // 900900 ticks are about 0.0334 s, so the 600 GOPs last about 20 s.
            const int64_t gop = 900900;
            for (int i = 0; i < n; ++i) partitioner.AddGOP(i * gop, gop, true, i == n - 1);
            partitioner.Freeze();
            const auto& counts = partitioner.GOPCounts();
            ASSERT_FALSE(counts.empty());
            // The int start value makes the sum an int; the single counts are bytes, and a byte
            // could not hold 600.
            EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0), n);
            ASSERT_EQ(partitioner.GOPs().size(), counts.size());
            for (const GOPInfo& vobu : partitioner.GOPs()) {
                EXPECT_GE(vobu.duration, partitioner.MinimumDuration());
                // The end-of-cell maximum is the bound because the partitioner was reset with the
                // end-of-cell flag on.
                EXPECT_LE(vobu.duration, partitioner.EndOfCellMaximumDuration());
            }
        }
    }
}

TEST(VobuPartitionerTest, ResetStartsAFreshStretch) {
    // Used without a Reset, the partitioner joins 0.5 s GOPs in pairs, just as the Large VOBU row
    // of the table does.
    VobuPartitioner partitioner;
    for (int i = 0; i < 4; ++i) partitioner.AddGOP(i * 5 * kTenthSecond, 5 * kTenthSecond, true, false);
    partitioner.Freeze();
    EXPECT_TRUE(partitioner.IsFrozen());
    EXPECT_EQ(partitioner.VobuCount(), 2u);
    partitioner.Reset(false, false);
    EXPECT_FALSE(partitioner.IsFrozen());
    EXPECT_EQ(partitioner.VobuCount(), 0u);
    EXPECT_TRUE(partitioner.GOPs().empty());
    EXPECT_TRUE(partitioner.GOPCounts().empty());
    for (int i = 0; i < 2; ++i) partitioner.AddGOP(i * 5 * kTenthSecond, 5 * kTenthSecond, true, false);
    partitioner.Freeze();
    // Single GOPs instead of pairs show that the new Small VOBU setting is in force and that
    // nothing of the first stretch remains.
    EXPECT_EQ(partitioner.GOPCounts(), (std::vector<uint8_t>{1, 1}));

    // Freezing without any GOP is allowed and gives an empty result instead of an exception.
    VobuPartitioner empty;
    empty.Freeze();
    EXPECT_EQ(empty.VobuCount(), 0u);
    EXPECT_TRUE(empty.GOPs().empty());
}

TEST(VobuPartitionerTest, MemoryStopsAfterThirtyTwoPages) {
    VobuPartionerMemory memory;
    memory.Write(0, 0x80);
    // 32 pages of 65536 bytes are 2097152 bytes, so this is the last address that can be written,
    // and the next one throws.
    memory.Write(32u * 65536 - 1, 0x05);
    EXPECT_EQ(memory.Read(0), 0x80);
    EXPECT_EQ(memory.Read(32u * 65536 - 1), 0x05);
    try {
        memory.Write(32u * 65536, 1);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "No more room in VobuPartionerMemory.");
    }
    // Reading past the end does not throw as writing does; it gives 0.
    EXPECT_EQ(memory.Read(32u * 65536), 0);
}

// Every test gets its own folder, and the log and channels are put back afterwards because they
// would otherwise stay in force for later tests.
class VobuDebugChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "vobulogXXXXXX").string();
        // mkdtemp replaces the X characters in place, so the string has to be writable and holds
        // the real folder name only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        // The log is closed here too, in case an exception left a run before its own close; this
        // comes before the folder is removed.
        CloseDebugLog();
        SetDebugChannels({});
        std::filesystem::remove_all(folder_);
    }
    // The log text of one grouping run with the given channels on.
    std::string RunWithChannels(std::initializer_list<int> channels) {
        std::bitset<kDebugChannelCount> on;
        for (int c : channels) on.set(size_t(c));
        SetDebugChannels(on);
        OpenDebugLog(win32::HostPathToDriveC(folder_.string()));
        VobuPartitioner partitioner;
        partitioner.Reset(true, true);
        partitioner.AddGOP(0, 5 * kTenthSecond, true, false);
        partitioner.AddGOP(6 * kTenthSecond, 5 * kTenthSecond, false, true); // skips 0.1 s; one VOBU of 1.0 s
        partitioner.Freeze();
        // The log has to be closed before it is read, so that all its text is in the file.
        CloseDebugLog();
        std::ifstream in(folder_ / "debug.log", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path folder_;
};

TEST_F(VobuDebugChannelTest, LinesOnlyWhenTheirChannelIsOn) {
    const std::string none = RunWithChannels({});
    // The searched word must match the spelling in the log exactly; with another spelling the
    // checks for absence would pass whatever was logged.
    EXPECT_EQ(none.find("GOPGroupting"), std::string::npos);
    EXPECT_EQ(none.find("Freezing"), std::string::npos);

    const std::string input = RunWithChannels({25});
    EXPECT_NE(input.find("  --- GOPGroupting Reset:"), std::string::npos);
    EXPECT_NE(input.find("End of Cell"), std::string::npos);
    EXPECT_NE(input.find("Large VOBU"), std::string::npos);
    EXPECT_NE(input.find("  Time         Duration     Video Last"), std::string::npos);
    EXPECT_NE(input.find("             0     13500000  Y     N"), std::string::npos);
    EXPECT_NE(input.find("###GOPInfo was skipped from 13500000 to 16200000"), std::string::npos);
    EXPECT_EQ(input.find("Freezing"), std::string::npos);

    const std::string freeze = RunWithChannels({26});
    // The run before wrote its input lines to the same debug.log, so this also shows that opening
    // the log starts the file anew.
    EXPECT_EQ(freeze.find("GOPGroupting"), std::string::npos);
    EXPECT_NE(freeze.find("  Freezing GOP List"), std::string::npos);
    EXPECT_NE(freeze.find("  Total VOBU count:1"), std::string::npos);
    EXPECT_NE(freeze.find("  GOPInfo 2 GOPS."), std::string::npos);
    EXPECT_NE(freeze.find("            Time  Duration   Vid Dur  HasVid"), std::string::npos);
    EXPECT_NE(freeze.find("   +           0  13500000  13500000       Y"), std::string::npos);
    // The second GOP belongs to the same VOBU, hence a total of 1 for two GOPs, and its video
    // duration is 0 because it has no video.
    EXPECT_NE(freeze.find("   -    16200000  13500000         0       N"), std::string::npos);
}

} // namespace
