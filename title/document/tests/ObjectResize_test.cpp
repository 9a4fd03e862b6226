// Resizing one draw object by its handles from a snapshot: the corner and from-centre drags, mirroring
// past the anchor and back, two drags from one snapshot, kept proportions, and the width setter's least
// value.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "title/document/model/DrawAttributes.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/ObjectResize.h"
#include "title/document/model/SelectionFrame.h"
#include "title/document/rendering/GraphicPaths.h"
#include "title/document/tests/ChainTesting.h"
#include "title/document/tests/DocumentTesting.h"
#include "title/document/tests/DrawnBox.h"

namespace {

using restrel::Point2;
using restrel::TE_RECORD;

class ObjectResizeTest : public document_test::StartedModule {
protected:
    void SetUp() override {
        StartedModule::SetUp();
        layout_ = Keep(LDCreateLayoutSized(720, 486, 1.0));
        ASSERT_NE(layout_, nullptr);
    }
    uint16_t Box(double x, double y, double w, double h) {
        const uint16_t id = LDCreateObject(layout_, 0, x, y, 1);
        restrel::LookupGraphicObject(*layout_, id)->size = {w, h};
        return id;
    }
    // Left, top, width, height of the unrotated bounds.
    std::array<double, 4> Frame(uint16_t id) {
        double box[4] = {};
        EXPECT_EQ(LDGetObjectBounds(layout_, id, box, 0xD), 1);
        return {box[0], box[1], box[2] - box[0], box[3] - box[1]};
    }
    int32_t Drag(uint16_t id, int32_t handle, Point2 to, const restrel::ObjectGeometry* g,
                 bool centre = false, bool keep = false) {
        return LDTransformObject(layout_, id, handle, to, keep, centre, 0, g);
    }
    LDLayout layout_ = nullptr;
};

TEST_F(ObjectResizeTest, CornerAndFromCentre) {
    const uint16_t id = Box(100, 80, 100, 50);
    const auto start = Frame(id);
    restrel::ObjectGeometry* g = LDCreateObjectGeometry(layout_, id);
    ASSERT_NE(g, nullptr);
    const Point2 corner{start[0] + start[2], start[1] + start[3]};
    EXPECT_EQ(Drag(id, 14, {corner.x + 10, corner.y + 5}, g), 1);
    auto now = Frame(id);
    EXPECT_NEAR(now[2], 110.0, 1e-9);
    EXPECT_NEAR(now[3], 55.0, 1e-9);
    EXPECT_NEAR(now[0], start[0], 1e-9) << "the top left stays";
    EXPECT_NEAR(now[1], start[1], 1e-9);
    EXPECT_EQ(Drag(id, 14, {corner.x + 10, corner.y + 5}, g, true), 1);
    now = Frame(id);
    EXPECT_NEAR(now[2], 120.0, 1e-9);
    EXPECT_NEAR(now[3], 60.0, 1e-9);
    EXPECT_NEAR(now[0] + now[2] / 2, start[0] + start[2] / 2, 1e-9) << "the centre stays";
    EXPECT_NEAR(now[1] + now[3] / 2, start[1] + start[3] / 2, 1e-9);

    // Two drags from one snapshot end where one drag does.
    const uint16_t other = Box(100, 80, 100, 50);
    restrel::ObjectGeometry* h = LDCreateObjectGeometry(layout_, other);
    EXPECT_EQ(Drag(id, 14, {corner.x + 37, corner.y - 12}, g), 1);
    EXPECT_EQ(Drag(other, 14, {corner.x + 37, corner.y - 12}, h), 1);
    EXPECT_EQ(Frame(id), Frame(other));
    // Keep aspect with a corner takes the candidate nearer to the dragged size: 100:50 from 130 x 60 is
    // 130 x 65 (distance 5) rather than 120 x 60 (10).
    EXPECT_EQ(Drag(id, 14, {corner.x + 30, corner.y + 10}, g, false, true), 1);
    now = Frame(id);
    EXPECT_NEAR(now[2], 130.0, 1e-9);
    EXPECT_NEAR(now[3], 65.0, 1e-9);
    EXPECT_EQ(Drag(id, 13, {corner.x + 30, corner.y + 10}, g, false, true), 1);
    now = Frame(id);
    EXPECT_NEAR(now[3], 65.0, 1e-9) << "a width-only handle derives the height";
    LDFreeObjectGeometry(g);
    LDFreeObjectGeometry(h);
    LDFreeObjectGeometry(nullptr);
    EXPECT_EQ(Drag(id, 14, corner, nullptr), 0);
    EXPECT_EQ(LDCreateObjectGeometry(layout_, 999), nullptr);
}

TEST_F(ObjectResizeTest, PastTheAnchorMirrorsAndBackRestores) {
    const uint16_t id = Box(100, 80, 100, 50);
    const auto start = Frame(id);
    restrel::ObjectGeometry* g = LDCreateObjectGeometry(layout_, id);
    const double middle = start[1] + start[3] / 2;
    EXPECT_EQ(Drag(id, 17, {start[0] + start[2] + 30, middle}, g), 3);
    auto now = Frame(id);
    EXPECT_NEAR(now[2], 30.0, 1e-9);
    EXPECT_NEAR(now[0], start[0] + start[2], 1e-9) << "the old right edge is the new left one";
    restrel::GenericRenderObject& object = *restrel::LookupObject(*layout_, id);
    EXPECT_TRUE(restrel::IsMirroredX(object));
    EXPECT_EQ(Drag(id, 17, {start[0] - 10, middle}, g), 1);
    now = Frame(id);
    EXPECT_NEAR(now[2], 110.0, 1e-9);
    EXPECT_NEAR(now[0] + now[2], start[0] + start[2], 1e-9);
    EXPECT_FALSE(restrel::IsMirroredX(object));
    // Past the anchor by less than one unit the width stays 1.
    EXPECT_EQ(Drag(id, 17, {start[0] + start[2] + 0.25, middle}, g), 3);
    EXPECT_NEAR(Frame(id)[2], 1.0, 1e-9);
    LDFreeObjectGeometry(g);
}

TEST_F(ObjectResizeTest, WidthAndHeightSetters) {
    layout_->pSCREENAR = 0.9;
    const uint16_t id = Box(100, 80, 100, 50);
    const auto start = Frame(id);
    ASSERT_EQ(LDSetObjectWidth(layout_, id, 0.0), 1);
    EXPECT_EQ(restrel::LookupGraphicObject(*layout_, id)->size.x, 0.00015 / 0.9);
    ASSERT_EQ(LDSetObjectHeight(layout_, id, 70.0), 1);
    double height = 0;
    ASSERT_EQ(LDGetObjectHeight(layout_, id, &height), 1);
    EXPECT_NEAR(height, 70.0, 1e-9);
    const auto now = Frame(id);
    EXPECT_NEAR(now[0], start[0], 1e-9) << "the top left stays";
    EXPECT_NEAR(now[1], start[1], 1e-9);
    // A change of less than 0.001 percent is left alone.
    restrel::LookupGraphicObject(*layout_, id)->size.x = 100.0;
    ASSERT_EQ(LDSetObjectWidth(layout_, id, 90.0 * (1 + 5e-6)), 1);
    EXPECT_EQ(restrel::LookupGraphicObject(*layout_, id)->size.x, 100.0);
    EXPECT_EQ(LDSetObjectWidth(layout_, 999, 5.0), 0);
    EXPECT_EQ(LDGetObjectWidth(layout_, id, nullptr), 0);
}

TEST_F(ObjectResizeTest, LogoGraphicsTakeTheLogosSize) {
    const uint16_t logo = LDCreateObject(layout_, 0, 50, 40, 12);
    const uint16_t box = Box(100, 80, 100, 50);
    // A logo without an image counts as 600 x 600.
    ASSERT_EQ(LDSizeGraphicToLogo(layout_, logo), 1);
    double w = 0, h = 0;
    ASSERT_EQ(LDGetObjectWidth(layout_, logo, &w), 1);
    ASSERT_EQ(LDGetObjectHeight(layout_, logo, &h), 1);
    EXPECT_NEAR(w, 600.0, 1e-9);
    EXPECT_NEAR(h, 600.0, 1e-9);
    // 300 x 100 is further from 600 in height: the height follows the width.
    ASSERT_EQ(LDSetObjectWidth(layout_, logo, 300.0), 1);
    ASSERT_EQ(LDSetObjectHeight(layout_, logo, 100.0), 1);
    ASSERT_EQ(LDFitGraphicToLogoAspect(layout_, logo), 1);
    ASSERT_EQ(LDGetObjectWidth(layout_, logo, &w), 1);
    ASSERT_EQ(LDGetObjectHeight(layout_, logo, &h), 1);
    EXPECT_NEAR(w, 300.0, 1e-9);
    EXPECT_NEAR(h, 300.0, 1e-9);
    ASSERT_EQ(LDSetObjectHeight(layout_, logo, 580.0), 1);
    ASSERT_EQ(LDFitGraphicToLogoAspect(layout_, logo), 1);
    ASSERT_EQ(LDGetObjectWidth(layout_, logo, &w), 1);
    EXPECT_NEAR(w, 580.0, 1e-9) << "the width follows the height nearer to its own";
    EXPECT_EQ(LDSizeGraphicToLogo(layout_, box), 0);
    EXPECT_EQ(LDFitGraphicToLogoAspect(layout_, box), 0);
}

// Text resized by its handles: a free line's font follows its frame from the sizes the snapshot kept,
// a box chain's box follows the drag and its font only with scaled text.
class TextResizeTest : public document_test::ChainTest {
protected:
    std::array<double, 4> Frame(uint16_t id) {
        double box[4] = {};
        EXPECT_EQ(LDGetObjectBounds(layout_, id, box, 0xD), 1);
        return {box[0], box[1], box[2] - box[0], box[3] - box[1]};
    }
    const restrel::TextDescriptionRecord& Description() {
        return *layout_->tables.textDescriptions.Find(td_);
    }
    // A free line in a chain of its own that does not wrap.
    TE_RECORD* FreeLine(const std::u16string& text, double y) {
        const int32_t boxKey = key_;
        key_ = restrel::CreateChain(*layout_, 0, 0);
        chain_ = restrel::FindChainOfObject(*layout_, key_);
        TE_RECORD* line = AddLine(text, y, restrel::kNormalText);
        key_ = boxKey;
        chain_ = restrel::FindChainOfObject(*layout_, key_);
        return line;
    }
};

TEST_F(TextResizeTest, AFreeLineScalesItsFontFromTheSnapshot) {
    TE_RECORD* line = FreeLine(u"Resize", 80);
    const auto start = Frame(line->id);
    restrel::ObjectGeometry* g = LDCreateObjectGeometry(layout_, line->id);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->textDescriptions.size(), 1u);
    EXPECT_EQ(g->textDescriptions.at(td_).txHeight, 20.0);
    EXPECT_NEAR(g->baselineOffset, 80.0 - start[1], 1e-12);
    const Point2 corner{start[0] + start[2], start[1] + start[3]};
    // Twice the frame: twice the font, the top left where it was; the same drag again changes nothing.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(
            LDTransformObject(layout_, line->id, 14, {corner.x + start[2], corner.y + start[3]}, 0, 0, 0, g),
            1);
        EXPECT_NEAR(Description().txHeight, 40.0, 1e-9);
        EXPECT_NEAR(Description().txWidth, 40.0, 1e-9);
        const auto now = Frame(line->id);
        EXPECT_NEAR(now[0], start[0], 1e-9);
        EXPECT_NEAR(now[1], start[1], 1e-9);
    }
    // Past the anchor a plain line does not turn over: the size is clamped and the font stays at least 1.
    EXPECT_EQ(LDTransformObject(layout_, line->id, 14, {start[0] - 50, start[1] - 50}, 0, 0, 0, g), 1);
    EXPECT_EQ(Description().txHeight, 1.0);
    EXPECT_EQ(Description().txWidth, 1.0);
    // A top handle without scaled text keeps the baseline where it is.
    EXPECT_EQ(LDTransformObject(layout_, line->id, 11, {corner.x, start[1] - start[3]}, 0, 0, 0, g), 1);
    EXPECT_GT(Description().txHeight, 20.0);
    EXPECT_NEAR(line->txBase, 80.0, 1e-9);
    LDFreeObjectGeometry(g);
}

TEST_F(TextResizeTest, ABoxChainTakesTheDraggedBoxAndScalesTextOnlyWhenAsked) {
    TE_RECORD* first = AddLine(u"one|", 40);
    TE_RECORD* second = AddLine(u"two", 70);
    restrel::ObjectGeometry* g = LDCreateObjectGeometry(layout_, first->id);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->size.x, 600.0);
    EXPECT_EQ(g->size.y, 200.0);
    EXPECT_EQ(LDTransformObject(layout_, first->id, 14, {710, 270}, 0, 0, 0, g), 1);
    EXPECT_EQ(chain_->sizeX, 700.0);
    EXPECT_EQ(chain_->sizeY, 250.0);
    EXPECT_EQ(Description().txHeight, 20.0);
    // Scaled text follows the snapshot's sizes; a drag to the size the box has already changes nothing.
    EXPECT_EQ(LDTransformObject(layout_, first->id, 14, {710, 270}, 0, 0, 1, g), 1);
    EXPECT_EQ(Description().txHeight, 20.0);
    EXPECT_EQ(LDTransformObject(layout_, first->id, 14, {760, 320}, 0, 0, 1, g), 1);
    EXPECT_EQ(chain_->sizeX, 750.0);
    EXPECT_NEAR(Description().txHeight, 30.0, 1e-12);
    EXPECT_NEAR(Description().txWidth, 25.0, 1e-12);
    EXPECT_EQ(chain_->positionX, 10.0);
    EXPECT_EQ(chain_->positionY, 20.0);
    LDFreeObjectGeometry(g);
    // Dragged by the top left through its second line, the box keeps its bottom right.
    g = LDCreateObjectGeometry(layout_, second->id);
    EXPECT_EQ(LDTransformObject(layout_, second->id, 10, {0, 10}, 0, 0, 0, g), 1);
    EXPECT_EQ(chain_->sizeX, 760.0);
    EXPECT_EQ(chain_->sizeY, 310.0);
    EXPECT_NEAR(chain_->positionX, 0.0, 1e-9);
    EXPECT_NEAR(chain_->positionY, 10.0, 1e-9);
    LDFreeObjectGeometry(g);
    // The setters: the height of a box line is the box's.
    ASSERT_EQ(LDSetObjectHeight(layout_, second->id, 90.0), 1);
    EXPECT_EQ(chain_->sizeY, 90.0);
    EXPECT_NEAR(chain_->positionY, 10.0, 1e-9);
}

TEST_F(TextResizeTest, TheWidthOfAFreeLineScalesOnlyItsFontWidth) {
    TE_RECORD* line = FreeLine(u"Wide", 80);
    const auto start = Frame(line->id);
    double width = 0;
    ASSERT_EQ(LDGetObjectWidth(layout_, line->id, &width), 1);
    ASSERT_EQ(LDSetObjectWidth(layout_, line->id, 2 * width), 1);
    EXPECT_NEAR(Description().txWidth, 40.0, 1e-12);
    EXPECT_EQ(Description().txHeight, 20.0);
    const auto now = Frame(line->id);
    EXPECT_NEAR(now[0], start[0], 1e-9) << "the top left stays";
    EXPECT_NEAR(now[1], start[1], 1e-9);
    EXPECT_GT(now[2], 1.5 * start[2]);
}

// An object given the six points it hands to a selection stays as it is; given them stretched in its own
// frame it takes that box, so that its six points are the stretched ones.
TEST_F(TextResizeTest, TheBoxOfSixPoints) {
    const uint16_t graphic = LDCreateObject(layout_, 0, 100, 80, 1);
    restrel::LookupGraphicObject(*layout_, graphic)->size = {100, 50};
    ASSERT_EQ(LDSetObjectRotation(layout_, graphic, 30.0), 1);
    TE_RECORD* boxed = AddLine(u"Boxed", 40);
    TE_RECORD* free = FreeLine(u"Free", 300);
    auto six = [&](uint16_t id) {
        restrel::GroupPointsByObject points;
        restrel::CollectObjectPoints(*layout_, &id, &id + 1, 0.0, points);
        EXPECT_EQ(points.points.size(), 6u);
        return points.points;
    };
    // The graphic's six: its centre, the corners left-top, right-top, left-bottom, right-bottom, and its
    // position turned with it.
    const std::vector<Point2> own = six(graphic);
    double centre[2] = {}, corners[8] = {};
    ASSERT_EQ(LDGetObjectCenter(layout_, graphic, centre), 1);
    ASSERT_EQ(LDGetObjectCorners(layout_, graphic, corners), 1);
    const Point2 want[5] = {{centre[0], centre[1]},
                            {corners[0], corners[1]},
                            {corners[2], corners[3]},
                            {corners[6], corners[7]},
                            {corners[4], corners[5]}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(own[i].x, want[i].x, 1e-9) << i;
        EXPECT_NEAR(own[i].y, want[i].y, 1e-9) << i;
    }
    EXPECT_NEAR(own[5].x, own[1].x, 1e-9) << "an unmirrored box's position is its left-top corner";
    EXPECT_NEAR(own[5].y, own[1].y, 1e-9);

    for (const uint16_t id : {graphic, free->id, boxed->id}) {
        restrel::GenericRenderObject& object = *restrel::LookupObject(*layout_, id);
        const Point2 origin = object.GetOrigin();
        const std::vector<Point2> before = six(id);
        ASSERT_TRUE(restrel::ApplyTransformedBox(*layout_, id, before.data()));
        EXPECT_NEAR(object.GetOrigin().x, origin.x, 1e-9) << id;
        EXPECT_NEAR(object.GetOrigin().y, origin.y, 1e-9) << id;
    }
    EXPECT_EQ(chain_->sizeX, 600.0);
    EXPECT_EQ(chain_->sizeY, 200.0);
    EXPECT_EQ(Description().txHeight, 20.0);

    // Stretched to twice its width along its own turned x axis, about its left-top corner.
    std::vector<Point2> stretched = six(graphic);
    const Point2 corner = stretched[1];
    for (Point2& p : stretched) {
        restrel::RotatePointAbout(p, corner, 30.0 * restrel::kDegreesToRadians, 1.0);
        p.x = corner.x + 2.0 * (p.x - corner.x);
        restrel::RotatePointAbout(p, corner, -30.0 * restrel::kDegreesToRadians, 1.0);
    }
    ASSERT_TRUE(restrel::ApplyTransformedBox(*layout_, graphic, stretched.data()));
    EXPECT_NEAR(restrel::LookupGraphicObject(*layout_, graphic)->size.x, 200.0, 1e-9);
    EXPECT_NEAR(restrel::LookupGraphicObject(*layout_, graphic)->size.y, 50.0, 1e-9);
    const std::vector<Point2> after = six(graphic);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(after[i].x, stretched[i].x, 1e-9) << i;
        EXPECT_NEAR(after[i].y, stretched[i].y, 1e-9) << i;
    }
    // A box line's six stretched twice as wide and half again as high: its chain's box follows.
    std::vector<Point2> wider = six(boxed->id);
    const Point2 top = wider[1];
    for (Point2& p : wider) p = {top.x + 2.0 * (p.x - top.x), top.y + 1.5 * (p.y - top.y)};
    ASSERT_TRUE(restrel::ApplyTransformedBox(*layout_, boxed->id, wider.data()));
    EXPECT_NEAR(chain_->sizeX, 1200.0, 1e-9);
    EXPECT_NEAR(chain_->sizeY, 300.0, 1e-9);
    EXPECT_FALSE(restrel::ApplyTransformedBox(*layout_, 999, stretched.data()));
    EXPECT_FALSE(restrel::ApplyTransformedBox(*layout_, graphic, nullptr));
}

// The graphic drawn (default style, no background) before and after a corner drag, as ImageMagick sees
// the PNG: its trim box is the graphic's box.
class ObjectResizePicture : public document_test::StartedModule {
protected:
    static constexpr int32_t kWidth = 240, kHeight = 160;
    void SetUp() override {
        StartedModule::SetUp();
        folder_ = std::filesystem::temp_directory_path() / ("title-resize-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        layout_ = Keep(LDCreateLayoutSized(kWidth, kHeight, 1.0));
        ASSERT_NE(layout_, nullptr);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        StartedModule::TearDown();
    }
    // The trim box ImageMagick reports for the drawn layout, "WxH+X+Y".
    std::string TrimBox(const std::string& name) {
        return document_test::DrawnTrimBox(layout_, kWidth, kHeight, folder_, name);
    }
    struct TrimmedBox {
        int w = 0, h = 0, x = 0, y = 0;
    };
    static TrimmedBox Parse(const std::string& box) {
        TrimmedBox b;
        EXPECT_EQ(std::sscanf(box.c_str(), "%dx%d+%d+%d", &b.w, &b.h, &b.x, &b.y), 4) << "trim box: " << box;
        return b;
    }
    LDLayout layout_ = nullptr;
    std::filesystem::path folder_;
};

TEST_F(ObjectResizePicture, TheDrawnBoxFollowsTheDrag) {
    const uint16_t id = LDCreateObject(layout_, 0, 40, 30, 1);
    restrel::LookupGraphicObject(*layout_, id)->size = {100, 50};
    const std::string before = TrimBox("before");
    restrel::ObjectGeometry* g = LDCreateObjectGeometry(layout_, id);
    ASSERT_NE(g, nullptr);
    double box[4] = {};
    ASSERT_EQ(LDGetObjectBounds(layout_, id, box, 0xD), 1);
    EXPECT_EQ(LDTransformObject(layout_, id, 14, {box[2] + 10, box[3] + 5}, 0, 0, 0, g), 1);
    LDFreeObjectGeometry(g);
    const std::string after = TrimBox("after");
    // The drawn edge reaches at most one pixel past the box on each side; the drag adds (10, 5) to what
    // is drawn and keeps its top left.
    const TrimmedBox b = Parse(before), a = Parse(after);
    EXPECT_NEAR(b.w, 100, 2) << before;
    EXPECT_NEAR(b.h, 50, 2) << before;
    EXPECT_NEAR(b.x, 40, 1) << before;
    EXPECT_NEAR(b.y, 30, 1) << before;
    EXPECT_NEAR(a.w - b.w, 10, 1) << before << " to " << after;
    EXPECT_NEAR(a.h - b.h, 5, 1) << before << " to " << after;
    EXPECT_EQ(a.x, b.x) << after;
    EXPECT_EQ(a.y, b.y) << after;
}

} // namespace
