// Tests of surfaces: strides, row order and storage modes of Create, the format tables, and the GDI
// and GDI+ views of a surface's memory.
#include "dvd/platform/streams/pixmaps/Surfaces.h"

#include "dvd/platform/streams/pixmaps/tests/PixmapTestSupport.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/dshow/MediaType.h"
#include "outside/gdi/Gdi.h"
#include "outside/gdiplus/Bitmap.h"
#include "outside/gdiplus/Graphics.h"
#include "outside/quicktime/Movies.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

namespace {

using pixmaptest::Thrown;
using TesmarSurface::BaseSurface;
using TesmarSurface::kSurfaceAdopt;
using TesmarSurface::kSurfaceCopy;
using TesmarSurface::kSurfaceNew;
using TesmarSurface::kSurfaceWrap;
using TesmarSurface::WinSurface;

// Checks how a surface lays out, owns and shares its pixel memory. Create turns a width, height,
// format and optional stride into a padded row layout, and the storage mode decides whether the
// memory is new, copied, adopted or wrapped. The sign of the stride carries the row order: when it
// is negative, row 0 lies at the end of the block. The format tests run one table in both
// directions, and the fixture tests look at the same memory through GDI+, GDI and QuickTime
// objects, which are acquired, released and dropped along with the storage.
constexpr SurfaceFormat kBgr24 = static_cast<SurfaceFormat>(0x04011800);

// Bytes 0, 1, 2, ... of a given length.
std::vector<uint8_t> Counting(size_t length) {
    // The values wrap after 255. The tests ask for at most 48 bytes, so each byte equals its own
    // offset and a row copied from the wrong place is noticed.
    std::vector<uint8_t> bytes(length);
    std::iota(bytes.begin(), bytes.end(), uint8_t{0});
    return bytes;
}

TEST(SurfaceCreate, StrideIsTheRowRoundedUpToFourBytes) {
    BaseSurface surface;
    // Three 24-bit pixels take 9 bytes, which round up to 12, and two rows make 24. With a stride
    // of 0 the negative height does not turn the rows around: the surface is top-down and reports
    // a height of 2.
    surface.Create(3, -2, kBgr24, nullptr, 0, kSurfaceNew);
    EXPECT_EQ(surface.GetStride(), 12);
    EXPECT_EQ(surface.GetHeight(), 2);
    EXPECT_EQ(surface.GetWidth(), 3);
    EXPECT_EQ(surface.GetBitsPerPixel(), 24);
    EXPECT_EQ(surface.GetBufferSize(), 24u);
    EXPECT_TRUE(surface.IsTopDown());
    EXPECT_EQ(surface.GetRowPointer(0), surface.GetBufferStart());
}

TEST(SurfaceCreate, APositiveStrideWithANegativeHeightRunsUpward) {
    BaseSurface surface;
    // The given 10 rounds up to 12, and the negative height then flips its sign to -12. Four rows
    // take 48 bytes, so row 0 starts at 3 * 12 = 36 and row 3 at 0.
    surface.Create(3, -4, kBgr24, nullptr, 10, kSurfaceNew);
    EXPECT_EQ(surface.GetStride(), -12);
    EXPECT_FALSE(surface.IsTopDown());
    EXPECT_EQ(surface.GetBufferSize(), 48u);
    // Row 0 is the last row of the 48-byte block.
    EXPECT_EQ(surface.GetRowPointer(0), surface.GetBufferStart() + 36);
    EXPECT_EQ(surface.GetRowPointer(3), surface.GetBufferStart());
}

TEST(SurfaceCreate, ModeTwoWithAnotherStrideCopiesAndFreesTheBlock) {
    uint8_t* block = TesmarSurface::AllocateSurfaceBlock(40);
    const std::vector<uint8_t> rows = Counting(40);
    std::memcpy(block, rows.data(), 40);
    // The address is kept as a number because the block is gone after the constructor and its
    // pointer may no longer be used. The copy needs both blocks alive at once, so their addresses
    // must differ.
    const auto given = reinterpret_cast<uintptr_t>(block);
    BaseSurface surface(3, 4, kBgr24, block, 10, kSurfaceAdopt); // the block is freed: ASan sees to a leak
    EXPECT_EQ(surface.GetStride(), 12);
    EXPECT_NE(reinterpret_cast<uintptr_t>(surface.GetBufferStart()), given);
    for (int32_t row = 0; row < 4; ++row) {
        // Source rows lie 10 bytes apart and surface rows 12. Only the 9 pixel bytes are compared;
        // nothing is claimed about the padding.
        EXPECT_EQ(std::memcmp(surface.GetRowPointer(row), rows.data() + 10 * row, 9), 0) << row;
    }
}

TEST(SurfaceCreate, ModeTwoWithTheExactStrideAdoptsTheBlock) {
    uint8_t* block = TesmarSurface::AllocateSurfaceBlock(24);
    // The given stride of 12 equals the computed one, so the pointer itself is kept. From here on
    // the surface owns the block, and the test must not free it.
    BaseSurface surface(3, 2, kBgr24, block, 12, kSurfaceAdopt);
    EXPECT_EQ(surface.GetBufferStart(), block);
}

TEST(SurfaceCreate, ModeTwoWithoutAStrideCopies) {
    uint8_t* block = TesmarSurface::AllocateSurfaceBlock(18);
    const std::vector<uint8_t> rows = Counting(18);
    std::memcpy(block, rows.data(), 18);
    const auto given = reinterpret_cast<uintptr_t>(block);
    // A stride of 0 means packed rows, here two of 9 bytes. Since the surface needs rows 12 bytes
    // apart, even adoption has to copy, and row 1 comes from source offset 9.
    BaseSurface surface(3, 2, kBgr24, block, 0, kSurfaceAdopt);
    EXPECT_NE(reinterpret_cast<uintptr_t>(surface.GetBufferStart()), given);
    EXPECT_EQ(std::memcmp(surface.GetRowPointer(1), rows.data() + 9, 9), 0);
}

// Without a stride the given rows are packed: each surface row comes from its own source row
// (not every one from row 0).
TEST(SurfaceCreate, CopyWithoutAStrideStepsByThePackedRow) {
    std::vector<uint8_t> rows = Counting(27);
    BaseSurface surface(3, 3, kBgr24, rows.data(), 0, kSurfaceCopy);
    EXPECT_EQ(surface.GetStride(), 12);
    for (int32_t row = 0; row < 3; ++row) {
        // Row 2, for example, holds the values 18 to 26 and is stored at offset 24 of the surface.
        EXPECT_EQ(std::memcmp(surface.GetRowPointer(row), rows.data() + 9 * row, 9), 0) << row;
    }
}

TEST(SurfaceCreate, CopyWithTheStoredStrideCopiesTheWholeBlock) {
    std::vector<uint8_t> rows = Counting(48);
    // The pointer names the start of the block, not row 0, even though the stride is negative. The
    // stride matches the stored one, so all 48 bytes keep their order in memory, padding included.
    BaseSurface surface(3, -4, kBgr24, rows.data(), -12, kSurfaceCopy);
    EXPECT_NE(surface.GetBufferStart(), rows.data());
    EXPECT_EQ(std::memcmp(surface.GetBufferStart(), rows.data(), 48), 0);
    EXPECT_EQ(surface.GetRowPointer(0), surface.GetBufferStart() + 36);
}

TEST(SurfaceCreate, WrappingNeedsTheExactStride) {
    std::vector<uint8_t> rows(48);
    // Wrapping cannot move rows, so 10 is refused where 12 is needed. So is 0, which the copying
    // and adopting modes accept as packed rows.
    for (int32_t stride : {10, 0}) {
        BaseSurface surface;
        const KV_X error = Thrown([&] { surface.Create(3, 4, kBgr24, rows.data(), stride, kSurfaceWrap); });
        EXPECT_EQ(error.GetError(), -55001) << stride;
        EXPECT_EQ(error.GetDomain(), FourCharCode("TMer"));
        EXPECT_STREQ(error.what(), "Unimplemented Functionality in TesmarSurfaces");
        EXPECT_EQ(surface.GetBufferStart(), nullptr);
    }
    BaseSurface wrapped(3, 4, kBgr24, rows.data(), 12, kSurfaceWrap);
    EXPECT_EQ(wrapped.GetRowPointer(0), rows.data());
    // The sign need not match: a stride of 12 with a negative height is accepted as exact and
    // becomes an upward surface over the same bytes. The vector is declared first and so outlives
    // both wrapping surfaces.
    BaseSurface upward(3, -4, kBgr24, rows.data(), 12, kSurfaceWrap);
    EXPECT_EQ(upward.GetRowPointer(0), rows.data() + 36);
}

TEST(SurfaceCreate, FormatsBelowEightBitsWithoutAStrideGetNoStorage) {
    // The format argument 4 is a plain bit depth, and Create stores the full format word for it.
    // No stride is derived for such a depth, which leaves both the stride and the size at 0.
    BaseSurface surface(16, 4, 4, nullptr, 0, kSurfaceNew);
    EXPECT_EQ(surface.GetFormat(), static_cast<SurfaceFormat>(0x01040400));
    EXPECT_EQ(surface.GetStride(), 0);
    EXPECT_EQ(surface.GetBufferSize(), 0u);
    EXPECT_EQ(surface.GetBufferStart(), nullptr);
    // An adopted block is the surface's even when it makes no storage (ASan sees to a leak).
    BaseSurface adopting(16, 4, 4, TesmarSurface::AllocateSurfaceBlock(32), 0, kSurfaceAdopt);
    EXPECT_EQ(adopting.GetBufferStart(), nullptr);
}

TEST(SurfaceCreate, ModesAboveThreeMakeNoStorage) {
    // The layout is still worked out, so a stride other than 0 is no proof that there is memory
    // behind it.
    BaseSurface surface(3, 2, kBgr24, nullptr, 0, 4);
    EXPECT_EQ(surface.GetStride(), 12);
    EXPECT_EQ(surface.GetBufferStart(), nullptr);
}

TEST(SurfaceCreate, SizesBeyondThirtyTwoBitsAreRefused) {
    const struct {
        int32_t width;
        int32_t height;
        int32_t stride;
    } rows[] = {
        {70000, 70000, 0},  // 19.6 GB
        {0x20000000, 1, 0}, // a stride beyond 32 bits
        {-1, 4, 0},         // a negative width
        {16, INT32_MIN, 0}, // a height without a positive counterpart
        {1, 3, INT32_MAX},  // the stride rounds past 32 bits
        {3, 2, 8},          // 12-byte rows 8 apart
        {3, 2, -11},        // the same upward
    };
    // Pixels take 4 bytes here, so a width of 0x20000000 needs 0x80000000 bytes a row, one more
    // than a signed 32-bit number holds. The strides 8 and -11 are too short for a 12-byte row; 11
    // is refused although rounding it up would give 12.
    for (const auto& row : rows) {
        // The surface owns storage before the failing call. The null buffer and zero size
        // afterwards show that a refused Create leaves it empty and does not keep the old picture.
        BaseSurface surface(3, 2, kBgr24, nullptr, 0, kSurfaceNew);
        const KV_X error = Thrown([&] {
            surface.Create(row.width, row.height, SurfaceFormat::Bgra32, nullptr, row.stride, kSurfaceNew);
        });
        EXPECT_EQ(error.GetDomain(), kDomainKV) << row.width;
        EXPECT_EQ(error.GetError(), 1) << row.width;
        EXPECT_EQ(surface.GetBufferStart(), nullptr);
        EXPECT_EQ(surface.GetBufferSize(), 0u);
    }
}

TEST(SurfaceRows, SetTopDownMovesRowZeroAndNotThePixels) {
    BaseSurface surface(3, 5, kBgr24, nullptr, 12, kSurfaceNew);
    uint8_t* start = surface.GetBufferStart();
    // The call returns the new stride. Row 0 moves to 4 * 12 = 48 while the bytes stay put, so the
    // picture is read upside down. Asking for the same direction again must change nothing.
    EXPECT_EQ(surface.SetTopDown(false), -12);
    EXPECT_EQ(surface.GetRowPointer(0), start + 48);
    EXPECT_EQ(surface.GetBufferStart(), start);
    EXPECT_EQ(surface.SetTopDown(false), -12);
    EXPECT_EQ(surface.GetRowPointer(0), start + 48);
    EXPECT_EQ(surface.SetTopDown(true), 12);
    EXPECT_EQ(surface.GetRowPointer(0), start);
}

TEST(SurfaceState, LockCountNeverGoesBelowZero) {
    BaseSurface surface;
    EXPECT_EQ(surface.Unlock(), 0);
    EXPECT_FALSE(surface.IsLocked());
    surface.Lock();
    surface.Lock();
    EXPECT_TRUE(surface.IsLocked());
    EXPECT_EQ(surface.Unlock(), 1);
    EXPECT_EQ(surface.Unlock(), 0);
    // If the count could drop to -1, the next Lock would only bring it back to 0 and the surface
    // would not count as locked.
    EXPECT_EQ(surface.Unlock(), 0);
}

TEST(SurfaceState, ScaleIsKeptAndFreeStorageEmpties) {
    BaseSurface surface(3, 2, kBgr24, nullptr, 0, kSurfaceNew);
    float x = 0, y = 0;
    surface.GetScale(&x, &y);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 1.0f);
    surface.SetScale(2.5f, 0.5f);
    // Freeing clears the format, size and memory but not the scale. Row 1 must then be null, not
    // an offset added to a null start.
    surface.FreeStorage();
    surface.GetScale(&x, &y);
    EXPECT_EQ(x, 2.5f);
    EXPECT_EQ(y, 0.5f);
    EXPECT_EQ(surface.GetBufferStart(), nullptr);
    EXPECT_EQ(surface.GetRowPointer(1), nullptr);
    EXPECT_EQ(surface.GetFormat(), SurfaceFormat::None);
    EXPECT_EQ(surface.GetBufferSize(), 0u);
}

// The format table, one row per word: pixel-format code, GDI+ format and media subtype.
struct FormatTableRow {
    uint32_t word;
    uint32_t fourCC;
    // A 0 here marks a word without a GDI+ format. Several rows share it, so it cannot be mapped
    // back to one word.
    int32_t gdiplus;
    // Null where no media subtype belongs to the word; the subtype check is skipped for those
    // rows.
    const dshow::Guid* subtype;
};

const FormatTableRow kFormatTable[] = {
    {0x01010100, 1, 0x00030101, &dshow::kSubtypeRGB1},
    {0x01020200, 2, 0, nullptr},
    {0x01040400, 4, 0x00030402, &dshow::kSubtypeRGB4},
    {0x01080800, 8, 0x00030803, &dshow::kSubtypeRGB8},
    {0x02001000, 16, 0, nullptr},
    {0x02011000, FourCharCode("L555"), 0x00021005, &dshow::kSubtypeRGB555},
    {0x02021000, FourCharCode("5551"), 0x00061007, nullptr},
    {0x02041000, FourCharCode("B565"), 0, nullptr},
    {0x02081000, FourCharCode("L565"), 0x00021006, &dshow::kSubtypeRGB565},
    {0x04001800, 24, 0, nullptr},
    {0x04011800, FourCharCode("24BG"), 0x00021808, &dshow::kSubtypeRGB24},
    {0x08002000, 32, 0, nullptr},
    {0x08012000, FourCharCode("BGRA"), 0x0026200A, &dshow::kSubtypeARGB32},
    {0x08022000, 0, 0x00022009, &dshow::kSubtypeRGB32},
    {0x08042000, FourCharCode("ABGR"), 0, nullptr},
    {0x08082000, FourCharCode("RGBA"), 0, nullptr},
    {0x10000000, FourCharCode("yuvs"), 0, &dshow::kSubtypeYUY2},
    {0x10000001, FourCharCode("yuvu"), 0, nullptr},
    {0x10000002, FourCharCode("UYVY"), 0, &dshow::kSubtypeUYVY},
};

TEST(SurfaceFormats, TheTableAnswersBothWays) {
    for (const FormatTableRow& row : kFormatTable) {
        const auto format = static_cast<SurfaceFormat>(row.word);
        SCOPED_TRACE(testing::Message() << std::hex << row.word);
        EXPECT_EQ(SurfaceFormatFourCC(format), row.fourCC);
        EXPECT_EQ(SurfaceFormatToGdiplus(format), row.gdiplus);
        // The depth sits in bits 8 to 15 of the word: 0x02011000 gives 0x10, which is 16. The
        // words from 0x10000000 on give 0, so their row size cannot be worked out from the depth.
        EXPECT_EQ(SurfaceFormatBits(format), int32_t((row.word >> 8) & 0xFF));
        if (row.gdiplus != 0) {
            EXPECT_EQ(SurfaceFormatFromGdiplus(row.gdiplus), format);
        }
        if (row.subtype) {
            // Only the subtype is filled in, so the format has to be found from that field alone.
            dshow::MediaType type;
            type.subtype = *row.subtype;
            EXPECT_EQ(SurfaceFormatFromMediaType(&type), format);
        }
    }
}

TEST(SurfaceFormats, UnknownWordsMapToZero) {
    // This word has the shape of the 32-bit ones but no row in the table, so a lookup must match
    // the whole word and not just its depth.
    const auto unknown = static_cast<SurfaceFormat>(0x08102000);
    EXPECT_EQ(SurfaceFormatFourCC(unknown), 0u);
    EXPECT_EQ(SurfaceFormatToGdiplus(unknown), 0);
    EXPECT_EQ(SurfaceFormatFourCC(static_cast<SurfaceFormat>(0x08022000)), 0u);
    EXPECT_EQ(SurfaceFormatFromGdiplus(0x00101004), SurfaceFormat::None); // 16 bpp grey
    EXPECT_EQ(SurfaceFormatFromGdiplus(0), SurfaceFormat::None);
    dshow::MediaType type;
    type.subtype = dshow::kMediaTypeVideo;
    EXPECT_EQ(SurfaceFormatFromMediaType(&type), SurfaceFormat::None);
    EXPECT_EQ(SurfaceFormatFromMediaType(nullptr), SurfaceFormat::None);
}

TEST(SurfaceFormats, DepthsSelectWords) {
    // Depths of 16, 24 and 32 select specific layouts, such as 0x02081000 for 16, and not the bare
    // depth words like 0x02001000. A depth without a format gives 0.
    const struct {
        int32_t bits;
        uint32_t word;
    } rows[] = {{1, 0x01010100},  {2, 0x01020200},  {4, 0x01040400}, {8, 0x01080800}, {16, 0x02081000},
                {24, 0x04011800}, {32, 0x08012000}, {0, 0},          {12, 0},         {48, 0}};
    for (const auto& row : rows) {
        EXPECT_EQ(SurfaceFormatFromDepth(row.bits), static_cast<SurfaceFormat>(row.word)) << row.bits;
    }
}

// A 2 x 2 32-bit surface: top-left red, top-right green, bottom-left blue, bottom-right white.
class SurfaceWin : public testing::Test {
protected:
    void SetUp() override {
        surface_.Create(2, 2, SurfaceFormat::Bgra32, nullptr, 0, kSurfaceNew);
        // Bytes run blue, green, red, alpha, so 0, 0, 255, 255 is opaque red. Two pixels fill the
        // 8-byte stride exactly, which lets the tests compare whole rows without meeting padding.
        const uint8_t pixels[2][8] = {{0, 0, 255, 255, 0, 255, 0, 255}, {255, 0, 0, 255, 255, 255, 255, 255}};
        std::memcpy(surface_.GetRowPointer(0), pixels[0], 8);
        std::memcpy(surface_.GetRowPointer(1), pixels[1], 8);
    }

    WinSurface surface_;
};

TEST_F(SurfaceWin, TheBitmapViewSharesTheMemory) {
    gdiplus::Bitmap* bitmap = surface_.AcquireBitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetPixelFormat(), gdiplus::PixelFormat32bppARGB);
    gdiplus::ARGB colour = 0;
    ASSERT_EQ(bitmap->GetPixel(1, 0, &colour), gdiplus::Ok);
    EXPECT_EQ(colour, 0xFF00FF00u);
    // The colour 0xFF102030 must appear in the surface as the bytes 30 20 10 FF, lowest byte
    // first. It is checked while the view is still held, so no release is needed to bring the
    // pixels across.
    ASSERT_EQ(bitmap->SetPixel(0, 1, 0xFF102030u), gdiplus::Ok);
    const uint8_t written[4] = {0x30, 0x20, 0x10, 0xFF};
    EXPECT_EQ(std::memcmp(surface_.GetRowPointer(1), written, 4), 0);
    // A second acquire returns the same object and needs its own release, which makes two in
    // total.
    EXPECT_EQ(surface_.AcquireBitmap(), bitmap);
    surface_.ReleaseBitmap();
    surface_.ReleaseBitmap();
    surface_.ReleaseBitmap(); // one too many: the count stays at 0
    EXPECT_NE(surface_.AcquireBitmap(), nullptr);
    surface_.ReleaseBitmap();
}

TEST_F(SurfaceWin, GraphicsCountsNestAndNeverGoBelowZero) {
    gdiplus::Graphics* graphics = surface_.AcquireGraphics();
    ASSERT_NE(graphics, nullptr);
    EXPECT_EQ(surface_.AcquireGraphics(), graphics);
    ASSERT_EQ(graphics->Clear(0xFF0000FFu), gdiplus::Ok);
    const uint8_t blue[4] = {0xFF, 0x00, 0x00, 0xFF};
    // The cleared colour is visible in the surface while the graphics object is still held twice.
    EXPECT_EQ(std::memcmp(surface_.GetRowPointer(0), blue, 4), 0);
    // The return value is the number of holds left, so two acquires are undone by the answers 1
    // and 0, and a further release stays at 0.
    EXPECT_EQ(surface_.ReleaseGraphics(), 1);
    EXPECT_EQ(surface_.ReleaseGraphics(), 0);
    EXPECT_EQ(surface_.ReleaseGraphics(), 0);
}

TEST_F(SurfaceWin, FormatsWithoutAGdiplusCounterpartHaveNoViews) {
    // The stride is given outright, 4 pixels at 2 bytes each, so the surface does have memory. The
    // null answers below therefore come from the format and not from missing storage.
    WinSurface yuv(4, 2, SurfaceFormat::Yuyv, nullptr, 8, kSurfaceNew);
    ASSERT_NE(yuv.GetBufferStart(), nullptr);
    EXPECT_EQ(yuv.AcquireBitmap(), nullptr);
    EXPECT_EQ(yuv.AcquireGraphics(), nullptr);
    EXPECT_EQ(yuv.ReleaseGraphics(), 0);
    EXPECT_EQ(yuv.CreateHBITMAP(), nullptr);
    EXPECT_EQ(yuv.GetDC(), nullptr);
    EXPECT_EQ(yuv.GetGWorld(), nullptr);
}

TEST_F(SurfaceWin, GraphicsWorldLiesOverTheMemory) {
    WinSurface surface(6, 2, kBgr24, nullptr, 0, kSurfaceNew);
    auto* world = static_cast<qt::GWorldPtr>(surface.GetGWorld());
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(surface.GetGWorld(), world); // made once
    EXPECT_EQ(qt::GetPixBaseAddr(world), surface.GetBufferStart());
    // Six 24-bit pixels take 18 bytes, padded to 20, and the graphics world must step by the
    // padded figure to find row 1.
    EXPECT_EQ(qt::GetPixRowBytes(world), surface.GetStride());
    surface.FreeStorage();
    EXPECT_EQ(surface.GetGWorld(), nullptr); // gone with the memory
    WinSurface bottomUp(6, 2, kBgr24, nullptr, 0, kSurfaceNew);
    // The order is turned before the first request, so no world made for top-down rows exists yet.
    // A surface with upward rows gets none.
    bottomUp.SetTopDown(false);
    EXPECT_EQ(bottomUp.GetGWorld(), nullptr);
}

TEST_F(SurfaceWin, InfoHeaderDescribesTheMemoryWithoutPadding) {
    WinSurface surface(3, 2, kBgr24, nullptr, 0, kSurfaceNew);
    gdi::BitmapInfoHeader header;
    surface.GetBitmapInfoHeader(&header);
    EXPECT_EQ(header.size, 40u);
    EXPECT_EQ(header.width, 3);
    EXPECT_EQ(header.height, 2);
    EXPECT_EQ(header.planes, 1);
    EXPECT_EQ(header.bitCount, 24);
    EXPECT_EQ(header.compression, 0u);
    // This is 2 rows of 9 pixel bytes. The surface itself holds 2 * 12 = 24 bytes, so this field
    // must not be used as the size of its buffer.
    EXPECT_EQ(header.sizeImage, 18u);
    EXPECT_EQ(header.xPelsPerMeter, 2835);
    EXPECT_EQ(header.yPelsPerMeter, 2835);
    EXPECT_EQ(header.clrUsed, 0u);
    EXPECT_EQ(header.clrImportant, 0u);
}

TEST_F(SurfaceWin, GdiBitmapsCarryThePixelsBothWays) {
    // The test owns this handle and deletes it once, after the last read; the surfaces filled from
    // it take only the pixels.
    gdi::HBITMAP bitmap = surface_.CreateHBITMAP();
    ASSERT_NE(bitmap, nullptr);
    WinSurface copy;
    copy.CreateFromHBITMAP(nullptr, bitmap);
    EXPECT_EQ(copy.GetWidth(), 2);
    EXPECT_EQ(copy.GetHeight(), 2);
    EXPECT_EQ(copy.GetBitsPerPixel(), 32);
    EXPECT_TRUE(copy.IsTopDown());
    for (int32_t row = 0; row < 2; ++row) {
        EXPECT_EQ(std::memcmp(copy.GetRowPointer(row), surface_.GetRowPointer(row), 8), 0) << row;
    }
    // Reading back without re-creating fills the memory bottom row first.
    WinSurface target(2, 2, SurfaceFormat::Bgra32, nullptr, 0, kSurfaceNew);
    target.ReadFromHBITMAP(bitmap, false);
    EXPECT_EQ(std::memcmp(target.GetRowPointer(0), surface_.GetRowPointer(1), 8), 0);
    EXPECT_EQ(std::memcmp(target.GetRowPointer(1), surface_.GetRowPointer(0), 8), 0);
    // With true the surface is created anew from the bitmap, and row 0 is the top row again.
    target.ReadFromHBITMAP(bitmap, true);
    EXPECT_EQ(std::memcmp(target.GetRowPointer(0), surface_.GetRowPointer(0), 8), 0);
    EXPECT_TRUE(gdi::DeleteObject(bitmap));
    WinSurface none;
    // A null bitmap is accepted without an exception and leaves the surface without memory.
    none.CreateFromHBITMAP(nullptr, nullptr);
    EXPECT_EQ(none.GetBufferStart(), nullptr);
}

TEST_F(SurfaceWin, TheDcHoldsACopyUntilReleased) {
    gdi::HDC dc = surface_.GetDC();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(surface_.GetDC(), dc);
    surface_.ReleaseDC();
    surface_.ReleaseDC();
    // This dc is not released, so FreeStorage below runs while one is still open.
    EXPECT_NE(surface_.GetDC(), nullptr);
    surface_.FreeStorage(); // closes the dc with the memory (ASan sees to leaks)
    EXPECT_EQ(surface_.GetBufferStart(), nullptr);
}

TEST_F(SurfaceWin, LoadingFromABitmapCopiesOrWraps) {
    std::unique_ptr<gdiplus::Bitmap> bitmap = gdiplus::Bitmap::Create(3, 2, gdiplus::PixelFormat24bppRGB);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->SetPixel(2, 1, 0xFF112233u), gdiplus::Ok);
    // All three modes must show the same pixels. Pixel (2, 1) starts at byte 2 * 3 = 6 of row 1
    // and is stored as blue, green, red.
    for (int32_t mode : {kSurfaceCopy, kSurfaceAdopt, kSurfaceWrap}) {
        WinSurface surface(bitmap.get(), mode);
        EXPECT_EQ(surface.GetFormat(), kBgr24) << mode;
        EXPECT_EQ(surface.GetStride(), 12) << mode;
        const uint8_t pixel[3] = {0x33, 0x22, 0x11};
        EXPECT_EQ(std::memcmp(surface.GetRowPointer(1) + 6, pixel, 3), 0) << mode;
    }
    // Each surface has been destroyed at the end of its pass, and no lock on the bitmap may
    // outlast it, whichever mode was used.
    EXPECT_FALSE(bitmap->IsLocked());
}

TEST_F(SurfaceWin, LoadingFromABitmapWhoseRowsRunUpward) {
    // Rows upward in memory: row 0 is the last row of the block.
    std::vector<uint8_t> memory(16);
    // The scan pointer names row 0, at offset 8, and the stride of -8 puts row 1 at offset 0. The
    // vector has to outlive the bitmap, which draws straight into it.
    std::unique_ptr<gdiplus::Bitmap> bitmap =
        gdiplus::Bitmap::FromScan0(2, 2, -8, gdiplus::PixelFormat32bppARGB, memory.data() + 8);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->SetPixel(0, 0, 0xFF0000FFu), gdiplus::Ok);
    for (int32_t mode : {kSurfaceCopy, kSurfaceWrap}) {
        WinSurface surface(bitmap.get(), mode);
        EXPECT_EQ(surface.GetStride(), -8) << mode;
        const uint8_t blue[4] = {0xFF, 0x00, 0x00, 0xFF};
        EXPECT_EQ(std::memcmp(surface.GetRowPointer(0), blue, 4), 0) << mode;
        // The addresses agree only when wrapping. A copy keeps the upward order but must have a
        // block of its own.
        EXPECT_EQ(surface.GetRowPointer(0) == memory.data() + 8, mode == kSurfaceWrap) << mode;
    }
}

TEST_F(SurfaceWin, AnInfoHeaderGivesSizeAndDepth) {
    gdi::BitmapInfoHeader header;
    header.size = 40;
    header.width = 2;
    header.height = 2;
    header.bitCount = 32;
    std::vector<uint8_t> memory(16, 7);
    WinSurface surface(header, memory.data(), kSurfaceWrap);
    EXPECT_EQ(surface.GetFormat(), SurfaceFormat::Bgra32);
    // The positive height in the header is taken as top-down here: row 0 is the first byte of the
    // given memory. The header carries no stride, so 8 follows from 2 pixels of 4 bytes.
    EXPECT_EQ(surface.GetRowPointer(0), memory.data());
    EXPECT_EQ(surface.GetStride(), 8);
}

} // namespace
