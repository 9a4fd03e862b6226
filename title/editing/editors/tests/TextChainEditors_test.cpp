// The per-character attribute and text chain editors: which characters a refresh merges and a commit
// writes, which chain properties come from which kind of text, the chain's text as "contents" within
// the editor's capacity, and the rows of the chain defaults.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "title/editing/editors/TextChainEditors.h"
#include "title/editing/editors/tests/EditorTesting.h"

namespace text_chain_tests {

using namespace editor_tests;
using Lumaret::Implementation::CharacterSpan;
using Lumaret::Implementation::PerCharacterAttributesImpl;
using Lumaret::Implementation::PerCharacterDocument;
using Lumaret::Implementation::TextChainEditorImpl;

// A document of the test's own: per chain key, each character's post-kerning, baseline shift and
// end-of-line flag; the calls made, and how many more characters a read claims than it was asked for.
struct Characters {
    // The three vectors run in parallel, one entry to a character. The fake calls check their
    // index against post alone, so all three must have the same length.
    std::vector<double> post, shift;
    std::vector<int32_t> ends;
};
// The fake document is a pair of plain functions with no object to carry data, so its state lives
// at namespace scope. SetUp has to empty it, or one test would see another's characters and calls.
std::map<uint32_t, Characters> chains;
std::vector<std::string> calls;
int32_t overclaim = 0;

int32_t GetAttributes(LDLayout, uint32_t chain, int32_t offset, int32_t count, double*, double* post,
                      double* shift, int32_t*, int32_t* ends) {
    // The call is logged with the offset and count as asked, before any limit is applied. The
    // tests can thus check the request itself.
    calls.push_back("get " + std::to_string(offset) + " " + std::to_string(count));
    const Characters& c = chains[chain];
    int32_t m = 0;
    // Copying stops at the chain's end, so asking for 4 characters from offset 4 of a chain of six
    // fills 2. An unknown key gives an empty chain and fills none.
    for (; m < count && size_t(offset + m) < c.post.size(); ++m) {
        post[m] = c.post[size_t(offset + m)];
        shift[m] = c.shift[size_t(offset + m)];
        ends[m] = c.ends[size_t(offset + m)];
    }
    // Only m entries were filled, whatever the answer says. With overclaim at 1000, a request for
    // 3 fills 3 and answers 1003.
    return m + overclaim;
}
int32_t SetAttributes(LDLayout, uint32_t chain, int32_t offset, int32_t count, const double*,
                      const double* post, const double* shift, const int32_t*) {
    calls.push_back("set " + std::to_string(offset) + " " + std::to_string(count));
    Characters& c = chains[chain];
    for (int32_t i = 0; i < count && size_t(offset + i) < c.post.size(); ++i) {
        c.post[size_t(offset + i)] = post[i];
        c.shift[size_t(offset + i)] = shift[i];
    }
    // The answer is the count asked for, even if the chain ended sooner and fewer characters were
    // stored.
    return count;
}
const PerCharacterDocument kFake = {GetAttributes, SetAttributes};

class PerCharacter : public StartedEditors {
protected:
    void SetUp() override {
        layout = LDCreateLayoutSized(720, 486, 1.0);
        chains.clear();
        calls.clear();
        overclaim = 0;
        // Chain 7: six characters, post-kerning 0.1 times the index, shift 2, the fourth ending a line.
        Characters& c = chains[7];
        for (int i = 0; i < 6; ++i) {
            c.post.push_back(0.25);
            c.shift.push_back(2.0);
            c.ends.push_back(i == 3 ? 1 : 0);
        }
        // The six characters now have post-kerning 0.25, 0.25, 0.25, 9.0, 0.5, 0.25 and shift 2.0
        // but for -4.0 at index 3. The line end at index 3 has values found nowhere else, so any
        // leak of them into a merge shows at once.
        c.post[4] = 0.5;
        c.post[3] = 9.0;
        c.shift[3] = -4.0;
        // Passing kFake sends the editor's reads and writes to the functions above. Built without
        // it, as in the last test of this fixture, the editor works on the document library.
        editor = std::make_unique<PerCharacterAttributesImpl>(&state, &link, kFake);
        structure = editor->GetStructure();
    }
    void TearDown() override {
        // The editor goes before the layout it was refreshed from.
        editor.reset();
        LDDestroyLayout(layout);
    }
    void Target(std::vector<CharacterSpan> spans) {
        // Targets are spans of chain key, first character and count, and a count of 0 stands for a
        // caret. Setting them shows nothing by itself; the refresh fills the keys.
        editor->SetTargets(spans);
        ASSERT_TRUE(editor->Refresh(layout));
    }

    TestState state;
    TestReportLink link;
    LDLayout layout = nullptr;
    std::unique_ptr<PerCharacterAttributesImpl> editor;
    Lumaret::Structure* structure = nullptr;
};

TEST_F(PerCharacter, CaretsShowTheCharacterBeforeThemAndCommitNothing) {
    int32_t type = 0;
    EXPECT_TRUE(structure->GetStructureType(&type));
    EXPECT_EQ(type, 67806);
    Target({{7, 0, 0}});
    EXPECT_TRUE(calls.empty()) << "a caret at 0 adds nothing";
    // With no character merged the key has no value to give and answers 150. Values that differ
    // answer 120 instead.
    EXPECT_EQ(ReadReal(structure, "kerning").code, 150);
    // A caret at 5 stands after character 4, so one character is read from offset 4 and its 0.5 is
    // shown.
    Target({{7, 5, 0}});
    EXPECT_EQ(calls, (std::vector<std::string>{"get 4 1"}));
    EXPECT_EQ(ReadReal(structure, "kerning").value, 0.5);
    EXPECT_EQ(ReadReal(structure, "baseline shift").value, 2.0);
    ASSERT_EQ(structure->SetReal("kerning", 1.0), 0);
    // The refresh has logged its read already. Clearing the log leaves just what the commit does,
    // which for a caret must be nothing, even though a key was written.
    calls.clear();
    ASSERT_TRUE(editor->Commit(layout));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(chains[7].post[4], 0.5);
}

TEST_F(PerCharacter, EndOfLineCharactersNeitherMergeNorChangeButAreWrittenBack) {
    Target({{7, 2, 2}});
    EXPECT_EQ(ReadReal(structure, "kerning").value, 0.25) << "the line end's 9.0 takes no part";
    EXPECT_EQ(ReadReal(structure, "baseline shift").value, 2.0);
    ASSERT_EQ(structure->SetReal("baseline shift", 3.0), 0);
    calls.clear();
    ASSERT_TRUE(editor->Commit(layout));
    // The commit reads the span afresh and then writes it back as one block. The line end at index
    // 3 lies inside that block, so its own -4.0 and 9.0 have to be put back unchanged while index
    // 2 takes the new shift of 3.0.
    EXPECT_EQ(calls, (std::vector<std::string>{"get 2 2", "set 2 2"}));
    EXPECT_EQ(chains[7].shift, (std::vector<double>{2.0, 2.0, 3.0, -4.0, 2.0, 2.0}));
    EXPECT_EQ(chains[7].post[3], 9.0);
}

TEST_F(PerCharacter, KerningDifferingByAHalfIsRelativeAndMovesEachOwnValue) {
    // Two spans of one character each, with kerning 0.25 and 0.5. The values differ, so kerning is
    // mixed, while the shift is 2.0 in both and shows as a plain value.
    Target({{7, 0, 1}, {7, 4, 1}});
    EXPECT_EQ(ReadReal(structure, "kerning").code, 120);
    EXPECT_EQ(ReadReal(structure, "baseline shift").value, 2.0);
    ASSERT_EQ(structure->AddReal("kerning", 0.25), 0);
    // The addition and the factor are kept in order and applied to each character's own value.
    // That gives (0.25 + 0.25) x 2 = 1.0 for character 0 and (0.5 + 0.25) x 2 = 1.5 for character
    // 4.
    ASSERT_EQ(structure->MultiplyReal("kerning", 2.0), 0);
    ASSERT_TRUE(editor->Commit(layout));
    EXPECT_DOUBLE_EQ(chains[7].post[0], 1.0) << "0.5 + 2 x 0.25";
    EXPECT_DOUBLE_EQ(chains[7].post[4], 1.5) << "0.5 + 2 x 0.5";
    // Character 1 lies between the spans and belongs to neither, so it keeps its 0.25.
    EXPECT_EQ(chains[7].post[1], 0.25);
}

TEST_F(PerCharacter, AnAnswerBeyondTheRequestIsHeldToTheBuffer) {
    // Every read now claims 1000 characters more than it filled. An editor that took the answer as
    // its loop limit would run past its buffers.
    overclaim = 1000;
    Target({{7, 0, 3}});
    EXPECT_EQ(ReadReal(structure, "kerning").value, 0.25);
    ASSERT_EQ(structure->SetReal("kerning", 0.75), 0);
    calls.clear();
    ASSERT_TRUE(editor->Commit(layout));
    // The count written is 3, the number asked for, and not the 1003 that the read answered.
    EXPECT_EQ(calls, (std::vector<std::string>{"get 0 3", "set 0 3"}));
    EXPECT_EQ(chains[7].post, (std::vector<double>{0.75, 0.75, 0.75, 9.0, 0.5, 0.25}));
}

TEST_F(PerCharacter, TheDocumentLibrarysCharactersAreMovedOnTheRealRoad) {
    PerCharacterAttributesImpl real(&state, &link);
    const uint16_t id = LDCreateObject(layout, 0, 40, 100, 100);
    restrel::TextCaret caret{id, 0, 0, 0};
    const std::u16string text = u"abc";
    ASSERT_NE(LDInsertText(layout, &caret, text.data(), 3, 0), 0);
    uint32_t chain = 0;
    int32_t offset = 0;
    // The attribute calls want a chain and an offset within it, so the object's position 0 is
    // turned into that pair first.
    ASSERT_NE(LDResolveTextPosition(layout, id, 0, &chain, &offset), 0);
    const double post[3] = {1.0, 2.0, 3.0}, shift[3] = {0.0, 0.0, 0.0};
    // Null stands for the attributes this call leaves alone. The answer is the number of
    // characters set, so 3 means the whole text was reached.
    ASSERT_EQ(LDSetCharAttributes(layout, chain, 0, 3, nullptr, post, shift, nullptr), 3);
    real.SetTargets({{chain, 0, 3}});
    ASSERT_TRUE(real.Refresh(layout));
    EXPECT_EQ(ReadReal(real.GetStructure(), "kerning").code, 120);
    ASSERT_EQ(real.GetStructure()->AddReal("kerning", 0.5), 0);
    ASSERT_TRUE(real.Commit(layout));
    double read[3] = {};
    ASSERT_EQ(LDGetCharAttributes(layout, chain, 0, 3, nullptr, read, nullptr, nullptr, nullptr), 3);
    // Exact comparison holds here because 1.5, 2.5 and 3.5, like the 0.5 added, have exact binary
    // forms.
    EXPECT_EQ(std::vector<double>(read, read + 3), (std::vector<double>{1.5, 2.5, 3.5}));
}

// ---- text chains over the document library ----

class TextChains : public StartedEditors {
protected:
    void SetUp() override {
        layout = LDCreateLayoutSized(720, 486, 1.0);
        ASSERT_NE(layout, nullptr);
        // False selects the form for chains of a layout. The test of the defaults row passes true
        // and the row's number instead.
        editor = std::make_unique<TextChainEditorImpl>(&state, &link, false, 0);
        structure = editor->GetStructure();
        ASSERT_NE(structure, nullptr);
    }
    void TearDown() override {
        editor.reset();
        LDDestroyLayout(layout);
    }
    // A text object of the kind (13 plain, 100 a box) holding the text; its chain key.
    int32_t Chain(uint32_t kind, const std::u16string& text, uint16_t* object = nullptr) {
        // The counter moves each new object 40 further down, so objects made in one test do not
        // share a place.
        const uint16_t id = LDCreateObject(layout, 0, 40, 60 + 40.0 * made++, kind);
        EXPECT_NE(id, 0);
        if (object != nullptr) *object = id;
        if (!text.empty()) {
            restrel::TextCaret caret{id, 0, 0, 0};
            EXPECT_NE(LDInsertText(layout, &caret, text.data(), uint32_t(text.size()), 0), 0);
        }
        // The result is the chain's key. A test that needs the object's own id takes it through
        // the last parameter.
        return LDGetChainKey(layout, id);
    }
    std::u16string Text(int32_t chain) {
        const uint32_t first = Lumaret::Implementation::FindChainEnds(layout, chain).first;
        // The first call, with no buffer, gives the length to allocate and the second fills it.
        // The text is then cut at the first null character, so a terminator counted in the length
        // does not end up in the comparison.
        std::u16string text(size_t(LDGetChainText(layout, first, nullptr, 0)), u'\0');
        LDGetChainText(layout, first, text.data(), uint32_t(text.size()));
        return text.substr(0, text.find(u'\0'));
    }
    std::u16string Contents(int32_t* code) {
        // Room for 2048 characters and their terminator, which is as much as the editor shows.
        char16_t buffer[2049] = {};
        *code = static_cast<Lumaret::KeyAccess::Read::WString*>(structure)->Get("contents", buffer, 2049);
        return buffer;
    }
    restrel::ChainProperty Properties(int32_t chain) {
        restrel::ChainProperty p{};
        // The version is filled in before the call, in a record that is otherwise zero.
        p.version = 8;
        EXPECT_NE(LDGetChainProperties(layout, chain, &p), 0);
        return p;
    }
    void SetProperties(int32_t chain, int32_t wrap, int32_t lockedX, int32_t lockedY, int32_t grow) {
        // The current record is read first and then changed, so properties not named here go back
        // as they were.
        restrel::ChainProperty p = Properties(chain);
        p.wordWrap = wrap;
        p.lockedLinesX = lockedX;
        p.lockedLinesY = lockedY;
        p.boxCanGrow = grow;
        p.boxGiven = 0;
        ASSERT_NE(LDSetChainProperties(layout, chain, &p), 0);
    }
    bool Boolean(const char* key, int32_t* code) {
        // False is also what a failed read would leave here, so a caller expecting false has to
        // check the code as well.
        bool value = false;
        *code = structure->GetBoolean(key, &value);
        return value;
    }

    TestState state;
    TestReportLink link;
    LDLayout layout = nullptr;
    int made = 0;
    std::unique_ptr<TextChainEditorImpl> editor;
    Lumaret::Structure* structure = nullptr;
};

TEST_F(TextChains, APlainObjectAndABoxEachGiveTheirOwnKeysAndCommitTheSameFour) {
    const int32_t plain = Chain(13, u"p");
    const int32_t box = Chain(100, u"b");
    int32_t type = -1;
    ASSERT_NE(LDGetChainEnclosingType(layout, plain, &type), 0);
    ASSERT_EQ(type, 0);
    ASSERT_NE(LDGetChainEnclosingType(layout, box, &type), 0);
    ASSERT_EQ(type, 1);
    // The two chains are given opposite values in all four flags. If a key were merged from both,
    // it would answer 120, so a code of 0 shows that one kind alone supplied it.
    SetProperties(plain, 1, 1, 0, 0);
    SetProperties(box, 0, 0, 1, 1);
    // One-line chains keep the leading but answer that nothing was restacked.
    LDSetChainLeading(layout, plain, 1.5);
    LDSetChainLeading(layout, box, 1.5);
    editor->SetTargets({plain, box});
    ASSERT_TRUE(editor->Refresh(layout));
    int32_t code = -1;
    // Word wrap and both line locks show the plain object's 1, 1, 0. Box growth shows the box's 1,
    // although the plain object was given 0.
    EXPECT_TRUE(Boolean("word wrap", &code));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(Boolean("locked lines horizontal", &code));
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(Boolean("locked lines vertical", &code));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(Boolean("box can grow", &code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadReal(structure, "leading").value, 1.5);
    // No key was written since the refresh, yet the commit stores what is shown in both chains.
    // The box's wrap and locks thus turn from 0, 0, 1 into 1, 1, 0.
    ASSERT_TRUE(editor->Commit(layout));
    for (const int32_t chain : {plain, box}) {
        const restrel::ChainProperty p = Properties(chain);
        EXPECT_EQ(p.wordWrap, 1);
        EXPECT_EQ(p.lockedLinesX, 1);
        EXPECT_EQ(p.lockedLinesY, 0);
    }
    // Only a box keeps whether it can grow.
    EXPECT_EQ(Properties(box).boxCanGrow, 1);
}

TEST_F(TextChains, ContentsShowAtMost2048CharactersAndALongerChainIsMixed) {
    // Block chains (200) take a long text quickly.
    const int32_t fits = Chain(200, std::u16string(2049, u'a'));
    // This pins the boundary from both sides: a chain of 2049 characters still answers 0 and shows
    // its first 2048, and one more character makes the contents mixed.
    editor->SetTargets({fits});
    ASSERT_TRUE(editor->Refresh(layout));
    int32_t code = -1;
    const std::u16string shown = Contents(&code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(shown, std::u16string(2048, u'a'));
    const int32_t longer = Chain(200, std::u16string(2050, u'a'));
    editor->SetTargets({longer});
    ASSERT_TRUE(editor->Refresh(layout));
    Contents(&code);
    EXPECT_EQ(code, 120);
}

TEST_F(TextChains, ContentsWrittenForThreeObjectsReplaceEachChainsWholeText) {
    // One text is longer than the nine characters of the new words and two are shorter. The write
    // therefore has to cut one chain without leaving a tail and lengthen the others.
    const std::vector<int32_t> keys = {Chain(100, u"first"), Chain(100, u"second one"), Chain(13, u"x")};
    editor->SetTargets(keys);
    ASSERT_TRUE(editor->Refresh(layout));
    int32_t code = -1;
    Contents(&code);
    EXPECT_EQ(code, 120);
    ASSERT_EQ(static_cast<Lumaret::KeyAccess::Write::WString*>(structure)->Set("contents", u"new words"), 0);
    ASSERT_TRUE(editor->Commit(layout));
    for (const int32_t key : keys) EXPECT_EQ(Text(key), u"new words") << key;
}

TEST_F(TextChains, TheTextIsReadThroughTheChainsFirstObjectNotItsKey) {
    // A free line gives each typed character a line of its own; with the first line deleted the
    // chain's key names no object of the layout.
    uint16_t first = 0;
    const int32_t key = Chain(13, u"hello", &first);
    ASSERT_NE(LDDeleteObject(layout, first), 0);
    // A key that happened to equal a living object's id would let a read by key succeed, and the
    // test would then prove nothing.
    ASSERT_EQ(LDIsTextObject(layout, uint32_t(key)), 0)
        << "the fixture needs a key apart from every object id";
    // The chain itself lives on after the deletion and still has a first object. The text is read
    // through that object, which gives the remaining four letters.
    ASSERT_NE(Lumaret::Implementation::FindChainEnds(layout, key).first, 0u);
    editor->SetTargets({key});
    ASSERT_TRUE(editor->Refresh(layout));
    int32_t code = -1;
    EXPECT_EQ(Contents(&code), u"ello");
    EXPECT_EQ(code, 0);
}

// Row 6 keeps leading, word wrap and box growth of the six (the document drops the others).
TEST_F(TextChains, TheSplineDefaultsRowShowsTwoKeysAndWritesTheOthersBack) {
    TextChainEditorImpl row6(&state, &link, true, 6);
    restrel::TextChainDefaults row{};
    // The row is read before it is changed, so fields not set below keep what the document has.
    LDGetChainDefaults(layout, 6, &row);
    row.leading = 1.25;
    row.wordWrap = 0;
    row.lockedLinesX = 1;
    row.lockedLinesY = 1;
    row.boxCanGrow = 1;
    row.Alignment = 2;
    LDSetChainDefaults(layout, 6, &row);
    ASSERT_TRUE(row6.Refresh(layout));
    Lumaret::Structure* keys = row6.GetStructure();
    EXPECT_EQ(keys->GetType("word wrap"), Lumaret::ValueType::kBoolean);
    EXPECT_EQ(keys->GetType("leading"), Lumaret::ValueType::kReal);
    // GetType answers -1 for a key the structure does not have. Box growth is absent here even
    // though the row itself stores it.
    EXPECT_EQ(keys->GetType("alignment"), -1);
    EXPECT_EQ(keys->GetType("box can grow"), -1);
    EXPECT_EQ(ReadReal(keys, "leading").value, 1.25);
    // Word wrap is the one key written. The leading of 1.25 and the hidden box growth of 1 must
    // then survive the commit, which replaces the whole row.
    ASSERT_EQ(keys->SetBoolean("word wrap", true), 0);
    ASSERT_TRUE(row6.Commit(layout));
    restrel::TextChainDefaults after{};
    LDGetChainDefaults(layout, 6, &after);
    EXPECT_EQ(after.wordWrap, 1);
    EXPECT_EQ(after.leading, 1.25);
    EXPECT_EQ(after.boxCanGrow, 1);
}

TEST_F(TextChains, TheFormsHaveTheirKeyTablesAndNoOtherRowIsMade) {
    // Row 1 has no form, so the factory gives null. Rows 0, 2 and 4 are made below, and their key
    // tables differ in the locks and box growth.
    EXPECT_EQ(Lumaret::Implementation::CreateTextChainDefaultsEditor(&state, &link, 1), nullptr);
    const std::vector<std::pair<int32_t, std::vector<const char*>>> forms = {
        {0, {"word wrap", "leading", "locked lines horizontal", "locked lines vertical", "alignment"}},
        {2, {"word wrap", "leading", "box can grow", "alignment"}},
        {4, {"word wrap", "leading", "alignment"}},
    };
    for (const auto& [row, names] : forms) {
        // The factory's result is owned by the caller, so a smart pointer takes it and frees each
        // form at the end of its turn.
        std::unique_ptr<Lumaret::Implementation::TextChainEditor> form(
            Lumaret::Implementation::CreateTextChainDefaultsEditor(&state, &link, row));
        ASSERT_NE(form, nullptr);
        for (const char* name : names) EXPECT_NE(form->GetStructure()->GetType(name), -1) << row << name;
        EXPECT_EQ(form->GetStructure()->GetType("contents"), -1);
    }
    // The editor for real chains is the other way round from these three forms: it has the
    // contents and lacks the alignment.
    EXPECT_EQ(structure->GetType("contents"), Lumaret::ValueType::kWString);
    EXPECT_EQ(structure->GetType("alignment"), -1);
}

} // namespace text_chain_tests
