// The per-line editor over the leadings of a chain's lines: which lines a refresh reads, which a commit
// writes, in how many document calls, and what the lines hold afterwards.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "title/editing/editors/PerLineEditor.h"
#include "title/editing/editors/tests/EditorTesting.h"

namespace per_line_tests {

using namespace editor_tests;
using Lumaret::Implementation::LineSpan;
using Lumaret::Implementation::PerLineDocument;
using Lumaret::Implementation::PerLineEditorImpl;

// The document calls the editor made: "get first count" and "set first count".
std::vector<std::string> calls;
std::string Call(const char* what, uint32_t first, uint32_t count) {
    return std::string(what) + " " + std::to_string(first) + " " + std::to_string(count);
}
// The document's result is passed on unchanged. For a successful read it is the number of lines,
// which lets the editor notice a refused span.
int32_t GetLeadings(LDLayout layout, uint32_t chain, uint32_t first, uint32_t count, double* leadings) {
    calls.push_back(Call("get", first, count));
    return LDGetLineLeadings(layout, chain, first, count, leadings);
}
int32_t SetLeadings(LDLayout layout, uint32_t chain, uint32_t first, uint32_t count, const double* leadings) {
    calls.push_back(Call("set", first, count));
    return LDSetLineLeadings(layout, chain, first, count, leadings);
}
const PerLineDocument kRecorded = {GetLeadings, SetLeadings};

// Each test starts with one chain of four lines, numbered 0 to 3. The editor reaches the document
// through the recording functions, while the fixture's own helpers call it directly and stay out
// of the list.
class PerLine : public StartedEditors {
protected:
    void SetUp() override {
        layout = LDCreateLayoutSized(720, 486, 1.0);
        ASSERT_NE(layout, nullptr);
        // Each character typed into a free line becomes a line of its own: a chain of four lines.
        const uint16_t first = LDCreateObject(layout, 0, 40, 300, 13);
        restrel::TextCaret caret{first, 0, 0, 0};
        const std::u16string text = u"abcd";
        ASSERT_NE(LDInsertText(layout, &caret, text.data(), uint32_t(text.size()), 0), 0);
        int32_t offset = 0;
        // The editor addresses lines by chain and not by object, so the chain's id is looked up
        // from the text object once the text is in.
        ASSERT_NE(LDResolveTextPosition(layout, first, 0, &chain, &offset), 0);
        std::vector<double> none(4, 0.0);
        // The other helpers and tests rely on exactly four lines, so the set-up stops here if the
        // text was split differently.
        ASSERT_EQ(LDGetLineLeadings(layout, chain, 0, 4, none.data()), 4) << "the chain has four lines";
        editor = std::make_unique<PerLineEditorImpl>(&state, &link, kRecorded);
        structure = editor->GetStructure();
        ASSERT_NE(structure, nullptr);
    }
    void TearDown() override {
        editor.reset();
        LDDestroyLayout(layout);
    }
    void Leadings(std::vector<double> values) {
        ASSERT_EQ(LDSetLineLeadings(layout, chain, 0, uint32_t(values.size()), values.data()),
                  int32_t(values.size()));
    }
    std::vector<double> Leadings() {
        std::vector<double> values(4, 0.0);
        EXPECT_EQ(LDGetLineLeadings(layout, chain, 0, 4, values.data()), 4);
        return values;
    }
    // Appending adds to the list, so the old spans are cleared first. The refresh is recorded, so
    // a test that wants only the commit's calls clears the list after this.
    void Target(std::vector<LineSpan> spans) {
        editor->ClearTargets();
        editor->AppendTargets(spans);
        ASSERT_TRUE(editor->Refresh(layout));
    }

    TestState state;
    TestReportLink link;
    LDLayout layout = nullptr;
    uint32_t chain = 0;
    std::unique_ptr<PerLineEditorImpl> editor;
    Lumaret::Structure* structure = nullptr;
};

TEST_F(PerLine, TheStructureHoldsOneRealKey) {
    int32_t type = 0;
    EXPECT_TRUE(structure->GetStructureType(&type));
    EXPECT_EQ(type, 68056);
    EXPECT_EQ(structure->GetType("leading"), Lumaret::ValueType::kReal);
    EXPECT_FALSE(editor->Refresh(nullptr));
    EXPECT_FALSE(editor->Commit(nullptr));
}

TEST_F(PerLine, ACaretInTheFirstLineReadsNothingAndCommitsLineZeroOnly) {
    Leadings({1.0, 2.0, 2.0, 2.0});
    calls.clear();
    const int32_t key = int32_t(chain);
    Target({{key, 0, 0}});
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(ReadReal(structure, "leading").code, 150);
    EXPECT_EQ(structure->SetReal("leading", 3.0), 150);
    // With a second span giving the key a value, the caret's span is written as line 0 alone.
    Target({{key, 0, 0}, {key, 2, 3}});
    EXPECT_EQ(ReadReal(structure, "leading").value, 2.0);
    ASSERT_EQ(structure->SetReal("leading", 3.0), 0);
    calls.clear();
    ASSERT_TRUE(editor->Commit(layout));
    EXPECT_EQ(calls, (std::vector<std::string>{"get 0 1", "set 0 1", "get 2 2", "set 2 2"}));
    EXPECT_EQ(Leadings(), (std::vector<double>{3.0, 2.0, 3.0, 3.0}));
}

TEST_F(PerLine, ASpanFromLineZeroMergesFromLineOneAndCommitsFromLineZero) {
    Leadings({7.0, 2.0, 2.0, 9.0});
    calls.clear();
    Target({{int32_t(chain), 0, 2}});
    EXPECT_EQ(calls, (std::vector<std::string>{"get 1 2"}));
    const RealRead read = ReadReal(structure, "leading");
    EXPECT_EQ(read.code, 0) << "line 0's 7.0 takes no part";
    EXPECT_EQ(read.value, 2.0);
    ASSERT_EQ(structure->SetReal("leading", 3.0), 0);
    calls.clear();
    ASSERT_TRUE(editor->Commit(layout));
    EXPECT_EQ(calls, (std::vector<std::string>{"get 0 3", "set 0 3"})) << "one set call for the span";
    EXPECT_EQ(Leadings(), (std::vector<double>{3.0, 3.0, 3.0, 9.0}));
}

// Leadings 2.0 and 4.0 read as mixed, 120, yet a relative change is accepted. The commit reads the
// lines before it writes, and can so add 1.0 to each line's own value: 3.0 and 5.0.
TEST_F(PerLine, DifferingLeadingsAreMovedEachFromItsOwnValue) {
    Leadings({0.0, 2.0, 4.0, 0.0});
    Target({{int32_t(chain), 1, 2}});
    EXPECT_EQ(ReadReal(structure, "leading").code, 120);
    ASSERT_EQ(structure->AddReal("leading", 1.0), 0);
    ASSERT_TRUE(editor->Commit(layout));
    EXPECT_EQ(Leadings(), (std::vector<double>{0.0, 3.0, 5.0, 0.0}));
}

// A commit touches the document only after a write to the key. A successful commit returns the
// editor to that idle state, so a repeated one does not even read.
TEST_F(PerLine, ACommitWithoutAWriteAndASecondCommitMakeNoCall) {
    Leadings({0.0, 2.0, 2.0, 2.0});
    Target({{int32_t(chain), 1, 3}});
    calls.clear();
    ASSERT_TRUE(editor->Commit(layout));
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(structure->SetReal("leading", 5.0), 0);
    ASSERT_TRUE(editor->Commit(layout));
    EXPECT_FALSE(calls.empty());
    calls.clear();
    ASSERT_TRUE(editor->Commit(layout));
    EXPECT_TRUE(calls.empty()) << "the flag was cleared by the first commit";
}

TEST_F(PerLine, TwoSpansOfOneChainAreReadAndWrittenInListOrder) {
    Leadings({0.0, 2.0, 2.0, 2.0});
    calls.clear();
    Target({{int32_t(chain), 3, 3}, {int32_t(chain), 1, 1}});
    EXPECT_EQ(calls, (std::vector<std::string>{"get 3 1", "get 1 1"}));
    ASSERT_EQ(structure->SetReal("leading", 4.0), 0);
    calls.clear();
    ASSERT_TRUE(editor->Commit(layout));
    EXPECT_EQ(calls, (std::vector<std::string>{"get 3 1", "set 3 1", "get 1 1", "set 1 1"}));
    EXPECT_EQ(Leadings(), (std::vector<double>{0.0, 4.0, 2.0, 4.0}));
}

TEST_F(PerLine, SpansPastTheChainsEndOrWithoutLinesAreSkipped) {
    Leadings({0.0, 2.0, 2.0, 2.0});
    calls.clear();
    // Past the end (refused by the document), reversed, and one whose count no chain can hold.
    Target({{int32_t(chain), 2, 9},
            {int32_t(chain), 3, 1},
            {int32_t(chain), 1, 0x7FFFFFFF},
            {int32_t(chain), 1, 1}});
    EXPECT_EQ(calls, (std::vector<std::string>{"get 2 8", "get 1 1"}));
    EXPECT_EQ(ReadReal(structure, "leading").code, 0);
    ASSERT_EQ(structure->SetReal("leading", 6.0), 0);
    calls.clear();
    ASSERT_TRUE(editor->Commit(layout));
    // The refused span is tried again on commit, but without a successful read no set follows. The
    // later span is still written, and the commit as a whole returns true.
    EXPECT_EQ(calls, (std::vector<std::string>{"get 2 8", "get 1 1", "set 1 1"}));
    EXPECT_EQ(Leadings(), (std::vector<double>{0.0, 6.0, 2.0, 2.0}));
}

// The result of SetReal is not checked, so the key may refuse the value or take it. What must hold
// is that the commit succeeds and no set call is made; reads are allowed.
TEST_F(PerLine, AWrittenValueWithoutANumberNeverReachesTheLines) {
    Leadings({0.0, 2.0, 2.0, 2.0});
    Target({{int32_t(chain), 1, 3}});
    structure->SetReal("leading", std::numeric_limits<double>::quiet_NaN());
    calls.clear();
    ASSERT_TRUE(editor->Commit(layout));
    for (const std::string& call : calls) EXPECT_NE(call.rfind("set", 0), 0u) << call;
    EXPECT_EQ(Leadings(), (std::vector<double>{0.0, 2.0, 2.0, 2.0}));
}

} // namespace per_line_tests
