// Entry points of a program chain: program numbers and display names, program cells, chapters,
// nearest and range lookups, ordered insertion and resort, selection, the way up, registration,
// and lookups over entry points out of order or with odd times.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "PgcTestSupport.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/RemoteCommandEditor.h"

using namespace pgctest;

namespace {

constexpr double kEntryNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kEntryInf = std::numeric_limits<double>::infinity();
constexpr int kNoEntry = -1;

// The entry-point list of the document's program chain, with the list and entry-point classes
// registered as the program chain's start-up registration does.
EntryPointArray EntryPoints(PgcDocument& doc) {
    SetElementPrototype(DravelCore::PGCKeys::entryPointElement, EntryPointArray());
    EntryPointEditor::RegisterPrototypes();
    return EntryPointArray(doc.pgc.GetEntryPointNode());
}

// Appends one entry point per time, in the order given (not sorted).
EntryPointArray WithTimes(PgcDocument& doc, const std::vector<double>& times) {
    EntryPointArray entryPoints = EntryPoints(doc);
    for (const double time : times) entryPoints.Append().SetPgcRelativeTime(time);
    return entryPoints;
}

// Appends one entry point per kind code (SetPointKind).
EntryPointArray WithKinds(PgcDocument& doc, const std::vector<int32_t>& kinds) {
    EntryPointArray entryPoints = EntryPoints(doc);
    for (const int32_t kind : kinds) entryPoints.Append().SetPointKind(kind);
    return entryPoints;
}

int IndexOf(const EntryPointEditor& entryPoint) {
    return entryPoint.IsValid() ? entryPoint.GetIndexInParent() : kNoEntry;
}

std::vector<double> Times(const EntryPointArray& entryPoints) {
    std::vector<double> times;
    for (const EntryPointEditor& entryPoint : entryPoints) times.push_back(entryPoint.GetPgcRelativeTime());
    return times;
}

constexpr int32_t kPG = 2;
constexpr int32_t kJump = 3;

} // namespace

TEST(EntryPointKind, SetPointKindTable) {
    struct Row {
        int32_t kind;
        const char* stored;
        bool jump, program, child;
    };
    const Row rows[] = {
        {2, "PGENTRY", false, true, true}, {3, "JUMPPT", true, false, true}, {1, "", false, false, false},
        {0, "", false, false, false},      {-1, "", false, false, false},    {4, "", false, false, false},
    };
    for (const Row& row : rows) {
        PgcDocument doc;
        EntryPointEditor entryPoint = EntryPoints(doc).Append();
        entryPoint.SetPointKind(3); // something stored before, which the default must remove
        entryPoint.SetPointKind(row.kind);
        EXPECT_EQ(entryPoint.GetBPointType(), row.stored) << row.kind;
        EXPECT_EQ(entryPoint.IsJumpPoint(), row.jump) << row.kind;
        EXPECT_EQ(entryPoint.IsProgramEntry(), row.program) << row.kind;
        EXPECT_EQ(entryPoint.HasChild("bPointType"), row.child) << row.kind;
    }
    // The keywords compare exactly.
    PgcDocument doc;
    EntryPointEditor lower = EntryPoints(doc).Append();
    lower.SetBPointType("pgentry");
    EXPECT_FALSE(lower.IsProgramEntry());
}

TEST(EntryPointNumbers, ProgramNumbersAndDisplayNames) {
    struct Row {
        int32_t program;
        const char* display;
    };
    // PGENTRY, JUMPPT, PGENTRY, JUMPPT, JUMPPT, none, PGENTRY
    const Row rows[] = {{1, "PG 1"},   {2, "Cell 2"}, {2, "PG 2"}, {4, "Cell 4"},
                        {5, "Cell 5"}, {3, "PG 3"},   {3, "PG 3"}};
    PgcDocument doc;
    EntryPointArray entryPoints = WithKinds(doc, {kPG, kJump, kPG, kJump, kJump, 0, kPG});
    for (uint32_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(entryPoints.GetAt(i).GetProgramNumber(), rows[i].program) << i;
        EXPECT_EQ(entryPoints.GetAt(i).GetDisplayName(), rows[i].display) << i;
    }
    EntryPointEditor named = entryPoints.GetAt(0);
    named.SetUserName(u"name");
    EXPECT_EQ(named.GetUserNameText(), "name");
    EXPECT_EQ(named.GetDisplayName(), "name (1)");
    EntryPointEditor namedJump = entryPoints.GetAt(4);
    namedJump.SetUserName(u"Finale");
    EXPECT_EQ(namedJump.GetDisplayName(), "Finale (5)");
}

TEST(EntryPointNumbers, ProgramCellsTable) {
    struct Row {
        uint32_t program;
        bool found;
        uint32_t first, last;
    };
    const Row rows[] = {
        {1, true, 1, 2},
        {2, true, 3, 5},
        {3, false, 0, 0},
        {0, false, 77, 88}, // 0: outputs untouched
        {4000000000u, false, 0, 0},
    };
    PgcDocument doc;
    const EntryPointArray entryPoints = WithKinds(doc, {kPG, kJump, kPG, kJump, kJump});
    for (const Row& row : rows) {
        uint32_t first = 77, last = 88;
        EXPECT_EQ(entryPoints.GetProgramCells(row.program, first, last), row.found) << row.program;
        EXPECT_EQ(first, row.first) << row.program;
        EXPECT_EQ(last, row.last) << row.program;
    }
    // Cells before the first program entry belong to no program.
    PgcDocument late;
    uint32_t first = 0, last = 0;
    EXPECT_TRUE(WithKinds(late, {kJump, kPG, kJump}).GetProgramCells(1, first, last));
    EXPECT_EQ(first, 2u);
    EXPECT_EQ(last, 3u);
}

TEST(EntryPointChapters, CountNumberAndNth) {
    PgcDocument doc;
    EntryPointArray entryPoints = WithTimes(doc, {0, 10, 20, 30});
    entryPoints.GetAt(0).SetIsPTT(true);
    entryPoints.GetAt(2).SetIsPTT(true);
    entryPoints.GetAt(3).SetIsPTT(true);
    EXPECT_EQ(entryPoints.CountPTT(), 3);
    struct Row {
        uint32_t index;
        int32_t ptt;
    };
    const Row rows[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}};
    for (const Row& row : rows)
        EXPECT_EQ(entryPoints.GetPTTNumber(entryPoints.GetAt(row.index).GetName()), row.ptt);
    EXPECT_EQ(entryPoints.GetPTTNumber("nobp"), 0);
    EXPECT_EQ(entryPoints.GetPTTNumber(""), 0);
    EXPECT_EQ(IndexOf(entryPoints.GetNthPTT(0)), 0);
    EXPECT_EQ(IndexOf(entryPoints.GetNthPTT(1)), 2);
    EXPECT_EQ(IndexOf(entryPoints.GetNthPTT(2)), 3);
    EXPECT_EQ(IndexOf(entryPoints.GetNthPTT(3)), kNoEntry);
}

TEST(EntryPointLookups, NearestAndRanges) {
    PgcDocument doc;
    const EntryPointArray entryPoints = WithTimes(doc, {10, 20, 30});
    struct Row {
        double time;
        int nearest;
    };
    const Row nearest[] = {
        {15, 0}, {16, 1}, {-100, 0}, {1e9, 2}, {25, 1}, {kEntryInf, kNoEntry}, {kEntryNaN, kNoEntry}};
    for (const Row& row : nearest)
        EXPECT_EQ(IndexOf(entryPoints.FindNearest(row.time)), row.nearest) << row.time;
    struct Range {
        double lo, hi;
        int first, last;
    };
    const Range ranges[] = {
        {10, 10, 0, 0},
        {10, 30, 0, 2},
        {11, 19, kNoEntry, kNoEntry},
        {15, 25, 1, 1},
        {31, 40, kNoEntry, kNoEntry},
        {-kEntryInf, kEntryInf, 0, 2},
        {kEntryNaN, 40, kNoEntry, kNoEntry},
    };
    for (const Range& row : ranges) {
        EXPECT_EQ(IndexOf(entryPoints.FindFirstInRange(row.lo, row.hi)), row.first)
            << row.lo << " " << row.hi;
        EXPECT_EQ(IndexOf(entryPoints.FindLastInRange(row.lo, row.hi)), row.last) << row.lo << " " << row.hi;
    }
    PgcDocument empty;
    EXPECT_FALSE(EntryPoints(empty).FindNearest(0).IsValid());
}

// Entry points out of order, or with times that are not finite: lookups end and answer from what
// they saw; the range walk stops at the first time above the range.
TEST(EntryPointLookups, OddTimesEndTheWalks) {
    PgcDocument doc;
    const EntryPointArray entryPoints = WithTimes(doc, {20, 5, kEntryNaN, 12, -kEntryInf, 12});
    EXPECT_EQ(IndexOf(entryPoints.FindNearest(11)), 3); // of equal distances the first
    EXPECT_EQ(IndexOf(entryPoints.FindNearest(-1000)), 1);
    EXPECT_EQ(IndexOf(entryPoints.FindFirstInRange(4, 13)), 1);
    EXPECT_EQ(IndexOf(entryPoints.FindLastInRange(4, 13)), kNoEntry); // stops at 20
    EXPECT_EQ(IndexOf(entryPoints.FindLastInRange(4, 25)), 5);
    EXPECT_EQ(entryPoints.GetChildCount(), 6u);
}

TEST(EntryPointOrder, InsertAtTimeGoesAfterAnEqualTime) {
    PgcDocument doc;
    EntryPointArray entryPoints = WithTimes(doc, {0, 10, 20});
    const EntryPointEditor added = entryPoints.InsertAtTime(10);
    EXPECT_EQ(added.GetIndexInParent(), 2);
    EXPECT_EQ(added.GetPgcRelativeTime(), 10.0);
    EXPECT_EQ(entryPoints.InsertAtTime(-5).GetIndexInParent(), 0);
    EXPECT_EQ(entryPoints.InsertAtTime(99).GetIndexInParent(), 5);
    EXPECT_EQ(entryPoints.InsertAtTime(kEntryNaN).GetIndexInParent(), 6); // greater than nothing
    EXPECT_EQ(entryPoints.GetChildCount(), 7u);
}

TEST(EntryPointOrder, ResortTable) {
    struct Row {
        uint32_t index;
        double newTime;
        bool moved; // Resort's answer
        std::vector<double> after;
    };
    const Row rows[] = {
        // The answer is true whenever the entry point has a place among the others, also when it
        // stays where it was.
        {1, 12, true, {0, 12, 20, 30}}, // still between its neighbours
        {1, 25, true, {0, 20, 25, 30}},
        {1, -1, true, {-1, 0, 20, 30}},
        {3, 40, true, {0, 10, 20, 40}}, // already last
        {0, 0, true, {0, 10, 20, 30}},  // already first
        {2, 99, true, {0, 10, 30, 99}},
        {2, kEntryNaN, true, {kEntryNaN, 0, 10, 30}}, // no time is less than NaN: it goes first
    };
    for (const Row& row : rows) {
        PgcDocument doc;
        EntryPointArray entryPoints = WithTimes(doc, {0, 10, 20, 30});
        EntryPointEditor moving = entryPoints.GetAt(row.index);
        moving.SetPgcRelativeTime(row.newTime);
        SCOPED_TRACE(std::to_string(row.index) + " to " + std::to_string(row.newTime));
        EXPECT_EQ(entryPoints.Resort(moving), row.moved);
        const std::vector<double> times = Times(entryPoints);
        ASSERT_EQ(times.size(), row.after.size());
        for (size_t i = 0; i < times.size(); ++i) {
            if (std::isnan(row.after[i])) {
                EXPECT_TRUE(std::isnan(times[i])) << i;
            } else {
                EXPECT_EQ(times[i], row.after[i]) << i;
            }
        }
    }
    // An entry point of another list moves nothing.
    PgcDocument doc;
    EntryPointArray entryPoints = WithTimes(doc, {0, 10});
    PgcDocument other;
    EntryPointEditor stranger = WithTimes(other, {5}).GetAt(0);
    EXPECT_FALSE(entryPoints.Resort(stranger));
    EXPECT_EQ(Times(entryPoints), (std::vector<double>{0, 10}));
}

TEST(EntryPointSelection, CountEraseAndIterate) {
    PgcDocument doc;
    EntryPointArray entryPoints = WithTimes(doc, {0, 1, 2, 3, 4});
    for (const uint32_t i : {1u, 3u, 4u}) entryPoints.GetAt(i).SetSelected(true);
    EXPECT_EQ(entryPoints.CountSelected(), 3);
    std::vector<uint32_t> visited;
    for (auto it = entryPoints.BeginSelected(); !(it == entryPoints.EndSelected()); ++it) {
        visited.push_back(it.Index());
        EXPECT_TRUE((*it).GetSelected());
    }
    EXPECT_EQ(visited, (std::vector<uint32_t>{1, 3, 4}));
    entryPoints.EraseSelected();
    EXPECT_EQ(Times(entryPoints), (std::vector<double>{0, 2}));
    EXPECT_EQ(entryPoints.BeginSelected().Index(), 2u); // nothing selected: begins at the count
}

TEST(EntryPointStructure, ParentsChildrenAndBinding) {
    for (const bool bound : {false, true}) {
        PgcDocument doc(bound);
        EntryPointArray entryPoints = EntryPoints(doc);
        EntryPointEditor entryPoint = entryPoints.InsertNewAt(0);
        EXPECT_EQ(entryPoint.AsTree().HasStaticContainer(), bound);
        EXPECT_EQ(entryPoint.GetName(), "Abp");
        EntryPointArray* parent = entryPoint.GetParentArray();
        ASSERT_NE(parent, nullptr);
        EXPECT_TRUE(parent->IsSameNode(entryPoints));
        PGCEditor* pgc = entryPoint.GetParentPGC();
        ASSERT_NE(pgc, nullptr);
        EXPECT_TRUE(pgc->IsSameNode(doc.pgc));

        EXPECT_FALSE(entryPoint.HasCellCommands());
        entryPoint.GetCellCommandArray().Append();
        EXPECT_TRUE(entryPoint.HasCellCommands());
        EXPECT_EQ(entryPoint.GetTXTDT_LUArray().GetChildCount(), 0u);
        EXPECT_TRUE(entryPoint.GetTXTDT_PTT().IsValid());
        EXPECT_EQ(entryPoint.GetTXTDT_PTT().GetTXTDT_LUArray().GetChildCount(), 0u);
    }
    ForeignDocument foreign;
    const EntryPointEditor loose(foreign.On(foreign.root->AsTree()->NewChildTree("bp1")));
    EXPECT_EQ(loose.GetParentArray(), nullptr);
    EXPECT_EQ(loose.GetParentPGC(), nullptr);
}

TEST(EntryPointStructure, ChangedTimeKeyAndRegistration) {
    EXPECT_TRUE(DravelCore::EntryPointEditorBase::IsPgcRelativeTimeChanged({"isPTT", "pgcRelativeTime"}));
    EXPECT_FALSE(DravelCore::EntryPointEditorBase::IsPgcRelativeTimeChanged({"pgcrelativetime"}));
    EXPECT_FALSE(DravelCore::EntryPointEditorBase::IsPgcRelativeTimeChanged({}));

    EntryPointEditor::RegisterPrototypes();
    const SchemaClass& entryPoint = DravelCore::EntryPointEditorBase::kSchema;
    EXPECT_NE(dynamic_cast<EntryPointEditor*>(entryPoint.FindEditor("")), nullptr);
    EXPECT_NE(dynamic_cast<CommandArray*>(entryPoint.FindEditor("CellCommand")), nullptr);
    EXPECT_NE(dynamic_cast<CommandEditor*>(entryPoint.FindEditor("CellCommand/Acmd")), nullptr);
    EXPECT_NE(dynamic_cast<EditorArray<TextDataEditor>*>(entryPoint.FindEditor("TXTDT_LU")), nullptr);
    EXPECT_NE(dynamic_cast<TextDataEditor*>(entryPoint.FindEditor("TXTDT_LU/Atd")), nullptr);
    // No prototype stands for the remote-command and chapter text-data nodes or their lists.
    EXPECT_EQ(entryPoint.FindEditor("RemoteCommand"), nullptr);
    EXPECT_EQ(entryPoint.FindEditor("RemoteCommand/TitleCommand"), nullptr);
    EXPECT_NE(dynamic_cast<CommandEditor*>(entryPoint.FindEditor("RemoteCommand/TitleCommand/Xcmd")),
              nullptr);
    EXPECT_EQ(entryPoint.FindEditor("TXTDT_PTT"), nullptr);
    EXPECT_EQ(entryPoint.FindEditor("TXTDT_PTT/TXTDT_LU"), nullptr);
    EXPECT_NE(dynamic_cast<TextDataEditor*>(entryPoint.FindEditor("TXTDT_PTT/TXTDT_LU/Atd")), nullptr);
}

TEST(EntryPointStructure, UnboundEditorsRaise) {
    const EntryPointArray list;
    EXPECT_EQ(RaisedText<BadEditorExcept>([&] { (void)list.CountPTT(); }), "Use of invalid editor : ");
    const EntryPointEditor none;
    EXPECT_EQ(RaisedText<BadEditorExcept>([&] { (void)none.GetProgramNumber(); }),
              "Use of invalid editor : DravelCore::EntryPointEditorBase");
}
