// Picture files of the 2-D graphics stand-in: the decoder list, the pixel formats files declare,
// pictures made by ffmpeg read back exactly, thumbnails, and missing, truncated and corrupt files.
#include "outside/gdiplus/Bitmap.h"
#include "outside/gdiplus/ImageCodecs.h"

#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "outside/win32/files/Drives.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace gdiplus {
namespace {

// Loads picture files through the GdipLoadImageFromFile call and checks what comes back. The
// fixture has ffmpeg write small stills into a scratch folder, then decodes the same file both
// ways, with OurBgra and FfmpegBgra giving bytes in the same order so that they can be compared
// directly. Lossless formats must match exactly, or within one level for 16-bit channels, and JPEG
// on average. Other tests map a drive letter onto the folder or cut the files short, and a load
// that fails must leave the image pointer null.
std::u16string CodecWide(const std::string& text) {
    // Widens byte by byte without decoding, so it suits ASCII paths, where each byte is one UTF-16
    // unit.
    return std::u16string(text.begin(), text.end());
}

class ImageCodecsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a missing tool is reported
        // once and not as a row of failed loads.
        ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing (scripts/packages.txt)";
        ASSERT_TRUE(folder_.IsMade());
    }
    std::string Path(const std::string& name) const { return folder_.Path(name); }
    // A still of the test pattern cut to 37 x 23 (odd sizes pad the rows), written by ffmpeg (one
    // thread) in the pixel format with the further output options; each kind made once per process.
    std::string Make(const std::string& name, const std::string& pixelFormat, const std::string& extra = "") {
        int status = -1;
        std::string printed;
        // The picture becomes RGB before it is cut, because in a format with shared chroma samples
        // ffmpeg may round an odd crop size. At 37 pixels a 24-bit row is 111 bytes, so a BMP row
        // needs one byte of padding, and a reader that forgets it shears the picture.
        outsidetool::MadeOnce("ffmpeg -v error -y -f lavfi -i testsrc2=size=38x24:rate=1 -vf "
                              "format=rgb24,crop=37:23:0:0 -frames:v 1 -threads 1 " +
                                  extra + " -pix_fmt " + pixelFormat,
                              Path(name), &status, &printed);
        // Not an ASSERT: a fatal assertion needs a function returning void, and this one returns
        // the path. A failed run is noted here, and the test goes on to fail on the load.
        EXPECT_EQ(status, 0) << name << ": " << printed;
        return Path(name);
    }
    std::string FfmpegBgra(const std::string& path) {
        int status = -1;
        const std::string bytes = outsidetool::FfmpegBgra(path, &status);
        EXPECT_EQ(status, 0);
        return bytes;
    }
    // The bitmap as B, G, R, A bytes (opaque where it has no alpha).
    static std::string OurBgra(Bitmap* bitmap) {
        std::string out;
        for (uint32_t y = 0; y < bitmap->GetHeight(); ++y)
            for (uint32_t x = 0; x < bitmap->GetWidth(); ++x) {
                ARGB colour = 0;
                EXPECT_EQ(bitmap->GetPixel(int32_t(x), int32_t(y), &colour), Ok);
                // Blue goes first to match the byte order of ffmpeg's bgra output. Shifts bind
                // tighter than the mask, so colour >> 8 & 0xFF is the green byte.
                out += char(colour & 0xFF);
                out += char(colour >> 8 & 0xFF);
                out += char(colour >> 16 & 0xFF);
                out += char(colour >> 24);
            }
        return out;
    }
    outsidetool::ScratchFolder folder_{"gdipimg"};
};

TEST(ImageDecoderList, FiveDecodersWithTheirTypesAndExtensions) {
    uint32_t count = 0, size = 0;
    ASSERT_EQ(GdipGetImageDecodersSize(&count, &size), Ok);
    ASSERT_EQ(count, 5u);
    std::vector<ImageCodecInfo> decoders(count);
    // One byte less than the reported size must be refused rather than filled in part.
    EXPECT_EQ(GdipGetImageDecoders(count, size - 1, decoders.data()), InvalidParameter);
    ASSERT_EQ(GdipGetImageDecoders(count, size, decoders.data()), Ok);
    const std::pair<std::u16string, std::u16string> expected[] = {
        {u"image/bmp", u"*.BMP;*.DIB;*.RLE"},
        {u"image/jpeg", u"*.JPG;*.JPEG;*.JPE;*.JFIF"},
        {u"image/gif", u"*.GIF"},
        {u"image/tiff", u"*.TIF;*.TIFF"},
        {u"image/png", u"*.PNG"},
    };
    for (uint32_t i = 0; i < count; ++i) {
        // Compared by index, so the order of the decoders is part of what is checked. The strings
        // are built so that the text is compared and not the pointers.
        EXPECT_EQ(std::u16string(decoders[i].MimeType), expected[i].first);
        EXPECT_EQ(std::u16string(decoders[i].FilenameExtension), expected[i].second);
        // Both bits of the mask must be set; the other flags are left open.
        EXPECT_EQ(decoders[i].Flags & 6u, 6u);
    }
}

TEST_F(ImageCodecsTest, LosslessStillsReadExactlyAsFfmpegDecodesThem) {
    struct Row {
        const char* name;
        const char* pixelFormat;
        // The format that the file itself declares. It can be richer than the pixels compared
        // below: deep.png reports 48 bits, while its colours are read as 8 bits a channel.
        PixelFormat fileFormat;
    };
    const Row rows[] = {
        {"rgb.png", "rgb24", PixelFormat24bppRGB},   {"rgba.png", "rgba", PixelFormat32bppARGB},
        {"pal.png", "pal8", PixelFormat8bppIndexed}, {"deep.png", "rgb48be", PixelFormat48bppRGB},
        {"rgb.tif", "rgb24", PixelFormat24bppRGB},   {"rgba.tif", "rgba", PixelFormat32bppARGB},
        {"pal.gif", "pal8", PixelFormat8bppIndexed}, {"rgb.bmp", "bgr24", PixelFormat24bppRGB},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = Make(row.name, row.pixelFormat);
        std::unique_ptr<Image> image;
        ASSERT_EQ(GdipLoadImageFromFile(CodecWide(path).c_str(), &image), Ok);
        EXPECT_EQ(image->GetPixelFormat(), row.fileFormat);
        EXPECT_EQ(image->GetWidth(), 37u);
        EXPECT_EQ(image->GetHeight(), 23u);
        // 16-bit channels are kept to 8 bits here; ffmpeg rounds them the same way only for exact
        // multiples of 257, so the deep PNG is compared within one level.
        const std::string ours = OurBgra(image->GetBitmap()), theirs = FfmpegBgra(path);
        ASSERT_EQ(ours.size(), theirs.size());
        // Keeps the largest difference of any byte, so a single wrong pixel is enough to fail. The
        // bytes go through uint8_t first because char may be signed, and 0xFF would then count as
        // -1.
        int worst = 0;
        for (size_t i = 0; i < ours.size(); ++i)
            worst = std::max(worst, std::abs(int(uint8_t(ours[i])) - int(uint8_t(theirs[i]))));
        EXPECT_LE(worst, row.fileFormat == PixelFormat48bppRGB ? 1 : 0);
    }
}

TEST_F(ImageCodecsTest, JpegStaysWithinTwoLevelsOfFfmpeg) {
    // Full chroma resolution and a high quality setting keep the comparison about decoding, not
    // about how a decoder enlarges chroma.
    const std::string path = Make("still.jpg", "yuvj444p", "-q:v 2");
    std::unique_ptr<Image> image;
    ASSERT_EQ(GdipLoadImageFromFile(CodecWide(path).c_str(), &image), Ok);
    EXPECT_EQ(image->GetPixelFormat(), PixelFormat24bppRGB);
    const std::string ours = OurBgra(image->GetBitmap()), theirs = FfmpegBgra(path);
    ASSERT_EQ(ours.size(), theirs.size());
    double sum = 0;
    for (size_t i = 0; i < ours.size(); ++i) sum += std::abs(int(uint8_t(ours[i])) - int(uint8_t(theirs[i])));
    // The mean is tested because JPEG decoders may round differently, and single bytes can be
    // further off. Alpha is opaque on both sides and makes up a quarter of the bytes, so a mean of
    // 2.0 allows about 2.7 levels over the three colour channels.
    EXPECT_LE(sum / double(ours.size()), 2.0);
}

TEST_F(ImageCodecsTest, ThumbnailsAreScaledCopies) {
    const std::string path = Make("t.png", "rgb24");
    std::unique_ptr<Image> image, thumbnail;
    ASSERT_EQ(GdipLoadImageFromFile(CodecWide(path).c_str(), &image), Ok);
    // The asked size is taken as it is, without keeping the 37 to 23 proportions.
    ASSERT_EQ(GdipGetImageThumbnail(image.get(), 12, 8, &thumbnail), Ok);
    EXPECT_EQ(thumbnail->GetWidth(), 12u);
    EXPECT_EQ(thumbnail->GetHeight(), 8u);
    // The file is 24-bit, but its thumbnail has an alpha channel. The corner must still be opaque:
    // a filter that mixed in transparent pixels from beyond the edge would lower the alpha there.
    EXPECT_EQ(thumbnail->GetBitmap()->GetPixelFormat(), PixelFormat32bppARGB);
    ARGB corner = 0;
    ASSERT_EQ(thumbnail->GetBitmap()->GetPixel(0, 0, &corner), Ok);
    EXPECT_EQ(corner >> 24, 0xFFu);
    EXPECT_EQ(GdipGetImageThumbnail(image.get(), 0, 8, &thumbnail), InvalidParameter);
    EXPECT_EQ(GdipGetImageThumbnail(nullptr, 4, 4, &thumbnail), InvalidParameter);
}

TEST_F(ImageCodecsTest, DrivePathsReadThroughTheDriveMapping) {
    Make("still.png", "rgb24");
    win32::DriveConfig config;
    config.hostFolder = folder_.Path("");
    // The mapping is set by a free function and not held by the fixture, so the test unmaps the
    // drive itself before it ends.
    ASSERT_TRUE(win32::MapDrive('P', config));
    std::unique_ptr<Image> image;
    // The file on disk is still.png, so the capitals check that names are matched without regard
    // to case. The lower-case drive letter below does the same for the drive.
    EXPECT_EQ(GdipLoadImageFromFile(u"P:\\STILL.png", &image), Ok);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 37u);
    // The pointer still holds the picture from the first load, so the null expected next shows
    // that a failed load clears it.
    EXPECT_EQ(GdipLoadImageFromFile(u"p:\\missing.png", &image), FileNotFound);
    EXPECT_EQ(image, nullptr);
    EXPECT_TRUE(win32::UnmapDrive('P'));
    // The file is still in the folder. Only the mapping has gone, and that alone must make the
    // path unknown.
    EXPECT_EQ(GdipLoadImageFromFile(u"P:\\still.png", &image), FileNotFound);
}

TEST_F(ImageCodecsTest, MissingTruncatedAndCorruptFilesAreRefused) {
    std::unique_ptr<Image> image;
    EXPECT_EQ(GdipLoadImageFromFile(u"/nonexistent/picture.png", &image), FileNotFound);
    for (const char* name : {"cut.png", "cut.jpg", "cut.gif", "cut.tif", "cut.bmp"}) {
        SCOPED_TRACE(name);
        // Each kind of file gets a pixel format that its ffmpeg encoder accepts. The names are
        // used by no other test, as the files are cut short in place.
        const std::string path = Make(name, std::string(name).ends_with(".jpg")   ? "yuvj420p"
                                            : std::string(name).ends_with(".gif") ? "pal8"
                                            : std::string(name).ends_with(".bmp") ? "bgr24"
                                                                                  : "rgb24");
        const auto size = std::filesystem::file_size(path);
        // Half a file keeps the header but loses picture data, 20 bytes end inside the PNG header,
        // and 3 bytes are shorter than the PNG signature. The sizes have to go down: resize_file
        // can also grow a file, and would then fill it with zeros.
        for (const auto keep : {size / 2, uintmax_t(20), uintmax_t(3)}) {
            std::filesystem::resize_file(path, keep);
            // The kind of error may differ with the format and the place of the cut, so any status
            // but Ok will do.
            EXPECT_NE(GdipLoadImageFromFile(CodecWide(path).c_str(), &image), Ok) << keep;
            EXPECT_EQ(image, nullptr);
        }
    }
    // Not a picture at all, and a PNG header declaring 2^30 x 2^30 pixels.
    std::ofstream(Path("text.png")) << "hello, world";
    EXPECT_EQ(GdipLoadImageFromFile(CodecWide(Path("text.png")).c_str(), &image), UnknownImageFormat);
    // In 32 bits 2^30 * 2^30 wraps to 0, so a size check made after such a product would pass. The
    // picture has to be refused from its declared size or its missing data, without first getting
    // memory for 2^60 pixels.
    const unsigned char huge[] = {0x89, 'P',  'N',  'G',  0x0D, 0x0A, 0x1A, 0x0A, 0, 0,   0,   13,  'I', 'H',
                                  'D',  'R',  0x40, 0,    0,    0,    0x40, 0,    0, 0,   8,   2,   0,   0,
                                  0,    0x0E, 0x7B, 0x5B, 0x3D, 0,    0,    0,    0, 'I', 'E', 'N', 'D'};
    // Binary mode keeps the 0x0D and 0x0A bytes as they are on systems that translate line ends.
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before it is loaded.
    std::ofstream(Path("huge.png"), std::ios::binary).write(reinterpret_cast<const char*>(huge), sizeof huge);
    EXPECT_NE(GdipLoadImageFromFile(CodecWide(Path("huge.png")).c_str(), &image), Ok);
}

} // namespace
} // namespace gdiplus
