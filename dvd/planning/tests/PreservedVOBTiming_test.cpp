// Tests of the VOBU timing of a preserved VOB: VOBUs rebuilt from the MPEG map's VOBU entries, rounded
// to video fields, cells changing with the entries' cell numbers, and the inconsistencies of a disc.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dvd/build/VobNodes.h"
#include "dvd/planning/PreservedVOBs.h"
#include "dvd/schemas/stream/MapSchemas.h"
#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace {

constexpr int64_t kPTNTSCField = 450450;
constexpr int64_t kPTPALField = 540000;
constexpr uint32_t kPTUnknown = 0xFFFFFFFF;

// One entry of the map (times in 90 kHz units).
struct PTEntry {
    uint32_t type;
    uint32_t start;
    uint32_t end;
    uint32_t seqEnd;
    uint32_t cell;
    uint32_t lastSector = 0;
    uint32_t firstReference = 0;
    uint32_t lbn = 0;
};

// An MPEG map of its own and a VOB with cells of the given IDs and durations.
struct PTFixture {
    PTFixture(const std::vector<PTEntry>& entries, const std::vector<int64_t>& cellDurations) {
        Stream::RegisterSessionFileEditorPrototypes();
        map = Stream::MPEGMapEditor(
            EditorLocator{node->AsMultiNode(), node->AsMultiNode(), AVUndoAccessor(), nullptr});
        Stream::EntryArray points = map.GetEntryPoints();
        for (const PTEntry& e : entries) {
            Stream::EntryEditor entry = points.Append();
            entry.SetEntryType(e.type);
            entry.SetVOBUSPTM(e.start);
            entry.SetVOBUEPTM(e.end);
            entry.SetVOBUSEPTM(e.seqEnd);
            entry.SetCellID(e.cell);
            entry.SetVOBUEA(e.lastSector);
            entry.SetVOBU1STREFEA(e.firstReference);
            entry.SetVOBULBN(e.lbn);
        }
        for (int64_t duration : cellDurations) {
            CCellNode& cell = vob.AppendCell();
            cell.ID = uint8_t(vob.Cells().size());
            cell.PlayTime = duration;
        }
    }
    // Runs the import and answers the standard output.
    std::string Import(int64_t field, bool slideshow = false) {
        debugcapture::Start();
        try {
            ImportPreservedVOBUs(vob, map, field, slideshow);
        } catch (...) {
            debugcapture::Take();
            throw;
        }
        return debugcapture::Take();
    }

    NodePtr node{new AVTree(InternName("MPEGMap"))};
    Stream::MPEGMapEditor map;
    CVNode vob;
};

// "inconsistant disc" for the edit-on-disc error, its text otherwise.
std::string PTOutcome(const std::function<void()>& call) {
    try {
        call();
    } catch (const KV_X& e) {
        if (e.GetDomain() == kDomainDVD && e.GetError() == -31200 &&
            std::string(e.what()) == "EditOnDisc -- disc in inconsistant state.")
            return "inconsistant disc";
        return e.what();
    }
    return "no error";
}

} // namespace

TEST(PreservedVOBTiming, VOBUsRebuiltOnTheFieldGrid) {
    // Two VOBUs of 15,015 (0.5005 s), the second 7,508 after the first; a navigation-only entry between.
    PTFixture f({{1, 90000, 105015, 0, 1, 99, 5, 0},
                 {2, kPTUnknown, kPTUnknown, kPTUnknown, 7},
                 {1, 97508, 112523, 105508, 1, 49, 0, 100}},
                {2 * 4504500});
    const std::string out = f.Import(kPTNTSCField);
    const CCellNode& cell = f.vob.Cells()[0];
    EXPECT_EQ(cell.StartTime, 27000000);
    ASSERT_EQ(cell.VOBUs().size(), 2u);
    const CVobuNode& first = cell.VOBUs()[0];
    EXPECT_EQ(first.StartTime, 27000000);
    EXPECT_EQ(first.PlayTime, 4504500); // 10.5 fields rounded down
    EXPECT_EQ(first.PackCount, 100u);
    EXPECT_FALSE(first.SeqEnd);
    EXPECT_EQ(first.SeqEndOffset, 4504500u); // a first reference picture: the whole VOBU
    EXPECT_EQ(first.LBNumber, 0u);
    const CVobuNode& second = cell.VOBUs()[1];
    EXPECT_EQ(second.StartTime, 27000000 + 2252250); // 7,508 x 300 = 2,252,400: the nearest field
    EXPECT_EQ(second.PackCount, 50u);
    EXPECT_TRUE(second.SeqEnd);
    EXPECT_EQ(second.SeqEndOffset, 2252250u); // 8,000 x 300 + a half field, rounded down to fields
    EXPECT_EQ(second.LBNumber, 100u);
    EXPECT_EQ(
        out,
        " vobuStartTime = 27000000 vobuPlayTime = 4504500 GetPlayTime = 4504500 cellDuration = 4504500\n"
        " vobuStartTime = 29252250 vobuPlayTime = 4504500 GetPlayTime = 4504500 cellDuration = 9009000\n");
}

TEST(PreservedVOBTiming, PALFieldsAndStartsBeforeTheFirstEntry) {
    // The second entry starts 3,001 before the first: floor also below zero.
    PTFixture f({{1, 9000, 12600, 0, 1}, {1, 5999, 9599, 0, 1}}, {2 * 1080000});
    f.Import(kPTPALField);
    const std::vector<CVobuNode>& vobus = f.vob.Cells()[0].VOBUs();
    ASSERT_EQ(vobus.size(), 2u);
    EXPECT_EQ(vobus[0].PlayTime, 1080000);
    EXPECT_EQ(vobus[1].StartTime, 2700000 - 1080000); // -900,300 + 270,000 rounds down to -2 fields
    EXPECT_EQ(vobus[0].SeqEndOffset, 0u);
}

TEST(PreservedVOBTiming, CellsChangeWithTheEntriesCellNumbers) {
    const std::vector<PTEntry> twoCells = {
        {1, 0, 15015, 0, 1}, {1, 15015, 30030, 0, 1}, {1, 30030, 45045, 0, 2}};
    {
        PTFixture f(twoCells, {2 * 4504500, 4504500});
        f.Import(kPTNTSCField);
        ASSERT_EQ(f.vob.Cells()[1].VOBUs().size(), 1u);
        EXPECT_EQ(f.vob.Cells()[1].StartTime, 2 * 4504500);
        EXPECT_EQ(f.vob.Cells()[0].VOBUs().size(), 2u);
    }
    const struct {
        const char* what;
        std::vector<PTEntry> entries;
        std::vector<int64_t> cells;
        bool slideshow;
        const char* outcome;
    } rows[] = {
        {"cell number jumps by two",
         {{1, 0, 15015, 0, 1}, {1, 15015, 30030, 0, 3}},
         {4504500, 4504500},
         false,
         "inconsistant disc"},
        {"cell duration differs at the change", twoCells, {4504500, 4504500}, false, "inconsistant disc"},
        {"a slideshow does not compare at the change", twoCells, {4504500, 4504500}, true, "no error"},
        {"but compares the last cell", twoCells, {4504500, 1}, true, "inconsistant disc"},
        {"more cell numbers than cells", twoCells, {2 * 4504500}, false, "inconsistant disc"},
        {"unknown end time", {{1, 0, kPTUnknown, 0, 1}}, {4504500}, false, "inconsistant disc"},
        {"unknown sequence end", {{1, 0, 15015, kPTUnknown, 1}}, {4504500}, false, "inconsistant disc"},
        {"no cell", {{1, 0, 15015, 0, 1}}, {}, false, "inconsistant disc"},
    };
    for (const auto& row : rows) {
        PTFixture f(row.entries, row.cells);
        EXPECT_EQ(PTOutcome([&] { f.Import(kPTNTSCField, row.slideshow); }), row.outcome) << row.what;
    }
    // VOBUs appended before the error stay.
    PTFixture f({{1, 0, 15015, 0, 1}, {1, 15015, 30030, 0, 3}}, {4504500, 4504500});
    EXPECT_EQ(PTOutcome([&] { f.Import(kPTNTSCField); }), "inconsistant disc");
    EXPECT_EQ(f.vob.Cells()[0].VOBUs().size(), 1u);
}
