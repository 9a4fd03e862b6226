// Small helpers of the element geometry and the picture fills: the sort orders, the width of a run of
// character extents, marking an object changed in a scope of its own, marking a line's layout for a
// rebuild, a new texture source and the size a picture fills.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "title/document/Restrel.h"
#include "title/document/model/ChangeScopes.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/rendering/Boxes.h"
#include "title/document/rendering/GlyphGeneration.h"
#include "title/document/rendering/Measurement.h"
#include "title/document/rendering/RenderContext.h"
#include "title/document/rendering/TextureSources.h"
#include "title/document/tests/DocumentTesting.h"

namespace {

using restrel::KeyedValue;
using restrel::Point2;

TEST(GeometryHelpers, SortOrdersByValueThenKeyAndByY) {
    std::vector<KeyedValue> entries{{7, 2.5}, {3, -1.0}, {9, 2.5}, {1, 2.5}, {4, 0.0}};
    std::sort(entries.begin(), entries.end(), restrel::ByValueThenKey);
    std::vector<uint32_t> keys;
    for (const KeyedValue& e : entries) keys.push_back(e.key);
    EXPECT_EQ(keys, (std::vector<uint32_t>{3, 4, 1, 7, 9}));

    std::vector<Point2> points{{5, 30}, {1, -2}, {9, 30}, {0, 12}};
    std::stable_sort(points.begin(), points.end(), restrel::ByY);
    std::vector<std::pair<double, double>> got;
    for (const Point2& p : points) got.emplace_back(p.x, p.y);
    EXPECT_EQ(got, (std::vector<std::pair<double, double>>{{1, -2}, {0, 12}, {5, 30}, {9, 30}}));
}

TEST(GeometryHelpers, RangeWidthRunsFromTheFirstStartToTheLastEnd) {
    // Three characters, the second kerned back so that extents overlap.
    const std::vector<std::pair<double, double>> extents{{0.0, 10.0}, {8.5, 25.0}, {25.0, 31.25}};
    const struct {
        size_t i, j;
        double width;
    } rows[] = {{0, 3, 31.25}, {1, 2, 16.5}, {1, 3, 22.75}, {0, 1, 10.0},
                {2, 2, 0.0},   {3, 1, 0.0},  {0, 4, 0.0}}; // past the end: nothing to measure
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ(restrel::RangeWidth(extents, row.i, row.j), row.width) << row.i << ".." << row.j;
}

TEST(GeometryHelpers, SameRunKeysComparesDescriptionAndStyle) {
    restrel::TextCharacter c;
    c.style = 4;
    c.textDescription = 9;
    restrel::UnderlineRun run;
    run.style = 4;
    run.textDescription = 9;
    EXPECT_TRUE(restrel::SameRunKeys(c, run));
    run.style = 5;
    EXPECT_FALSE(restrel::SameRunKeys(c, run));
    run.style = 4;
    run.textDescription = 8;
    EXPECT_FALSE(restrel::SameRunKeys(c, run));
}

class MarkedChanges : public document_test::StartedModule {
protected:
    void SetUp() override {
        StartedModule::SetUp();
        layout_ = NewLayout();
        ASSERT_NE(layout_, nullptr);
        LDClearChangedObjects(layout_);
        LDClearChangedObjectKeys(layout_);
        hook_ = {reinterpret_cast<void*>(&document_test::LogChange), &log_};
        LDSetChangeCallbacks(layout_, &hook_);
        LDAddChangeListener(layout_, &listener_);
    }
    void TearDown() override {
        LDRemoveChangeListener(layout_, &listener_);
        StartedModule::TearDown();
    }

    LDLayout layout_ = nullptr;
    document_test::CallLog log_;
    document_test::LogListener listener_{log_};
    restrel::HookRecord hook_;
};

TEST_F(MarkedChanges, AnObjectMarkedChangedIsToldWhenTheOutermostScopeCloses) {
    restrel::TE_RECORD* line = restrel::CreateTextObjectRecord(*layout_, 4321);
    ASSERT_NE(line, nullptr);
    restrel::MarkObjectChanged(*layout_, *line); // its own scope closes at once
    EXPECT_EQ(log_.lines, (std::vector<std::string>{"listener 4321", "change 4321 kind 0"}));
    document_test::CollectVisitor objects, keys;
    LDVisitChangedObjects(layout_, &objects);
    LDVisitChangedObjectKeys(layout_, &keys);
    EXPECT_EQ(objects.entries, (std::vector<std::pair<uint32_t, uint32_t>>{{4321, 0xFFFFFFFF}}));
    EXPECT_EQ(keys.entries, (std::vector<std::pair<uint32_t, uint32_t>>{{line->GetBaseId(), 1}}));

    log_.lines.clear();
    {
        restrel::ChangeScopes outer(*layout_);
        restrel::MarkObjectChanged(*layout_, *line);
        EXPECT_TRUE(log_.lines.empty()) << "an outer scope holds the news";
    }
    EXPECT_EQ(log_.lines, (std::vector<std::string>{"listener 4321", "change 4321 kind 0"}));
}

TEST_F(MarkedChanges, ObjectBoundsThroughTheExportTurnAboutTheCentre) {
    restrel::GE_RECORD* g =
        restrel::CreateGraphicObjectRecord(*layout_, restrel::AllocateObjectId(*layout_, 0));
    ASSERT_NE(g, nullptr);
    layout_->pages.front()->drawObjects.push_back(g);
    g->primitive = 1;
    g->cursor = {10, 20};
    g->size = {30, 40};
    const double a = layout_->pSCREENAR;
    const double face[4] = {10, 20, 10 + 30 * a, 60};
    for (const double turn : {0.0, 180.0}) {
        g->rotation = turn;
        for (const uint32_t flags : {0x5u, 0x1u}) { // unturned, and turned: half a turn keeps the box
            double box[4] = {-1, -1, -1, -1};
            ASSERT_EQ(LDGetObjectBounds(layout_, g->GetId(), box, flags), 1);
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(box[i], face[i], 1e-4) << turn << " " << flags << " " << i;
        }
    }
    // Degrees become radians with pi taken as 3.141592: turns are whole to about 1e-5 only.
    g->rotation = 90.0; // a quarter turn about the centre exchanges the sides in pixels
    double box[4] = {};
    ASSERT_EQ(LDGetObjectBounds(layout_, g->GetId(), box, 0x1), 1);
    const double cx = 10 + 15 * a, cy = 40;
    EXPECT_NEAR((box[0] + box[2]) / 2, cx, 1e-4);
    EXPECT_NEAR((box[1] + box[3]) / 2, cy, 1e-4);
    EXPECT_NEAR(box[2] - box[0], 40 * a, 1e-4);
    EXPECT_NEAR(box[3] - box[1], 30, 1e-4);
    EXPECT_EQ(LDGetObjectBounds(layout_, g->GetId(), nullptr, 0x5), 0);
    EXPECT_EQ(LDGetObjectBounds(layout_, 0xFFFF, box, 0x5), 0);
    EXPECT_EQ(LDGetObjectBounds(nullptr, g->GetId(), box, 0x5), 0);
}

TEST(GeometryHelpers, MarkForRelayoutLeavesAScaledLineAlone) {
    using State = restrel::LineLayoutState;
    restrel::TE_RECORD line = document_test::Line(u"ab", false);
    restrel::MarkForRelayout(line); // no cache yet: nothing to mark
    EXPECT_EQ(line.lineLayout, nullptr);
    auto cache = std::make_unique<restrel::MeasuredLine>();
    restrel::MeasuredLine* measured = cache.get();
    line.lineLayout = std::move(cache);
    const struct {
        State before, after;
    } rows[] = {
        {State::kCurrent, State::kStale}, {State::kStale, State::kStale}, {State::kScaled, State::kScaled}};
    for (const auto& row : rows) {
        restrel::SetLayoutState(line, row.before);
        EXPECT_EQ(measured->state, row.before);
        restrel::MarkForRelayout(line);
        EXPECT_EQ(measured->state, row.after) << int(row.before);
    }
}

TEST(GeometryHelpers, ANewTextureSourceShowsStripesUntilItHasAPicture) {
    std::unique_ptr<restrel::TextureSource> source = restrel::InitTextureSource();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->holding, restrel::TextureHolding::kNothing);
    EXPECT_TRUE(source->name.empty());
    EXPECT_EQ(source->record.compositeRule, 4u);
    EXPECT_EQ(source->record.pixelAspect, 0.0);
    EXPECT_EQ(restrel::TextureSourcePixel(3, 19, source.get()), restrel::kMissingTextureRed);
    EXPECT_EQ(restrel::TextureSourcePixel(3, 20, source.get()), restrel::kMissingTextureGreen);
}

TEST(GeometryHelpers, TheFillSizeFollowsTheScaleRules) {
    restrel::LayoutRecord layout;
    layout.pXPIXELS = 720;
    layout.pYLINES = 576;
    restrel::GlyphRenderContext pass;
    restrel::ObjectRenderState state(&layout, &pass, nullptr, nullptr, restrel::GlyphLineParameters{});
    const double box[4] = {10, 20, 210, 120};
    const double a[4] = {2, 3, -4, -6}, b[4] = {-1, -2, 5, 7};
    const double logo[4] = {40, 50, 73.5, 61.25};
    std::copy_n(box, 4, state.box);
    std::copy_n(a, 4, state.marginsA);
    std::copy_n(b, 4, state.marginsB);
    std::copy_n(logo, 4, state.logoBox);
    const struct {
        uint32_t xRule, yRule;
        bool logoMode;
        double width, height;
    } rows[] = {
        {0, 0, false, 720, 576},                            // the frame
        {1, 1, false, 196, 94},                             // the object box with margin set A
        {2, 2, false, 200, 100},                            // the object box
        {3, 3, false, 205, 107},                            // with margin set B
        {9, 0, false, 200, 576},                            // other rules: the plain object box
        {0, 3, false, 720, 107}, {0, 0, true, 33.5, 11.25}, // a logo fills its logo box whatever the rules
    };
    for (const auto& row : rows) {
        restrel::TextureSource source;
        source.record.scaleXRule = row.xRule;
        source.record.scaleYRule = row.yRule;
        source.logoMode = row.logoMode;
        double fill[2] = {-1, -1};
        restrel::ComputeTextureFillSize(source, state, fill);
        EXPECT_DOUBLE_EQ(fill[0], row.width) << row.xRule << " " << row.logoMode;
        EXPECT_DOUBLE_EQ(fill[1], row.height) << row.yRule << " " << row.logoMode;
    }
}

} // namespace
