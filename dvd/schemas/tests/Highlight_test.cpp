// Highlight record: descriptors, buttons by number and group, groups kept in step, colour sets and bad input.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <exception>
#include <string>
#include <typeinfo>
#include <vector>

#include "dvd/schemas/stream/HighlightSchemas.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/undo/UndoLog.h"

namespace highlight_test {

using Stream::HLIButtonColorEditor;
using Stream::HLIColorEditor;
using Stream::HLIEditor;

// The message of the exception the call raises; "no error" when it returns.
template <class F> std::string HighlightRaised(F&& call) {
    try {
        call();
    } catch (const std::bad_cast& e) {
        // std::bad_cast derives from std::exception, so its handler has to come first. The prefix
        // keeps a failed cast from passing for an editor error.
        return std::string("bad_cast: ") + e.what();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

// A document root with an undo log and an "HLI" tree below it, dynamic or bound to its keys.
class HighlightDoc : public ::testing::TestWithParam<bool> {
protected:
    AVTreeMultiNode* Root() const { return root->AsMultiNode(); }
    // Highlights of one test get different names, "HLI0" then "HLI1", and share the root and the
    // undo log. Tests can therefore copy between two highlights of one document.
    HLIEditor NewHighlight(bool bound) {
        const std::string name = "HLI" + std::to_string(made++);
        AVTreeMultiNode* node = Root()->AddChild(new AVTree(InternName(name.c_str()))).AsMultiNode();
        // Binding comes before any button exists. Buttons added later to a bound highlight are
        // then bound as they are made.
        if (bound) Stream::HLIEditorBase::kSchema.BindSchema(node, 0);
        return HLIEditor(EditorLocator{node, Root(), accessor, nullptr});
    }
    // Taken before and after a call, an equal count shows that the call recorded no change in the
    // document.
    uint32_t ChangeCount() const { return accessor.GetLog().Changes().Count(); }

    // Fields without a setter, reached by generic field access.
    static void SetGroups(HLIEditor& hli, uint32_t groups) {
        // Only the stored number changes. The button arrays are neither filled nor trimmed, which
        // lets tests make the number and the arrays disagree.
        StdFieldEditor<uint32_t>(hli, Stream::HLIKeys::nButtonGroups).Set(groups);
    }
    static uint32_t Read(const EditorBase& editor, const AVTreeKey& key) {
        // Reading by key bypasses the named getters, so a value stored under the wrong key is
        // noticed even if setter and getter agree with each other.
        return StdFieldEditor<uint32_t>(editor, key).Get();
    }

    uint32_t made = 0;
    NodePtr root{new AVTree(InternName("StreamFile"))};
    // Declared ahead of the accessor, which takes this node in its initialiser and must be
    // destroyed before it.
    NodePtr undoRoot{new AVTree(InternName("Undo"))};
    AVUndoAccessor accessor{undoRoot.Get()};
};

INSTANTIATE_TEST_SUITE_P(DynamicAndBound, HighlightDoc, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Bool() yields false and then true, so each fixture test runs first
                             // as "Dynamic" and then as "Bound".
                             return std::string(info.param ? "Bound" : "Dynamic");
                         });

// ---- Descriptors.

TEST(HighlightDescriptors, ClassesKeysRowsAndFactories) {
    using K = SchemaChildKind;
    // One expected descriptor: its names, the number of keys and the kinds of its child rows in
    // declaration order.
    struct Case {
        const SchemaClass* schema;
        const char* className;
        const char* nodeName;
        size_t keys;
        std::vector<SchemaChildKind> rows;
    };
    const Case cases[] = {
        {&Stream::HLIEditorBase::kSchema,
         "Stream::HLIEditorBase",
         "HLI",
         18,
         {K::Tree, K::Tree, K::Tree, K::Array, K::Array, K::Array}},
        {&Stream::HLIButtonColorEditorBase::kSchema,
         "Stream::HLIButtonColorEditorBase",
         "HLIButtonColor",
         4,
         {K::Tree, K::Tree, K::Tree, K::Tree}},
        {&Stream::HLIColorEditorBase::kSchema, "Stream::HLIColorEditorBase", "HLIColor", 4, {}},
        {&Stream::HLIButtonEditorBase::kSchema, "Stream::HLIButtonEditorBase", "HLIButton", 13, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        EXPECT_STREQ(c.schema->className, c.className);
        EXPECT_EQ(c.schema->keys->nodeName->Text(), c.nodeName);
        EXPECT_EQ(c.schema->keys->size(), c.keys);
        std::vector<SchemaChildKind> kinds;
        // The rows form a half-open range. A class without child rows has equal ends and gives an
        // empty list, as expected for HLIColor and HLIButton.
        for (const SchemaChild* row = c.schema->firstChild; row != c.schema->lastChild; ++row) {
            kinds.push_back(row->kind);
        }
        EXPECT_EQ(kinds, c.rows);
        // No prototype is registered for the highlight record's classes.
        EXPECT_EQ(c.schema->FindEditor(""), nullptr);
    }
    const SchemaClass& hli = Stream::HLIEditorBase::kSchema;
    for (const char* set : {"buttonColor1", "buttonColor2", "buttonColor3"}) {
        EXPECT_EQ(hli.FindExactChildRow(set)->schema, &Stream::HLIButtonColorEditorBase::kSchema) << set;
    }
    for (const char* group : {"buttons1", "buttons2", "buttons3"}) {
        const SchemaChild* row = hli.FindExactChildRow(group);
        ASSERT_NE(row, nullptr) << group;
        EXPECT_EQ(row->schema, &Stream::HLIButtonEditorBase::kSchema);
        ASSERT_NE(row->element, nullptr);
        // Generated button names are built on this element text, as in "Abtn" and "Bbtn".
        EXPECT_EQ(row->element->Text(), "btn");
    }
    for (const char* record : {"actionColor", "actionContrast", "selectionColor", "selectionContrast"}) {
        EXPECT_EQ(Stream::HLIButtonColorEditorBase::kSchema.FindExactChildRow(record)->schema,
                  &Stream::HLIColorEditorBase::kSchema)
            << record;
    }
    // The class name is available from an editor with no node.
    EXPECT_STREQ(HLIEditor().GetClassName(), "Stream::HLIEditorBase");
    EXPECT_STREQ(HLIColorEditor().GetClassName(), "Stream::HLIColorEditorBase");
}

// ---- A new highlight.

TEST_P(HighlightDoc, NewTreeReadsItsDefaults) {
    const HLIEditor hli = NewHighlight(GetParam());
    // The group count is the one default here that is not zero, so a button added to a new
    // highlight goes to group 1.
    EXPECT_EQ(hli.GetNButtonGroups(), 1u);
    EXPECT_EQ(hli.GetButtonCount(), 0u);
    EXPECT_EQ(hli.GetNNumericalSelectButtons(), 0u);
    EXPECT_EQ(hli.GetTime(), 0.0);
    EXPECT_EQ(hli.GetDuration(), 0.0);
    EXPECT_EQ(hli.GetSelectDuration(), 0.0);
    EXPECT_EQ(hli.GetForceActive(), 0u);
    EXPECT_EQ(hli.GetForceSelect(), 0u);
}

TEST_P(HighlightDoc, AddButtonWithANameFillsGroupOneOnly) {
    HLIEditor hli = NewHighlight(GetParam());
    hli.AddButton("Play");
    Stream::HLIButtonArray group1 = hli.GetButtons1();
    ASSERT_EQ(group1.GetCount(), 1u);
    EXPECT_EQ(group1.GetAt(0).EditorBase::GetName(), "Play");
    EXPECT_EQ(group1.GetAt(0).GetButtonColor(), 1u);
    // Buttons are numbered from 1, so 0 names no button.
    EXPECT_EQ(group1.GetAt(0).GetLeftButton(), 0u);
    EXPECT_FALSE(group1.GetAt(0).GetSelectionAction());
    EXPECT_EQ(hli.GetButtons2().GetCount(), 0u);
    EXPECT_EQ(hli.GetButtons3().GetCount(), 0u);
    EXPECT_EQ(hli.GetButtonCount(), 1u);
    // AddButton raises this number together with the button count.
    EXPECT_EQ(hli.GetNNumericalSelectButtons(), 1u);
    // The new button is button 1.
    EXPECT_TRUE(hli.GetButton(1, 1).IsSameNode(group1.GetAt(0)));
    // In a bound highlight the button is bound to its own keys.
    EXPECT_EQ(group1.GetAt(0).GetNode()->HasStaticContainer(), GetParam());
}

TEST_P(HighlightDoc, EmptyNamesTakeTheDocumentsUniqueButtonNames) {
    HLIEditor hli = NewHighlight(GetParam());
    hli.AddButton("");
    hli.AddButton("");
    Stream::HLIButtonArray group1 = hli.GetButtons1();
    ASSERT_EQ(group1.GetCount(), 2u);
    // Each generated name puts the next letter in front of "btn".
    EXPECT_EQ(group1.GetAt(0).EditorBase::GetName(), "Abtn");
    EXPECT_EQ(group1.GetAt(1).EditorBase::GetName(), "Bbtn");
    EXPECT_EQ(hli.GetButtonCount(), 2u);
    // Counted per document: a second highlight of the same document goes on.
    HLIEditor other = NewHighlight(GetParam());
    other.AddButton("");
    EXPECT_EQ(other.GetButtons1().GetAt(0).EditorBase::GetName(), "Cbtn");
}

TEST_P(HighlightDoc, ThreeGroupsStayInStep) {
    HLIEditor hli = NewHighlight(GetParam());
    // Has to precede AddButton, which fills as many groups as the stored number says at the time
    // of the call.
    SetGroups(hli, 3);
    hli.AddButton("");
    hli.AddButton("Next");
    for (int32_t group = 1; group <= 3; ++group) {
        SCOPED_TRACE(group);
        ASSERT_EQ(hli.GetButtons(group).GetCount(), 2u);
        // A given name is repeated in each group. That is allowed because names must be unique
        // within one array, not across the three.
        EXPECT_EQ(hli.GetButton(2, group).EditorBase::GetName(), "Next");
    }
    // Every group's unnamed button takes a name of its own.
    EXPECT_EQ(hli.GetButton(1, 1).EditorBase::GetName(), "Abtn");
    EXPECT_EQ(hli.GetButton(1, 2).EditorBase::GetName(), "Bbtn");
    EXPECT_EQ(hli.GetButton(1, 3).EditorBase::GetName(), "Cbtn");
    // The count is per group: two calls give 2, although the three arrays hold six buttons
    // together.
    EXPECT_EQ(hli.GetButtonCount(), 2u);
    EXPECT_EQ(hli.GetNNumericalSelectButtons(), 2u);

    // The first argument is the button to change and the second its neighbour. This call writes 1
    // to leftButton of button 2 in all three groups.
    hli.SetLeftNeighbour(2, 1);
    hli.SetRightNeighbour(1, 2);
    // A button may be its own neighbour; the number is stored as given.
    hli.SetUpperNeighbour(2, 2);
    hli.SetLowerNeighbour(1, 2);
    for (int32_t group = 1; group <= 3; ++group) {
        SCOPED_TRACE(group);
        EXPECT_EQ(Read(hli.GetButton(2, group), Stream::HLIButtonKeys::leftButton), 1u);
        EXPECT_EQ(Read(hli.GetButton(1, group), Stream::HLIButtonKeys::rightButton), 2u);
        EXPECT_EQ(Read(hli.GetButton(2, group), Stream::HLIButtonKeys::upperButton), 2u);
        EXPECT_EQ(Read(hli.GetButton(1, group), Stream::HLIButtonKeys::lowerButton), 2u);
        // Button 1 was never given a left neighbour, so the calls above must have left this field
        // alone.
        EXPECT_EQ(Read(hli.GetButton(1, group), Stream::HLIButtonKeys::leftButton), 0u);
    }
    // The getters read group 1 only.
    hli.GetButton(2, 2).SetLeftButton(7);
    hli.GetButton(2, 1).SetUpperButton(5);
    // The 7 stored in group 2 stays unseen, while the 5 stored in group 1 takes the place of the 2
    // written to all groups.
    EXPECT_EQ(hli.GetLeftNeighbour(2), 1u);
    EXPECT_EQ(hli.GetUpperNeighbour(2), 5u);
    EXPECT_EQ(hli.GetRightNeighbour(1), 2u);
    EXPECT_EQ(hli.GetLowerNeighbour(1), 2u);
}

TEST_P(HighlightDoc, OneGroupLeavesTheOtherGroupsUntouched) {
    HLIEditor hli = NewHighlight(GetParam());
    hli.AddButton("A");
    // A second group holding a button of the same number, from an earlier three-group layout.
    hli.GetButtons2().AppendNew();
    // The stored group count, still 1, decides which groups are written, not whether a group's
    // array holds the button. Neighbour 3 is accepted although group 1 has a single button.
    hli.SetUpperNeighbour(1, 3);
    EXPECT_EQ(hli.GetUpperNeighbour(1), 3u);
    EXPECT_EQ(hli.GetButton(1, 2).GetUpperButton(), 0u);
}

TEST_P(HighlightDoc, AddButtonIsUndoneAsOneAction) {
    HLIEditor hli = NewHighlight(GetParam());
    // Added outside the action, so the undo below has to leave this button in place.
    hli.AddButton("Play");
    {
        AVUndo::Action action(accessor, 1, root.Get());
        hli.AddButton("Stop");
        action.Commit();
    }
    EXPECT_EQ(hli.GetButtons1().GetCount(), 2u);
    // AddButton changes the array and two counts. One Undo must revert all three, or the counts
    // would no longer match the array.
    accessor.Undo(root.Get(), false);
    EXPECT_EQ(hli.GetButtons1().GetCount(), 1u);
    EXPECT_EQ(hli.GetButtonCount(), 1u);
    EXPECT_EQ(hli.GetNNumericalSelectButtons(), 1u);
}

// ---- Colour records and sets.

TEST_P(HighlightDoc, ColourValuesTakeBackgroundPatternEmphasisOrder) {
    HLIEditor hli = NewHighlight(GetParam());
    HLIColorEditor record;
    // The getter binds the record editor to the set's node, and later reads go through that
    // binding. Four different values make any swap of the fields visible.
    hli.GetColorSet(1).GetSelectionColor(record).SetValues(1, 2, 3, 4);
    EXPECT_EQ(Read(record, Stream::HLIColorKeys::back), 1u);
    EXPECT_EQ(Read(record, Stream::HLIColorKeys::pat), 2u);
    EXPECT_EQ(Read(record, Stream::HLIColorKeys::e1), 3u);
    EXPECT_EQ(Read(record, Stream::HLIColorKeys::e2), 4u);
    uint32_t back = 0, pat = 0, e1 = 0, e2 = 0;
    record.GetValues(back, pat, e1, e2);
    EXPECT_EQ(std::vector<uint32_t>({back, pat, e1, e2}), std::vector<uint32_t>({1, 2, 3, 4}));
    hli.GetSelectionColorValues(1, back, pat, e1, e2);
    EXPECT_EQ(std::vector<uint32_t>({back, pat, e1, e2}), std::vector<uint32_t>({1, 2, 3, 4}));
    // The other three records of the set are apart.
    hli.GetActionColorValues(1, back, pat, e1, e2);
    EXPECT_EQ(std::vector<uint32_t>({back, pat, e1, e2}), std::vector<uint32_t>({0, 0, 0, 0}));
    HLIColorEditor contrast;
    hli.GetColorSet(1).GetSelectionContrast(contrast).SetValues(15, 0, 8, 9);
    hli.GetSelectionContrastValues(1, back, pat, e1, e2);
    EXPECT_EQ(std::vector<uint32_t>({back, pat, e1, e2}), std::vector<uint32_t>({15, 0, 8, 9}));
}

TEST_P(HighlightDoc, MissingSetsAndRecordsAreCreatedAndReadZero) {
    HLIEditor hli = NewHighlight(GetParam());
    // Looks into the tree without making anything, unlike the editor getters. It has to run before
    // the first read, since that read creates the set.
    ASSERT_EQ(
        FieldKey::FindSubtree(Stream::HLIKeys::buttonColor2, static_cast<const AVTreeBase&>(hli.AsTree())),
        nullptr);
    // Starting at 9 shows that the zeros below were really written to the outputs and not just
    // left over.
    uint32_t back = 9, pat = 9, e1 = 9, e2 = 9;
    hli.GetActionContrastValues(2, back, pat, e1, e2);
    EXPECT_EQ(std::vector<uint32_t>({back, pat, e1, e2}), std::vector<uint32_t>({0, 0, 0, 0}));
    const AVTree* set =
        FieldKey::FindSubtree(Stream::HLIKeys::buttonColor2, static_cast<const AVTreeBase&>(hli.AsTree()));
    ASSERT_NE(set, nullptr);
    EXPECT_NE(FieldKey::FindSubtree(Stream::HLIButtonColorKeys::actionContrast, *set), nullptr);
}

TEST_P(HighlightDoc, ColourSetsOutsideOneToThree) {
    HLIEditor hli = NewHighlight(GetParam());
    // Fetched before the loop, so that creating set 1 cannot show up in the change counts compared
    // there.
    const HLIButtonColorEditor colors = hli.GetColorSet(1);
    for (const int32_t set : {0, 4, -1, INT32_MIN}) {
        SCOPED_TRACE(set);
        // Asking for a set outside 1 to 3 does not raise. It gives an unbound editor, and only
        // using that one fails, with the set's class in the message.
        EXPECT_FALSE(hli.GetColorSet(set).IsValid());
        uint32_t back = 0, pat = 0, e1 = 0, e2 = 0;
        EXPECT_EQ(HighlightRaised([&] { hli.GetActionColorValues(set, back, pat, e1, e2); }),
                  "Use of invalid editor : Stream::HLIButtonColorEditorBase");
        const uint32_t before = ChangeCount();
        // Storing to such a number is ignored silently: no error and no recorded change.
        hli.SetColorSet(set, colors);
        EXPECT_EQ(ChangeCount(), before);
    }
}

TEST_P(HighlightDoc, SetColorSetCopiesAnotherHighlightsSet) {
    HLIEditor source = NewHighlight(GetParam());
    HLIColorEditor record;
    source.GetColorSet(3).GetActionColor(record).SetValues(5, 6, 7, 8);
    HLIEditor hli = NewHighlight(GetParam());
    // Set 3 of one highlight goes into set 2 of another. The target is chosen by number alone,
    // whatever place the source had.
    hli.SetColorSet(2, source.GetColorSet(3));
    uint32_t back = 0, pat = 0, e1 = 0, e2 = 0;
    hli.GetActionColorValues(2, back, pat, e1, e2);
    EXPECT_EQ(std::vector<uint32_t>({back, pat, e1, e2}), std::vector<uint32_t>({5, 6, 7, 8}));
    // A copy: changing the source later leaves it alone.
    record.SetBack(11);
    hli.GetActionColorValues(2, back, pat, e1, e2);
    EXPECT_EQ(back, 5u);
    // An unbound editor clears the set; reading it again gives a new empty one.
    hli.SetColorSet(2, HLIButtonColorEditor());
    hli.GetActionColorValues(2, back, pat, e1, e2);
    EXPECT_EQ(back, 0u);
}

// ---- Buttons that are not there.

TEST_P(HighlightDoc, ButtonsOutsideTheGroupsFail) {
    HLIEditor hli = NewHighlight(GetParam());
    hli.AddButton("One");
    struct Case {
        int32_t number;
        int32_t group;
        const char* error;
    };
    // Two failures are told apart. In groups 1 to 3 a bad number reaches the array and gets the
    // container's message, while a group outside that range gives an unbound array, whose message
    // carries no class name. Number 1 is element 0, so the two INT32 limits also probe the step
    // from number to index, where a plain signed INT32_MIN - 1 would overflow.
    const Case cases[] = {
        {0, 1, "Use of invalid editor : Not multi-node in container."},
        {-1, 1, "Use of invalid editor : Not multi-node in container."},
        {INT32_MIN, 1, "Use of invalid editor : Not multi-node in container."},
        {2, 1, "Use of invalid editor : Not multi-node in container."},
        {INT32_MAX, 1, "Use of invalid editor : Not multi-node in container."},
        {1, 2, "Use of invalid editor : Not multi-node in container."}, // group 2 is empty
        {1, 4, "Use of invalid editor : "},
        {1, 0, "Use of invalid editor : "},
        {1, -3, "Use of invalid editor : "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + " in group " + std::to_string(c.group));
        EXPECT_EQ(HighlightRaised([&] { hli.GetButton(c.number, c.group); }), c.error);
    }
    // Counting the buttons of a group that does not exist gives 0 and does not raise, unlike
    // fetching one of them.
    EXPECT_EQ(hli.GetButtons(4).GetCount(), 0u);
    // After all the failed calls the one real button can still be fetched.
    EXPECT_EQ(HighlightRaised([&] { hli.GetButton(1, 1); }), "no error");
}

TEST_P(HighlightDoc, StoredCountAboveTheArrayNeverReadsPastIt) {
    // A stored highlight that claims three buttons and holds one.
    HLIEditor hli = NewHighlight(GetParam());
    hli.AddButton("Only");
    // Changes the stored number only; the array keeps its single button.
    hli.SetButtonCount(3);
    const std::string missing = "Use of invalid editor : Not multi-node in container.";
    EXPECT_EQ(HighlightRaised([&] { hli.GetLeftNeighbour(3); }), missing);
    const uint32_t before = ChangeCount();
    // Button 2 is within the stored count of 3 but not in the array. The array decides, so the
    // call fails at group 1 before any write.
    EXPECT_EQ(HighlightRaised([&] { hli.SetLeftNeighbour(2, 1); }), missing);
    EXPECT_EQ(ChangeCount(), before); // group 1 has no button 2: nothing written
    // AddButton counts on from the stored count; the new button is element 1.
    hli.AddButton("Second");
    EXPECT_EQ(hli.GetButtonCount(), 4u);
    // Numbers follow the position in the array. The count went from 3 to 4, yet the new button is
    // number 2 because the array held just one before.
    EXPECT_EQ(hli.GetButton(2, 1).EditorBase::GetName(), "Second");
}

TEST_P(HighlightDoc, ShortLaterGroupFailsAfterTheEarlierGroupsAreWritten) {
    HLIEditor hli = NewHighlight(GetParam());
    hli.AddButton("A");
    hli.AddButton("B");
    SetGroups(hli, 3); // groups 2 and 3 were never filled
    hli.GetButtons2().AppendNew();
    hli.GetButtons2().AppendNew();
    // Groups are written in the order 1, 2, 3 and nothing is rolled back. Groups 1 and 2 have a
    // button 2 and take the value; the empty group 3 then raises.
    EXPECT_EQ(HighlightRaised([&] { hli.SetLeftNeighbour(2, 1); }),
              "Use of invalid editor : Not multi-node in container.");
    EXPECT_EQ(hli.GetButton(2, 1).GetLeftButton(), 1u);
    EXPECT_EQ(hli.GetButton(2, 2).GetLeftButton(), 1u);
    EXPECT_EQ(hli.GetButtons3().GetCount(), 0u);
}

TEST_P(HighlightDoc, DuplicateNameKeepsTheCountAndTheEarlierGroups) {
    HLIEditor hli = NewHighlight(GetParam());
    SetGroups(hli, 2);
    hli.GetButtons2().InsertNamed(0, "Menu"); // group 2 already holds the name
    // Group 1 accepts "Menu" first, then group 2 refuses it. The counts are raised only after the
    // groups are filled, so both stay 0 while group 1 keeps its new button.
    EXPECT_EQ(HighlightRaised([&] { hli.AddButton("Menu"); }), "\"Menu\" already in array.");
    EXPECT_EQ(hli.GetButtons1().GetCount(), 1u);
    EXPECT_EQ(hli.GetButtons2().GetCount(), 1u);
    EXPECT_EQ(hli.GetButtonCount(), 0u);
    EXPECT_EQ(hli.GetNNumericalSelectButtons(), 0u);
}

TEST_P(HighlightDoc, GroupCountsOutsideOneToThree) {
    // One value below the valid range and one above it: 0 still writes group 1, and 7 is held to
    // the three groups.
    for (const uint32_t groups : {0u, 7u}) {
        SCOPED_TRACE(groups);
        HLIEditor hli = NewHighlight(GetParam());
        SetGroups(hli, groups);
        hli.AddButton("");
        hli.SetRightNeighbour(1, 1);
        // Group 1 is always written; a count above 3 writes the three groups there are.
        EXPECT_EQ(hli.GetRightNeighbour(1), 1u);
        // Gives 0 buttons in groups 2 and 3 for a stored count of 0, and 1 in each for 7.
        const uint32_t others = groups >= 3 ? 1u : 0u;
        EXPECT_EQ(hli.GetButtons2().GetCount(), others);
        EXPECT_EQ(hli.GetButtons3().GetCount(), others);
    }
}

TEST(HighlightUnbound, EveryOperationRaisesTheUnboundError) {
    HLIEditor hli;
    const std::string error = "Use of invalid editor : Stream::HLIEditorBase";
    // The editor has no node, so the operation must raise before it touches any tree, and the
    // message names the editor's class.
    EXPECT_EQ(HighlightRaised([&] { hli.AddButton("x"); }), error);
    EXPECT_EQ(HighlightRaised([&] { hli.GetButton(1, 1); }), error);
    EXPECT_EQ(HighlightRaised([&] { hli.SetLeftNeighbour(1, 1); }), error);
    EXPECT_EQ(HighlightRaised([&] { hli.GetColorSet(1); }), error);
    HLIColorEditor record;
    uint32_t v = 0;
    // One variable can stand for all four outputs, as the call is expected to raise and the values
    // are not looked at.
    EXPECT_EQ(HighlightRaised([&] { record.GetValues(v, v, v, v); }),
              "Use of invalid editor : Stream::HLIColorEditorBase");
}

} // namespace highlight_test
