// The still-picture decoder: the extension map and kinds, depths, the 30-second clock, layers,
// overlay colours and blending, refused overlays and files, and stills made by ffmpeg decoded as
// ffmpeg decodes them.
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/platform/streams/pixmaps/GdiPlusPixmap.h"
#include "dvd/platform/streams/pixmaps/PackedDib.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/platform/streams/pixmaps/Surfaces.h"
#include "dvd/preview/decoders/WinImageDecoder.h"
#include "dvd/preview/decoders/tests/DapplorWriter.h"
#include "dvd/preview/decoders/tests/FfmpegStills.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

// Picture row y (0 the top) of a pixmap.
const uint8_t* StillRow(PIPixmap* pixmap, int32_t y) {
    const bool pictureOrder = dynamic_cast<WinGDIPIPixmap*>(pixmap) != nullptr || pixmap->IsTopDown();
    return pixmap->GetRowPointer(uint16_t(pictureOrder ? y : pixmap->GetHeight() - 1 - y));
}

// The pixmap as B, G, R, A bytes (A 255 for 24-bit pixmaps), rows top first.
std::string StillBgra(PIPixmap* pixmap) {
    PixLock held(pixmap);
    std::string out;
    const int32_t bytes = pixmap->GetDepth() / 8;
    for (int32_t y = 0; y < pixmap->GetHeight(); ++y) {
        const uint8_t* row = StillRow(pixmap, y);
        for (int32_t x = 0; x < pixmap->GetWidth(); ++x) {
            out.append(reinterpret_cast<const char*>(row + bytes * x), 3);
            out += bytes == 4 ? char(row[4 * x + 3]) : char(0xFF);
        }
    }
    return out;
}

// A packed 8-bit (or other depth) bitmap header with a grey table and its rows.
struct StillOverlayBitmap {
    std::vector<uint8_t> header;
    std::vector<uint8_t> bits;
};
StillOverlayBitmap MakeStillOverlay(int32_t width, int32_t height, uint16_t depth, uint32_t compression,
                                    const std::vector<uint8_t>& topDownIndexes) {
    StillOverlayBitmap out;
    out.header.assign(40 + 4 * 256, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out.header[at + i] = uint8_t(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, uint32_t(width));
    put32(8, uint32_t(height)); // bottom-up
    out.header[12] = 1;
    out.header[14] = uint8_t(depth);
    put32(16, compression);
    const uint32_t stride = DIBStride(width, depth);
    out.bits.assign(size_t(stride) * size_t(height), 0);
    for (int32_t y = 0; y < height && depth == 8; ++y)
        for (int32_t x = 0; x < width; ++x)
            out.bits[size_t(height - 1 - y) * stride + size_t(x)] = topDownIndexes[size_t(y * width + x)];
    return out;
}

class StillDecoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing (scripts/packages.txt)";
        ASSERT_TRUE(folder_.IsMade());
    }
    std::string Path(const std::string& name) const { return folder_.Path(name); }
    // A still of the test pattern (or another lavfi source) cut to 41 x 25.
    std::string Make(const std::string& name, const std::string& pixelFormat, const std::string& extra = "",
                     const std::string& source = "testsrc2=size=42x26:rate=1") {
        int status = -1;
        outsidetool::FfmpegStill(Path(name), source, "format=rgb24,crop=41:25:0:0", pixelFormat, extra,
                                 &status);
        EXPECT_EQ(status, 0) << name;
        return Path(name);
    }
    std::string FfmpegBgra(const std::string& path) {
        int status = -1;
        const std::string bytes = outsidetool::FfmpegBgra(path, &status);
        EXPECT_EQ(status, 0);
        return bytes;
    }
    outsidetool::ScratchFolder folder_{"stilldec"};
    CWinImageDecoder decoder_;
};

TEST(StillDecoderKinds, ExtensionsComeFromTheDecoderList) {
    CWinImageDecoder decoder;
    const std::pair<const char*, MediaKind> rows[] = {
        {"a.BMP", 0x40001}, {"a.dib", 0x40001},  {"c:\\x\\a.JPG", 0x40003},
        {"a.jpe", 0x40003}, {"a.jfif", 0x40003}, {"a.png", 0x40005},
        {"a.tif", 0x40006}, {"a.TIFF", 0x40006}, {"a.gif", 0x40007},
        {"a.tga", 2},       {"a.qzv", 2},        {"a.pct", 2},
        {"noext", 2},       {"dir.png/file", 2},
    };
    for (const auto& [path, kind] : rows)
        EXPECT_EQ(CWinImageDecoder::GetKindFromExtension(path), kind) << path;
    EXPECT_EQ(CWinImageDecoder::KindFromMimeType(u"image/x-icon"), 2u);
}

TEST_F(StillDecoderTest, StillsReadAsFfmpegDecodesThem) {
    struct Row {
        const char* name;
        const char* pixelFormat;
        int32_t depth;
        MediaKind kind;
        int32_t bitsPerPixel;
    };
    const Row rows[] = {
        {"rgb.png", "rgb24", 24, 0x40005, 24}, {"rgba.png", "rgba", 32, 0x40005, 32},
        {"pal.png", "pal8", 24, 0x40005, 8},   {"rgb.tif", "rgb24", 24, 0x40006, 24},
        {"pal.gif", "pal8", 24, 0x40007, 8},   {"rgb.tga", "bgr24", 24, 0x40004, 24},
        {"rgba.tga", "bgra", 32, 0x40004, 32},
    };
    // Every still (and a deep PNG) from one ffmpeg run, and ffmpeg's decodes of them from one more.
    std::vector<stilltest::Still> stills;
    for (const Row& row : rows)
        stills.push_back({Path(row.name), "testsrc2=size=42x26:rate=1", "format=rgb24,crop=41:25:0:0",
                          row.pixelFormat, ""});
    stills.push_back({Path("deep.png"), "testsrc2=size=42x26:rate=1", "format=rgb24,crop=41:25:0:0",
                      "rgb48be", "", false});
    const stilltest::MadeStills made = stilltest::MakeAndDecode(stills);
    ASSERT_EQ(made.status, 0) << made.said;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string& path = stills[size_t(&row - rows)].path;
        ASSERT_EQ(decoder_.Open(path, false, nullptr), 0);
        EXPECT_EQ(decoder_.GetDepth(), row.depth);
        MediaInfo info;
        ASSERT_TRUE(decoder_.GetMediaInfo("", &info));
        EXPECT_EQ(info.kind, row.kind);
        EXPECT_EQ(info.reserved64, std::filesystem::file_size(path));
        ASSERT_EQ(info.stills.size(), 1u);
        EXPECT_EQ(info.stills[0].bitsPerPixel, row.bitsPerPixel);
        EXPECT_EQ(info.stills[0].width, 41);
        WinPIPixmap pixmap;
        ASSERT_TRUE(decoder_.DrawToPixmap(&pixmap, false, nullptr, nullptr));
        EXPECT_EQ(StillBgra(&pixmap), made.bgras[size_t(&row - rows)]);
    }
    // A deep PNG is kept at 32 bits.
    ASSERT_EQ(decoder_.Open(Path("deep.png"), false, nullptr), 0);
    EXPECT_EQ(decoder_.GetDepth(), 32);
}

TEST_F(StillDecoderTest, JpegWithinTwoLevelsAndScaledDraws) {
    // Smooth colours: the two decoders place subsampled chroma differently at sharp edges. Drawn by
    // expression, so every run encodes the same picture.
    const std::string path = Make("still.jpg", "yuvj420p", "-q:v 2",
                                  "'color=c=black:s=42x26:r=1,format=rgb24,geq=r=X*6:g=Y*9:b=200-X*3'");
    ASSERT_EQ(decoder_.Open(path, false, nullptr), 0);
    WinPIPixmap pixmap;
    ASSERT_TRUE(decoder_.DrawToPixmap(&pixmap, false, nullptr, nullptr));
    const std::string ours = StillBgra(&pixmap), theirs = FfmpegBgra(path);
    ASSERT_EQ(ours.size(), theirs.size());
    double sum = 0;
    for (size_t i = 0; i < ours.size(); ++i) sum += std::abs(int(uint8_t(ours[i])) - int(uint8_t(theirs[i])));
    EXPECT_LE(sum / double(ours.size()), 2.0);
    // Opened at a target size, with and without the thumbnail path.
    for (bool thumbnail : {false, true}) {
        const PixelPoint size{20, 12};
        ASSERT_EQ(decoder_.Open(path, thumbnail, &size), 0);
        EXPECT_EQ(decoder_.GetWidth(), 20);
        EXPECT_EQ(decoder_.GetHeight(), 12);
    }
    TesmarSurface::WinSurface surface;
    ASSERT_TRUE(decoder_.DrawToSurface(&surface, false, nullptr, nullptr));
    EXPECT_EQ(surface.GetWidth(), 20);
    EXPECT_EQ(surface.GetBitsPerPixel(), 24);
    {
        WinPIPixmap copy;
        ASSERT_TRUE(decoder_.DrawToPixmap(&copy, false, nullptr, nullptr));
        // Row 0 of the surface is the picture's top row.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(surface.GetRowPointer(0)), 60),
                  std::string(reinterpret_cast<const char*>(StillRow(&copy, 0)), 60));
    }
    const PixelPoint target{10, 6};
    ASSERT_TRUE(decoder_.DrawToPixmap(&pixmap, false, nullptr, &target));
    EXPECT_EQ(pixmap.GetWidth(), 10);
    uint32_t size = 0;
    ASSERT_TRUE(decoder_.GetFrameBits(nullptr, &size, false, nullptr));
    EXPECT_EQ(size, 40u + DIBStride(20, 24) * 12);
    std::vector<uint8_t> bits(size - 1);
    uint32_t given = size - 1;
    EXPECT_FALSE(decoder_.GetFrameBits(bits.data(), &given, false, nullptr));
    EXPECT_EQ(given, size);
}

TEST_F(StillDecoderTest, ClockAndDuration) {
    EXPECT_TRUE(decoder_.IsDone());
    double duration = 0;
    decoder_.GetDuration(&duration);
    EXPECT_EQ(duration, -1.0);
    ASSERT_EQ(decoder_.OpenBlank(16, 8), 0);
    decoder_.GetDuration(&duration);
    EXPECT_EQ(duration, 30.0);
    int32_t state = -1;
    decoder_.GetState(&state);
    EXPECT_EQ(state, kStillStopped);
    // Clock off: the fixed position whatever the transport does.
    decoder_.SetFixedPosition(12.5);
    decoder_.Play();
    double position = 0;
    ASSERT_TRUE(decoder_.GetPosition(&position));
    EXPECT_EQ(position, 12.5);
    EXPECT_FALSE(decoder_.IsDone());
    decoder_.SetFixedPosition(30.0);
    EXPECT_TRUE(decoder_.IsDone());
    decoder_.GetState(&state);
    EXPECT_EQ(state, kStillStopped);
    decoder_.SetDuration(-1.0);
    EXPECT_FALSE(decoder_.IsDone());
    // Clock on: paused positions and seeks.
    decoder_.SetClockOn(true);
    decoder_.Play();
    decoder_.Pause();
    decoder_.Seek(7.0);
    ASSERT_TRUE(decoder_.GetPosition(&position));
    EXPECT_EQ(position, 7.0);
    double time = 0;
    ASSERT_TRUE(decoder_.SeekFrame(30, &time));
    EXPECT_NEAR(time, 30 / 29.97, 1e-12);
    int64_t frame = 0;
    ASSERT_TRUE(decoder_.GetFramePosition(&frame));
    EXPECT_EQ(frame, 30);
    decoder_.SetFrameInfo(10, 0.5);
    decoder_.Seek(5.0);
    EXPECT_TRUE(decoder_.IsDone());
    decoder_.Close();
    EXPECT_TRUE(decoder_.IsDone());
    EXPECT_FALSE(decoder_.GetPosition(&position));
}

TEST_F(StillDecoderTest, LayeredFilesListLayersAndOpenWithoutAComposite) {
    using namespace dapplortest;
    DapplorSpec spec;
    spec.width = 4;
    spec.height = 3;
    spec.layers = {SolidLayer(0, 0, 4, 3, 0x10, 0x20, 0x30, 0xFF, false),
                   SolidLayer(1, 1, 2, 1, 0xA0, 0xB0, 0xC0, 0xFF, true)};
    const std::string bare = Path("bare.qzv");
    ASSERT_TRUE(SaveFile(bare, Write(spec)));
    // No merged picture: it opens without one, the layers still readable.
    ASSERT_EQ(decoder_.Open(bare, false, nullptr), 0);
    EXPECT_FALSE(decoder_.IsOpen());
    MediaInfo info;
    // With nothing open only the last opened file can be described.
    EXPECT_FALSE(decoder_.GetMediaInfo(bare, &info));
    ASSERT_TRUE(decoder_.GetMediaInfo("", &info));
    EXPECT_EQ(info.kind, 0x40002u);
    EXPECT_EQ(info.stills.size(), 2u);

    spec.merged = {std::vector<uint8_t>(12, 0x30), std::vector<uint8_t>(12, 0x20),
                   std::vector<uint8_t>(12, 0x10)};
    const std::string full = Path("full.qzv");
    ASSERT_TRUE(SaveFile(full, Write(spec)));
    ASSERT_EQ(decoder_.Open(full, false, nullptr), 0);
    ASSERT_TRUE(decoder_.IsOpen());
    EXPECT_EQ(decoder_.GetDepth(), 24);
    WinPIPixmap pixmap;
    ASSERT_TRUE(decoder_.DrawToPixmap(&pixmap, false, nullptr, nullptr));
    EXPECT_EQ(StillBgra(&pixmap).substr(0, 4), std::string("\x10\x20\x30\xFF"));
    // The open picture's cached description lists the layers.
    ASSERT_TRUE(decoder_.GetMediaInfo("", &info));
    ASSERT_EQ(info.stills.size(), 2u);
    decoder_.SelectLayer(2);
    EXPECT_EQ(decoder_.GetSelectedLayer(), 2);
    ASSERT_TRUE(decoder_.DrawToPixmap(&pixmap, false, nullptr, nullptr));
    EXPECT_EQ(pixmap.GetWidth(), 2);
    EXPECT_EQ(StillBgra(&pixmap).substr(0, 4), std::string("\xC0\xB0\xA0\xFF"));
    decoder_.SelectLayer(3);
    EXPECT_EQ(decoder_.GetSelectedLayer(), 0);

    // Composites the file cannot hold are refused before anything is allocated: the file opens
    // without a picture, as one without a composite.
    struct BadComposite {
        const char* what;
        int32_t width, height;
        uint16_t channels;
        size_t planeBytes;
    };
    for (const BadComposite& bad :
         {BadComposite{"30000 x 30000", 30000, 30000, 3, 12}, BadComposite{"65535 channels", 4, 3, 65535, 12},
          BadComposite{"planes cut short", 4, 3, 3, 5}, BadComposite{"negative height", 4, -3, 3, 12}}) {
        DapplorSpec badSpec = spec;
        badSpec.width = bad.width;
        badSpec.height = bad.height;
        badSpec.channelCount = bad.channels;
        badSpec.merged = {std::vector<uint8_t>(bad.planeBytes, 1), std::vector<uint8_t>(bad.planeBytes, 2),
                          std::vector<uint8_t>(bad.planeBytes, 3)};
        const std::string path = Path("bad.qzv");
        ASSERT_TRUE(SaveFile(path, Write(badSpec)));
        EXPECT_EQ(decoder_.Open(path, false, nullptr), 0) << bad.what;
        EXPECT_FALSE(decoder_.IsOpen()) << bad.what;
    }
    decoder_.SelectLayer(-1);
    EXPECT_EQ(decoder_.GetSelectedLayer(), 0);
}

TEST_F(StillDecoderTest, UnreadableFilesAreRefused) {
    const std::string tga = Path("broken.tga");
    std::vector<uint8_t> junk(30, 0xEE);
    ASSERT_TRUE(dapplortest::SaveFile(tga, junk));
    EXPECT_EQ(decoder_.Open(tga, false, nullptr), -1);
    // A Targa header that declares 65535 x 65535 pixels.
    std::vector<uint8_t> huge(18, 0);
    huge[2] = 2;
    huge[12] = huge[13] = huge[14] = huge[15] = 0xFF;
    huge[16] = 24;
    ASSERT_TRUE(dapplortest::SaveFile(tga, huge));
    EXPECT_EQ(decoder_.Open(tga, false, nullptr), -1);
    const std::string pct = Path("old.pct");
    ASSERT_TRUE(dapplortest::SaveFile(pct, std::vector<uint8_t>(600, 0)));
    EXPECT_EQ(decoder_.Open(pct, false, nullptr), -1);
    EXPECT_EQ(decoder_.Open(Path("missing.png"), false, nullptr), -1);
    EXPECT_EQ(decoder_.Open(Path("x.doc"), false, nullptr), -1);
    const std::string cut = Make("cut.png", "rgb24");
    std::filesystem::resize_file(cut, 60);
    EXPECT_EQ(decoder_.Open(cut, false, nullptr), -1);
    MediaInfo info;
    EXPECT_FALSE(decoder_.GetMediaInfo(cut, &info));
    EXPECT_FALSE(decoder_.IsOpen());
    EXPECT_EQ(decoder_.OpenBlank(0, 5), -1);
}

// A still named by a drive path, as the engine names its files, gets its description: the size
// comes through the engine's file layer, the picture through the codecs' drive mapping.
class StillOnDrive : public filespectest::FileSpecDrive {};

TEST_F(StillOnDrive, DrivePathStillHasItsDescription) {
    ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing (scripts/packages.txt)";
    std::filesystem::create_directories(Host() / "Stills");
    const std::string host = (Host() / "Stills" / "still.png").string();
    int status = -1;
    outsidetool::FfmpegStill(host, "testsrc2=size=42x26:rate=1", "format=rgb24,crop=41:25:0:0", "rgb24", "",
                             &status);
    ASSERT_EQ(status, 0);
    CWinImageDecoder decoder;
    ASSERT_EQ(decoder.Open("T:\\Stills\\still.png", false, nullptr), 0);
    MediaInfo info;
    ASSERT_TRUE(decoder.GetMediaInfo("", &info));
    EXPECT_EQ(info.kind, 0x40005u);
    EXPECT_EQ(info.reserved64, std::filesystem::file_size(host));
    EXPECT_EQ(info.width, 41);
    EXPECT_EQ(info.height, 25);
    ASSERT_EQ(info.stills.size(), 1u);
    EXPECT_EQ(info.stills[0].bitsPerPixel, 24);
    // Lookups on the drive fall back to a case-insensitive match, as the codecs' do.
    ASSERT_EQ(decoder.Open("T:\\stills\\STILL.png", false, nullptr), 0);
    MediaInfo again;
    ASSERT_TRUE(decoder.GetMediaInfo("", &again));
    EXPECT_EQ(again.reserved64, info.reserved64);
    // A drive path that names no file, or a folder, is refused.
    EXPECT_EQ(decoder.Open("T:\\Stills\\missing.png", false, nullptr), -1);
    EXPECT_EQ(decoder.Open("Q:\\Stills\\still.png", false, nullptr), -1);
    std::filesystem::create_directories(Host() / "Stills" / "folder.png");
    EXPECT_EQ(decoder.Open("T:\\Stills\\folder.png", false, nullptr), -1);
    EXPECT_FALSE(decoder.IsOpen());
}

// A 3 x 2 frame whose pixel (x, y) has blue x, green y and red 7, rows in the order the stride says.
class StillTestFrame : public StillFrameSource {
public:
    // A stride shorter than a row is reported as given; the rows are laid out at least 9 bytes apart.
    explicit StillTestFrame(int32_t stride)
        : stride_(stride), bytes_(size_t(std::max(std::abs(stride), 9)) * 2, 0) {
        const size_t spacing = size_t(std::max(std::abs(stride), 9));
        for (int32_t y = 0; y < 2; ++y) {
            uint8_t* row = bytes_.data() + size_t(stride > 0 ? 1 - y : y) * spacing;
            for (int32_t x = 0; x < 3; ++x) {
                row[3 * x] = uint8_t(x);
                row[3 * x + 1] = uint8_t(y);
                row[3 * x + 2] = 7;
            }
        }
    }
    void Lock() override { ++locks; }
    void Unlock() override { --locks; }
    int32_t GetWidth() override { return 3; }
    int32_t GetHeight() override { return 2; }
    int32_t GetBitsPerPixel() override { return bits; }
    int32_t GetStride() override { return stride_; }
    const uint8_t* GetPixels() override { return bytes_.data(); }
    int32_t locks = 0;
    int32_t bits = 24;

private:
    int32_t stride_;
    std::vector<uint8_t> bytes_;
};

TEST(StillFrames, FramesAreCopiedInTheirRowOrder) {
    for (int32_t stride : {12, -12, 16}) {
        SCOPED_TRACE(stride);
        CWinImageDecoder decoder;
        StillTestFrame frame(stride);
        ASSERT_EQ(decoder.OpenFromFrame(&frame), 0);
        EXPECT_EQ(frame.locks, 0);
        WinPIPixmap pixmap;
        ASSERT_TRUE(decoder.DrawToPixmap(&pixmap, false, nullptr, nullptr));
        const std::string bgra = StillBgra(&pixmap);
        // Pixel (2, 1): blue 2, green 1, red 7.
        EXPECT_EQ(bgra.substr(4 * (3 + 2), 3), std::string("\x02\x01\x07"));
        EXPECT_EQ(bgra.substr(0, 3), std::string("\x00\x00\x07", 3));
        MediaInfo info;
        ASSERT_TRUE(decoder.GetMediaInfo("", &info));
        EXPECT_EQ(info.kind, 0x40001u);
        EXPECT_EQ(info.frameCount, 1);
    }
    CWinImageDecoder decoder;
    StillTestFrame shortRows(8);
    EXPECT_EQ(decoder.OpenFromFrame(&shortRows), -1);
    EXPECT_EQ(shortRows.locks, 0);
    StillTestFrame sixteen(12);
    sixteen.bits = 16;
    EXPECT_EQ(decoder.OpenFromFrame(&sixteen), -1);
}

TEST(StillOverlay, ContrastsBecomeWeights) {
    CWinImageDecoder decoder;
    const StillColourEntry colours[4] = {
        {{160, 160, 160}, 0}, {{160, 160, 160}, 7}, {{160, 160, 160}, 15}, {{255, 0, 0}, 15}};
    ASSERT_TRUE(decoder.SetHighlight(2, 3, 4, 5, colours));
    const auto& table = decoder.GetHighlightColours();
    EXPECT_EQ(table[0][0], 0);
    EXPECT_EQ(table[0][3], 16); // weight 0: the background stays
    EXPECT_EQ(table[1][0], 80); // weight 8
    EXPECT_EQ(table[1][3], 8);
    EXPECT_EQ(table[2][0], 160); // weight 16: full colour
    EXPECT_EQ(table[2][3], 0);
    EXPECT_EQ(decoder.GetHighlightRect(), (PixelRect{3, 2, 4, 5}));
    // A zero-width highlight clears the rectangle and the colours.
    ASSERT_TRUE(decoder.SetHighlight(2, 3, 0, 5, colours));
    EXPECT_EQ(decoder.GetHighlightRect(), PixelRect{});
    EXPECT_EQ(table[2][0], 0);
    EXPECT_EQ(table[2][3], 0);
}

TEST(StillOverlay, OnlyPlainEightBitOverlaysAreTaken) {
    CWinImageDecoder decoder;
    const StillColourEntry colours[4] = {};
    const std::vector<uint8_t> indexes(16, 1);
    const StillOverlayBitmap fourBit = MakeStillOverlay(4, 4, 4, 0, indexes);
    EXPECT_FALSE(decoder.SetOverlayImage(fourBit.header.data(), fourBit.bits.data(), 0, 0, colours));
    StillOverlayBitmap packed = MakeStillOverlay(4, 4, 8, 1, indexes);
    EXPECT_FALSE(decoder.SetOverlayImage(packed.header.data(), packed.bits.data(), 0, 0, colours));
    const StillOverlayBitmap plain = MakeStillOverlay(4, 4, 8, 0, indexes);
    EXPECT_TRUE(decoder.SetOverlayImage(plain.header.data(), plain.bits.data(), 0, 0, colours));
    EXPECT_TRUE(decoder.SetOverlayImage(nullptr, nullptr, 0, 0, colours));
}

// The overlay's own bytes are blended at its place, clipped to the picture, a whole picture pixel at
// a time; the simple rule copies or keeps, the mixing rule weighs.
TEST(StillOverlay, BlendReadsTheOverlayAtItsOriginAndClips) {
    for (int32_t depth : {24, 32}) {
        SCOPED_TRACE(depth);
        CWinImageDecoder decoder;
        // A grey picture of 6 x 4 from a packed bitmap.
        gdi::BitmapInfoHeader info;
        InitBitmapInfoHeader(&info, 6, 4, depth);
        std::vector<uint8_t> header(40);
        auto put = [&](size_t at, uint32_t v, int n) {
            for (int i = 0; i < n; ++i) header[at + i] = uint8_t(v >> (8 * i));
        };
        put(0, 40, 4);
        put(4, 6, 4);
        put(8, 4, 4);
        put(12, 1, 2);
        put(14, uint32_t(depth), 2);
        std::vector<uint8_t> bits(DIBImageSize(6, 4, depth), 100);
        ASSERT_EQ(decoder.OpenFromDIB(header.data(), bits.data()), 0);
        // Overlay 3 x 2 at (4, 3): only its top-left 2 x 1 lies on the picture. Index 1 full red,
        // index 2 kept, index 3 half blue.
        const StillColourEntry colours[4] = {
            {{0, 0, 0}, 0}, {{0, 0, 255}, 15}, {{0, 0, 0}, 0}, {{200, 0, 0}, 7}};
        const StillOverlayBitmap overlay = MakeStillOverlay(3, 2, 8, 0, {1, 3, 1, 1, 1, 1});
        ASSERT_TRUE(decoder.SetOverlayImage(overlay.header.data(), overlay.bits.data(), 3, 4, colours));
        WinGDIPIPixmap* composite = decoder.BuildComposite();
        ASSERT_NE(composite, nullptr);
        PixLock held(composite);
        const int32_t step = depth / 8;
        const uint8_t* row3 = StillRow(composite, 3);
        EXPECT_EQ(std::vector<int>(row3 + 4 * step, row3 + 4 * step + 3), (std::vector<int>{0, 0, 255}));
        // Mixing rule (weight 8 present): 100 x 8 / 16 + 200 x 8 / 16.
        EXPECT_EQ(std::vector<int>(row3 + 5 * step, row3 + 5 * step + 3), (std::vector<int>{150, 50, 50}));
        if (depth == 32) {
            EXPECT_EQ(row3[5 * 4 + 3], row3[3]); // the fourth byte is left alone
        }
        // Everything else is the picture.
        EXPECT_EQ(std::vector<int>(row3, row3 + 3), (std::vector<int>{100, 100, 100}));
        const uint8_t* row2 = StillRow(composite, 2);
        EXPECT_EQ(std::vector<int>(row2 + 4 * step, row2 + 4 * step + 3), (std::vector<int>{100, 100, 100}));
    }
}

} // namespace
