// The chain flow over DejaVu Sans: greedy breaks at spaces against a reference made from the measured
// line, a word longer than its box, a one-character line, lines below a fixed box, empty tail lines,
// suspended flows and the change records of appearing lines; words pulled back in batches against one
// layout of the line, beside the same words pulled one at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "title/document/model/ChainObjects.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/TableRecords.h"
#include "title/document/rendering/ChainFlow.h"
#include "title/document/rendering/Measurement.h"
#include "title/document/tests/DocumentTesting.h"

namespace {

using restrel::TE_RECORD;
using restrel::TextCharacter;

class ChainFlowTest : public document_test::StartedModule {
protected:
    void SetUp() override {
        StartedModule::SetUp();
        layout_ = Keep(LDCreateLayoutSized(720, 486, 1.0));
        ASSERT_NE(layout_, nullptr);
        const int32_t dejavu = document_test::ModuleFontIndex(u"DejaVu Sans");
        ASSERT_GE(dejavu, 0);
        td_ = restrel::CreateTextDescription(layout_, 0);
        restrel::TextDescriptionRecord* td = layout_->tables.textDescriptions.Find(td_);
        td->fontKey = restrel::FontNumberOfIndex(*layout_, dejavu);
        td->txWidth = td->txHeight = 40.0;
        td->txKern = td->txSlant = 0.0;
        td->txSCapsOn = td->bold = td->italic = td->txUnderline = 0;
        style_ = layout_->tables.defaultStyle;
        key_ = restrel::CreateChain(*layout_, 0, 1);
        chain_ = restrel::FindChainOfObject(*layout_, key_);
        chain_->positionX = 10;
        chain_->positionY = 20;
        chain_->sizeY = 400;
        chain_->boxCanGrow = 1;
    }
    TE_RECORD* AddLine(const std::u16string& text) {
        TE_RECORD* line = restrel::CreateTextObjectRecord(*layout_, restrel::AllocateObjectId(*layout_, 0));
        line->characters = document_test::Line(text, false).characters;
        for (TextCharacter& c : line->characters) restrel::SetCharacterReferences(*layout_, c, style_, td_);
        line->chainKey = key_;
        line->enclosingType = restrel::kBoxText;
        line->XPos = chain_->positionX;
        line->txBase = chain_->positionY + 40;
        line->remeasure = 1;
        static_cast<void>(restrel::RemeasureTextObject(*layout_, *line));
        line->contentChanged = 1;
        chain_->lines.push_back(line);
        return line;
    }
    std::vector<std::u16string> Texts() const {
        std::vector<std::u16string> texts;
        for (const TE_RECORD* line : chain_->lines) {
            std::u16string t;
            for (const TextCharacter& c : line->characters)
                if (c.code != 0) t.push_back(char16_t(c.code));
            texts.push_back(t);
        }
        return texts;
    }
    LDLayout layout_ = nullptr;
    uint32_t td_ = 0, style_ = 0;
    int32_t key_ = 0;
    restrel::TextChain* chain_ = nullptr;
};

TEST_F(ChainFlowTest, BreaksGreedilyAtSpaces) {
    const std::u16string text = u"one two three four five six seven eight";
    // The reference: word ends measured on one line, a line fitting while its last letter ends within
    // the width.
    TE_RECORD& whole = *AddLine(text);
    std::vector<std::pair<size_t, size_t>> words; // [start, end) of each word
    for (size_t i = 0; i < text.size();) {
        const size_t end = std::min(text.find(u' ', i), text.size());
        words.emplace_back(i, end);
        i = end + 1;
    }
    auto x = [&](size_t i) { return restrel::CharacterX(*layout_, whole, uint32_t(i), false); };
    const double width = 150.0;
    chain_->sizeX = width;
    std::vector<std::u16string> want;
    size_t first = 0;
    for (size_t w = 1; w <= words.size(); ++w) {
        const bool last = w == words.size();
        const double reach = last ? 0.0 : x(words[w].second) - x(words[first].first);
        if (last || reach > width + 0.0001) {
            const size_t lineEnd = last ? text.size() : words[w].first;
            want.push_back(text.substr(words[first].first, lineEnd - words[first].first));
            if (!last) {
                ASSERT_GT(reach - width, 1.0) << "the width is a pixel away from this break";
                first = w;
            }
        } else {
            ASSERT_LT(reach, width - 1.0) << "the width is a pixel away from this break";
        }
    }
    ASSERT_GT(want.size(), 2u);
    static_cast<void>(restrel::ReflowChain(*layout_, *chain_));
    EXPECT_EQ(Texts(), want);
    for (size_t k = 1; k < chain_->lines.size(); ++k)
        EXPECT_GT(chain_->lines[k]->txBase, chain_->lines[k - 1]->txBase) << "each line a step below";
}

// A word that begins at the fit count (the character before the first one outside the box) starts the
// next line: the line keeps every word before it, not one word less.
TEST_F(ChainFlowTest, AWordStartingAtTheFitCountStartsTheNextLine) {
    TE_RECORD& line = *AddLine(u"ab cd efgh");
    // 'e' (6) ends inside the box, 'f' (7) outside it.
    const double e = restrel::CharacterX(*layout_, line, 6, true),
                 f = restrel::CharacterX(*layout_, line, 7, true);
    ASSERT_GT(f - e, 2.0);
    chain_->sizeX = (e + f) / 2.0;
    ASSERT_EQ(restrel::FitCount(*layout_, *chain_, line), 6u);
    static_cast<void>(restrel::ReflowChain(*layout_, *chain_));
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"ab cd ", u"efgh"}));
}

TEST_F(ChainFlowTest, ALongWordBreaksWhereTheLineIsFull) {
    chain_->sizeX = 60.0;
    AddLine(u"abcdefghij");
    static_cast<void>(restrel::ReflowChain(*layout_, *chain_));
    const std::vector<std::u16string> texts = Texts();
    ASSERT_GT(texts.size(), 1u);
    std::u16string joined;
    for (const std::u16string& t : texts) joined += t;
    EXPECT_EQ(joined, u"abcdefghij");
    for (TE_RECORD* line : chain_->lines) EXPECT_FALSE(restrel::LineOverflows(*layout_, *chain_, *line));
}

TEST_F(ChainFlowTest, AOneCharacterLineKeepsItsCharacter) {
    chain_->sizeX = 1.0;
    AddLine(u"W");
    static_cast<void>(restrel::ReflowChain(*layout_, *chain_));
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"W"}));
}

TEST_F(ChainFlowTest, LinesBelowAFixedBoxKeepTheirText) {
    chain_->sizeX = 60.0;
    chain_->sizeY = 10.0;
    chain_->boxCanGrow = 0;
    TE_RECORD& line = *AddLine(u"abcdefghij");
    line.txBase = 200.0; // starts below the box's bottom
    // The flow alone: a re-flow of the whole chain would first stand its lines on the box.
    restrel::FlowWithChangeRecords(*layout_, *chain_, line.GetId(), 0);
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"abcdefghij"}));
}

// Neither do they pull back the lines after them: a line below the box is never found overflowing, so it
// would take the whole rest of the chain, a word at a time.
TEST_F(ChainFlowTest, LinesBelowAFixedBoxPullNothingBack) {
    chain_->sizeX = 300.0;
    chain_->sizeY = 10.0;
    chain_->boxCanGrow = 0;
    for (const char16_t* text : {u"one two ", u"three four ", u"five six ", u"seven"}) {
        TE_RECORD& line = *AddLine(text);
        line.txBase = 200.0 + 40.0 * double(chain_->lines.size());
    }
    const std::vector<std::u16string> before = Texts();
    restrel::FlowWithChangeRecords(*layout_, *chain_, chain_->lines.front()->GetId(), 0);
    EXPECT_EQ(Texts(), before);
}

TEST_F(ChainFlowTest, EmptyTailLinesGo) {
    chain_->sizeX = 600.0;
    AddLine(u"ab");
    AddLine(u"");
    AddLine(u"");
    EXPECT_TRUE(restrel::ReflowChain(*layout_, *chain_));
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"ab"}));
}

// The empty lines a re-flow deletes at a chain's end take their render groups with them: no group is
// left naming a line that is gone (it would be saved and read back).
TEST_F(ChainFlowTest, DeletedTailLinesLeaveNoGroupBehind) {
    const uint16_t id = LDCreateObject(layout_, 0, 100, 100, 13);
    ASSERT_NE(id, 0);
    restrel::TextCaret caret{id, 0, 0, 0};
    ASSERT_EQ(LDInsertText(layout_, &caret, u"ab", 2, 0), 1);
    restrel::TextChain& chain = *restrel::FindChainOfObject(*layout_, LDGetChainKey(layout_, id));
    const size_t lines = chain.lines.size();
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(restrel::AddTextObjectToChain(chain, *layout_, chain.lines.size(), nullptr, 0), nullptr);
    const uint32_t groups = LDGetGroupCount(layout_, 0);
    ASSERT_GE(groups, 4u) << "each free line in a group of its own";
    EXPECT_TRUE(restrel::ReflowChain(*layout_, chain));
    EXPECT_EQ(chain.lines.size(), lines);
    EXPECT_EQ(document_test::DanglingGroupMembers(layout_), (std::vector<std::pair<uint32_t, uint32_t>>{}));
    EXPECT_EQ(LDGetGroupCount(layout_, 0), groups - 3);
}

// A soft-ended line pulls the words of the next line back, but not past that line's hard end: the
// paragraph after it stays where it is.
TEST_F(ChainFlowTest, PullingBackStopsAtAHardEnd) {
    chain_->sizeX = 600.0;
    AddLine(u"o");
    restrel::SetLineHardEnd(*AddLine(u"ne"));
    restrel::SetLineHardEnd(*AddLine(u"two"));
    AddLine(u"three");
    static_cast<void>(restrel::ReflowChain(*layout_, *chain_));
    const std::vector<std::u16string> texts = Texts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], u"one");
    std::vector<std::u16string> rest;
    for (size_t i = 1; i < texts.size(); ++i)
        if (!texts[i].empty()) rest.push_back(texts[i]);
    EXPECT_EQ(rest, (std::vector<std::u16string>{u"two", u"three"}));
}

TEST_F(ChainFlowTest, NothingMovesWhileFlowsAreSuspended) {
    chain_->sizeX = 60.0;
    AddLine(u"ab cd ef gh");
    {
        restrel::SuspendLayoutScope suspended(*layout_);
        static_cast<void>(restrel::ReflowChain(*layout_, *chain_));
        EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"ab cd ef gh"}));
    }
}

TEST_F(ChainFlowTest, AnAppearingLineIsRecordedAsKindOne) {
    chain_->sizeX = 60.0;
    AddLine(u"ab cd ef gh");
    std::vector<restrel::ChangeRecord> records;
    {
        restrel::ObjectBatchScope batch(*layout_);
        static_cast<void>(restrel::ReflowChain(*layout_, *chain_));
        records = *layout_->state->objectBatch;
    }
    ASSERT_GT(chain_->lines.size(), 1u);
    std::vector<int32_t> kinds;
    for (const restrel::ChangeRecord& r : records)
        if (r.objectId == chain_->lines[1]->GetId()) kinds.push_back(r.kind);
    EXPECT_EQ(kinds, (std::vector<int32_t>{1}));
    for (const restrel::ChangeRecord& r : records)
        if (r.objectId == chain_->lines[0]->GetId()) {
            EXPECT_EQ(r.kind, 0);
        }
}

TEST_F(ChainFlowTest, NewlinesByMode) {
    chain_->sizeX = 600.0;
    TE_RECORD& line = *AddLine(u"ab");
    const char16_t crlf[] = {u'x', 13, 10, u'y', 7};
    const restrel::ObjectOffset after = restrel::InsertText(*layout_, {line.GetId(), 2}, crlf, 5, 0);
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"abx", u"y"})) << "one break, the bell dropped";
    EXPECT_TRUE(restrel::LineHasHardEnd(line));
    EXPECT_EQ(after, (restrel::ObjectOffset{chain_->lines[1]->GetId(), 1}));
    const char16_t lf[] = {10};
    static_cast<void>(restrel::InsertText(*layout_, {line.GetId(), 0}, lf, 1, restrel::kNewlineAsSpace));
    EXPECT_EQ(Texts()[0], u" abx");
    static_cast<void>(restrel::InsertText(*layout_, {line.GetId(), 0}, lf, 1, restrel::kNewlineDropped));
    EXPECT_EQ(Texts()[0], u" abx");
    EXPECT_EQ(restrel::InsertText(*layout_, {999, 0}, lf, 1, 0), (restrel::ObjectOffset{999, 0}))
        << "no line";
}

TEST_F(ChainFlowTest, TypingAtTheEndOfAFullBoxAddsALineOneStepDown) {
    chain_->sizeX = 100.0;
    TE_RECORD& line = *AddLine(u"");
    const std::u16string typed = u"ab cd ef gh";
    restrel::ObjectOffset at{line.GetId(), 0};
    for (char16_t c : typed) at = restrel::InsertText(*layout_, at, &c, 1, 0);
    ASSERT_EQ(chain_->lines.size(), 2u);
    EXPECT_EQ(Texts()[0] + Texts()[1], typed);
    EXPECT_NEAR(chain_->lines[1]->txBase - line.txBase, restrel::LineHeight(*layout_, line) + chain_->leading,
                1e-9);
    EXPECT_EQ(at.object, chain_->lines[1]->GetId());
    EXPECT_EQ(at.offset, int32_t(Texts()[1].size()));
}

} // namespace

namespace {

// Chains whose lines pull the words after them back, for the batched pull against the pull of one
// word at a time: lines of DejaVu Sans 40 ('|' at the end of a text: a hard end; an upper-case word
// in a second description of size 24), one step apart from (10, 60).
struct PullCase {
    const char* what;
    uint32_t kind; // enclosing type of the lines
    double width;  // of a box chain's box
    double x;      // of the lines
    uint8_t wrap = 1, grows = 1;
    double angle = 0.0;
    std::vector<std::u16string> lines;
    std::vector<restrel::TabStop> tabs = {}; // of the chain, none: its implicit left stops
};

std::vector<std::u16string> Repeated(const std::u16string& text, size_t n) {
    return std::vector<std::u16string>(n, text);
}

const PullCase kPullCases[] = {
    {"short words into a wide box",
     restrel::kBoxText,
     600,
     10,
     1,
     1,
     0.0,
     {u"the", u"quick brown", u"fox jumps over", u"the lazy dog and", u"more"}},
    {"kerning pairs and a second description",
     restrel::kBoxText,
     260,
     10,
     1,
     1,
     0.0,
     {u"AV", u"To Ta Ty", u"AVAVAV WAVE Yo", u"Wa LT yo", u"VA"}},
    {"a word broken over lines",
     restrel::kBoxText,
     200,
     10,
     1,
     1,
     0.0,
     {u"abcdefghij", u"klmnopqrstuvwxyz", u"abcdefghijklmnopq", u"rs tu", u"vw"}},
    {"empty lines between and a hard end",
     restrel::kBoxText,
     500,
     10,
     1,
     1,
     0.0,
     {u"one", u"", u"two three", u"", u"four|", u"five six"}},
    {"an empty line and a blank one take words",
     restrel::kBoxText,
     160,
     10,
     1,
     1,
     0.0,
     {u"", u"alpha beta gamma", u"  ", u"delta, epsilon. zeta"}},
    {"lines below a fixed box",
     restrel::kBoxText,
     400,
     10,
     1,
     0,
     0.0,
     {u"one", u"two three", u"four five", u"six"}},
    {"a free line at the safe area's right edge",
     restrel::kNormalText,
     0,
     560,
     1,
     1,
     0.0,
     {u"aa", u"bb cc", u"dd ee ff", u"g"}},
    {"free lines without word wrap join", restrel::kNormalText, 0, 10, 0, 1, 0.0, Repeated(u"ab cd ", 60)},
    {"a long line takes many batches", restrel::kBoxText, 100000, 10, 1, 1, 0.0,
     Repeated(u"the quick brown fox ", 80)},
    {"turned lines", restrel::kBoxText, 300, 10, 1, 1, 15.0, {u"one", u"two three four", u"five six seven"}},
    {"tabs take the word-by-word road", restrel::kBoxText, 400, 10, 1, 1, 0.0, {u"x\ty", u"z w", u"v\tu t"}},
    // A run after a centre stop moves left as it grows, so that one layout of the longer line puts a
    // shorter one's characters elsewhere than its own layout does: judged in one batch, the line took
    // words that overflow it.
    {"a run at a centre stop",
     restrel::kBoxText,
     300,
     10,
     1,
     1,
     0.0,
     {u"a\tb", u"cc dd ee", u"ff gg hh ii jj kk ll mm"},
     {{1, 200.0}}},
    // On a path a line overflows by its characters' places along it, which no box tells.
    {"lines on paths 300 long take the word-by-word road",
     restrel::kSplineText,
     0,
     10,
     1,
     1,
     0.0,
     {u"one", u"two three", u"four five six seven"}},
};

class PullingBack : public document_test::StartedModule {
protected:
    // A layout holding the case's chain; its chain.
    restrel::TextChain& Build(const PullCase& c) {
        LDLayout layout = Keep(LDCreateLayoutSized(720, 486, 1.0));
        layouts_.push_back(layout);
        const uint32_t large = document_test::DejaVuDescription(layout, 40.0);
        const uint32_t small = document_test::DejaVuDescription(layout, 24.0);
        const uint32_t style = layout->tables.defaultStyle;
        const int32_t key = restrel::CreateChain(*layout, 0, c.wrap);
        restrel::TextChain& chain = *restrel::FindChainOfObject(*layout, key);
        chain.positionX = 10;
        chain.positionY = 20;
        chain.sizeX = c.width;
        chain.sizeY = 60;
        chain.boxCanGrow = c.grows;
        chain.tabs = c.tabs;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            std::u16string text = c.lines[i];
            const bool hard = !text.empty() && text.back() == u'|';
            if (hard) text.pop_back();
            TE_RECORD* line = restrel::CreateTextObjectRecord(*layout, restrel::AllocateObjectId(*layout, 0));
            line->characters = document_test::Line(text, hard).characters;
            bool upper = false;
            for (TextCharacter& ch : line->characters) {
                if (ch.code == u' ' || ch.code == 0)
                    upper = false;
                else if (ch.code >= u'A' && ch.code <= u'Z')
                    upper = true;
                restrel::SetCharacterReferences(*layout, ch, style, upper && i % 2 == 1 ? small : large);
            }
            line->chainKey = key;
            line->enclosingType = c.kind;
            line->rotation = c.angle;
            line->XPos = c.x;
            line->txBase = 60.0 + 44.0 * double(i);
            if (c.kind == restrel::kSplineText) {
                // A straight path from the line's start, 300 pixels long on the screen.
                line->controlPoints.resize(2);
                line->controlPoints[1].point = {300.0 / layout->pSCREENAR, 0.0};
                line->size = {300.0 / layout->pSCREENAR, 1.0};
            }
            line->remeasure = 1;
            static_cast<void>(restrel::RemeasureTextObject(*layout, *line));
            chain.lines.push_back(line);
        }
        return chain;
    }
    // Everything of a line that pulling back may change: its records, flags and the place of each
    // character in its layout.
    static std::string State(LDLayout layout, TE_RECORD& line) {
        std::string s = std::to_string(line.GetId()) + " remeasure " + std::to_string(line.remeasure) +
                        " changed " + std::to_string(line.contentChanged) + " at";
        for (uint32_t i = 0; i < line.characters.size(); ++i) {
            char x[64];
            std::snprintf(x, sizeof x, " %u:%.17g", line.characters[i].code,
                          restrel::CharacterX(*layout, line, i, false));
            s += x;
        }
        return s;
    }
    std::vector<LDLayout> layouts_;
};

// Pulled in batches judged against one layout, every line of every case ends as it ends when each
// word is pulled and laid out on its own: the same records, flags and character places.
TEST_F(PullingBack, InBatchesMovesWhatWordByWordMoves) {
    for (const PullCase& c : kPullCases) {
        SCOPED_TRACE(c.what);
        restrel::TextChain& batched = Build(c);
        restrel::TextChain& single = Build(c);
        LDLayout a = layouts_[layouts_.size() - 2], b = layouts_.back();
        size_t moved = 0;
        for (size_t k = 0; k < batched.lines.size() && k < single.lines.size(); ++k) {
            const bool byBatch = restrel::PullBackWords(*a, batched, k);
            EXPECT_EQ(byBatch, restrel::PullBackWordByWord(*b, single, k)) << "line " << k;
            moved += byBatch ? 1 : 0;
            ASSERT_EQ(batched.lines.size(), single.lines.size());
            for (size_t j = 0; j < batched.lines.size(); ++j) {
                EXPECT_EQ(batched.lines[j]->characters, single.lines[j]->characters)
                    << "line " << k << ", " << j;
                EXPECT_EQ(State(a, *batched.lines[j]), State(b, *single.lines[j]))
                    << "line " << k << ", " << j;
            }
        }
        EXPECT_GT(moved, 0u) << "a case in which nothing moves";
    }
}

} // namespace
