// The tool entry as the host sees it: what it registers and in which order, what Detach gives back,
// creation and destruction with missing arguments, and the host input it refuses.
#include "title/editing/tools/UIProcs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "title/editing/tools/ToolServices.h"
#include "title/editing/tools/tests/ToolTesting.h"
#include "title/layout/LayoutRecDisplay.h"

namespace tools_tests {
namespace {

using namespace Lumaret::Implementation;
using Kind = FakeHost::Registration::Kind;

using UIProcsTest = ToolFixture;

// The order is checked as well as the set: text and the key filter first, then seven key handlers,
// then six pointer handlers, fifteen in all. The index checks below depend on it, with Escape at 8
// and the pointer codes from 9 on.
TEST_F(UIProcsTest, RegistersTextKeysAndPointerHandlersInOrder) {
    const std::vector<FakeHost::Registration> seen = host_->Registrations();
    const std::vector<std::pair<Kind, int32_t>> expected = {
        {Kind::kText, 0},      {Kind::kKeyFilter, 0}, {Kind::kKeyDown, 9}, {Kind::kKeyDown, 13},
        {Kind::kKeyDown, 8},   {Kind::kKeyDown, 46},  {Kind::kKeyUp, 8},   {Kind::kKeyUp, 46},
        {Kind::kKeyDown, 27},  {Kind::kPointer, 1},   {Kind::kPointer, 2}, {Kind::kPointer, 3},
        {Kind::kPointer, 100}, {Kind::kPointer, 5},   {Kind::kPointer, 21}};
    // This has to stop the test on a mismatch, because the lines below index up to position 14.
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].kind, expected[i].first) << i;
        EXPECT_EQ(seen[i].code, expected[i].second) << i;
    }
    EXPECT_EQ(seen[0].context, static_cast<void*>(state_)) << "typed text goes to the state";
    EXPECT_EQ(seen[8].context, static_cast<void*>(&Tools())) << "Escape goes to the tool manager";
    for (size_t i = 9; i < seen.size(); ++i) EXPECT_EQ(seen[i].context, static_cast<void*>(&Tools()));
    EXPECT_NE(procs_->Actions(), nullptr);

    // After Detach the object still exists but is cut off: its actions are gone and the host finds
    // no handler, so it answers false. The fixture destroys it later, so destruction must also
    // work after a Detach.
    procs_->Detach();
    EXPECT_EQ(host_->LiveRegistrations(), 0u) << "every token given back";
    EXPECT_EQ(procs_->Actions(), nullptr);
    EXPECT_FALSE(host_->Pointer(1, 10, 10));
    EXPECT_FALSE(host_->KeyDown(27));
}

// Each call leaves out a different argument, so a missing check for one of them shows up by
// itself.
TEST_F(UIProcsTest, CreationNeedsAllThreeAndNullDestructionDoesNothing) {
    Lumaret::Structure* const source = state_->GetLayoutStructure();
    EXPECT_EQ(CreateUIProcs(nullptr, state_, source), nullptr);
    EXPECT_EQ(CreateUIProcs(host_, nullptr, source), nullptr);
    EXPECT_EQ(CreateUIProcs(host_, state_, nullptr), nullptr);
    const size_t before = host_->Registrations().size();
    DestroyUIProcs(nullptr);
    EXPECT_EQ(host_->Registrations().size(), before) << "nothing registered by the refused creations";
}

TEST_F(UIProcsTest, TheLibrarysDisplayTableMakesToolHandlingForInteractiveSurfacesOnly) {
    const Lumaret::Implementation::DisplayAdornmentHooks* const hooks =
        Lumaret::Implementation::LibraryDisplayHooks();
    ASSERT_NE(hooks, nullptr);
    EXPECT_EQ(hooks->createUIProcs, &CreateUIProcsForSurface);
    EXPECT_EQ(hooks->destroyUIProcs, &DestroyUIProcs);
    // The host is passed as its base type, the way a display holds its surface. The creation
    // function has to find the interactive host behind it, which the Host() check confirms.
    Lumaret::RenderTarget* const surface = host_;
    EXPECT_EQ(hooks->createUIProcs(nullptr, state_, state_->GetLayoutStructure()), nullptr);
    UIProcs* const second = hooks->createUIProcs(surface, state_, state_->GetLayoutStructure());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Host(), host_) << "the display's surface is the host";
    // The fixture's own tool handling already holds 15 registrations on this host, and the second
    // adds 15 more. Destroying the second must return to 15, so it gives back its own tokens and
    // leaves the others alone.
    EXPECT_EQ(host_->LiveRegistrations(), 30u);
    hooks->destroyUIProcs(second);
    EXPECT_EQ(host_->LiveRegistrations(), 15u);
}

// The real road: a display made by the library over the layout, given an interactive host as its
// surface, hands the host to the library's tool handling and adornments, and takes both back.
TEST_F(UIProcsTest, ADisplayOnAnInteractiveHostBindsTheLibrarysToolsAndGivesThemBack) {
    Lumaret::UIDisplay* const made = CreateLayoutRecDisplay();
    // Both names point at one object, so only one Release is due, through the base pointer at the
    // end.
    auto* const display = dynamic_cast<LayoutRecDisplay*>(made);
    ASSERT_NE(display, nullptr);
    ASSERT_EQ(display->AttachLayout(layout_), 0);
    // A host separate from the fixture's keeps the count clean: the 15 registrations seen on it
    // all come from the display.
    FakeHost* const surface = new FakeHost;
    ASSERT_EQ(display->AttachInteractive(surface), 0);
    ASSERT_NE(display->ToolHandling(), nullptr);
    EXPECT_EQ(display->ToolHandling()->Host(), surface);
    EXPECT_EQ(surface->LiveRegistrations(), 15u);
    // A press on an object through the host selects it in the display's state.
    const uint16_t id = Rectangle(100, 100, 80, 60);
    // The rectangle covers x 100 to 180 and y 100 to 160, so (120, 120) lies inside. The release
    // ends the gesture before the selection is read.
    EXPECT_TRUE(surface->Pointer(1, 120, 120));
    EXPECT_TRUE(surface->Pointer(3, 120, 120));
    // The display edits the layout through its own state, so the selection is read from there; the
    // fixture's Selected() would ask a different one.
    LayoutRecState* const shown = display->GetLayoutRecState();
    std::vector<uint16_t> selected;
    shown->Validate();
    shown->CopySelectedObjects(&selected);
    EXPECT_EQ(selected, (std::vector<uint16_t>{id}));

    // Attaching null is how the display gives a surface back. It is done before the layout is
    // taken away and before the test releases the host.
    ASSERT_EQ(display->AttachInteractive(nullptr), 0);
    EXPECT_EQ(display->ToolHandling(), nullptr);
    EXPECT_EQ(surface->LiveRegistrations(), 0u) << "every token given back";
    ASSERT_EQ(display->AttachLayout(nullptr), 0);
    made->Release();
    surface->Release();
}

TEST_F(UIProcsTest, PointerEventsWithoutAFinitePositionAreDropped) {
    RecordingTool& tool = recordA_;
    Tools().SetToolForTesting(kSelectMoveTool, &tool);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // One bad coordinate is enough to drop the event, whichever axis it is on. The host still
    // reports the event as handled, since Fire expects true, but no tool is called and no capture
    // starts.
    for (auto [x, y] : {std::pair{nan, 5.0}, {5.0, nan}, {inf, 5.0}, {5.0, -inf}}) {
        Press(x, y);
        DragTo(x, y);
        Release(x, y);
        Hover(x, y);
    }
    EXPECT_TRUE(tool.calls.empty());
    EXPECT_FALSE(Tools().IsCapturing());
    Press(5, 5);
    EXPECT_TRUE(Tools().IsCapturing());
    // A dropped drag doesn't end the gesture. The release at 6 then gives the tool a Drag and an
    // End, both at 6, so it sees the final position before it finishes; nothing is recorded for
    // the NaN step.
    DragTo(nan, 5);
    Release(6, 5);
    EXPECT_EQ(tool.calls, (std::vector<RecordingTool::Call>{{"Begin", 5, false, false, false},
                                                            {"Drag", 6, false, false, false},
                                                            {"End", 6, false, false, false}}));
}

// The three arrays cover the ways a surrogate can be broken: a high one followed by a letter, a
// pair in the wrong order, and a high one at the very end. Refused text is still answered with
// true, so it counts as handled.
TEST_F(UIProcsTest, TypedTextOfNoLengthOrBrokenSurrogatesChangesNothing) {
    const uint16_t id = Text(100, 100, u"abc");
    ASSERT_TRUE(state_->SetCaret(id, 1));
    // This tool serves as a marker. With the caret in a text box, accepted text would move it to
    // 103, so finding 110 afterwards shows that none of the six inputs got through.
    SetCurrentTool(110);
    const char16_t lone[] = {u'a', 0xD800, u'b'};
    const char16_t backwards[] = {0xDC00, 0xD800};
    const char16_t cut[] = {u'x', 0xD83D};
    EXPECT_TRUE(host_->Type(nullptr, 3));
    EXPECT_TRUE(host_->Type(u"", 0));
    EXPECT_TRUE(host_->Type(u"ab", -1));
    EXPECT_TRUE(host_->Type(lone, 3));
    EXPECT_TRUE(host_->Type(backwards, 2));
    EXPECT_TRUE(host_->Type(cut, 2));
    EXPECT_EQ(GetCurrentTool(), 110) << "refused text does not follow the selection either";
    // The same high surrogate as in cut, now with its low half, is accepted. It moves the tool,
    // which proves that the earlier checks could have failed.
    EXPECT_TRUE(host_->Type(u"\U0001F600"));
    EXPECT_EQ(GetCurrentTool(), 103) << "well-formed text reaches the state, then the tool follows";
}

// Escape first lets the tool follow the selection and falls back to 500 only if that changed
// nothing. Tool 0 creates nothing and 110 has no selection to follow, so both end at 500; with the
// ellipse selected, 110 becomes 114 and stays.
TEST_F(UIProcsTest, EscapeWithoutAGestureReturnsToSelectMoveUnlessTheSelectionMovedTheTool) {
    SetCurrentTool(0);
    EXPECT_TRUE(host_->KeyDown(27));
    EXPECT_EQ(GetCurrentTool(), 500);

    SetCurrentTool(110);
    EXPECT_TRUE(host_->KeyDown(27));
    EXPECT_EQ(GetCurrentTool(), 500) << "nothing selected: the creation tool ends";

    const uint16_t ellipse = Object(2, 300, 300);
    SelectOnly({ellipse});
    SetCurrentTool(110);
    EXPECT_TRUE(host_->KeyDown(27));
    EXPECT_EQ(GetCurrentTool(), 114) << "the selection made the tool follow the ellipse";
}

TEST_F(UIProcsTest, EscapeEndsAGestureAndReleasesTheLock) {
    RecordingTool& tool = recordA_;
    // The recorder stands in for Select-Move, the current tool after opening, so the press starts
    // a gesture in it. Escape must reach it as Cancel, and as the last call, with the capture
    // gone.
    Tools().SetToolForTesting(kSelectMoveTool, &tool);
    Press(10, 10);
    ASSERT_TRUE(Tools().IsCapturing());
    EXPECT_TRUE(host_->KeyDown(27));
    EXPECT_FALSE(Tools().IsCapturing());
    EXPECT_EQ(tool.calls.back().what, "Cancel");
    EXPECT_EQ(GetCurrentTool(), 500) << "the first Escape only ends the gesture";
}

// The step is taken only with Ctrl held and exactly one object selected. Which neighbour comes
// first is left open: the test asks for another object, then for Shift to lead back to a.
TEST_F(UIProcsTest, CtrlTabStepsThroughTheLayerOnlyWithCtrlAndOneObject) {
    const uint16_t a = Rectangle(100, 100, 40, 40);
    const uint16_t b = Rectangle(200, 100, 40, 40);
    const uint16_t c = Rectangle(300, 100, 40, 40);
    SelectOnly({a});
    // The handler learns the modifiers from the host, so they have to be set before each key
    // event.
    host_->HoldKeys({});
    EXPECT_TRUE(host_->KeyDown(9));
    EXPECT_EQ(Selected(), std::vector<uint16_t>{a}) << "Tab alone does nothing";
    host_->HoldKeys({kCtrl});
    EXPECT_TRUE(host_->KeyDown(9));
    const std::vector<uint16_t> next = Selected();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_NE(next[0], a);
    host_->HoldKeys({kCtrl, kShift});
    EXPECT_TRUE(host_->KeyDown(9));
    EXPECT_EQ(Selected(), std::vector<uint16_t>{a}) << "Shift steps back";
    // With two objects there is no single starting point, so the selection must come out
    // unchanged.
    SelectOnly({b, c});
    host_->HoldKeys({kCtrl});
    EXPECT_TRUE(host_->KeyDown(9));
    EXPECT_EQ(Selected(), (std::vector<uint16_t>{b, c})) << "two objects: nothing";
}

// Two tools are involved at once: the move tool captures the pointer, while the text box's tool
// 103 becomes current. That is why CapturedId and GetCurrentTool differ here.
TEST_F(UIProcsTest, ADoubleClickOnTextMakesItsTextToolCurrentInTextMode) {
    const uint16_t text = Text(100, 100, u"words");
    Lumaret::Box box;
    ASSERT_TRUE(state_->GetObjectBounds(text, &box));
    DoubleClick(box.x + box.width / 2, box.y + box.height / 2);
    EXPECT_EQ(Tools().CapturedId(), kMoveTool);
    EXPECT_EQ(Selected(), std::vector<uint16_t>{text});
    EXPECT_EQ(GetCurrentTool(), 103) << "the text box's tool";
    EXPECT_EQ(state_->GetCaretMode(), 2);
    EXPECT_TRUE(state_->GetToolModeFlag());
    // The double-click came without a press, yet it holds the capture like one, so the matching
    // release is needed to free the pointer.
    Release(box.x + box.width / 2, box.y + box.height / 2);
    EXPECT_FALSE(Tools().IsCapturing()) << "the double-click's capture ends at the release";
}

} // namespace
} // namespace tools_tests

namespace tools_tests {
namespace {

using namespace Lumaret::Implementation;

class TextKeysTest : public ToolFixture {};

// Plain text objects made with "New Text Object" and typed into; the keys do what the state's own
// operations do to a twin object.
TEST_F(TextKeysTest, TheDeleteKeysRunTheStatesDeleteOperations) {
    SetCurrentTool(kNewTextObjectTool);
    // A click without movement makes the object and leaves it selected, which is how its id is
    // found. The id is read before typing, and the text goes through the host like real input.
    const auto typed = [&](double y, const std::u16string& text) {
        Press(100, y);
        Release(100, y);
        const uint16_t id = state_->GetSingleSelectedObject();
        EXPECT_TRUE(host_->Type(text));
        return id;
    };
    const uint16_t twin = typed(100, u"abcd");
    const uint16_t keyed = typed(200, u"abcd");
    ASSERT_NE(twin, keyed);
    ASSERT_TRUE(state_->SetCaret(twin, 2));
    state_->DeletePreviousCharacter();
    // Resetting the flag stands for the key being released, so the twin goes through the same two
    // steps as KeyDown and KeyUp on the other object.
    state_->ResetDeletePreviousFlag();
    ASSERT_TRUE(state_->SetCaret(keyed, 2));
    EXPECT_TRUE(host_->KeyDown(8));
    EXPECT_TRUE(host_->KeyUp(8));
    // Comparing the twins alone would also pass if neither had changed, so this first makes sure
    // that something was deleted from the four characters.
    EXPECT_LT(state_->GetTextEnd(keyed), 4);
    EXPECT_EQ(state_->GetTextEnd(keyed), state_->GetTextEnd(twin));
    // The caret goes to the start, so Delete has characters after it to remove. The twins already
    // match from the step before, so a difference now comes from this key.
    ASSERT_TRUE(state_->SetCaret(twin, 0));
    state_->DeleteNextCharacter();
    state_->ResetDeleteNextFlag();
    ASSERT_TRUE(state_->SetCaret(keyed, 0));
    EXPECT_TRUE(host_->KeyDown(46));
    EXPECT_TRUE(host_->KeyUp(46));
    EXPECT_EQ(state_->GetTextEnd(keyed), state_->GetTextEnd(twin));

    // Backspace in an empty object removes it on the first keystroke of a press only: held down
    // after emptying the object it stays; after the release the next press removes it.
    const uint16_t last = typed(300, u"a");
    EXPECT_TRUE(host_->KeyDown(8));
    EXPECT_EQ(state_->GetTextEnd(last), 0);
    EXPECT_TRUE(host_->KeyDown(8));
    EXPECT_TRUE(state_->IsTextObject(last)) << "the key is still held";
    EXPECT_TRUE(host_->KeyUp(8));
    EXPECT_TRUE(host_->KeyDown(8));
    EXPECT_FALSE(state_->IsTextObject(last));
    EXPECT_TRUE(host_->KeyUp(8));
}

// The caret is put between b and c, so the break falls inside the text. Only a change of the
// text's end is required, not a particular length.
TEST_F(TextKeysTest, ReturnBreaksTheLineAtTheCaret) {
    SetCurrentTool(kNewTextObjectTool);
    Press(100, 100);
    Release(100, 100);
    const uint16_t id = state_->GetSingleSelectedObject();
    ASSERT_NE(id, 0);
    ASSERT_TRUE(host_->Type(u"abcd"));
    const int32_t before = state_->GetTextEnd(id);
    ASSERT_TRUE(state_->SetCaret(id, 2));
    EXPECT_TRUE(host_->KeyDown(13));
    EXPECT_NE(state_->GetTextEnd(id), before) << "the line is broken in two";
}

} // namespace
} // namespace tools_tests
