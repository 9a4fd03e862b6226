// The chain default rows, leading, tab mode, tab stops and line walks through the exports.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "title/document/Restrel.h"
#include "title/document/tests/ChainTesting.h"

namespace chain_defaults_test {

using document_test::ChainTest;
using restrel::TE_RECORD;
using restrel::TextChainDefaults;
using TabBytes = std::array<uint8_t, 16>;

// A caller's tab stop record packed by hand: version word at 0, position (f64) at 4, justification at
// 12, little-endian.
TabBytes TabRecord(uint32_t version, double position, int32_t justification) {
    // Built byte by byte because an ordinary struct would usually align the double at 8, not 4.
    // The shifts give the same bytes on a host of either byte order.
    TabBytes b{};
    uint64_t bits = 0;
    std::memcpy(&bits, &position, 8);
    for (int i = 0; i < 4; ++i) b[size_t(i)] = uint8_t(version >> (8 * i));
    for (int i = 0; i < 8; ++i) b[size_t(4 + i)] = uint8_t(bits >> (8 * i));
    for (int i = 0; i < 4; ++i) b[size_t(12 + i)] = uint8_t(uint32_t(justification) >> (8 * i));
    return b;
}

// Answers 0 for a chain without an entry, so a test can check that a call noted nothing. Flags of
// several calls gather in one entry until the set is cleared.
uint32_t ListFlags(LDLayout layout, int32_t key) {
    const auto& set = layout->state->changeSets[restrel::kChangedLists];
    const auto found = set.find(uint32_t(key));
    return found == set.end() ? 0 : found->second;
}

// Puts one marker in every field but the version, so a field that a getter leaves alone still
// shows the marker afterwards.
TextChainDefaults Filled(int32_t marker) {
    TextChainDefaults r{};
    r.version = 2;
    r.leading = marker;
    r.wordWrap = marker;
    r.lockedLinesX = r.lockedLinesY = r.boxCanGrow = r.Alignment = r.tabModeStyle = r.implicitTabType =
        marker;
    r.implicitTabSpacing = marker;
    return r;
}

// Adds nothing of its own: layout_, key_, chain_ and AddLine come from the base fixture.
class ChainDefaultsTest : public ChainTest {};

// Sets the same record on rows of each group and reads it back. Rows 0 and 1 take alignment and
// locks, 2 to 5 take the alignment only, 6 and 7 neither; the other fields are taken by all of
// them.
TEST_F(ChainDefaultsTest, RowsTakeWhatTheirNumberAllows) {
    struct Case {
        uint32_t row;
        bool alignment, locks;
    };
    // The rows tested lie on both sides of each border: 1 and 2 for the locks, 5 and 6 for the
    // alignment.
    for (const Case c : {Case{0, true, true}, Case{1, true, true}, Case{2, true, false}, Case{5, true, false},
                         Case{6, false, false}, Case{7, false, false}}) {
        SCOPED_TRACE(c.row);
        // A copy, not a reference, since the call below changes the row and the old values are
        // needed for the fields it must keep.
        const restrel::ChainDefaultRow before = layout_->defaults.chainDefaults[c.row];
        // boxCanGrow is given as 5 so that the stored 1 shows the reduction to 0 or 1.
        TextChainDefaults set{2, 12.5, 0, 1, 1, 5, 2, 0, 40.0, 3};
        LDSetChainDefaults(layout_, c.row, &set);
        TextChainDefaults out = Filled(-9);
        LDGetChainDefaults(layout_, c.row, &out);
        EXPECT_EQ(out.leading, 12.5);
        EXPECT_EQ(out.wordWrap, 0);
        EXPECT_EQ(out.boxCanGrow, 1); // stored as 0 or 1
        EXPECT_EQ(out.tabModeStyle, 0);
        EXPECT_EQ(out.implicitTabSpacing, 40.0);
        EXPECT_EQ(out.implicitTabType, 3);
        EXPECT_EQ(out.Alignment, c.alignment ? 2 : before.Alignment);
        EXPECT_EQ(out.lockedLinesX, c.locks ? 1 : before.lockedLinesX);
        EXPECT_EQ(out.lockedLinesY, c.locks ? 1 : before.lockedLinesY);
    }
    // A stored alignment past 3 is not reported; a larger value given is not stored.
    layout_->defaults.chainDefaults[0].Alignment = 7;
    TextChainDefaults out = Filled(-9);
    LDGetChainDefaults(layout_, 0, &out);
    // The marker is still there, so the getter skipped the field instead of clearing it.
    EXPECT_EQ(out.Alignment, -9);
    TextChainDefaults wide = Filled(0);
    wide.Alignment = 4;
    LDSetChainDefaults(layout_, 1, &wide);
    // The 2 was stored in row 1 by the loop above, and the refused 4 has not replaced it.
    EXPECT_EQ(layout_->defaults.chainDefaults[1].Alignment, 2);
    // Rows 2 to 5 start locked; setting them unlocked leaves them locked.
    EXPECT_EQ(layout_->defaults.chainDefaults[2].lockedLinesX, 1);
}

TEST_F(ChainDefaultsTest, ARowPastTheEightIsNeitherWrittenNorRead) {
    // Copies all the rows, so the comparison below also catches a write that lands in a
    // neighbouring row.
    const auto before = layout_->defaults.chainDefaults;
    TextChainDefaults in = Filled(1);
    const TabBytes tab = TabRecord(1, 3.0, 1);
    LDSetChainDefaults(layout_, 8, &in);
    LDSetChainDefaultsEx(layout_, 8, &in, tab.data(), 1);
    EXPECT_EQ(layout_->defaults.chainDefaults, before);
    TextChainDefaults out = Filled(-9);
    TabBytes got{};
    // There is room for one record, so only the row number can be what stops the read.
    uint32_t count = 1;
    LDGetChainDefaults(layout_, 8, &out);
    EXPECT_EQ(LDGetChainDefaultsEx(layout_, 8, &out, got.data(), &count), 0u);
    EXPECT_EQ(out.leading, -9.0);
    EXPECT_EQ(out.Alignment, -9);
    EXPECT_EQ(got, TabBytes{});
    EXPECT_EQ(count, 1u);
    // A null layout or a null record makes the call do nothing; `out` keeps its marker.
    LDGetChainDefaults(nullptr, 0, &out);
    LDSetChainDefaults(layout_, 0, nullptr);
    EXPECT_EQ(out.leading, -9.0);
}

TEST_F(ChainDefaultsTest, RowTabsTravelAsSixteenByteRecords) {
    std::array<TabBytes, 3> in = {TabRecord(1, 12.5, 2), TabRecord(0, 99.0, 3), TabRecord(7, -4.25, 1)};
    // A null defaults record sets the tabs alone. The three arrays lie end to end, so the call
    // reads 48 bytes from the first one, with record 1 at byte 16.
    LDSetChainDefaultsEx(layout_, 2, nullptr, in[0].data(), 3);
    const auto& tabs = layout_->defaults.chainDefaults[2].tabs;
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_EQ(tabs[1], restrel::TabStop{}); // a version-0 record leaves its stop (0, 0.0)
    // Two asked of three: the count becomes 3 and the slot after the two is untouched.
    std::array<TabBytes, 3> out{};
    // Fills the third slot with a pattern that no expected record has, to show a write past the
    // two asked for.
    out[2].fill(0xEE);
    // The count goes in as the room in the buffer and comes back as the number of stops stored,
    // which is also the return value.
    uint32_t count = 2;
    EXPECT_EQ(LDGetChainDefaultsEx(layout_, 2, nullptr, out[0].data(), &count), 3u);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(out[0], TabRecord(1, 12.5, 2));
    // The getter writes version 1 itself, so the stop left empty by a version-0 record reads back
    // as a valid record of zeros.
    EXPECT_EQ(out[1], TabRecord(1, 0.0, 0));
    TabBytes untouched;
    untouched.fill(0xEE);
    EXPECT_EQ(out[2], untouched);
    // Shrinking to one keeps the first.
    LDSetChainDefaultsEx(layout_, 2, nullptr, in[2].data(), 1);
    // Has to be set again, because the call above left 3 in it and the buffer is now meant to take
    // one record.
    count = 1;
    EXPECT_EQ(LDGetChainDefaultsEx(layout_, 2, nullptr, out[0].data(), &count), 1u);
    // The record went in with version 7 and comes back with 1: a nonzero version is accepted but
    // not kept.
    EXPECT_EQ(out[0], TabRecord(1, -4.25, 1));
}

TEST_F(ChainDefaultsTest, ChainTabsAppendAtTheCountAndNoteEveryStore) {
    TE_RECORD* line = AddLine(u"one\ttwo", 60);
    const TabBytes stop = TabRecord(1, 150.0, 1);
    // Index 1 with no stops would leave a gap at 0, so the call is refused and, as the next check
    // shows, nothing is noted.
    EXPECT_EQ(LDSetChainTab(layout_, key_, 1, stop.data()), 0); // past the count
    EXPECT_EQ(ListFlags(layout_, key_), 0u);
    EXPECT_EQ(LDSetChainTab(layout_, key_, 0, stop.data()), 1); // at the count: appended
    uint32_t count = 0;
    ASSERT_EQ(LDGetChainTabCount(layout_, key_, &count), 1);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(line->contentChanged, 1);
    // The version word must be nonzero on the way in; the getter refuses a record with version 0,
    // as checked further down.
    TabBytes got = TabRecord(1, 0, 0);
    ASSERT_EQ(LDGetChainTab(layout_, key_, 0, got.data()), 1);
    EXPECT_EQ(got, stop);
    // The same stop again changes nothing but is still noted with flag 4.
    layout_->state->changeSets[restrel::kChangedLists].clear();
    // Cleared so that the check after the second store can tell whether that store marked the line
    // again.
    line->contentChanged = 0;
    EXPECT_EQ(LDSetChainTab(layout_, key_, 0, stop.data()), 1);
    EXPECT_EQ(ListFlags(layout_, key_), 4u);
    EXPECT_EQ(line->contentChanged, 0);
    // Refusals: version word 0, null record, unknown chain, index not below the count on reading.
    const TabBytes zero = TabRecord(0, 1.0, 1);
    EXPECT_EQ(LDSetChainTab(layout_, key_, 0, zero.data()), 0);
    EXPECT_EQ(LDSetChainTab(layout_, key_, 0, nullptr), 0);
    EXPECT_EQ(LDSetChainTab(layout_, key_ + 100, 0, stop.data()), 0);
    TabBytes asked = zero;
    EXPECT_EQ(LDGetChainTab(layout_, key_, 0, asked.data()), 0);
    // A refused read leaves the caller's record as it was.
    EXPECT_EQ(asked, zero);
    asked = TabRecord(1, 0, 0);
    // Index 1 equals the count here: a set would append at it, but a read has nothing to return.
    EXPECT_EQ(LDGetChainTab(layout_, key_, 1, asked.data()), 0);
}

TEST_F(ChainDefaultsTest, TabCountResizesWithEmptyStopsAndTabModeMeasuresAgain) {
    TE_RECORD* line = AddLine(u"a\tb", 60);
    // Starts from an empty set, so the flags read below come only from the calls that follow.
    layout_->state->changeSets[restrel::kChangedLists].clear();
    EXPECT_EQ(LDSetChainTabCount(layout_, key_, 0), 1); // same count: nothing noted
    EXPECT_EQ(ListFlags(layout_, key_), 0u);
    EXPECT_EQ(LDSetChainTabCount(layout_, key_, 2), 1);
    EXPECT_EQ(ListFlags(layout_, key_), 1u);
    // Growing from none to two adds stops with default values, and the lines are marked changed
    // even though no position was given.
    EXPECT_EQ(chain_->tabs, (std::vector<restrel::TabStop>{{}, {}}));
    EXPECT_EQ(line->contentChanged, 1);
    EXPECT_EQ(LDSetChainTabCount(layout_, key_ + 100, 2), 0);

    // -5 is a marker: a failed read must leave the caller's variable alone.
    int32_t mode = -5;
    EXPECT_EQ(LDGetChainTabMode(layout_, key_ + 100, &mode), 0);
    EXPECT_EQ(mode, -5);
    line->contentChanged = 0;
    EXPECT_EQ(LDSetChainTabMode(layout_, key_, 0), 1);
    // The set was not cleared since the count was changed, so flag 1 is still there and the mode
    // adds 2.
    EXPECT_EQ(ListFlags(layout_, key_), 1u | 2u);
    EXPECT_EQ(line->contentChanged, 1);
    ASSERT_EQ(LDGetChainTabMode(layout_, key_, &mode), 1);
    EXPECT_EQ(mode, 0);
}

TEST_F(ChainDefaultsTest, LeadingOnOneLineIsStoredButAnswersZero) {
    AddLine(u"first ", 60);
    // With a single line there is no following line to move, and the answer is 0; the read below
    // shows that the value was kept all the same.
    EXPECT_EQ(LDSetChainLeading(layout_, key_, 7.5), 0);
    double leading = 0;
    ASSERT_EQ(LDGetChainLeading(layout_, key_, &leading), 1);
    EXPECT_EQ(leading, 7.5);
    TE_RECORD* first = chain_->lines.front();
    TE_RECORD* second = AddLine(u"second|", 90);
    // The same 7.5 now answers 1, so the answer depends on there being a second line and not on
    // the value being new.
    EXPECT_EQ(LDSetChainLeading(layout_, key_, 7.5), 1);
    // Measured at leading 7.5 as the base: going to 27.5 must widen the distance by exactly the
    // difference of 20.
    const double gap = second->txBase - first->txBase;
    EXPECT_EQ(LDSetChainLeading(layout_, key_, 27.5), 1);
    EXPECT_NEAR(second->txBase - first->txBase - gap, 20.0, 1e-9); // the lines placed again, 20 further
    EXPECT_EQ(LDGetChainLeading(layout_, key_ + 100, &leading), 0);
}

TEST_F(ChainDefaultsTest, EnclosingTypesOfAChainAndOfALine) {
    int32_t type = -1;
    // The type is taken from the chain's lines, so a chain without any answers 0 and leaves `type`
    // untouched.
    EXPECT_EQ(LDGetChainEnclosingType(layout_, key_, &type), 0); // no lines yet
    EXPECT_EQ(type, -1);
    const uint32_t id = AddLine(u"spline", 60, restrel::kSplineText)->id;
    ASSERT_EQ(LDGetChainEnclosingType(layout_, key_, &type), 1);
    EXPECT_EQ(type, 3);
    // Reset so that the 3 expected below must come from the call by object id, not from the chain
    // call before it.
    type = -1;
    ASSERT_EQ(LDGetEnclosingObjectType(layout_, id, &type), 1);
    EXPECT_EQ(type, 3);
    EXPECT_EQ(LDGetEnclosingObjectType(layout_, id + 100, &type), 0);
    EXPECT_EQ(LDGetEnclosingObjectType(layout_, id, nullptr), 0);
}

TEST_F(ChainDefaultsTest, ABoxLineMovesToTheEndOfAnotherChain) {
    TE_RECORD* head = AddLine(u"head ", 60);
    // The second chain is put together by hand: its one line needs the chain's key, its own id as
    // base and a place in the line list before it can be moved.
    const int32_t otherKey = restrel::CreateChain(*layout_, 0, 1);
    restrel::TextChain* other = restrel::FindChainOfObject(*layout_, otherKey);
    ASSERT_NE(other, nullptr);
    TE_RECORD* moved = restrel::CreateTextObjectRecord(*layout_, restrel::AllocateObjectId(*layout_, 0));
    moved->chainKey = otherKey;
    moved->enclosingType = restrel::kBlockText;
    moved->baseId = moved->id;
    other->lines.push_back(moved);
    // Differs from the moved line's value on purpose, to show that the line takes this setting
    // from the head of its new chain.
    head->verticalText = 1;

    // Both refusals, an unknown chain and an unknown object, run before the real move and must
    // leave the two chains intact for it.
    EXPECT_EQ(LDMoveTextObjectToChain(layout_, key_ + 100, moved->id), 0);
    EXPECT_EQ(LDMoveTextObjectToChain(layout_, key_, head->id + 1000), 0);
    // The move takes the other chain's only line, and that chain is deleted with it, so `other`
    // must not be used after this call. The record `moved` lives on in the new chain.
    ASSERT_EQ(LDMoveTextObjectToChain(layout_, key_, moved->id), 1);
    ASSERT_EQ(chain_->lines.size(), 2u);
    EXPECT_EQ(chain_->lines.back(), moved);
    EXPECT_EQ(moved->chainKey, key_);
    EXPECT_EQ(moved->enclosingType, restrel::kBoxText);
    EXPECT_EQ(moved->verticalText, 1);
    // The base id, until now the line's own, becomes that of the chain's first line.
    EXPECT_EQ(moved->baseId, head->id);
    EXPECT_EQ(restrel::FindChainOfObject(*layout_, otherKey), nullptr); // emptied and deleted
}

TEST_F(ChainDefaultsTest, AChainWalkSeesTheLinesItWasMadeWith) {
    EXPECT_EQ(LDBeginChainObjects(layout_, key_), nullptr); // no lines
    // Only the id is kept, as the walk answers ids and not records.
    const uint32_t first = AddLine(u"one ", 60)->id;
    LDIterator* walk = LDBeginChainObjects(layout_, key_);
    ASSERT_NE(walk, nullptr);
    // Added after the walk was made, so the walk must end after the first line.
    AddLine(u"two|", 90);
    EXPECT_EQ(LDChainObjectsCurrent(walk), first);
    // The same iterator comes back even when it steps past the last line; the end shows only as a
    // current id of 0.
    EXPECT_EQ(LDChainObjectsNext(walk), walk);
    EXPECT_EQ(LDChainObjectsCurrent(walk), 0u);
    // A further step at the end is allowed and stays there.
    EXPECT_EQ(LDChainObjectsCurrent(LDChainObjectsNext(walk)), 0u);
    // The caller owns the walk and has to free it.
    LDFreeIterator(walk);
    EXPECT_EQ(LDChainObjectsCurrent(nullptr), 0u);
    EXPECT_EQ(LDBeginChainObjects(layout_, key_ + 100), nullptr);
}

} // namespace chain_defaults_test
