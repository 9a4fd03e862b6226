// Tests of the GDI stand-in's regions: set operations, boxes and kinds, offsets and point tests, the
// region-data format both ways with scaling, polygon fill modes, refused creations, dc clip regions.
#include "outside/gdi/Regions.h"
#include "outside/gdi/tests/GdiTestDibs.h"

#include "outside/win32/LastError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The bytes are joined low byte first, so 20 00 00 00 in hex reads as 32. Each byte is widened to
// uint32_t before its shift, because a byte of 128 or more shifted by 24 would not fit a signed
// int. The caller keeps at + 3 inside the data.
uint32_t LE32(const std::vector<uint8_t>& data, size_t at) {
    return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
           uint32_t(data[at + 3]) << 24;
}

// left,top,right,bottom
std::string BoxOf(gdi::HRGN region) {
    gdi::Rect box;
    gdi::GetRgnBox(region, &box);
    return std::to_string(box.left) + "," + std::to_string(box.top) + "," + std::to_string(box.right) + "," +
           std::to_string(box.bottom);
}

// Asks twice, as the call is meant to be used: with no buffer it answers the number of bytes
// needed, then it fills a buffer of just that size and must answer the same number.
std::vector<uint8_t> DataOf(gdi::HRGN region) {
    std::vector<uint8_t> data(gdi::GetRegionData(region, 0, nullptr));
    EXPECT_EQ(gdi::GetRegionData(region, uint32_t(data.size()), data.data()), data.size());
    return data;
}

// A clip region on dc, whose bitmap is 50 by 40.
void CheckDcClip(gdi::HDC dc) {
    // The right edge of 80 lies beyond the bitmap's 50 columns on purpose. The region read back
    // keeps the 80, while the clip box below is cut to 50, so the two answers can be told apart.
    gdi::HRGN clip = gdi::CreateRectRgn(10, 5, 80, 30);
    gdi::HRGN read = gdi::CreateRectRgn(0, 0, 0, 0);
    // The answer 0 means that the dc has no clip region, which differs from an error. The region
    // handed in must already exist, since the call fills it and does not make one.
    EXPECT_EQ(gdi::GetClipRgn(dc, read), 0);
    EXPECT_EQ(gdi::SelectClipRgn(dc, clip), gdi::kSimpleRegion);
    gdi::SetRectRgn(clip, 0, 0, 1, 1); // the dc keeps its own copy
    EXPECT_EQ(gdi::GetClipRgn(dc, read), 1);
    EXPECT_EQ(BoxOf(read), "10,5,80,30");
    gdi::Rect box;
    EXPECT_EQ(gdi::GetClipBox(dc, &box), gdi::kSimpleRegion);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.right, 50);
    EXPECT_EQ(box.bottom, 30);
    // Moving the window origin leaves the clip where it is on the device and shifts only the
    // reported box: 10 + 100 gives 110 and 5 + 200 gives 205.
    gdi::SetWindowOrgEx(dc, 100, 200, nullptr); // the box is logical
    EXPECT_EQ(gdi::GetClipBox(dc, &box), gdi::kSimpleRegion);
    EXPECT_EQ(box.left, 110);
    EXPECT_EQ(box.top, 205);
    // Columns 60 to 70 lie wholly right of the bitmap. Selecting still reports the kind of the
    // region itself, and only the clip box, cut to the bitmap, comes out empty.
    gdi::SetRectRgn(clip, 60, 0, 70, 10);
    EXPECT_EQ(gdi::SelectClipRgn(dc, clip), gdi::kSimpleRegion);
    EXPECT_EQ(gdi::GetClipBox(dc, &box), gdi::kNullRegion);
    // A null region removes the clip, so the next read answers 0 again.
    EXPECT_EQ(gdi::SelectClipRgn(dc, nullptr), gdi::kSimpleRegion);
    EXPECT_EQ(gdi::GetClipRgn(dc, read), 0);
    EXPECT_EQ(gdi::SelectClipRgn(dc, clip), gdi::kSimpleRegion); // kept until the dc goes
    gdi::DeleteObject(clip);
    gdi::DeleteObject(read);
}

TEST(RegionsTest, DcClipIsACopyCutsTheClipBoxAndGoesWithTheDc) {
    gdi::HDC dc = nullptr;
    {
        const gditest::SectionDc section(gditest::TestDib(50, -40, 32));
        ASSERT_NE(section.Section(), nullptr);
        // The handle's value is kept outside the block so that it can be tried again after the
        // section has gone.
        dc = section.Dc();
        ASSERT_NO_FATAL_FAILURE(CheckDcClip(dc));
    }
    // The dc is gone, and its clip with it.
    gdi::HRGN clip = gdi::CreateRectRgn(0, 0, 1, 1);
    gdi::HRGN read = gdi::CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(gdi::SelectClipRgn(dc, clip), 0);
    // A dead dc answers -1 here, not the 0 of a live dc without a clip.
    EXPECT_EQ(gdi::GetClipRgn(dc, read), -1);
    gdi::DeleteObject(clip);
    gdi::DeleteObject(read);
}

TEST(RegionsTest, CombinationsBoxesAndKinds) {
    gdi::HRGN a = gdi::CreateRectRgn(0, 0, 10, 10);
    gdi::HRGN b = gdi::CreateRectRgn(5, 5, 15, 15);
    gdi::HRGN out = gdi::CreateRectRgn(0, 0, 0, 0);
    gdi::Rect box;
    EXPECT_EQ(gdi::GetRgnBox(out, &box), gdi::kNullRegion);
    // The squares share 5,5 to 10,10, and rectangles are counted by bands of rows. Or has three
    // bands: 0 to 10, 0 to 15 and 5 to 15 across. Diff has two, the lower one only 0 to 5 across.
    // Xor has four rectangles, because its middle band splits into 0 to 5 and 10 to 15.
    const struct {
        int32_t mode;
        int32_t kind;
        gdi::Rect box;
        int32_t rectangles;
    } rows[] = {{gdi::kRgnAnd, gdi::kSimpleRegion, {5, 5, 10, 10}, 1},
                {gdi::kRgnOr, gdi::kComplexRegion, {0, 0, 15, 15}, 3},
                {gdi::kRgnDiff, gdi::kComplexRegion, {0, 0, 10, 10}, 2},
                {gdi::kRgnXor, gdi::kComplexRegion, {0, 0, 15, 15}, 4},
                {gdi::kRgnCopy, gdi::kSimpleRegion, {0, 0, 10, 10}, 1}};
    for (const auto& row : rows) {
        EXPECT_EQ(gdi::CombineRgn(out, a, b, row.mode), row.kind) << row.mode;
        EXPECT_EQ(gdi::GetRgnBox(out, &box), row.kind);
        EXPECT_EQ(box.left, row.box.left);
        EXPECT_EQ(box.bottom, row.box.bottom);
        // The rectangle count is the third 32-bit field of the region data, hence offset 8.
        EXPECT_EQ(LE32(DataOf(out), 8), uint32_t(row.rectangles)) << row.mode;
    }
    EXPECT_EQ(gdi::CombineRgn(out, a, b, 9), 0);
    EXPECT_TRUE(gdi::PtInRegion(a, 9, 9));
    EXPECT_FALSE(gdi::PtInRegion(a, 10, 9));
    // The move turns a into 100,-3,110,7, the very rectangle given to b below, so the equality
    // test compares shapes held by two different handles.
    EXPECT_EQ(gdi::OffsetRgn(a, 100, -3), gdi::kSimpleRegion);
    EXPECT_TRUE(gdi::PtInRegion(a, 100, -3));
    EXPECT_TRUE(gdi::SetRectRgn(b, 100, -3, 110, 7));
    EXPECT_TRUE(gdi::EqualRgn(a, b));
    for (gdi::HRGN r : {a, b, out}) EXPECT_TRUE(gdi::DeleteObject(r));
    EXPECT_FALSE(gdi::DeleteObject(a));
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidHandle);
}

TEST(RegionsTest, RegionDataInRowsAndBackWithScaling) {
    gdi::HRGN l = gdi::CreateRectRgn(0, 0, 2, 4); // an L: a column and a foot
    gdi::HRGN foot = gdi::CreateRectRgn(0, 3, 6, 4);
    // The destination is also a source here. The foot overlaps the column in row 3, so the union
    // is cut into the bands 0,0,2,3 and 0,3,6,4.
    gdi::CombineRgn(l, l, foot, gdi::kRgnOr);
    const std::vector<uint8_t> data = DataOf(l);
    ASSERT_EQ(data.size(), 32u + 2 * 16);
    // The first four values are header size, type, rectangle count and bytes of rectangles,
    // followed by the bounding box 0,0,6,4 and then the two bands from top to bottom.
    const uint32_t expected[] = {32, 1, 2, 32, 0, 0, 6, 4, 0, 0, 2, 3, 0, 3, 6, 4};
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(LE32(data, 4 * i), expected[i]) << i;
    // The buffer is large enough, but the size stated is one byte short, and that alone must make
    // the call answer 0.
    EXPECT_EQ(gdi::GetRegionData(l, uint32_t(data.size() - 1), std::vector<uint8_t>(64).data()), 0u);

    gdi::XForm scale;
    scale.m11 = 4;
    scale.m22 = 2;
    gdi::HRGN scaled = gdi::ExtCreateRegion(&scale, uint32_t(data.size()), data.data());
    ASSERT_NE(scaled, nullptr);
    gdi::Rect box;
    EXPECT_EQ(gdi::GetRgnBox(scaled, &box), gdi::kComplexRegion);
    EXPECT_EQ(box.right, 24);
    EXPECT_EQ(box.bottom, 8);
    // The column 0,0,2,3 becomes 0,0,8,6 after scaling by 4 and 2, so x = 7 is its last column and
    // x = 8 in row 5 is already outside.
    EXPECT_TRUE(gdi::PtInRegion(scaled, 7, 5));
    EXPECT_FALSE(gdi::PtInRegion(scaled, 8, 5));
    gdi::HRGN same = gdi::ExtCreateRegion(nullptr, uint32_t(data.size()), data.data());
    EXPECT_TRUE(gdi::EqualRgn(same, l));
    EXPECT_EQ(gdi::ExtCreateRegion(nullptr, uint32_t(data.size() - 1), data.data()), nullptr); // truncated
    gdi::XForm shear;
    shear.m12 = 1;
    EXPECT_EQ(gdi::ExtCreateRegion(&shear, uint32_t(data.size()), data.data()), nullptr);
    for (gdi::HRGN r : {l, foot, scaled, same}) gdi::DeleteObject(r);
}

TEST(RegionsTest, PolygonsByFillMode) {
    // A square drawn twice around: winding fills it, alternate leaves it empty.
    const gdi::Point twice[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {4, 0}, {4, 4}, {0, 4}};
    gdi::HRGN winding = gdi::CreatePolygonRgn(twice, 8, gdi::kWinding);
    gdi::HRGN alternate = gdi::CreatePolygonRgn(twice, 8, gdi::kAlternate);
    gdi::Rect box;
    EXPECT_EQ(gdi::GetRgnBox(winding, &box), gdi::kSimpleRegion);
    EXPECT_EQ(box.right, 4);
    EXPECT_EQ(box.bottom, 4);
    EXPECT_EQ(gdi::GetRgnBox(alternate, &box), gdi::kNullRegion);
    // A right triangle: row y holds the pixels whose centres lie left of the slope; a centre on the
    // slope is outside (spans are half-open on the right).
    const gdi::Point triangle[] = {{0, 0}, {4, 4}, {0, 4}};
    // At the centre height y + 0.5 the slope stands at x = y + 0.5, so a pixel is inside when x <
    // y: row 0 is empty and row 3 holds columns 0 to 2.
    gdi::HRGN tri = gdi::CreatePolygonRgn(triangle, 3, gdi::kAlternate);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(gdi::PtInRegion(tri, x, y), x < y) << x << "," << y;
    EXPECT_EQ(gdi::CreatePolygonRgn(triangle, 1, gdi::kAlternate), nullptr);
    gdi::FailNextCreationsForTesting(1);
    EXPECT_EQ(gdi::CreateRectRgn(0, 0, 1, 1), nullptr);
    EXPECT_EQ(win32::GetLastError(), win32::kErrorNotEnoughMemory);
    for (gdi::HRGN r : {winding, alternate, tri}) gdi::DeleteObject(r);
}

} // namespace

namespace {

TEST(GdiRoundRectTest, CornersFollowTheQuarterEllipses) {
    gdi::HRGN region = gdi::CreateRoundRectRgn(0, 0, 10, 10, 4, 4);
    ASSERT_NE(region, nullptr);
    // Row 0's centre lies 1.5 above the corners' centres: x from 1 to 8 inside.
    EXPECT_FALSE(gdi::PtInRegion(region, 0, 0));
    EXPECT_TRUE(gdi::PtInRegion(region, 1, 0));
    EXPECT_TRUE(gdi::PtInRegion(region, 8, 0));
    EXPECT_FALSE(gdi::PtInRegion(region, 9, 0));
    // Rows 2 to 7 have their centres between those of the corner ellipses, so they reach the full
    // width.
    EXPECT_TRUE(gdi::PtInRegion(region, 0, 2));
    EXPECT_TRUE(gdi::PtInRegion(region, 9, 7));
    EXPECT_FALSE(gdi::PtInRegion(region, 9, 9));
    gdi::Rect box;
    EXPECT_EQ(gdi::GetRgnBox(region, &box), gdi::kComplexRegion);
    EXPECT_EQ(box.right, 10);
    EXPECT_EQ(box.bottom, 10);
    gdi::DeleteObject(region);
    // With corner ellipses of size 0 nothing is cut off, and the result is a plain rectangle of
    // the simple kind.
    gdi::HRGN square = gdi::CreateRoundRectRgn(2, 2, 6, 5, 0, 0);
    EXPECT_EQ(gdi::GetRgnBox(square, &box), gdi::kSimpleRegion);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.bottom, 5);
    gdi::DeleteObject(square);
}

} // namespace
