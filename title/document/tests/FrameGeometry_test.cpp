// Turned frames and chains, the margins one fragment asks, spline text offsets, and what the layout
// file reader writes back into a layout: its frame, appended points, text base properties, the kind of
// line, the turned-back x, and the exchange of its listeners.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "title/document/model/ChainObjects.h"
#include "title/document/model/LayoutAccess.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/TextChains.h"
#include "title/document/rendering/Boxes.h"
#include "title/document/rendering/GraphicPaths.h"
#include "title/document/rendering/Measurement.h"
#include "title/document/tests/DocumentTesting.h"

namespace frame_geometry_test {

using restrel::Bounds;
using restrel::BoxMargins;

constexpr double kQuarter = 3.141592653589793 / 2.0;

TEST(FrameGeometry, TurnedFramesKeepOrExchangeTheirExtent) {
    struct Case {
        bool vertical;
        double aspect;
        Bounds want;
    };
    // (10, 20) turned a quarter about (0, 0): x' = aspect × (−20), y' = 10 / aspect.
    const Case cases[] = {{false, 1.0, {-20, 10, 10, 20}},
                          {false, 2.0, {-40, 5, -10, 15}},
                          {true, 1.0, {-20, 10, -10, 40}},
                          {true, 2.0, {-40, 5, -20, 20}}};
    for (const Case& c : cases) {
        Bounds box{10, 20, 40, 30};
        if (c.vertical)
            restrel::TurnVerticalFrameOrigin(box, {0, 0}, kQuarter, c.aspect);
        else
            restrel::TurnFrameOrigin(box, {0, 0}, kQuarter, c.aspect);
        document_test::ExpectBox(box, c.want, 1e-9);
    }
    Bounds still{10, 20, 40, 30};
    restrel::TurnFrameOrigin(still, {5, 5}, 5e-7, 1.0);
    document_test::ExpectBox(still, Bounds{10, 20, 40, 30}, 0.0);
}

TEST(FrameGeometry, ShadowMarginsOfOneFragment) {
    restrel::StyleRecord absolute, relative;
    absolute.positionDominance = 1;
    struct Case {
        const restrel::StyleRecord* style;
        double size, offset, angle, objectAngle, glyph;
        bool off;
        BoxMargins want; // left, top, right, bottom
    };
    const Case cases[] = {
        // At angle 0 the distance reaches only to the right.
        {&absolute, 0, 10, 0, 0, 100, false, {0, 0, 10, 0}},
        {&absolute, 3, 10, 90, 0, 100, false, {3, 13, 3, 3}},
        {&absolute, 3, 10, 180, 0, 100, false, {13, 3, 3, 3}},
        // The object's own turn is taken off the fragment's.
        {&absolute, 0, 10, 90, 90, 100, false, {0, 0, 10, 0}},
        // Relative: 1/640 and 1/320 of the glyph's size.
        {&relative, 1, 1, 270, 0, 640, false, {1, 1, 1, 3}},
        {&absolute, 5, 5, 0, 0, 100, true, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        restrel::Fragment f;
        f.size = c.size;
        f.offset = c.offset;
        f.angle = c.angle;
        f.fragmentOff = c.off ? 1 : 0;
        BoxMargins m;
        // Degrees convert through 3.141592, so a quarter turn leaves a few millionths on its sides.
        restrel::ShadowMargins(f, *c.style, c.glyph, c.objectAngle, m);
        EXPECT_NEAR(m.left, c.want.left, 1e-4) << c.angle;
        EXPECT_NEAR(m.top, c.want.top, 1e-4) << c.angle;
        EXPECT_NEAR(m.right, c.want.right, 1e-4) << c.angle;
        EXPECT_NEAR(m.bottom, c.want.bottom, 1e-4) << c.angle;
    }
    // Margins already larger stay.
    restrel::Fragment small;
    small.size = 1;
    BoxMargins wide{7, 7, 7, 7};
    restrel::ShadowMargins(small, absolute, 100, 0, wide);
    EXPECT_EQ(wide.left + wide.top + wide.right + wide.bottom, 28.0);
}

TEST(FrameGeometry, SplineTextStartOffsets) {
    restrel::LayoutRecord layout;
    layout.pSCREENAR = 0.9;
    restrel::TE_RECORD line;
    line.extra[0] = 10.0;
    line.extra[1] = 20.0;
    EXPECT_FALSE(restrel::IsSplineText(nullptr));
    EXPECT_FALSE(restrel::IsSplineText(&line));
    EXPECT_EQ(restrel::SplineStartOffset(layout, &line), 0.0);
    line.enclosingType = restrel::kSplineText;
    EXPECT_TRUE(restrel::IsSplineText(&line));
    EXPECT_EQ(restrel::SplineStartOffset(layout, &line), 20.0);
    line.verticalText = 1;
    EXPECT_DOUBLE_EQ(restrel::SplineStartOffset(layout, &line), 9.0);
}

TEST(FrameGeometry, EffectsAndDrawingOrder) {
    restrel::LayoutRecord layout;
    struct Case {
        int32_t effect, range;
        bool rollOrCrawl, withoutRange;
    };
    const Case cases[] = {{0, 0, false, false}, {1, 0, true, true}, {2, 1, true, false}, {3, 0, false, true}};
    for (const Case& c : cases) {
        layout.EffectType = c.effect;
        layout.tables.paintingRange = c.range;
        EXPECT_EQ(restrel::IsRollOrCrawl(layout), c.rollOrCrawl) << c.effect;
        EXPECT_EQ(restrel::RollOrCrawlWithoutRange(layout), c.withoutRange) << c.effect;
    }
    restrel::GE_RECORD a, b;
    a.group = 7;
    b.group = 3;
    EXPECT_TRUE(restrel::ByGroup(&b, &a));
    EXPECT_FALSE(restrel::ByGroup(&a, &b));
    EXPECT_FALSE(restrel::ByGroup(&a, &a));
}

class LayoutAccessTest : public document_test::StartedModule {};

// A block chain turned as a whole: its lines' positions turned about the chain's position, its content
// box the unturned one turned once about that position (its lines are taken in the chain's frame), and
// it still covers its line.
TEST_F(LayoutAccessTest, ATurnedChainTurnsItsContentOnce) {
    LDLayout layout = Keep(LDCreateLayoutSized(720, 486, 1.0));
    ASSERT_NE(layout, nullptr);
    const uint32_t td = document_test::DejaVuDescription(layout, 40.0);
    const int32_t key = restrel::CreateChain(*layout, 0, 0);
    restrel::TextChain& chain = *restrel::FindChainOfObject(*layout, key);
    chain.positionX = 100;
    chain.positionY = 100;
    restrel::TE_RECORD* line = restrel::AddTextObjectToChain(chain, *layout, 0, nullptr, 0);
    ASSERT_NE(line, nullptr);
    line->enclosingType = restrel::kBlockText;
    for (restrel::TextCharacter& c : line->characters) c.textDescription = td;
    for (int i = 0; i < 4; ++i) {
        restrel::TextCharacter h = line->characters.back();
        h.code = u'H';
        line->characters.insert(line->characters.end() - 1, h);
    }
    line->remeasure = 1;
    ASSERT_TRUE(restrel::RemeasureTextObject(*layout, *line));
    const auto turn = [&](double angle) {
        line->rotation = angle;
        restrel::Point2 p{110, 140};
        restrel::RotatePointAbout(p, {100, 100}, -angle * restrel::kDegreesToRadians, 1.0);
        line->XPos = p.x;
        line->txBase = p.y;
        for (restrel::CachedBox& box : line->boxes) box.valid = 0;
        chain.boundsStale = 1;
    };
    turn(0.0);
    const Bounds flat = line->GetBounds(*layout, 0x2);
    for (double angle : {90.0, 180.0, 270.0}) {
        turn(angle);
        // The corners of the flat box turned counter-clockwise on the screen about (100, 100).
        const double a = angle * restrel::kDegreesToRadians, c = std::cos(a), s = std::sin(a);
        Bounds want{1e9, 1e9, -1e9, -1e9};
        for (double x : {flat.left, flat.right})
            for (double y : {flat.top, flat.bottom}) {
                const double u = x - 100, v = y - 100, tx = 100 + u * c + v * s, ty = 100 - u * s + v * c;
                want = Bounds{std::min(want.left, tx), std::min(want.top, ty), std::max(want.right, tx),
                              std::max(want.bottom, ty)};
            }
        const Bounds chainBox = line->GetBounds(*layout, 0x2);
        document_test::ExpectBox(chainBox, want, 1e-6);
        const Bounds alone = line->GetBounds(*layout, 0x82);
        EXPECT_LE(chainBox.left, alone.left) << angle;
        EXPECT_LE(chainBox.top, alone.top) << angle;
        EXPECT_GE(chainBox.right, alone.right) << angle;
        EXPECT_GE(chainBox.bottom, alone.bottom) << angle;
    }
}

// What the file reader writes back comes out of the writer's queries as it went in.
TEST_F(LayoutAccessTest, FrameListenersAndPoints) {
    LDLayout layout = Keep(LDCreateLayoutSized(720, 486, 1.1111111111111112));
    ASSERT_NE(layout, nullptr);
    restrel::LayoutDimensionData frame{1, 720, 576, 0.9375, 2};
    EXPECT_FALSE(restrel::SetLayoutDimension(nullptr, &frame));
    EXPECT_FALSE(restrel::SetLayoutDimension(layout, nullptr));
    ASSERT_TRUE(restrel::SetLayoutDimension(layout, &frame));
    restrel::LayoutDimensionData read{1, 0, 0, 0.0, 0};
    ASSERT_TRUE(restrel::GetLayoutDimension(layout, &read));
    EXPECT_EQ(read.pXPIXELS, 720u);
    EXPECT_EQ(read.pYLINES, 576u);
    EXPECT_EQ(read.pSCREENAR, 0.9375);
    EXPECT_EQ(read.growthDirection, 2);

    // The listeners go while a file loads and come back after.
    document_test::CallLog log;
    document_test::LogListener listener(log);
    restrel::AddChangeListener(*layout, &listener);
    std::vector<restrel::ChangeListener*> kept;
    restrel::SwapLayoutNotifyList(*layout, kept);
    EXPECT_TRUE(layout->listeners.empty());
    ASSERT_EQ(kept.size(), 1u);
    restrel::SwapLayoutNotifyList(*layout, kept);
    EXPECT_EQ(layout->listeners.size(), 1u);
    EXPECT_TRUE(kept.empty());

    // Appended points: the path's box taken again, the graphic recorded as changed once the batch closes.
    restrel::GE_RECORD* g =
        restrel::CreateGraphicObjectRecord(*layout, restrel::AllocateObjectId(*layout, 0));
    layout->pages.front()->drawObjects.push_back(g);
    g->primitive = 16;
    restrel::ControlPoint a, b;
    a.out = {5, 0};
    b.point = {50, 25};
    b.in = {-5, 0};
    b.kind = 2;
    restrel::AddGraphicPoints(*layout, g->GetId(), {});
    EXPECT_TRUE(g->controlPoints.empty());
    EXPECT_TRUE(log.lines.empty());
    restrel::AddGraphicPoints(*layout, g->GetId(), {a, b});
    ASSERT_EQ(g->controlPoints.size(), 2u);
    EXPECT_NEAR(g->size.y, 25.0, 1e-6);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"listener " + std::to_string(g->GetId())}));
    restrel::ControlPointData point{1, {}, {}, {}, 0};
    ASSERT_TRUE(restrel::GetControlPoint(layout, g->GetId(), 1, &point));
    EXPECT_EQ(point.backward.x, -5.0);
    EXPECT_EQ(point.continuity, 2);
    restrel::RemoveChangeListener(*layout, &listener);
}

// Base properties, the kind of line and the turned-back x of older layouts.
TEST_F(LayoutAccessTest, TextBasePropertiesKindAndTurnedBackX) {
    LDLayout layout = Keep(LDCreateLayoutSized(720, 486, 1.0));
    ASSERT_NE(layout, nullptr);
    const uint32_t td = document_test::DejaVuDescription(layout, 40.0);
    const int32_t key = restrel::CreateChain(*layout, 0, 0);
    restrel::TE_RECORD* line =
        restrel::AddTextObjectToChain(*restrel::FindChainOfObject(*layout, key), *layout, 0, nullptr, 0);
    ASSERT_NE(line, nullptr);
    line->characters.front().textDescription = td;
    const restrel::BasePropertiesData base{5, 300.0, 100.0, 90.0, 0, 0, 0.0};
    EXPECT_FALSE(restrel::SetTextBaseProperties(layout, 0, &base));
    EXPECT_FALSE(restrel::SetTextBaseProperties(layout, line->GetId(), nullptr));
    ASSERT_TRUE(restrel::SetTextBaseProperties(layout, line->GetId(), &base));
    restrel::BasePropertiesData read{5, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(restrel::GetBaseProperties(layout, line->GetId(), &read));
    EXPECT_EQ(read.XPos, 100.0);
    EXPECT_EQ(read.txBase, 300.0);
    EXPECT_EQ(read.angle, 90.0);

    // Turned a quarter about the middle of its face on the baseline.
    for (int i = 0; i < 2; ++i) {
        restrel::TextCharacter h = line->characters.back();
        h.code = u'H';
        h.advance = 25.0;
        line->characters.insert(line->characters.end() - 1, h);
    }
    for (restrel::CachedBox& box : line->boxes) box.valid = 0;
    const restrel::Bounds face = line->GetBounds(*layout, 0x5);
    const double middle = (face.left + face.right) / 2.0;
    restrel::ConvertRotatedTextPosition(*layout, line->GetId());
    EXPECT_NEAR(line->XPos, middle, 1e-3);
    EXPECT_NEAR(line->txBase, 300.0 + middle - 100.0, 1e-3);

    EXPECT_FALSE(restrel::SetTextEnclosure(*layout, line->GetId(), 4));
    line->controlPoints.push_back(restrel::ControlPoint{});
    ASSERT_TRUE(restrel::SetTextEnclosure(*layout, line->GetId(), restrel::kSplineText));
    EXPECT_TRUE(line->controlPoints.empty());
    EXPECT_NE(line->remeasure & 1u, 0u);
    uint32_t kind = 0;
    ASSERT_TRUE(restrel::GetEnclosingObjectType(layout, line->GetId(), &kind));
    EXPECT_EQ(kind, restrel::kSplineText);
}

} // namespace frame_geometry_test
