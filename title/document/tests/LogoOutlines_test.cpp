// Logo outline tracing: bitmaps and views, channel copies, the traced contours of the small cases and
// of random bitmaps (every pixel centre inside the contours exactly when its value reaches the
// threshold), and the record's bytes and two-call size protocol.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "title/document/model/Bytes.h"
#include "title/document/model/Outlines.h"
#include "title/document/model/References.h"
#include "title/document/rendering/GlyphParameters.h"
#include "title/document/rendering/LogoOutlines.h"
#include "title/imagecache/Lathen.h"
#include "title/layers/ulvane/Ulvane.h"

namespace {

using restrel::GrayBitmap;
using restrel::TracedOutline;

struct RecordPoint {
    double x, y;
};
using RecordContour = std::vector<RecordPoint>;

// The record of an outline read back: its header fields and its contours in y-up coordinates.
struct OutlineRecordRead {
    // The header is 56 bytes: its own size at 0, these four words at 4, 8, 12 and 16, and the
    // bounds as doubles from 24. Bounds are min x, height - min y, max x and height - max y.
    uint32_t tag = 0, contourCount = 0, pointCount = 0, dataSize = 0;
    double bounds[4] = {};
    std::vector<RecordContour> contours;
};

OutlineRecordRead ReadRecord(const TracedOutline* outline) {
    OutlineRecordRead r;
    uint8_t header[56] = {};
    // The caller states the header's size before the call; 55 is refused, as the protocol test
    // shows.
    restrel::SetWord(header, 0, 56);
    EXPECT_EQ(restrel::GetOutlineRecord(outline, header, nullptr, 0), 1);
    r.tag = restrel::Word(header, 4);
    r.contourCount = restrel::Word(header, 8);
    r.pointCount = restrel::Word(header, 12);
    r.dataSize = restrel::Word(header, 16);
    for (int i = 0; i < 4; ++i) r.bounds[i] = restrel::Double(header, 24 + 8 * size_t(i));
    std::vector<uint8_t> data(r.dataSize);
    EXPECT_EQ(restrel::GetOutlineRecord(outline, header, data.data(), int32_t(data.size())), 1);
    size_t at = 0;
    for (uint32_t k = 0; k < r.contourCount; ++k) {
        // A contour starts with a zero word and its point count, then takes 16 bytes a point, so
        // four points need 8 + 64 = 72 bytes.
        EXPECT_EQ(restrel::Word(data.data(), at), 0u);
        const uint32_t n = restrel::Word(data.data(), at + 4);
        at += 8;
        RecordContour c;
        for (uint32_t i = 0; i < n; ++i, at += 16)
            c.push_back({restrel::Double(data.data(), at), restrel::Double(data.data(), at + 8)});
        r.contours.push_back(c);
    }
    EXPECT_EQ(at, data.size());
    return r;
}

// Twice the signed area: negative for a clockwise contour in y-up coordinates.
double Area(const RecordContour& c) {
    double a = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        const RecordPoint& p = c[i];
        // The modulo joins the last point to the first, since the record does not repeat the
        // starting point.
        const RecordPoint& q = c[(i + 1) % c.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a;
}

// Counts the edges crossed by a ray running right from the point. An edge counts when exactly one
// of its ends lies above y, so a corner the ray passes through is not counted twice and a level
// edge never reaches the division. From within a hole the ray crosses the hole's contour and the
// outer one, and the two flips cancel out.
bool InsideEvenOdd(const std::vector<RecordContour>& contours, double x, double y) {
    bool inside = false;
    for (const RecordContour& c : contours)
        for (size_t i = 0, j = c.size() - 1; i < c.size(); j = i++)
            if ((c[i].y > y) != (c[j].y > y) &&
                x < (c[j].x - c[i].x) * (y - c[i].y) / (c[j].y - c[i].y) + c[i].x)
                inside = !inside;
    return inside;
}

// A bitmap from rows of characters: '#' 255, '.' 0.
GrayBitmap* Bitmap(const std::vector<const char*>& rows) {
    // The first row sets the width, so there must be one and no other may be shorter. The caller
    // frees the bitmap.
    GrayBitmap* b = restrel::CreateGrayBitmap(int32_t(std::strlen(rows[0])), int32_t(rows.size()));
    for (int32_t y = 0; y < b->height; ++y)
        for (int32_t x = 0; x < b->width; ++x)
            b->data[y * b->stride + x] = rows[size_t(y)][x] == '#' ? 255 : 0;
    return b;
}

// Outer contours run clockwise and holes the other way, so the ring expects two contours. Pixels
// touching at a corner are joined into one contour instead of two diamonds.
TEST(LogoOutlines, SmallCases) {
    struct {
        const char* what;
        std::vector<const char*> rows;
        std::vector<int> orientations; // -1 clockwise, 1 counter-clockwise, largest contour first
        size_t firstPoints;            // points of the first contour; 0: not checked
    } const cases[] = {
        {"one pixel", {"...", ".#.", "..."}, {-1}, 4},
        {"2 x 2 square", {"##", "##"}, {-1}, 0},
        {"3 x 3 ring", {"###", "#.#", "###"}, {-1, 1}, 0},
        {"corner-touching pixels", {"....", ".#..", "..#.", "...."}, {-1}, 0},
        {"nothing inside", {"...", "..."}, {}, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        GrayBitmap* b = Bitmap(k.rows);
        // 127.5 is half of 255, which puts a crossing between a full and an empty pixel half-way
        // between their centres.
        TracedOutline* outline = restrel::TraceOutline(b, 127.5);
        ASSERT_NE(outline, nullptr);
        const OutlineRecordRead r = ReadRecord(outline);
        ASSERT_EQ(r.contours.size(), k.orientations.size());
        // Contours come in the order they closed (a hole before its outer contour); an outer contour
        // is the larger one around it.
        std::vector<std::pair<double, int>> bySize;
        // Sizes are negated so that an ascending sort puts the largest first. The ring gives {-8,
        // -1} for the square through the corner centres and {-1, 1} for the diamond round the
        // empty pixel.
        for (const RecordContour& c : r.contours)
            bySize.push_back({-std::fabs(Area(c)), Area(c) < 0 ? -1 : 1});
        std::sort(bySize.begin(), bySize.end());
        for (size_t i = 0; i < bySize.size(); ++i)
            EXPECT_EQ(bySize[i].second, k.orientations[i]) << "contour " << i;
        if (k.firstPoints) {
            EXPECT_EQ(r.contours[0].size(), k.firstPoints);
        }
        restrel::FreeOutline(outline);
        restrel::FreeGrayBitmap(b);
    }
}

TEST(LogoOutlines, OnePixelGivesItsInterpolatedDiamond) {
    GrayBitmap* b = Bitmap({"...", ".#.", "..."});
    TracedOutline* outline = restrel::TraceOutline(b, 127.5);
    const OutlineRecordRead r = ReadRecord(outline);
    ASSERT_EQ(r.contours.size(), 1u);
    // Half-way between the pixel's centre (1.5, 1.5) and its neighbours', y turned over with height 3.
    std::vector<std::pair<double, double>> points;
    // The point a contour starts at is not part of the check, so the points are sorted before
    // comparing. The values are multiples of a half, which doubles hold exactly, so plain equality
    // works.
    for (const RecordPoint& p : r.contours[0]) points.push_back({p.x, p.y});
    std::sort(points.begin(), points.end());
    const std::vector<std::pair<double, double>> expected = {{1.0, 1.5}, {1.5, 1.0}, {1.5, 2.0}, {2.0, 1.5}};
    EXPECT_EQ(points, expected);
    EXPECT_EQ(r.bounds[0], 1.0);
    EXPECT_EQ(r.bounds[2], 2.0);
    restrel::FreeOutline(outline);
    restrel::FreeGrayBitmap(b);
}

TEST(LogoOutlines, FullSquareRunsThroughTheCornerCentres) {
    GrayBitmap* b = Bitmap({"##", "##"});
    TracedOutline* outline = restrel::TraceOutline(b, 127.5);
    const OutlineRecordRead r = ReadRecord(outline);
    ASSERT_EQ(r.contours.size(), 1u);
    for (const RecordPoint& p : r.contours[0]) {
        // No empty pixel surrounds the square, so there is nothing to interpolate towards outside
        // it: the contour keeps to the outermost centres, 0.5 and 1.5, and leaves out the half
        // pixel beyond.
        EXPECT_TRUE(p.x == 0.5 || p.x == 1.5 || p.y == 0.5 || p.y == 1.5) << p.x << "," << p.y;
        EXPECT_GE(p.x, 0.5);
        EXPECT_LE(p.x, 1.5);
        EXPECT_GE(p.y, 0.5);
        EXPECT_LE(p.y, 1.5);
    }
    EXPECT_DOUBLE_EQ(std::fabs(Area(r.contours[0])), 2.0); // the unit square, twice
    EXPECT_LE(r.contours[0].size(), 8u);                   // straight runs merged
    restrel::FreeOutline(outline);
    restrel::FreeGrayBitmap(b);
}

TEST(LogoOutlines, EmptyBitmapHeader) {
    GrayBitmap* b = restrel::CreateGrayBitmap(7, 5);
    // No value in the new bitmap reaches 250.9, so no point moves the bounds from their starting
    // values: min at the bitmap's size, max at 0. Min x 7 then lies above max x 0, so the box has
    // a meaning only when there are contours.
    TracedOutline* outline = restrel::TraceOutline(b, 250.9);
    const OutlineRecordRead r = ReadRecord(outline);
    EXPECT_EQ(r.tag, 0xFF91553Cu);
    EXPECT_EQ(r.contourCount, 0u);
    EXPECT_EQ(r.pointCount, 0u);
    EXPECT_EQ(r.dataSize, 0u);
    EXPECT_EQ(r.bounds[0], 7.0); // min x = width
    EXPECT_EQ(r.bounds[1], 0.0); // height - min y
    EXPECT_EQ(r.bounds[2], 0.0); // max x
    EXPECT_EQ(r.bounds[3], 5.0); // height - max y
    restrel::FreeOutline(outline);
    restrel::FreeGrayBitmap(b);
}

TEST(LogoOutlines, RecordBytesAndSizeProtocol) {
    GrayBitmap* b = Bitmap({"...", ".#.", "..."});
    TracedOutline* outline = restrel::TraceOutline(b, 127.5);
    uint8_t header[64];
    // The fill pattern makes unwanted writes visible: anywhere in the 64 bytes for the refused
    // call, and past the first 56 for the accepted one.
    std::memset(header, 0xAB, sizeof header);
    restrel::SetWord(header, 0, 55);
    uint8_t untouched[64];
    std::memcpy(untouched, header, sizeof header);
    EXPECT_EQ(restrel::GetOutlineRecord(outline, header, nullptr, 0), 0);
    EXPECT_EQ(std::memcmp(header, untouched, sizeof header), 0);
    EXPECT_EQ(restrel::GetOutlineRecord(outline, nullptr, nullptr, 0), 0);

    // First call: the size; the header's own size stays; the bytes after 56 are not written.
    restrel::SetWord(header, 0, 60);
    ASSERT_EQ(restrel::GetOutlineRecord(outline, header, nullptr, 0), 1);
    // Words are little-endian: 60 is the size the caller set, then come the tag, one contour, four
    // points and 72 = 8 + 4 x 16 bytes of data.
    const uint8_t expected[24] = {60, 0, 0, 0, 0x3C, 0x55, 0x91, 0xFF, 1, 0, 0, 0,
                                  4,  0, 0, 0, 72,   0,    0,    0,    0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(header, expected, sizeof expected), 0);
    EXPECT_EQ(restrel::Double(header, 24), 1.0); // min x
    EXPECT_EQ(restrel::Double(header, 32), 2.0); // 3 - min y 1.0
    EXPECT_EQ(restrel::Double(header, 40), 2.0); // max x
    EXPECT_EQ(restrel::Double(header, 48), 1.0); // 3 - max y 2.0
    EXPECT_EQ(header[56], 0xAB);
    // Too small a buffer: 0, nothing written; the right size: 1.
    std::vector<uint8_t> data(72, 0xCD);
    EXPECT_EQ(restrel::GetOutlineRecord(outline, header, data.data(), 71), 0);
    EXPECT_EQ(std::count(data.begin(), data.end(), 0xCD), 72);
    EXPECT_EQ(restrel::GetOutlineRecord(outline, header, data.data(), 72), 1);
    EXPECT_EQ(restrel::Word(data.data(), 0), 0u);
    EXPECT_EQ(restrel::Word(data.data(), 4), 4u);
    // Data without a header is written, but the answer is 0.
    std::vector<uint8_t> again(72);
    EXPECT_EQ(restrel::GetOutlineRecord(outline, nullptr, again.data(), 72), 0);
    EXPECT_EQ(again, data);
    restrel::FreeOutline(outline);
    restrel::FreeGrayBitmap(b);

    // This one lives on the stack and carries another tag, so both calls must turn it away by the
    // tag; releasing stack memory would be undefined.
    TracedOutline forged;
    forged.tag = 0x12345678;
    EXPECT_EQ(restrel::GetOutlineRecord(&forged, header, nullptr, 0), 0);
    restrel::FreeOutline(&forged); // ignored: not a valid outline
}

TEST(LogoOutlines, EveryPixelCentreIsInsideExactlyWhenItReachesTheThreshold) {
    // The fixed seed gives the same forty bitmaps on every run, so a failing round can be
    // repeated.
    std::mt19937 random(209);
    for (int round = 0; round < 40; ++round) {
        const int32_t w = 3 + int32_t(random() % 30), h = 3 + int32_t(random() % 30);
        GrayBitmap* b = restrel::CreateGrayBitmap(w, h);
        // A density of 0, one value in five, gives pixels of just 0 and 255; the others draw from
        // all grey levels, so crossings fall at uneven places.
        const int density = int(random() % 5);
        // The border stays below every threshold, so the contours close inside the bitmap.
        for (int32_t y = 1; y < h - 1; ++y) // a zero border
            for (int32_t x = 1; x < w - 1; ++x) {
                const uint32_t v = random() % 256;
                b->data[y * w + x] = uint8_t(density == 0 ? (v & 1) * 255 : v);
            }
        // Thresholds run from 20.5 to 219.5 and end in .5 while pixels are whole numbers, so no
        // pixel equals the threshold and no crossing lands on a pixel centre.
        const double threshold = 20.5 + double(random() % 200);
        TracedOutline* outline = restrel::TraceOutline(b, threshold);
        const OutlineRecordRead r = ReadRecord(outline);
        int wrong = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const bool reaches = b->data[y * w + x] >= threshold;
                // Rows count downwards and contour coordinates upwards, so row 0 of a bitmap 6
                // high has its centres at y 5.5. Each pixel that disagrees adds one.
                wrong += InsideEvenOdd(r.contours, x + 0.5, h - (y + 0.5)) != reaches;
            }
        EXPECT_EQ(wrong, 0) << w << " x " << h << ", threshold " << threshold << ", round " << round;
        restrel::FreeOutline(outline);
        restrel::FreeGrayBitmap(b);
    }
}

TEST(LogoOutlines, ChannelsOfALayer) {
    // Pixel (0, 0) B 255 G 255 R 255 A 128; pixel (1, 0) B 10 G 20 R 30 A 40; the layer is 2 x 1.
    PLLayer layer = PLCreateLayer(2, 1);
    LayerAccess access;
    ASSERT_EQ(PLBeginLayerAccess(&access, layer), 1);
    const uint8_t pixels[8] = {255, 255, 255, 128, 10, 20, 30, 40};
    std::memcpy(access.address, pixels, 8);
    PLEndLayerAccess(&access);
    struct {
        int32_t channel;
        uint8_t first, second;
    } const rows[] = {{0, 255, 10},
                      {1, 255, 20},
                      {2, 255, 30},
                      {3, 128, 40},
                      // (29 × 10 + 149 × 20 + 77 × 30) = 5580: 5580 / 255 = 21; 5580 × 40 / 255 / 255 = 3
                      {4, 128, 3},
                      {5, 255, 21}};
    // For the first pixel the weights add up to 29 + 149 + 77 = 255, so channel 5 gives 255, and
    // channel 4 scales that by alpha: 255 x 128 / 255 = 128.
    for (const auto& row : rows) {
        GrayBitmap* b = restrel::CreateGrayBitmap(3, 2);
        // The bitmap is a column wider and a row higher than the layer. Filled with 0x77 first, it
        // shows that pixels outside the layer are set to 0, not skipped.
        restrel::FillGrayBitmap(b, 0x77);
        EXPECT_EQ(restrel::CopyLayerChannel(b, layer, row.channel), 1);
        EXPECT_EQ(b->data[0], row.first) << row.channel;
        EXPECT_EQ(b->data[1], row.second) << row.channel;
        EXPECT_EQ(b->data[2], 0) << "past the layer's width";
        EXPECT_EQ(b->data[3], 0) << "past the layer's height";
        restrel::FreeGrayBitmap(b);
    }
    PLReleaseLayer(layer);
    GrayBitmap* b = restrel::CreateGrayBitmap(2, 2);
    restrel::FillGrayBitmap(b, 9);
    // The answer is 1 even without a layer, so only the kept 9 tells that nothing was copied.
    EXPECT_EQ(restrel::CopyLayerChannel(b, nullptr, 3), 1);
    EXPECT_EQ(b->data[3], 9); // a refused access leaves the bitmap
    restrel::FreeGrayBitmap(b);
}

TEST(LogoOutlines, BitmapsAndViews) {
    EXPECT_EQ(restrel::CreateGrayBitmap(0, 5), nullptr);
    EXPECT_EQ(restrel::CreateGrayBitmap(5, -1), nullptr);
    // This product would wrap to 0 in 32 bits, so a size check made on the wrapped value would let
    // it through.
    EXPECT_EQ(restrel::CreateGrayBitmap(65536, 65536), nullptr); // 2^32 bytes
    EXPECT_EQ(restrel::FillGrayBitmap(nullptr, 1), 0);
    GrayBitmap* b = restrel::CreateGrayBitmap(10, 6);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->stride, 10);
    EXPECT_EQ(b->ownsData, 1);
    restrel::GrayBitmapView view;
    struct {
        int32_t x0, y0, x1, y1;
        int32_t left, top, width, height;
    } const rows[] = {{2, 1, 5, 4, 2, 1, 3, 3},
                      {5, 4, 2, 1, 2, 1, 3, 3},
                      {-3, -2, 20, 9, 0, 0, 10, 6},
                      {12, 7, 15, 9, 10, 6, 0, 0}};
    // Corners may come in either order, and both are clamped to the 10 x 6 bitmap. From -3, -2 to
    // 20, 9 gives the whole of it; 12, 7 to 15, 9 clamps both corners to 10, 6, which leaves an
    // empty view.
    for (const auto& row : rows) {
        uint8_t* at = restrel::GetGrayBitmapView(&view, b, row.x0, row.y0, row.x1, row.y1);
        EXPECT_EQ(at, b->data + row.top * 10 + row.left);
        EXPECT_EQ(view.left, row.left);
        EXPECT_EQ(view.top, row.top);
        EXPECT_EQ(view.width, row.width);
        EXPECT_EQ(view.height, row.height);
        // A view shares the bitmap's bytes, so it steps by the bitmap's stride and not by its own
        // width; for left 2 and top 1 it starts at byte 12.
        EXPECT_EQ(view.stride, 10);
    }
    EXPECT_EQ(restrel::GetGrayBitmapView(nullptr, b, 0, 0, 1, 1), nullptr);
    restrel::GetGrayBitmapView(&view, nullptr, 0, 0, 4, 4);
    EXPECT_EQ(view.width, 0);
    EXPECT_EQ(view.height, 0);
    restrel::FreeGrayBitmap(b);
}

} // namespace

namespace {

// An 8 x 6 logo picture: opaque in columns 1 to 4 of rows 1 to 3, transparent elsewhere.
int32_t LoadBlockLogo(const char*, uint8_t* pixels, int32_t stride, int32_t, int32_t, int32_t width,
                      int32_t height, void*) {
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const bool opaque = x >= 1 && x <= 4 && y >= 1 && y <= 3;
            // The colours are the same in every pixel, so only alpha can shape the outline.
            const uint8_t p[4] = {40, 80, 120, uint8_t(opaque ? 255 : 0)};
            std::memcpy(pixels + y * stride + x * 4, p, 4);
        }
    return 0;
}

TEST(LogoOutlines, LogoGlyphOutlineIsTheTracedAlpha) {
    static_cast<void>(IMComeback());
    // Registered only while the name is free, so the test can run again in the same process.
    if (!IMImageIsRegistered("logo-outline-block")) {
        ASSERT_TRUE(IMRegisterImage("logo-outline-block", &LoadBlockLogo, 8, 6, nullptr));
    }
    restrel::LayoutRecord layout;
    const uint32_t logo = restrel::CreateLogo(&layout);
    restrel::FindLogo(&layout, logo)->fileReference =
        restrel::AddFileReference(&layout, u"logo-outline-block", 1);
    // Crossings at 250.9 lie 0.98392 of the way from a transparent to an opaque centre: x 1.48392 …
    // 4.51608, y (up, height 6) 2.48392 … 4.51608. Box: ceil of the sizes, origin ceil(left), ceil(top).
    struct {
        uint8_t flipX;
        int32_t box[4];
    } const rows[] = {{0, {4, 3, 2, 5}}, {1, {4, 3, 4, 5}}};
    // The box holds width, height, left and top. Unflipped, 3.03216 and 2.03216 round up to 4 and
    // 3, left 1.48392 to 2 and top 4.51608 to 5. Flipped within width 8, left is 8 - 4.51608 =
    // 3.48392, which rounds up to 4.
    for (const auto& row : rows) {
        restrel::CharacterGlyphParameters parameters(&layout);
        parameters.logoId = logo;
        parameters.flipX = row.flipX;
        uint8_t box[16] = {};
        // A void pointer has to be turned back into the type it was made from, so the base pointer
        // is formed first; the derived object's address need not be the same.
        void* context = static_cast<restrel::GlyphCallbackStruct*>(&parameters);
        // Without a buffer the call still fills the box and answers the length to allocate.
        const int32_t length = restrel::LogoOutline(context, 0, box, 0, nullptr, nullptr);
        ASSERT_GT(length, 0) << int(row.flipX);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(int32_t(restrel::Word(box, 4 * size_t(i))), row.box[i]) << i;
        std::vector<uint8_t> buffer(static_cast<size_t>(length));
        EXPECT_EQ(restrel::LogoOutline(context, 0, box, length, buffer.data(), nullptr), length);
        // The tracer's 56-byte header, one contour, then its points as two doubles each.
        EXPECT_EQ(restrel::Word(buffer.data(), 0), 56u);
        EXPECT_EQ(restrel::Word(buffer.data(), 8), 1u);
        const uint32_t points = restrel::Word(buffer.data(), 12);
        EXPECT_EQ(restrel::Word(buffer.data(), 56 + 4), points);
        // One 8-byte contour head and 16 bytes a point follow the header: four points would make
        // 56 + 72 = 128.
        EXPECT_EQ(length, int32_t(56 + (1 + 2 * points) * 8));
        EXPECT_EQ(restrel::LogoOutline(context, 0, box, length - 1, buffer.data(), nullptr), 0)
            << "a buffer a byte short";
    }
}

} // namespace
