// The align, distribute and nudge actions fired through the catalogue, the nudges' key walk over a
// structure with the attribute editors' path, and what a user sees of an alignment: the rendered still
// read back by ImageMagick.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "title/document/tests/DrawnBox.h"
#include "title/editing/tests/ActionTesting.h"
#include "title/framework/UniversalKeyAccessor.h"
#include "title/layout/LayoutRenderer.h"

namespace action_tests {
namespace {

using Lumaret::Implementation::KeyTableRow;

// Most tests here put rectangles in the fixture's document, select them, fire a catalogue action
// by category and key, then compare object bounds with coordinates worked out by hand. One test
// also draws the layout and compares the trim box of the picture, so it depends on the renderer as
// well as on the stored geometry. The nudge is tested twice: alone, over a small hand-built chain
// of structures with no document, and then through the real catalogue. Selection comes before
// firing, since availability and effect both depend on what is selected.
class AlignActions : public ActionFixture {
protected:
    // The trim box ImageMagick finds in the still as the renderer draws it, "WxH+X+Y"; crop (a
    // "-crop" geometry) first when not empty. Edge pixels less than half covered count as background.
    std::string RenderedBox(const std::string& name, const std::string& crop = "") {
        // The still has to hold whatever the tests draw: the furthest right edge is 200 + 20 = 220
        // and the lowest is 40 + 10 = 50.
        const int32_t w = 320, h = 60;
        layout_tests::TestImage image(w, h);
        Lumaret::Implementation::LayoutRecRenderer renderer;
        EXPECT_EQ(renderer.RenderRect(layout_, &image, 0, 0, w, h), 0);
        // The process id keeps test processes running at the same time out of each other's folder.
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("title-align-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        // With a crop, +repage drops the crop's offset, so the box is measured from the crop's own
        // corner: an object at y 20 under "320x10+0+20" is reported at y 0.
        const std::string box =
            document_test::TrimBoxOfPixels(image.pixels, w, h, folder, name,
                                           (crop.empty() ? "" : "-crop " + crop + " +repage ") + "-fuzz 50%");
        // Passing an error code keeps a failed removal from throwing and failing a test whose box
        // was already read.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        return box;
    }
};

TEST_F(AlignActions, AligningToAnEdgeNeedsTwoObjectsAndToTheLayoutOne) {
    const uint16_t a = Rectangle(10, 0, 20, 10);
    Select({a});
    // With one object selected there is no second edge to align to, while the layout and the safe
    // areas bring their own.
    EXPECT_FALSE(Available("align", "selection left"));
    EXPECT_TRUE(Available("align to layout", "selection left"));
    EXPECT_TRUE(Available("align to title safe area", "selection left"));
    EXPECT_TRUE(Available("align to action safe area", "selection left"));
    EXPECT_EQ(Fire("align to layout", "selection left"), 0);
    EXPECT_NEAR(Bounds(a).x, state_->GetContentBox().x, 1e-9);
    EXPECT_EQ(Fire("align to title safe area", "selection top"), 0);
    EXPECT_NEAR(Bounds(a).y, state_->GetSafeTitleBoxAtOrigin().y, 1e-9);
    // The layout's edge is not enough by itself: with nothing selected the action has to turn
    // unavailable.
    Deselect();
    EXPECT_FALSE(Available("align to layout", "selection left"));
}

TEST_F(AlignActions, ABlockAlignedToTheLayoutTopMovesAsOne) {
    const uint16_t a = Rectangle(10, 100, 20, 10);
    const uint16_t b = Rectangle(50, 130, 20, 10);
    const uint16_t c = Rectangle(90, 170, 20, 10);
    Select({a, b, c});
    // Tops are taken before firing so that one shift can be checked for the whole block: b stays
    // 30 and c 70 below a.
    const double before[] = {Bounds(a).y, Bounds(b).y, Bounds(c).y};
    EXPECT_EQ(Fire("align to layout", "selection top"), 0);
    const double delta = Bounds(a).y - before[0];
    EXPECT_NEAR(Bounds(a).y, state_->GetContentBox().y, 1e-9) << "the block's top meets the content's";
    EXPECT_NEAR(Bounds(b).y - before[1], delta, 1e-9);
    EXPECT_NEAR(Bounds(c).y - before[2], delta, 1e-9);
    // Without this the test would also pass if nothing had moved, as when the content's top was
    // already at 100.
    EXPECT_NE(delta, 0);
}

TEST_F(AlignActions, DistributingNeedsThreeObjectsAndKeepsTheOuterTwo) {
    const uint16_t a = Rectangle(0, 0, 20, 10);
    const uint16_t b = Rectangle(100, 20, 40, 10);
    Select({a, b});
    EXPECT_FALSE(Available("distribute", "selection left"));
    // Firing an unavailable action still answers 0, so the unchanged positions below are what show
    // that it did nothing.
    EXPECT_EQ(Fire("distribute", "selection left"), 0);
    EXPECT_EQ(Bounds(a).x, 0);
    EXPECT_EQ(Bounds(b).x, 100);
    // Widths 20, 10 and 40 at centres 10, 215 and 120: sorted by centre, then equal gaps.
    const uint16_t c = Rectangle(210, 40, 10, 10);
    // The selection order a, b, c differs from the order across the page a, c, b only in c's
    // place: c is the outer right object and b the one that moves.
    Select({a, b, c});
    EXPECT_TRUE(Available("distribute space", "selection horizontal"));
    EXPECT_EQ(Fire("distribute space", "selection horizontal"), 0);
    EXPECT_EQ(Bounds(a).x, 0);
    EXPECT_EQ(Bounds(c).x, 210);
    const double firstGap = Bounds(b).x - (Bounds(a).x + Bounds(a).width);
    const double secondGap = Bounds(c).x - (Bounds(b).x + Bounds(b).width);
    EXPECT_NEAR(firstGap, secondGap, 1e-9);
    // The gap is 75, so b goes from 100 to 20 + 75 = 95 and ends at 135, which leaves 75 before c
    // at 210.
    EXPECT_NEAR(Bounds(b).x, 95, 1e-9) << "gaps of (220 - 70) / 2 after the first";
}

TEST_F(AlignActions, WhatTheUserSeesOfAnAlignmentAndADistribution) {
    const uint16_t a = layout_tests::AddRectangle(doc_, 10, 0, 20, 10);
    const uint16_t b = layout_tests::AddRectangle(doc_, 100, 20, 20, 10);
    Select({a, b});
    EXPECT_EQ(Fire("align", "selection left"), 0);
    // Both objects now start at x 10 and cover y 0 to 10 and 20 to 30, so their joint box is 20
    // wide and 30 high.
    EXPECT_EQ(RenderedBox("aligned"), "20x30+10+0");
    // The first pair must go before the next still: b, now at x 10 and y 20, would lie in the
    // cropped row and widen its box.
    LDDeleteObject(doc_, a);
    LDDeleteObject(doc_, b);
    const uint16_t rows[] = {layout_tests::AddRectangle(doc_, 0, 0, 20, 10),
                             layout_tests::AddRectangle(doc_, 30, 20, 20, 10),
                             layout_tests::AddRectangle(doc_, 200, 40, 20, 10)};
    Select({rows[0], rows[1], rows[2]});
    EXPECT_EQ(Fire("distribute space", "selection horizontal"), 0);
    // The crop keeps just the middle object's row. The gap is (220 - 60) / 2 = 80, which puts that
    // object at 20 + 80 = 100.
    EXPECT_EQ(RenderedBox("distributed", "320x10+0+20"), "20x10+100+0");
}

// A structure with the path the nudges walk, "text and graphics attributes" / "placement" /
// "position", its "x" and "y" as the attribute editors hold them.
class NudgePath : public ::testing::Test, public Lumaret::Implementation::GetLayoutStructureClass {
protected:
    struct Position {
        double x = 10;
        double y = 20;
    };
    // The record behind a structure with a single child: the pointer is its sole member, so the
    // rows below reach it at offset 0.
    struct Link {
        Lumaret::Structure* child = nullptr;
    };
    // Built from the leaf up, so that a Link already holds its child when the structure over it is
    // made.
    void SetUp() override {
        position_ = Make(&position_record_, kPositionRows);
        placement_.child = position_;
        placementStructure_ = Make(&placement_, kPlacementRows);
        attributes_.child = placementStructure_;
        attributesStructure_ = Make(&attributes_, kAttributesRows);
        root_.child = attributesStructure_;
        rootStructure_ = Make(&root_, kRootRows);
        ASSERT_NE(rootStructure_, nullptr);
    }
    void TearDown() override {
        for (Lumaret::Structure* s : {rootStructure_, attributesStructure_, placementStructure_, position_})
            Lumaret::ReleaseReference(s);
    }
    // The nudge gets the start of its path here, through SetState(this).
    Lumaret::Structure* GetLayoutStructure() override { return rootStructure_; }

    template <class Record, size_t N>
    static Lumaret::Structure* Make(Record* record, const KeyTableRow (&rows)[N]) {
        // The record and the address just past it bound the memory the rows' offsets refer to, and
        // N, deduced from the array, gives the end of the rows.
        return Lumaret::Implementation::UA_Details::ChildUniversalKeyAccessor::Create(
            nullptr, nullptr, record, record + 1, rows, rows + N, -1, nullptr, nullptr);
    }
    static constexpr KeyTableRow kPositionRows[] = {{"x", 20, 0, 0, offsetof(Position, x), -1},
                                                    {"y", 20, 0, 0, offsetof(Position, y), -1}};
    static constexpr KeyTableRow kPlacementRows[] = {{"position", 60, 0, 0, 0, -1}};
    static constexpr KeyTableRow kAttributesRows[] = {{"placement", 60, 0, 0, 0, -1}};
    static constexpr KeyTableRow kRootRows[] = {{"text and graphics attributes", 60, 0, 0, 0, -1}};

    // The structures point into these records, so the records are members and outlive the release
    // in TearDown.
    Position position_record_;
    Link placement_, attributes_, root_;
    Lumaret::Structure* position_ = nullptr;
    Lumaret::Structure* placementStructure_ = nullptr;
    Lumaret::Structure* attributesStructure_ = nullptr;
    Lumaret::Structure* rootStructure_ = nullptr;
};

TEST_F(NudgePath, ANudgeAddsItsStepAndStaysAvailableOverDifferentValues) {
    Lumaret::Implementation::NudgeAction nudge;
    nudge.SetState(this);
    nudge.SetPath("text and graphics attributes", "placement", "position", "x", -0.5);
    EXPECT_TRUE(Lumaret::Implementation::IsActionAvailable(&nudge));
    Lumaret::Implementation::InvokeAction(rootStructure_, &nudge);
    // 10 - 0.5 is exact in binary, so plain equality is enough.
    EXPECT_EQ(position_record_.x, 9.5);
    EXPECT_EQ(position_record_.y, 20);
    // Objects that hold different values: the read answers 120, and the step is kept for them.
    Lumaret::Implementation::KeyModification pending;
    // The map holds the address of pending, which is where the step for "x" is expected instead of
    // in the record.
    const Lumaret::Implementation::KeyModificationMap modifications{{"x", &pending}};
    dynamic_cast<Lumaret::Implementation::WrappedStructure*>(position_)->SetModifications(modifications);
    double x = 0;
    EXPECT_EQ(static_cast<Lumaret::KeyAccess::Read::BasicTypes*>(position_)->GetReal("x", &x), 120);
    // The answer 120 is not 0, yet it must not make the nudge unavailable, or a mixed selection
    // could not be nudged.
    EXPECT_TRUE(nudge.IsAvailable());
    nudge.Perform();
    EXPECT_EQ(pending.offset, -0.5);
    // Cleared while pending still exists, since it is a local of this test and the structure lives
    // on until TearDown.
    dynamic_cast<Lumaret::Implementation::WrappedStructure*>(position_)->SetModifications({});
    // A path key that holds no structure: unavailable, and nothing is written.
    nudge.SetPath("text and graphics attributes", "placement", "size", "x", -0.5);
    // "size" is not among the placement rows, so the walk stops one step before "x".
    EXPECT_FALSE(nudge.IsAvailable());
    nudge.Perform();
    // Still 9.5 after two more calls of Perform: the earlier one went to pending alone, and this
    // one found no place to write.
    EXPECT_EQ(position_record_.x, 9.5);
    Lumaret::Implementation::NudgeAction stateless;
    EXPECT_FALSE(stateless.IsAvailable());
    // With no state set there is no root to walk from; the check is simply that the call returns.
    stateless.Perform();
}

TEST_F(AlignActions, NudgesMoveTheSelectionThroughThePlacementEditor) {
    const uint16_t a = Rectangle(10, 0, 20, 10);
    Select({a});
    // "text and graphics attributes" / "placement" / "position" of the editor set is what they write.
    EXPECT_TRUE(Available("nudge", "half-pixel left"));
    // Read before both nudges, so the last comparison also shows that the downward one left x
    // alone.
    const double x = Bounds(a).x;
    EXPECT_EQ(Fire("nudge", "ten pixels down"), 0);
    EXPECT_EQ(Bounds(a).y, 10);
    EXPECT_EQ(Fire("nudge", "half-pixel left"), 0);
    EXPECT_DOUBLE_EQ(Bounds(a).x, x - 0.5);
}

} // namespace
} // namespace action_tests
