// Tests of Toolbox regions: the record after every change, offsets beyond reach, inset and map
// examples, set operations against a pixel model, polygon recording, and BitMapToRegion against
// pixman's own conversion of the same mask.
#include "ToolboxTestSupport.h"

#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/Regions.h"

#include "outside/win32/DebuggerOutput.h"

#include <gtest/gtest.h>

#include <pixman.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Gives the size, then top, left, bottom, right. The size is 10 in every expected text here, even
// for the L-shaped region, so it tells nothing about the shape.
std::string BoxOf(RgnHandle region) {
    const MacRegion& record = **region;
    return std::to_string(record.rgnSize) + ":" + std::to_string(record.rgnBBox.top) + "," +
           std::to_string(record.rgnBBox.left) + "," + std::to_string(record.rgnBBox.bottom) + "," +
           std::to_string(record.rgnBBox.right);
}

// The region's pixels within 0..63 as a grid, by point tests.
std::vector<bool> PixelsOf(RgnHandle region) {
    // Row by row, 64 pixels to a row, the same layout as the models in the set operation test, so
    // the two compare index by index.
    std::vector<bool> pixels(64 * 64);
    for (int16_t v = 0; v < 64; ++v)
        for (int16_t h = 0; h < 64; ++h)
            pixels[size_t(v) * 64 + size_t(h)] = PtInRgn(Point{v, h}, region) != 0;
    return pixels;
}

class RegionsTest : public toolboxtest::ToolboxTest {
protected:
    void SetUp() override {
        ToolboxTest::SetUp();
        // NewRgn needs the memory manager running. The wrapper is needed because a fatal failure
        // inside a helper returns from the helper alone and SetUp would go on.
        ASSERT_NO_FATAL_FAILURE(StartMemory());
    }
    // Takes its sides in Rect order, top first, unlike _SetRectRgn, which takes left first. The
    // region goes into made_, so a test must not dispose it as well.
    RgnHandle Rectangle(int16_t top, int16_t left, int16_t bottom, int16_t right) {
        RgnHandle region = NewRgn();
        const Rect rect{top, left, bottom, right};
        RectRgn(region, &rect);
        made_.push_back(region);
        return region;
    }
    void TearDown() override {
        // The regions go before the base TearDown runs, while the memory they live in is still set
        // up.
        for (RgnHandle region : made_) DisposeRgn(region);
        ToolboxTest::TearDown();
    }
    std::vector<RgnHandle> made_;
};

TEST_F(RegionsTest, NewRegionsAreEmptyAndTheRecordFollowsEveryChange) {
    RgnHandle region = NewRgn();
    ASSERT_NE(region, nullptr);
    made_.push_back(region);
    EXPECT_EQ(EmptyRgn(region), 1);
    EXPECT_EQ(BoxOf(region), "10:0,0,0,0");
    EXPECT_EQ((*region)->ownerTag, kRegionOwnerTag);
    _SetRectRgn(region, 5, 6, 25, 16); // left, top, right, bottom
    EXPECT_EQ(BoxOf(region), "10:6,5,16,25");
    EXPECT_EQ(EmptyRgn(region), 0);
    // The horizontal distance comes first: left 5 + 10 = 15, top 6 - 6 = 0.
    MacOffsetRgn(region, 10, -6);
    EXPECT_EQ(BoxOf(region), "10:0,15,10,35");
    MacOffsetRgn(region, 32726, 0); // the right edge would reach 32761: unmoved
    EXPECT_EQ(BoxOf(region), "10:0,15,10,35");
    MacOffsetRgn(region, 32725, 0); // 32760 is in reach
    EXPECT_EQ(BoxOf(region), "10:0,32740,10,32760");
    // Copying a region onto itself must not empty it on the way.
    MacCopyRgn(region, region);
    EXPECT_EQ(BoxOf(region), "10:0,32740,10,32760");
    SetEmptyRgn(region);
    EXPECT_EQ(BoxOf(region), "10:0,0,0,0");
    // Starts away from zero, so a call that wrote nothing would show.
    Rect bounds{1, 1, 1, 1};
    GetRegionBounds(region, &bounds);
    EXPECT_EQ(bounds.bottom, 0);
    EXPECT_EQ(EmptyRgn(nullptr), 1);
    // A handle whose record is gone is disposed; with no debugger attached nothing breaks (the break
    // would end the process).
    Handle gone = NewHandle(sizeof(MacRegion));
    EmptyHandle(gone);
    const uint32_t breaks = win32::DebugBreakCount();
    DisposeRgn(reinterpret_cast<RgnHandle>(gone));
    EXPECT_EQ(win32::DebugBreakCount(), breaks);
}

TEST_F(RegionsTest, InsetAndMapExamples) {
    RgnHandle region = Rectangle(0, 0, 100, 100);
    // The first distance moves left and right, the second top and bottom, and positive values
    // shrink: 0 + 2 and 100 - 2 across, 0 + 3 and 100 - 3 down.
    InsetRgn(region, 2, 3);
    EXPECT_EQ(BoxOf(region), "10:3,2,97,98");
    RgnHandle grown = Rectangle(0, 0, 100, 100);
    InsetRgn(grown, -2, -3);
    EXPECT_EQ(BoxOf(grown), "10:-3,-2,103,102");
    RgnHandle mixed = Rectangle(0, 0, 100, 100);
    // The signs act separately on the two axes, so this region gets narrower and taller in one
    // call.
    InsetRgn(mixed, 2, -3);
    EXPECT_EQ(BoxOf(mixed), "10:-3,2,103,98");

    RgnHandle mapped = Rectangle(1, 2, 3, 5); // an L: add a foot
    RgnHandle foot = Rectangle(2, 2, 3, 9);
    MacUnionRgn(mapped, foot, mapped);
    const Rect from{0, 0, 10, 10};
    const Rect to{0, 0, 20, 40};
    MapRgn(mapped, &from, &to); // widths x 4, heights x 2
    EXPECT_EQ(BoxOf(mapped), "10:2,8,6,36");
    // The foot, row 2 and columns 2 to 8, maps to rows 4 and 5 and columns 8 to 35, so its last
    // pixel is inside. Row 3 belongs to the upright, which ends at column 5 * 4 = 20, so the next
    // point is outside although the box covers it.
    EXPECT_EQ(PtInRgn(Point{5, 35}, mapped), 1);
    EXPECT_EQ(PtInRgn(Point{3, 35}, mapped), 0);
    // A source of no height gives no vertical scale (20 / 0), so the region must stay as it was.
    const Rect empty{0, 0, 0, 10};
    MapRgn(mapped, &empty, &to);
    EXPECT_EQ(BoxOf(mapped), "10:2,8,6,36");
}

// Growing or scaling past the 16-bit plane keeps the region to it: the box is clamped, never wrapped
// round into an inverted one, and the region holds no point its box leaves out.
TEST_F(RegionsTest, BoxesStayInThe16BitPlane) {
    struct Row {
        Rect start;
        int16_t dh, dv;
        const char* box;
    };
    // In the second row left is 32000 - 300 = 31700 and top 32000 - 1 = 31999, while right would
    // be 33067 and is held at 32767. The third row does the same at the low end.
    const Row insets[] = {
        {{-32768, -32768, 32767, 32767}, -10, -10, "10:-32768,-32768,32767,32767"},
        {{32000, 32000, 32767, 32767}, -300, -1, "10:31999,31700,32767,32767"},
        {{-32768, -32768, -32000, -32000}, -1, -300, "10:-32768,-32768,-31700,-31999"},
    };
    for (const Row& row : insets) {
        RgnHandle region = Rectangle(row.start.top, row.start.left, row.start.bottom, row.start.right);
        InsetRgn(region, row.dh, row.dv);
        EXPECT_EQ(BoxOf(region), row.box) << row.box;
        const Rect& box = (*region)->rgnBBox;
        EXPECT_EQ(PtInRgn(Point{box.top, box.left}, region), 1) << row.box;
        // Bottom and right lie just outside the region, so the last pixel is one less on both
        // axes. This catches a box that was clamped while the region behind it was not.
        EXPECT_EQ(PtInRgn(Point{int16_t(box.bottom - 1), int16_t(box.right - 1)}, region), 1) << row.box;
    }
    // Twice the size from the origin: what passes 32767 is cut there.
    RgnHandle scaled = Rectangle(-20000, 100, 20000, 20000);
    const Rect from{0, 0, 10, 10};
    const Rect twice{0, 0, 20, 20};
    MapRgn(scaled, &from, &twice);
    // Top -20000 * 2 = -40000 is cut to -32768, and bottom and right 40000 to 32767; left 100 * 2
    // = 200 is in range and stays exact.
    EXPECT_EQ(BoxOf(scaled), "10:-32768,200,32767,32767");
    EXPECT_EQ(PtInRgn(Point{32766, 32766}, scaled), 1);
    EXPECT_EQ(PtInRgn(Point{-32768, 200}, scaled), 1);
    EXPECT_EQ(PtInRgn(Point{0, 199}, scaled), 0);
    // The widest scale a rectangle allows, of the whole plane.
    RgnHandle whole = Rectangle(-32768, -32768, 32767, 32767);
    const Rect one{0, 0, 1, 1};
    // One unit becomes 65535, so the left edge works out at -32768 * 65535 - 32768 = -2147483648,
    // the very lowest 32-bit value, before it is held to the plane.
    const Rect widest{-32768, -32768, 32767, 32767};
    MapRgn(whole, &one, &widest);
    EXPECT_EQ(BoxOf(whole), "10:-32768,-32768,32767,32767");
    EXPECT_EQ(EmptyRgn(whole), 0);
}

TEST_F(RegionsTest, SetOperationsAgreeWithAPixelModel) {
    // A fixed seed repeats the same rectangles in every run, so a reported round and pixel can be
    // found again.
    std::mt19937 random(125);
    for (int round = 0; round < 20; ++round) {
        std::vector<bool> modelA(64 * 64), modelB(64 * 64);
        RgnHandle a = NewRgn(), b = NewRgn(), piece = NewRgn();
        made_.insert(made_.end(), {a, b, piece});
        for (auto [region, model] : {std::pair{a, &modelA}, std::pair{b, &modelB}})
            for (int i = 0; i < 4; ++i) {
                const int16_t l = int16_t(random() % 60), t = int16_t(random() % 60);
                // Sides are 1 to 20 long and cut at 64, so no rectangle is empty or leaves the
                // grid: left 59 with length 20 would end at 79 and ends at 64.
                const auto r = int16_t(std::min<int>(64, l + 1 + int(random() % 20)));
                const auto btm = int16_t(std::min<int>(64, t + 1 + int(random() % 20)));
                _SetRectRgn(piece, l, t, r, btm);
                // The destination is also the first source, so the union must read its input
                // before replacing it.
                MacUnionRgn(region, piece, region);
                for (int v = t; v < btm; ++v)
                    for (int h = l; h < r; ++h) (*model)[size_t(v) * 64 + size_t(h)] = true;
            }
        // One result region serves all four operations, so each must replace what the last one
        // left.
        RgnHandle out = NewRgn();
        made_.push_back(out);
        const struct {
            void (*operation)(RgnHandle, RgnHandle, RgnHandle);
            bool (*rule)(bool, bool);
        } operations[] = {{MacUnionRgn, [](bool x, bool y) { return x || y; }},
                          {SectRgn, [](bool x, bool y) { return x && y; }},
                          {DiffRgn, [](bool x, bool y) { return x && !y; }},
                          {MacXorRgn, [](bool x, bool y) { return x != y; }}};
        for (const auto& op : operations) {
            op.operation(a, b, out);
            const std::vector<bool> pixels = PixelsOf(out);
            // Starts inverted, so an empty result keeps top 64 above bottom 0 and the box check
            // below is skipped.
            int16_t top = 64, bottom = 0;
            for (size_t i = 0; i < pixels.size(); ++i) {
                ASSERT_EQ(pixels[i], op.rule(modelA[i], modelB[i])) << round << " pixel " << i;
                if (pixels[i]) {
                    top = std::min<int16_t>(top, int16_t(i / 64));
                    // The box's bottom is exclusive, hence one past the last row that has a pixel.
                    bottom = std::max<int16_t>(bottom, int16_t(i / 64 + 1));
                }
            }
            if (top < bottom) {
                EXPECT_EQ((*out)->rgnBBox.top, top);
                EXPECT_EQ((*out)->rgnBBox.bottom, bottom);
            }
        }
        EXPECT_EQ(_EqualRgn(a, a), 1);
        const Rect probe{0, 0, 64, 64};
        EXPECT_EQ(RectInRgn(&probe, a), 1);
    }
}

TEST_F(RegionsTest, ClosedRecordingsArePolygonsWithWindingFillOfAtMost100Points) {
    RgnHandle region = NewRgn();
    made_.push_back(region);
    OpenRgn();
    EXPECT_TRUE(elvast::toolbox::IsRecordingRegion());
    // A square drawn twice: winding keeps it filled.
    const int16_t square[][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // Two laps give the inside a winding number of 2, which counts as filled; an even-odd rule
    // would leave it empty.
    for (int lap = 0; lap < 2; ++lap)
        for (const auto& p : square) elvast::toolbox::RecordRegionPoint(p[0], p[1]);
    // The 8 corner points and these 92 make exactly 100. The points after them would stretch the
    // box to 5000 if they were taken.
    for (int i = 0; i < 92; ++i) elvast::toolbox::RecordRegionPoint(0, 10);      // on a corner: no change
    for (int i = 0; i < 50; ++i) elvast::toolbox::RecordRegionPoint(5000, 5000); // beyond 100: ignored
    CloseRgn(region);
    EXPECT_FALSE(elvast::toolbox::IsRecordingRegion());
    EXPECT_EQ(BoxOf(region), "10:0,0,10,10");
    EXPECT_EQ(PtInRgn(Point{5, 5}, region), 1);
    OpenRgn();
    // Also shows that OpenRgn starts a fresh recording and that CloseRgn replaces the region's old
    // contents, here the square.
    elvast::toolbox::RecordRegionPoint(1, 1);
    CloseRgn(region); // one point: no polygon, an empty region
    EXPECT_EQ(BoxOf(region), "10:0,0,0,0");
}

// A mask of rows of runs; MSB-first bytes as the Toolbox lays them out.
struct Mask {
    int32_t width, height, rowBytes;
    std::vector<uint8_t> bytes;
    bool Get(int32_t x, int32_t y) const {
        // Pixel 0 is the top bit of its byte: x = 10 is in byte 1, shifted right by 7 - 2 = 5. Set
        // uses the matching bit, 0x80 >> 2 = 0x20.
        return (bytes[size_t(y) * rowBytes + size_t(x / 8)] >> (7 - x % 8)) & 1;
    }
    void Set(int32_t x, int32_t y) {
        bytes[size_t(y) * rowBytes + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    }
};

Mask RandomMask(int32_t width, int32_t height, int32_t rowBytes, std::mt19937& random) {
    Mask mask{width, height, rowBytes, std::vector<uint8_t>(size_t(rowBytes) * height)};
    for (int32_t y = 0; y < height; ++y) {
        bool on = random() % 2;
        // Runs on past width to the end of the row bytes, so the padding holds random bits too and
        // it matters how far a reader goes.
        for (int32_t x = 0; x < rowBytes * 8; ++x) {
            // Switching one time in five makes runs about five pixels long, instead of the single
            // dots that independent bits would give.
            if (random() % 5 == 0) on = !on;
            if (on) mask.Set(x, y);
        }
    }
    return mask;
}

// The region pixman makes of the same mask, read through its a1 format (least significant bit
// leftmost within each 32-bit word here), cut to whole bytes as BitMapToRegion reads them.
std::vector<pixman_box32_t> PixmanRectangles(const Mask& mask) {
    // Width 13 is read as 16 pixels, and 100 with 13 row bytes as 104. The row bytes are the upper
    // limit, so no row runs into the next.
    const int32_t readWidth =
        ((mask.width + 7) / 8) * 8 < mask.rowBytes * 8 ? ((mask.width + 7) / 8) * 8 : mask.rowBytes * 8;
    // Pixman wants rows of whole 32-bit words, with the stride in bytes: 104 pixels take 4 words,
    // 16 bytes.
    const int32_t stride = ((readWidth + 31) / 32) * 4;
    std::vector<uint32_t> bits(size_t(stride / 4) * mask.height);
    for (int32_t y = 0; y < mask.height; ++y)
        for (int32_t x = 0; x < readWidth; ++x)
            if (mask.Get(x, y)) bits[size_t(y) * (stride / 4) + size_t(x / 32)] |= 1u << (x % 32);
    // The image uses bits in place without copying, so the vector must outlive it.
    pixman_image_t* image = pixman_image_create_bits(PIXMAN_a1, readWidth, mask.height, bits.data(), stride);
    pixman_region32_t region;
    pixman_region32_init_from_image(&region, image);
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(&region, &count);
    // The rectangles belong to the region, so they are copied out before it is freed.
    std::vector<pixman_box32_t> result(boxes, boxes + count);
    pixman_region32_fini(&region);
    pixman_image_unref(image);
    return result;
}

std::vector<pixman_box32_t> RectanglesOf(RgnHandle region) {
    // The first call, without a buffer, returns the size needed; the second fills the vector made
    // to that size.
    std::vector<uint8_t> data(gdi::GetRegionData((*region)->systemRegion, 0, nullptr));
    gdi::GetRegionData((*region)->systemRegion, uint32_t(data.size()), data.data());
    std::vector<pixman_box32_t> boxes;
    const auto le32 = [&](size_t at) {
        return int32_t(data[at] | data[at + 1] << 8 | data[at + 2] << 16 | data[at + 3] << 24);
    };
    // Skips the 32-byte header. Then come 16-byte rectangles of left, top, right, bottom, the same
    // order as x1, y1, x2, y2 in a pixman box.
    for (size_t at = 32; at + 16 <= data.size(); at += 16)
        boxes.push_back({le32(at), le32(at + 4), le32(at + 8), le32(at + 12)});
    return boxes;
}

TEST_F(RegionsTest, BitMapToRegionMatchesPixmansConversion) {
    std::mt19937 random(1920);
    // The shapes cover rows that fit exactly, rows with spare bytes, and widths of 13, 100 and 61
    // that end inside a byte.
    const struct {
        int32_t width, height, rowBytes;
    } shapes[] = {{16, 9, 2}, {16, 9, 4}, {13, 20, 4}, {100, 30, 13}, {100, 30, 14}, {61, 64, 8}};
    for (const auto& shape : shapes) {
        const Mask mask = RandomMask(shape.width, shape.height, shape.rowBytes, random);
        RgnHandle region = NewRgn();
        made_.push_back(region);
        // The high bit set in the row bytes must not count as length: 2 | 0x8000 still steps 2
        // bytes a row.
        const BitMap bitmap{reinterpret_cast<Ptr>(const_cast<uint8_t*>(mask.bytes.data())),
                            int16_t(shape.rowBytes | 0x8000),
                            Rect{0, 0, int16_t(shape.height), int16_t(shape.width)}};
        ASSERT_EQ(BitMapToRegion(region, &bitmap), 0) << shape.width << " " << shape.rowBytes;
        const std::vector<pixman_box32_t> ours = RectanglesOf(region), judge = PixmanRectangles(mask);
        // Must hold before the loop, which indexes both lists by the same i. Both list rectangles
        // from top to bottom and left to right, so they compare in pairs.
        ASSERT_EQ(ours.size(), judge.size()) << shape.width << " " << shape.rowBytes;
        for (size_t i = 0; i < ours.size(); ++i) {
            EXPECT_EQ(ours[i].x1, judge[i].x1);
            EXPECT_EQ(ours[i].y1, judge[i].y1);
            EXPECT_EQ(ours[i].x2, judge[i].x2);
            EXPECT_EQ(ours[i].y2, judge[i].y2);
        }
    }
}

TEST_F(RegionsTest, BitMapToRegionEdgeCases) {
    RgnHandle region = Rectangle(1, 2, 3, 4);
    uint8_t bits[64] = {};
    // 8 pixels wide with row bytes 2 reads as 32 bits per pixel.
    BitMap deep{reinterpret_cast<Ptr>(bits), 2, Rect{0, 0, 4, 8}};
    EXPECT_EQ(BitMapToRegion(region, &deep), -148);
    // A null base address leaves the region.
    BitMap none{nullptr, 4, Rect{0, 0, 4, 16}};
    EXPECT_EQ(BitMapToRegion(region, &none), 0);
    EXPECT_EQ(BoxOf(region), "10:1,2,3,4");
    // Placed at the bounds' corner.
    bits[0] = 0x60; // pixels 1 and 2 of the top row
    // One row, with its corner at top -5 and left 100, so pixels 1 and 2 become columns 101 and
    // 102 and the box ends at 103.
    BitMap placed{reinterpret_cast<Ptr>(bits), 4, Rect{-5, 100, -4, 116}};
    EXPECT_EQ(BitMapToRegion(region, &placed), 0);
    EXPECT_EQ(BoxOf(region), "10:-5,101,-4,103");
    EXPECT_EQ(BitMapToRegion(region, nullptr), -50);
    // Negative bounds give an empty region.
    BitMap inverted{reinterpret_cast<Ptr>(bits), 4, Rect{10, 10, 0, 0}};
    EXPECT_EQ(BitMapToRegion(region, &inverted), 0);
    EXPECT_EQ(EmptyRgn(region), 1);
}

TEST_F(RegionsTest, MoreThan1024RunsTakeOneRetryWith2048Rectangles) {
    // The scan buffer is kept between calls, so it is freed first; one already grown by earlier
    // work would hide the retry.
    elvast::toolbox::FreeRegionScanBuffer();
    std::vector<uint8_t> bits(64 * 40, 0xAA); // every other pixel: 256 runs a row of 512 pixels
    RgnHandle region = NewRgn();
    made_.push_back(region);
    // 5 rows of 256 runs are 1280, more than 1024 and fewer than 2048, so one doubling is enough.
    // The bounds take in 5 of the 40 rows in bits.
    BitMap stripes{reinterpret_cast<Ptr>(bits.data()), 64, Rect{0, 0, 5, 512}}; // 1280 runs
    EXPECT_EQ(BitMapToRegion(region, &stripes), 0);
    EXPECT_EQ(elvast::toolbox::RegionScanCapacity(), 2048);
    EXPECT_EQ(RectanglesOf(region).size(), 256u);   // the five equal rows join into one band
    EXPECT_EQ(BitMapToRegion(nullptr, nullptr), 0); // frees the buffer
    EXPECT_EQ(elvast::toolbox::RegionScanCapacity(), 0);
}

} // namespace
