// The value scale, linear and logarithmic, and the three-bitmap control base.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "audio/framework/TriBitmapControl.h"
#include "audio/framework/ValueScale.h"

namespace {

using audio::CValueScale;

TEST(ValueScale, LinearMapsBothWays) {
    CValueScale scale(false);
    scale.setRange(0, 1, -60, 0);
    struct Row {
        float value;
        float display;
    };
    for (const Row row : {Row{0.5f, -30}, Row{0, -60}, Row{1, 0}, Row{0.25f, -45}}) {
        EXPECT_FLOAT_EQ(scale.toDisplay(row.value), row.display) << row.value;
        EXPECT_FLOAT_EQ(scale.fromDisplay(row.display), row.value) << row.display;
    }
    EXPECT_FLOAT_EQ(scale.getX0(), 0);
    EXPECT_FLOAT_EQ(scale.getX1(), 1);
    // A range of no width keeps the scale 1 instead of dividing by zero.
    scale.setRange(2, 2, 5, 9);
    EXPECT_FLOAT_EQ(scale.toDisplay(3), 6);
}

TEST(ValueScale, LogarithmicMapsBothWays) {
    CValueScale scale(true);
    scale.setRange(0, 1, 20, 20000);
    EXPECT_NEAR(scale.toDisplay(0), 20, 1e-3);
    EXPECT_NEAR(scale.toDisplay(1), 20000, 0.05);
    EXPECT_NEAR(scale.toDisplay(0.5f), 632.456f, 0.01); // sqrt(20 x 20000)
    EXPECT_NEAR(scale.fromDisplay(2000), 2.0f / 3.0f, 1e-6);
    EXPECT_NEAR(scale.fromDisplay(20), 0, 1e-6);
    // Ends of 0 or below give no logarithm: every value maps to the lower end's place.
    scale.setRange(0, 1, 0, 100);
    EXPECT_FLOAT_EQ(scale.fromDisplay(0), 0);
}

// The range constructor sets up the map as a later setRange would; the compressor's and expander's
// curves, the soft clipper's shape and a frequency axis as the effects build them.
TEST(RangeMap, TheRangeConstructorSetsTheMapUp) {
    struct Row {
        float x0, x1, y0, y1;
        bool logarithmic;
        float x, y;
    };
    const Row rows[] = {
        {-20, 0, -20, -15, false, -10, -17.5f},      // threshold -20 dB, ratio 4: -20 + 10 / 4
        {-20, 0, -20, -15, false, -20, -20},         // at the threshold
        {-120, -30, -210, -30, false, -40, -50},     // expander at -30 dB, ratio 2
        {0, 1.49619f, 0, 1, false, 0.598476f, 0.4f}, // the clipper's knee
        {0, 0, 0, 0, false, -7.5f, -7.5f},           // no width: slope 1
        {3, 3, 10, 20, false, 5, 12},                // no width elsewhere: slope 1 from y0
        {0, 1, 20, 20000, true, 0.5f, 632.456f},     // sqrt(20 x 20000)
        {0, 2, 1, 100, true, 1, 10},
    };
    for (const Row& r : rows) {
        const audio::CRangeMap map(r.x0, r.x1, r.y0, r.y1, r.logarithmic);
        audio::CRangeMap later(r.logarithmic);
        later.setRange(r.x0, r.x1, r.y0, r.y1);
        EXPECT_NEAR(map.toDisplay(r.x), r.y, 1e-3f * std::max(1.0f, std::fabs(r.y))) << r.x0 << " " << r.x;
        EXPECT_EQ(map.toDisplay(r.x), later.toDisplay(r.x));
        if (r.x1 != r.x0) {
            EXPECT_NEAR(map.fromDisplay(r.y), r.x, 1e-3f) << r.x0 << " " << r.y;
        }
    }
}

struct Drawn : audio::CTriBitmapControl {
    using CTriBitmapControl::CTriBitmapControl;
    void draw(vstgui::CDrawContext*) override { setDirty(false); }
};

TEST(TriBitmapControl, HoldsItsBitmapsAndMarksEveryChangeDirty) {
    auto* first = new vstgui::CBitmap(8, 8);
    auto* second = new vstgui::CBitmap(8, 8);
    auto* fourth = new vstgui::CBitmap(8, 8);
    {
        Drawn control({0, 0, 8, 8}, nullptr, 3, first, second, nullptr, fourth, 1, 200);
        EXPECT_EQ(control.getBackground(), first);
        EXPECT_EQ(first->getNbReference(), 2);
        EXPECT_EQ(second->getNbReference(), 2);
        EXPECT_EQ(fourth->getNbReference(), 2);
        EXPECT_EQ(control.bitmap(1), nullptr);
        EXPECT_EQ(control.drawMode(), 1);
        EXPECT_EQ(control.alpha(), 200);
        EXPECT_FALSE(control.isHovered());

        control.draw(nullptr);
        control.setHover(false); // the present value still asks for a redraw
        EXPECT_TRUE(control.isDirty());
        control.draw(nullptr);
        control.setDrawMode(1);
        EXPECT_TRUE(control.isDirty());
        control.draw(nullptr);
        control.setAlpha(200);
        EXPECT_TRUE(control.isDirty());
        control.setHover(true);
        EXPECT_TRUE(control.isHovered());
    }
    EXPECT_EQ(first->getNbReference(), 1);
    EXPECT_EQ(second->getNbReference(), 1);
    EXPECT_EQ(fourth->getNbReference(), 1);
    first->forget();
    second->forget();
    fourth->forget();
}

} // namespace
