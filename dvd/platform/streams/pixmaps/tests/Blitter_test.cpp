// Tests of the blitter: transforms and their corner table, restoring transform and quality, alpha, drawing
// into a dc, and filling media samples; and of the video size of media types.
#include "dvd/platform/streams/pixmaps/Blitter.h"

#include "dvd/platform/streams/pixmaps/MediaTypes.h"
#include "dvd/platform/streams/pixmaps/Surfaces.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/dshow/MediaSample.h"
#include "outside/dshow/MediaType.h"
#include "outside/gdiplus/Graphics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using TesmarSurface::BaseSurface;
using TesmarSurface::WinBlitter;
using TesmarSurface::WinSurface;

// A surface of the given format whose bytes are all set to fill.
std::unique_ptr<WinSurface> MakeSurface(int32_t width, int32_t height, SurfaceFormat format,
                                        uint8_t fill = 0) {
    // With null data and stride argument 0, Create derives the stride as (bits / 8) x width
    // rounded up to a multiple of 4: three 24-bit pixels take 9 bytes and get a row of 12.
    auto surface =
        std::make_unique<WinSurface>(width, height, format, nullptr, 0, TesmarSurface::kSurfaceNew);
    // Formats below 8 bits a pixel, and None, get no storage here, so the start can be null. The
    // fill covers |stride| x height bytes, row padding included.
    if (surface->GetBufferStart()) std::memset(surface->GetBufferStart(), fill, surface->GetBufferSize());
    return surface;
}

// 24-bit surfaces named by letter: the letter is each pixel's blue, green and red.
std::unique_ptr<WinSurface> Letters(int32_t width, int32_t height, const char* letters) {
    // letters holds the rows one after another without separators and needs at least width x
    // height characters.
    auto surface = MakeSurface(width, height, SurfaceFormat::Bgr24);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            std::memset(surface->GetRowPointer(y) + 3 * x, letters[y * width + x], 3);
    return surface;
}

// The reverse of Letters for comparisons: rows joined with '/', a zero byte shown as '.'. It reads
// just the first byte of each pixel and steps by 3, so the surface must be 24-bit.
std::string Text(BaseSurface& surface) {
    std::string text;
    for (int32_t y = 0; y < surface.GetHeight(); ++y) {
        if (y) text += '/';
        for (int32_t x = 0; x < surface.GetWidth(); ++x) {
            const char c = char(surface.GetRowPointer(y)[3 * x]);
            text += c ? c : '.';
        }
    }
    return text;
}

// Alpha 255 makes the source replace the target instead of mixing with it, and quality 6 is
// nearest neighbour, so the result can be compared byte for byte.
TEST(BlitterTest, HalfTurnWithNearestNeighbourSwapsATwoByOnePicture) {
    auto source = MakeSurface(2, 1, SurfaceFormat::Bgra32);
    const uint8_t pixels[8] = {1, 2, 3, 255, 4, 5, 6, 255};
    std::memcpy(source->GetRowPointer(0), pixels, 8);
    auto target = MakeSurface(2, 1, SurfaceFormat::Bgra32);
    WinBlitter blitter;
    blitter.BlitWith(target.get(), source.get(), PixelRect{0, 0, 2, 1}, PixelRect{0, 0, 2, 1},
                     TesmarSurface::kBlitHalfTurn, 6);
    // The pixels change places, but the four bytes inside each keep their order.
    const uint8_t swapped[8] = {4, 5, 6, 255, 1, 2, 3, 255};
    EXPECT_EQ(std::memcmp(target->GetRowPointer(0), swapped, 8), 0);
    EXPECT_FALSE(target->IsLocked());
    EXPECT_FALSE(source->IsLocked());
}

// Where the source's corners go for each transform, on a 3 x 2 picture "abc" over "def".
TEST(BlitterTest, TransformsFollowTheCornerTable) {
    // Width and height are those of the target; the quarter turns swap the source's 3 x 2 to 2 x
    // 3.
    struct Case {
        int32_t transform;
        int32_t width, height;
        const char* expected;
    };
    // Reading a row of the table: clockwise, the source's left column read from the bottom up, d
    // then a, becomes the top row, which gives "da/eb/fc".
    const Case cases[] = {
        {TesmarSurface::kBlitNone, 3, 2, "abc/def"},
        {TesmarSurface::kBlitFlipVertical, 3, 2, "def/abc"},
        {TesmarSurface::kBlitQuarterClockwise, 2, 3, "da/eb/fc"},
        {TesmarSurface::kBlitHalfTurn, 3, 2, "fed/cba"},
        {TesmarSurface::kBlitQuarterAnticlockwise, 2, 3, "cf/be/ad"},
        {7, 3, 2, ".../..."}, // unknown: nothing drawn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transform);
        // Both surfaces are made afresh for each case, so the dots expected for transform 7 cannot
        // be hidden by pixels of the case before.
        auto source = Letters(3, 2, "abcdef");
        auto target = MakeSurface(c.width, c.height, SurfaceFormat::Bgr24);
        WinBlitter blitter;
        blitter.BlitWith(target.get(), source.get(), PixelRect{0, 0, c.width, c.height},
                         PixelRect{0, 0, 3, 2}, c.transform, 6);
        EXPECT_EQ(Text(*target), c.expected);
        EXPECT_EQ(blitter.GetTransform(), 0);
    }
}

// The target rectangle is x, y, width, height: it starts at column 1 and is 4 wide and 2 high.
// Each of the two source pixels covers 4 / 2 = 2 columns in both rows, and column 0 lies outside
// and stays zero, hence ".aazz" twice.
TEST(BlitterTest, ScalesToTheTargetRectangleWithNearestNeighbour) {
    auto source = Letters(2, 1, "az");
    auto target = MakeSurface(5, 2, SurfaceFormat::Bgr24);
    WinBlitter blitter;
    blitter.BlitWith(target.get(), source.get(), PixelRect{1, 0, 4, 2}, PixelRect{0, 0, 2, 1},
                     TesmarSurface::kBlitNone, 6);
    EXPECT_EQ(Text(*target), ".aazz/.aazz");
}

// A blitter whose blit records what it was given and then fails.
class FailingBlitter : public WinBlitter {
public:
    // BlitWith and BlitTransformed reach this override through the virtual call, so it sees the
    // transform and quality in force during the blit. They are stored before the throw, and the
    // surfaces are not touched, which lets the test pass null for them.
    void Blit(BaseSurface*, BaseSurface*, const PixelRect&, const PixelRect&) override {
        seenTransform = transform_;
        seenQuality = quality_;
        ThrowOSErr(77);
    }
    // -1 is none of the values the tests pass, so a blit that was not reached cannot look like a
    // recorded one.
    int32_t seenTransform = -1;
    int32_t seenQuality = -1;
};

// A new blitter has transform 0 and quality 1. Both must be back after a blit that returns and
// after one that throws, or the settings of one call would leak into the next.
TEST(BlitterTest, BlitWithRestoresTransformAndQualityAlsoWhenTheBlitThrows) {
    WinBlitter plain;
    auto source = Letters(1, 1, "a");
    auto target = MakeSurface(1, 1, SurfaceFormat::Bgr24);
    plain.BlitWith(target.get(), source.get(), PixelRect{0, 0, 1, 1}, PixelRect{0, 0, 1, 1}, 1, 8);
    EXPECT_EQ(plain.GetTransform(), 0);
    EXPECT_EQ(plain.GetQuality(), 1);

    FailingBlitter failing;
    // A KV_X alone could also come from a refusal of the null surfaces; the recorded 1 and 8 below
    // show that the override ran and threw.
    EXPECT_THROW(failing.BlitWith(nullptr, nullptr, PixelRect{}, PixelRect{}, 1, 8), KV_X);
    EXPECT_EQ(failing.seenTransform, 1);
    EXPECT_EQ(failing.seenQuality, 8);
    EXPECT_EQ(failing.GetTransform(), 0);
    EXPECT_EQ(failing.GetQuality(), 1);
    // BlitTransformed takes a transform but no quality, so only the transform is checked here.
    EXPECT_THROW(failing.BlitTransformed(nullptr, nullptr, PixelRect{}, PixelRect{}, 4), KV_X);
    EXPECT_EQ(failing.seenTransform, 4);
    EXPECT_EQ(failing.GetTransform(), 0);
}

TEST(BlitterTest, AlphaIsLaidOverAndUnusableSurfacesDrawNothing) {
    auto source = MakeSurface(2, 1, SurfaceFormat::Bgra32);
    const uint8_t pixels[8] = {9, 9, 9, 0, 7, 7, 7, 255}; // transparent, opaque
    std::memcpy(source->GetRowPointer(0), pixels, 8);
    // The target has 3 bytes a pixel: byte 0 belongs to the pixel under the transparent source,
    // which keeps 0x40, and byte 3 to the one under the opaque source, which becomes 7.
    auto target = MakeSurface(2, 1, SurfaceFormat::Bgr24, 0x40);
    WinBlitter blitter;
    blitter.Blit(target.get(), source.get(), PixelRect{0, 0, 2, 1}, PixelRect{0, 0, 2, 1});
    EXPECT_EQ(target->GetRowPointer(0)[0], 0x40);
    EXPECT_EQ(target->GetRowPointer(0)[3], 7);

    // 'B565' has no drawing format: neither way draws.
    auto other = MakeSurface(2, 1, SurfaceFormat::Rgb16B565, 0x11);
    // This format has 16 bits a pixel and so real storage (2 x 2 = 4 bytes a row); it is the
    // missing GDI+ format that stops the drawing, not missing memory.
    blitter.Blit(target.get(), other.get(), PixelRect{0, 0, 2, 1}, PixelRect{0, 0, 2, 1});
    blitter.Blit(other.get(), source.get(), PixelRect{0, 0, 2, 1}, PixelRect{0, 0, 2, 1});
    EXPECT_EQ(other->GetRowPointer(0)[0], 0x11);
    EXPECT_EQ(target->GetRowPointer(0)[0], 0x40);
    EXPECT_FALSE(target->IsLocked());
    // Null surfaces, and surfaces without the drawing views, are refused.
    EXPECT_THROW(blitter.Blit(nullptr, source.get(), PixelRect{}, PixelRect{}), KV_X);
    // This surface has memory and a drawable format, but the graphics and bitmap views belong to
    // WinSurface, so a plain BaseSurface is refused with an exception, not skipped.
    BaseSurface plain(2, 1, SurfaceFormat::Bgr24, nullptr, 0, TesmarSurface::kSurfaceNew);
    EXPECT_THROW(blitter.Blit(&plain, source.get(), PixelRect{}, PixelRect{}), KV_X);
}

TEST(BlitterTest, BlitToDCDrawsIntoTheSelectedBitmap) {
    gdi::BitmapInfoHeader header;
    header.size = sizeof header;
    header.width = 2;
    // A negative height makes the section top-down, so bits points at the top row.
    header.height = -1;
    header.planes = 1;
    header.bitCount = 24;
    void* bits = nullptr;
    // The section owns the memory bits points to; it may be read until DeleteObject below.
    gdi::HBITMAP section = gdi::CreateDIBSection(nullptr, &header, gdi::kDibRgbColors, &bits, nullptr, 0);
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    gdi::HGDIOBJ previous = gdi::SelectObject(dc, section);
    auto source = Letters(3, 1, "xyz");
    WinBlitter blitter;
    // The two rectangles are read differently: the target is x, y, width, height, while the
    // gdi::Rect is left, top, right, bottom. {1, 0, 3, 1} therefore takes columns 1 and 2 of
    // "xyz", the letters y and z.
    blitter.BlitToDC(dc, source.get(), PixelRect{0, 0, 2, 1}, gdi::Rect{1, 0, 3, 1});
    EXPECT_EQ(static_cast<uint8_t*>(bits)[0], 'y');
    EXPECT_EQ(static_cast<uint8_t*>(bits)[3], 'z');
    // The old bitmap goes back first, because GDI does not delete a bitmap that is still selected
    // into a dc.
    gdi::SelectObject(dc, previous);
    gdi::DeleteDC(dc);
    gdi::DeleteObject(section);
}

TEST(BlitterTest, QualityToInterpolationMode) {
    // Indexed by quality: 0 and 1 give the default mode 0, 2 to 8 give quality - 1 (6 gives 5,
    // nearest neighbour), and 9 is out of range and falls back to 0.
    const int32_t expected[] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 0};
    auto surface = MakeSurface(1, 1, SurfaceFormat::Bgra32);
    gdiplus::Graphics* graphics = surface->AcquireGraphics();
    ASSERT_NE(graphics, nullptr);
    WinBlitter blitter;
    for (int32_t quality = 0; quality < 10; ++quality) {
        blitter.SetInterpolation(graphics, 6); // away from the default between rows
        blitter.SetInterpolation(graphics, quality);
        EXPECT_EQ(graphics->GetInterpolationMode(), expected[quality]) << quality;
    }
    // Quality 8 is set first so that the fallback of -3 to the default shows as a change.
    blitter.SetInterpolation(graphics, 8);
    blitter.SetInterpolation(graphics, -3);
    EXPECT_EQ(graphics->GetInterpolationMode(), gdiplus::InterpolationModeDefault);
    blitter.SetInterpolation(graphics, 6);
    EXPECT_EQ(graphics->GetInterpolationMode(), gdiplus::InterpolationModeNearestNeighbor);
    blitter.SetInterpolation(graphics, 8);
    EXPECT_EQ(graphics->GetInterpolationMode(), gdiplus::InterpolationModeHighQualityBicubic);
    // Balances AcquireGraphics: the count reaches 0, the graphics is deleted and its hold on the
    // bitmap released.
    surface->ReleaseGraphics();
}

// A video media type with the header at the place its format type says.
struct VideoType {
    // type.format points into block, so block must keep its size and stay alive while type is in
    // use.
    dshow::MediaType type;
    std::vector<uint8_t> block;

    VideoType(const dshow::Guid& subtype, int32_t width, int32_t height, uint16_t bits,
              const dshow::Guid& formatType = dshow::kFormatVideoInfo) {
        // Format types other than the two named here put the header at 48, unknown ones included.
        // The block ends 16 bytes after the 40-byte header, so it is 48 + 40 + 16 = 104 or 72 + 40
        // + 16 = 128 bytes long.
        const size_t at =
            (formatType == dshow::kFormatVideoInfo2 || formatType == dshow::kFormatMpeg2Video) ? 72 : 48;
        block.assign(at + sizeof(gdi::BitmapInfoHeader) + 16, 0);
        gdi::BitmapInfoHeader header;
        header.size = sizeof header;
        header.width = width;
        header.height = height;
        header.bitCount = bits;
        std::memcpy(block.data() + at, &header, sizeof header);
        type.majorType = dshow::kMediaTypeVideo;
        type.subtype = subtype;
        type.formatType = formatType;
        type.formatSize = uint32_t(block.size());
        type.format = block.data();
    }
};

TEST(MediaTypesTest, VideoSizeAtFortyEightOrSeventyTwo) {
    for (const dshow::Guid& format : {dshow::kFormatVideoInfo, dshow::kFormatMpegVideo,
                                      dshow::kFormatVideoInfo2, dshow::kFormatMpeg2Video}) {
        // The height is negative to show that its sign, which marks top-down video, is handed on
        // unchanged.
        VideoType video(dshow::kSubtypeRGB24, 720, -576, 24, format);
        int32_t width = 0, height = 0;
        uint16_t bits = 0;
        ASSERT_TRUE(GetMediaTypeVideoSize(video.type, width, height, bits));
        EXPECT_EQ(width, 720);
        EXPECT_EQ(height, -576);
        EXPECT_EQ(bits, 24);
    }
}

TEST(MediaTypesTest, OtherFormatsAndShortBlocksGiveNoSize) {
    // Starting from 1 shows that a failed call sets the outputs to 0 and does not just leave them
    // alone.
    int32_t width = 1, height = 1;
    uint16_t bits = 1;
    // A subtype guid stands in the format type's place; the header at 48 is well formed, so the
    // format type alone causes the refusal.
    VideoType other(dshow::kSubtypeRGB24, 720, 576, 24, dshow::kSubtypeRGB24);
    EXPECT_FALSE(GetMediaTypeVideoSize(other.type, width, height, bits));
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(bits, 0);
    VideoType shortBlock(dshow::kSubtypeRGB24, 720, 576, 24, dshow::kFormatVideoInfo2);
    // The 40-byte header at 72 needs 112 bytes: 111 is one too few, 112 just enough. Only the
    // stated size changes; the block itself stays at 128 bytes.
    shortBlock.type.formatSize = 72 + 39;
    EXPECT_FALSE(GetMediaTypeVideoSize(shortBlock.type, width, height, bits));
    shortBlock.type.formatSize = 72 + 40;
    EXPECT_TRUE(GetMediaTypeVideoSize(shortBlock.type, width, height, bits));
    // The stated size is still 112 here, so the null pointer alone causes the refusal.
    shortBlock.type.format = nullptr;
    EXPECT_FALSE(GetMediaTypeVideoSize(shortBlock.type, width, height, bits));
}

// A 32-bit source with alpha, 160 x 4, top-down; row r holds bytes r + 1 and alpha 0x12.
std::unique_ptr<WinSurface> SampleSource(SurfaceFormat format = SurfaceFormat::Bgra32) {
    // The format must have 4 bytes a pixel for the loop below. A row is then 160 x 4 = 640 bytes
    // without padding, and the four rows make 2,560.
    auto source = MakeSurface(160, 4, format);
    for (int32_t row = 0; row < 4; ++row) {
        uint8_t* p = source->GetRowPointer(row);
        for (int32_t x = 0; x < 160; ++x) {
            p[4 * x] = p[4 * x + 1] = p[4 * x + 2] = uint8_t(row + 1);
            p[4 * x + 3] = 0x12;
        }
    }
    return source;
}

TEST(BlitterSampleTest, RGB32FromBGRANeedsNoTemporaryAndBottomUpFillsFromTheEnd) {
    auto source = SampleSource();
    VideoType video(dshow::kSubtypeRGB32, 160, 4, 32); // positive height: bottom-up
    dshow::MemoryMediaSample sample(2560);
    WinBlitter blitter;
    blitter.CopyToMediaSample(&sample, &video.type, source.get());
    EXPECT_EQ(sample.GetActualDataLength(), 2560);
    // Row step 640: row 0 of the surface at byte 1,920, row 3 at byte 0; the alpha bytes arrive
    // as they are, so no blit (which would lay them over) took place.
    for (int32_t row = 0; row < 4; ++row) {
        const uint8_t* at = sample.Bytes().data() + (3 - row) * 640;
        EXPECT_EQ(std::memcmp(at, source->GetRowPointer(row), 640), 0) << row;
    }
    EXPECT_EQ(sample.Bytes()[1920 + 3], 0x12);
    EXPECT_FALSE(source->IsLocked());
}

TEST(BlitterSampleTest, TopDownMediaFillsFromTheStartAsOneBlock) {
    auto source = SampleSource();
    VideoType video(dshow::kSubtypeARGB32, 160, -4, 32);
    // The sample is larger than the picture: the data length must be the picture's 2,560 and not
    // the capacity, and the byte after the picture must stay 0.
    dshow::MemoryMediaSample sample(4000);
    WinBlitter blitter;
    blitter.CopyToMediaSample(&sample, &video.type, source.get());
    EXPECT_EQ(sample.GetActualDataLength(), 2560);
    EXPECT_EQ(std::memcmp(sample.Bytes().data(), source->GetRowPointer(0), 2560), 0);
    EXPECT_EQ(sample.Bytes()[2560], 0);
}

TEST(BlitterSampleTest, OtherFormatsGoThroughATemporarySurface) {
    auto source = SampleSource();
    // Alpha 255, so that laying the source over the temporary surface replaces it.
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t x = 0; x < 160; ++x) source->GetRowPointer(row)[4 * x + 3] = 255;
    VideoType video(dshow::kSubtypeRGB24, 160, 4, 24);
    // A 24-bit row is 160 x 3 = 480 bytes, already a multiple of 4, so four rows make 1,920.
    dshow::MemoryMediaSample sample(1920);
    WinBlitter blitter;
    blitter.CopyToMediaSample(&sample, &video.type, source.get());
    EXPECT_EQ(sample.GetActualDataLength(), 1920);
    // The temporary surface holds the source turned upside down, and a positive media height
    // fills the sample from its last row upward: sample row k holds source row k.
    for (int32_t k = 0; k < 4; ++k) {
        const uint8_t* at = sample.Bytes().data() + k * 480;
        // Source row k holds the value k + 1. Bytes 0 and 479 are the first and last of the sample
        // row, so a wrong row step or a short row would show.
        EXPECT_EQ(at[0], k + 1) << k;
        EXPECT_EQ(at[479], k + 1) << k;
    }
}

TEST(BlitterSampleTest, AnUnknownSubtypeMakesATemporarySurfaceOfFormatZero) {
    auto source = SampleSource();
    const dshow::Guid unknown{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    // The header still says 32 bits, which gives the length 160 x 4 x 4 = 2,560 although the
    // subtype maps to no surface format.
    VideoType video(unknown, 160, 4, 32);
    dshow::MemoryMediaSample sample(2560);
    WinBlitter blitter;
    blitter.CopyToMediaSample(&sample, &video.type, source.get());
    // Format 0 has no bits per pixel and no storage: nothing is copied, the length is still set.
    EXPECT_EQ(sample.GetActualDataLength(), 2560);
    for (uint8_t byte : sample.Bytes()) ASSERT_EQ(byte, 0);
}

TEST(BlitterSampleTest, BadArgumentsAreRefused) {
    auto source = SampleSource();
    WinBlitter blitter;
    VideoType video(dshow::kSubtypeRGB32, 160, 4, 32);
    // One byte less than the 2,560 needed. The bytes still being 0 afterwards shows that the size
    // is checked before anything is copied.
    dshow::MemoryMediaSample small(2559);
    EXPECT_THROW(blitter.CopyToMediaSample(&small, &video.type, source.get()), KV_X);
    for (uint8_t byte : small.Bytes()) ASSERT_EQ(byte, 0);
    VideoType noVideo(dshow::kSubtypeRGB32, 160, 4, 32, dshow::kSubtypeRGB32);
    dshow::MemoryMediaSample sample(2560);
    EXPECT_THROW(blitter.CopyToMediaSample(&sample, &noVideo.type, source.get()), KV_X);
    EXPECT_THROW(blitter.CopyToMediaSample(nullptr, &video.type, source.get()), KV_X);
    EXPECT_THROW(blitter.CopyToMediaSample(&sample, &video.type, nullptr), KV_X);
    // A source smaller than the media size fills only its own rows and columns.
    auto little = MakeSurface(2, 1, SurfaceFormat::Bgra32, 0x33);
    // The calls refused above left this sample all zero, which the zero checks below rely on. The
    // media is bottom-up, so surface row 0 lands at byte 1,920 and its two pixels fill 8 bytes, up
    // to 1920 + 7. Row 1 would start at 1,280, but the source has no such row.
    blitter.CopyToMediaSample(&sample, &video.type, little.get());
    EXPECT_EQ(sample.Bytes()[1920 + 7], 0x33);
    EXPECT_EQ(sample.Bytes()[1920 + 8], 0);
    EXPECT_EQ(sample.Bytes()[1280], 0);
}

} // namespace
