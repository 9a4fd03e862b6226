// Tests of drawing and measuring text in a port: lines of MacDrawText and the pen after them, the
// clamped count, DrawChar's double-byte characters, vertical faces, exclusive-or DrawString, TextBox's
// justification and the basic-port bracket.
#include "ToolboxTestSupport.h"

#include "foundation/toolbox/FontManager.h"
#include "foundation/toolbox/Monitors.h"
#include "foundation/toolbox/Pens.h"
#include "foundation/toolbox/PixMaps.h"
#include "foundation/toolbox/TextDrawing.h"

#include "outside/gdi/GdiFonts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Size in pixels of the offscreen world. Ink clips to it, so a test may pass a rectangle that
// reaches past an edge.
constexpr int kWorldWidth = 200, kWorldHeight = 80;

// Gives each test a fresh, erased 32-bit world as the current port, with font 2, size 14 and mode
// 1. The toolbox calls take no port argument, so they act on whichever port was set last.
class TextOutputTest : public toolboxtest::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        ASSERT_EQ(InitFonts(), 0);
        previous_ = qd.thePort;
        const Rect bounds{0, 0, kWorldHeight, kWorldWidth};
        ASSERT_EQ(NewGWorld(&world_, 32, &bounds, nullptr, nullptr, 0), 0);
        _SetPort(world_);
        EraseRect(&bounds);
        TextFont(2);
        TextSize(14);
        TextMode(1);
    }
    // Order matters: both ports let go of their fonts before EMUL_ShutdownFonts, whose zero result
    // is the check for leaked locks, and the old port is current again before the world is
    // disposed, so qd.thePort does not keep pointing at it.
    void TearDown() override {
        EMUL_UnselectFont(world_);
        _SetPort(previous_);
        EMUL_UnselectFont(previous_);
        DisposeGWorld(world_);
        EXPECT_EQ(EMUL_ShutdownFonts(), 0) << "no font left locked";
        GraphicsTest::TearDown();
    }
    // Non-white pixels of the world inside [left, right) x [top, bottom).
    int Ink(int left, int top, int right, int bottom) const {
        PixMapHandle map = world_->colour.portPixMap;
        int count = 0;
        for (int y = std::max(top, 0); y < std::min(bottom, kWorldHeight); ++y)
            for (int x = std::max(left, 0); x < std::min(right, kWorldWidth); ++x) {
                uint32_t value;
                // Rows are stepped by GetPixRowBytes, not 4 * kWorldWidth, because a row may be
                // padded.
                std::memcpy(&value, (*map)->baseAddr + y * GetPixRowBytes(map) + 4 * x, 4);
                // The top byte is masked off, so just the three colour bytes decide whether a
                // pixel is white.
                if ((value & 0x00FFFFFF) != 0x00FFFFFF) ++count;
            }
        return count;
    }
    void UseFace(const char* face) {
        // Builds a length-prefixed name: "IPAGothic" becomes 9 followed by its nine letters. The
        // array leaves room for at most 63 letters.
        uint8_t name[64] = {uint8_t(std::strlen(face))};
        std::memcpy(name + 1, face, name[0]);
        int16_t number = 0;
        ASSERT_EQ(GetFNum(name, &number), 0);
        TextFont(number);
    }
    GrafPtr previous_ = nullptr;
    GWorldPtr world_ = nullptr;
};

TEST_F(TextOutputTest, LinesSplitAtReturnsAndThePenFollowsTheLastLine) {
    FontInfo info;
    GetFontInfo(&info);
    const int16_t lineHeight = int16_t(info.ascent + info.descent + info.leading);
    _MoveTo(10, 20);
    MacDrawText("ab\rcde", 0, 6);
    EXPECT_EQ(world_->pnLoc.v, 20 + lineHeight);
    EXPECT_EQ(world_->pnLoc.h, 10 + TextWidth("cde", 0, 3));
    EXPECT_GT(Ink(10, 20 - info.ascent, 200, 20 + info.descent), 0) << "first line above the baseline";
    EXPECT_GT(Ink(10, 20 + lineHeight - info.ascent, 200, 20 + lineHeight + info.descent), 0);
    // A line feed splits too; first skips bytes.
    const Rect all{0, 0, kWorldHeight, kWorldWidth};
    // Clears the ink of the first part, which would otherwise be counted below.
    EraseRect(&all);
    _MoveTo(10, 20);
    // Skipping two bytes leaves "\nde", so the line feed comes first: nothing is drawn at 20 and
    // "de" lands one line lower.
    MacDrawText("xx\nde", 2, 3);
    EXPECT_EQ(world_->pnLoc.v, 20 + lineHeight);
    EXPECT_EQ(world_->pnLoc.h, 10 + TextWidth("de", 0, 2));
    EXPECT_EQ(Ink(0, 0, 200, 20 + info.descent), 0) << "the first line is empty";
}

TEST_F(TextOutputTest, LongestCountsAreCutTo32765Bytes) {
    // Byte 32764 breaks the line; what follows it lies beyond 32765 bytes.
    std::vector<char> text(32767, 0);
    text[32764] = '\r';
    text[32765] = 'W';
    text[32766] = 'W';
    // Both counts are cut to bytes 0 to 32764, so the text ends with the return and the pen is
    // back at 10 on the next line. Uncut, 32766 would take in one W and 32767 two, moving the pen
    // right.
    for (int16_t count : {int16_t(32767), int16_t(32766)}) {
        _MoveTo(10, 20);
        MacDrawText(text.data(), 0, count);
        EXPECT_EQ(world_->pnLoc.h, 10) << count;
        EXPECT_GT(world_->pnLoc.v, 20) << count;
    }
    EXPECT_EQ(Ink(0, 0, 200, 80), 0);
    _MoveTo(10, 20);
    // A negative count draws nothing and leaves the pen where it was.
    MacDrawText(text.data(), 0, -1);
    EXPECT_EQ(world_->pnLoc.h, 10);
    EXPECT_EQ(world_->pnLoc.v, 20);
}

TEST_F(TextOutputTest, DoubleByteCharactersAndTrailBytes) {
    UseFace("IPAGothic");
    // TextFont just marks the font as changed; EMUL_SelectFont must run before GetTextMetricsA can
    // describe the new face.
    ASSERT_EQ(world_->fontDirty, 1);
    gdi::TextMetricA metrics;
    ASSERT_EQ(EMUL_SelectFont(world_), 0);
    ASSERT_TRUE(gdi::GetTextMetricsA(elvast::toolbox::PortDc(*world_), &metrics));
    ASSERT_EQ(metrics.charSet, 128);
    _MoveTo(10, 30);
    DrawChar(0x8140); // the ideographic space: one full-width character, no ink
    EXPECT_EQ(world_->pnLoc.h, 10 + 14);
    EXPECT_EQ(TextWidth("\x81\x40", 0, 2), 14);
    DrawChar(0x82A0); // hiragana a
    EXPECT_EQ(world_->pnLoc.h, 10 + 28);
    // The space moved the pen from 10 to 24, so the kana fills columns 24 to 37 and everything
    // left of it stays white.
    EXPECT_GT(Ink(24, 0, 38, 40), 0);
    EXPECT_EQ(Ink(0, 0, 24, 80), 0);
    // The byte after a lead byte is its trail, even a carriage return: no second line.
    _MoveTo(10, 60);
    MacDrawText("\x82\r\x82\xA0", 0, 4);
    EXPECT_EQ(world_->pnLoc.v, 60);
    // Text ending in a lone lead byte draws and measures it as one character.
    _MoveTo(10, 60);
    MacDrawText("\x82\xA0\x82", 0, 3);
    EXPECT_EQ(world_->pnLoc.h, 10 + TextWidth("\x82\xA0\x82", 0, 3));
    // The complete character takes 14, so anything more comes from the lone lead byte.
    EXPECT_GT(TextWidth("\x82\xA0\x82", 0, 3), 14);
}

TEST_F(TextOutputTest, VerticalFacesMeasureByHeight) {
    UseFace("@IPAGothic");
    gdi::Size size;
    ASSERT_EQ(EMUL_SelectFont(world_), 0);
    gdi::HDC dc = elvast::toolbox::PortDc(*world_);
    ASSERT_TRUE(gdi::GetTextExtentPoint32A(dc, "\x82\xA0\x82\xA0", 4, &size));
    // With equal extents the two checks below could not tell width from height.
    ASSERT_NE(size.cx, size.cy);
    EXPECT_EQ(TextWidth("\x82\xA0\x82\xA0", 0, 4), size.cy);
    EXPECT_EQ(TextWidthVertical("\x82\xA0\x82\xA0", 0, 4), size.cx);
    UseFace("IPAGothic");
    gdi::TextMetricA metrics;
    ASSERT_EQ(EMUL_SelectFont(world_), 0);
    ASSERT_TRUE(gdi::GetTextMetricsA(dc, &metrics));
    EXPECT_EQ(TextWidth("\x82\xA0\x82\xA0", 0, 4), 28);
    // For an upright face the vertical measure counts bytes: two double-byte characters give four
    // line heights, not two.
    EXPECT_EQ(TextWidthVertical("\x82\xA0\x82\xA0", 0, 4), 4 * (metrics.ascent + metrics.descent));
}

TEST_F(TextOutputTest, ExclusiveOrStringLeavesThePenAndUndoesItself) {
    TextMode(2);
    static const uint8_t text[] = "\x05Hello";
    _MoveTo(10, 30);
    DrawString(text);
    EXPECT_EQ(world_->pnLoc.h, 10);
    EXPECT_EQ(world_->pnLoc.v, 30);
    FontInfo info;
    GetFontInfo(&info);
    const int drawn = Ink(0, 0, 200, 80);
    EXPECT_GT(drawn, 10);
    // The band is 20 rows high and ends at the descent. Finding the full ink count inside it
    // proves that no pixel fell outside.
    EXPECT_EQ(Ink(10, 30 - 20 + info.descent, 10 + StringWidth(text), 30 + info.descent), drawn)
        << "inside the band, right of the pen";
    // The pen has not moved, so the second drawing hits the same pixels and inverts them back to
    // white.
    DrawString(text);
    EXPECT_EQ(Ink(0, 0, 200, 80), 0) << "drawn twice: gone";
    // Other modes draw and move the pen.
    TextMode(1);
    DrawString(text);
    EXPECT_EQ(world_->pnLoc.h, 10 + StringWidth(text));
}

TEST_F(TextOutputTest, TextBoxJustification) {
    // Rect order is top, left, bottom, right: the box spans columns 20 to 180, 160 wide. A text 30
    // wide would start at 20, 150 or, centred, 20 + 130 / 2 = 85.
    const Rect box{10, 20, 40, 180};
    const int16_t width = TextWidth("Box", 0, 3);
    FontInfo info;
    GetFontInfo(&info);
    struct Row {
        int16_t justification;
        int16_t left;
    };
    for (const Row row :
         {Row{0, 20}, Row{-1, int16_t(180 - width)}, Row{1, int16_t(20 + (160 - width) / 2)}}) {
        const Rect all{0, 0, kWorldHeight, kWorldWidth};
        EraseRect(&all);
        // The count of 99 exceeds the three letters, yet the expected positions use the width of
        // "Box" alone: the terminator ends the text.
        TextBox("Box", 99, &box, row.justification);
        // The pen stays at the start of the line instead of advancing by the width.
        EXPECT_EQ(world_->pnLoc.h, row.left) << row.justification;
        EXPECT_EQ(world_->pnLoc.v, 10 + info.ascent);
        EXPECT_GT(Ink(row.left, 0, row.left + width, 80), 0);
        EXPECT_EQ(Ink(0, 0, row.left - 1, 80), 0) << row.justification;
        EXPECT_EQ(Ink(row.left + width + 1, 0, 200, 80), 0) << row.justification;
    }
}

TEST_F(TextOutputTest, BasicPortBitsAreCopiedInAndBack) {
    GrafPort basic{};
    OpenPort(&basic);
    ASSERT_NE(basic.dc, nullptr);
    std::vector<uint8_t> bits(8 * 32, 0xFF); // 64 x 32, 1 bit, white
    basic.portBits.baseAddr = reinterpret_cast<Ptr>(bits.data());
    basic.portBits.rowBytes = 8;
    basic.portBits.bounds = Rect{0, 0, 32, 64};
    // Same 64 x 32 size as the bitmap but with its corner at (50, 100), so local coordinates
    // differ from bitmap positions.
    basic.portRect = Rect{100, 50, 132, 114};
    uint8_t white[8 * 32];
    std::memset(white, 0xFF, sizeof white);
    basic.bitmap = gdi::CreateBitmap(64, 32, 1, 1, white);
    ASSERT_NE(basic.bitmap, nullptr);
    TextFont(2);
    TextSize(14);
    TextMode(1);
    gdi::Point before;
    ASSERT_TRUE(gdi::GetWindowOrgEx(basic.dc, &before));
    _MoveTo(52, 120); // local coordinates: 2 from the left, 20 from the top
    MacDrawText("H", 0, 1);
    int black = 0;
    for (size_t i = 0; i < bits.size(); ++i)
        for (int b = 0; b < 8; ++b) black += (bits[i] >> b & 1) == 0;
    EXPECT_GT(black, 10) << "drawn into the port's own bits";
    int leftColumns = 0;
    // 0xC0 covers the two leftmost pixels of a row, those before the pen.
    for (int y = 0; y < 32; ++y) leftColumns += (bits[size_t(y) * 8] & 0xC0) != 0xC0;
    EXPECT_EQ(leftColumns, 0) << "nothing left of the pen";
    gdi::Point origin;
    ASSERT_TRUE(gdi::GetWindowOrgEx(basic.dc, &origin));
    EXPECT_EQ(origin.x, before.x) << "the origin given back";
    EXPECT_EQ(origin.y, before.y);
    // SelectObject returns what was selected before, which reveals whether the bitmap was still in
    // the dc.
    gdi::HGDIOBJ held = gdi::SelectObject(basic.dc, basic.bitmap);
    EXPECT_NE(held, basic.bitmap) << "the bitmap deselected";
    gdi::SelectObject(basic.dc, held);
    // TearDown does not cover this local port, so its font is released here, and world_ becomes
    // current before the port closes.
    EMUL_UnselectFont(&basic);
    _SetPort(world_);
    ClosePort(&basic);
}

TEST_F(TextOutputTest, FontMetricsInFixedPointWithTheWidthTable) {
    static const char adjusted[] = "VERTICAL_FONT_HEIGHT_ADJUSTMENT=3";
    const char* before = elvast::toolbox::StringConstant(6);
    // GetFontInfo and FontMetrics must both run before the constant is restored, or their leadings
    // would not be comparable.
    ASSERT_EQ(EMUL_SetStringConstant(6, adjusted), 0);
    FontInfo info;
    GetFontInfo(&info);
    FMetricRec metrics;
    // The filler makes a field that FontMetrics leaves unwritten fail its check.
    std::memset(&metrics, 0xEE, sizeof metrics);
    FontMetrics(&metrics);
    EMUL_SetStringConstant(6, before);
    // Fixed point with 16 fraction bits: an ascent of 11 would be 720896.
    EXPECT_EQ(metrics.ascent, info.ascent * 65536);
    EXPECT_EQ(metrics.descent, info.descent * 65536);
    EXPECT_EQ(metrics.widMax, info.widMax * 65536);
    EXPECT_EQ(metrics.leading, info.leading * 65536) << "the adjustment of 3 added";
    EXPECT_EQ(world_->fontReference, nullptr) << "the port's font unselected";
    ASSERT_NE(metrics.wTabHandle, nullptr);
    WidthTable table;
    std::memcpy(&table, *metrics.wTabHandle, sizeof table);
    EXPECT_EQ(table.tabData[uint8_t('W')], TextWidth("W", 0, 1) * 65536);
    EXPECT_EQ(table.tabData[uint8_t('i')], TextWidth("i", 0, 1) * 65536);
    EXPECT_GT(table.tabData[uint8_t('W')], table.tabData[uint8_t('i')]);
    EXPECT_EQ(table.tabSize, 256);
    EXPECT_EQ(table.vOutput, 1);
    EXPECT_EQ(table.hFactor, 1);
    EXPECT_EQ(table.tabFont, nullptr);
    EXPECT_EQ(table.fSize, 0);
    // One table for the library, refilled for another size.
    TextSize(28);
    FMetricRec larger;
    FontMetrics(&larger);
    // The handle is shared, so the second call overwrites the first table; widths needed later
    // must be copied out first, as done above.
    EXPECT_EQ(larger.wTabHandle, metrics.wTabHandle);
    std::memcpy(&table, *larger.wTabHandle, sizeof table);
    EXPECT_EQ(table.tabData[uint8_t('W')], TextWidth("W", 0, 1) * 65536);
}

} // namespace
