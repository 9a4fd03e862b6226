// Image records: creation over the formats, clearing by field, colour translation, the display header
// and the transfer onto a device context.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "outside/gdi/Gdi.h"
#include "video/bitmap/Zephrel.h"
#include "video/bitmap/tests/BitmapFrames.h"

namespace {

using bitmap_test::Image;

// Each byte is widened to 32 bits before its shift, because a top byte of 0x80 or more shifted by
// 24 as a plain int would reach the sign bit. Reading byte by byte also asks nothing of the
// alignment of the address.
uint32_t Le32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}
uint16_t Le16(const uint8_t* at) {
    return uint16_t(at[0] | at[1] << 8);
}

TEST(BitmapImage, RecordLayoutIsTwelveFieldsInOrder) {
    // Offsets as a caller that builds its own records lays them out on this platform.
    EXPECT_EQ(sizeof(bmp_image), 56u);
    // Pixels at 16 and bitmap_info at 24 leave eight bytes for the pointer between them, so these
    // numbers hold for a 64-bit build. Adding or reordering a field breaks every caller that fills
    // the record itself.
    EXPECT_EQ(offsetof(bmp_image, pixels), 16u);
    EXPECT_EQ(offsetof(bmp_image, bitmap_info), 24u);
    EXPECT_EQ(offsetof(bmp_image, fourcc), 32u);
    EXPECT_EQ(offsetof(bmp_image, format), 52u);
}

TEST(BitmapImage, CreateOverTheFormats) {
    // The stride is the row's bytes rounded up to a multiple of 16: 9 pixels of 2 bytes are 18, so
    // 32, while 3 pixels of 4 bytes are 12, so 16. The two low flag bits come back as field_flags,
    // and 0x8003 therefore reads as 3.
    struct Row {
        int32_t width, height, format, flags;
        int32_t stride, bytesPerPixel;
        uint32_t fourcc; // checked only where the format has one
        bool hasFourcc;
        int32_t fieldFlags, fieldMode;
    } rows[] = {
        {3, 2, 1, 0, 16, 4, 0x51424752, true, 0, 0},  // "RGBQ"
        {5, 1, 0, 0, 16, 2, 0x32595559, true, 0, 0},  // "YUY2"
        {9, 3, 2, 3, 32, 2, 0x57525750, true, 3, 2},  // "PWRW", both fields
        {17, 1, 6, 2, 32, 1, 0x38424752, true, 2, 1}, // "RGB8", one field
        {4, 1, 3, 0x8003, 16, 4, 0, false, 3, 2},     // foreign flag bits ignored
        {2, 2, 4, 0, 16, 4, 0, false, 0, 0},          {2, 2, 5, 0, 16, 4, 0, false, 0, 0},
        {0, 3, 1, 0, 0, 4, 0x51424752, true, 0, 0}, // width 0: stride 0
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        Image image(bmp_create(row.width, row.height, row.format, row.flags));
        // An assertion and not an expectation, since the checks below dereference the record.
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, row.width);
        EXPECT_EQ(image->height, row.height);
        EXPECT_EQ(image->stride, row.stride);
        EXPECT_EQ(image->bytes_per_pixel, row.bytesPerPixel);
        EXPECT_EQ(image->bits_per_pixel, 8 * row.bytesPerPixel);
        EXPECT_EQ(image->format, row.format);
        EXPECT_EQ(image->bitmap_info, nullptr);
        EXPECT_EQ(image->field_flags, row.fieldFlags);
        EXPECT_EQ(image->field_mode, row.fieldMode);
        if (row.hasFourcc) {
            EXPECT_EQ(image->fourcc, row.fourcc);
        }
        // Rows 16-byte aligned, after the record, inside the one allocation (ASan checks the last byte).
        const auto start = reinterpret_cast<uintptr_t>(image.get());
        const auto pixels = reinterpret_cast<uintptr_t>(image->pixels);
        // Together the three bounds allow one address only, the first multiple of 16 at or after
        // the record's end. A record that starts on such a multiple has its 56 bytes followed by 8
        // of padding, and its rows start at 64.
        EXPECT_EQ(pixels % 16, 0u);
        EXPECT_GE(pixels, start + sizeof(bmp_image));
        EXPECT_LT(pixels, start + sizeof(bmp_image) + 16);
        // The row of width 0 has no bytes at all, so the guard keeps the write from landing in
        // front of the rows.
        if (row.stride * row.height > 0) image->pixels[row.stride * row.height - 1] = 0xA5;
    }
}

TEST(BitmapImage, ZeroFilledCreationLeavesNoCodeForWeight8) {
    // Flag 4 is what makes fourcc, reserved and the row bytes readable here. One pixel of one byte
    // sits in a 16-byte row, so the loop below mostly checks padding.
    Image image(bmp_create(1, 1, 7, 4));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->stride, 16);
    EXPECT_EQ(image->fourcc, 0u);
    EXPECT_EQ(image->reserved, 0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(image->pixels[i], 0) << i;
}

TEST(BitmapImage, RefusesFormatsOutsideTheTable) {
    // Formats 0 to 7 exist, and -1 and 8 are the nearest values on either side.
    for (int32_t format : {-1, 8, 0x7FFFFFFF}) EXPECT_EQ(bmp_create(4, 4, format, 4), nullptr) << format;
    EXPECT_EQ(bmp_create(-1, 4, 1, 0), nullptr);
    // This size overflows 32 bits in the stride as well as in the total, so it has to be refused
    // before any memory is asked for. The destroy call after it has no expectation: returning from
    // a null image is the check.
    EXPECT_EQ(bmp_create(0x7FFFFFFF, 0x7FFFFFFF, 1, 0), nullptr);
    bmp_destroy(nullptr);
}

TEST(BitmapImage, PointerAddressesPixels) {
    Image image(bmp_create(5, 3, 0, 0));
    // Five pixels of 2 bytes are 10 bytes, padded to a stride of 16, so pixel (3, 2) lies 6 + 32 =
    // 38 bytes in.
    EXPECT_EQ(bmp_pointer(image.get(), 3, 2), image->pixels + 3 * 2 + 2 * 16);
}

TEST(BitmapImage, ClearTakesTheFieldRowsWithTheirPadding) {
    // The expected rows follow from two independent bits: bit 0 starts at row 1 instead of row 0,
    // and bit 1 steps by two rows instead of one. Flags 3 give rows 1 and 3, flags 1 give rows 1
    // to 4, and other bits change nothing.
    struct Row {
        int32_t flags;
        std::vector<int> cleared;
    } rows[] = {
        {3, {1, 3}}, {2, {0, 2, 4}}, {1, {1, 2, 3, 4}}, {0, {0, 1, 2, 3, 4}}, {0x8000, {0, 1, 2, 3, 4}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.flags);
        Image image(bmp_create(3, 5, 0, 0)); // 6 bytes a row, 10 of padding
        // A non-zero fill lets a row that was left alone be told from a cleared one, padding
        // included.
        std::memset(image->pixels, 0xEE, 5 * 16);
        bmp_clear(image.get(), row.flags);
        for (int y = 0; y < 5; ++y) {
            const bool cleared = std::find(row.cleared.begin(), row.cleared.end(), y) != row.cleared.end();
            for (int x = 0; x < 16; ++x)
                EXPECT_EQ(image->pixels[16 * y + x], cleared ? 0 : 0xEE) << y << "," << x;
        }
    }
}

TEST(BitmapImage, TranslateColourSwapsRedAndBlue) {
    EXPECT_EQ(bmp_translate_color(nullptr, 0x00112233), 0x00332211u);
    // The top byte does not survive the swap: 0xAA is expected to come back as zero.
    EXPECT_EQ(bmp_translate_color(nullptr, 0xAA112233), 0x00332211u);
}

TEST(BitmapImage, HeaderDescribesThePaddedTopDownRows) {
    // biWidth is the stride counted in pixels, not the image's width. Five YUY2 pixels take a
    // 16-byte row, which is 8 pixels, and 20 palette pixels take 32. Only format 6 announces 256
    // colours; format 7 is also 8 bits deep but announces none.
    struct Row {
        int32_t width, height, format;
        uint32_t biWidth;
        uint16_t bitCount;
        uint32_t clrUsed;
    } rows[] = {{5, 3, 0, 8, 16, 0},
                {3, 2, 1, 4, 32, 0},
                {9, 1, 2, 16, 16, 0},
                {20, 4, 6, 32, 8, 256},
                {1, 7, 7, 16, 8, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        Image image(bmp_create(row.width, row.height, row.format, 0));
        const uint8_t* header = bmp_set_palette(image.get(), 0, 0);
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header, image->bitmap_info);
        EXPECT_EQ(Le32(header + 0), 40u);
        EXPECT_EQ(Le32(header + 4), row.biWidth);
        // A negative height is how a device-independent bitmap says that its first row is the top
        // one.
        EXPECT_EQ(int32_t(Le32(header + 8)), -row.height);
        EXPECT_EQ(Le16(header + 12), 1);
        EXPECT_EQ(Le16(header + 14), row.bitCount);
        // The colour count at offset 32 is left out of this list because it depends on the format
        // and is checked on its own.
        for (int at : {16, 20, 24, 28, 36}) EXPECT_EQ(Le32(header + at), 0u) << at;
        EXPECT_EQ(Le32(header + 32), row.clrUsed);
    }
}

TEST(BitmapImage, PaletteEntriesAreStoredAsRgb) {
    Image image(bmp_create(4, 1, 6, 0));
    ASSERT_NE(bmp_set_palette(image.get(), 0, 0x00102030), nullptr);
    // The later calls must hand back the header made by the first one. A new header for each call
    // would lose the entries stored before, which is why all three are read only at the end.
    EXPECT_EQ(bmp_set_palette(image.get(), 255, 0x00FFEEDD), image->bitmap_info);
    EXPECT_EQ(bmp_set_palette(image.get(), 7, 0x00010203), image->bitmap_info);
    // Entries of 4 bytes follow the 40-byte header, so entry 255 occupies bytes 1060 to 1063.
    const uint8_t* entries = image->bitmap_info + 40;
    EXPECT_EQ(Le32(entries), 0x00102030u);
    EXPECT_EQ(Le32(entries + 4 * 7), 0x00010203u);
    EXPECT_EQ(Le32(entries + 4 * 255), 0x00FFEEDDu);
}

TEST(BitmapImage, PaletteCallsWithoutRoomStoreNothing) {
    // A header without entries (not a palette image), and indexes beyond the 256 entries: both would
    // land past the header (AddressSanitizer would stop the test).
    Image rgb(bmp_create(4, 1, 1, 0));
    const uint8_t* header = bmp_set_palette(rgb.get(), 3, 0x00FFFFFF);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(Le32(header + 32), 0u);
    Image indexed(bmp_create(4, 1, 6, 4));
    // The index 0x40000000 times 4 wraps to 0 in 32 bits, so a bound tested on the byte offset
    // would let it through. The header is still returned for a refused index.
    for (int32_t index : {-1, 256, 0x40000000}) EXPECT_NE(bmp_set_palette(indexed.get(), index, 1), nullptr);
}

TEST(BitmapImage, DisplayPassesTheWholeImageToTheTransfer) {
    Image image(bmp_create(3, 2, 1, 4));
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    gdi::RecordBlitsForTesting(true);
    // The destination extent of 7 by 8 is larger than the 3 by 2 image and must be passed on
    // unchanged. The source row, 1, is expected as the start scan, with ySrc at 0 and the full
    // image height as the line count.
    bmp_display(dc, 5, 6, 7, 8, image.get(), 2, 1);
    gdi::BlitCall call;
    ASSERT_TRUE(gdi::RecordedBlit(0, &call));
    // Recording is process-wide state, so it is switched off once the call is read and does not
    // carry over into the next test.
    gdi::RecordBlitsForTesting(false);
    EXPECT_EQ(call.kind, gdi::BlitKind::SetDIBitsToDevice);
    EXPECT_EQ(call.dest, dc);
    EXPECT_EQ(call.xDest, 5);
    EXPECT_EQ(call.yDest, 6);
    EXPECT_EQ(call.destWidth, 7);
    EXPECT_EQ(call.destHeight, 8);
    EXPECT_EQ(call.xSrc, 2);
    EXPECT_EQ(call.ySrc, 0);
    EXPECT_EQ(call.startScan, 1u);
    EXPECT_EQ(call.lines, 2u);
    EXPECT_EQ(call.usage, gdi::kDibRgbColors);
    // No palette call was made on this image, so the header must come from the display call
    // itself.
    EXPECT_NE(image->bitmap_info, nullptr);
    gdi::DeleteDC(dc);
}

TEST(BitmapImage, ColourImageLandsTopDownInAMemoryDc) {
    Image image(bmp_create(3, 2, 1, 4));
    // Pixel (x, y) holds blue 16x + y, green 0x40 + y, red 0x80 + x.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            uint8_t* p = bmp_pointer(image.get(), x, y);
            p[0] = uint8_t(16 * x + y), p[1] = uint8_t(0x40 + y), p[2] = uint8_t(0x80 + x);
        }
    // The section is 3 pixels wide with rows of 12 bytes, while the image's rows are 16 bytes
    // long. A transfer that mixed up the two strides would shift the second row.
    gdi::BitmapInfoHeader header;
    header.size = 40;
    header.width = 3;
    header.height = -2;
    header.planes = 1;
    header.bitCount = 32;
    void* bits = nullptr;
    gdi::HBITMAP section = gdi::CreateDIBSection(nullptr, &header, gdi::kDibRgbColors, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    gdi::HGDIOBJ old = gdi::SelectObject(dc, section);
    // The return value is the number of rows transferred. GetPixel, used below, puts red in the
    // low byte, the reverse of the stored order: pixel (2, 1) holds blue 0x21, green 0x41 and red
    // 0x82 and reads as 0x00214182.
    EXPECT_EQ(bmp_display(dc, 0, 0, 3, 2, image.get(), 0, 0), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(gdi::GetPixel(dc, x, y),
                      uint32_t(0x80 + x) | uint32_t(0x40 + y) << 8 | uint32_t(16 * x + y) << 16)
                << x << "," << y;
    // The old bitmap goes back first, because GDI does not delete a bitmap that is still selected
    // into a device context.
    gdi::SelectObject(dc, old);
    gdi::DeleteDC(dc);
    gdi::DeleteObject(section);
}

} // namespace
