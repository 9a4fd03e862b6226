// Tests of Ulvane's own layers and backdrops: the checkerboard and the pattern registry made at load,
// composition over patterns (phase, forced alpha, spans), the built-in picture's copies, and the DIB
// and display exports read back from the GDI stand-in's surfaces.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "outside/gdi/Gdi.h"
#include "outside/gdi/Palettes.h"
#include "outside/gdi/Raster.h"
#include "outside/win32-ui/Windows.h"
#include "title/layers/ulvane/Patterns.h"
#include "title/layers/ulvane/Ulvane.h"

// This program's resource table (the built-in picture), as the entry source reads it at load.
extern "C" const uint8_t win32_resource_table[];

namespace {

// Takes layer coordinates, which the access origin turns into an offset in bytes. The caller keeps
// them in range.
uint32_t PixelOf(PLLayer layer, int32_t x, int32_t y) {
    LayerAccess access;
    if (PLBeginLayerAccess(&access, layer) == 0) return 0xDEADBEEFu;
    uint32_t p = 0;
    std::memcpy(&p, access.address + (y - access.y) * access.stride + 4 * (x - access.x), 4);
    PLEndLayerAccess(&access);
    return p;
}

// ASSERT_NE needs a function returning void and leaves only this helper, so after a refused access
// the calling test carries on with the pixel unwritten.
void Store(PLLayer layer, int32_t x, int32_t y, uint32_t pixel) {
    LayerAccess access;
    ASSERT_NE(PLBeginLayerAccess(&access, layer), 0);
    std::memcpy(access.address + (y - access.y) * access.stride + 4 * (x - access.x), &pixel, 4);
    PLEndLayerAccess(&access);
}

// The expected checkerboard, computed apart from the layer: cells of 8 pixels, repeating after 16.
// (8, 8) is in the second half both ways, so the halves match and it is 7C; (9, 2) differs and is
// 6C.
uint32_t Checker(int32_t x, int32_t y) {
    return ((x & 15) < 8) == ((y & 15) < 8) ? 0xFF7C7C7Cu : 0xFF6C6C6Cu;
}

TEST(UlvanePatterns, CheckerboardAndRegistryMadeAtLoad) {
    // The checkerboard and pattern layers are not released here, unlike the built-in picture's
    // copies further down, which the caller must release.
    PLLayer checker = PLGetCheckerboardLayer();
    ASSERT_NE(checker, nullptr);
    int32_t w = 0, h = 0;
    PLGetLayerSize(checker, &w, &h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) ASSERT_EQ(PixelOf(checker, x, y), Checker(x, y)) << x << "," << y;
    // No key 2 and no key 0: the checkerboard.
    EXPECT_EQ(PLGetPatternLayer(2), checker);
    EXPECT_EQ(PLGetPatternLayer(0), checker);
    // Key 1: the checkerboard reduced to 8 × 8, quadrants of 4.
    PLLayer small = PLGetPatternLayer(1);
    PLGetLayerSize(small, &w, &h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(PixelOf(small, 0, 0), 0xFF7C7C7Cu);
    EXPECT_EQ(PixelOf(small, 4, 0), 0xFF6C6C6Cu);
    EXPECT_EQ(PixelOf(small, 7, 7), 0xFF7C7C7Cu);
    // Indexed by key - 3, so key 4 expects 0xFFFF0000. The order must follow the registry's keys.
    const uint32_t fills[] = {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    for (int32_t key = 3; key <= 7; ++key) {
        PLLayer line = PLGetPatternLayer(key);
        PLGetLayerSize(line, &w, &h);
        EXPECT_EQ(w, 256);
        EXPECT_EQ(h, 1);
        EXPECT_EQ(PixelOf(line, 0, 0), fills[key - 3]);
        EXPECT_EQ(PixelOf(line, 255, 0), fills[key - 3]);
    }
    PLLayer marked = PLGetPatternLayer(8);
    // Only the corner pixel differs from the black around it.
    EXPECT_EQ(PixelOf(marked, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(PixelOf(marked, 1, 0), 0xFF000000u);
    EXPECT_EQ(PixelOf(marked, 15, 15), 0xFF000000u);
}

TEST(UlvanePatterns, UnloadReleasesAndLoadMakesAgain) {
    ulvane::UnloadPatterns();
    EXPECT_EQ(PLGetCheckerboardLayer(), nullptr);
    // Once unloaded, the lookup has no checkerboard to fall back on either, so it gives null.
    EXPECT_EQ(PLGetPatternLayer(3), nullptr);
    EXPECT_EQ(PLGetBuiltInPicture(), nullptr);
    EXPECT_EQ(PLCreatePatternCursor(4), nullptr);
    // Also needed by the other tests: they share this process and its registry, and would find
    // null layers if the patterns stayed unloaded.
    ulvane::LoadPatterns(win32_resource_table);
    ASSERT_NE(PLGetCheckerboardLayer(), nullptr);
    EXPECT_EQ(PixelOf(PLGetPatternLayer(4), 9, 0), 0xFFFF0000u);
}

TEST(UlvanePatterns, TransparentSourceShowsThePatternInDestinationCoordinates) {
    // Neither 40 nor 21 is a multiple of 16, so the pattern has to repeat and break off partway in
    // both directions.
    PLLayer destination = PLCreateLayer(40, 21);
    // A null source counts as fully transparent, and a null pattern selects the checkerboard.
    EXPECT_NE(PLCompositeOverPattern(destination, nullptr, nullptr, 1), 0);
    for (int32_t y = 0; y < 21; ++y)
        for (int32_t x = 0; x < 40; ++x)
            ASSERT_EQ(PixelOf(destination, x, y), Checker(x, y)) << x << "," << y;
    // An opaque source pixel stays; a smaller source leaves the pattern around it.
    PLLayer source = PLCreateLayer(3, 2);
    // The source's other five pixels stay transparent.
    Store(source, 1, 1, 0xFF112233u);
    PLLayer cleared = PLCreateLayer(40, 21);
    EXPECT_NE(PLCompositeOverPattern(cleared, source, nullptr, 0), 0);
    EXPECT_EQ(PixelOf(cleared, 1, 1), 0xFF112233u);
    EXPECT_EQ(PixelOf(cleared, 20, 1), Checker(20, 1));
    // Below the source's two rows, so the pattern alone shows: 5 and 10 lie in different halves,
    // giving 6C.
    EXPECT_EQ(PixelOf(cleared, 5, 10), Checker(5, 10));
    EXPECT_EQ(PLCompositeOverPattern(nullptr, source, nullptr, 0), 0);
    PLReleaseLayer(cleared);
    PLReleaseLayer(source);
    PLReleaseLayer(destination);
}

TEST(UlvanePatterns, PatternAlphaIsForcedOpaque) {
    PLLayer pattern = PLCreateLayer(2, 1);
    // The two alphas, 0 and 0x80, must both come out as 0xFF with the colour bytes unchanged,
    // neither blended nor scaled.
    Store(pattern, 0, 0, 0x00123456u);
    Store(pattern, 1, 0, 0x80ABCDEFu);
    PLLayer destination = PLCreateLayer(5, 2);
    EXPECT_NE(PLCompositeOverPattern(destination, nullptr, pattern, 0), 0);
    for (int32_t y = 0; y < 2; ++y) {
        EXPECT_EQ(PixelOf(destination, 0, y), 0xFF123456u);
        EXPECT_EQ(PixelOf(destination, 1, y), 0xFFABCDEFu);
        // Column 4 wraps to 4 mod 2 = 0, the first pattern pixel. The pattern is one row high, so
        // both destination rows match.
        EXPECT_EQ(PixelOf(destination, 4, y), 0xFF123456u);
    }
    PLReleaseLayer(destination);
    PLReleaseLayer(pattern);
}

TEST(UlvanePatterns, CursorsRowsAndSpans) {
    // Widths of 0 and below make no cursor, and setting the origin of a null cursor hands null
    // back.
    EXPECT_EQ(PLCreatePatternCursorOnLayer(0, nullptr), nullptr);
    EXPECT_EQ(PLCreatePatternCursor(-3), nullptr);
    EXPECT_EQ(PLSetPatternCursorOrigin(0, 0, 0, nullptr), nullptr);
    // Rows: each call moves one pattern row on; the origin shifts the phase.
    PLPatternCursor cursor = PLCreatePatternCursorForKey(20, 2);
    ASSERT_NE(cursor, nullptr);
    // The third argument of 0 leaves the run at its 20 pixels, as the loop below confirms. Column
    // x now reads pattern column x + 5 of row 7, so the first change of cell comes at x = 3.
    EXPECT_EQ(PLSetPatternCursorOrigin(5, 7, 0, cursor), cursor);
    std::vector<uint32_t> row(20, 0);
    PLCompositeRowOverPattern(row.data(), nullptr, cursor);
    for (int32_t x = 0; x < 20; ++x) EXPECT_EQ(row[size_t(x)], Checker(x + 5, 7)) << x;
    std::fill(row.begin(), row.end(), 0);
    PLCompositeRowOverPattern(row.data(), nullptr, cursor);
    // The cursor has moved from row 7 to row 8, into the next band of cells: (8, 8) is 7C, where
    // (8, 7) was 6C.
    EXPECT_EQ(row[3], Checker(8, 8));
    // A run narrower than the cursor leaves the rest of the row.
    PLSetPatternCursorOrigin(0, 0, 4, cursor);
    std::fill(row.begin(), row.end(), 0x01020304u);
    const std::vector<uint32_t> transparent(20, 0);
    PLCompositeRowOverPattern(row.data(), transparent.data(), cursor);
    EXPECT_EQ(row[3], Checker(3, 0));
    EXPECT_EQ(row[4], 0x01020304u);
    PLDestroyPatternCursor(cursor);

    // Spans: pattern before the source, the source over the pattern, pattern up to the source's
    // extent, then nothing.
    cursor = PLCreatePatternCursor(16);
    // The filler marks what stays unwritten on both sides of the run.
    std::vector<uint32_t> out(16, 0x55555555u);
    std::vector<uint32_t> in(4, 0xFF0000FFu);
    // The pointer is moved on by the same 2 as the start column, so out[i] is column i in the
    // checks below.
    const PixelSpan destination{out.data() + 2, 2, 14, 16};
    // Four pixels from column 5 cover columns 5 to 8, and the extent ends before column 12.
    const PixelSpan source{in.data(), 5, 4, 12};
    PLCompositeSpanOverPattern(&destination, &source, cursor);
    EXPECT_EQ(out[1], 0x55555555u);
    EXPECT_EQ(out[2], Checker(2, 0));
    EXPECT_EQ(out[4], Checker(4, 0));
    EXPECT_EQ(out[5], 0xFF0000FFu);
    EXPECT_EQ(out[8], 0xFF0000FFu);
    // The pattern is indexed by absolute column, not from the span's start: column 9 is in the
    // second half of the cell pair, 6C.
    EXPECT_EQ(out[9], Checker(9, 0));
    EXPECT_EQ(out[11], Checker(11, 0));
    EXPECT_EQ(out[12], 0x55555555u);
    // A null destination and a null cursor must both be accepted; there is no result to compare.
    PLCompositeSpanOverPattern(nullptr, &source, cursor);
    PLDestroyPatternCursor(cursor);
    PLDestroyPatternCursor(nullptr);
}

TEST(UlvanePatterns, BuiltInPictureIsANewCopyEachCall) {
    PLLayer first = PLGetBuiltInPicture();
    PLLayer second = PLGetBuiltInPicture();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    int32_t w = 0, h = 0;
    PLGetLayerSize(first, &w, &h);
    EXPECT_EQ(w, 768);
    EXPECT_EQ(h, 512);
    LayerAccess access;
    ASSERT_NE(PLBeginLayerAccess(&access, first), 0);
    // Gathers the distinct colours: more than 100 of them rules out a flat or blank picture.
    std::set<uint32_t> colours;
    for (int32_t y = 0; y < 512; ++y)
        for (int32_t x = 0; x < 768; ++x) {
            uint32_t p;
            std::memcpy(&p, access.address + y * access.stride + 4 * x, 4);
            ASSERT_EQ(p >> 24, 0xFFu) << x << "," << y;
            colours.insert(p);
        }
    PLEndLayerAccess(&access);
    EXPECT_GT(colours.size(), 100u);
    const uint32_t original = PixelOf(first, 10, 10);
    // The complement differs from the original in every bit, so a store shared between copies
    // could not go unnoticed.
    Store(first, 10, 10, ~original);
    // Made after the write, this copy shows that the picture behind the copies was not changed,
    // while the second shows that earlier copies are separate too.
    PLLayer third = PLGetBuiltInPicture();
    EXPECT_EQ(PixelOf(third, 10, 10), original);
    EXPECT_EQ(PixelOf(second, 10, 10), original);
    PLReleaseLayer(third);
    PLReleaseLayer(second);
    PLReleaseLayer(first);
}

// A small opaque layer of distinct pixels.
PLLayer Numbered(int32_t w, int32_t h) {
    // As y is shifted by 8 bits, (4, 2) holds 0xFF000204. Width must not exceed 256, or pixels
    // would repeat.
    PLLayer layer = PLCreateLayer(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) Store(layer, x, y, 0xFF000000u | uint32_t(y << 8 | x));
    return layer;
}

TEST(UlvaneDisplay, DibsAreTopDownThirtyTwoBitCopies) {
    PLLayer layer = Numbered(6, 4);
    // A zero width or height gives no bitmap, even with a valid layer.
    EXPECT_EQ(PLCreateDIBFromLayer(layer, 0, 4), nullptr);
    EXPECT_EQ(PLCreateDIBFromLayer(layer, 6, 0), nullptr);
    auto bitmap = static_cast<gdi::HBITMAP>(PLCreateDIBFromLayer(layer, 6, 4));
    ASSERT_NE(bitmap, nullptr);
    gdi::BitmapDescription d;
    ASSERT_EQ(gdi::GetObjectA(bitmap, int32_t(sizeof d), &d), int32_t(sizeof d));
    EXPECT_EQ(d.width, 6);
    EXPECT_EQ(d.height, 4);
    EXPECT_EQ(d.bitsPixel, 32);
    // 6 pixels × 4 bytes = 24. Rows of 32-bit pixels need no padding to the 4-byte boundary of a
    // DIB, so the loop below can step by 24.
    EXPECT_EQ(d.widthBytes, 24);
    ASSERT_NE(d.bits, nullptr);
    // Row 0 of the bits is the top row.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            uint32_t p;
            std::memcpy(&p, static_cast<uint8_t*>(d.bits) + y * 24 + 4 * x, 4);
            ASSERT_EQ(p, PixelOf(layer, x, y)) << x << "," << y;
        }
    // The bitmap belongs to the caller, and it has to go before the variable is reused for the
    // next one.
    EXPECT_TRUE(gdi::DeleteObject(bitmap));
    // The backdrop form lays a transparent layer over the checkerboard.
    PLLayer clear = PLCreateLayer(20, 3);
    bitmap = static_cast<gdi::HBITMAP>(PLCreateBackdropDIBFromLayer(clear, 20, 3));
    ASSERT_NE(bitmap, nullptr);
    // The description must be read again, since the bits and the row size of 20 × 4 = 80 bytes
    // belong to the new bitmap.
    ASSERT_NE(gdi::GetObjectA(bitmap, int32_t(sizeof d), &d), 0);
    uint32_t p;
    // Row 2, column 9, at byte 2 × 80 + 36 = 196.
    std::memcpy(&p, static_cast<uint8_t*>(d.bits) + 2 * d.widthBytes + 4 * 9, 4);
    EXPECT_EQ(p, Checker(9, 2));
    EXPECT_TRUE(gdi::DeleteObject(bitmap));
    PLReleaseLayer(clear);
    PLReleaseLayer(layer);
}

// The pixel at (x, y) of a dc's selected surface.
uint32_t SurfacePixel(gdi::HDC dc, int32_t x, int32_t y) {
    gdi::PixelImage image;
    // Only the upper bounds are tested, so callers must pass coordinates of 0 or more. The read
    // below takes 4 bytes per pixel.
    if (!gdi::GetDCImage(dc, image) || x >= image.width || y >= image.height) return 0xDEADBEEFu;
    uint32_t p;
    std::memcpy(&p, image.top + y * image.stride + 4 * x, 4);
    return p;
}

// Leaves every message to the default handling, so that the window's surface shows only what the
// test puts there.
win32::LResult PlainProc(win32::Hwnd window, uint32_t message, win32::WParam w, win32::LParam l) {
    return win32::DefWindowProcA(window, message, w, l);
}

TEST(UlvaneDisplay, ShowsCopyIntoTheWindowsAndTheScreensSurfaces) {
    win32::WndClassA windowClass;
    windowClass.windowProc = PlainProc;
    windowClass.className = "UlvaneShowWindow";
    ASSERT_NE(win32::RegisterClassA(&windowClass), 0);
    // At 32 × 16 the window is larger than the 5 × 3 layer shown in it.
    const win32::Hwnd window = win32::CreateWindowExA(0, "UlvaneShowWindow", nullptr, win32::kWsVisible, 0, 0,
                                                      32, 16, 0, 0, nullptr, nullptr);
    ASSERT_NE(window, 0u);
    PLLayer layer = Numbered(5, 3);
    EXPECT_EQ(PLShowLayerInWindow(layer, window), 1);
    // Taken after the show, so the pixels are read through a dc of the test's own. The mask below
    // leaves the top byte out and compares colours alone.
    gdi::HDC dc = win32::GetDC(window);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(SurfacePixel(dc, x, y) & 0xFFFFFFu, PixelOf(layer, x, y) & 0xFFFFFFu) << x << "," << y;
    win32::ReleaseDC(window, dc);
    EXPECT_EQ(PLShowLayerOnScreen(layer), 1);
    gdi::HDC screen = win32::GetDC(0);
    // One screen: a "DISPLAY" dc reads back what the screen's dc shows.
    gdi::HDC display = gdi::CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(display, nullptr);
    // The first pixel, the last one of the 5 × 3 layer and one in the middle.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{4, 2}, std::pair{2, 1}}) {
        EXPECT_EQ(SurfacePixel(screen, x, y) & 0xFFFFFFu, PixelOf(layer, x, y) & 0xFFFFFFu) << x << "," << y;
        EXPECT_EQ(SurfacePixel(display, x, y) & 0xFFFFFFu, PixelOf(layer, x, y) & 0xFFFFFFu) << x << "," << y;
    }
    // A dc from CreateDCA ends with DeleteDC, one from GetDC with ReleaseDC; the two are not
    // interchangeable.
    gdi::DeleteDC(display);
    win32::ReleaseDC(0, screen);
    EXPECT_EQ(PLShowLayerInWindow(nullptr, window), 0);
    PLReleaseLayer(layer);
    // The window goes first, because a class cannot be unregistered while a window of it exists.
    win32::DestroyWindow(window);
    win32::UnregisterClassA("UlvaneShowWindow", nullptr);
}

} // namespace
