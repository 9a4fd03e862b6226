// Records an outside caller may get wrong: each call answers 0, writes nothing outside the scope area
// cut to the bitmap, reads nothing past the source, and draws nothing when its divisions would be by
// zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "video/scopes/tests/ScopeTestSupport.h"

namespace {

using scopetest::Bgra;
using scopetest::Canvas;
using scopetest::Library;

// The answer is only a real area when the two overlap. For {1000, 1000, 1440, 1300} on a 460 x 320
// canvas it is {1000, 1000, 460, 320}, with right below left, so callers check both extents before
// using it.
ScopeRect Cut(const ScopeRect& area, const Canvas& canvas) {
    return ScopeRect{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, canvas.Width()),
                     std::min(area.bottom, canvas.Height())};
}

// An empty rect has no inside, so GuardBroken looks at every pixel of the canvas. A pixel drawn in
// exactly the guard value would not be noticed.
bool Untouched(const Canvas& canvas) {
    return canvas.GuardBroken(ScopeRect{}) == 0;
}

// The cases fill these fields by position, so a field added or moved here shifts the numbers in
// every row. drawsNothing binds both ways: true demands a canvas still full of the guard value,
// false demands at least one changed pixel.
struct BadWaveform {
    const char* name;
    ScopeRect area;
    int32_t sourceWidth, sourceHeight, mode, white, black, setup, lineCount, singleLine;
    bool drawsNothing;
};

TEST(ScopesBadInput, WaveformRecords) {
    // Library() leaves the pointer null when the module or the export is not found; stopping here
    // keeps the loop from calling through it.
    ASSERT_NE(Library().waveform, nullptr);
    // The source is exactly sourceHeight rows of sourceWidth words (ASan sees any read past them).
    const BadWaveform cases[] = {
        {"partly outside", {200, 100, 640, 400}, 64, 48, 1, 235, 16, 0, 0, 0, false},
        {"partly outside, top left", {-200, -150, 240, 150}, 64, 48, 3, 235, 16, 0, 0, 0, false},
        {"wholly outside", {1000, 1000, 1440, 1300}, 64, 48, 1, 235, 16, 0, 0, 0, true},
        {"empty", {10, 10, 10, 310}, 64, 48, 1, 235, 16, 0, 0, 0, true},
        {"upside down", {450, 310, 10, 10}, 64, 48, 1, 235, 16, 0, 0, 0, true},
        {"equal levels", {10, 10, 450, 310}, 64, 48, 1, 100, 100, 0, 0, 0, true},
        {"no source width", {10, 10, 450, 310}, 0, 48, 1, 235, 16, 0, 0, 0, true},
        {"negative source width", {10, 10, 450, 310}, -64, 48, 1, 235, 16, 0, 0, 0, true},
        {"no source lines", {10, 10, 450, 310}, 64, 0, 1, 235, 16, 0, 0, 0, false},
        {"negative source lines", {10, 10, 450, 310}, 64, -5, 2, 235, 16, 0, 0, 0, false},
        {"set-up of 100 IRE", {10, 10, 450, 310}, 64, 48, 1, 235, 16, 100, 0, 0, true},
        {"mode 0", {10, 10, 450, 310}, 64, 48, 0, 235, 16, 0, 0, 0, false},
        {"mode 4", {10, 10, 450, 310}, 64, 48, 4, 235, 16, 0, 0, 0, false},
        {"negative single line", {10, 10, 450, 310}, 64, 48, 1, 235, 16, 0, -1, -40, false},
        {"line count below -1", {10, 10, 450, 310}, 64, 48, 1, 235, 16, 0, -7, 0, false},
        {"tiny area", {10, 10, 13, 14}, 64, 48, 2, 235, 16, 0, 0, 0, true},
        {"taller than the limit", {10, -40000, 450, 40000}, 64, 48, 1, 235, 16, 0, 0, 0, true},
    };
    for (const BadWaveform& c : cases) {
        // A fresh canvas for each case, since the checks below count pixels that lost the guard
        // value and an earlier drawing would spoil them.
        Canvas canvas(460, 320);
        // Negative sizes become 0 before the cast, because size_t(-64) would ask for an enormous
        // vector. A case with no width or no lines therefore has no words at all.
        std::vector<uint32_t> source(size_t(std::max(c.sourceWidth, 0)) * size_t(std::max(c.sourceHeight, 0)),
                                     Bgra(200, 30, 90));
        WFMonitorParams params;
        params.bitmap = canvas.Bitmap();
        params.scopeRect = &c.area;
        // An empty vector's data() need not be null, so null is passed explicitly.
        params.source = source.empty() ? nullptr : source.data();
        params.sourceWidth = c.sourceWidth;
        params.sourceHeight = c.sourceHeight;
        params.sourceRowBytes = std::max(c.sourceWidth, 0) * 4;
        // The same flags go to every case, so the bad values also meet the optional drawing and
        // not just the plain trace.
        params.flags = kWfmTrace | kWfmComposite | kWfmExtremes | kWfmProbe | kWfmColourTrace;
        params.mode = c.mode;
        params.whiteLevel = c.white;
        params.blackLevel = c.black;
        params.setup = c.setup;
        params.lineCount = c.lineCount;
        params.singleLine = c.singleLine;
        EXPECT_EQ(Library().waveform(&params), 0) << c.name;
        const ScopeRect cut = Cut(c.area, canvas);
        // Skipped when nothing of the area lies on the canvas. Those rows all set drawsNothing, so
        // the next check covers their whole canvas.
        if (cut.right > cut.left && cut.bottom > cut.top) {
            EXPECT_EQ(canvas.GuardBroken(cut), 0) << c.name;
        }
        if (c.drawsNothing) {
            EXPECT_TRUE(Untouched(canvas)) << c.name;
        }
        if (!c.drawsNothing) {
            EXPECT_FALSE(Untouched(canvas)) << c.name << ": background and graticule";
        }
        // The loops are written for the area {10, 10, 450, 310} that both rows with such a mode
        // use; a row with another area needs other bounds. The guard value has green 0x7E over red
        // 0x3C, so a pixel the background left unpainted fails here too.
        if (c.mode != 1 && c.mode != 2 && c.mode != 3 && !c.drawsNothing) {
            // Background and graticule only: no trace's green.
            for (int32_t y = 10; y < 310; ++y)
                for (int32_t x = 10; x < 450; ++x)
                    ASSERT_LE(scopetest::Green(canvas.At(x, y)), scopetest::Red(canvas.At(x, y))) << c.name;
        }
    }
    EXPECT_EQ(Library().waveform(nullptr), 0);
    // No field is set by the test, so the record goes in with its defaults alone.
    WFMonitorParams noArea;
    EXPECT_EQ(Library().waveform(&noArea), 0);
}

// Filled by position as well, but in a different order from BadWaveform: scale follows the levels,
// and there is no mode or set-up.
struct BadVectorscope {
    const char* name;
    ScopeRect area;
    int32_t sourceWidth, sourceHeight, white, black, scale, lineCount, singleLine;
    bool drawsNothing;
};

TEST(ScopesBadInput, VectorscopeRecords) {
    ASSERT_NE(Library().vectorscope, nullptr);
    // The two rows of equal levels differ only in scale: with 0 nothing may be drawn, with 1 the
    // scope must still appear.
    const BadVectorscope cases[] = {
        {"partly outside", {200, 100, 600, 400}, 64, 48, 235, 16, 0, 0, 0, false},
        {"wholly outside", {-900, -900, -500, -600}, 64, 48, 235, 16, 0, 0, 0, true},
        {"empty", {10, 10, 410, 10}, 64, 48, 235, 16, 0, 0, 0, true},
        {"equal levels", {10, 10, 410, 310}, 64, 48, 100, 100, 0, 0, 0, true},
        {"equal levels, fixed scale", {10, 10, 410, 310}, 64, 48, 100, 100, 1, 0, 0, false},
        {"no source width", {10, 10, 410, 310}, 0, 48, 235, 16, 0, 0, 0, false},
        {"negative source lines", {10, 10, 410, 310}, 64, -48, 235, 16, 0, 0, 0, false},
        {"negative single line", {10, 10, 410, 310}, 64, 48, 235, 16, 0, -1, -3, false},
        // Low halves 536 and 8: a whole negative size reads nothing.
        {"negative source width", {10, 10, 410, 310}, -65000, 8, 235, 16, 0, 0, 0, false},
        {"negative source height", {10, 10, 410, 310}, 8, -65528, 235, 16, 0, 0, 0, false},
        // 2400 rows: a circle of radius 1062, past a 1024-entry table, through the bitmap.
        {"radius above 1023", {-1300, -1000, 1700, 1400}, 64, 48, 235, 16, 0, 0, 0, false},
        {"wider than the limit", {-40000, 10, 40000, 310}, 64, 48, 235, 16, 0, 0, 0, true},
        {"one pixel", {5, 5, 6, 6}, 64, 48, 235, 16, 0, 0, 0, false},
    };
    for (const BadVectorscope& c : cases) {
        Canvas canvas(460, 320);
        // Sizes are raised to at least 1 here, not 0, so the source pointer is never null and the
        // sizes in the record alone must stop the reading. For -65000 x 8 the buffer holds 8
        // words, so a width cut to its low half, 536, would run past the end on the first row.
        std::vector<uint32_t> source(size_t(std::max(c.sourceWidth, 1)) * size_t(std::max(c.sourceHeight, 1)),
                                     Bgra(200, 30, 90));
        VectorscopeParams params;
        params.bitmap = canvas.Bitmap();
        params.scopeRect = &c.area;
        params.source = source.empty() ? nullptr : source.data();
        params.sourceWidth = c.sourceWidth;
        params.sourceHeight = c.sourceHeight;
        params.sourceRowBytes = std::max(c.sourceWidth, 0) * 4;
        params.flags = kVecPlot | kVecMarker;
        params.whiteLevel = c.white;
        params.blackLevel = c.black;
        params.scale = c.scale;
        params.lineCount = c.lineCount;
        params.singleLine = c.singleLine;
        EXPECT_EQ(Library().vectorscope(&params), 0) << c.name;
        const ScopeRect cut = Cut(c.area, canvas);
        // For the area of 2400 rows the cut is the whole canvas, which leaves no guard pixels to
        // compare; that row rests on the answer, on the check below and on no write leaving the
        // bitmap's memory.
        if (cut.right > cut.left && cut.bottom > cut.top) {
            EXPECT_EQ(canvas.GuardBroken(cut), 0) << c.name;
        }
        // One comparison tests both directions. For the one-pixel area it means that the pixel at
        // (5, 5) itself has to change.
        EXPECT_EQ(Untouched(canvas), c.drawsNothing) << c.name;
    }
    EXPECT_EQ(Library().vectorscope(nullptr), 0);
}

TEST(ScopesBadInput, NotA32BitSection) {
    // A monochrome bitmap of CreateBitmap: no pixel memory to draw in; nothing happens.
    gdi::HBITMAP mono = gdi::CreateBitmap(64, 64, 1, 1, nullptr);
    ASSERT_NE(mono, nullptr);
    const ScopeRect area{0, 0, 64, 64};
    // 16 words make the 4 x 4 picture with rows of 16 bytes described below, so the source is
    // valid and the bitmap is the only thing wrong with this record.
    std::vector<uint32_t> source(16, Bgra(1, 2, 3));
    WFMonitorParams waveform;
    waveform.bitmap = mono;
    waveform.scopeRect = &area;
    waveform.source = source.data();
    waveform.sourceWidth = 4;
    waveform.sourceHeight = 4;
    waveform.sourceRowBytes = 16;
    waveform.flags = kWfmTrace;
    EXPECT_EQ(Library().waveform(&waveform), 0);
    // No source and no flags are set here: the bitmap and the area are all this record gives.
    VectorscopeParams vectors;
    vectors.bitmap = mono;
    vectors.scopeRect = &area;
    EXPECT_EQ(Library().vectorscope(&vectors), 0);
    // The bitmap still belongs to the test after both calls, so deleting it has to succeed.
    EXPECT_TRUE(gdi::DeleteObject(mono));
}

} // namespace
