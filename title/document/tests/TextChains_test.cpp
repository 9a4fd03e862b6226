// Lines, character records and chains: chain positions, hard line ends, character runs, the per-
// character arrays and the order in which references are retained and released.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "title/document/model/Groups.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/TableRecords.h"
#include "title/document/tests/DocumentTesting.h"

namespace {

using restrel::TE_RECORD;
using restrel::TextCharacter;

using document_test::Line;

// A line's count is its records less the terminator, unless a hard end makes the terminator count
// as well. "abc" has four records, so it counts 3 when soft and 4 when hard. The last index is 3
// either way, because it points at the terminator.
TEST(TextChains, LineCharCountsAndHardEnds) {
    struct Case {
        std::u16string text;
        bool hard;
        int32_t count, last;
    } cases[] = {{u"", false, 0, 0}, {u"", true, 1, 0}, {u"abc", false, 3, 3}, {u"abc", true, 4, 3}};
    for (const Case& c : cases) {
        const TE_RECORD line = Line(c.text, c.hard);
        EXPECT_EQ(restrel::GetLineCharCount(line), c.count);
        EXPECT_EQ(restrel::GetLastCharIndex(line), c.last);
        EXPECT_EQ(restrel::LineHasHardEnd(line), c.hard);
    }
    // This record has no characters at all, not even the terminator that an empty Line carries.
    // The count has to stop at 0 here instead of becoming -1.
    TE_RECORD bare;
    EXPECT_EQ(restrel::GetLineCharCount(bare), 0);
    EXPECT_FALSE(restrel::LineHasHardEnd(bare));
    restrel::SetLineHardEnd(bare); // nothing to mark
    EXPECT_TRUE(bare.characters.empty());
    // The hard end is a mark in the terminator's advance, so clearing it sets that advance back to
    // 0.0 and removes no record.
    TE_RECORD hard = Line(u"x", true);
    restrel::ClearLineHardEnd(hard);
    EXPECT_EQ(hard.characters.back().advance, 0.0);
    // Any negative mark other than -1.0 is no hard end here.
    hard.characters.back().advance = -0.5;
    EXPECT_FALSE(restrel::LineHasHardEnd(hard));
}

// The end of a chain's text is the position of its last record, counted across all its lines. With
// no records the "less one" step would give -1, so zero is the floor.
TEST(TextChains, ChainTextEndOfLinesWithoutRecordsIsZero) {
    TE_RECORD a, b;
    restrel::TextChain chain;
    // The chain holds pointers to the lines. Characters given to them later are therefore seen
    // without linking the lines again, and both records must outlive the chain's use.
    chain.lines = {&a, &b};
    EXPECT_EQ(restrel::GetChainTextEnd(chain), 0);
    a.characters = Line(u"ab", false).characters;
    b.characters = Line(u"c", true).characters;
    EXPECT_EQ(restrel::GetChainTextEnd(chain), 4); // 3 + 2 records, less one
}

// A new run starts when the kerning of neighbours differs by 0.0001 or more in either direction.
// The first kerning is 0.0, so the difference is exactly the literal in the table and no rounding
// blurs the boundary.
TEST(TextChains, RunsSplitAtAKerningDifferenceOfExactly0_0001) {
    struct Case {
        double second;
        size_t runs;
    } cases[] = {{0.0001, 2}, {-0.0001, 2}, {0.00009, 1}, {-0.00009, 1}, {0.0, 1}};
    for (const Case& c : cases) {
        TE_RECORD line;
        line.characters.resize(2);
        line.characters[0].kerning = 0.0;
        line.characters[1].kerning = c.second;
        EXPECT_EQ(restrel::CollectCharacterRuns(line).size(), c.runs) << c.second;
    }
    TE_RECORD line = Line(u"aab", false);
    // The style number is written straight into the record. Collecting runs only compares these
    // values, so no layout or style table is needed.
    line.characters[2].style = 4096;
    const auto runs = restrel::CollectCharacterRuns(line);
    ASSERT_EQ(runs.size(), 3u); // "aa", "b" of another style, the terminator of style 0
    EXPECT_EQ(runs[0].count, 2u);
    EXPECT_EQ(runs[1].StyleRef, 4096u);
    EXPECT_EQ(runs[2].count, 1u);
}

// The caller's tab record: i32 version, f64 position, i32 justification, packed in 16 bytes.
TEST(TextChains, TabRecordsArePackedInSixteenBytes) {
    // Version 1, position 12.5 (0x4029000000000000), justification 3, little-endian.
    const uint8_t bytes[16] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x29, 0x40, 3, 0, 0, 0};
    // The position starts at byte 4, which is not aligned for a double, so a plain struct with
    // natural alignment could not be laid over these bytes. Bytes 10 and 11, 0x29 and 0x40, are
    // the top of the f64: exponent 3 and fraction 0.5625, giving 1.5625 * 8 = 12.5.
    restrel::TabStop stop;
    ASSERT_TRUE(restrel::ReadTabRecord(bytes, stop));
    // TabStop lists the justification before the position, the reverse of their order in the
    // packed record.
    EXPECT_EQ(stop, (restrel::TabStop{3, 12.5}));
    uint8_t written[16] = {};
    // TabStop carries no version, so the writer has to supply the 1 itself. The buffer starts as
    // zeros, and the comparison would fail at byte 0 if it did not.
    restrel::WriteTabRecord(written, stop);
    EXPECT_EQ(std::memcmp(written, bytes, 16), 0);
    uint8_t unversioned[16] = {};
    EXPECT_FALSE(restrel::ReadTabRecord(unversioned, stop)) << "a record of version 0 is refused";
    // A refused record must leave the caller's stop alone. Had the zero bytes been copied before
    // the version was checked, this would read {0, 0.0}.
    EXPECT_EQ(stop, (restrel::TabStop{3, 12.5}));
}

class ChainLayoutTest : public document_test::StartedModule {};

// One call writes one attribute, even when several flag bits are set. Bit 1 (kerning) wins over
// the others, then bit 4 (post-kerning), then bit 2 (baseline shift). So 3 = 1 + 2 writes kerning,
// and 6 = 4 + 2 writes post-kerning.
TEST_F(ChainLayoutTest, CharacterArraysWriteOneAttributeKerningFirst) {
    LDLayout layout = NewLayout();
    TE_RECORD& line = *restrel::CreateTextObjectRecord(*layout, 1);
    // "ab" gives three records, the third being the terminator. Two values therefore leave one
    // record that must stay untouched.
    line.characters = Line(u"ab", false).characters;
    const double values[] = {1.5, 2.5};
    struct Case {
        uint32_t flags;
        double TextCharacter::*written;
    } cases[] = {{3, &TextCharacter::kerning},
                 {6, &TextCharacter::postKerning},
                 {2, &TextCharacter::baselineShift},
                 {4, &TextCharacter::postKerning}};
    for (const Case& c : cases) {
        for (TextCharacter& record : line.characters)
            record.kerning = record.postKerning = record.baselineShift = 0;
        // The flag is cleared for each case, so a 1 left by the case before cannot satisfy the
        // check below.
        line.contentChanged = 0;
        restrel::SetCharacterArrays(*layout, line, c.flags, values, 2);
        // Record 1 takes values[1], which is 2.5, in the chosen field. The other two fields must
        // still hold the zeros set at the top of the loop.
        for (double TextCharacter::*field :
             {&TextCharacter::kerning, &TextCharacter::postKerning, &TextCharacter::baselineShift}) {
            EXPECT_EQ(line.characters[1].*field, field == c.written ? 2.5 : 0.0) << c.flags;
        }
        EXPECT_EQ(line.characters[2].kerning, 0.0); // only the first n
        EXPECT_EQ(line.contentChanged, 1);
    }
    line.contentChanged = 0;
    // Four values meet three records. The call is refused as a whole; it does not fill the three
    // records that exist.
    const double four[] = {1, 2, 3, 4};
    restrel::SetCharacterArrays(*layout, line, 1, four, 4); // more values than records: nothing
    EXPECT_EQ(line.characters[0].kerning, 0.0);
    EXPECT_EQ(line.contentChanged, 0);
}

// The new references are retained before the old ones are released: giving a character the style it
// holds alone keeps that style.
TEST_F(ChainLayoutTest, NewReferencesAreRetainedBeforeTheOldAreReleased) {
    LDLayout layout = NewLayout();
    const uint32_t style = LDCreateStyle(layout, 0);
    const uint32_t text = restrel::CreateTextDescription(layout, 0);
    ASSERT_TRUE(style && text);
    TextCharacter record;
    restrel::SetCharacterReferences(*layout, record, style, text);
    EXPECT_EQ(layout->tables.styles.Find(style)->contentUses, 1u);
    // Setting the same pair again takes each count from 1 to 2 and back to 1. Releasing first
    // would bring it to 0, and the style would be deleted while the record still names it.
    restrel::SetCharacterReferences(*layout, record, style, text);
    ASSERT_EQ(LDStyleExists(layout, style), 1);
    EXPECT_EQ(layout->tables.styles.Find(style)->contentUses, 1u);
    ASSERT_NE(layout->tables.textDescriptions.Find(text), nullptr);
    EXPECT_EQ(layout->tables.textDescriptions.Find(text)->contentUses, 1u);
    // A run over the record moves it to another style: the first, now unused, goes.
    TE_RECORD& line = *restrel::CreateTextObjectRecord(*layout, 2);
    // Copying the record copies its ids but takes no new use. The line's first record now stands
    // for the one hold taken above, so the local record must not be released as well.
    line.characters = {record, TextCharacter{}};
    const uint32_t other = LDCreateStyle(layout, 0);
    // The run covers one record from index 0. The attributes start with the count, the style and
    // the text description, followed by the kerning.
    restrel::ApplyCharacterRun(*layout, line, 0, restrel::CharacterAttributes{1, other, text, 0.25, 0, 0});
    EXPECT_EQ(LDStyleExists(layout, style), 0);
    EXPECT_EQ(line.characters[0].style, other);
    EXPECT_EQ(line.characters[0].kerning, 0.25);
    EXPECT_EQ(line.remeasure & 2, 2u);
    // Two records from index 1 would end at 3 in a line of two. The run is not shortened to fit,
    // so even record 1, which exists, keeps style 0.
    restrel::ApplyCharacterRun(*layout, line, 1, restrel::CharacterAttributes{2, other, text, 0, 0, 0});
    EXPECT_EQ(line.characters[1].style, 0u); // past the end: nothing
}

TEST_F(ChainLayoutTest, ChainDefaultsGoIntoTheChainButNotTheAlignment) {
    LDLayout layout = NewLayout();
    // The row is a copy, so the leading, alignment and tabs set here do not reach the layout's own
    // defaults.
    restrel::ChainDefaultRow row = layout->defaults.chainDefaults[2];
    row.leading = 3.0;
    row.Alignment = 2;
    row.tabs = {{1, 50.0}, {3, 80.0}};
    restrel::TextChain chain;
    restrel::ApplyChainDefaults(chain, row);
    EXPECT_EQ(chain.wordWrap, 1);
    EXPECT_EQ(chain.lockedLinesX, 1);
    EXPECT_EQ(chain.lockedLinesY, 1);
    EXPECT_EQ(chain.leading, 3.0);
    EXPECT_EQ(chain.tabs, row.tabs);
}

TEST_F(ChainLayoutTest, RemovingACharacterDropsItsHoldsAndTheTerminatorFollowsTheRecordBefore) {
    LDLayout layout = NewLayout();
    const uint32_t plain = LDCreateStyle(layout, 0), bold = LDCreateStyle(layout, 0);
    const uint32_t text = restrel::CreateTextDescription(layout, 0);
    TE_RECORD& line = *restrel::CreateTextObjectRecord(*layout, 3);
    line.characters.resize(3);
    // Uses after these three calls: plain has 2, from "a" and the terminator, and bold has 1, from
    // "b". The counts checked below follow from this.
    restrel::SetCharacterReferences(*layout, line.characters[0], plain, text);
    restrel::SetCharacterReferences(*layout, line.characters[1], bold, text);
    restrel::SetCharacterReferences(*layout, line.characters[2], plain, text);
    line.characters[0].code = u'a';
    line.characters[1].code = u'b';
    line.characters[1].logoReference = 4100;
    EXPECT_EQ(restrel::CollectLogoItems(line), (std::vector<restrel::LogoItem>{{1, 4100}}));
    restrel::SetLineHardEnd(line);
    // Removing "a" gives up its hold on plain, which drops from 2 to 1. The later records move
    // down by one, so the logo found at index 1 is reported at index 0 in the end.
    restrel::RemoveCharacter(*layout, line, 0);
    ASSERT_EQ(line.characters.size(), 2u);
    EXPECT_EQ(line.characters[0].code, u'b');
    EXPECT_EQ(line.remeasure & 16, 16u);
    EXPECT_EQ(layout->tables.styles.Find(plain)->contentUses, 1u);
    // The hard-ended terminator takes the style of "b"; plain, held by nothing now, goes.
    restrel::SyncTerminatorAttributes(*layout, line);
    // The terminator's hold has moved from plain to bold. Bold rises from 1 to 2 while plain falls
    // to 0 and is deleted.
    EXPECT_EQ(line.characters[1].style, bold);
    EXPECT_EQ(LDStyleExists(layout, plain), 0);
    EXPECT_EQ(layout->tables.styles.Find(bold)->contentUses, 2u);
    restrel::RemoveCharacter(*layout, line, 2); // past the end: nothing
    EXPECT_EQ(line.characters.size(), 2u);
    EXPECT_EQ(restrel::CollectLogoItems(line), (std::vector<restrel::LogoItem>{{0, 4100}}));
}

TEST_F(ChainLayoutTest, StylesFromTheReaderThenClearingTheLine) {
    LDLayout layout = NewLayout();
    const uint32_t style = LDCreateStyle(layout, 0);
    const uint32_t text = layout->tables.defaultTextDescription;
    // The default description may have other holders in the layout, so its count is noted first
    // and checked later as a difference.
    const uint32_t textUses = layout->tables.textDescriptions.Find(text)->contentUses;
    TE_RECORD& line = *restrel::CreateTextObjectRecord(*layout, 5);
    line.characters = Line(u"AB", false).characters;
    // There are four pairs but only three records: "A", "B" and the terminator. Each record takes
    // one hold, which makes the 3 uses expected below.
    const restrel::CharacterStylePair pairs[4] = {{style, text}, {style, text}, {style, text}, {style, text}};
    restrel::ApplyCharacterStyles(*layout, line, pairs, 4);
    EXPECT_EQ(layout->tables.styles.Find(style)->contentUses, 3u) << "the pair past the records is unused";
    EXPECT_EQ(layout->tables.textDescriptions.Find(text)->contentUses, textUses + 3);
    // No remeasuring is left pending, because applying the styles has already measured the line.
    EXPECT_EQ(line.remeasure, 0u);
    EXPECT_GT(line.characters[0].advance, 0.0) << "the line is measured in its new description";
    EXPECT_EQ(line.contentChanged, 1);

    // A tag's key has the line's id in the upper 16 bits and a number in the lower 16. With id 5
    // and number 5 that is 0x00050005. Clearing the line has to remove the tags stored under its
    // id.
    layout->tables.layoutTags[uint32_t(line.GetId()) << 16 | 5] = restrel::LayoutTag{u"tag", 5, 5};
    // The line is still read after this call, so clearing must empty the record without destroying
    // it, even though its id becomes free.
    restrel::ClearTextObject(*layout, line, true);
    EXPECT_TRUE(line.characters.empty());
    EXPECT_EQ(LDStyleExists(layout, style), 0) << "the records' holds went with them";
    EXPECT_EQ(layout->tables.textDescriptions.Find(text)->contentUses, textUses);
    EXPECT_TRUE(layout->tables.layoutTags.empty());
    EXPECT_EQ(restrel::AllocateObjectId(*layout, 5), 5) << "the id is free again";
}

TEST_F(ChainLayoutTest, ChainsAreMadeOnTheirLayerUnderNewKeys) {
    LDLayout layout = NewLayout();
    const int32_t first = restrel::CreateChain(*layout, 0, 1);
    // Keys are counted over the whole layout, not per layer: the first chain on layer 2 gets key
    // 2. Asking for layer 2 also means that pages 0 to 2 must exist.
    const int32_t second = restrel::CreateChain(*layout, 2, 0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    ASSERT_EQ(layout->pages.size(), 3u);
    const restrel::TextChain* chain = restrel::FindChainOfObject(*layout, second);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(&layout->pages[2]->chains.front(), chain);
    EXPECT_EQ(chain->wordWrap, 0);
    EXPECT_EQ(chain->tabModeStyle, 1);
    EXPECT_EQ(chain->implicitTabSpacing, 100.0);
    EXPECT_EQ(restrel::FindChainOfObject(*layout, 9), nullptr);
    TE_RECORD& line = *restrel::CreateTextObjectRecord(*layout, 4);
    // The hard end is stored in a line's last record, so the line needs at least one record before
    // it can be marked.
    line.characters.emplace_back();
    restrel::MarkHardEnd(*layout, 4);
    EXPECT_TRUE(restrel::LineHasHardEnd(line));
    EXPECT_EQ(line.contentChanged, 1);
    restrel::MarkHardEnd(*layout, 5); // no such line: nothing
}

// Chains are found by key through the layout's index: chains made after a search, a chain removed, the
// layers dropped and a chain added to a layer's list directly are all seen as they are.
TEST_F(ChainLayoutTest, ChainsAreFoundAsTheLayoutHoldsThem) {
    LDLayout layout = NewLayout();
    std::vector<int32_t> keys;
    // Layer 1 gets two chains, keys[1] and keys[2], so that the removal below can be seen to bring
    // the second to the front.
    for (uint32_t layer : {0u, 1u, 1u, 2u}) keys.push_back(restrel::CreateChain(*layout, layer, 1));
    // No chain is on layer 9, so a later match proves that the search wrote the layer.
    uint32_t layer = 9;
    ASSERT_EQ(restrel::FindChainOfKey(*layout, keys[2], &layer),
              &*std::next(layout->pages[1]->chains.begin()));
    EXPECT_EQ(layer, 1u);
    // A search has already run, so any index it built does not know this chain yet. The next
    // search must still find it.
    const int32_t later = restrel::CreateChain(*layout, 0, 1);
    ASSERT_EQ(restrel::FindChainOfKey(*layout, later, &layer), &layout->pages[0]->chains.back());
    EXPECT_EQ(layer, 0u);
    ASSERT_TRUE(restrel::RemoveEmptyChain(*layout, 1, uint32_t(keys[1])));
    EXPECT_EQ(restrel::FindChainOfObject(*layout, keys[1]), nullptr);
    EXPECT_EQ(restrel::FindChainOfObject(*layout, keys[2]), &layout->pages[1]->chains.front());
    // Two layers leave indexes 0 and 1. The chain of keys[3] was on layer 2 and goes with it, so
    // its key must no longer be found.
    restrel::SetLayerCount(layout, 2);
    EXPECT_EQ(restrel::FindChainOfObject(*layout, keys[3]), nullptr);
    // This chain bypasses CreateChain and gets its key only after it is in the list. A search that
    // trusted an index kept up by the create and remove calls alone would miss it.
    restrel::TextChain& direct = layout->pages[1]->chains.emplace_back();
    direct.key = 77;
    ASSERT_EQ(restrel::FindChainOfKey(*layout, 77, &layer), &direct);
    EXPECT_EQ(layer, 1u);
}

} // namespace
