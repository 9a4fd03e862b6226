// The object adornment manager and its sets on a real editing state and layout, drawn by the
// adornment manager into the memory overlay: outlines by row, the caret and overflow mark, selection
// box and grab handles, safe area marks, control point handles, set reuse and rebuild economy, and the
// shared lock of observer calls and paints.
#include "title/editing/tools/ObjectAdornmentManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "title/editing/tools/AdornmentQueries.h"
#include "title/editing/tools/tests/AdornmentTesting.h"
#include "title/editing/tools/tests/ToolTesting.h"
#include "title/framework/ScopedLocks.h"
#include "title/framework/Structures.h"

namespace {

using Lumaret::Implementation::ActualAdornmentManager;
using Lumaret::Implementation::AdornmentPreferenceState;
using Lumaret::Implementation::kAdornmentPreferenceRows;
using Lumaret::Implementation::ObjectAdornmentSet;
using Lumaret::Implementation::Point;
using Lumaret::Implementation::Rect;
using tools_tests::MemoryOverlay;

// Sets "on" at a preference path for the length of a test, and puts the old value back.
class ScopedOn {
public:
    // The old value is read before the new one is written, or the destructor would restore the
    // test's own setting. A missing structure is reported and skipped, since a constructor cannot
    // use ASSERT.
    ScopedOn(std::initializer_list<const char*> path, bool on)
        : structure_(tools_tests::PreferenceStructure(path)) {
        EXPECT_NE(structure_, nullptr);
        if (structure_ == nullptr) return;
        EXPECT_EQ(structure_->GetBoolean("on", &old_), 0);
        EXPECT_EQ(structure_->SetBoolean("on", on), 0);
        Settle();
    }
    // Runs at the end of the test body, before TearDown, so the managers still exist when the
    // restored value is delivered. Settling here keeps that delivery from spilling into later
    // steps. Several of these in one test unwind in reverse order.
    ~ScopedOn() {
        if (structure_ == nullptr) return;
        structure_->SetBoolean("on", old_);
        structure_->Release();
        Settle();
    }

private:
    // The change's delivery queues the adornment manager's own task: both have run after two flushes,
    // so that the test's unlocked document edits never meet that task's lock.
    static void Settle() {
        tools_tests::FlushTasks();
        tools_tests::FlushTasks();
    }

    // A held reference, given back in the destructor; null when the path led nowhere.
    Lumaret::Structure* structure_;
    bool old_ = false;
};

// Joins the document and state of ToolFixture to a 720 x 486 memory overlay, the adornment manager
// that paints into it and the object adornment manager under test. Tests change the state, call
// Draw, then inspect sets or pixels.
class ObjectAdornmentsTest : public tools_tests::ToolFixture {
protected:
    // The host has its image and visible area before the managers are made, and the object manager
    // is created on the adornment manager before that one gets its host. The last flush runs what
    // this queued, so tests start with no work pending.
    void SetUp() override {
        ToolFixture::SetUp();
        tools_tests::StartEnvironment();
        overlay_ = new MemoryOverlay(720, 486, 0, 0);
        host_->SetImage(overlay_);
        host_->SetVisibleLayoutRect({0, 0, 720, 486});
        adornments_ = new ActualAdornmentManager(state_);
        objects_ = CreateObjectAdornmentManager(state_, adornments_);
        ASSERT_NE(objects_, nullptr);
        adornments_->SetHost(host_);
        tools_tests::FlushTasks();
    }
    // Undoes SetUp from the top: the object manager goes before the adornment manager it was
    // created on, queued tasks run while host and overlay still exist, and the host drops the
    // image before the overlay's reference is released.
    void TearDown() override {
        DestroyObjectAdornmentManager(objects_);
        delete static_cast<Lumaret::Implementation::AdornmentDrawingManager*>(adornments_);
        tools_tests::FlushTasks();
        host_->SetImage(nullptr);
        overlay_->Release();
        ToolFixture::TearDown();
    }

    // Validates the state and runs queued tasks before painting, so that changes delivered by a
    // task are in the picture. Painting is called directly and does not wait for the host's timer.
    void Draw() {
        state_->Validate();
        tools_tests::FlushTasks();
        adornments_->Draw();
    }
    // The current set of an object, null when it has none.
    ObjectAdornmentSet* SetOf(uint16_t id) {
        // The pointer is borrowed from the manager. A released set that is kept moves to the free
        // list at the same address, which lets tests compare pointers afterwards.
        for (const auto& set : objects_->CurrentSets())
            if (set->ObjectId() == id) return set.get();
        return nullptr;
    }
    // Looked up by table row, so the tests do not depend on how group numbers are handed out.
    int32_t Group(size_t row) const { return objects_->Preferences()[row].group; }
    // Pixels of the overlay that are not transparent.
    int64_t PaintedPixels() const {
        int64_t painted = 0;
        for (int32_t y = 0; y < overlay_->GetHeight(); ++y)
            for (int32_t x = 0; x < overlay_->GetWidth(); ++x) painted += overlay_->At(x, y) != 0 ? 1 : 0;
        return painted;
    }
    Lumaret::Implementation::Corners CornersOf(uint16_t id) {
        Lumaret::Implementation::Corners c{};
        // The last two outputs are swapped so that the array runs round the box: slots 0 and 3 are
        // then the two ends of the left edge, as the highlight test needs.
        EXPECT_TRUE(state_->GetObjectCorners(id, &c[0], &c[1], &c[3], &c[2]));
        return c;
    }

    MemoryOverlay* overlay_ = nullptr;
    ActualAdornmentManager* adornments_ = nullptr;
    ObjectAdornmentManager* objects_ = nullptr;
};

TEST(ObjectAdornmentRowsTest, TheTableHoldsThirtySixRowsWithTheirPathsAndDepths) {
    ASSERT_EQ(kAdornmentPreferenceRows.size(), 36u);
    EXPECT_EQ(kAdornmentPreferenceRows[0].length, 0u);
    EXPECT_EQ(kAdornmentPreferenceRows[0].depth, 0u);
    EXPECT_STREQ(kAdornmentPreferenceRows[14].keys[0], "editable text selection box");
    EXPECT_EQ(kAdornmentPreferenceRows[14].depth, 1020u);
    EXPECT_STREQ(kAdornmentPreferenceRows[33].keys[0], "spline controls");
    EXPECT_STREQ(kAdornmentPreferenceRows[33].keys[1], "next backward");
    EXPECT_STREQ(kAdornmentPreferenceRows[33].keys[2], "line");
    EXPECT_EQ(kAdornmentPreferenceRows[18].depth, 1070u);
    EXPECT_STREQ(kAdornmentPreferenceRows[35].keys[0], "text overflow indicator");
    // Every named row reaches a structure of the preferences; row 0 (the structure itself) reads off.
    AdornmentPreferenceState state;
    state.ReadOnFlags();
    EXPECT_FALSE(state.IsOn(0));
    for (size_t row = 1; row < 36; ++row) {
        // Reset for each row, so a structure found earlier cannot pass for this one. The call's
        // true result is not enough: the pointer is checked as well, and the reference it carries
        // is released.
        Lumaret::ReadOnlyStructure* found = nullptr;
        ASSERT_TRUE(
            Lumaret::Implementation::FindAdornmentStructure(state[row].first, state[row].last, &found));
        EXPECT_NE(found, nullptr) << "row " << row;
        if (found != nullptr) found->Release();
    }
    // The defaults: outlines of unselected objects and the safe areas off, boxes and handles on.
    EXPECT_FALSE(state.IsOn(1));
    EXPECT_FALSE(state.IsOn(19));
    EXPECT_TRUE(state.IsOn(13));
    EXPECT_TRUE(state.IsOn(23));
}

TEST(ObjectAdornmentRowsTest, BoxRowsFollowTheFlags) {
    using Lumaret::Implementation::BoxRowOf;
    // The flags choose a row in steps. With 0x4 set, 0x1 leads to 12, or to 14 when 0x40 or 0x80
    // is added, and 0x2 leads to 13. Without 0x4, one further flag picks a special row, such as
    // 0x1 | 0x400 for 16, and the bare 0x1 or 0x2 falls to row 1 or 2. With neither 0x1 nor 0x2
    // the answer is 0, the row that reads as off.
    struct Case {
        uint32_t flags;
        size_t row;
    } const cases[] = {
        {0x4 | 0x1 | 0x40, 14},
        {0x4 | 0x1 | 0x80, 14},
        {0x4 | 0x1, 12},
        {0x4 | 0x2, 13},
        {0x4, 0},
        {0x1 | 0x400, 16},
        {0x1 | 0x10, 10},
        {0x1 | 0x20, 11},
        {0x1 | 0x8, 9},
        {0x1 | 0x100, 7},
        {0x1, 1},
        {0x2 | 0x400, 17},
        {0x2 | 0x100, 8},
        {0x2, 2},
        {0x100, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(BoxRowOf(c.flags), c.row) << std::hex << c.flags;
}

TEST_F(ObjectAdornmentsTest, TextUnderThePointerGetsTheHighlightOutlineWithUnselectedTextOff) {
    const uint16_t text = Text(100, 100, u"Hello");
    Draw();
    EXPECT_EQ(SetOf(text), nullptr) << "unselected text is off by default";
    state_->SetHighlight(text);
    Draw();
    ObjectAdornmentSet* const set = SetOf(text);
    ASSERT_NE(set, nullptr);
    // The highlight sets 0x400, which moves the text from row 1, off by default, to row 16; that
    // alone brings the set into being.
    EXPECT_EQ(set->Flags() & 0x400u, 0x400u);
    EXPECT_EQ(set->Box().Group(), Group(16));
    EXPECT_TRUE(set->Box()->IsVisible());
    // The band is painted in the row's colour (0x79FFEEEE) over the outline's left edge.
    const auto c = CornersOf(text);
    const int32_t x = int32_t(std::floor(c[0].x)), y = int32_t((c[0].y + c[3].y) / 2);
    uint32_t strongest = 0;
    // Alpha is the top byte, so the largest value is the most opaque of the four pixels across the
    // edge. Anti-aliasing may lower alpha but not change the colour bits, hence an exact test for
    // colour and a range for alpha.
    for (int32_t dx = -2; dx <= 1; ++dx) strongest = std::max(strongest, overlay_->At(x + dx, y));
    EXPECT_EQ(strongest & 0x00FFFFFFu, 0x00FFEEEEu);
    EXPECT_GT(strongest >> 24, 0u);
    EXPECT_LE(strongest >> 24, 0x79u);
}

TEST_F(ObjectAdornmentsTest, ACaretGivesTheEditableBoxTheCaretAndTheOverflowMarkAndDeselectingReleases) {
    std::u16string lines;
    for (int i = 0; i < 12; ++i) lines += u"line\n";
    const uint16_t text = Text(100, 100, lines);
    Point overflow;
    ASSERT_TRUE(Lumaret::Implementation::GetOverflowPosition(state_, text, &overflow))
        << "twelve lines overflow a box 60 high";
    state_->SetCaretMode(1); // the text is edited
    ASSERT_TRUE(state_->SetCaret(text, 2));
    Draw();
    ObjectAdornmentSet* const set = SetOf(text);
    ASSERT_NE(set, nullptr);
    // 0x4 with 0x40 selects box row 14, as the flag table has it; the caret and the overflow mark
    // use rows of their own, 6 and 35.
    EXPECT_EQ(set->Flags() & (0x4u | 0x40u | 0x1000u), 0x4u | 0x40u | 0x1000u);
    EXPECT_EQ(set->Box().Group(), Group(14));
    EXPECT_TRUE(set->Box()->IsVisible());
    EXPECT_EQ(set->Caret().Group(), Group(6));
    EXPECT_TRUE(set->Caret()->Shown());
    EXPECT_EQ(set->OverflowMark().Group(), Group(35));
    EXPECT_TRUE(set->OverflowMark()->IsVisible());
    // The mark's 7 x 7 square (colour 0xFFE7E1E1) from floor(x), 3 rows above the point's row.
    const int32_t left = int32_t(std::floor(overflow.x)), top = int32_t(std::floor(overflow.y)) - 3;
    // One pixel in from the corner is solid colour. The centre, 3 in from each side of the 7 x 7
    // square, lies where the plus is cut and must be transparent.
    EXPECT_EQ(overlay_->At(left + 1, top + 1), 0xFFE7E1E1u);
    EXPECT_EQ(overlay_->At(left + 3, top + 3) >> 24, 0u) << "the plus is cut out";

    // Deselected with "unselected text" off: nothing else keeps the record, so the set is released.
    state_->Clear();
    // The highlight is cleared too, because a highlighted text keeps a set even when it is not
    // selected.
    state_->SetHighlight(0);
    Draw();
    EXPECT_EQ(SetOf(text), nullptr);
    ASSERT_FALSE(objects_->FreeSets().empty());
    // The old pointer may still be read because the released set is kept at the end of the free
    // list, not destroyed.
    EXPECT_EQ(objects_->FreeSets().back().get(), set);
    EXPECT_EQ(set->ObjectId(), 0);
    EXPECT_FALSE(set->Caret()->Shown());
    EXPECT_FALSE(set->OverflowMark()->Shown());

    // With it on, the text gets row 1 instead.
    ScopedOn unselected({"unselected text"}, true);
    Draw();
    ObjectAdornmentSet* const again = SetOf(text);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Box().Group(), Group(1));
    EXPECT_TRUE(again->Box()->IsVisible());
    EXPECT_FALSE(again->Caret()->Shown());
}

TEST_F(ObjectAdornmentsTest, SelectionBoxAndGrabHandlesFollowTheSelection) {
    const uint16_t a = Rectangle(100, 100, 80, 40);
    const uint16_t b = Rectangle(300, 200, 60, 60);
    SelectOnly({a, b});
    Draw();
    EXPECT_TRUE(objects_->SelectionBox()->IsVisible());
    EXPECT_EQ(objects_->SelectionBox().Group(), Group(34));
    // Eight slots for the eight handle positions; a half size of 3 makes squares of 7 x 7 pixels.
    ASSERT_EQ(objects_->GrabHandles().Size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_TRUE(objects_->GrabHandles()[i]->IsVisible()) << i;
        EXPECT_EQ(objects_->GrabHandles()[i]->HalfSize(), 3);
        EXPECT_EQ(objects_->GrabHandles()[i].Group(), Group(23));
    }

    SelectOnly({a});
    Draw();
    // A single object has its own outline, so the common box is hidden while the handles stay.
    EXPECT_FALSE(objects_->SelectionBox()->IsVisible());
    for (size_t i = 0; i < 8; ++i) EXPECT_TRUE(objects_->GrabHandles()[i]->IsVisible()) << i;

    ASSERT_NE(LDSetObjectRotation(doc_, b, 30), 0);
    SelectOnly({a, b});
    Draw();
    EXPECT_TRUE(objects_->SelectionBox()->IsVisible());
    // With one of two objects rotated the common box remains but the handles go. Their slots are
    // kept and hidden, so the size is still 8 and Shown has to be asked.
    ASSERT_EQ(objects_->GrabHandles().Size(), 8u);
    for (size_t i = 0; i < 8; ++i) EXPECT_FALSE(objects_->GrabHandles()[i]->Shown()) << i;
}

TEST_F(ObjectAdornmentsTest, WithSafeTitleOnTheSafeActionMarksHaveNoLength) {
    ScopedOn action({"safe action area"}, true);
    Draw();
    ASSERT_EQ(objects_->SafeActionMarks().Size(), 4u);
    // Shown and IsVisible differ here: a mark can be switched on yet have nothing to paint. Alone,
    // the action marks are both; once the title area is on as well, they stay shown but have no
    // length and so are not visible.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(objects_->SafeActionMarks()[i]->Shown());
        EXPECT_TRUE(objects_->SafeActionMarks()[i]->IsVisible()) << "alone, the action marks show";
        EXPECT_DOUBLE_EQ(objects_->SafeActionMarks()[i]->Width(), 1.7);
    }
    EXPECT_TRUE(objects_->SafeAction()->IsVisible() || objects_->SafeAction()->Shown());
    ScopedOn title({"safe title area"}, true);
    Draw();
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(objects_->SafeActionMarks()[i]->Shown());
        EXPECT_FALSE(objects_->SafeActionMarks()[i]->IsVisible()) << "no length: " << i;
    }
    ASSERT_EQ(objects_->SafeTitleMarks().Size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(objects_->SafeTitleMarks()[i]->IsVisible()) << i;
    EXPECT_TRUE(objects_->SafeTitle()->Shown());
}

TEST_F(ObjectAdornmentsTest, ADeletedObjectsSetIsEmptiedAndReusedByTheNextObject) {
    // Unselected graphics are off by default, and without this the rectangles would have no sets
    // to release or reuse.
    ScopedOn graphics({"unselected graphic"}, true);
    const uint16_t a = Rectangle(100, 100, 80, 40);
    const uint16_t b = Rectangle(300, 100, 80, 40);
    Draw();
    ObjectAdornmentSet* const setB = SetOf(b);
    ASSERT_NE(setB, nullptr);
    ASSERT_NE(SetOf(a), nullptr);
    ASSERT_NE(LDDeleteObject(doc_, b), 0);
    Draw();
    EXPECT_EQ(SetOf(b), nullptr);
    ASSERT_EQ(objects_->FreeSets().size(), 1u);
    EXPECT_EQ(objects_->FreeSets()[0].get(), setB);
    // A free set must carry nothing over from its old object, neither id, flags nor a shown box,
    // because the next object receives this very instance.
    EXPECT_EQ(setB->ObjectId(), 0);
    EXPECT_EQ(setB->Flags(), 0u);
    EXPECT_FALSE(setB->Box()->Shown());
    const uint16_t c = Rectangle(400, 300, 50, 50);
    Draw();
    EXPECT_EQ(SetOf(c), setB);
    EXPECT_TRUE(objects_->FreeSets().empty());
    EXPECT_TRUE(setB->Box()->IsVisible());
}

TEST_F(ObjectAdornmentsTest, AnEmptyRangeOfChangedObjectsRequestsNothing) {
    Draw();
    EXPECT_FALSE(objects_->ObjectsDirty());
    const Lumaret::HostToken before = tools_tests::LiveOneShotTimer(*host_);
    const uint16_t id = 7;
    // Begin equals end, so no id is passed although the pointer is valid. The manager must stay
    // clean and the live timer unchanged, since a new one would mean a needless repaint.
    objects_->ObjectsChanged(&id, &id);
    EXPECT_FALSE(objects_->ObjectsDirty());
    EXPECT_TRUE(objects_->ChangedIds().empty());
    EXPECT_EQ(tools_tests::LiveOneShotTimer(*host_), before);
    // Unsorted and with a duplicate on purpose. The two calls are merged into one ascending list
    // without repeats, 3, 7, 9, which the next Draw uses up.
    const uint16_t range[] = {9, 3, 9};
    objects_->ObjectsChanged(std::begin(range), std::end(range));
    objects_->ObjectsChanged(&id, &id + 1);
    EXPECT_TRUE(objects_->ObjectsDirty());
    EXPECT_EQ(objects_->ChangedIds(), (std::vector<uint16_t>{3, 7, 9}));
    Draw();
    EXPECT_TRUE(objects_->ChangedIds().empty());
}

// The only selected path in creation mode 2 with its flag set shows a handle on every point.
class ControlPointDisplayTest : public ObjectAdornmentsTest {
protected:
    // A path of n points, alone selected, with point index as the current control point.
    uint16_t EditPath(int n, int32_t index) {
        // The path is selected before the mode and flag are set, the current point is chosen next,
        // and Draw comes last, so callers find the handles already built.
        const uint16_t path = Spline(100, 100, n);
        SelectOnly({path});
        state_->SetCaretMode(2);
        state_->SetToolModeFlag(true);
        EXPECT_TRUE(state_->SelectControlPoint(path, index));
        Draw();
        return path;
    }
};

TEST_F(ControlPointDisplayTest, EveryPointGetsAHandleAndTheSelectedOneALargerOne) {
    const uint16_t path = EditPath(5, 1);
    ObjectAdornmentSet* const set = SetOf(path);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->Flags() & (0x800u | 0x1000u | 0x200u), 0x800u | 0x1000u | 0x200u);
    EXPECT_EQ(set->PathOutline().Group(), Group(4));
    EXPECT_TRUE(set->PathOutline()->IsVisible());
    EXPECT_FALSE(set->PathOutline()->DisplayPoints().empty());
    ASSERT_GE(set->ControlPointHandles().Size(), 5u);
    for (size_t k = 0; k < 5; ++k) {
        const auto& handle = set->ControlPointHandles()[k];
        // The current point, index 1, is told apart twice: half size 4 instead of 3, and row 25
        // instead of 24.
        EXPECT_EQ(handle->HalfSize(), k == 1 ? 4 : 3) << k;
        EXPECT_EQ(handle.Group(), Group(k == 1 ? 25 : 24)) << k;
        EXPECT_TRUE(handle->IsVisible()) << k;
    }
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(set->HandleLine(i)->Width(), 1.2);
        EXPECT_EQ(set->HandleEnd(i)->HalfSize(), 1);
        EXPECT_TRUE(set->HandleEnd(i)->Shown()) << i;
        // Ends and lines alternate in the table from row 26. For i = 3 the end is row 32 and the
        // line row 33, the one the table test names next backward, line.
        EXPECT_EQ(set->HandleEnd(i).Group(), Group(26 + 2 * i));
        EXPECT_EQ(set->HandleLine(i).Group(), Group(27 + 2 * i));
    }
    // In creation mode the selection box and its grab handles stay away.
    for (size_t i = 0; i < objects_->GrabHandles().Size(); ++i)
        EXPECT_FALSE(objects_->GrabHandles()[i]->Shown());
}

TEST_F(ControlPointDisplayTest, APathOfOnePointShowsNoPreviousOrNextControls) {
    const uint16_t path = EditPath(1, 0);
    ObjectAdornmentSet* const set = SetOf(path);
    ASSERT_NE(set, nullptr);
    ASSERT_GE(set->ControlPointHandles().Size(), 1u);
    EXPECT_EQ(set->ControlPointHandles()[0]->HalfSize(), 4);
    EXPECT_TRUE(set->HandleEnd(0)->Shown());
    EXPECT_TRUE(set->HandleEnd(1)->Shown());
    // Slots 0 and 1 belong to the current point itself, 2 and 3 to its neighbours, which a path of
    // one point lacks.
    for (size_t i : {2u, 3u}) {
        EXPECT_FALSE(set->HandleLine(i)->Shown()) << i;
        EXPECT_FALSE(set->HandleEnd(i)->Shown()) << i;
    }
}

TEST_F(ControlPointDisplayTest, AHandleIsCopiedIntoTheOverlayInItsFrameColours) {
    // With the outline and the box off, nothing else is painted across the handle and its pixels
    // can be compared exactly.
    ScopedOn outline({"graphic spline"}, false);
    ScopedOn box({"graphic selection box"}, false);
    const uint16_t path = EditPath(5, 0);
    std::vector<Point> points;
    ASSERT_TRUE(state_->GetControlPoints(path, &points));
    ASSERT_EQ(points.size(), 5u);
    // Point 2 lies away from the current point's controls (points 4, 0 and 1).
    const int32_t cx = int32_t(std::lround(points[2].x)), cy = int32_t(std::lround(points[2].y));
    const uint32_t outer = 0x60FFFFFFu, inner = 0xFF000000u, fill = 0x20FFFFFFu;
    for (int32_t dy = -3; dy <= 3; ++dy) {
        for (int32_t dx = -3; dx <= 3; ++dx) {
            // The larger of the two distances numbers the square rings around the centre: 3 is the
            // outer frame, 2 the dark one, 1 light again and 0 the single middle pixel.
            const int32_t ring = std::max(std::abs(dx), std::abs(dy));
            const uint32_t expected = ring == 3 ? outer : ring == 2 ? inner : ring == 1 ? outer : fill;
            EXPECT_EQ(overlay_->At(cx + dx, cy + dy), expected) << dx << ", " << dy;
        }
    }
    // 4 away is the first pixel past a half size of 3, so it must be untouched.
    EXPECT_EQ(overlay_->At(cx - 4, cy), 0u);
    EXPECT_EQ(overlay_->At(cx, cy + 4), 0u);
}

TEST_F(ObjectAdornmentsTest, GrabHandleSquaresSitOnTheHandlePositionsAtEveryZoom) {
    ScopedOn box({"graphic selection box"}, false);
    const uint16_t a = Rectangle(50, 50, 100, 50);
    SelectOnly({a});
    for (const double zoom : {1.0, 2.0}) {
        host_->SetViewTransform({0, 0, zoom, zoom});
        // The visible area shrinks as the zoom grows, because the overlay keeps its size: at zoom
        // 2 its 720 pixels show 360 layout units.
        host_->SetVisibleLayoutRect({0, 0, 720 / zoom, 486 / zoom});
        Draw();
        for (int32_t handle = 10; handle <= 17; ++handle) {
            Point at;
            ASSERT_TRUE(state_->GetSelectionHandlePosition({a}, handle, &at));
            // Positions scale with the zoom but the squares do not: they cover 7 x 7 pixels both
            // times.
            const int32_t cx = int32_t(std::lround(at.x * zoom)), cy = int32_t(std::lround(at.y * zoom));
            for (int32_t dy = -3; dy <= 3; ++dy)
                for (int32_t dx = -3; dx <= 3; ++dx)
                    EXPECT_EQ(overlay_->At(cx + dx, cy + dy), 0x99FFFFFFu)
                        << "zoom " << zoom << " handle " << handle << " at " << dx << ", " << dy;
        }
        // Nothing else is painted.
        EXPECT_EQ(PaintedPixels(), 8 * 49) << "zoom " << zoom;
    }
}

TEST_F(ObjectAdornmentsTest, OneChangedObjectRebuildsOneSetAndASelectionChangeRebuildsAll) {
    ScopedOn graphics({"unselected graphic"}, true);
    std::vector<uint16_t> ids;
    // Twenty columns and fifteen rows end at x 690 and y 445, inside the 720 x 486 view, so each
    // of the 300 objects gets a set.
    for (int i = 0; i < 300; ++i) ids.push_back(Rectangle(5 + (i % 20) * 35, 5 + (i / 20) * 30, 20, 20));
    Draw();
    ASSERT_EQ(objects_->CurrentSets().size(), 300u);
    const int64_t before = objects_->SetBuilds();
    {
        // The end of the write transaction hands the document's change to the state's observers.
        const Lumaret::Implementation::WriteLock lock(state_);
        // Object 10 stands at x 355 and moves to 358, which is enough to change it and keeps it in
        // view.
        ASSERT_NE(LDSetObjectX(doc_, ids[10], 8 + 10 * 35), 0);
    }
    EXPECT_EQ(objects_->ChangedIds(), std::vector<uint16_t>{ids[10]});
    Draw();
    EXPECT_EQ(objects_->SetBuilds() - before, 1);
    SelectOnly({ids[0]});
    Draw();
    // One build for the moved object plus 300 for the selection change, counted from the same
    // starting value.
    EXPECT_EQ(objects_->SetBuilds() - before, 301);
    // Moving the view away releases every set; 50 are kept for reuse.
    host_->SetVisibleLayoutRect({5000, 5000, 720, 486});
    Draw();
    EXPECT_TRUE(objects_->CurrentSets().empty());
    // The free list is capped: of the 300 released sets 50 stay and the other 250 are let go.
    EXPECT_EQ(objects_->FreeSets().size(), 50u);
    for (const auto& set : objects_->FreeSets()) EXPECT_EQ(set->ObjectId(), 0);
}

// The state notifies its observers under its lock, which is the display's: an observer call never
// runs inside a paint. Edits on one thread, timer-driven paints on another.
TEST_F(ObjectAdornmentsTest, EditsOnOneThreadAndTimerDrivenPaintsOnAnotherShareOneLock) {
    ScopedOn graphics({"unselected graphic"}, true);
    std::vector<uint16_t> ids;
    {
        const Lumaret::Implementation::WriteLock lock(state_);
        for (int i = 0; i < 20; ++i) ids.push_back(Rectangle(10 + i * 30, 50, 20, 20));
    }
    Draw();
    std::atomic<bool> done{false};
    // Each edit takes and drops the lock by itself, so paints can come in between. No ASSERT may
    // stand between here and the join: leaving the test with the thread unjoined would end the
    // process.
    std::thread editor([&] {
        for (int i = 0; i < 300; ++i) {
            const Lumaret::Implementation::WriteLock lock(state_);
            LDSetObjectY(doc_, ids[size_t(i) % ids.size()], 50 + i % 40);
        }
        done.store(true);
    });
    int paints = 0;
    // The second condition guarantees one paint even if the editor finishes before the loop
    // starts.
    while (!done.load() || paints == 0) {
        const Lumaret::HostToken timer = tools_tests::LiveOneShotTimer(*host_);
        // There may be no live timer, or the one just read may be gone by the time it is fired; in
        // both cases the thread paints directly.
        if (timer == 0 || !host_->FireTimer(timer)) adornments_->Draw();
        ++paints;
    }
    editor.join();
    // Picks up edits made after the loop's last paint, without which changed ids could remain.
    Draw();
    EXPECT_EQ(objects_->CurrentSets().size(), 20u);
    EXPECT_TRUE(objects_->ChangedIds().empty());
}

// The path outline: the layout object's outline at the owner's scale, multiplied into display pixels.
TEST_F(ObjectAdornmentsTest, ThePathOutlineIsTheObjectsOutlineAtTheOwnersScale) {
    const uint16_t path = Spline(100, 100, 3);
    const uint16_t box = Rectangle(300, 300, 40, 40);
    const char* const row[] = {"graphic spline"};
    Lumaret::Implementation::SplineObjectAdornment outline(std::begin(row), std::end(row));
    tools_tests::RecordingOwner owner;
    owner.scale = 2;
    outline.Attach(&owner, 5, 1);
    outline.Show();
    outline.SetObject(path, state_);
    // The 5 given to Attach is what the outline reports to its owner when it needs an update.
    EXPECT_EQ(owner.marked, std::vector<int32_t>{5});
    outline.SetObject(path, state_);
    EXPECT_EQ(owner.marked.size(), 1u) << "the same object again asks for nothing";
    outline.Update();
    std::vector<Point> expected;
    // The scale counts twice: it is passed to the outline query, and the points that come back are
    // multiplied by it, so an x of 100 is displayed at 200.
    ASSERT_TRUE(Lumaret::Implementation::GetOutlinePoints(state_, path, &expected, 2, 2));
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(outline.DisplayPoints().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(outline.DisplayPoints()[i].x, expected[i].x * 2) << i;
        EXPECT_DOUBLE_EQ(outline.DisplayPoints()[i].y, expected[i].y * 2) << i;
    }
    EXPECT_TRUE(outline.IsVisible());

    // An object without control points, no object, and a scale of zero give nothing.
    outline.SetObject(box, state_);
    outline.Update();
    EXPECT_FALSE(outline.IsVisible());
    EXPECT_TRUE(outline.DisplayPoints().empty());
    outline.SetObject(0, state_);
    EXPECT_FALSE(outline.IsVisible());
    outline.SetObject(path, state_);
    owner.scale = 0;
    // Writing the owner's scale directly tells the outline nothing, so its geometry is invalidated
    // by hand before Update.
    outline.InvalidateGeometry();
    outline.Update();
    EXPECT_TRUE(outline.DisplayPoints().empty());
    std::vector<Point> none;
    EXPECT_FALSE(Lumaret::Implementation::GetOutlinePoints(state_, path, &none, 0, 1));
    EXPECT_FALSE(Lumaret::Implementation::GetOutlinePoints(state_, path, &none, 1, std::nan("")));
}

TEST_F(ObjectAdornmentsTest, TheSelectedChainNamesTheObjectsAroundTheSelectedOne) {
    const uint16_t text = Text(100, 100, u"one");
    state_->SetCaretMode(1);
    ASSERT_TRUE(state_->SetCaret(text, 1));
    state_->Validate();
    uint32_t chain = 0;
    // Preset to 1, so that the zeros expected below must have been written by the call. They mean
    // no neighbour: a single text is a chain of its own with a chain number that is not 0.
    uint16_t previous = 1, next = 1;
    ASSERT_TRUE(Lumaret::Implementation::GetSelectedChain(state_, &chain, &previous, &next));
    EXPECT_EQ(chain, state_->GetChainOfObject(text));
    EXPECT_NE(chain, 0u);
    EXPECT_EQ(previous, 0);
    EXPECT_EQ(next, 0);
    state_->Clear();
    EXPECT_FALSE(Lumaret::Implementation::GetSelectedChain(state_, &chain, &previous, &next));
}

TEST_F(ObjectAdornmentsTest, ASecondManagerComesAndGoesBesideTheFirst) {
    // A missing state or adornment manager gives null instead of a manager, and destroying null
    // does nothing.
    EXPECT_EQ(CreateObjectAdornmentManager(nullptr, adornments_), nullptr);
    EXPECT_EQ(CreateObjectAdornmentManager(state_, nullptr), nullptr);
    DestroyObjectAdornmentManager(nullptr);
    const uint16_t text = Text(100, 100, u"Hello");
    state_->SetHighlight(text);
    ObjectAdornmentManager* const second = CreateObjectAdornmentManager(state_, adornments_);
    ASSERT_NE(second, nullptr);
    Draw();
    ASSERT_EQ(second->CurrentSets().size(), 1u);
    // Counted while the adornments of both managers are registered, so the count after the second
    // is destroyed must be lower.
    const size_t entries = adornments_->Entries().size();
    DestroyObjectAdornmentManager(second);
    // Its adornments left the adornment manager; the first manager still hears the state.
    Draw();
    EXPECT_LT(adornments_->Entries().size(), entries);
    state_->SetHighlight(0);
    Draw();
    EXPECT_EQ(SetOf(text), nullptr);
}

TEST_F(ObjectAdornmentsTest, ATextRangeIsHighlightedByItsPolygonsAndTheBaselinesShow) {
    const uint16_t text = Text(100, 100, u"Hello world");
    state_->SetCaretMode(1);
    ASSERT_TRUE(state_->SetTextRange({text, 1}, {text, 7}));
    Draw();
    ASSERT_EQ(state_->GetKind(), 2);
    ObjectAdornmentSet* const set = SetOf(text);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->Flags() & 0x80u, 0x80u);
    EXPECT_EQ(set->Box().Group(), Group(14));
    std::vector<Lumaret::Implementation::Polygon> polygons;
    // The expected shapes come from the state's own query for the same range, 1 to 7, and the
    // highlights must hold exactly these points in the same order.
    ASSERT_TRUE(state_->GetSelectionRegion(text, 1, 7, &polygons));
    ASSERT_FALSE(polygons.empty());
    // There may be more slots than polygons, so just the first ones, one for each polygon, are
    // checked.
    ASSERT_GE(set->RangeHighlights().Size(), polygons.size());
    for (size_t i = 0; i < polygons.size(); ++i) {
        EXPECT_EQ(set->RangeHighlights()[i].Group(), Group(15));
        EXPECT_TRUE(set->RangeHighlights()[i]->IsVisible()) << i;
        EXPECT_EQ(set->RangeHighlights()[i]->LayoutPoints(), polygons[i]) << i;
    }
    ASSERT_GE(set->Baselines().Size(), 1u);
    EXPECT_EQ(set->Baselines()[0].Group(), Group(5));
    EXPECT_TRUE(set->Baselines()[0]->IsVisible());
    // Tab marks are off by default: no slot is made for them.
    EXPECT_EQ(set->TabMarks().Size(), 0u);
}

TEST_F(ObjectAdornmentsTest, ASelectedGraphicWithItsBoxRowOffShowsNoBoxWhateverUnselectedGraphicSays) {
    ScopedOn unselected({"unselected graphic"}, true);
    const uint16_t a = Rectangle(100, 100, 80, 40);
    SelectOnly({a});
    Draw();
    ASSERT_NE(SetOf(a), nullptr);
    EXPECT_EQ(SetOf(a)->Box().Group(), Group(13));
    EXPECT_TRUE(SetOf(a)->Box()->IsVisible());
    // Row 13 goes off while unselected graphics stay on. The box must not fall back to the
    // unselected row: it is hidden, although the object keeps its set.
    ScopedOn box({"graphic selection box"}, false);
    Draw();
    ASSERT_NE(SetOf(a), nullptr);
    EXPECT_FALSE(SetOf(a)->Box()->Shown());
}

} // namespace
