// Still-image loading: the decoder the file name chooses, decoded pixels judged by ImageMagick and
// djpeg, the buffer rules (allocation, bottom-up, scaling into place, alpha) and bad files.
#include "video/panzoom/global/image/ImageLoad.h"

#include "base/StreamRest.h"
#include "outside/gdi/Gdi.h"
#include "outside/win32/Process.h"
#include "video/panzoom/global/image/FxsBuffer.h"
#include "video/panzoom/global/image/PixConvert.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using morvith::FxsFormatRGB24;
using morvith::FxsFormatRGBQ;

// Output of a command and whether it ended with 0.
struct ToolRun {
    // Bytes exactly as the command wrote them. Picture data passes through here, so zero bytes are
    // ordinary content and the size alone marks the end.
    std::string output;
    bool succeeded = false;
};
// Collects standard output only. Callers append 2>&1 when they want the tool's message in a
// failure, or 2>/dev/null when the output is pixel data that a warning must not mix with.
ToolRun RunTool(const std::string& command) {
    ToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, got);
    // pclose gives the wait status, which is 0 only for a normal exit with code 0. A tool that is
    // not installed makes the shell exit with 127, so it counts as a failure too.
    run.succeeded = pclose(pipe) == 0;
    return run;
}

// A 37 x 23 picture with varied colours; with an alpha ramp where the name says so.
constexpr int kWidth = 37;
// With 37 pixels a 24-bit row takes 111 bytes and is padded to 112, so code that forgets the
// padding shifts every row after the first.
constexpr int kHeight = 23;

// The pictures every test reads, made once by ImageMagick in a folder of this process.
class ImageLoadTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // What attach does in the library: the pixel routines and the decoder.
        morvith::PixInit();
        morvith::ImageInit();
        // The process id in the name keeps test processes that run at the same time out of each
        // other's files.
        folder_ = new fs::path(fs::temp_directory_path() / ("morvith-images-" + std::to_string(getpid())));
        fs::create_directories(*folder_);
        // The fixed seed makes the plasma repeatable, so the files built from it in different
        // formats start from the same picture.
        const std::string picture = "-size " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                                    " -seed 7 plasma:fractal -blur 0x1";
        // Appended after the picture, this turns a grey gradient into its alpha channel. The
        // brackets are escaped because popen hands the command to a shell.
        const std::string ramp = "\\( -size " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                                 " gradient:white-black \\) -alpha off -compose CopyOpacity -composite";
        // Each command ends in a format prefix such as png24:, to which the output path is joined.
        // The prefix, not the file's extension, fixes the format ImageMagick writes.
        const std::pair<const char*, std::string> made[] = {
            {"rgb8.png", picture + " -depth 8 png24:"},
            {"rgb16.png", picture + " -depth 16 png48:"},
            {"rgba16.png", picture + " " + ramp + " -depth 16 png64:"},
            {"palette.png", picture + " -colors 40 png8:"},
            {"rgba8.png", picture + " " + ramp + " -depth 8 png32:"},
            {"rgb.tif", picture + " -depth 8 -compress none tif:"},
            {"rgba.tif", picture + " " + ramp + " -depth 8 -compress none tif:"},
            {"palette.bmp", picture + " -colors 200 -type palette -compress none bmp3:"},
            {"rgba.tga", picture + " " + ramp + " -depth 8 tga:"},
            {"clear.tga", "-size 5x4 xc:none -depth 8 -type TrueColorAlpha tga:"},
            {"photo.JPG", picture + " -quality 90 jpg:"},
            {"solid.bmp", "-size 37x23 xc:#336699 bmp3:"},
        };
        for (const auto& [name, command] : made) {
            const ToolRun run = RunTool("convert " + command + (*folder_ / name).string() + " 2>&1");
            ASSERT_TRUE(run.succeeded) << "convert failed for " << name << ": " << run.output;
        }
        // The same bytes under other names, so any difference in loading can come only from the
        // decoder the name selects. The .jpe and .dat copies have to be recognised by their
        // content.
        fs::copy_file(*folder_ / "photo.JPG", *folder_ / "photo.jpeg");
        fs::copy_file(*folder_ / "photo.JPG", *folder_ / "photo.jpe");
        fs::copy_file(*folder_ / "rgb8.png", *folder_ / "rgb8.dat");
    }
    static void TearDownTestSuite() {
        // The error_code overload does not throw, so a folder that cannot be removed does not fail
        // the suite.
        std::error_code ignored;
        fs::remove_all(*folder_, ignored);
        delete folder_;
        morvith::ImageShutdown();
    }

    static std::string HostPath(const std::string& name) { return (*folder_ / name).string(); }
    // The loader is given drive C paths, while the command-line tools need the host path of the
    // same file.
    static std::string WinPath(const std::string& name) { return win32::HostPathToDriveC(HostPath(name)); }

    // The file's pixels as ImageMagick reads them: R, G, B, A bytes, top row first.
    static std::vector<uint8_t> MagickRgba(const std::string& name) {
        const ToolRun run = RunTool("convert " + HostPath(name) + " -depth 8 rgba:- 2>/dev/null");
        EXPECT_TRUE(run.succeeded) << "convert could not read " << name;
        // The iterator pair selects the range constructor even inside braces, because string
        // iterators cannot convert to uint8_t. Each char becomes one byte from 0 to 255.
        return {run.output.begin(), run.output.end()};
    }

    // The buffer's pixels as R, G, B, A bytes, top row first (alpha 255 for 24-bit buffers).
    static std::vector<uint8_t> BufferRgba(const FXSBuffer& buffer) {
        std::vector<uint8_t> rgba;
        const int32_t bytes = buffer.format == FxsFormatRGB24 ? 3 : 4;
        for (int32_t row = 0; row < buffer.height; ++row) {
            // Going through the stride lets one loop serve both layouts: with a negative stride,
            // row 1 lies below row 0 in memory. Pixels are stored blue first, hence the order 2,
            // 1, 0 when they are copied out.
            const uint8_t* pixel = morvith::RowAt(buffer.pixels, buffer.stride, row);
            for (int32_t x = 0; x < buffer.width; ++x, pixel += bytes)
                rgba.insert(rgba.end(), {pixel[2], pixel[1], pixel[0], bytes == 4 ? pixel[3] : uint8_t{255}});
        }
        return rgba;
    }

    // Static because the suite's set-up and tear-down run without a test object. It is null until
    // set-up has run, so HostPath and WinPath must not be used earlier.
    static fs::path* folder_;
};
fs::path* ImageLoadTest::folder_ = nullptr;

// A fresh buffer of a format, its pixels released at the end.
struct FreshBuffer {
    // The stride is passed on as a request to the loader: 0 for the usual layout, -1 for
    // bottom-up. Do not copy this object, since each copy would release the same pixels.
    explicit FreshBuffer(uint32_t format, int32_t stride = 0) {
        record.format = format;
        record.bitsPerPixel = morvith::FormatBits(format);
        record.stride = stride;
    }
    // Also runs when an ASSERT leaves the test early. After a failed load pixels is null, which
    // ReleaseBuffer accepts.
    ~FreshBuffer() { morvith::ReleaseBuffer(&record); }
    FXSBuffer record;
};

TEST_F(ImageLoadTest, TheExtensionChoosesTheDecoderAndOthersGoToTheSignatureTest) {
    struct Case {
        const char* name;
        int32_t format;
        int32_t flags;
    };
    // Only names are examined here; most of these files are never created. Case is ignored and the
    // last dot counts, as in a.b.Tiff. A longer ending still matches for tiffany but not for bmpx.
    // -2 sends the file to the signature test, and -1 is the answer for a name without a dot.
    const Case cases[] = {
        {"photo.JPG", FIF_JPEG, JPEG_ACCURATE},
        {"photo.jpeg", FIF_JPEG, JPEG_ACCURATE},
        {"a.b.Tiff", FIF_TIFF, 0},
        {"scan.tiffany", FIF_TIFF, 0},
        {"x.tif", FIF_TIFF, 0},
        {"x.wbmp", FIF_WBMP, 0},
        {"x.iff", FIF_LBM, 0},
        {"x.tga", FIF_TARGA, 0},
        {"x.koa", FIF_KOALA, 0},
        {"x.cut", FIF_CUT, 0},
        {"photo.jpe", -2, 0},
        {"x.png", -2, 0},
        {"x.bmpx", -2, 0},
        {"x.", -2, 0},
        {"photo", -1, 0},
    };
    for (const Case& c : cases) {
        const morvith::DecoderChoice choice = morvith::ChooseDecoder(c.name);
        EXPECT_EQ(choice.format, c.format) << c.name;
        EXPECT_EQ(choice.flags, c.flags) << c.name;
    }
}

TEST_F(ImageLoadTest, DecodedPicturesMatchWhatImageMagickReads) {
    struct Case {
        const char* name;
        // For example, 0x12FF truncated to 8 bits is 0x12, but 4863 / 257 is about 18.9 and rounds
        // to 0x13, one step apart.
        int tolerance; // 16-bit channels: the decoder truncates where ImageMagick rounds
    };
    const Case cases[] = {{"rgb8.png", 0},    {"rgb16.png", 1},   {"rgba16.png", 1},
                          {"palette.png", 0}, {"rgba8.png", 0},   {"rgb.tif", 0},
                          {"rgba.tif", 0},    {"palette.bmp", 0}, {"rgb8.dat", 0}};
    for (const Case& c : cases) {
        // A new buffer for each case, because a buffer that already has pixels keeps its size and
        // has the picture scaled into it.
        FreshBuffer buffer(FxsFormatRGBQ);
        ASSERT_TRUE(morvith::LoadImageBuffer(&buffer.record, WinPath(c.name).c_str())) << c.name;
        EXPECT_EQ(buffer.record.width, kWidth) << c.name;
        EXPECT_EQ(buffer.record.height, kHeight) << c.name;
        EXPECT_EQ(buffer.record.stride, kWidth * 4) << c.name;
        const std::vector<uint8_t> expected = MagickRgba(c.name);
        const std::vector<uint8_t> got = BufferRgba(buffer.record);
        // Must stop the test on a mismatch, as the loop below indexes both vectors by the size of
        // one.
        ASSERT_EQ(got.size(), expected.size()) << c.name;
        int worst = 0;
        // The bytes are promoted to int before the subtraction, so a negative difference does not
        // wrap.
        for (size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::abs(got[i] - expected[i]));
        EXPECT_LE(worst, c.tolerance) << c.name;
    }
}

TEST_F(ImageLoadTest, JpegPixelsEqualTheAccurateIntegerDecoder) {
    // JPEG decoders may differ by small amounts depending on the inverse transform, so an exact
    // comparison needs djpeg to use the accurate integer one as well.
    const ToolRun djpeg = RunTool("djpeg -dct int -pnm " + HostPath("photo.JPG") + " 2>/dev/null");
    ASSERT_TRUE(djpeg.succeeded) << "djpeg is missing or failed";
    // For this picture the header is 13 bytes, "P6", "37 23" and "255" with a line end after each,
    // followed by 37 x 23 x 3 = 2553 bytes of pixels.
    const std::string header = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
    ASSERT_EQ(djpeg.output.compare(0, header.size(), header), 0);
    const std::string rgb = djpeg.output.substr(header.size());
    ASSERT_EQ(rgb.size(), size_t{kWidth} * kHeight * 3);
    // ChooseDecoder gives photo.jpe no JPEG flag, yet its pixels must equal those of the other two
    // names.
    for (const char* name : {"photo.JPG", "photo.jpeg", "photo.jpe"}) {
        FreshBuffer buffer(FxsFormatRGB24);
        ASSERT_TRUE(morvith::LoadImageBuffer(&buffer.record, WinPath(name).c_str())) << name;
        const std::vector<uint8_t> got = BufferRgba(buffer.record);
        // Counts channels, not pixels. The buffer side has 4 bytes per pixel because BufferRgba
        // adds alpha, the djpeg side 3. The cast matters where char is signed: 0xC8 would
        // otherwise compare as -56.
        size_t differing = 0;
        for (size_t i = 0; i < size_t{kWidth} * kHeight; ++i)
            for (size_t c = 0; c < 3; ++c)
                differing += got[4 * i + c] != static_cast<uint8_t>(rgb[3 * i + c]);
        EXPECT_EQ(differing, 0u) << name;
    }
}

TEST_F(ImageLoadTest, APaletteBitmapArrivesAtTheDepthOfTheBuffer) {
    const std::vector<uint8_t> expected = MagickRgba("palette.bmp");
    FreshBuffer rgb(FxsFormatRGB24);
    ASSERT_TRUE(morvith::LoadImageBuffer(&rgb.record, WinPath("palette.bmp").c_str()));
    EXPECT_EQ(rgb.record.bitsPerPixel, 24u);
    // Rows are rounded up to a multiple of 4: (111 + 3) / 4 * 4 = 112.
    EXPECT_EQ(rgb.record.stride, (kWidth * 3 + 3) / 4 * 4);
    EXPECT_EQ(BufferRgba(rgb.record), expected);
    FreshBuffer quad(FxsFormatRGBQ);
    ASSERT_TRUE(morvith::LoadImageBuffer(&quad.record, WinPath("palette.bmp").c_str()));
    EXPECT_EQ(quad.record.bitsPerPixel, 32u);
    EXPECT_EQ(BufferRgba(quad.record), expected); // every alpha byte 255, as the converter set it
}

TEST_F(ImageLoadTest, AnAllClearAlphaBecomesOpaqueAndAnyOtherAlphaIsKept) {
    FreshBuffer clear(FxsFormatRGBQ);
    ASSERT_TRUE(morvith::LoadImageBuffer(&clear.record, WinPath("clear.tga").c_str()));
    ASSERT_EQ(clear.record.width, 5);
    for (size_t i = 3; i < 5 * 4 * 4; i += 4) EXPECT_EQ(BufferRgba(clear.record)[i], 255) << i;
    // ImageMagick reads its own TARGA rows in the wrong order (they are stored bottom row first, as
    // the header says): netpbm judges these.
    FreshBuffer ramp(FxsFormatRGBQ);
    ASSERT_TRUE(morvith::LoadImageBuffer(&ramp.record, WinPath("rgba.tga").c_str()));
    const std::vector<uint8_t> got = BufferRgba(ramp.record);
    const ToolRun colours = RunTool("tgatoppm " + HostPath("rgba.tga") + " 2>/dev/null");
    // With --alphaout=- the alpha plane goes to standard output as a grey P5 picture with one byte
    // per pixel, so a second run is needed beside the one for the colours.
    const ToolRun alpha = RunTool("tgatoppm --alphaout=- " + HostPath("rgba.tga") + " 2>/dev/null");
    ASSERT_TRUE(colours.succeeded && alpha.succeeded) << "tgatoppm is missing or failed";
    // Both outputs share this part of the header. With the 3 bytes of "P6" or "P5" and its line
    // end before it, the pixels start at offset 13 in each.
    const std::string size = std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
    ASSERT_EQ(colours.output.substr(0, 3 + size.size()), "P6\n" + size);
    ASSERT_EQ(alpha.output.substr(0, 3 + size.size()), "P5\n" + size);
    std::vector<uint8_t> expected;
    for (size_t i = 0; i < size_t{kWidth} * kHeight; ++i)
        for (size_t c = 0; c < 4; ++c)
            expected.push_back(static_cast<uint8_t>(c < 3 ? colours.output[3 + size.size() + 3 * i + c]
                                                          : alpha.output[3 + size.size() + i]));
    EXPECT_EQ(got, expected);
    EXPECT_EQ(got[3], 0); // the ramp has clear and opaque rows: nothing was made opaque
    EXPECT_EQ(got[got.size() - 1], 255);
}

TEST_F(ImageLoadTest, AStrideOfMinusOneAsksForABottomUpBufferAndPixelsInPlaceAreScaled) {
    // The -1 is only a request; loading replaces it with the real stride, here -148.
    FreshBuffer bottomUp(FxsFormatRGBQ, -1);
    ASSERT_TRUE(morvith::LoadImageBuffer(&bottomUp.record, WinPath("rgb8.png").c_str()));
    EXPECT_EQ(bottomUp.record.stride, -kWidth * 4);
    // BufferRgba starts at pixels and follows the negative stride, so equality also proves that
    // pixels points at the top row, the highest one in memory.
    EXPECT_EQ(BufferRgba(bottomUp.record), MagickRgba("rgb8.png"));

    // A buffer that has pixels keeps them and its size: the solid picture fills all 100 x 50.
    std::vector<uint8_t> block(100 * 50 * 4, 0);
    // A plain record rather than a FreshBuffer: the vector owns this memory, and ReleaseBuffer
    // must not free it.
    FXSBuffer placed{FxsFormatRGBQ, 100, 50, 400, 32, block.data()};
    ASSERT_TRUE(morvith::LoadImageBuffer(&placed, WinPath("solid.bmp").c_str()));
    EXPECT_EQ(placed.pixels, block.data());
    EXPECT_EQ(placed.width, 100);
    EXPECT_EQ(placed.height, 50);
    // The colour #336699 lies in memory as 0x99, 0x66, 0x33. A solid picture keeps its colour
    // under scaling, so a wrong pixel means an area that was not filled. Alpha is not compared.
    size_t wrong = 0;
    for (size_t i = 0; i < block.size(); i += 4)
        wrong += block[i] != 0x99 || block[i + 1] != 0x66 || block[i + 2] != 0x33;
    EXPECT_EQ(wrong, 0u);
}

TEST_F(ImageLoadTest, TheBitmapIsABottomUp32BitSection) {
    gdi::HBITMAP bitmap = morvith::LoadImageBitmap(WinPath("rgba8.png").c_str());
    ASSERT_NE(bitmap, nullptr);
    gdi::BitmapDescription description;
    // GetObjectA answers the number of bytes it filled in, so the full size shows that the
    // section's description, including its bits pointer, was written.
    ASSERT_EQ(gdi::GetObjectA(bitmap, sizeof description, &description), int32_t{sizeof description});
    EXPECT_EQ(description.width, kWidth);
    EXPECT_EQ(description.height, kHeight);
    EXPECT_EQ(description.bitsPixel, 32);
    // Rows bottom-up: the section's last row is the picture's top row.
    const std::vector<uint8_t> expected = MagickRgba("rgba8.png");
    const auto* bits = static_cast<const uint8_t*>(description.bits);
    // bits points at the lowest address, the picture's bottom row. The top row is 22 rows further
    // on, at 148 x 22 = 3256 bytes.
    const uint8_t* top = bits + static_cast<size_t>(kWidth) * 4 * (kHeight - 1);
    for (int x = 0; x < kWidth; ++x) {
        EXPECT_EQ(top[4 * x + 2], expected[4 * x]) << x;
        EXPECT_EQ(top[4 * x + 3], expected[4 * x + 3]) << x;
    }
    // The caller owns the returned bitmap and has to delete it. The bits pointer must not be used
    // after this.
    EXPECT_TRUE(gdi::DeleteObject(bitmap));
}

TEST_F(ImageLoadTest, BadFilesFailWithoutTouchingTheBuffer) {
    // A text file, a file cut in half, one whose header claims a huge picture, a missing one, no '.'.
    std::ofstream(HostPath("text.xyz")) << "not a picture at all, only words";
    std::ifstream whole(HostPath("rgb8.png"), std::ios::binary);
    const std::string png = streamrest::ReadRest(whole);
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the loader opens it.
    std::ofstream(HostPath("cut.png"), std::ios::binary) << png.substr(0, png.size() / 2);
    std::string lying = png.substr(0, 33);                                  // signature and header only
    // A PNG header stores width at bytes 16 to 19 and height at 20 to 23, highest byte first.
    // Width 00 00 00 25 becomes 00 7F 00 25, which is 8323109.
    lying[16] = 0x00, lying[17] = 0x7F, lying[20] = 0x00, lying[21] = 0x7F; // 8.3 million pixels square
    std::ofstream(HostPath("lying.png"), std::ios::binary) << lying;
    // The content is a complete picture, so only the name without a dot can make this one fail.
    std::ofstream(HostPath("photo"), std::ios::binary) << png;
    for (const char* name : {"text.xyz", "cut.png", "lying.png", "missing.png", "photo"}) {
        FreshBuffer buffer(FxsFormatRGBQ);
        EXPECT_FALSE(morvith::LoadImageBuffer(&buffer.record, WinPath(name).c_str())) << name;
        // The pointer must still be null, or the FreshBuffer destructor would release something
        // the failed load left behind.
        EXPECT_EQ(buffer.record.pixels, nullptr) << name;
        EXPECT_EQ(morvith::LoadImageBitmap(WinPath(name).c_str()), nullptr) << name;
    }
}

} // namespace
