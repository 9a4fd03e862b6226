// The editor set of a real editing state over a layout: its group structures, what a whole refresh
// and a selection change report, the deferred refresh, and the commit that the state's flush runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "title/document/tests/LayoutXmlTesting.h"
#include "title/editing/LayoutRecState.h"
#include "title/editing/StyleLayering.h"
#include "title/editing/editors/BackgroundEditor.h"
#include "title/editing/editors/StyleStructures.h"
#include "title/editing/editors/TypeEditors.h"
#include "title/editing/editors/tests/EditorTesting.h"
#include "title/framework/ScopedLocks.h"
#include "title/layout/LayoutRec.h"
#include "title/layout/LayoutRenderer.h"
#include "title/layout/tests/LayoutTesting.h"

namespace {

using namespace editor_tests;

using Lumaret::Implementation::CharacterSpan;
using Lumaret::Implementation::TextAttributesState;
using Lumaret::Implementation::WriteLock;

// A state whose change reports go to a recording master; the commits are counted.
class RecordedState final : public LayoutRecStateImpl {
public:
    Lumaret::Implementation::ObservationMaster* GetObservationMaster() override { return &master; }
    void CommitEditors() override {
        // The link flag is noted before the base commit runs, because it is cleared by the time
        // that commit ends. inCommit stays true in between, so a listener can tell a report raised
        // by the commit from a later one.
        ++commits;
        linkAtCommit = LinkRequested();
        inCommit = true;
        TextAttributesState::CommitEditors();
        inCommit = false;
    }
    // While held, the state's selection handler leaves the deferred refresh pending.
    void RunDeferredRefresh() override {
        // A held call is dropped, not queued: a test that lifts the hold has to call this again
        // itself.
        if (!holdDeferred) TextAttributesState::RunDeferredRefresh();
    }
    RecordingMaster master;
    int commits = 0;
    bool linkAtCommit = false;
    bool inCommit = false;
    bool holdDeferred = false;
};

// The order counts, since the tests compare this list with the marks as a sequence. The background
// and the two style paths are marked separately and are not part of it.
const std::vector<std::string> kAllGroups = {"actions",
                                             "text and graphics attributes/render group",
                                             "text and graphics attributes/logo data",
                                             "text and graphics attributes/placement",
                                             "text attributes/text object properties",
                                             "text attributes/per line attributes",
                                             "text attributes/text chain attributes",
                                             "text attributes/selection",
                                             "text attributes/per character attributes",
                                             "graphics attributes/graphic properties",
                                             "default attributes",
                                             "multiple object position",
                                             "layout properties",
                                             "control point attributes"};

// A real state over a real layout. Tests change the selection or write keys under a write lock;
// leaving the outermost lock lets the state flush, and then the marks, the commit count and the
// document are checked.
class EditorSet : public StartedEditors {
protected:
    void SetUp() override {
        layout_ = Lumaret::Implementation::CreateLayoutRec(720, 486, 1.0, 0);
        ASSERT_NE(layout_, nullptr);
        doc_ = layout_->GetLayoutRec();
        // Held as a plain pointer because the state is reference counted: TearDown gives the
        // reference back and nothing deletes it directly.
        state_ = new RecordedState;
        ASSERT_TRUE(state_->InitialiseState());
        ASSERT_TRUE(state_->SetEditedLayout(layout_));
        // Attaching the layout may already have marked paths, so the list is emptied and a test
        // finds only its own marks.
        state_->master.marked.clear();
    }
    void TearDown() override {
        // Waiting tasks run while the state still exists. After its release the queue is run once
        // more for tasks the release may have left, and only then does the layout go.
        GetLumaretEnvironment()->FlushDeferredTasks();
        static_cast<Lumaret::ReferenceCount*>(state_)->Release();
        GetLumaretEnvironment()->FlushDeferredTasks();
        layout_->Release();
    }
    Lumaret::ThreadSafety* Lock() { return static_cast<Lumaret::ThreadSafety*>(state_); }
    std::vector<std::string> Tail(size_t count) {
        const std::vector<std::string>& marked = state_->master.marked;
        // With fewer marks than asked for, the whole list is returned, so a comparison fails on
        // its length instead of reading before the start.
        if (marked.size() < count) return marked;
        return {marked.end() - static_cast<std::ptrdiff_t>(count), marked.end()};
    }
    // A graphic rectangle at x.
    uint16_t Box(double x) {
        // The same kind of object also takes text: the targeting tests insert "ab" into one. The
        // id is narrowed to the 16 bits the selection calls take.
        const uint32_t id = LDCreateObject(doc_, 0, x, 40.0, 100);
        EXPECT_NE(id, 0u);
        return static_cast<uint16_t>(id);
    }

    Lumaret::Implementation::LayoutRecInterface* layout_ = nullptr;
    LDLayout doc_ = nullptr;
    RecordedState* state_ = nullptr;
};

int32_t TypeOf(Lumaret::Structure* structure) {
    // A null structure and one that does not answer both give -1, which no expected type equals.
    int32_t type = 0;
    return structure != nullptr && structure->GetStructureType(&type) ? type : -1;
}

// For each group the type is compared first, then each key's kind and the type of the child behind
// it. Several keys may share a type: the four chain defaults have the same 67816 as the "text
// chain attributes".
TEST_F(EditorSet, TheGroupsHoldTheirEditorsStructuresInOrder) {
    // Each key with the structure type of the editor behind it (0: a structure set, not checked here).
    struct Row {
        Lumaret::Structure* group;
        int32_t type;
        std::vector<std::pair<std::string, int32_t>> keys;
    };
    auto attribute = [&](TextAttributesState::Attribute a) { return state_->GetAttributeStructure(a); };
    const Row rows[] = {
        {attribute(TextAttributesState::kTextAttributes),
         65546,
         {{"text specification", 0},
          {"per character attributes", 67806},
          {"text chain attributes", 67816},
          {"text object properties", 67856},
          {"selection", 67876},
          {"per line attributes", 68056}}},
        {attribute(TextAttributesState::kGraphicsAttributes), 65556, {{"graphic properties", 0}}},
        {attribute(TextAttributesState::kTextAndGraphicsAttributes),
         65576,
         {{"style data", 0},
          {"placement", 0},
          {"render group", 67826},
          {"logo data", 67896},
          {"spline control points", 68076}}},
        {state_->ChainDefaultsGroup(),
         68016,
         {{"normal text chain defaults", 67816},
          {"text in a box chain defaults", 67816},
          {"block text chain defaults", 67816},
          {"text on a spline chain defaults", 67816}}},
        {attribute(TextAttributesState::kDefaultAttributes),
         67886,
         {{"style data", 0},
          {"text specification", 0},
          {"text chain defaults", 68016},
          {"graphic object defaults", 0}}},
    };
    for (const Row& row : rows) {
        ASSERT_NE(row.group, nullptr);
        EXPECT_EQ(TypeOf(row.group), row.type);
        std::vector<std::string> names;
        for (const auto& [key, type] : row.keys) {
            names.push_back(key);
            EXPECT_EQ(row.group->GetType(key.c_str()), Lumaret::ValueType::kStructure) << key;
            Lumaret::Structure* const child = ChildStructure(row.group, key.c_str());
            ASSERT_NE(child, nullptr) << key;
            if (type != 0) {
                EXPECT_EQ(TypeOf(child), type) << key;
            }
        }
        // Comparing the whole list of names catches an extra, missing or swapped key, which the
        // lookups by key above would not.
        EXPECT_EQ(structure_testing::KeyNames(static_cast<Lumaret::ReadOnlyStructure*>(row.group)), names)
            << row.type;
    }
    EXPECT_EQ(TypeOf(attribute(TextAttributesState::kControlPointAttributes)), 67866)
        << "the control point editor's own structure";
    EXPECT_EQ(state_->GetAttributeStructure(TextAttributesState::kBackground),
              state_->Background()->GetStructure());
}

// Both ends of the recorded sequence are checked: the first five marks come from the retargeting
// and the refreshes it leads to, and the last sixteen are the fourteen groups followed by the two
// style paths. With nothing selected the target lists must be empty.
TEST_F(EditorSet, AWholeRefreshReportsEveryGroupThenTheTwoStylePaths) {
    state_->RefreshAllEditors();
    std::vector<std::string> expected = kAllGroups;
    expected.push_back("text and graphics attributes/style data");
    expected.push_back("text attributes/text specification");
    EXPECT_EQ(Tail(expected.size()), expected);
    // The retargeting gives the control point list its objects (which it answers true to), then the tabs,
    // the action areas and the background are refreshed.
    const std::vector<std::string> head = {"text and graphics attributes/spline control points",
                                           "text attributes/text object properties/tabs", "action areas",
                                           "background", "background"};
    // Guards the range below, which reads five elements from the start.
    ASSERT_GE(state_->master.marked.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(state_->master.marked.begin(), state_->master.marked.begin() + 5),
              head);
    // Nothing selected: no editor that follows the selection has a target.
    const Lumaret::Implementation::EditorTargetLists& targets = state_->EditorTargets();
    EXPECT_TRUE(targets.characterSpans.empty());
    EXPECT_TRUE(targets.lineSpans.empty());
    EXPECT_TRUE(targets.chains.empty());
    EXPECT_TRUE(targets.textObjects.empty());
    EXPECT_TRUE(targets.graphicObjects.empty());
    EXPECT_TRUE(targets.renderGroups.empty());
    EXPECT_TRUE(targets.logos.empty());
    EXPECT_TRUE(targets.controlPoints.empty());
}

TEST_F(EditorSet, EqualOldAndNewChangeNothing) {
    const uint16_t ids[] = {1};
    // Two equal pointers mean that nothing changed, and the handler returns without a mark; the
    // calls in the next test pass ids and ids + 1. The qualified name calls the handler directly,
    // with no selection made.
    state_->TextAttributesState::OnSelectionChanged(ids, ids);
    EXPECT_TRUE(state_->master.marked.empty());
}

// Goes through both ways a change can take: with the deferred flag set the handler leaves
// everything to the pending refresh, and with the flag clear it refreshes within the call.
TEST_F(EditorSet, ASelectionChangeWaitsForTheDeferredRefresh) {
    const uint16_t box = Box(50.0);
    // Must be set before the selection, since the refresh could otherwise run as soon as the lock
    // is released and clear the flag.
    state_->holdDeferred = true;
    {
        const WriteLock lock(Lock());
        ASSERT_TRUE(state_->SelectObject(box));
    }
    ASSERT_TRUE(state_->RefreshDeferred()) << "the selection's observer set the flag";
    // The selection may have left marks, so the list is emptied and the check after the direct
    // call speaks for that call alone.
    state_->master.marked.clear();
    const uint16_t ids[] = {box};
    state_->TextAttributesState::OnSelectionChanged(ids, ids + 1);
    EXPECT_TRUE(state_->master.marked.empty());
    state_->holdDeferred = false;
    // Called by hand, because the run that the selection asked for was dropped while the hold was
    // on.
    state_->RunDeferredRefresh();
    EXPECT_FALSE(state_->RefreshDeferred());
    // The box's style became a target (a change of "style data"), then every group.
    ASSERT_FALSE(state_->master.marked.empty());
    EXPECT_EQ(state_->master.marked.front(), "text and graphics attributes/style data");
    EXPECT_EQ(Tail(kAllGroups.size()), kAllGroups);
    // With the flag clear a change refreshes at once: the control point list, the tabs, then every group;
    // the styles are the same as before, so "style data" is not reported.
    state_->master.marked.clear();
    state_->TextAttributesState::OnSelectionChanged(ids, ids + 1);
    std::vector<std::string> expected = {"text and graphics attributes/spline control points",
                                         "text attributes/text object properties/tabs"};
    expected.insert(expected.end(), kAllGroups.begin(), kAllGroups.end());
    EXPECT_EQ(state_->master.marked, expected);
}

// No refresh is called by hand: each selection is made under a lock, and x is read after that lock
// is released. The boxes stand 150 apart, and a difference above 100 is asked for, so the test
// does not rely on how placement x relates to the creation point.
TEST_F(EditorSet, ASelectionChangeAloneShowsTheNewObjectsPlacement) {
    const uint16_t a = Box(50.0);
    const uint16_t b = Box(200.0);
    Lumaret::Structure* const placement = ChildStructure(
        state_->GetAttributeStructure(TextAttributesState::kTextAndGraphicsAttributes), "placement");
    ASSERT_NE(placement, nullptr);
    // The position is looked up anew on each call. If it is missing, code -1 is returned and the
    // checks for 0 fail instead of a null pointer being used.
    auto x = [&] {
        Lumaret::Structure* const position = ChildStructure(placement, "position");
        return position != nullptr ? ReadReal(position, "x") : RealRead{-1, 0.0};
    };
    {
        const WriteLock lock(Lock());
        ASSERT_TRUE(state_->SelectObject(a));
    }
    const RealRead first = x();
    {
        const WriteLock lock(Lock());
        ASSERT_TRUE(state_->SelectObject(b));
    }
    const RealRead second = x();
    EXPECT_EQ(first.code, 0);
    EXPECT_EQ(second.code, 0);
    EXPECT_GT(second.value, first.value + 100.0) << "placement x follows the selection to B";
}

// Nothing is selected, so none of these three ids is a target, and a change to them must not reach
// the master.
TEST_F(EditorSet, StylesThatAreNoTargetReportNothing) {
    state_->RefreshStyleData({1, 2, 3});
    EXPECT_TRUE(state_->master.marked.empty());
}

TEST_F(EditorSet, TheFlushCommitsTheBackgroundWrittenThroughTheRoot) {
    Lumaret::Structure* const background = state_->PropertyRecord().background;
    ASSERT_NE(background, nullptr);
    restrel::BackgroundData before{4, 0, 0, 0};
    ASSERT_EQ(LDGetBackground(doc_, &before), 1);
    {
        const WriteLock lock(Lock());
        // The opposite of the stored value is written, so the commit has a real change to make
        // whatever the layout started with.
        ASSERT_EQ(background->SetBoolean("on", before.On == 0), 0);
        // Both flags are up while the lock is still held; the commit itself has to wait for the
        // unlock.
        EXPECT_TRUE(state_->IsFirstSet());
        EXPECT_TRUE(state_->IsSecondSet());
    }
    EXPECT_EQ(state_->commits, 1) << "the outermost unlock ended the transaction";
    restrel::BackgroundData after{4, 0, 0, 0};
    ASSERT_EQ(LDGetBackground(doc_, &after), 1);
    // Read from the document into a new record, so this proves the write arrived there and not
    // just in the editor.
    EXPECT_EQ(after.On != 0, before.On == 0);
}

// No key is written here: asking for the link is enough to raise both flags and cause one commit
// at the unlock. The flag must still be set when that commit begins, because the commit acts on
// it, and be gone afterwards so that it does not carry over to the next one.
TEST_F(EditorSet, TheLinkFlagLastsUntilTheCommitEnds) {
    {
        const WriteLock lock(Lock());
        state_->MarkLinkWithinObjects();
        EXPECT_TRUE(state_->LinkRequested());
        EXPECT_TRUE(state_->IsFirstSet());
        EXPECT_TRUE(state_->IsSecondSet());
        EXPECT_EQ(state_->commits, 0);
    }
    EXPECT_EQ(state_->commits, 1);
    EXPECT_TRUE(state_->linkAtCommit) << "the commit was given the flag";
    EXPECT_FALSE(state_->LinkRequested());
}

} // namespace

namespace {

// What the retargeting hands the style and type specification structures, by selection kind.
class Targeting : public EditorSet {
protected:
    // Leaves a text "ab" whose two characters have different styles. Which of the two ids is in
    // use then tells which characters a selection has targeted.
    void SetUp() override {
        EditorSet::SetUp();
        state_->SetCaretMode(1); // as a display edits: carets and ranges are shown as such
        text_ = Box(60.0);
        restrel::TextCaret caret{text_, 0, 0, 0};
        const std::u16string ab = u"ab";
        ASSERT_NE(LDInsertText(doc_, &caret, ab.data(), 2, 0), 0);
        ASSERT_NE(LDResolveTextPosition(doc_, text_, 0, &chain_, &offset_), 0);
        int32_t lineEnd = 0;
        uint32_t description = 0;
        // The style and the position that the insertion gave the first character are read back,
        // not assumed.
        ASSERT_EQ(LDGetCharStyles(doc_, chain_, offset_, 1, &first_, &description, &lineEnd), 1);
        Lumaret::Implementation::StyleData style;
        Lumaret::Implementation::StyleDataDefaults(&style);
        second_ = Lumaret::Implementation::StoreStyle(style, doc_, 0);
        ASSERT_NE(second_, 0u);
        // If both ids were equal, a test could not tell the first character from the second.
        ASSERT_NE(second_, first_);
        uint32_t styles[2] = {}, descriptions[2] = {};
        int32_t read[2] = {};
        ASSERT_EQ(LDGetCharStyles(doc_, chain_, offset_, 2, styles, descriptions, read), 2);
        styles[1] = second_;
        // Only the second character is written, one past offset_, with its own description passed
        // back unchanged. Styles differ from here on while the descriptions stay as they were.
        ASSERT_EQ(LDSetCharStyles(doc_, chain_, offset_ + 1, 1, styles + 1, descriptions + 1), 1);
        int32_t ends[2] = {};
        ASSERT_EQ(LDGetCharStyles(doc_, chain_, offset_, 2, styles, descriptions, ends), 2);
        ASSERT_EQ(styles[0], first_);
        ASSERT_EQ(styles[1], second_);
    }
    // The lock is released when this returns, so the caller finds the selection already followed
    // by its refresh.
    template <class Change> void Select(Change change) {
        const WriteLock lock(Lock());
        ASSERT_TRUE(change());
    }
    bool Uses(uint32_t style) { return state_->Styles()->UsesAnyStyle({style}); }
    // The text runs: description → spans.
    size_t RunCount() {
        // Runs are grouped by text description, so the spans of each group are added up.
        size_t count = 0;
        for (const auto& [description, spans] : state_->TypeSpecs()->Runs()) count += spans.size();
        return count;
    }

    uint16_t text_ = 0;
    uint32_t chain_ = 0;
    int32_t offset_ = 0;
    uint32_t first_ = 0;
    uint32_t second_ = 0;
};

// A caret targets one character: the one before it, or the first when there is none before. A
// range and a text object selected as a whole target both characters.
TEST_F(Targeting, EachKindTargetsTheStylesOfItsCharacters) {
    // The object's own indexes of the chain offsets before and after "ab".
    uint16_t id = 0;
    int32_t start = 0, end = 0;
    // Carets are set by an object's own index while styles are stored by chain offset, so both
    // ends of "ab" are converted first.
    ASSERT_NE(LDNormalizeTextPosition(doc_, chain_, offset_, &id, &start), 0);
    ASSERT_NE(LDNormalizeTextPosition(doc_, chain_, offset_ + 2, &id, &end), 0);
    ASSERT_EQ(id, text_);
    struct Row {
        const char* name;
        std::function<bool(RecordedState*, uint16_t)> select;
        int32_t kind;
        bool first;
        bool second;
    };
    // The rows run in order on one state. The last one switches the caret mode off and does not
    // switch it back, so a row placed after it would run under another mode.
    const Row rows[] = {
        {"caret before the text: the first character",
         [&](RecordedState* s, uint16_t object) { return s->SetCaret(object, start); }, 1, true, false},
        {"caret after the text: the character before it",
         [&](RecordedState* s, uint16_t object) { return s->SetCaret(object, end); }, 1, false, true},
        {"range with its anchor after its caret",
         [&](RecordedState* s, uint16_t object) {
             return s->SetTextRange({object, end}, {object, start});
         },
         2, true, true},
        {"the text object as an object",
         [](RecordedState* s, uint16_t id) {
             s->SetCaretMode(0); // objects stay objects
             return s->SelectObject(id);
         },
         3, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Select([&] { return row.select(state_, text_); });
        EXPECT_EQ(state_->GetKind(), row.kind);
        EXPECT_EQ(Uses(first_), row.first);
        EXPECT_EQ(Uses(second_), row.second);
        EXPECT_GE(RunCount(), 1u);
    }
}

// The object's own index of a chain offset of the fixture's text.
int32_t ObjectIndex(LDLayout doc, uint32_t chain, int32_t offset) {
    uint16_t id = 0;
    // Stays -1 if the position cannot be converted, so a failed conversion is not mistaken for the
    // start of the text.
    int32_t index = -1;
    EXPECT_NE(LDNormalizeTextPosition(doc, chain, offset, &id, &index), 0);
    return index;
}

// A span is chain, first offset and count. A caret at 0 has no character before it and takes the
// one after, {chain, 0, 1}; at 2 it takes the second character, {chain, 1, 1}. The line, the chain
// and the text object that hold the caret become targets along with it.
TEST_F(Targeting, ACaretAtTheTextStartTargetsTheFirstCharacterAndItsLine) {
    ASSERT_EQ(offset_, 0) << "the text object starts its chain";
    Select([&] { return state_->SetCaret(text_, ObjectIndex(doc_, chain_, 0)); });
    ASSERT_EQ(state_->GetKind(), 1);
    const Lumaret::Implementation::EditorTargetLists& targets = state_->EditorTargets();
    EXPECT_EQ(targets.characterSpans, (std::vector<CharacterSpan>{{chain_, 0, 1}}));
    ASSERT_EQ(targets.lineSpans.size(), 1u);
    // Despite its name the field holds the chain's id here, not the object's.
    EXPECT_EQ(targets.lineSpans[0].textObject, static_cast<int32_t>(chain_));
    EXPECT_EQ(targets.lineSpans[0].firstLine, 0);
    EXPECT_EQ(targets.chains, (std::vector<int32_t>{static_cast<int32_t>(chain_)}));
    EXPECT_EQ(targets.textObjects, (std::vector<uint32_t>{text_}));
    EXPECT_TRUE(targets.graphicObjects.empty());
    // After the caret's second character: the character before it.
    Select([&] { return state_->SetCaret(text_, ObjectIndex(doc_, chain_, 2)); });
    EXPECT_EQ(state_->EditorTargets().characterSpans, (std::vector<CharacterSpan>{{chain_, 1, 1}}));
}

TEST_F(Targeting, ARangeIsOrderedByOffsetAndAnEmptyOneHasNoLength) {
    const int32_t start = ObjectIndex(doc_, chain_, offset_);
    const int32_t end = ObjectIndex(doc_, chain_, offset_ + 2);
    // The anchor is given at the end and the caret at the start. The span must still begin at the
    // lower offset with count 2, since a span is counted forwards.
    Select([&] { return state_->SetTextRange({text_, end}, {text_, start}); });
    ASSERT_EQ(state_->GetKind(), 2);
    const Lumaret::Implementation::EditorTargetLists& targets = state_->EditorTargets();
    EXPECT_EQ(targets.characterSpans, (std::vector<CharacterSpan>{{chain_, offset_, 2}}));
    ASSERT_EQ(targets.lineSpans.size(), 1u);
    EXPECT_EQ(targets.lineSpans[0].firstLine, 0);
    EXPECT_EQ(targets.chains, (std::vector<int32_t>{static_cast<int32_t>(chain_)}));
    EXPECT_EQ(targets.textObjects, (std::vector<uint32_t>{text_}));
}

// A text object and a graphic in one group, selected together, give kind 7 and fill the text lists
// and the graphic lists side by side. The group is listed once although both objects belong to it.
TEST_F(Targeting, TextAndGraphicObjectsTargetBothAndCollectTheirGroupAndLogos) {
    const uint16_t graphic = LDCreateObject(doc_, 0, 300.0, 40.0, 12); // a logo graphic
    ASSERT_NE(graphic, 0u);
    const uint32_t group = LDCreateObjectGroup(doc_, 0, text_);
    ASSERT_NE(group, 0u);
    ASSERT_NE(LDAddObjectToGroup(doc_, group, graphic), 0);
    // Two different logos, one set on the graphic and one on the second character, so both ways of
    // finding a logo have to work for the list to be complete.
    const uint32_t shown = LDCreateLogo(doc_);
    const uint32_t written = LDCreateLogo(doc_);
    ASSERT_NE(shown, 0u);
    ASSERT_NE(written, 0u);
    ASSERT_NE(LDSetGraphicLogo(doc_, graphic, shown), 0);
    const int32_t logos[1] = {static_cast<int32_t>(written)};
    ASSERT_EQ(LDSetCharAttributes(doc_, chain_, offset_ + 1, 1, nullptr, nullptr, nullptr, logos), 1);
    state_->SetCaretMode(0);
    Select([&] { return state_->SelectObjects({text_, graphic}); });
    ASSERT_EQ(state_->GetKind(), 7);
    const Lumaret::Implementation::EditorTargetLists& targets = state_->EditorTargets();
    EXPECT_EQ(targets.textObjects, (std::vector<uint32_t>{text_}));
    EXPECT_EQ(targets.graphicObjects, (std::vector<uint32_t>{graphic}));
    EXPECT_EQ(targets.characterSpans, (std::vector<CharacterSpan>{{chain_, offset_, 2}}));
    EXPECT_EQ(targets.renderGroups, (std::vector<uint32_t>{group})) << "one group for both objects";
    // The control point list sees the selection's objects, then the text objects, then the graphics.
    ASSERT_GE(targets.selectedObjects.size(), 2u);
    // The list is built in stages, so only its last two entries are compared: the text object,
    // then the graphic.
    EXPECT_EQ(std::vector<uint16_t>(targets.selectedObjects.end() - 2, targets.selectedObjects.end()),
              (std::vector<uint16_t>{text_, graphic}));
    std::vector<uint32_t> both = {shown, written};
    // The target list holds its ids in ascending order, so the expected pair is sorted the same
    // way before it is compared.
    std::sort(both.begin(), both.end());
    EXPECT_EQ(targets.logos, both);
    EXPECT_TRUE(Uses(first_)) << "the text's styles";
    uint32_t graphicStyle = 0;
    ASSERT_NE(LDGetGraphicStyle(doc_, graphic, &graphicStyle), 0);
    EXPECT_TRUE(Uses(graphicStyle)) << "the graphic's style";
}

// Selecting one point yields an object id with a point index. Selecting the whole spline
// afterwards must empty the list, or the control point editor would go on writing to a point that
// is no longer selected.
TEST_F(Targeting, ASelectedControlPointIsTheControlPointEditorsTarget) {
    const uint16_t spline = LDCreateObject(doc_, 0, 300.0, 200.0, 16);
    ASSERT_NE(spline, 0u);
    Select([&] { return state_->SelectControlPoint(spline, 1); });
    const std::vector<Lumaret::Implementation::ControlPointRef>& points =
        state_->EditorTargets().controlPoints;
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].objectId, spline);
    EXPECT_EQ(points[0].index, 1);
    Select([&] { return state_->SelectObject(spline); });
    EXPECT_TRUE(state_->EditorTargets().controlPoints.empty());
}

// The per-character editor is in the set: a kerning written through the root reaches every selected
// character when the state's flush commits.
TEST_F(Targeting, AKerningWrittenThroughTheRootIsCommittedToTheSelectedCharacters) {
    state_->SetCaretMode(0);
    // Selected as an object, so both characters are in the span that the commit writes to.
    Select([&] { return state_->SelectObject(text_); });
    Lumaret::Structure* const perCharacter = ChildStructure(
        state_->GetAttributeStructure(TextAttributesState::kTextAttributes), "per character attributes");
    ASSERT_NE(perCharacter, nullptr);
    {
        const WriteLock lock(Lock());
        ASSERT_EQ(perCharacter->SetReal("kerning", 3.0), 0);
    }
    // Starts at zero, so the two values of 3 checked below can only come from the document.
    double post[2] = {};
    ASSERT_EQ(LDGetCharAttributes(doc_, chain_, offset_, 2, nullptr, post, nullptr, nullptr, nullptr), 2);
    EXPECT_EQ(post[0], 3.0);
    EXPECT_EQ(post[1], 3.0);
}

// A size written through "text attributes"/"text specification" reaches the document when the transaction
// ends; the change report the commit raises starts a second commit, which returns at once: the link flag
// the outer commit was given lasts until it ends.
struct InnerCommit {
    // Passed to the listener as its user pointer. It counts all description changes and,
    // separately, those that arrive while a commit is running.
    RecordedState* state = nullptr;
    int reports = 0;
    int duringCommit = 0;
    bool linkAfterInner = false;
};

void CommitAgainOnReport(const Lumaret::LayoutEvent* event, void* user) {
    auto* const inner = static_cast<InnerCommit*>(user);
    if (event == nullptr || event->kind != Lumaret::TextDescriptionChanged) return;
    ++inner->reports;
    // A report that arrives after the commit must not start another one, so it is counted and left
    // at that.
    if (!inner->state->inCommit) return;
    ++inner->duringCommit;
    // Calls the base version by name, so the recorder's own count is not raised and the test can
    // still expect exactly one commit.
    inner->state->TextAttributesState::CommitEditors();
    // A commit that ran to its end would have cleared the flag. Finding it still set shows that
    // the inner call turned back at once.
    inner->linkAfterInner = inner->state->LinkRequested();
}

TEST_F(Targeting, ASizeWrittenThroughTheRootIsCommittedOnceByTheFlush) {
    state_->SetCaretMode(0);
    Select([&] { return state_->SelectObject(text_); });
    uint32_t description = 0;
    ASSERT_NE(LDGetCharTextDescription(doc_, text_, &description, 1), 0);
    Lumaret::Implementation::TypeSpec before = Lumaret::Implementation::LoadDefaultTypeSpec();
    ASSERT_TRUE(Lumaret::Implementation::ReadTypeSpec(doc_, description, &before));
    // Taken from the present size, so the new one differs from it whatever the default is.
    const double size = before.height + 17.0;
    Lumaret::Structure* const text = ChildStructure(
        state_->GetAttributeStructure(TextAttributesState::kTextAttributes), "text specification");
    ASSERT_NE(text, nullptr);
    InnerCommit inner{state_};
    // The listener holds the address of a local variable, so it is removed before the test
    // function ends.
    const int32_t listener = layout_->AddEventListener(&CommitAgainOnReport, &inner);
    {
        const WriteLock lock(Lock());
        // Raised in the same transaction as the write, so that one commit handles both.
        state_->MarkLinkWithinObjects();
        ASSERT_EQ(text->SetReal("size", size), 0);
    }
    layout_->RemoveEventListener(listener);
    EXPECT_EQ(state_->commits, 1);
    EXPECT_GE(inner.reports, 1) << "the commit changed a text description";
    // Without a report during the commit the next check would fail for want of an inner commit, so
    // that case is told apart here.
    ASSERT_GE(inner.duringCommit, 1) << "the report arrived while the commit ran";
    EXPECT_TRUE(inner.linkAfterInner) << "the second commit returned at once";
    EXPECT_FALSE(state_->LinkRequested()) << "cleared when the outer commit ended";
    uint32_t now = 0;
    // The description id is read again because the commit may have given the characters another
    // one.
    ASSERT_NE(LDGetCharTextDescription(doc_, text_, &now, 1), 0);
    Lumaret::Implementation::TypeSpec after = Lumaret::Implementation::LoadDefaultTypeSpec();
    ASSERT_TRUE(Lumaret::Implementation::ReadTypeSpec(doc_, now, &after));
    EXPECT_EQ(after.height, size);
}

// The box never gets any text, yet it is selected as a text object, kind 3, and the style at index
// 0 can still be read. Its description is targeted through one span with count 0, so an edit also
// reaches an object that holds no characters.
TEST_F(Targeting, AnEmptyTextObjectAddsACaretUseAtItsFirstCharacter) {
    const uint16_t empty = Box(300.0);
    state_->SetCaretMode(0);
    Select([&] { return state_->SelectObject(empty); });
    EXPECT_EQ(state_->GetKind(), 3);
    uint32_t style = 0;
    ASSERT_NE(LDGetCharStyle(doc_, empty, &style, 0), 0);
    EXPECT_TRUE(Uses(style));
    // Also guards the look at the first run below, which needs at least one entry.
    ASSERT_EQ(RunCount(), 1u);
    const auto& spans = state_->TypeSpecs()->Runs().begin()->second;
    EXPECT_EQ(spans.front().count, 0) << "a caret use";
}

} // namespace

namespace {

// What the user sees: the background written orange (red 1, green 0.5, blue 0) through the root and committed
// by the state's flush fills the rendered frame; ImageMagick reads the renderer's raw B, G, R, A pixels.
TEST_F(EditorSet, TheCommittedBackgroundFillsTheRenderedFrame) {
    Lumaret::Structure* const background = state_->PropertyRecord().background;
    ASSERT_NE(background, nullptr);
    {
        // All keys are written under one lock, so they belong to one transaction, and the frame is
        // rendered only after the lock is released.
        const WriteLock lock(Lock());
        Lumaret::Structure* colouring = ChildStructure(ChildStructure(background, "shader"), "colouring");
        ASSERT_NE(colouring, nullptr);
        ASSERT_EQ(WriteName(colouring, "type", "solid colour"), 0);
        Lumaret::Structure* const all = ChildStructure(ChildStructure(colouring, "solid colour"), "all");
        ASSERT_NE(all, nullptr);
        ASSERT_EQ(all->SetReal("red", 1.0), 0);
        ASSERT_EQ(all->SetReal("green", 0.5), 0);
        ASSERT_EQ(all->SetReal("blue", 0.0), 0);
        ASSERT_EQ(all->SetReal("alpha", 1.0), 0);
        ASSERT_EQ(background->SetBoolean("on", true), 0);
    }
    ASSERT_GE(state_->commits, 1);
    layout_tests::TestImage image(720, 486);
    Lumaret::Implementation::LayoutRecRenderer renderer;
    ASSERT_EQ(renderer.Render(layout_, &image), 0);

    layout_xml_testing::ToolFolder folder("background");
    const std::string raw = (folder.Path() / "frame.bgra").string();
    // The stream is a temporary and closes with the statement, so the tool finds a complete file.
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.pixels.data()), std::streamsize(image.pixels.size()));
    int status = 0;
    // The layout has no objects, so pixel (5, 5) shows the background alone. Raw pixels have no
    // header, which is why size and depth are given.
    const std::string pixel = layout_xml_testing::RunTool(
        "convert -size 720x486 -depth 8 bgra:'" + raw + "' -format '%[pixel:p{5,5}]' info: 2>&1", status);
    // Checked before the colour, so a tool that cannot run is not mistaken for a wrongly filled
    // frame.
    ASSERT_EQ(status, 0) << "ImageMagick (imagemagick) must be installed: " << pixel;
    // A stored colour channel is the value times 255, truncated: green 0.5 is 127.
    EXPECT_EQ(pixel, "srgba(255,127,0,1)");
}

} // namespace
