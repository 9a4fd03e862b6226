// Tests of the DIB pixmap: sizes and row order, pixel and channel access, palettes, drawing (codes, row
// order, conversion, resizing), cropping, packed DIBs, header checks and the scoped pixel lock.
#include "dvd/platform/streams/pixmaps/Pixmap.h"

#include "dvd/platform/streams/pixmaps/PackedDib.h"
#include "dvd/platform/streams/pixmaps/tests/PixmapTestSupport.h"
#include "dvd/tree/diagnostics/KV_X.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Expects KV_X with this domain and code from the statement.
#define EXPECT_KV_X(statement, domain, code)                                                                 \
    do {                                                                                                     \
        try {                                                                                                \
            statement;                                                                                       \
            ADD_FAILURE() << "no exception from " #statement;                                                \
        } catch (const KV_X& error) {                                                                        \
            EXPECT_EQ(error.GetDomain(), domain);                                                            \
            EXPECT_EQ(error.GetError(), code);                                                               \
        }                                                                                                    \
    } while (0)

// Height field of a header store.
int32_t StoredHeight(const WinPIPixmap& pixmap) {
    int32_t height;
    std::memcpy(&height, pixmap.GetHeader() + 8, 4);
    return height;
}

void SetRow(WinPIPixmap& pixmap, uint16_t row, std::initializer_list<uint8_t> bytes) {
    std::memcpy(pixmap.GetRowPointer(row), bytes.begin(), bytes.size());
}

// A pixmap whose rows are a byte buffer of its own and whose depth is chosen freely, so that the
// pixel rules can be tried at depths no section is made for.
class LooseRowsPixmap : public WinPIPixmap {
public:
    LooseRowsPixmap(int32_t depth, int32_t width, std::vector<uint8_t> row)
        : depth_(depth), width_(width), row_(std::move(row)) {}
    int32_t GetDepth() const override { return depth_; }
    int32_t GetWidth() const override { return width_; }
    int32_t GetHeight() const override { return 1; }
    uint8_t* GetRowAddress(uint16_t row) override { return row == 0 ? row_.data() : nullptr; }
    const std::vector<uint8_t>& Row() const { return row_; }

private:
    int32_t depth_;
    int32_t width_;
    std::vector<uint8_t> row_;
};

TEST(PixmapTest, StrideImageSizeAndRowOrder) {
    WinPIPixmap pixmap(3, -5, 24);
    EXPECT_EQ(pixmap.GetRowBytes(), 12u);
    EXPECT_EQ(pixmap.GetImageSize(), 60u);
    EXPECT_EQ(pixmap.GetWidth(), 3);
    EXPECT_EQ(pixmap.GetHeight(), 5);
    EXPECT_TRUE(pixmap.IsTopDown());
    EXPECT_TRUE(pixmap.IsTopDownRows());
    pixmap.ToggleRowOrder();
    EXPECT_FALSE(pixmap.IsTopDown());
    EXPECT_EQ(StoredHeight(pixmap), 5);
    EXPECT_EQ(pixmap.GetRowPointer(1), pixmap.GetBits() + 12);
    EXPECT_EQ(pixmap.GetRowPointer(5), nullptr);
    EXPECT_FALSE(pixmap.HasAlpha());
    EXPECT_TRUE(WinPIPixmap(1, 1, 32).HasAlpha());
}

TEST(PixmapTest, EmptyAndZeroSizedPixmapsHaveNoRows) {
    WinPIPixmap empty;
    EXPECT_EQ(empty.GetWidth(), 0);
    EXPECT_EQ(empty.GetHeight(), 0);
    EXPECT_EQ(empty.GetDepth(), 0);
    EXPECT_EQ(empty.GetBits(), nullptr);
    EXPECT_EQ(empty.ExportDIB(nullptr), 0u);
    WinPIPixmap flat(0, 4, 24);
    EXPECT_NE(flat.GetHeader(), nullptr);
    EXPECT_EQ(flat.GetBits(), nullptr);
    EXPECT_EQ(flat.GetRowPointer(0), nullptr);
    uint8_t r, g, b;
    EXPECT_KV_X(flat.GetPixelRGB(0, 0, r, g, b), kDomainKV, 1);
}

TEST(PixmapTest, PixelFormatCodes) {
    const struct {
        int32_t depth;
        uint32_t code;
    } rows[] = {{1, 1}, {4, 4}, {8, 8}, {16, 0x4C353535}, {24, 0x32344247}, {32, 0x42475241}};
    for (const auto& row : rows)
        EXPECT_EQ(WinPIPixmap(1, 1, row.depth).GetPixelFormat(), row.code) << row.depth;
    EXPECT_EQ(WinPIPixmap().GetPixelFormat(), 0u);
}

// Indexes of 1, 2 and 4 bits are packed most significant bits first.
TEST(PixmapTest, PixelIndexesMostSignificantBitsFirst) {
    struct Row {
        int32_t depth;
        uint8_t byte;
        uint16_t column;
        uint8_t index;     // read at column
        uint8_t written;   // set at column
        uint8_t afterward; // the byte then
    };
    const Row rows[] = {
        {1, 0xA0, 0, 1, 0, 0x20}, {1, 0xA0, 1, 0, 1, 0xE0},     {1, 0xA0, 2, 1, 0, 0x80},
        {1, 0x01, 7, 1, 0, 0x00}, {2, 0xE4, 0, 3, 0, 0x24},     {2, 0xE4, 1, 2, 1, 0xD4},
        {2, 0xE4, 3, 0, 3, 0xE7}, {4, 0xAB, 0, 0xA, 0x3, 0x3B}, {4, 0xAB, 1, 0xB, 0xC, 0xAC},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "depth " << row.depth << " column " << row.column);
        LooseRowsPixmap pixmap(row.depth, 8, {row.byte, 0, 0, 0});
        EXPECT_EQ(pixmap.GetPixelIndex(0, row.column), row.index);
        EXPECT_EQ(WinPIPixmap::IndexRow(pixmap, 0).At(row.column), row.index);
        pixmap.SetPixelIndex(0, row.column, row.written);
        EXPECT_EQ(pixmap.Row()[0], row.afterward);
    }
}

// A row walked through IndexRow answers and fails as the pixel accessors do on that row: every
// index of 1-, 2-, 4- and 8-bit rows, columns beyond the width, rows without pixels, depths
// without indexes, and colour-table entries beyond the header store.
TEST(PixmapTest, IndexRowsReadAsTheAccessors) {
    const std::vector<uint8_t> bytes = {0xA5, 0x3C, 0xF0, 0x96};
    for (const int32_t depth : {1, 2, 4, 8}) {
        SCOPED_TRACE(::testing::Message() << "depth " << depth);
        const int32_t width = 32 / depth;
        LooseRowsPixmap pixmap(depth, width, bytes);
        const WinPIPixmap::IndexRow row(pixmap, 0);
        for (int32_t column = 0; column < width; ++column)
            EXPECT_EQ(row.At(uint16_t(column)), pixmap.GetPixelIndex(0, uint16_t(column))) << column;
        EXPECT_KV_X(pixmap.GetPixelIndex(0, uint16_t(width)), kDomainKV, 1);
        EXPECT_KV_X(row.At(uint16_t(width)), kDomainKV, 1);
        EXPECT_KV_X(WinPIPixmap::IndexRow(pixmap, 1).At(0), kDomainKV, 1);
    }
    LooseRowsPixmap deep(16, 2, bytes);
    EXPECT_KV_X(deep.GetPixelIndex(0, 0), kDomainOS, 2000);
    EXPECT_KV_X(WinPIPixmap::IndexRow(deep, 0).At(0), kDomainOS, 2000);

    // A 124-byte header with two colours: index 255 lies beyond the header store.
    const uint8_t table[8] = {1, 2, 3, 0, 4, 5, 6, 0};
    const std::vector<uint8_t> pixels = {1, 0, 255};
    const std::vector<uint8_t> dib = pixmaptest::WideHeaderDib(table, pixels);
    WinPIPixmap wide;
    wide.SetFromPackedDIB(dib.data());
    const WinPIPixmap::IndexRow row(wide, 0);
    for (uint16_t column = 0; column < 2; ++column) {
        uint8_t red, green, blue;
        wide.GetPixelRGB(0, column, red, green, blue);
        const uint8_t* entry = row.Entry(column);
        EXPECT_EQ(entry, wide.GetHeader() + 124 + 4 * pixels[column]);
        EXPECT_EQ((std::vector<uint8_t>{entry[2], entry[1], entry[0]}),
                  (std::vector<uint8_t>{red, green, blue}));
    }
    uint8_t red, green, blue;
    EXPECT_KV_X(wide.GetPixelRGB(0, 2, red, green, blue), kDomainKV, 1);
    EXPECT_KV_X(row.Entry(2), kDomainKV, 1);
}

TEST(PixmapTest, EightBitIndexesAndTheirColours) {
    WinPIPixmap pixmap(3, 1, 8);
    ASSERT_TRUE(pixmap.SetPaletteEntry(7, 10, 20, 30));
    pixmap.SetPixelIndex(0, 2, 7);
    EXPECT_EQ(pixmap.GetRowPointer(0)[2], 7);
    uint8_t r, g, b, a;
    pixmap.GetPixelRGBA(0, 2, r, g, b, a);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(g, 20);
    EXPECT_EQ(b, 30);
    EXPECT_EQ(a, 255);
    // The channel pointers of an indexed pixel address its colour-table entry.
    EXPECT_EQ(pixmap.GetRedPointer(0, 2), pixmap.GetHeader() + 40 + 4 * 7 + 2);
    EXPECT_EQ(pixmap.GetBluePointer(0, 2), pixmap.GetHeader() + 40 + 4 * 7);
    pixmap.SetPixelRGB(0, 0, 11, 20, 30); // nearest entry: 7
    EXPECT_EQ(pixmap.GetPixelIndex(0, 0), 7);
}

TEST(PixmapTest, SixteenBitPixelsAreFiveFiveFive) {
    WinPIPixmap pixmap(2, 1, 16);
    SetRow(pixmap, 0, {0xFF, 0x7F});
    uint8_t r, g, b;
    pixmap.GetPixelRGB(0, 0, r, g, b);
    EXPECT_EQ(r, 248);
    EXPECT_EQ(g, 248);
    EXPECT_EQ(b, 248);
    pixmap.SetPixelRGB(0, 1, 255, 0, 0);
    EXPECT_EQ(pixmap.GetRowPointer(0)[2], 0x00);
    EXPECT_EQ(pixmap.GetRowPointer(0)[3], 0x7C);
    pixmap.SetPixelRGB(0, 1, 0, 8, 255);
    EXPECT_EQ(pixmap.GetRowPointer(0)[2], 0x3F);
    EXPECT_EQ(pixmap.GetRowPointer(0)[3], 0x00);
}

TEST(PixmapTest, TrueColourChannelsAndAlpha) {
    WinPIPixmap pixmap(2, 1, 32);
    SetRow(pixmap, 0, {1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(*pixmap.GetRedPointer(0, 1), 7);
    EXPECT_EQ(*pixmap.GetGreenPointer(0, 1), 6);
    EXPECT_EQ(*pixmap.GetBluePointer(0, 1), 5);
    EXPECT_EQ(*pixmap.GetAlphaPointer(0, 1), 8);
    pixmap.SetPixelRGBA(0, 0, 30, 20, 10, 99); // alpha is not written
    EXPECT_EQ(pixmap.GetRowPointer(0)[0], 10);
    EXPECT_EQ(pixmap.GetRowPointer(0)[2], 30);
    EXPECT_EQ(pixmap.GetRowPointer(0)[3], 4);
}

TEST(PixmapTest, AccessFailures) {
    WinPIPixmap sixteen(2, 2, 16), truecolour(2, 2, 24), indexed(2, 2, 8);
    uint8_t r, g, b;
    EXPECT_KV_X(sixteen.GetRedPointer(0, 0), kDomainOS, 2000);
    EXPECT_KV_X(truecolour.GetAlphaPointer(0, 0), kDomainOS, 2000);
    EXPECT_KV_X(truecolour.GetPixelIndex(0, 0), kDomainOS, 2000);
    EXPECT_KV_X(WinPIPixmap(1, 1, 48).GetPixelRGB(0, 0, r, g, b), kDomainKV, 1); // no section at 48 bits
    EXPECT_KV_X(truecolour.GetPixelRGB(2, 0, r, g, b), kDomainKV, 1);
    EXPECT_KV_X(truecolour.GetPixelRGB(0, 2, r, g, b), kDomainKV, 1);
    EXPECT_KV_X(indexed.SetPixelIndex(0, 5, 1), kDomainKV, 1);
    EXPECT_KV_X(sixteen.SetPixelRGB(9, 0, 1, 2, 3), kDomainKV, 1);
}

TEST(PixmapTest, PaletteBoundsAndSize) {
    WinPIPixmap pixmap;
    pixmap.Create(2, 2, 8, 0x10004); // colours used: the low 16 bits
    EXPECT_EQ(pixmap.GetPaletteSize(), 4u);
    EXPECT_TRUE(pixmap.SetPaletteEntry(3, 1, 2, 3));
    EXPECT_FALSE(pixmap.SetPaletteEntry(4, 1, 2, 3));
    uint8_t r = 0, g = 0, b = 0;
    EXPECT_TRUE(pixmap.GetPaletteEntry(3, r, g, b));
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g, 2);
    EXPECT_EQ(b, 3);
    EXPECT_FALSE(pixmap.GetPaletteEntry(4, r, g, b));
    uint32_t important;
    std::memcpy(&important, pixmap.GetHeader() + 36, 4);
    EXPECT_EQ(important, 1u);
    EXPECT_EQ(WinPIPixmap(1, 1, 4).GetPaletteSize(), 16u);
    WinPIPixmap truecolour(1, 1, 24);
    EXPECT_EQ(truecolour.GetPaletteSize(), 0u);
    EXPECT_FALSE(truecolour.SetPaletteEntry(0, 1, 2, 3));
    EXPECT_FALSE(truecolour.GetPaletteEntry(0, r, g, b));
    // More colours than the depth allows do not fit.
    EXPECT_KV_X(pixmap.Create(2, 2, 4, 17), kDomainKV, 1);
    EXPECT_EQ(pixmap.GetPaletteSize(), 4u);
}

TEST(PixmapTest, FindNearestPaletteIndexKeepsTheFirstOfEquals) {
    WinPIPixmap pixmap(1, 1, 8); // all 256 entries black
    pixmap.SetPaletteEntry(3, 100, 0, 0);
    pixmap.SetPaletteEntry(5, 120, 0, 0);
    pixmap.SetPaletteEntry(9, 110, 0, 0);
    EXPECT_EQ(pixmap.FindNearestPaletteIndex(110, 0, 0), 9); // exact
    EXPECT_EQ(pixmap.FindNearestPaletteIndex(111, 0, 0), 9);
    pixmap.SetPaletteEntry(9, 0, 0, 0);
    EXPECT_EQ(pixmap.FindNearestPaletteIndex(110, 0, 0), 3); // 100 and 120: the first
    EXPECT_EQ(pixmap.FindNearestPaletteIndex(0, 0, 0), 0);
    EXPECT_EQ(WinPIPixmap(1, 1, 16).FindNearestPaletteIndex(110, 0, 0), 0);
    EXPECT_EQ(WinPIPixmap(1, 1, 24).FindNearestPaletteIndex(110, 0, 0), 0);
}

TEST(PixmapTest, MapRasterOp) {
    WinPIPixmap pixmap;
    const struct {
        int32_t code;
        uint32_t rop;
    } rows[] = {{0, 0x00CC0020}, {1, 0x00EE0086}, {2, 0x00CC0020}, {3, 0x00330008},
                {4, 0x00FB0A09}, {9, 0x00CC0020}, {-1, 0x00CC0020}};
    for (const auto& row : rows) EXPECT_EQ(pixmap.MapRasterOp(row.code), row.rop) << row.code;
}

// Two rows, one pixel each: red 10 in memory row 0, red 20 in memory row 1.
void FillTwoRows(WinPIPixmap& pixmap) {
    SetRow(pixmap, 0, {0, 0, 10});
    SetRow(pixmap, 1, {0, 0, 20});
}

TEST(PixmapDrawTest, CodeNineDrawsUpsideDownAndLeavesTheSourceHeader) {
    WinPIPixmap source(1, 2, 24);
    FillTwoRows(source);
    WinPIPixmap plain(1, 2, 24), flipped(1, 2, 24);
    plain.Draw(&source, PixelRect{0, 0, 1, 2}, PixelRect{0, 0, 1, 2}, 0);
    flipped.Draw(&source, PixelRect{0, 0, 1, 2}, PixelRect{0, 0, 1, 2}, 9);
    EXPECT_EQ(plain.GetRowPointer(0)[2], 10);
    EXPECT_EQ(plain.GetRowPointer(1)[2], 20);
    EXPECT_EQ(flipped.GetRowPointer(0)[2], 20);
    EXPECT_EQ(flipped.GetRowPointer(1)[2], 10);
    EXPECT_EQ(StoredHeight(source), 2);
    EXPECT_FALSE(source.IsTopDown());
}

TEST(PixmapDrawTest, RowOrderOfSourceAndTarget) {
    // A bottom-up source drawn into a top-down target keeps the picture upright: memory rows reverse.
    WinPIPixmap source(1, 2, 24), target(1, -2, 24);
    FillTwoRows(source);
    target.Draw(&source, PixelRect{0, 0, 1, 2}, PixelRect{0, 0, 1, 2}, 0);
    EXPECT_EQ(target.GetRowPointer(0)[2], 20);
    EXPECT_EQ(target.GetRowPointer(1)[2], 10);
    // The source rectangle's y counts from the first row in memory: (0, 1) of a bottom-up source is
    // memory row 1; the target's (0, 0) is its top, memory row 0 of the top-down target.
    WinPIPixmap one(1, -2, 24);
    one.Draw(&source, PixelRect{0, 0, 1, 1}, PixelRect{0, 1, 1, 1}, 0);
    EXPECT_EQ(one.GetRowPointer(0)[2], 20);
    EXPECT_EQ(one.GetRowPointer(1)[2], 0);
}

TEST(PixmapDrawTest, CodesSelectTheRasterOperation) {
    WinPIPixmap source(1, 1, 24);
    SetRow(source, 0, {0x30, 0x30, 0x30});
    const struct {
        int32_t code;
        uint8_t expected; // from target 0x1F
    } rows[] = {{0, 0x30}, {1, 0x3F}, {3, 0xCF}, {4, 0xFF}};
    for (const auto& row : rows) {
        WinPIPixmap target(1, 1, 24);
        SetRow(target, 0, {0x1F, 0x1F, 0x1F});
        target.Draw(&source, PixelRect{0, 0, 1, 1}, PixelRect{0, 0, 1, 1}, row.code);
        EXPECT_EQ(target.GetRowPointer(0)[1], row.expected) << row.code;
    }
}

TEST(PixmapDrawTest, ConvertsToTheTargetPalette) {
    WinPIPixmap source(2, 1, 24);
    SetRow(source, 0, {0, 0, 250, 0, 240, 0});
    WinPIPixmap target(2, 1, 4);
    target.SetPaletteEntry(1, 255, 0, 0);
    target.SetPaletteEntry(2, 0, 255, 0);
    target.Draw(&source, PixelRect{0, 0, 2, 1}, PixelRect{0, 0, 2, 1}, 0);
    EXPECT_EQ(target.GetPixelIndex(0, 0), 1);
    EXPECT_EQ(target.GetPixelIndex(0, 1), 2);
}

// A whole-picture resize is resampled with cubic convolution (a = -1/2). Doubled, target pixel i
// is centred on source position i/2 - 1/4, so the four nearest source pixels weigh 111, 29, -9, -3
// (or -3, 29, 111, -9) in 128ths; pixels beyond either end repeat the end pixel. A step from 64 up
// to 192 (a rise of 128) thus comes out as 64 plus the weights falling past the step: 0, -3, -9,
// 29 - 3, 111 - 9, 111 + 29 - 3, 29 + 111 - 9, 128: an undershoot before the edge and an overshoot
// after it.
constexpr uint8_t kStepUp[4] = {64, 64, 192, 192};
constexpr uint8_t kStepUpDoubled[8] = {64, 61, 55, 90, 166, 201, 195, 192};

TEST(PixmapDrawTest, WholePictureResizeIsBicubic) {
    // 24 bits, across: blue steps up, green is flat, red steps down (the mirror image: 256 - blue).
    WinPIPixmap across(4, 1, 24);
    for (int32_t column = 0; column < 4; ++column) {
        uint8_t* pixel = across.GetRowPointer(0) + 3 * column;
        pixel[0] = kStepUp[column];
        pixel[1] = 100;
        pixel[2] = uint8_t(256 - kStepUp[column]);
    }
    const std::unique_ptr<PIPixmap> copy = across.CreateScaledCopy(8, 2, 24);
    ASSERT_NE(copy, nullptr);
    WinPIPixmap made(&across, 8, 2);
    for (PIPixmap* resized : {copy.get(), static_cast<PIPixmap*>(&made)}) {
        for (uint16_t row = 0; row < 2; ++row) {
            const uint8_t* p = resized->GetRowPointer(row);
            for (int32_t column = 0; column < 8; ++column) {
                EXPECT_EQ(p[3 * column], kStepUpDoubled[column]) << row << ", " << column;
                EXPECT_EQ(p[3 * column + 1], 100) << row << ", " << column;
                EXPECT_EQ(p[3 * column + 2], 256 - kStepUpDoubled[column]) << row << ", " << column;
            }
        }
    }
    // Down a bottom-up column, drawn with code 9: the resize keeps the picture upright. Picture
    // row r is memory row height - 1 - r.
    WinPIPixmap down(1, 4, 24);
    for (uint16_t row = 0; row < 4; ++row) SetRow(down, uint16_t(3 - row), {kStepUp[row], 0, 0});
    WinPIPixmap tall(1, 8, 24);
    tall.Draw(&down, PixelRect{0, 0, 1, 8}, PixelRect{0, 0, 1, 4}, 9);
    for (uint16_t row = 0; row < 8; ++row)
        EXPECT_EQ(tall.GetRowPointer(uint16_t(7 - row))[0], kStepUpDoubled[row]) << row;
}

TEST(PixmapDrawTest, WholePictureResizeOfIndexesTakesTheNearestTableColour) {
    // 8 bits: the source's indexes name grey levels of its table; the result is resampled in
    // colour and each pixel takes the nearest colour of the target's own table.
    WinPIPixmap source(4, 1, 8);
    for (uint32_t i = 0; i < 256; ++i) source.SetPaletteEntry(i, uint8_t(i), uint8_t(i), uint8_t(i));
    SetRow(source, 0, {kStepUp[0], kStepUp[1], kStepUp[2], kStepUp[3]});

    WinPIPixmap greys(8, 1, 8);
    for (uint32_t i = 0; i < 256; ++i) greys.SetPaletteEntry(i, uint8_t(i), uint8_t(i), uint8_t(i));
    greys.Draw(&source, PixelRect{0, 0, 8, 1}, PixelRect{0, 0, 4, 1}, 0);
    const uint8_t* p = greys.GetRowPointer(0);
    EXPECT_EQ(std::vector<uint8_t>(p, p + 8), std::vector<uint8_t>(kStepUpDoubled, kStepUpDoubled + 8));

    // Black (entry 0 and every unset entry), grey 120 and white: 55 lies nearer black than grey,
    // 166 nearer grey than white, 192 and up nearer white.
    WinPIPixmap coarse(8, 1, 8);
    coarse.SetPaletteEntry(1, 120, 120, 120);
    coarse.SetPaletteEntry(2, 255, 255, 255);
    coarse.Draw(&source, PixelRect{0, 0, 8, 1}, PixelRect{0, 0, 4, 1}, 0);
    p = coarse.GetRowPointer(0);
    EXPECT_EQ(std::vector<uint8_t>(p, p + 8), (std::vector<uint8_t>{1, 1, 0, 1, 1, 2, 2, 2}));
}

TEST(PixmapDrawTest, WholePictureResizeIntoAnUndrawableLayoutIsAnError) {
    // 32 bits with bit-field masks (10 bits per channel): the resampling cannot write such a section,
    // and says so (status 8, wrong state) instead of leaving the picture as it was.
    gdi::BitmapInfoHeader h;
    InitBitmapInfoHeader(&h, 2, 1, 32);
    h.compression = gdi::kBiBitFields;
    std::vector<uint8_t> header(40 + 12);
    std::memcpy(header.data(), &h, sizeof h);
    const uint32_t masks[3] = {0x3FF00000u, 0x000FFC00u, 0x000003FFu};
    std::memcpy(header.data() + 40, masks, sizeof masks);
    WinPIPixmap target(header.data(), nullptr, false);
    ASSERT_NE(target.GetBits(), nullptr);
    WinPIPixmap source(1, 1, 32);
    EXPECT_KV_X(target.Draw(&source, PixelRect{0, 0, 2, 1}, PixelRect{0, 0, 1, 1}, 0), kDomainKV, 8);
}

TEST(PixmapDrawTest, DrawNeedsADibSource) {
    WinPIPixmap target(1, 1, 24);
    EXPECT_KV_X(target.Draw(nullptr, PixelRect{0, 0, 1, 1}, PixelRect{0, 0, 1, 1}, 0), kDomainKV, 1);
    WinPIPixmap empty;
    target.Draw(&empty, PixelRect{0, 0, 1, 1}, PixelRect{0, 0, 1, 1}, 0); // nothing to draw
    empty.Draw(&target, PixelRect{0, 0, 1, 1}, PixelRect{0, 0, 1, 1}, 0); // nowhere to draw
}

TEST(PixmapDrawTest, DrawToDCAndTheOpenDc) {
    WinPIPixmap source(2, 1, 24);
    SetRow(source, 0, {1, 2, 3, 4, 5, 6});
    WinPIPixmap target(2, 1, 24);
    gdi::HDC dc = target.GetDC();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(target.GetDC(), dc);
    source.DrawToDC(dc, gdi::Rect{0, 0, 1, 1}, gdi::Rect{1, 0, 2, 1}, 0);
    EXPECT_EQ(target.GetRowPointer(0)[0], 4);
    // Palette and drawing work through the open dc too.
    target.Draw(&source, PixelRect{1, 0, 1, 1}, PixelRect{0, 0, 1, 1}, 0);
    EXPECT_EQ(target.GetRowPointer(0)[3], 1);
    target.ReleaseDC();
    target.ReleaseDC();
}

TEST(PixmapTest, CropKeepsTheClippedRectangle) {
    WinPIPixmap pixmap(3, -2, 8);
    SetRow(pixmap, 0, {1, 2, 3});
    SetRow(pixmap, 1, {4, 5, 6});
    pixmap.SetPaletteEntry(5, 9, 9, 9);
    pixmap.Crop(PixelRect{1, 1, 5, 5});
    EXPECT_EQ(pixmap.GetWidth(), 2);
    EXPECT_EQ(pixmap.GetHeight(), 1);
    EXPECT_TRUE(pixmap.IsTopDown());
    EXPECT_EQ(pixmap.GetRowPointer(0)[0], 5);
    EXPECT_EQ(pixmap.GetRowPointer(0)[1], 6);
    uint8_t r, g, b;
    EXPECT_TRUE(pixmap.GetPaletteEntry(5, r, g, b));
    EXPECT_EQ(r, 9);
    const uint8_t* bits = pixmap.GetBits();
    pixmap.Crop(PixelRect{-4, -4, 20, 20}); // the whole picture: nothing changes
    EXPECT_EQ(pixmap.GetBits(), bits);
    pixmap.Crop(PixelRect{7, 0, 2, 2}); // outside: nothing is left
    EXPECT_EQ(pixmap.GetWidth(), 0);
    EXPECT_EQ(pixmap.GetBits(), nullptr);
}

TEST(PixmapTest, FlipVerticalSwapsMemoryRows) {
    WinPIPixmap pixmap(1, 3, 8);
    SetRow(pixmap, 0, {1});
    SetRow(pixmap, 1, {2});
    SetRow(pixmap, 2, {3});
    pixmap.FlipVertical();
    EXPECT_EQ(pixmap.GetRowPointer(0)[0], 3);
    EXPECT_EQ(pixmap.GetRowPointer(1)[0], 2);
    EXPECT_EQ(pixmap.GetRowPointer(2)[0], 1);
}

TEST(PixmapTest, CopyFromTakesPixelsButNotTheTable) {
    WinPIPixmap source(2, -1, 8);
    SetRow(source, 0, {7, 8});
    source.SetPaletteEntry(7, 50, 50, 50);
    WinPIPixmap copy;
    EXPECT_TRUE(copy.CopyFrom(&source));
    EXPECT_EQ(copy.GetWidth(), 2);
    EXPECT_FALSE(copy.IsTopDown()); // the copy is bottom-up; the bytes are taken as they are
    EXPECT_EQ(copy.GetRowPointer(0)[1], 8);
    uint8_t r, g, b;
    ASSERT_TRUE(copy.GetPaletteEntry(7, r, g, b));
    EXPECT_EQ(r, 0);
    EXPECT_FALSE(copy.CopyFrom(nullptr));
}

TEST(PixmapPackedDibTest, ExportLaysOutHeaderTableAndPixels) {
    WinPIPixmap pixmap(2, 2, 8);
    pixmap.SetPaletteEntry(1, 10, 20, 30);
    SetRow(pixmap, 0, {1, 0});
    SetRow(pixmap, 1, {0, 1});
    const uint32_t size = pixmap.ExportDIB(nullptr);
    EXPECT_EQ(size, 40u + 1024u + 8u);
    std::vector<uint8_t> dib(size, 0xEE);
    EXPECT_EQ(pixmap.ExportDIB(dib.data()), size);
    EXPECT_EQ(std::memcmp(dib.data(), pixmap.GetHeader(), 40), 0);
    const uint8_t entry[4] = {30, 20, 10, 0};
    EXPECT_EQ(std::memcmp(dib.data() + 44, entry, 4), 0);
    const uint8_t pixels[8] = {1, 0, 0, 0, 0, 1, 0, 0};
    EXPECT_EQ(std::memcmp(dib.data() + 1064, pixels, 8), 0);

    WinPIPixmap again;
    again.ImportDIB(dib.data(), 12345);
    std::vector<uint8_t> back(size);
    again.ExportDIB(back.data());
    EXPECT_EQ(back, dib);
}

TEST(PixmapPackedDibTest, CoreHeadersAreWidened) {
    // 2 x 1 at 1 bit: table black, (blue 1, green 2, red 3); pixels 0b01.
    const uint8_t core[] = {12, 0, 0, 0, 2, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 1, 2, 3, 0x40, 0, 0, 0};
    WinPIPixmap pixmap;
    pixmap.SetFromPackedDIB(core);
    EXPECT_EQ(DIBHeaderSize(pixmap.GetHeader()), 40u);
    EXPECT_EQ(pixmap.GetWidth(), 2);
    EXPECT_EQ(pixmap.GetDepth(), 1);
    uint8_t r, g, b;
    pixmap.GetPixelRGB(0, 1, r, g, b);
    EXPECT_EQ(r, 3);
    EXPECT_EQ(g, 2);
    EXPECT_EQ(b, 1);
}

// A header whose colour table would run past the 1,132-byte header store is refused, and the
// pixmap keeps what it had.
TEST(PixmapPackedDibTest, OversizedHeadersAreRefusedAndChangeNothing) {
    struct Row {
        const char* what;
        uint32_t size;
        uint16_t bits;
        uint32_t clrUsed;
    };
    const Row rows[] = {
        {"24 bits, 300 colours", 40, 24, 300},  {"124-byte header, 256 colours", 124, 8, 0},
        {"header of 5,000 bytes", 5000, 24, 0}, {"2 bits", 40, 2, 0},
        {"17 colours at 4 bits", 40, 4, 17},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<uint8_t> dib(8192);
        gdi::BitmapInfoHeader h;
        h.size = row.size;
        h.width = 1;
        h.height = 1;
        h.planes = 1;
        h.bitCount = row.bits;
        h.clrUsed = row.clrUsed;
        std::memcpy(dib.data(), &h, sizeof h);
        WinPIPixmap pixmap(3, 2, 24);
        uint8_t* bits = pixmap.GetBits();
        EXPECT_KV_X(pixmap.SetFromDIB(dib.data(), nullptr, false), kDomainKV, 1);
        EXPECT_KV_X(pixmap.SetFromPackedDIB(dib.data()), kDomainKV, 1);
        EXPECT_KV_X(pixmap.ImportDIB(dib.data(), 0), kDomainKV, 1);
        EXPECT_KV_X(WinPIPixmap(dib.data(), nullptr, false), kDomainKV, 1);
        EXPECT_EQ(pixmap.GetWidth(), 3);
        EXPECT_EQ(pixmap.GetBits(), bits);
    }
    WinPIPixmap pixmap;
    EXPECT_FALSE(pixmap.SetFromDIBParts(nullptr, nullptr));
    EXPECT_KV_X(pixmap.SetFromDIBParts(nullptr, "x"), kDomainKV, 1);
}

TEST(PixmapPackedDibTest, AnImageSizeFieldLargerThanTheSectionCopiesOnlyTheSection) {
    gdi::BitmapInfoHeader h;
    InitBitmapInfoHeader(&h, 1, 1, 24);
    h.sizeImage = 64;
    std::vector<uint8_t> dib(40 + 64, 0x5A);
    std::memcpy(dib.data(), &h, sizeof h);
    WinPIPixmap pixmap;
    pixmap.SetFromPackedDIB(dib.data());
    EXPECT_EQ(pixmap.GetRowPointer(0)[3], 0x5A);
    // Exported, the field's 64 bytes follow the header: the section's 4, then zeros.
    std::vector<uint8_t> out(pixmap.ExportDIB(nullptr));
    ASSERT_EQ(out.size(), 104u);
    pixmap.ExportDIB(out.data());
    EXPECT_EQ(out[43], 0x5A);
    EXPECT_EQ(out[44], 0);
}

TEST(PixmapTest, NearestPaletteIndexSquared) {
    const uint8_t entries[] = {0, 0, 0, 0, 10, 10, 10, 200, 14, 10, 10, 0, 6, 10, 10, 0};
    const uint8_t colour[4] = {10, 10, 10, 0};
    EXPECT_EQ(NearestPaletteIndexSquared(colour, entries, 4, false), 1u);
    EXPECT_EQ(NearestPaletteIndexSquared(colour, entries, 4, true), 2u); // 14 and 6: the first
    EXPECT_EQ(NearestPaletteIndexSquared(colour, entries, 0, false), 0u);
}

// Counts the lock calls it gets.
class CountingPixmap : public WinPIPixmap {
public:
    explicit CountingPixmap(bool locked) : locked_(locked) {}
    void Lock() override { ++locks; }
    bool IsLocked() const override { return locked_; }
    void Unlock() override { ++unlocks; }
    int locks = 0;
    int unlocks = 0;

private:
    bool locked_;
};

TEST(PixmapTest, PixLockUnlocksOnlyWhatItLocked) {
    CountingPixmap open(false), held(true);
    {
        PixLock a(&open);
        PixLock b(&held);
        PixLock none(nullptr);
        EXPECT_EQ(open.locks, 1);
        EXPECT_EQ(held.locks, 0);
    }
    EXPECT_EQ(open.unlocks, 1);
    EXPECT_EQ(held.unlocks, 0);
    auto owned = std::make_unique<PixLock>(&open);
    owned.reset();
    EXPECT_EQ(open.unlocks, 2);
}

TEST(PixmapTest, InterfaceDefaults) {
    // A pixmap that implements only what it must answers the neutral values.
    struct Bare : LooseRowsPixmap {
        Bare() : LooseRowsPixmap(8, 1, {0, 0, 0, 0}) {}
    } bare;
    PIPixmap& base = bare;
    EXPECT_TRUE(base.Capability35());
    EXPECT_TRUE(base.Capability36());
    EXPECT_FALSE(base.Capability38());
    EXPECT_FALSE(base.PIPixmap::LoadBMP("x"));
    EXPECT_FALSE(base.PIPixmap::SaveBMP("x"));
    EXPECT_EQ(base.PIPixmap::ExportDIB(nullptr), 0u);
    EXPECT_EQ(base.PIPixmap::GetPixelFormat(), 0u);
    EXPECT_EQ(base.PIPixmap::GetPaletteSize(), 0u);
    EXPECT_EQ(base.PIPixmap::CreateScaledCopy(1, 1, 1), nullptr);
    EXPECT_FALSE(base.PIPixmap::CopyFrom(&bare));
}

} // namespace

#undef EXPECT_KV_X
