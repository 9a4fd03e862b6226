// The render segment list: overlapping segments replaced, lookups by time, and which host content
// descriptions play without rendering.
#include "media/player/RenderSegments.h"

#include "outside/host/PlayRecords.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using delvar::RTSegmentData;
using delvar::RTSegmentList;
using delvar::TimelineFormat;

using Spans = std::vector<std::pair<int64_t, int64_t>>;

// Flattens the list into plain start and end pairs, in the order Segments() walks it, so a test
// can compare the whole content at once. On the way it checks that the key each segment is filed
// under equals the start in its data.
Spans SpansOf(const RTSegmentList<RTSegmentData>& list) {
    Spans spans;
    for (const auto& [start, data] : list.Segments()) {
        EXPECT_EQ(start, data.start);
        spans.emplace_back(data.start, data.end);
    }
    return spans;
}

// Adds through the same record the host passes in, zeroed first, so fields a test does not name
// are 0. The timeline is fixed at 30/1 with aspect 648/720. A null content, the default, is stored
// as needing no rendering.
int32_t Add(RTSegmentList<RTSegmentData>& list, int64_t start, int64_t end,
            const host::PlaySegmentNode* content = nullptr) {
    host::PlaySegmentRec record{};
    record.start = start;
    record.end = end;
    record.content = content;
    return delvar::AddRenderSegment(list, record, TimelineFormat{30, 1, 648, 720});
}

// One row of the table below. The before spans go through Add one by one and in order, so they
// must not overlap each other, or the setup would already remove some.
struct AddCase {
    const char* name;
    Spans before;
    std::pair<int64_t, int64_t> added;
    Spans after;
};

// A segment goes when it starts before the new end and ends after the new start. Adding 50 to 150
// removes 0 to 100, since 100 is above 50, and 100 to 200, since 100 is below 150. Adding 100 to
// 200 keeps 0 to 100, because 100 is not above 100.
TEST(RenderSegmentList, AddingRemovesWhatTheNewSegmentOverlaps) {
    const std::vector<AddCase> cases = {
        {"spans two", {{0, 100}, {100, 200}}, {50, 150}, {{50, 150}}},
        {"same start replaced", {{0, 100}}, {0, 50}, {{0, 50}}},
        {"touching before kept", {{0, 100}}, {100, 200}, {{0, 100}, {100, 200}}},
        {"touching after kept", {{100, 200}}, {0, 100}, {{0, 100}, {100, 200}}},
        {"inside one", {{0, 100}, {200, 300}}, {20, 40}, {{20, 40}, {200, 300}}},
        {"first above start overlapped", {{100, 200}, {300, 400}}, {50, 350}, {{50, 350}}},
        {"start at or after end removes nothing", {{100, 200}}, {150, 100}, {{100, 200}, {150, 100}}},
        {"empty at a start that remains is dropped", {{100, 200}}, {100, 100}, {{100, 200}}},
        {"empty list", {}, {10, 20}, {{10, 20}}},
    };
    for (const AddCase& c : cases) {
        // A fresh list for each row, so no row depends on the one before.
        RTSegmentList<RTSegmentData> list;
        for (const auto& [start, end] : c.before) Add(list, start, end);
        // Even the row whose new segment is dropped expects the ok answer: from the answer alone a
        // caller cannot tell that nothing was stored.
        EXPECT_EQ(Add(list, c.added.first, c.added.second), delvar::kSegmentAnswerOk) << c.name;
        EXPECT_EQ(SpansOf(list), c.after) << c.name;
    }
}

// The start belongs to a segment and the end does not: with 100 to 200 stored, 100 and 199 are
// found, while 99 and 200 are not.
TEST(RenderSegmentList, QueryAnswersTheSegmentHoldingTheTime) {
    RTSegmentList<RTSegmentData> list;
    host::PlaySegmentNode slow{};
    slow.kind = host::kSegmentNodeClip;
    // Half speed makes the clip need rendering, so a successful query has a nonzero needsRender to
    // report.
    slow.speed = 0.5;
    Add(list, 100, 200, &slow);
    const struct {
        int64_t time;
        int32_t answer;
    } cases[] = {{99, 11}, {100, 0}, {150, 0}, {199, 0}, {200, 11}, {-5, 11}};
    for (const auto& c : cases) {
        host::PlaySegmentQueryRec query{};
        query.time = c.time;
        // A marker that tells the two outcomes apart: a miss must leave the 77 alone, a hit must
        // overwrite it with 0.
        query.zero = 77;
        ASSERT_EQ(delvar::GetRenderSegment(list, query), c.answer) << c.time;
        if (c.answer != 0) {
            EXPECT_EQ(query.start, 0) << "nothing filled";
            EXPECT_EQ(query.zero, 77);
            continue;
        }
        EXPECT_EQ(query.start, 100);
        EXPECT_EQ(query.end, 200);
        EXPECT_EQ(query.needsRender, 1);
        EXPECT_EQ(query.zero, 0);
    }
    // Time 150 was found above, so a miss now shows that RemoveAll emptied the list.
    list.RemoveAll();
    host::PlaySegmentQueryRec query{};
    query.time = 150;
    EXPECT_EQ(delvar::GetRenderSegment(list, query), delvar::kSegmentAnswerNone);
}

// A DV clip of an AVI file at normal speed that matches a 30.0 frame/s timeline of aspect 648/720.
host::PlaySegmentNode PassingClip() {
    host::PlaySegmentNode clip{};
    clip.kind = host::kSegmentNodeClip;
    clip.fileType = 0x41564956; // 'AVIV'
    clip.subtype = 0x64737664;  // 'dvsd'
    clip.speed = 1.0;
    // 30000/1001 is about 29.97, which still counts as matching the 30/1 timeline.
    clip.rateNumerator = 30000;
    clip.rateDenominator = 1001;
    clip.aspectNumerator = 648;
    clip.aspectDenominator = 720;
    return clip;
}

// Each row starts from a clip that passes and changes one property, so a wrong answer points at
// that property. The aspect rule scales the clip's denominator by the timeline's aspect: 1440 x
// 648 / 720 = 1296 matches, while 720 gives 648 and not 864.
TEST(RenderSegmentList, ClipsPassThroughOnlyAsTheyStand) {
    const TimelineFormat timeline{30, 1, 648, 720};
    const struct {
        const char* name;
        void (*change)(host::PlaySegmentNode&);
        bool passes;
    } cases[] = {
        {"as made", [](host::PlaySegmentNode&) {}, true},
        {"half speed", [](host::PlaySegmentNode& c) { c.speed = 0.5; }, false},
        {"flag bit 1", [](host::PlaySegmentNode& c) { c.flags = 0x2; }, false},
        {"flag bit 8", [](host::PlaySegmentNode& c) { c.flags = 0x100; }, false},
        {"flag bits 0, 3 and 9 allowed", [](host::PlaySegmentNode& c) { c.flags = 0x209; }, true},
        {"subtype 'dvc '", [](host::PlaySegmentNode& c) { c.subtype = 0x20637664; }, false},
        {"QuickTime file", [](host::PlaySegmentNode& c) { c.fileType = 0x4D6F6F56; }, false},
        {"25 frame/s", [](host::PlaySegmentNode& c) { c.rateNumerator = 25, c.rateDenominator = 1; }, false},
        {"32 frame/s within 2", [](host::PlaySegmentNode& c) { c.rateNumerator = 32, c.rateDenominator = 1; },
         true},
        {"rate 0/0", [](host::PlaySegmentNode& c) { c.rateNumerator = 0, c.rateDenominator = 0; }, false},
        {"aspect 1296/1440 equal",
         [](host::PlaySegmentNode& c) { c.aspectNumerator = 1296, c.aspectDenominator = 1440; }, true},
        {"aspect 864/720 differs", [](host::PlaySegmentNode& c) { c.aspectNumerator = 864; }, false},
        {"aspect rounded half up",
         [](host::PlaySegmentNode& c) { c.aspectNumerator = 5, c.aspectDenominator = 5; }, true},
    };
    for (const auto& c : cases) {
        // Rebuilt for each row, because the row's change edits the clip in place.
        host::PlaySegmentNode clip = PassingClip();
        c.change(clip);
        EXPECT_EQ(delvar::IsPassThrough(&clip, timeline), c.passes) << c.name;
    }
    // 5 x 648 / 720 = 4.5, rounded up to 5; 4 does not match.
    host::PlaySegmentNode clip = PassingClip();
    clip.aspectNumerator = 4;
    clip.aspectDenominator = 5;
    EXPECT_FALSE(delvar::ClipPassesThrough(clip, timeline));
    // A timeline without an aspect denominator matches only clips without one.
    clip.aspectDenominator = 0;
    // Both denominators are 0 here and the numerators, 4 and 1, differ, so the numerators do not
    // count in this case.
    EXPECT_TRUE(delvar::ClipPassesThrough(clip, TimelineFormat{30, 1, 1, 0}));
    clip.aspectDenominator = 720;
    EXPECT_FALSE(delvar::ClipPassesThrough(clip, TimelineFormat{30, 1, 1, 0}));
}

TEST(RenderSegmentList, PairsPassThroughWithOneMatchingChild) {
    const TimelineFormat timeline{30, 1, 648, 720};
    const host::PlaySegmentNode clip = PassingClip();
    host::PlaySegmentNode other{};
    other.kind = 5;
    host::PlaySegmentNode pair{};
    pair.kind = host::kSegmentNodePair;

    RTSegmentList<RTSegmentData> list;
    // One child is enough, and it may sit in second with first left null.
    pair.second = &clip;
    Add(list, 0, 100, &pair);
    EXPECT_EQ(list.Find(0)->needsRender, 0) << "one clip child of a 29.97 clip on a 30.0 timeline";
    // Two children fail although each would pass alone.
    pair.first = &clip;
    EXPECT_FALSE(delvar::IsPassThrough(&pair, timeline)) << "both children";
    pair.first = pair.second = nullptr;
    EXPECT_TRUE(delvar::IsPassThrough(&pair, timeline)) << "no children";
    pair.first = &other;
    EXPECT_FALSE(delvar::IsPassThrough(&pair, timeline)) << "a child of another kind";
    EXPECT_FALSE(delvar::IsPassThrough(&other, timeline));
    // This segment starts where the first one ends, so both stay in the list.
    Add(list, 100, 200);
    EXPECT_EQ(list.Find(150)->needsRender, 0) << "no content description";

    host::PlaySegmentNode outer{};
    outer.kind = host::kSegmentNodePair;
    host::PlaySegmentNode inner{};
    inner.kind = host::kSegmentNodePair;
    inner.first = &clip;
    outer.second = &inner;
    EXPECT_TRUE(delvar::IsPassThrough(&outer, timeline)) << "a nested pair is followed";
}

TEST(RenderSegmentList, CyclicOrDeepPairsNeedRendering) {
    const TimelineFormat timeline{30, 1, 648, 720};
    host::PlaySegmentNode loop{};
    loop.kind = host::kSegmentNodePair;
    // The pair is its own child, so the walk ends by its depth limit and not by reaching a clip.
    loop.first = &loop;
    EXPECT_FALSE(delvar::IsPassThrough(&loop, timeline));

    const host::PlaySegmentNode clip = PassingClip();
    // Sized once before linking: growing the vector later would move the nodes and leave the first
    // pointers dangling.
    std::vector<host::PlaySegmentNode> chain(100);
    for (size_t i = 0; i < chain.size(); ++i) {
        chain[i].kind = host::kSegmentNodePair;
        chain[i].first = i + 1 < chain.size() ? &chain[i + 1] : &clip;
    }
    // Through a chain of 64 pairs the clip is reached; 65 pairs are one too deep.
    EXPECT_TRUE(delvar::IsPassThrough(&chain[chain.size() - 64], timeline));
    // Index 100 - 65 = 35 starts a run of pairs 35 to 99, which is 65 pairs before the clip.
    EXPECT_FALSE(delvar::IsPassThrough(&chain[chain.size() - 65], timeline));
    EXPECT_FALSE(delvar::IsPassThrough(&chain[0], timeline));
}

} // namespace
