// Tests of BMP files: the bytes written, round trips at every depth and row order, and the files and packed
// DIBs that reading refuses; a failed save leaves no file.
#include "dvd/platform/streams/pixmaps/BmpFile.h"

#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/platform/streams/pixmaps/GdiPlusPixmap.h"
#include "dvd/platform/streams/pixmaps/PackedDib.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/platform/streams/pixmaps/PixmapUtilities.h"
#include "dvd/platform/streams/pixmaps/tests/BmpTestFiles.h"
#include "dvd/tree/diagnostics/KV_X.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using bmptest::BmpFolder;

// A keyed store holding one block under key 1.
class OneBlockStore : public PixmapBlockStore {
public:
    explicit OneBlockStore(std::vector<uint8_t> bytes) : block_(std::make_shared<PixmapBlock>()) {
        block_->size = uint32_t(bytes.size());
        block_->buffer = std::make_unique<uint8_t[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), block_->buffer.get());
    }
    void Put(uint32_t, SharedPixmapBlock) override {}
    SharedPixmapBlock Get(uint32_t key) override { return key == 1 ? block_ : nullptr; }

private:
    SharedPixmapBlock block_;
};

void PutLE16(std::vector<uint8_t>& bytes, uint16_t v) {
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
}
void PutLE32(std::vector<uint8_t>& bytes, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
}

// The file of a 2 x 2, 8-bit picture written from the file format's table: "BM", the file size,
// two reserved words, the bits offset, then the 40-byte header field by field, then the table
// and the pixels.
std::vector<uint8_t> FileBytes(uint32_t fileSize, uint32_t bitsOffset, uint32_t headerSize, int32_t width,
                               int32_t height, uint16_t bits, uint32_t clrUsed, uint32_t sizeImage,
                               size_t bodyBytes, const char* signature = "BM") {
    std::vector<uint8_t> file = {uint8_t(signature[0]), uint8_t(signature[1])};
    PutLE32(file, fileSize);
    PutLE16(file, 0);
    PutLE16(file, 0);
    PutLE32(file, bitsOffset);
    PutLE32(file, headerSize);
    PutLE32(file, uint32_t(width));
    PutLE32(file, uint32_t(height));
    PutLE16(file, 1);
    PutLE16(file, bits);
    PutLE32(file, 0);
    PutLE32(file, sizeImage);
    PutLE32(file, 2835);
    PutLE32(file, 2835);
    PutLE32(file, clrUsed);
    PutLE32(file, 0);
    file.resize(file.size() + (headerSize > 40 ? headerSize - 40 : 0) + bodyBytes, 0);
    return file;
}

TEST_F(BmpFolder, SaveWritesTheFileHeaderAndTheDibFieldByField) {
    WinPIPixmap pixmap(2, 2, 8);
    pixmap.SetPaletteEntry(1, 10, 20, 30);
    pixmap.SetPixelIndex(0, 1, 1);
    ASSERT_TRUE(pixmap.SaveBMP("P:\\pic.bmp"));
    const std::vector<uint8_t> file = ReadHost("pic.bmp");
    // 14 + header 40 + table 1,024 + pixels 8; the bits start at 14 + 40 + 1,024.
    std::vector<uint8_t> expected = FileBytes(1086, 1078, 40, 2, 2, 8, 0, 8, 1024 + 8);
    expected[14 + 40 + 4] = 30; // entry 1: blue, green, red
    expected[14 + 40 + 5] = 20;
    expected[14 + 40 + 6] = 10;
    expected[1078 + 1] = 1; // row 0, column 1
    EXPECT_EQ(file, expected);
}

TEST_F(BmpFolder, EveryDepthAndRowOrderRoundTripsBitExact) {
    for (int32_t depth : {1, 4, 8, 16, 24, 32}) {
        for (int32_t height : {3, -3}) {
            SCOPED_TRACE(::testing::Message() << "depth " << depth << " height " << height);
            WinPIPixmap pixmap(5, height, depth);
            bmptest::FillPattern(pixmap);
            ASSERT_TRUE(pixmap.SaveBMP("P:\\round.bmp"));
            WinPIPixmap loaded;
            ASSERT_TRUE(loaded.LoadBMP("P:\\round.bmp"));
            std::vector<uint8_t> before(pixmap.ExportDIB(nullptr)), after(loaded.ExportDIB(nullptr));
            pixmap.ExportDIB(before.data());
            loaded.ExportDIB(after.data());
            EXPECT_EQ(after, before);
            EXPECT_EQ(loaded.IsTopDown(), height < 0);
        }
    }
}

TEST_F(BmpFolder, MasksAndCoreHeadersAreReadFieldByField) {
    // 16 bits with masks behind the 40-byte header: the masks come out as 32-bit values.
    std::vector<uint8_t> file = FileBytes(14 + 40 + 12 + 4, 14 + 52, 40, 1, 1, 16, 0, 0, 0);
    file[14 + 16] = 3; // compression: bit fields
    PutLE32(file, 0xF800);
    PutLE32(file, 0x07E0);
    PutLE32(file, 0x001F);
    PutLE32(file, 0x0000F800); // one red pixel and padding
    WriteHost("masks.bmp", file);
    const std::vector<uint8_t> dib = LoadBMPFile("P:\\masks.bmp");
    ASSERT_EQ(dib.size(), 40u + 12u + 4u);
    uint32_t masks[3];
    std::memcpy(masks, dib.data() + 40, 12);
    EXPECT_EQ(masks[0], 0xF800u);
    EXPECT_EQ(masks[1], 0x07E0u);
    EXPECT_EQ(masks[2], 0x001Fu);

    // A core header: 12 bytes, 3-byte table entries.
    const std::vector<uint8_t> core = {'B', 'M', 36, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0, 0, 12,   0, 0, 0,
                                       2,   0,   1,  0, 1, 0, 1, 0, 0, 0, 0,  1, 2, 3, 0x40, 0, 0, 0};
    WriteHost("core.bmp", core);
    WinPIPixmap pixmap;
    ASSERT_TRUE(pixmap.LoadBMP("P:\\core.bmp"));
    uint8_t r, g, b;
    pixmap.GetPixelRGB(0, 1, r, g, b);
    EXPECT_EQ(r, 3);
    EXPECT_EQ(b, 1);
}

// Files that reading refuses; the pixmap asked to load one keeps what it had.
TEST_F(BmpFolder, ReadingRefusesBadFiles) {
    const std::vector<uint8_t> good = FileBytes(1086, 1078, 40, 2, 2, 8, 0, 0, 1024 + 8);
    struct Row {
        const char* what;
        std::vector<uint8_t> file;
        bool dibRefused = true; // false where only the file header is wrong
    };
    std::vector<Row> rows = {
        {"wrong signature", FileBytes(1086, 1078, 40, 2, 2, 8, 0, 0, 1024 + 8, "MB"), false},
        {"shorter than its stated size", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"shorter than the file header", std::vector<uint8_t>(good.begin(), good.begin() + 13)},
        {"stated size below 14 + header", FileBytes(14 + 39, 1078, 40, 2, 2, 8, 0, 0, 1024 + 8), false},
        {"stated size below the pixels", FileBytes(1085, 1078, 40, 2, 2, 8, 0, 0, 1024 + 8), false},
        {"bit count 2", FileBytes(14 + 40 + 16 + 8, 0, 40, 2, 2, 2, 0, 0, 16 + 8)},
        {"bit count 0", FileBytes(14 + 40 + 8, 0, 40, 2, 2, 0, 0, 0, 8)},
        {"bit count 48", FileBytes(14 + 40 + 32, 0, 40, 2, 2, 48, 0, 0, 32)},
        {"colours-used above 1 << bits", FileBytes(14 + 40 + 12 + 8, 0, 40, 2, 2, 1, 3, 0, 12 + 8)},
        {"header and table beyond the header store",
         FileBytes(14 + 124 + 1024 + 8, 0, 124, 2, 2, 8, 0, 0, 1024 + 8)},
        {"header size 20", FileBytes(200, 0, 20, 2, 2, 24, 0, 0, 200)},
        {"header size beyond the header store", FileBytes(14 + 4000, 0, 4000, 2, 2, 24, 0, 0, 16)},
        {"image size field beyond the file", FileBytes(14 + 40 + 16, 0, 40, 2, 2, 24, 0, 17, 16)},
        {"image size field below the rows", FileBytes(14 + 40 + 1, 0, 40, 1000, 1000, 24, 0, 1, 1)},
        {"image size field one byte short", FileBytes(14 + 40 + 16, 0, 40, 2, 2, 24, 0, 15, 16)},
        {"image over 32 bits", FileBytes(14 + 40 + 16, 0, 40, 70000, 70000, 32, 0, 16, 16)},
        {"stated size of 4 GiB in a small file", FileBytes(0xFFFFFFFF, 0, 40, 2, 2, 24, 0, 0, 16), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        WriteHost("bad.bmp", row.file);
        EXPECT_TRUE(LoadBMPFile("P:\\bad.bmp").empty());
        MemoryStream stream(row.file);
        EXPECT_TRUE(ReadBMP(stream).empty());
        WinPIPixmap pixmap(4, 4, 24);
        EXPECT_FALSE(pixmap.LoadBMP("P:\\bad.bmp"));
        EXPECT_EQ(pixmap.GetWidth(), 4);
        WinGDIPIPixmap gdiPlus(4, 4, 24, nullptr, false);
        EXPECT_FALSE(gdiPlus.LoadBMP("P:\\bad.bmp"));
        EXPECT_EQ(gdiPlus.GetWidth(), 4);
        // The packed DIB behind the file header, from a keyed store, into either flavour.
        if (row.dibRefused && row.file.size() > 14 + 4) {
            OneBlockStore store(std::vector<uint8_t>(row.file.begin() + 14, row.file.end()));
            WinPIPixmapUtils utils;
            for (WinPIPixmap* target :
                 {static_cast<WinPIPixmap*>(&pixmap), static_cast<WinPIPixmap*>(&gdiPlus)}) {
                try {
                    utils.LoadDIB(&store, 1, target);
                    ADD_FAILURE() << "LoadDIB took the block";
                } catch (const KV_X& error) {
                    EXPECT_EQ(error.GetDomain(), kDomainKV);
                    EXPECT_EQ(error.GetError(), 1);
                }
                EXPECT_EQ(target->GetWidth(), 4);
            }
        }
    }
    WriteHost("good.bmp", good);
    EXPECT_EQ(LoadBMPFile("P:\\good.bmp").size(), 1072u);
    WinGDIPIPixmap gdiPlus;
    EXPECT_TRUE(gdiPlus.LoadBMP("P:\\good.bmp"));
    // An image-size field at or above the rows is taken.
    WriteHost("larger.bmp", FileBytes(14 + 40 + 20, 0, 40, 2, 2, 24, 0, 20, 20));
    EXPECT_EQ(LoadBMPFile("P:\\larger.bmp").size(), 60u);
    EXPECT_TRUE(LoadBMPFile("P:\\missing.bmp").empty());
    EXPECT_TRUE(LoadBMPFile(nullptr).empty());
}

TEST_F(BmpFolder, AFailedSaveLeavesNoFile) {
    WinPIPixmap pixmap(64, 64, 24); // 12,342 bytes of file
    win32::DriveConfig small = Config();
    small.capacityBytes = 4096;
    ASSERT_TRUE(win32::MapDrive('P', small));
    EXPECT_FALSE(pixmap.SaveBMP("P:\\full.bmp"));
    EXPECT_FALSE(std::filesystem::exists(Host() / "full.bmp"));
    // A packed DIB that is refused creates no file at all.
    std::vector<uint8_t> dib(40);
    gdi::BitmapInfoHeader h;
    InitBitmapInfoHeader(&h, 1, 1, 24);
    h.bitCount = 2;
    std::memcpy(dib.data(), &h, sizeof h);
    EXPECT_FALSE(SaveBMPFile(dib.data(), "P:\\refused.bmp"));
    EXPECT_FALSE(std::filesystem::exists(Host() / "refused.bmp"));
    EXPECT_FALSE(SaveBMPFile(dib.data(), nullptr));
    EXPECT_FALSE(WinPIPixmap().SaveBMP("P:\\empty.bmp"));
    EXPECT_FALSE(std::filesystem::exists(Host() / "empty.bmp"));
    EXPECT_FALSE(pixmap.SaveBMP("Q:\\nodrive.bmp"));
}

TEST(BmpStreamTest, WritesThroughTheStreamAndStopsAtAFailedWrite) {
    WinPIPixmap pixmap(3, 1, 24);
    pixmap.SetPixelRGB(0, 2, 1, 2, 3);
    std::vector<uint8_t> dib(pixmap.ExportDIB(nullptr));
    pixmap.ExportDIB(dib.data());
    MemoryStream stream;
    ASSERT_TRUE(WriteBMP(dib.data(), stream));
    ASSERT_EQ(stream.Data().size(), 14u + 40u + 12u);
    EXPECT_EQ(stream.Data()[14 + 40 + 6], 3); // blue of column 2
    MemoryStream readBack(stream.Data());
    EXPECT_EQ(ReadBMP(readBack), dib);

    MemoryStream failing;
    failing.FailWritesAt(20, kStreamFailed);
    EXPECT_FALSE(WriteBMP(dib.data(), failing));
    MemoryStream reads(stream.Data());
    reads.FailReadsAt(30, kStreamFailed);
    EXPECT_TRUE(ReadBMP(reads).empty());
}

// Packed DIBs of each header kind (core with 3-byte table entries, 40 bytes with masks, 40 bytes with a
// table, 40 bytes plain, a 108-byte header) are written as the file format lays them out: "BM", the
// file size, two reserved words, the offset of the pixels, then the header, masks, table and pixels
// as they stand in memory (little-endian fields on this machine). A stream that refuses any byte,
// on either side of the header's end, fails the write.
TEST(BmpStreamTest, EveryHeaderKindIsWrittenWholeAndAnyRefusedByteFailsTheWrite) {
    struct HeaderCase {
        const char* name;
        uint32_t headerSize;
        uint16_t bits;
        uint32_t compression;
        int32_t width, height;
        uint32_t maskBytes, tableBytes;
    };
    const HeaderCase cases[] = {
        {"core, 1 bit", 12, 1, gdi::kBiRgb, 9, 2, 0, 2 * 3},
        {"40 bytes, 16 bits with masks", 40, 16, gdi::kBiBitFields, 3, -2, 12, 0},
        {"40 bytes, 4 bits with a table", 40, 4, gdi::kBiRgb, 3, 3, 0, 16 * 4},
        {"40 bytes, 24 bits", 40, 24, gdi::kBiRgb, 5, 3, 0, 0},
        {"108 bytes, 32 bits", 108, 32, gdi::kBiRgb, 2, 2, 0, 0},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> dib;
        const uint32_t rowBytes = (uint32_t(c.width) * c.bits + 31) / 32 * 4;
        const uint32_t pixelBytes = rowBytes * uint32_t(std::abs(c.height));
        if (c.headerSize == 12) {
            PutLE32(dib, 12);
            PutLE16(dib, uint16_t(c.width));
            PutLE16(dib, uint16_t(c.height));
            PutLE16(dib, 1);
            PutLE16(dib, c.bits);
        } else {
            PutLE32(dib, c.headerSize);
            PutLE32(dib, uint32_t(c.width));
            PutLE32(dib, uint32_t(c.height));
            PutLE16(dib, 1);
            PutLE16(dib, c.bits);
            PutLE32(dib, c.compression);
            PutLE32(dib, pixelBytes);
            PutLE32(dib, 2835);
            PutLE32(dib, 2835);
            PutLE32(dib, 0);
            PutLE32(dib, 0);
            while (dib.size() < c.headerSize) dib.push_back(uint8_t(dib.size()));
        }
        if (c.maskBytes != 0) {
            PutLE32(dib, 0xF800);
            PutLE32(dib, 0x07E0);
            PutLE32(dib, 0x001F);
        }
        const size_t bitsOffset = dib.size() + c.tableBytes;
        for (uint32_t i = 0; i < c.tableBytes + pixelBytes; ++i) dib.push_back(uint8_t(i * 29 + 5));

        std::vector<uint8_t> expected = {'B', 'M'};
        PutLE32(expected, uint32_t(14 + dib.size()));
        PutLE32(expected, 0);
        PutLE32(expected, uint32_t(14 + bitsOffset));
        expected.insert(expected.end(), dib.begin(), dib.end());
        MemoryStream stream;
        ASSERT_TRUE(WriteBMP(dib.data(), stream));
        EXPECT_EQ(stream.Data(), expected);

        const size_t headerEnd = 14 + c.headerSize + c.maskBytes;
        for (const size_t limit : {size_t(0), headerEnd - 1, headerEnd, headerEnd + 1, expected.size() - 1}) {
            MemoryStream failing;
            failing.FailWritesAt(int64_t(limit), kStreamFailed);
            EXPECT_FALSE(WriteBMP(dib.data(), failing)) << "refused from byte " << limit;
        }
    }
}

} // namespace
