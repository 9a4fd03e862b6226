// Tests of the port's text fields and its font: reselected only after a change, given back on
// unselecting, _SetPort's selection, and the 9-byte font information record.
#include "ToolboxTestSupport.h"

#include "foundation/toolbox/FontManager.h"
#include "foundation/toolbox/Monitors.h"
#include "foundation/toolbox/PixMaps.h"
#include "foundation/toolbox/TextDrawing.h"

#include "outside/gdi/GdiFonts.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using TextDrawingTest = toolboxtest::FontPortTest;

TEST_F(TextDrawingTest, FontIsReselectedOnlyAfterAChange) {
    TextFont(2);
    TextSize(14);
    EXPECT_EQ(world_->fontDirty, 1);
    ASSERT_EQ(EMUL_SelectFont(world_), 0);
    EXPECT_EQ(world_->fontDirty, 0);
    auto* entry = reinterpret_cast<FontEntry*>(world_->fontReference);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->size, 14);
    EXPECT_EQ(entry->locks, 1);
    gdi::HDC dc = elvast::toolbox::PortDc(*world_);
    gdi::TextMetricA metrics;
    ASSERT_TRUE(gdi::GetTextMetricsA(dc, &metrics));
    TextSize(14); // the same value: nothing to select
    EXPECT_EQ(world_->fontDirty, 0);
    TextFace(1);
    EXPECT_EQ(world_->fontDirty, 1);
    ASSERT_EQ(EMUL_SelectFont(world_), 0);
    EXPECT_EQ(entry->locks, 0) << "the previous font unlocked";
    auto* bold = reinterpret_cast<FontEntry*>(world_->fontReference);
    EXPECT_EQ(bold->style, 1);
    TextMode(1);
    EXPECT_EQ(gdi::GetBkMode(dc), gdi::kTransparent);
    TextMode(0);
    EXPECT_EQ(gdi::GetBkMode(dc), gdi::kOpaque);
    // Unselecting gives the dc its own font back and unlocks.
    EXPECT_EQ(EMUL_UnselectFont(world_), 0);
    EXPECT_EQ(bold->locks, 0);
    EXPECT_EQ(world_->fontReference, nullptr);
    EXPECT_EQ(EMUL_UnselectFont(world_), 1) << "nothing saved any more";
    // _SetPort selects it again.
    _SetPort(previous_);
    _SetPort(world_);
    EXPECT_EQ(world_->fontDirty, 0);
    EXPECT_NE(world_->fontReference, nullptr);
}

TEST_F(TextDrawingTest, FontInfoIsNineBytesWithTheAdjustedLeading) {
    TextFont(2);
    TextSize(12);
    uint8_t bytes[16];
    std::memset(bytes, 0xEE, sizeof bytes);
    GetFontInfo(reinterpret_cast<FontInfo*>(bytes));
    for (int i = 9; i < 16; ++i) EXPECT_EQ(bytes[i], 0xEE) << "byte " << i;
    FontInfo info;
    std::memcpy(&info, bytes, sizeof info);
    gdi::TextMetricA metrics;
    ASSERT_TRUE(gdi::GetTextMetricsA(elvast::toolbox::PortDc(*world_), &metrics));
    EXPECT_EQ(info.ascent, metrics.ascent);
    EXPECT_EQ(info.descent, metrics.descent);
    EXPECT_EQ(info.widMax, metrics.maxCharWidth);
    EXPECT_GT(info.ascent, 0);
    EXPECT_EQ(info.leading, metrics.externalLeading);
    static const char adjusted[] = "VERTICAL_FONT_HEIGHT_ADJUSTMENT=3";
    const char* before = elvast::toolbox::StringConstant(6);
    ASSERT_EQ(EMUL_SetStringConstant(6, adjusted), 0);
    GetFontInfo(&info);
    EXPECT_EQ(info.leading, metrics.externalLeading + 3);
    EMUL_SetStringConstant(6, before);
}

} // namespace
