// Tests of Hesker's resizing: the scanline exports' rounding and rectangle mapping, the fifteen
// arguments ResizeLayer hands the renderer (recorded, then through the real Nostrel), the skipped
// call for a layer reaching past its root, and ResizeLayerCorrect against ImageMagick's box filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "title/layers/common/tests/ImageMagickBox.h"
#include "title/layers/hesker/Hesker.h"
#include "title/layers/hesker/Resize.h"

namespace {

// The arguments of the last call of the copy with scaling, and how many calls were made.
struct CopyScaleCall {
    const void* source;
    // Bytes from one row to the next in the whole buffer, not in the clipped part.
    int32_t sourceRowBytes;
    uint32_t sourceFormat;
    CompositRect sourceRect;
    void* destination;
    int32_t destinationRowBytes;
    uint32_t destinationFormat;
    CompositRect destinationRect;
    int32_t smooth;
};
// The renderer's routine is a plain function pointer, so the recorder leaves its arguments in
// globals. SetUp resets just the count, so a test must check resizeCalls before it trusts this
// record.
CopyScaleCall resizeLastCall;
int resizeCalls = 0;

// The parameters have to match the type that SetCopyScaleRoutine takes, in number and order. Each
// rectangle arrives as four separate edges: left, top, right, bottom.
int32_t RecordCopyScale(const void* source, int32_t sourceRowBytes, uint32_t sourceFormat, int32_t sl,
                        int32_t st, int32_t sr, int32_t sb, void* destination, int32_t destinationRowBytes,
                        uint32_t destinationFormat, int32_t dl, int32_t dt, int32_t dr, int32_t db,
                        int32_t smooth) {
    // Filled by position, so the fields of CopyScaleCall must keep the order used here. The inner
    // braces gather the four edges into one rectangle.
    resizeLastCall = {source,      sourceRowBytes,      sourceFormat,      {sl, st, sr, sb},
                      destination, destinationRowBytes, destinationFormat, {dl, dt, dr, db},
                      smooth};
    ++resizeCalls;
    return -99; // not looked at
}

// Installs the recorder for one test and restores the renderer afterwards.
class HeskerResizeRecorded : public ::testing::Test {
protected:
    void SetUp() override {
        resizeCalls = 0;
        hesker::SetCopyScaleRoutine(&RecordCopyScale);
    }
    // Runs even when an ASSERT ended the test early. Without it the tests that need real pixels
    // would reach the recorder, which writes none.
    void TearDown() override { hesker::SetCopyScaleRoutine(nullptr); }
};

// Steps by the stride, so it also suits layers whose rows are longer than their width. The copy
// through memcpy reads the four bytes without relying on the alignment of the byte buffer.
uint32_t PixelAt(const CompositLayer* layer, int x, int y) {
    uint32_t p;
    std::memcpy(&p, layer->pixels + ptrdiff_t(y) * layer->stride + 4 * x, 4);
    return p;
}

// The vector holds the rows tightly packed and must have at least width × height entries. Copying
// row by row keeps the picture straight when the layer's stride is larger than its width.
void Fill(CompositLayer* layer, const std::vector<uint32_t>& pixels) {
    for (int y = 0; y < layer->height; ++y)
        std::memcpy(layer->pixels + ptrdiff_t(y) * layer->stride, &pixels[size_t(y) * size_t(layer->width)],
                    size_t(layer->width) * 4);
}

// The fixed seed gives the same picture on each run. Alpha is 255 throughout, so weighting colours
// by alpha cannot cause differences between the results compared later.
std::vector<uint32_t> OpaqueNoise(int count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> pixels(static_cast<size_t>(count));
    for (uint32_t& p : pixels) p = 0xFF000000u | (random() & 0xFFFFFFu);
    return pixels;
}

TEST(HeskerScanline, FinalRoundingIsToNearestWithTiesToEven) {
    struct Case {
        // Each case squeezes one row of this many pixels into a single pixel.
        int sourceWidth;
        std::vector<uint32_t> row;
        uint32_t expected;
    };
    // Colours are weighted by alpha. In the first case red is 200 at alpha 255 beside an empty
    // pixel: the mean alpha is 127.5, the mean weighted red 200 × 255 / 2 = 25,500, and dividing
    // by the rounded alpha gives 199, or 0xC7.
    const Case cases[] = {
        // 127.5 → 128 (even); 25,500 / 128 = 199.2 → 199.
        {2, {0xFFC80000u, 0x00000000u}, 0x80C70000u},
        // Equal sizes keep the pixel: 49 × (1/49) would truncate to 0.
        {1, {0x31010000u}, 0x31010000u},
    };
    for (const Case& c : cases) {
        void* scaler = BeginScaleScanline(c.sourceWidth, 1, 1, 1);
        ASSERT_NE(scaler, nullptr);
        // A start value equal to neither expected result, so a call that writes nothing is
        // noticed.
        uint32_t out = 0xDEADBEEFu;
        EXPECT_EQ(ScaleScanline(&out, c.row.data(), scaler), 1);
        EXPECT_EQ(out, c.expected) << std::hex << out;
        EXPECT_EQ(EndScaleScanline(scaler), 1);
    }
    EXPECT_EQ(BeginScaleScanline(0, 1, 1, 1), nullptr);
    EXPECT_EQ(EndScaleScanline(nullptr), 0);
    EXPECT_EQ(OffsetScaleScanline(nullptr, 0, 0, 1), 0);
    EXPECT_EQ(GetBufferScaleScanline(nullptr), nullptr);
}

// At half size the columns 2 to 4 come from 4 to 8 and row 0 to 1 from 0 to 2. The right and
// bottom edges are answered one larger, 9 and 3, so a caller has to supply one more column and row
// than the plain ratio suggests.
TEST(HeskerScanline, RectangleMapsToTheSourceItReads) {
    void* scaler = BeginScaleScanline(16, 16, 8, 8);
    ASSERT_NE(scaler, nullptr);
    CompositRect rect{2, 0, 4, 1};
    EXPECT_EQ(ConvertRectangleScaleScanline(scaler, &rect), 1);
    EXPECT_EQ(rect.left, 4);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 9);
    EXPECT_EQ(rect.bottom, 3);
    EXPECT_EQ(ConvertRectangleScaleScanline(nullptr, &rect), 0);
    EXPECT_EQ(EndScaleScanline(scaler), 1);
}

// Streams all rows of a picture one way or the other; answers the destination pixels.
std::vector<uint32_t> Stream(const std::vector<uint32_t>& source, int w, int h, int dw, int dh,
                             bool inPlace) {
    void* scaler = BeginScaleScanline(w, h, dw, dh);
    std::vector<uint32_t> out(size_t(dw) * size_t(dh), 0xDEADBEEFu);
    // The source row to feed next and the number of finished output rows advance separately,
    // because one call need not do both.
    int row = 0;
    int produced = 0;
    // The guard bounds the loop, so a scaler that stops making progress fails the count below
    // instead of hanging. For 9 rows into 4 it allows 4 × 13 = 52 calls.
    for (int guard = 0; guard < 4 * (h + dh) && produced < dh; ++guard) {
        // Once the source is used up the last row is offered again, which keeps the index inside
        // the picture while output rows are still due.
        const uint32_t* fed = &source[size_t(std::min(row, h - 1)) * size_t(w)];
        // The two ways of feeding: either the row is copied into the scaler's own buffer and null
        // is passed, or the caller's row is passed directly.
        if (!inPlace) std::memcpy(GetBufferScaleScanline(scaler), fed, size_t(w) * 4);
        if (ScaleScanline(&out[size_t(produced) * size_t(dw)], inPlace ? fed : nullptr, scaler) == 0) break;
        // The scaler's flags: produced, then wants a row (the record's first two fields).
        int32_t flags[2];
        std::memcpy(flags, scaler, sizeof flags);
        // Moves on only when the scaler asks. When enlarging, several output rows can come from
        // the same source row, and stepping on each call would skip rows.
        if (flags[1] != 0) ++row;
        if (flags[0] != 0) ++produced;
    }
    EndScaleScanline(scaler);
    EXPECT_EQ(produced, dh);
    return out;
}

TEST(HeskerScanline, BothWaysOfFeedingRowsAgree) {
    const std::vector<uint32_t> source = OpaqueNoise(12 * 9, 7);
    // One size smaller, one equal and one larger than the 12 by 9 source.
    for (const auto& [dw, dh] : {std::pair{5, 4}, std::pair{12, 9}, std::pair{20, 15}}) {
        const std::vector<uint32_t> a = Stream(source, 12, 9, dw, dh, true);
        const std::vector<uint32_t> b = Stream(source, 12, 9, dw, dh, false);
        EXPECT_EQ(a, b) << dw << "x" << dh;
    }
}

// A clipped layer is handed over as a rectangle on its root: position 2, 1 and size 4 by 3 become
// the edges 2, 1, 6, 4. The row bytes must then be the root's 8 × 4 = 32, not the 16 of the
// clipped width.
TEST_F(HeskerResizeRecorded, PassesAbsoluteRectanglesInBgraWithoutSmoothing) {
    CompositLayer* root = CreateLayer(8, 6, 1);
    CompositLayer* other = CreateLayer(4, 4, 1);
    CompositLayer* clipped = CreateClippedLayer(root);
    ASSERT_EQ(ClipLayerXYWH(clipped, 2, 1, 4, 3), 1);
    EXPECT_EQ(ResizeLayer(other, clipped), 1);
    ASSERT_EQ(resizeCalls, 1);
    const CopyScaleCall& c = resizeLastCall;
    EXPECT_EQ(c.source, clipped->pixels);
    EXPECT_EQ(c.sourceRowBytes, 32);
    EXPECT_EQ(c.sourceFormat, 0x62677261u);
    EXPECT_EQ(c.sourceRect.left, 2);
    EXPECT_EQ(c.sourceRect.top, 1);
    EXPECT_EQ(c.sourceRect.right, 6);
    EXPECT_EQ(c.sourceRect.bottom, 4);
    EXPECT_EQ(c.destination, other->pixels);
    EXPECT_EQ(c.destinationRowBytes, 16);
    EXPECT_EQ(c.destinationFormat, 0x62677261u);
    EXPECT_EQ(c.destinationRect.left, 0);
    EXPECT_EQ(c.destinationRect.top, 0);
    EXPECT_EQ(c.destinationRect.right, 4);
    EXPECT_EQ(c.destinationRect.bottom, 4);
    EXPECT_EQ(c.smooth, 0);

    // Reaching past the root's buffer: the call is skipped, the answer is still 1.
    ASSERT_EQ(ClipLayerXYWH(clipped, 6, 4, 4, 4), 1);
    // The clip now ends at 6 + 4 = 10 across and 4 + 4 = 8 down, beyond the root's 8 by 6. It is
    // tried as source and as destination, then with a null layer. Since the answer is 1 each time,
    // only the unchanged count shows that nothing was drawn.
    EXPECT_EQ(ResizeLayer(other, clipped), 1);
    EXPECT_EQ(ResizeLayer(clipped, other), 1);
    EXPECT_EQ(ResizeLayer(nullptr, other), 1);
    EXPECT_EQ(resizeCalls, 1);
    DeleteLayer(clipped);
    DeleteLayer(other);
    DeleteLayer(root);
}

// Source and destination share one buffer here, so writing straight into it could overwrite pixels
// still to be read. The scaled picture must go to another buffer first.
TEST_F(HeskerResizeRecorded, CorrectOnOneRootGoesThroughATemporaryLayer) {
    CompositLayer* root = CreateLayer(8, 8, 1);
    CompositLayer* clipped = CreateClippedLayer(root);
    ASSERT_EQ(ClipLayerXYWH(clipped, 4, 4, 4, 4), 1);
    EXPECT_EQ(ResizeLayerCorrect(clipped, root), 1);
    ASSERT_EQ(resizeCalls, 1);
    EXPECT_EQ(resizeLastCall.source, root->pixels);
    EXPECT_NE(resizeLastCall.destination, root->pixels);
    // The destination edges are 4, counted from the temporary layer's corner; on the root the clip
    // would end at 8.
    EXPECT_EQ(resizeLastCall.destinationRect.right, 4);
    EXPECT_EQ(resizeLastCall.destinationRect.bottom, 4);
    DeleteLayer(clipped);
    DeleteLayer(root);
}

// Without the recorder the call reaches the real renderer. At equal sizes each pixel maps to
// itself, so the comparison is exact and allows no rounding.
TEST(HeskerResize, EqualSizesCopyExactlyThroughTheRenderer) {
    CompositLayer* source = CreateLayer(6, 5, 1);
    CompositLayer* destination = CreateLayer(6, 5, 1);
    const std::vector<uint32_t> pixels = OpaqueNoise(30, 3);
    Fill(source, pixels);
    EXPECT_EQ(ResizeLayer(destination, source), 1);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(PixelAt(destination, x, y), pixels[size_t(y * 6 + x)]) << x << "," << y;
    DeleteLayer(destination);
    DeleteLayer(source);
}

// Between different sizes the renderer picks the nearest source pixel (smooth 0); for whole-number
// enlargements ImageMagick's box filter replicates pixels alike, so it judges the pixels.
TEST(HeskerResize, EnlargingThroughTheRendererMatchesImageMagicksBoxFilter) {
    struct Case {
        int width, height, newWidth, newHeight;
    };
    // Each side grows by a whole factor: 2 and 3, 4 and 2, 1 and 3. Different factors across and
    // down would reveal the two being mixed up.
    for (const Case& c : {Case{6, 5, 12, 15}, Case{4, 4, 16, 8}, Case{7, 3, 7, 9}}) {
        CompositLayer* source = CreateLayer(c.width, c.height, 1);
        CompositLayer* destination = CreateLayer(c.newWidth, c.newHeight, 1);
        const std::vector<uint32_t> pixels = OpaqueNoise(c.width * c.height, 17);
        Fill(source, pixels);
        EXPECT_EQ(ResizeLayer(destination, source), 1);
        const std::vector<uint32_t> reference =
            ImageMagickBoxResize(pixels, c.width, c.height, c.newWidth, c.newHeight);
        // Stops the test here when the reference is missing, because the loop below would index
        // past its end.
        ASSERT_EQ(reference.size(), size_t(c.newWidth * c.newHeight)) << "/usr/bin/convert failed";
        int worst = 0;
        // Walks the pixels row by row and the four 8-bit channels by shifts of 0, 8, 16 and 24,
        // keeping the largest difference. One failure per case is reported instead of one per
        // channel.
        for (int i = 0; i < c.newWidth * c.newHeight; ++i)
            for (int k = 0; k < 32; k += 8)
                worst = std::max(
                    worst, std::abs(int(PixelAt(destination, i % c.newWidth, i / c.newWidth) >> k & 0xFF) -
                                    int(reference[size_t(i)] >> k & 0xFF)));
        EXPECT_LE(worst, 1) << c.width << "x" << c.height << " to " << c.newWidth << "x" << c.newHeight;
        DeleteLayer(destination);
        DeleteLayer(source);
    }
}

// Halving 16 by 16 makes each output pixel the mean of a block of 2 by 2 source pixels. A
// difference of 1 per channel is allowed for rounding.
TEST(HeskerResize, CorrectMatchesImageMagicksBoxFilterWithinOne) {
    CompositLayer* source = CreateLayer(16, 16, 1);
    CompositLayer* destination = CreateLayer(8, 8, 1);
    const std::vector<uint32_t> pixels = OpaqueNoise(256, 11);
    Fill(source, pixels);
    EXPECT_EQ(ResizeLayerCorrect(destination, source), 1);
    const std::vector<uint32_t> reference = ImageMagickBoxResize(pixels, 16, 16, 8, 8);
    ASSERT_EQ(reference.size(), 64u) << "/usr/bin/convert failed";
    for (int i = 0; i < 64; ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(int(PixelAt(destination, i % 8, i / 8) >> (8 * c) & 0xFF),
                        int(reference[size_t(i)] >> (8 * c) & 0xFF), 1)
                << i << " " << c;
    // A null layer answers 0 here, whereas ResizeLayer answers 1 for it.
    EXPECT_EQ(ResizeLayerCorrect(nullptr, source), 0);
    DeleteLayer(destination);
    DeleteLayer(source);
}

} // namespace
