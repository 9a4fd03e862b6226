// The waveform monitor drawn through the library's export: graticule, labels, background, trace and
// overlays, each inside a guard border around the scope area.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ios>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "outside/win32-ui/OwnerDraw.h"
#include "video/scopes/ScopeServices.h"
#include "video/scopes/tests/ScopeTestSupport.h"

namespace {

using scopetest::Bgra;
using scopetest::Canvas;
using scopetest::Library;
using scopetest::Picture;

constexpr uint32_t kOrange = 0xCC9118;    // 204, 145, 24
constexpr uint32_t kReference = 0x7A570E; // 122, 87, 14
constexpr uint32_t kViolet = 0xFFA647FF;
constexpr uint32_t kMagenta = 0xFFFF00FF;
constexpr uint32_t kEnvelope = 0xFF007F3F;

uint32_t Rgb(uint32_t p) {
    return p & 0x00FFFFFF;
}

// A luma trace pixel: green deposits with red held at the trace's cap (the graticule's oranges are
// redder).
bool IsTrace(uint32_t p) {
    return scopetest::Green(p) > 0 && scopetest::Red(p) <= 109;
}

// A 440 x 300 scope area at (10, 10) of a 460 x 320 canvas, studio levels, no flags.
class WaveformTest : public ::testing::Test {
protected:
    Canvas canvas{460, 320};
    const ScopeRect rect{10, 10, 450, 310};
    WFMonitorParams params;
    // Without the trace flag the source is not read, but its width sets the layout.
    Picture black{720, 480, Bgra(0, 0, 0)};

    void SetUp() override {
        ASSERT_NE(Library().waveform, nullptr);
        params.bitmap = canvas.Bitmap();
        params.scopeRect = &rect;
        params.mode = 1;
        params.graticuleStyle = 1;
        params.penWidth = 1;
        params.whiteLevel = 235;
        params.blackLevel = 16;
        params.setup = 0;
        Use(black);
    }

    void Use(const Picture& picture) { scopetest::UsePicture(params, picture); }

    void Draw() {
        EXPECT_EQ(Library().waveform(&params), 0);
        EXPECT_EQ(canvas.GuardBroken(rect), 0);
    }

    // The scale of the studio record: 12 steps of 23 rows from row 297 (level 0 of the grid is -10 IRE)
    // and a gain of 276 x 65536 / 262 = 69037.
    static int32_t TraceRow(int64_t level) { return int32_t(297 - ((level * 69037) >> 16)); }
    static int32_t RoundedRow(int64_t level) { return int32_t(297 - ((level * 69037 + 32768) >> 16)); }
};

TEST_F(WaveformTest, IreGraticuleLinesLieOnTheirRowsInTheirColours) {
    Draw();
    // Line i (level -10 + 10 i) on row 297 - 23 i; labelled lines from x = 10 + 40, the others from
    // 10 + (440 - 426) = 24, all to 10 + 426 with the end left out.
    for (int32_t i = 0; i <= 12; ++i) {
        const int32_t y = 297 - 23 * i;
        const bool labelled = (-10 + 10 * i) % 20 == 0;
        const int32_t from = labelled ? 50 : 24;
        for (int32_t x = from; x < 436; ++x)
            ASSERT_EQ(Rgb(canvas.At(x, y)), kOrange) << "line " << i << " x " << x;
        EXPECT_EQ(Rgb(canvas.At(436, y)), 0u) << "line " << i;
        if (!labelled) {
            EXPECT_EQ(Rgb(canvas.At(23, y)), 0u) << "line " << i;
        }
    }
    // The 7.5 IRE line: row 297 - (175 x 276) / 1200 = 257, in the reference orange although setup is 0.
    for (int32_t x = 50; x < 436; ++x) ASSERT_EQ(Rgb(canvas.At(x, 257)), kReference) << x;
    EXPECT_EQ(Rgb(canvas.At(49, 257)), 0u);
}

// The margin (x below 10 + 40) as drawn, and as it should be: each label drawn on its own in the
// graticule font into its box.
// The size of "Tj" in the graticule font of a 300-row area (96 tenths of a point), which places the
// label boxes.
gdi::Size GraticuleTj() {
    gdi::Size tj;
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    gdi::HFONT font = pruvel::CreateScaledFont(dc, "Arial", 300 * 10 / 31, 0, 0, false);
    gdi::HFONT old = gdi::SelectObject(dc, font);
    gdi::GetTextExtentPoint32A(dc, "Tj", 2, &tj);
    gdi::SelectObject(dc, old);
    gdi::DeleteObject(font);
    gdi::DeleteDC(dc);
    return tj;
}

// Rows in skipRows hold unlabelled lines from x = 24 on, which are not compared.
void ExpectLabels(const Canvas& canvas, const std::vector<std::pair<std::string, ScopeRect>>& labels,
                  const std::set<int32_t>& skipRows = {}) {
    Canvas expected(460, 320);
    expected.Fill(0);
    {
        gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
        gdi::HGDIOBJ previous = gdi::SelectObject(dc, expected.Bitmap());
        gdi::HFONT font = pruvel::CreateScaledFont(dc, "Arial", 300 * 10 / 31, 0, 0, false);
        gdi::HFONT oldFont = gdi::SelectObject(dc, font);
        gdi::SetTextColor(dc, 0x001891CC);
        gdi::SetBkMode(dc, gdi::kTransparent);
        for (const auto& [text, box] : labels) {
            const win32::Rect r{box.left, box.top, box.right, box.bottom};
            win32::DrawTextA(dc, text.c_str(), -1, &r, win32::kDtRight | win32::kDtSingleLine);
        }
        gdi::SelectObject(dc, oldFont);
        gdi::DeleteObject(font);
        gdi::SelectObject(dc, previous);
        gdi::DeleteDC(dc);
    }
    int32_t textPixels = 0;
    for (int32_t y = 10; y < 310; ++y)
        for (int32_t x = 10; x < 48; ++x) {
            if (x >= 24 && skipRows.count(y) != 0) continue;
            const bool want = Rgb(expected.At(x, y)) != 0;
            textPixels += want ? 1 : 0;
            ASSERT_EQ(Rgb(canvas.At(x, y)), want ? kOrange : 0u) << x << "," << y;
        }
    EXPECT_GT(textPixels, 100);
}

TEST_F(WaveformTest, IreLabelsAreTheGridValuesInTheirBoxes) {
    Draw();
    const gdi::Size tj = GraticuleTj();
    std::vector<std::pair<std::string, ScopeRect>> labels;
    for (int32_t value = 0; value <= 100; value += 20) {
        const int32_t y = 297 - 23 * ((value + 10) / 10);
        labels.emplace_back(std::to_string(value), ScopeRect{10, y - tj.cy / 2, 48, y + 1 + tj.cy / 2});
    }
    std::set<int32_t> unlabelled;
    for (int32_t value = -10; value <= 110; value += 20) unlabelled.insert(297 - 23 * ((value + 10) / 10));
    ExpectLabels(canvas, labels, unlabelled);
}

TEST_F(WaveformTest, VoltsGraticuleHasALineEachTenthOfAVoltLabelledInVolts) {
    params.graticuleStyle = 0;
    params.flags = kWfmComposite; // -30 to 130 IRE: 16 steps, Hp 272, margin 14, level 0 on row 295
    Draw();
    const gdi::Size tj = GraticuleTj();
    // The first label is (-30 / 14.28 - 0.5) truncated = -2: "-0.2", then "-0.1" ... "0.9", one line
    // each 14.28 IRE = 24.276 rows.
    const char* texts[] = {"-0.2", "-0.1", "0.0", "0.1", "0.2", "0.3",
                           "0.4",  "0.5",  "0.6", "0.7", "0.8", "0.9"};
    std::vector<std::pair<std::string, ScopeRect>> labels;
    for (int32_t i = 0; i < 12; ++i) {
        const int32_t y = 295 - int32_t(i * 14.28 * 272 / 160);
        for (int32_t x = 50; x < 436; ++x)
            ASSERT_EQ(Rgb(canvas.At(x, y)), kOrange) << "line " << i << " x " << x;
        labels.emplace_back(texts[i], ScopeRect{10, y - tj.cy / 2, 48, y + tj.cy / 2});
    }
    ExpectLabels(canvas, labels);
}

TEST_F(WaveformTest, ModeTwoDrawsTheColourDifferenceReferenceLine) {
    params.graticuleStyle = 0;
    params.flags = kWfmComposite;
    params.mode = 2;
    Draw();
    // Lr = 219 x (3.5 + 2) / 7 = 172; gain 272 x 65536 / 350 = 50930; row 295 - 134 = 161.
    for (int32_t x = 50; x < 436; ++x) ASSERT_EQ(Rgb(canvas.At(x, 161)), kReference) << x;
    params.mode = 1;
    Draw();
    EXPECT_EQ(Rgb(canvas.At(100, 161)), 0u) << "mode 1 has none";
}

TEST_F(WaveformTest, BackgroundKeepsADimmedCopyOrClearsToBlack) {
    struct Case {
        int32_t background;
        uint32_t expected;
    };
    // A pixel of 0xFFC08040 in a corner that no line or label reaches.
    const Case cases[] = {{0, 0x000000},      {0x2000, 0x181008}, {0x4000, 0x302010}, {0x6000, 0x483018},
                          {0x8000, 0x604020}, {0x1000, 0x181008}, {0x7000, 0x181008}};
    for (const Case& c : cases) {
        canvas.Fill(scopetest::kGuard);
        for (int32_t y = rect.top; y < rect.bottom; ++y)
            for (int32_t x = rect.left; x < rect.right; ++x) canvas.At(x, y) = 0xFFC08040;
        params.background = c.background;
        Draw();
        EXPECT_EQ(Rgb(canvas.At(440, 14)), c.expected) << std::hex << c.background;
        if (c.background != 0) {
            EXPECT_EQ(canvas.At(440, 14) >> 24, 0u) << "top byte cleared";
        }
    }
}

TEST_F(WaveformTest, FlatGreySaturatesTheLowerPixel) {
    // Grey 128: luma 38 + 75 + 15 = 128, level 134 on row 297 - 141 = 156.
    Picture grey(720, 480, Bgra(128, 128, 128));
    Use(grey);
    params.flags = kWfmTrace;
    Draw();
    for (int32_t x = 50; x <= 10 + 426; ++x) {
        ASSERT_EQ(canvas.At(x, 156), 0xFF6DFFB9u) << x; // 109, 255, 185
        ASSERT_EQ(scopetest::Green(canvas.At(x, 155)), 255) << x;
    }
}

TEST_F(WaveformTest, OneSampleDepositsByTheFractionWeights) {
    // One line of grey 128: level 134, 134 x 69037 = 9250958, fraction 10382; the lower pixel takes
    // (a x 55154 + 32768) >> 16 of each amount, the one above (a x 10382 + 32768) >> 16.
    Picture grey(720, 1, Bgra(128, 128, 128));
    Use(grey);
    params.flags = kWfmTrace;
    Draw();
    // The trace's 387 columns sample 720 source columns: each trace column one sample.
    EXPECT_EQ(canvas.At(60, 156), 0xFF042A15u); // 4, 42, 21
    EXPECT_EQ(canvas.At(60, 155), 0xFF010804u); // 1, 8, 4
}

TEST_F(WaveformTest, ParadeCapsEachPanel) {
    // Over a bright picture kept at half: each panel limits the channels it does not deposit in. Grey
    // 100 lies at 100 x 71961 = 7196100 (full range: Hp 280, margin 10, gain 71961): row 299 - 109, with
    // a lower weight of 12860 that saturates over the 480 lines.
    Picture grey(720, 480, Bgra(100, 100, 100));
    Use(grey);
    canvas.Fill(0xFFFFFFFF);
    params.mode = 3;
    params.flags = kWfmTrace;
    params.background = 0x8000;
    EXPECT_EQ(Library().waveform(&params), 0);
    EXPECT_EQ(params.whiteLevel, 255);
    EXPECT_EQ(params.blackLevel, 0);
    EXPECT_EQ(params.setup, 0);
    const int32_t row = 190;
    const int32_t panels[3] = {10 + 40, 10 + 40 + 131, 10 + 40 + 262}; // Ws 123, g 8
    EXPECT_EQ(Rgb(canvas.At(panels[0] + 5, row)), 0xD86432u);          // red 216, green 100, blue 50
    EXPECT_EQ(Rgb(canvas.At(panels[1] + 5, row)), 0x32D832u);          // red 50, green 216, blue 50
    EXPECT_EQ(Rgb(canvas.At(panels[2] + 5, row)), 0x7F75FFu); // red 127 (under 205), green 117, blue 255
}

TEST_F(WaveformTest, PureRedInTheParade) {
    // 215 rows give Hp 200 and gain 51400: red 255 lands on 255 x 51400 >> 16 = 199, one row below the
    // top grid line (200); green and blue on the bottom line.
    const ScopeRect small{10, 10, 450, 225};
    params.scopeRect = &small;
    Picture red(720, 480, Bgra(255, 0, 0));
    Use(red);
    params.mode = 3;
    params.flags = kWfmTrace;
    EXPECT_EQ(Library().waveform(&params), 0);
    EXPECT_EQ(canvas.GuardBroken(small), 0);
    const int32_t base = 10 + 215 - 8 - 1; // margin (216 - 200) / 2
    const int32_t panels[3] = {10 + 40, 10 + 40 + 131, 10 + 40 + 262};
    // The lower pixel's weight is 65536 - (13107000 AND 0xFFFF) = 200: it takes the limits only (green
    // and blue of the black background stay 0); the pixel above, on the orange top grid line, takes the
    // red: (216, 100 at most, 24).
    EXPECT_EQ(Rgb(canvas.At(panels[0] + 5, base - 199)), 0u);
    EXPECT_EQ(canvas.At(panels[0] + 5, base - 199) >> 24, 0xFFu) << "written by the trace";
    EXPECT_EQ(Rgb(canvas.At(panels[0] + 5, base - 200)), 0xD86418u);
    // Green and blue at level 0, wholly on the bottom grid line.
    EXPECT_EQ(Rgb(canvas.At(panels[1] + 5, base)), 0x32D818u);
    EXPECT_EQ(Rgb(canvas.At(panels[2] + 5, base)), 0xCC75FFu);
    EXPECT_EQ(Rgb(canvas.At(panels[0] + 5, base)), kOrange) << "no red sample at level 0";
}

TEST_F(WaveformTest, ColourTraceTakesTheSourceColourCappedAt235) {
    Picture magenta(720, 480, Bgra(255, 0, 100));
    Use(magenta);
    params.flags = kWfmTrace | kWfmColourTrace;
    Draw();
    // Luma 76 + 0 + 11 = 87, level 93: row 297 - (93 x 69037 >> 16) = 297 - 97.
    EXPECT_EQ(canvas.At(60, 200), 0xFFEB00EBu);
}

TEST_F(WaveformTest, TransparentPixelsAreSkippedWithTheirExtremes) {
    // Alpha 0 on white, opaque grey: only the grey's level is traced, and the bar spans it alone.
    Picture picture(720, 480, Bgra(255, 255, 255, 0));
    for (int32_t y = 0; y < 480; y += 2)
        for (int32_t x = 0; x < 720; ++x) picture.At(x, y) = Bgra(128, 128, 128);
    Use(picture);
    params.flags = kWfmTrace | kWfmSkipTransparent | kWfmExtremes;
    Draw();
    EXPECT_EQ(canvas.At(60, 156), 0xFF6DFFB9u);
    EXPECT_EQ(Rgb(canvas.At(60, TraceRow(255 + 6))), 0u) << "no white trace";
    // Bar at 10 + 426 + 4: from the grey's rounded row (156) up to the same row, exclusive: nothing.
    for (int32_t y = rect.top; y < rect.bottom; ++y) EXPECT_NE(canvas.At(440, y), kViolet) << y;

    // Every pixel transparent: no sample, no bar.
    for (uint32_t& word : picture.words) word &= 0x00FFFFFF;
    Draw();
    for (int32_t y = rect.top; y < rect.bottom; ++y) EXPECT_NE(canvas.At(440, y), kViolet) << y;
}

TEST_F(WaveformTest, ExtremesBarSpansTheLowestToTheHighestLevel) {
    // Grey 128 (level 134) and white (255: level 261) lines.
    Picture picture(720, 480, Bgra(128, 128, 128));
    for (int32_t y = 0; y < 480; y += 2)
        for (int32_t x = 0; x < 720; ++x) picture.At(x, y) = Bgra(255, 255, 255);
    Use(picture);
    params.flags = kWfmTrace | kWfmExtremes;
    Draw();
    const int32_t from = RoundedRow(134), to = RoundedRow(261);
    for (int32_t x : {440, 441}) {
        for (int32_t y = to + 1; y <= from; ++y) ASSERT_EQ(canvas.At(x, y), kViolet) << x << "," << y;
        EXPECT_NE(canvas.At(x, to), kViolet);
        EXPECT_NE(canvas.At(x, from + 1), kViolet);
    }
    EXPECT_NE(canvas.At(439, from), kViolet);
    EXPECT_NE(canvas.At(442, from), kViolet);
}

TEST_F(WaveformTest, ParadeBarsOnlyForKindsWithSamples) {
    Picture picture(720, 480, Bgra(200, 100, 50));
    Use(picture);
    params.mode = 3;
    params.flags = kWfmTrace | kWfmExtremes;
    Draw();
    // Each panel's bar at 10 + k x 131 + Xend + 2 covers its one level: from its rounded row up to
    // itself, exclusive, so it is empty; a dark red (level 0 .. 200) source gives red a span.
    for (uint32_t& word : picture.words) word = Bgra(0, 0, 0);
    for (int32_t x = 0; x < 720; x += 2) picture.At(x, 0) = Bgra(200, 0, 0);
    Draw();
    const int32_t base = 10 + 300 - 10 - 1;
    const auto rounded = [&](int64_t level) { return int32_t(base - ((level * 71961 + 32768) >> 16)); };
    // Xend in mode 3: 720 x 65536 / (720 x 65536 / 123) + 39 = 162.
    const int32_t redBar = 10 + 162 + 2;
    for (int32_t y = rounded(200) + 1; y <= rounded(0); ++y) ASSERT_EQ(canvas.At(redBar, y), kViolet) << y;
    EXPECT_NE(canvas.At(redBar + 131, rounded(0) - 1), kViolet) << "green only met level 0";
}

TEST_F(WaveformTest, ChromaEnvelopeStopsAtLevelZeroAndKeepsBrightPixels) {
    // Pure blue: Cb 111, Cr -18, magnitude 112; composite offset 50 puts luma 29 at level 79, so the
    // envelope runs from level 0 to 191. Composite gain: 272 x 65536 / 350 = 50930, level 0 on row 295.
    Picture blue(720, 480, Bgra(0, 0, 255));
    Use(blue);
    params.flags = kWfmTrace | kWfmComposite;
    Draw();
    const auto rounded = [](int64_t level) { return int32_t(295 - ((level * 50930 + 32768) >> 16)); };
    const int32_t from = rounded(0), to = rounded(191);
    int32_t green = 0;
    for (int32_t y = to + 1; y <= from; ++y) {
        const uint32_t p = canvas.At(60, y);
        if (p == kEnvelope)
            ++green;
        else
            EXPECT_GE(scopetest::Green(p), 0x60) << "only bright pixels keep their colour, row " << y;
    }
    EXPECT_GT(green, 100);
    EXPECT_NE(canvas.At(60, to), kEnvelope);
    EXPECT_NE(canvas.At(60, from + 1), kEnvelope);
}

TEST_F(WaveformTest, ProbeFieldsAreWrittenOnlyWithTraceAndProbe) {
    Picture grey(720, 480, Bgra(128, 128, 128));
    Use(grey);
    params.probeX = 7;
    params.probeY = 9;
    params.flags = kWfmProbe;
    Draw();
    EXPECT_EQ(params.probeX, 7);
    EXPECT_EQ(params.probeY, 9);
    params.flags = kWfmTrace | kWfmProbe;
    Draw();
    EXPECT_EQ(params.probeX, 360);
    EXPECT_EQ(params.probeY, 120);
    // Level 134 on rounded row 156; Dp = 386 x 65536 / 720 = 35134, 360 x 35134 >> 16 = 192: nine pixels
    // from 10 + 40 + 192 - 4.
    for (int32_t x = 238; x < 247; ++x) EXPECT_EQ(canvas.At(x, 156), kMagenta) << x;
    EXPECT_NE(canvas.At(237, 156), kMagenta);
    EXPECT_NE(canvas.At(247, 156), kMagenta);
}

TEST_F(WaveformTest, FieldSplitDrawsEvenAndOddLinesInTwoPanels) {
    // Even lines grey (row 156), odd lines white (level 261: row 297 - 274 = 23).
    Picture picture(720, 480, Bgra(128, 128, 128));
    for (int32_t y = 1; y < 480; y += 2)
        for (int32_t x = 0; x < 720; ++x) picture.At(x, y) = Bgra(255, 255, 255);
    Use(picture);
    struct Case {
        uint32_t flags;
        int32_t leftRow, rightRow;
    };
    // Without 0x040 the even lines go right; with it the odd ones do. The right panel starts at 237.
    for (const Case& c : {Case{kWfmFieldSplit, 23, 156}, Case{kWfmFieldSplit | kWfmOddRight, 156, 23}}) {
        params.flags = kWfmTrace | c.flags;
        Draw();
        EXPECT_EQ(scopetest::Green(canvas.At(10 + 40 + 5, c.leftRow)), 255) << c.flags;
        EXPECT_EQ(scopetest::Green(canvas.At(10 + 40 + 5, c.rightRow)), 0) << c.flags;
        EXPECT_EQ(scopetest::Green(canvas.At(10 + 237 + 5, c.rightRow)), 255) << c.flags;
        EXPECT_EQ(scopetest::Green(canvas.At(10 + 237 + 5, c.leftRow)), 0) << c.flags;
    }
}

TEST_F(WaveformTest, LineSteppingVisitsTheLinesAsked) {
    // Sixteen lines of distinct greys 0, 16, ... 240: which levels appear says which lines were visited.
    Picture picture(720, 16, 0);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 720; ++x)
            picture.At(x, y) = Bgra(uint8_t(16 * y), uint8_t(16 * y), uint8_t(16 * y));
    Use(picture);
    const auto levelOf = [](int32_t grey) {
        const uint8_t* luma = pruvel::LumaTable();
        return luma[grey] + luma[256 + grey] + luma[512 + grey] + 6;
    };
    struct Case {
        int32_t lineCount, singleLine;
        std::set<int32_t> lines;
    };
    const Case cases[] = {
        {0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {4, 0, {0, 4, 8, 12}},                                           // step (16 + 2) / 4 = 4
        {32, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}}, // step at least 1
        {-1, 5, {0}}, // the counter starts at 5, the pointer at the source
        {-1, 16, {}}, // not below sourceHeight: nothing
    };
    for (const Case& c : cases) {
        params.flags = kWfmTrace;
        params.lineCount = c.lineCount;
        params.singleLine = c.singleLine;
        Draw();
        for (int32_t line = 0; line < 16; ++line) {
            const bool lit = IsTrace(canvas.At(60, TraceRow(levelOf(16 * line))));
            EXPECT_EQ(lit, c.lines.count(line) != 0)
                << c.lineCount << "/" << c.singleLine << " line " << line;
        }
    }
}

} // namespace
