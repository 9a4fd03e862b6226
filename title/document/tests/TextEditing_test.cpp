// Typing, breaking and deleting through the flat interface on a wide box chain of DejaVu Sans: the
// newline modes, doubled and dropped codes, deletion at line starts after hard and soft ends, ranges,
// and a character code that replaces a logo. Results come back in editing form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "title/document/model/ChainObjects.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/TextEditing.h"
#include "title/document/rendering/ChainFlow.h"
#include "title/document/rendering/Measurement.h"
#include "title/document/tests/DocumentTesting.h"
#include "title/document/tests/LayoutFiles.h"

namespace {

using restrel::TE_RECORD;
using restrel::TextCaret;

class TextEditingTest : public document_test::StartedModule {
protected:
    void SetUp() override {
        StartedModule::SetUp();
        Fresh();
    }
    // A new layout with one empty line in a wide box chain.
    void Fresh() {
        layout_ = Keep(LDCreateLayoutSized(720, 486, 1.0));
        ASSERT_NE(layout_, nullptr);
        const uint32_t td = document_test::DejaVuDescription(layout_, 20.0);
        ASSERT_NE(td, 0u);
        first_ = uint16_t(restrel::CreateTextObjectInNewChain(*layout_, 0, 0, 10.0, 60.0));
        ASSERT_NE(first_, 0);
        TE_RECORD* line = restrel::LookupTextObject(*layout_, first_);
        line->enclosingType = restrel::kBoxText;
        restrel::SetCharacterReferences(*layout_, line->characters.back(), layout_->tables.defaultStyle, td);
        key_ = line->chainKey;
        chain_ = restrel::FindChainOfObject(*layout_, key_);
        chain_->positionX = 10;
        chain_->positionY = 40;
        chain_->sizeX = 700;
        chain_->sizeY = 400;
        chain_->boxCanGrow = 1;
    }
    // Types text at the chain end; answers the caret's result.
    TextCaret Type(const std::u16string& text, uint32_t mode, uint8_t* result = nullptr) {
        TextCaret caret{first_, End(), 0, 0};
        const uint8_t r = LDInsertText(layout_, &caret, text.data(), uint32_t(text.size()), mode);
        if (result) *result = r;
        return caret;
    }
    // The chain's end in editing form: every record counts.
    int32_t End() const {
        int32_t records = 0;
        for (const TE_RECORD* line : chain_->lines) records += int32_t(line->characters.size());
        return records - 1;
    }
    // Each line's text, '|' for a hard end.
    std::vector<std::u16string> Lines() const {
        std::vector<std::u16string> lines;
        for (const TE_RECORD* line : chain_->lines) {
            std::u16string text;
            for (const restrel::TextCharacter& c : line->characters)
                if (c.code != 0) text.push_back(char16_t(c.code));
            if (restrel::LineHasHardEnd(*line)) text.push_back(u'|');
            lines.push_back(text);
        }
        return lines;
    }
    uint16_t LineId(size_t i) const { return chain_->lines[i]->GetId(); }
    LDLayout layout_ = nullptr;
    uint16_t first_ = 0;
    int32_t key_ = 0;
    restrel::TextChain* chain_ = nullptr;
};

TEST_F(TextEditingTest, NewlineModesAndControlCodes) {
    struct Case {
        const char* name;
        std::u16string text;
        uint32_t mode;
        std::vector<std::u16string> lines;
        int32_t caretOffset; // in editing form on the chain's first line
    };
    const Case cases[] = {
        {"CR LF splits once", u"a\r\nb", 0, {u"a|", u"b"}, 3},
        {"mode 1 splits too", u"a\rb", 1, {u"a|", u"b"}, 3},
        {"mode 3 stores a space", u"a\r\nb", 3, {u"a b"}, 3},
        {"mode 2 drops it", u"a\r\nb", 2, {u"ab"}, 2},
        {"other modes drop it", u"a\nb", 6, {u"ab"}, 2},
        {"LF LF is two breaks", u"a\n\nb", 0, {u"a|", u"|", u"b"}, 4},
        {"code 7 is dropped and the caret stays",
         u"a\x07"
         u"b",
         0,
         {u"ab"},
         2},
        {"a tab goes in", u"a\tb", 0, {u"a\tb"}, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Fresh();
        uint8_t moved = 0;
        const TextCaret caret = Type(k.text, k.mode, &moved);
        EXPECT_EQ(moved, 1);
        EXPECT_EQ(Lines(), k.lines);
        EXPECT_EQ(caret.resultId, first_);
        EXPECT_EQ(caret.resultOffset, k.caretOffset);
    }
}

TEST_F(TextEditingTest, DeletingAtLineStarts) {
    Type(u"ab\ncd", 0);
    ASSERT_EQ(Lines(), (std::vector<std::u16string>{u"ab|", u"cd"}));
    // After a hard end: the lines join, no character goes.
    TextCaret caret{LineId(1), 0, 0, 0};
    EXPECT_EQ(LDDeletePreviousChar(layout_, &caret), 1);
    // One chain position back: after "b", which on a soft end is the next line's start (editing form:
    // the first line's three records, then 0).
    EXPECT_EQ(caret.resultId, first_);
    EXPECT_EQ(caret.resultOffset, 3);
    EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"ab", u"cd"}));
    static_cast<void>(restrel::ReflowChain(*layout_, *chain_));
    EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"abcd"}));

    // After a soft end: the previous line's last character goes.
    Type(u"\nef", 0);
    restrel::ClearLineHardEnd(*chain_->lines[0]);
    caret = TextCaret{LineId(1), 0, 0, 0};
    EXPECT_EQ(LDDeletePreviousChar(layout_, &caret), 1);
    EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"abc", u"ef"}));
    EXPECT_EQ(caret.resultId, first_);
    EXPECT_EQ(caret.resultOffset, 4);

    // At the chain's start there is nothing before.
    caret = TextCaret{first_, 0, 7, 7};
    EXPECT_EQ(LDDeletePreviousChar(layout_, &caret), 0);
    EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"abc", u"ef"}));
    // Unknown ids and offsets past the chain.
    caret = TextCaret{999, 1, 0, 0};
    EXPECT_EQ(LDDeletePreviousChar(layout_, &caret), 0);
    caret = TextCaret{first_, 99, 0, 0};
    EXPECT_EQ(LDDeletePreviousChar(layout_, &caret), 0);
}

TEST_F(TextEditingTest, DeletingRanges) {
    Type(u"ab\ncd\nef", 0);
    ASSERT_EQ(Lines(), (std::vector<std::u16string>{u"ab|", u"cd|", u"ef"}));
    const std::vector<std::u16string> before = Lines();
    TextCaret s{first_, 1, 0, 0}, e{first_, 1, 0, 0};
    EXPECT_EQ(LDDeleteTextRange(layout_, &s, &e), 1);
    EXPECT_EQ(Lines(), before);
    EXPECT_EQ(s.resultOffset, 1);
    EXPECT_EQ(e.resultOffset, 1);
    // An end before the start.
    s = TextCaret{first_, 2, 0, 0};
    e = TextCaret{first_, 1, 0, 0};
    EXPECT_EQ(LDDeleteTextRange(layout_, &s, &e), 0);
    s = TextCaret{first_, 7, 0, 0}; // "e"... the third line, editing form
    e = TextCaret{first_, 1, 0, 0};
    EXPECT_EQ(LDDeleteTextRange(layout_, &s, &e), 0);
    EXPECT_EQ(Lines(), before);
    // From after "a" to after "e": three lines.
    s = TextCaret{first_, 1, 0, 0};
    e = TextCaret{first_, 7, 0, 0};
    EXPECT_EQ(LDDeleteTextRange(layout_, &s, &e), 1);
    EXPECT_EQ(s.resultId, first_);
    EXPECT_EQ(s.resultOffset, 1);
    static_cast<void>(restrel::ReflowChain(*layout_, *chain_));
    EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"af"}));
}

TEST_F(TextEditingTest, ACodeReplacesALogo) {
    Type(u"xyz", 0);
    const uint32_t logo = LDCreateLogo(layout_);
    EXPECT_EQ(LDSetCharLogo(layout_, first_, 1, int32_t(logo)), 1);
    EXPECT_EQ(LDGetCharLogo(layout_, first_, 1), int32_t(logo));
    EXPECT_EQ(LDSetCharCode(layout_, first_, 1, u'Q'), 1);
    EXPECT_EQ(LDGetCharLogo(layout_, first_, 1), 0);
    EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"xQz"}));
    EXPECT_EQ(LDSetCharCode(layout_, first_, 4, u'Q'), 0);
    EXPECT_EQ(LDSetCharCode(layout_, 999, 0, u'Q'), 0);
    EXPECT_EQ(LDGetCharLogo(layout_, first_, 40), 0);
}

TEST_F(TextEditingTest, AttributesAndFixedBreaks) {
    Type(u"ab\ncd", 0);
    const double kerning[] = {1.5, 2.5, 3.5, 4.5};
    const double shift[] = {-1.0, -2.0, -3.0, -4.0};
    // From chain offset 1: "b", the hard end and "c" of the next line.
    EXPECT_EQ(LDSetCharAttributes(layout_, uint32_t(key_), 1, 3, kerning, nullptr, shift, nullptr), 3);
    EXPECT_EQ(chain_->lines[0]->characters[1].kerning, 1.5);
    EXPECT_EQ(chain_->lines[0]->characters[1].baselineShift, -1.0);
    EXPECT_EQ(chain_->lines[1]->characters[0].kerning, 3.5);
    EXPECT_EQ(chain_->lines[1]->characters[1].kerning, 0.0);
    EXPECT_EQ(LDSetCharAttributes(layout_, uint32_t(key_) + 9, 0, 3, kerning, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(LDFixLineBreaks(layout_, uint32_t(key_)), 1);
    for (const TE_RECORD* line : chain_->lines) EXPECT_TRUE(restrel::LineHasHardEnd(*line));
    EXPECT_EQ(LDFixLineBreaks(layout_, uint32_t(key_) + 9), 0);
}

} // namespace

namespace {

TEST_F(TextEditingTest, ALongPasteAndALoneSurrogate) {
    // 10 KB of words: every unit reaches the chain, in order, over the lines of the flow.
    const std::u16string words = u"the quick brown fox jumps over the lazy dog ";
    std::u16string text;
    while (text.size() < 10240) text += words;
    text.resize(10240);
    chain_->sizeX = 300;
    TextCaret caret{first_, 0, 0, 0};
    ASSERT_EQ(LDInsertText(layout_, &caret, text.data(), uint32_t(text.size()), 0), 1);
    std::u16string joined;
    for (const std::u16string& line : Lines()) joined += line;
    EXPECT_EQ(joined, text);
    EXPECT_GT(chain_->lines.size(), 20u);
    EXPECT_EQ(caret.resultOffset, End()) << "the caret after the last unit";

    // A lone high surrogate is kept as typed and measured as the font's missing glyph.
    Fresh();
    const std::u16string lone = {u'a', char16_t(0xD800), u'b'};
    TextCaret at{first_, 0, 0, 0};
    ASSERT_EQ(LDInsertText(layout_, &at, lone.data(), 3, 0), 1);
    ASSERT_EQ(Lines(), (std::vector<std::u16string>{lone}));
    EXPECT_GT(chain_->lines[0]->characters[1].advance, 0.0);
}

// Text whose first character already lies outside the box has no break to choose: the flow moves the
// characters on one by one until the line keeps its leading blanks or its first character only. The
// lines after them are filled to the box's width (the word too long for one line broken where the line
// is full), not left with the 20 characters that a limited insertion hands on at a time; a line below a
// fixed box is never found overflowing and keeps the rest. The lines' baselines are one step apart. A
// first line above its box is no layout the caret call leaves (it stands a box chain's lines on its
// box), so those cases take the insertion's own flow.
TEST_F(TextEditingTest, TextStartingOutsideTheBoxMovesOnCharacterByCharacter) {
    struct Case {
        const char* name;
        std::u16string text;
        bool throughOrdinal;
        std::vector<size_t> head; // the lines that keep what lies outside the box
        bool filled;              // the lines after them fill the box; else one line keeps the rest
        double step;              // between the baselines of the lines
    };
    const Case cases[] = {
        {"blanks first", u"  " + std::u16string(150, u'a') + u" end", false, {2, 1}, true, 20.0},
        {"one word", std::u16string(150, u'a'), false, {1, 1}, true, 20.0},
        {"new box chain", std::u16string(300, u'a'), true, {1}, false, 100.0},
    };
    for (const Case& c : cases) {
        Fresh();
        if (c.throughOrdinal) {
            first_ = LDCreateObject(layout_, 0, 40.0, 60.0, 100);
            ASSERT_NE(first_, 0);
            chain_ = restrel::FindChainOfObject(*layout_, LDGetChainKey(layout_, first_));
            ASSERT_NE(chain_, nullptr);
        } else {
            chain_->positionY = 80; // below the top of the first line's characters
        }
        if (c.throughOrdinal) {
            TextCaret caret{first_, 0, 0, 0};
            ASSERT_EQ(LDInsertText(layout_, &caret, c.text.data(), uint32_t(c.text.size()), 0), 1) << c.name;
        } else {
            const restrel::ObjectOffset after = restrel::InsertText(
                *layout_, restrel::ObjectOffset{first_, 0}, c.text.data(), uint32_t(c.text.size()), 0);
            ASSERT_NE(after.object, 0) << c.name;
        }
        std::vector<size_t> lineSizes;
        std::u16string joined;
        for (const std::u16string& line : Lines()) {
            lineSizes.push_back(line.size());
            joined += line;
        }
        EXPECT_EQ(joined, c.text) << c.name;
        ASSERT_GT(lineSizes.size(), c.head.size()) << c.name;
        EXPECT_EQ(std::vector<size_t>(lineSizes.begin(), lineSizes.begin() + std::ptrdiff_t(c.head.size())),
                  c.head)
            << c.name;
        if (!c.filled) EXPECT_EQ(lineSizes.size(), c.head.size() + 1) << c.name;
        // A filled line reaches the box's right side: its last character ends inside it, with room for
        // one character more at most (a word too long for the line breaks before the last character
        // that would still fit), never for the next line's first two.
        const double right = chain_->positionX + chain_->sizeX;
        // The insertion's own flow may leave an empty last line (the caret call deletes it).
        for (size_t k = c.head.size(); c.filled && k < chain_->lines.size(); ++k) {
            TE_RECORD& line = *chain_->lines[k];
            const uint32_t n = uint32_t(lineSizes[k]);
            const bool last = k + 1 == chain_->lines.size() || lineSizes[k + 1] == 0;
            if (n == 0) {
                EXPECT_EQ(k + 1, chain_->lines.size()) << c.name << " line " << k;
                continue;
            }
            const double end = line.XPos + restrel::CharacterX(*layout_, line, n - 1, true);
            EXPECT_LE(end, right + 1e-4) << c.name << " line " << k;
            if (!last)
                EXPECT_GT(end + 2.0 * chain_->lines[k + 1]->characters.front().advance, right + 1e-4)
                    << c.name << " line " << k;
        }
        // The first baseline: where the insertion placed it, or for the box chain the caret call made
        // where a load of the saved layout stands it, on the box.
        double first = 60.0;
        if (c.throughOrdinal) {
            const LDLayout loaded = Keep(document_test::LoadedLayout(document_test::SavedBytes(layout_)));
            ASSERT_NE(loaded, nullptr);
            const TE_RECORD* reloaded = restrel::LookupTextObject(*loaded, first_);
            ASSERT_NE(reloaded, nullptr);
            first = reloaded->txBase;
            EXPECT_GT(first, 60.0) << "below the box's top";
        }
        for (size_t k = 0; k < chain_->lines.size(); ++k)
            EXPECT_EQ(chain_->lines[k]->txBase, first + c.step * double(k)) << c.name << " line " << k;
    }
}

} // namespace
