// Time maps of title program chains: entries per time unit, the VOBU an entry time falls in, the flag of
// each cell's last entry, the cut at the end, and the limits.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/build/BuildLogs.h"
#include "dvd/build/VobNodes.h"
#include "dvd/ifo/BSPLists.h"
#include "dvd/ifo/VTSI.h"
#include "dvd/planning/TimeMapBuilder.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/win32/Process.h"

namespace {

constexpr int64_t kTmapSecond = 27000000;

// A title set record with a time map table of maps whose time units (seconds) are given.
struct TmapTitleSet {
    explicit TmapTitleSet(const std::vector<uint32_t>& units) {
        vtsi.Bind(nullptr, nullptr);
        vtsi.Clear();
        BSPResizeCleared(vtsi.timeMaps, 1, &vtsi);
        VTS_TMAPT& table = vtsi.timeMaps[0];
        BSPResizeCleared(table.pointers, units.size(), &table);
        BSPResizeCleared(table.maps, units.size(), &table);
        for (std::size_t i = 0; i < units.size(); ++i) table.maps[i].timeUnit.Set(units[i]);
    }
    VTS_TMAP& Map(std::size_t p) { return vtsi.timeMaps[0].maps.at(p - 1); }
    std::vector<MAP_EN>& Entries(std::size_t p) { return Map(p).Entries().entries; }
    // "sector/flag" of every entry of map p.
    std::vector<std::string> Listed(std::size_t p) {
        std::vector<std::string> out;
        for (MAP_EN& entry : Entries(p))
            out.push_back(std::to_string(entry.sector.Get()) + "/" + std::to_string(entry.flag.Get()));
        return out;
    }
    VTSI vtsi;
};

// A cell of VOBUs with the durations given, the VOBU k starting at sector 10 k + base.
CCellNode TmapCell(const std::vector<int64_t>& durations, uint32_t base = 0) {
    CCellNode cell;
    uint32_t k = 0;
    for (const int64_t d : durations) {
        CVobuNode& vobu = cell.AppendVOBU();
        vobu.LBNumber = base + 10 * k++;
        vobu.PackCount = 10;
        vobu.PlayTime = d;
    }
    return cell;
}

TEST(TimeMapBuilder, TenSecondsGiveNineEntriesAndOneTickMoreGivesTen) {
    for (const int64_t extra : {int64_t(0), int64_t(1)}) {
        TmapTitleSet set({1});
        TimeMapBuilder builder(set.vtsi);
        builder.Start(1, 10 * kTmapSecond + extra, false);
        ASSERT_EQ(set.Entries(1).size(), extra == 0 ? 9u : 10u);
        // Half-second VOBUs: the entry of second k falls on the start of VOBU 2k.
        std::vector<int64_t> durations(20, kTmapSecond / 2);
        durations.back() += extra;
        builder.AddCell(TmapCell(durations));
        builder.End();
        std::vector<std::string> expected;
        for (int k = 1; k <= (extra == 0 ? 9 : 10); ++k) expected.push_back(std::to_string(20 * k) + "/0");
        if (extra != 0) expected.back() = "190/0"; // 10 s lies in the last VOBU, which starts at 9.5 s
        expected.back().back() = '1';
        EXPECT_EQ(set.Listed(1), expected);
        EXPECT_EQ(set.Map(1).timeUnit.Get(), 1u);
    }
}

TEST(TimeMapBuilder, EntryOnAVobuBoundaryNamesTheLaterVobu) {
    TmapTitleSet set({2});
    TimeMapBuilder builder(set.vtsi);
    builder.Start(1, 7 * kTmapSecond, false);
    // VOBUs of 1.5 s, 0.5 s, 1 s, 3.5 s: the entry of 2 s is the third VOBU's start, 4 s and 6 s lie in
    // the fourth.
    builder.AddCell(TmapCell({3 * kTmapSecond / 2, kTmapSecond / 2, kTmapSecond, 7 * kTmapSecond / 2}));
    builder.End();
    EXPECT_EQ(set.Listed(1), (std::vector<std::string>{"20/0", "30/0", "30/1"}));
}

TEST(TimeMapBuilder, EachCellsLastEntryIsFlaggedAndACellWithoutEntriesChangesNothing) {
    TmapTitleSet set({1});
    TimeMapBuilder builder(set.vtsi);
    builder.Start(1, 6 * kTmapSecond, false);
    builder.AddCell(TmapCell({kTmapSecond, kTmapSecond, kTmapSecond / 2}, 100)); // 1 s and 2 s
    builder.AddCell(TmapCell({kTmapSecond / 4}, 200));                           // 2.5 to 2.75 s: none
    builder.AddCell(TmapCell({kTmapSecond / 4, 3 * kTmapSecond}, 300));          // 3, 4 and 5 s
    builder.End();
    EXPECT_EQ(set.Listed(1), (std::vector<std::string>{"110/0", "120/1", "310/0", "310/0", "310/1"}));
    EXPECT_EQ(builder.EntriesWritten(), 5u);
}

TEST(TimeMapBuilder, NtscUnitIsOneThousandAndOneThousandths) {
    TmapTitleSet set({1});
    TimeMapBuilder builder(set.vtsi);
    builder.Start(1, 3 * kTmapSecond, true);
    ASSERT_EQ(set.Entries(1).size(), 2u); // (3 s - 1) / 1.001 s
    // VOBUs of exactly 1 s: 1.001 s and 2.002 s fall in the second and third.
    builder.AddCell(TmapCell({kTmapSecond, kTmapSecond, kTmapSecond}));
    builder.End();
    EXPECT_EQ(set.Listed(1), (std::vector<std::string>{"10/0", "20/1"}));
}

TEST(TimeMapBuilder, ChainEndingBeforeTheFirstEntryGetsAnEmptyMapOfUnitZero) {
    TmapTitleSet set({4, 1});
    TimeMapBuilder builder(set.vtsi);
    builder.Start(1, 4 * kTmapSecond, false);
    EXPECT_TRUE(set.Entries(1).empty());
    builder.AddCell(TmapCell({4 * kTmapSecond}));
    builder.End();
    EXPECT_TRUE(set.Entries(1).empty());
    EXPECT_EQ(set.Map(1).timeUnit.Get(), 0u);
    EXPECT_EQ(set.Map(2).timeUnit.Get(), 1u);

    // Laid out and written, the map is its 4 bytes: unit 0, no entries.
    std::ostringstream out;
    set.Map(1).Write(out, true);
    EXPECT_EQ(out.str(), std::string(4, '\0'));
}

TEST(TimeMapBuilder, MapWithUnitZeroOrNoTableIsLeftAlone) {
    TmapTitleSet set({0});
    TimeMapBuilder builder(set.vtsi);
    builder.Start(1, 10 * kTmapSecond, false);
    builder.AddCell(TmapCell({10 * kTmapSecond}));
    builder.End();
    EXPECT_TRUE(set.Entries(1).empty());

    VTSI bare;
    bare.Bind(nullptr, nullptr);
    bare.Clear();
    TimeMapBuilder none(bare);
    none.Start(1, 10 * kTmapSecond, false);
    none.AddCell(TmapCell({10 * kTmapSecond}));
    none.End();
    EXPECT_TRUE(bare.timeMaps.empty());
}

TEST(TimeMapBuilder, VobusPlayingPastTheLastEntryOverflowOnlyBeyondAUnit) {
    // The chain says 3 s (2 entries); its cells play longer.
    for (const int64_t last : {kTmapSecond, 2 * kTmapSecond}) {
        TmapTitleSet set({1});
        TimeMapBuilder builder(set.vtsi);
        builder.Start(1, 3 * kTmapSecond, false);
        const CCellNode cell = TmapCell({2 * kTmapSecond + kTmapSecond / 2, last});
        if (last == kTmapSecond) {
            // 3 s falls in the second VOBU, which ends 0.5 s later: no entry, no error.
            builder.AddCell(cell);
            builder.End();
            EXPECT_EQ(set.Listed(1), (std::vector<std::string>{"0/0", "0/1"}));
            continue;
        }
        try {
            builder.AddCell(cell);
            FAIL() << "no error";
        } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(), "MAP_EN overflow");
        }
    }
}

TEST(TimeMapBuilder, MoreThan2048EntriesAreRefused) {
    TmapTitleSet set({1});
    TimeMapBuilder builder(set.vtsi);
    builder.Start(1, 2049 * kTmapSecond, false);
    EXPECT_EQ(set.Entries(1).size(), 2048u);
    std::string pattern = (std::filesystem::temp_directory_path() / "tmapbuildlogXXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    OpenBuildLog(win32::HostPathToDriveC(pattern));
    try {
        builder.Start(1, 2049 * kTmapSecond + 1, false);
        FAIL() << "no error";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetError(), -1);
        EXPECT_STREQ(error.what(), "(playTime / mTMU) > 2048");
    }
    CloseBuildLog();
    // The explanation goes to the build log at level 1.
    std::ifstream in(std::filesystem::path(pattern) / "build.log", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "Log opened...\n(playTime / mTMU) > 2048\nPlaytime: " + std::to_string(2049 * kTmapSecond + 1) +
                  "\nTMU: " + std::to_string(kTmapSecond) +
                  "\nDon't forget we are in 27Mhz\nLog closed...\n");
    std::filesystem::remove_all(pattern);
}

} // namespace
