// Line edits over held characters: extraction forms, the holds held records keep, deletion past the
// last character, the limited insertion of many held characters, hard line ends among them, text
// replacement, insertion attributes and splitting a chained line.
#include <gtest/gtest.h>

#include "title/document/model/ObjectMap.h"
#include "title/document/model/TableRecords.h"
#include "title/document/rendering/LineEdits.h"
#include "title/document/rendering/Measurement.h"
#include "title/document/tests/DocumentTesting.h"

namespace {

using restrel::HeldCharacters;
using restrel::TE_RECORD;
using restrel::TextCharacter;

class LineEditsTest : public document_test::StartedModule {
protected:
    void SetUp() override {
        StartedModule::SetUp();
        layout_ = Keep(LDCreateLayoutSized(400, 200, 1.0));
        ASSERT_NE(layout_, nullptr);
        // These ids go into every record that NewLine builds; 0 stands for no style or
        // description.
        style_ = layout_->tables.defaultStyle;
        td_ = layout_->tables.defaultTextDescription;
        ASSERT_NE(style_, 0u);
        ASSERT_NE(td_, 0u);
    }
    // A line of the text ('|' at its end: a hard end) whose records hold the default style and
    // description, measured; in the chain when one is given.
    TE_RECORD* NewLine(std::u16string text, int32_t chainKey = 0) {
        // back() on an empty string is undefined, and NewLine(u"") is used for an empty line to
        // insert into, so emptiness is tested first. "ab|" loses its mark and becomes a, b and a
        // hard end record.
        const bool hard = !text.empty() && text.back() == u'|';
        if (hard) text.pop_back();
        TE_RECORD* line = restrel::CreateTextObjectRecord(*layout_, restrel::AllocateObjectId(*layout_, 0));
        line->characters = document_test::Line(text, hard).characters;
        // Going through the function instead of writing the ids counts a use of the style for each
        // record; the hold test relies on those counts.
        for (TextCharacter& c : line->characters) restrel::SetCharacterReferences(*layout_, c, style_, td_);
        line->chainKey = chainKey;
        line->XPos = 20;
        line->txBase = 60;
        line->remeasure = 1;
        static_cast<void>(restrel::RemeasureTextObject(*layout_, *line));
        // Lines join the chain in the order they are created, which fixes their character offsets.
        if (restrel::TextChain* chain = restrel::FindChainOfObject(*layout_, chainKey))
            chain->lines.push_back(line);
        return line;
    }
    // The line's text with its end: '|' hard, nothing soft.
    static std::u16string Text(const TE_RECORD& line) {
        std::u16string text;
        // End records carry code 0 whether hard or soft, so they are skipped here and the hard end
        // is asked for separately.
        for (const TextCharacter& c : line.characters)
            if (c.code != 0) text.push_back(char16_t(c.code));
        if (restrel::LineHasHardEnd(line)) text.push_back(u'|');
        return text;
    }
    // A queue can hold characters of several lines, so each hard end shows as '|' where it stands.
    static std::u16string Text(const HeldCharacters& held) {
        std::u16string text;
        for (const TextCharacter& c : held.Characters())
            text.push_back(restrel::IsHardLineEnd(c) ? u'|' : c.code);
        return text;
    }
    int64_t StyleUses() { return layout_->tables.styles.Find(style_)->contentUses; }
    LDLayout layout_ = nullptr;
    uint32_t style_ = 0, td_ = 0;
};

TEST_F(LineEditsTest, ExtractionForms) {
    const TE_RECORD& hard = *NewLine(u"a\tb|");
    const TE_RECORD& soft = *NewLine(u"ab");
    struct Case {
        const TE_RECORD* line;
        uint32_t from, flags;
        std::u16string text;
    };
    const std::vector<Case> cases = {
        {&hard, 0, 0, std::u16string(u"a\tb\n")},
        {&hard, 0, restrel::kExtractSkipTabs, std::u16string(u"ab\n")},
        {&hard, 2, 0, std::u16string(u"b\n")},
        {&soft, 0, 0, std::u16string(u"ab")},
        {&soft, 0, restrel::kExtractNullRecords, std::u16string(u"ab\0", 3)},
    };
    for (const Case& c : cases) {
        std::u16string text;
        // With a text destination the result is one less than the units written: "a\tb\n" gives 3.
        // The held form below answers the full count, 4 for the same line.
        EXPECT_EQ(restrel::ExtractCharacters(*c.line, c.from, &text, nullptr, c.flags),
                  int32_t(c.text.size()) - 1);
        EXPECT_EQ(text, c.text);
    }
    HeldCharacters held(*layout_);
    EXPECT_EQ(restrel::ExtractCharacters(hard, 0, nullptr, &held, 0), 4);
    // Records a, tab, b and the hard end are 0 to 3, so starting at 4 adds nothing and the codes
    // below are still those of the first call.
    EXPECT_EQ(restrel::ExtractCharacters(hard, 4, nullptr, &held, 0), 0) << "past the records";
    std::vector<uint16_t> codes;
    restrel::CodesOfHeld(held, codes);
    EXPECT_EQ(codes, (std::vector<uint16_t>{'a', 9, 'b', 10}));
}

TEST_F(LineEditsTest, HeldRecordsKeepTheirHolds) {
    TE_RECORD& line = *NewLine(u"abcd");
    const int64_t uses = StyleUses();
    {
        HeldCharacters held(*layout_);
        EXPECT_TRUE(restrel::CopyIntoHeld(line, 1, 2, held));
        EXPECT_EQ(Text(held), u"bc");
        EXPECT_EQ(StyleUses(), uses + 2);
        // A short copy answers false but still takes 'd', so the queue now holds three records and
        // the count is uses + 3.
        EXPECT_FALSE(restrel::CopyIntoHeld(line, 3, 5, held)) << "only 'd' is left";
        // A cut moves the holds: the line gives up what the queue takes.
        HeldCharacters cut(*layout_);
        EXPECT_TRUE(restrel::CutIntoHeld(line, 0, 2, cut));
        EXPECT_EQ(Text(line), u"cd");
        EXPECT_EQ(StyleUses(), uses + 3);
    }
    // Both queues are gone: three copied and two cut records give back their holds, so uses + 3 -
    // 5 = uses - 2. The line's own c and d keep theirs.
    EXPECT_EQ(StyleUses(), uses - 2);
}

TEST_F(LineEditsTest, DeletionPastTheLastCharacterTurnsTheEndSoft) {
    TE_RECORD& line = *NewLine(u"abcd|");
    // The range begins at 'd' and runs over the hard end at index 4, so the end goes with it. In
    // the second line only b and c are taken and the end stays.
    restrel::DeleteCharacters(*layout_, line, 3, 5);
    EXPECT_EQ(Text(line), u"abc");
    TE_RECORD& other = *NewLine(u"abcd|");
    restrel::DeleteCharacters(*layout_, other, 1, 2);
    EXPECT_EQ(Text(other), u"ad|");
}

TEST_F(LineEditsTest, ManyHeldGoInTwentyAtATimeUnlessAll) {
    TE_RECORD& source = *NewLine(std::u16string(25, u'x'));
    for (bool all : {false, true}) {
        HeldCharacters held(*layout_);
        ASSERT_TRUE(restrel::CopyIntoHeld(source, 0, 25, held));
        TE_RECORD& line = *NewLine(u"");
        // Without all, the call stops after twenty of the 25, answers false and leaves five
        // queued.
        EXPECT_EQ(restrel::InsertHeldCharacters(*layout_, line, 0, held, all, true), all);
        EXPECT_EQ(restrel::GetLineCharCount(line), all ? 25 : 20);
        EXPECT_EQ(held.Count(), all ? 0u : 5u);
    }
    // A shorter line than the queue gives its rest to the queue's back first.
    HeldCharacters held(*layout_);
    ASSERT_TRUE(restrel::CopyIntoHeld(source, 0, 25, held));
    TE_RECORD& line = *NewLine(u"ABC");
    // B and C join the queue behind the 25 x, making 27. Twenty go in after A, so the line ends
    // with 21 characters while five x, B and C wait.
    EXPECT_FALSE(restrel::InsertHeldCharacters(*layout_, line, 1, held, false, false));
    EXPECT_EQ(Text(line), u"A" + std::u16string(20, u'x'));
    EXPECT_EQ(Text(held), std::u16string(5, u'x') + u"BC");
}

TEST_F(LineEditsTest, OneCharacterGoesInBeforeTheTerminatorMeasured) {
    TE_RECORD& line = *NewLine(u"a|");
    // Position 9 lies beyond the line's two records and is brought back to the terminator's index,
    // 1.
    restrel::InsertOneCharacter(*layout_, line, 9, u'W', style_, td_);
    EXPECT_EQ(Text(line), u"aW|");
    EXPECT_GT(line.characters[1].advance, line.characters[0].advance) << "measured in the description's font";
}

TEST_F(LineEditsTest, AHeldHardEndEndsTheLine) {
    HeldCharacters held(*layout_);
    static_cast<void>(restrel::ExtractCharacters(*NewLine(u"ab|"), 0, nullptr, &held, 0));
    static_cast<void>(restrel::ExtractCharacters(*NewLine(u"cd"), 0, nullptr, &held, 0));
    ASSERT_EQ(Text(held), u"ab|cd");
    TE_RECORD& line = *NewLine(u"XY");
    // The whole queue is asked for, yet insertion ends at the hard end after ab, and Y moves
    // behind cd. The call still answers true, so true does not mean the queue is empty.
    EXPECT_TRUE(restrel::InsertHeldCharacters(*layout_, line, 1, held, true, true));
    EXPECT_EQ(Text(line), u"Xab|");
    EXPECT_EQ(Text(held), u"cdY");
}

TEST_F(LineEditsTest, ReplacementDropsControlCodes) {
    TE_RECORD& line = *NewLine(u"old|");
    const char16_t text[] = {u'n', 7, u'\t', u'w', 13};
    // Of the five units, 7 and 13 are dropped while the tab is kept; 13 adds no line end of its
    // own.
    ASSERT_TRUE(restrel::ReplaceLineText(*layout_, line.GetId(), text, 5));
    EXPECT_EQ(Text(line), u"n\tw|") << "the terminator stays";
    EXPECT_EQ(line.contentChanged, 1);
    EXPECT_EQ(line.positionChanged, 1);
    EXPECT_FALSE(restrel::ReplaceLineText(*layout_, 999, text, 5));
}

TEST_F(LineEditsTest, InsertionAttributesLookBack) {
    const int32_t key = restrel::CreateChain(*layout_, 0, 1);
    TE_RECORD& first = *NewLine(u"ab|", key);
    TE_RECORD& second = *NewLine(u"cd", key);
    const uint32_t other = restrel::DuplicateStyle(layout_, style_);
    // Only b gets the second style, so offset 2 shows that the record before the offset decides.
    restrel::SetCharacterReferences(*layout_, first.characters[1], other, td_);
    restrel::TextChain& chain = *restrel::FindChainOfObject(*layout_, key);
    struct Case {
        int32_t offset;
        uint32_t style;
    };
    // Offsets: a 0, b 1, the hard end 2, c 3, d 4.
    for (const Case& c : {Case{0, style_}, Case{1, style_}, Case{2, other}, Case{4, style_}}) {
        // Offset 0 has nothing before it and takes from a itself; 1 looks at a, 2 at b, and 4 at c
        // in the second line.
        const auto got = restrel::InsertionAttributesAt(chain, c.offset);
        ASSERT_TRUE(got.has_value()) << c.offset;
        EXPECT_EQ(got->style, c.style) << c.offset;
        EXPECT_EQ(got->textDescription, td_);
    }
    // A record with a style but no description gives nothing.
    second.characters[0].textDescription = 0;
    EXPECT_FALSE(restrel::InsertionAttributesAt(chain, 4).has_value());
    // The field was written directly, not through SetCharacterReferences, so the id is put back
    // before the layout and its records go.
    second.characters[0].textDescription = td_;
}

TEST_F(LineEditsTest, SplittingMovesTheRestToANewLineBelow) {
    const int32_t key = restrel::CreateChain(*layout_, 0, 1);
    TE_RECORD& line = *NewLine(u"abcd", key);
    const restrel::ObjectOffset at = restrel::SplitAtLineEnd(*layout_, line, 2);
    restrel::TextChain& chain = *restrel::FindChainOfObject(*layout_, key);
    ASSERT_EQ(chain.lines.size(), 2u);
    EXPECT_EQ(Text(line), u"ab|");
    EXPECT_EQ(Text(*chain.lines[1]), u"cd");
    // The answer is where the text after the split now begins: offset 0 of the new line, in front
    // of c.
    EXPECT_EQ(at, (restrel::ObjectOffset{chain.lines[1]->GetId(), 0}));
    EXPECT_GT(chain.lines[1]->GetOrigin().y, line.GetOrigin().y) << "one line step below";
    TE_RECORD free = document_test::Line(u"x", false);
    EXPECT_EQ(restrel::SplitAtLineEnd(*layout_, free, 0), restrel::ObjectOffset{}) << "no chain";
}

} // namespace
