// Tests of the pages' summary store: lines replaced in place, indexes never added, out-of-range
// reads, and the remove-everything-and-rebuild pattern of the Encoding page.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "encoder/korvel/PageBase.h"
#include "encoder/korvel/tests/SummaryLines.h"

namespace {

using korvel::CSummary;

using korvel_test::LinesOf;

// The lines of one category.
korvel_test::SummaryLines Lines(const CSummary& summary, size_t category) {
    // The fixed parameter types let a test pass the category as a plain number.
    return LinesOf(summary, category);
}

using Lines_t = std::vector<std::pair<std::string, std::string>>;

TEST(Summary, APresentLabelIsReplacedInPlaceAndCaseCounts) {
    CSummary summary;
    summary.AddCategory("常规");
    summary.SetItem(0, "光盘标签", "A");
    summary.SetItem(0, "循环播放", "否");
    // The label is already there, so its value changes from "A" to "B" and the line stays first.
    summary.SetItem(0, "光盘标签", "B");
    // Labels are compared with case, so "x" and "X" become two lines.
    summary.SetItem(0, "x", "1");
    summary.SetItem(0, "X", "2");
    // An empty label is stored like any other.
    summary.SetItem(0, "", "alone");
    EXPECT_EQ(Lines(summary, 0),
              (Lines_t{{"光盘标签", "B"}, {"循环播放", "否"}, {"x", "1"}, {"X", "2"}, {"", "alone"}}));
    EXPECT_EQ(summary.GetCategoryCount(), 1u);
    EXPECT_STREQ(summary.GetCategoryName(0), "常规");
    // Index 1 equals the count, the first index out of range, and gives null.
    EXPECT_EQ(summary.GetCategoryName(1), nullptr);
}

TEST(Summary, AnIndexNeverAddedIgnoresWritesAndReportsNothing) {
    CSummary summary;
    summary.AddCategory("a");
    // Index 1 is just past the only category and 7 lies far beyond; both writes are dropped
    // without creating a list.
    summary.SetItem(1, "l", "v");
    summary.SetItem(7, "l", "v");
    EXPECT_EQ(summary.GetItemCount(1), 0u);
    EXPECT_EQ(summary.GetItemCount(7), 0u);
    summary.ClearCategory(7);
    summary.RemoveCategory(7);
    EXPECT_EQ(summary.GetCategoryCount(), 1u);
    // The pointers start with a value so that null afterwards proves GetItem wrote to both
    // outputs.
    const char* label = "stale";
    const char* value = "stale";
    summary.GetItem(7, 0, &label, &value);
    EXPECT_EQ(label, nullptr);
    EXPECT_EQ(value, nullptr);
}

TEST(Summary, AnItemAtOrBeyondTheCountLeavesBothOutputsNull) {
    CSummary summary;
    summary.AddCategory("a");
    summary.SetItem(0, "l", "v");
    // The category holds one line, so 1 is the first index out of range.
    for (const size_t item : {size_t{1}, size_t{2}, size_t{1000}}) {
        const char* label = "stale";
        const char* value = "stale";
        summary.GetItem(0, item, &label, &value);
        EXPECT_EQ(label, nullptr) << item;
        EXPECT_EQ(value, nullptr) << item;
    }
    const char* label = nullptr;
    const char* value = nullptr;
    summary.GetItem(0, 0, &label, &value);
    EXPECT_STREQ(label, "l");
    EXPECT_STREQ(value, "v");
}

TEST(Summary, AfterRemovingAndAddingEveryCategoryLinesLandUnderTheRightHeadings) {
    CSummary summary;
    // Repeats the rebuild so that anything RemoveAll left behind would show in a later round. The
    // value carries the round, from p0 to p2, to tell an old line from a new one.
    for (int round = 0; round < 3; ++round) {
        summary.RemoveAll();
        EXPECT_EQ(summary.GetCategoryCount(), 0u);
        summary.AddCategory("编码");
        summary.SetItem(0, "预设", "p" + std::to_string(round));
        summary.AddCategory("视频");
        summary.SetItem(1, "码率", "9");
        summary.SetItem(1, "宽", "720");
        summary.AddCategory("音频");
        EXPECT_EQ(summary.GetCategoryCount(), 3u);
        EXPECT_STREQ(summary.GetCategoryName(0), "编码");
        EXPECT_STREQ(summary.GetCategoryName(2), "音频");
        EXPECT_EQ(Lines(summary, 0), (Lines_t{{"预设", "p" + std::to_string(round)}}));
        EXPECT_EQ(Lines(summary, 1), (Lines_t{{"码率", "9"}, {"宽", "720"}}));
        // A category added without lines must be empty in each round.
        EXPECT_EQ(Lines(summary, 2), Lines_t{});
    }
}

TEST(Summary, ARemovedCategoryKeepsNoLinesAndAnAddKeepsAListAlreadyThere) {
    CSummary summary;
    summary.AddCategory("a");
    summary.AddCategory("b");
    summary.SetItem(1, "l", "v");
    summary.RemoveCategory(0); // names shift, lists are not renumbered: 0 is emptied
    // The name of "b" moves down to index 0, while its line stays under index 1.
    EXPECT_STREQ(summary.GetCategoryName(0), "b");
    EXPECT_EQ(Lines(summary, 1), (Lines_t{{"l", "v"}}));
    // One name is left after the removal, so "c" gets index 1 and takes over the line written for
    // "b". A caller that wants clean lists has to remove all categories and rebuild them.
    summary.AddCategory("c"); // index 1 again: its list is kept
    EXPECT_EQ(Lines(summary, 1), (Lines_t{{"l", "v"}}));
}

} // namespace
