// The Dapplor reader on files from the test writer: field layouts, every listing message, layer
// counts and names, PackBits rows, layers alone and on the whole canvas, crop bounds, and bad sizes.
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/preview/decoders/QzvParse.h"
#include "dvd/preview/decoders/tests/DapplorWriter.h"
#include "dvd/transcode/dshow/AVDecoderAPI.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace dapplortest;

// A memory stream over the bytes (kept alive by the caller).
std::FILE* QzvMemoryFile(std::vector<uint8_t>& bytes) {
    // The file reads straight from the vector's buffer without a copy, so the vector must neither
    // be resized nor destroyed while the file is being read.
    return fmemopen(bytes.data(), bytes.size(), "rb");
}

// What one GrabDapplor call gave: its result, the debug text it wrote and the record it filled.
struct QzvListing {
    bool ok = false;
    std::string output;
    MediaInfo info;
};

// Keeps one reader and the bytes behind its file together, so a test can list a document with List
// and then render its layers from the same open file.
class QzvParseTest : public ::testing::Test {
protected:
    QzvListing List(const DapplorSpec& spec) {
        bytes_ = Write(spec);
        QzvListing result;
        // Done before the capture starts, so that the captured text holds only what the listing
        // itself writes.
        EXPECT_TRUE(parse_.Adopt(QzvMemoryFile(bytes_)));
        debugcapture::Start();
        result.ok = parse_.GrabDapplor(&result.info);
        result.output = debugcapture::Take();
        return result;
    }
    // Picture row y (0 the top) of a 32-bit pixmap as 0xAARRGGBB words.
    static std::vector<uint32_t> PictureRow(WinPIPixmap& pixmap, int32_t y) {
        // GetRowPointer counts rows in memory. In a bottom-up pixmap picture row y lies at height
        // - 1 - y, so with three rows the top one is memory row 2.
        const uint8_t* p =
            pixmap.GetRowPointer(uint16_t(pixmap.IsTopDown() ? y : pixmap.GetHeight() - 1 - y));
        std::vector<uint32_t> row;
        // Pixels lie in memory as blue, green, red, alpha. The bytes 30 20 10 FF therefore read as
        // 0xFF102030.
        for (int32_t x = 0; x < pixmap.GetWidth(); ++x)
            row.push_back(uint32_t(p[4 * x + 3]) << 24 | uint32_t(p[4 * x + 2]) << 16 |
                          uint32_t(p[4 * x + 1]) << 8 | p[4 * x]);
        return row;
    }
    // Declared before parse_, so it is destroyed after it and the reader never outlives the memory
    // its file uses.
    std::vector<uint8_t> bytes_;
    CQzvParse parse_;
};

TEST(QzvReadFields, LayoutsTurnFieldsToHostOrder) {
    struct Row {
        const char* layout;
        // Has to equal the total the layout describes: "4,2,1[6],2,4,4,2,2" is 4 + 2 + 6 + 2 + 4 +
        // 4 + 2 + 2 = 26.
        uint32_t count;
        bool ok;
    };
    // Refused are a count that doesn't match ("1[6]" with 5, "2[2]" with 6 instead of 4), a field
    // size of 3, repeat counts that are missing, not numbers or not closed, and ';' as a
    // separator. A space separates as well as a comma, and an empty layout with count 0 succeeds.
    const Row rows[] = {
        {"4,2,1[6],2,4,4,2,2", 26, true},
        {"1[6]", 6, true},
        {"2 4", 6, true},
        {"4", 4, true},
        {"1[6]", 5, false},
        {"2[2]", 6, false},
        {"3", 3, false},
        {"1[x]", 1, false},
        {"1[]", 0, false},
        {"4;2", 6, false},
        {"2[3", 6, false},
        {"", 0, true},
    };
    std::vector<uint8_t> bytes(32);
    // Each byte is its offset plus one, so a value that was read shows where it came from.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i + 1);
    for (const Row& row : rows) {
        // A new file for each row, so that every layout is read from offset 0 whatever the one
        // before consumed.
        std::FILE* file = QzvMemoryFile(bytes);
        uint8_t out[32] = {};
        EXPECT_EQ(CQzvParse::ReadFields(file, row.count, row.layout, out), row.ok) << row.layout;
        std::fclose(file);
    }
    std::FILE* file = QzvMemoryFile(bytes);
    uint8_t out[32] = {};
    // The fields are big-endian in the file: 01 02 03 04 becomes 0x01020304 and 05 06 becomes
    // 0x0506 on the host. These 7 bytes leave 25 of the 32, one too few for the 26-byte layout
    // read afterwards.
    ASSERT_TRUE(CQzvParse::ReadFields(file, 7, "4,2,1", out));
    uint32_t word = 0;
    uint16_t half = 0;
    // Copied out instead of read through a cast pointer, since a byte buffer promises no alignment
    // for wider types.
    std::memcpy(&word, out, 4);
    std::memcpy(&half, out + 4, 2);
    EXPECT_EQ(word, 0x01020304u);
    EXPECT_EQ(half, 0x0506u);
    EXPECT_EQ(out[6], 7);
    // A short read.
    EXPECT_FALSE(CQzvParse::ReadFields(file, 26, "4,2,1[6],2,4,4,2,2", out));
    std::fclose(file);
}

TEST_F(QzvParseTest, EveryListingFailureWritesItsMessage) {
    DapplorSpec good;
    good.width = good.height = 4;
    good.layers = {SolidLayer(0, 0, 4, 4, 1, 2, 3, 255, false)};
    const std::vector<uint8_t> whole = Write(good);
    struct Row {
        const char* message;
        std::vector<uint8_t> bytes;
    };
    // Overwrites bytes in place and keeps the length, so the offsets behind the patch stay valid.
    auto patched = [&](size_t at, std::vector<uint8_t> with) {
        std::vector<uint8_t> b = whole;
        std::copy(with.begin(), with.end(), b.begin() + long(at));
        return b;
    };
    // Keeps the first bytes only. Most cuts fall inside a field: 28 is the middle of the length at
    // 26 to 29, and 47 leaves one byte of the two-byte layer count.
    auto cut = [&](size_t size) { return std::vector<uint8_t>(whole.begin(), whole.begin() + long(size)); };
    // Offsets: header 26, colour mode length 26, resources 30 (4 bytes at 34), layer and mask 38,
    // layers length 42, count 46, first record 48.
    std::vector<uint8_t> nineChannels = whole;
    // A record begins with four 4-byte bounds, 16 bytes, followed by the big-endian channel count
    // at 16 and 17. Writing the low byte makes the count 9.
    nineChannels[48 + 17] = 9;
    // The cases follow the sections through the file. Each one damages a single place, so the
    // checks before it must pass for its own message to appear.
    const Row rows[] = {
        {"ReadFile Error", cut(25)},
        {"GrabDapplor: File is not a QZV file", patched(0, {'8', 'B', 'P', 'S'})},
        {"GrabDapplor: File with a bad QZV version", patched(4, {0, 2})},
        {"GrabDapplor: File with a not supported color model", patched(24, {0, 4})},
        {"GrabDapplor: File failed to skip color model data", cut(28)},
        {"GrabDapplor: File failed to skip Image Resources Data", cut(32)},
        {"GrabDapplor: Failed to read length of layer and mask info.", cut(40)},
        {"GrabDapplor: Failed to read length of layers info.", cut(44)},
        {"GrabDapplor: Failed to read number of layers.", cut(47)},
        {"GrabDapplor: File has no Layers.", patched(46, {0, 0})},
        {"GrabDapplor: Failed to read layer info header.", cut(60)},
        {"GrabDapplor: Too many Channels.", nineChannels},
    };
    for (const Row& row : rows) {
        bytes_ = row.bytes;
        // The same reader takes every file in turn, so a failed listing must not stop it from
        // accepting the next one.
        ASSERT_TRUE(parse_.Adopt(QzvMemoryFile(bytes_)));
        MediaInfo info;
        debugcapture::Start();
        const bool ok = parse_.GrabDapplor(&info);
        const std::string output = debugcapture::Take();
        EXPECT_FALSE(ok) << row.message;
        // Compared as a whole: exactly one message with its newline, and no second one from a
        // later step.
        EXPECT_EQ(output, std::string(row.message) + "\n");
        EXPECT_TRUE(info.stills.empty()) << row.message;
    }
    // Nothing open, or no record.
    CQzvParse closed;
    MediaInfo info;
    // Without an open file the listing just returns false; its debug output is not captured here.
    EXPECT_FALSE(closed.GrabDapplor(&info));
    debugcapture::Start();
    EXPECT_FALSE(closed.Open("/nonexistent/qzv/file.qzv"));
    EXPECT_EQ(debugcapture::Take(), "CQzvParse::Open: Could not open file\n");
}

// The base supplies a host folder, Host(), that the drive T: stands for. A file saved there can be
// opened under either form of its path.
class QzvDriveTest : public filespectest::FileSpecDrive {};

TEST_F(QzvDriveTest, FilesNamedByDrivePathsOpen) {
    DapplorSpec two;
    two.layers = {SolidLayer(0, 0, 2, 2, 9, 9, 9, 255, false), SolidLayer(1, 1, 1, 1, 1, 1, 1, 255, true)};
    ASSERT_TRUE(SaveFile((Host() / "layers.qzv").string(), Write(two)));
    CQzvParse parse;
    // Needs the drive path turned into the host's one, since the file was saved under Host().
    ASSERT_TRUE(parse.Open("T:\\layers.qzv"));
    MediaInfo info;
    ASSERT_TRUE(parse.GrabDapplor(&info));
    EXPECT_EQ(info.stills.size(), 2u);
    WinPIPixmap layer;
    // Rendering reads the pixel data after the listing, so the file opened by the drive path has
    // to stay open between the two calls.
    ASSERT_TRUE(parse.RenderLayer(1, &layer, false, nullptr));
    EXPECT_EQ(layer.GetWidth(), 2);
    // A host path opens as before; a drive path to no file does not.
    ASSERT_TRUE(parse.Open((Host() / "layers.qzv").string().c_str()));
    debugcapture::Start();
    // Tried on a reader that already has a file open; it still fails and writes the message.
    EXPECT_FALSE(parse.Open("T:\\none.qzv"));
    EXPECT_EQ(debugcapture::Take(), "CQzvParse::Open: Could not open file\n");
}

TEST_F(QzvParseTest, LayerCountsAndTheEmptyLayerSection) {
    DapplorSpec none;
    // A document without the layer section lists successfully with no stills. That differs from a
    // section whose count is 0, which fails with "File has no Layers."
    none.noLayerSection = true;
    const QzvListing empty = List(none);
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.info.stills.empty());
    // With nothing to list, the data offset ends up at the end of the file.
    EXPECT_EQ(parse_.GetDataOffset(), bytes_.size());

    DapplorSpec two;
    two.layers = {SolidLayer(0, 0, 2, 2, 9, 9, 9, 255, false), SolidLayer(5, 7, 3, 1, 1, 1, 1, 255, true)};
    two.layers[1].name = "Title";
    // The stored count may be negative. The reader goes by its absolute value, so -2 still means
    // two layers.
    two.layerCount = -2;
    const QzvListing listed = List(two);
    ASSERT_TRUE(listed.ok) << listed.output;
    EXPECT_EQ(listed.info.frameCount, 2);
    ASSERT_EQ(listed.info.stills.size(), 2u);
    const StillStreamInfo& second = listed.info.stills[1];
    // Ids start at 1 and are the numbers RenderLayer takes, so the still at index 1 has id 2.
    EXPECT_EQ(second.id, 2);
    EXPECT_STREQ(second.name, "Title");
    EXPECT_EQ(
        (std::vector<int32_t>{second.left, second.top, second.width, second.height, second.bitsPerPixel}),
        (std::vector<int32_t>{5, 7, 3, 1, 32}));
    // One channel for transparency and three for the colours, as SolidLayer writes them.
    EXPECT_EQ(parse_.GetLayers()[1].channelCount, 4);
}

TEST_F(QzvParseTest, UnicodeNamesAreKeptUpTo127UnitsAndLongNamesCut) {
    struct Row {
        uint32_t units;
        // The wide name holds at most 127 units. A block of 200 or 255 units is cut to that, while
        // one of 300 is not taken at all and leaves the name empty.
        size_t kept;
    };
    for (const Row& row : {Row{5, 5}, Row{200, 127}, Row{255, 127}, Row{300, 0}}) {
        DapplorSpec spec;
        LayerSpec layer = SolidLayer(0, 0, 1, 1, 1, 1, 1, 255, false);
        // 44 characters, more than the narrow name keeps: the 32 compared below are all 'n' and
        // "tail" is gone.
        layer.name = std::string(40, 'n') + "tail";
        // Adds a block of another kind to the record, which the reader has to step over to find
        // the name and the next layer.
        layer.otherBlock = true;
        // Every unit is different, so the last one kept shows where the cut fell: with 127 kept it
        // is 0x4E00 + 126 = 0x4E7E.
        for (uint32_t i = 0; i < row.units; ++i) layer.unicodeName.push_back(uint16_t(0x4E00 + i));
        spec.layers = {layer, SolidLayer(0, 0, 1, 1, 1, 1, 1, 255, false)};
        const QzvListing listed = List(spec);
        ASSERT_TRUE(listed.ok) << row.units;
        ASSERT_EQ(listed.info.stills.size(), 2u);
        const StillStreamInfo& first = listed.info.stills[0];
        EXPECT_EQ(std::string(first.name, 32), std::string(32, 'n'));
        std::u16string wide(first.wideName);
        EXPECT_EQ(wide.size(), row.kept) << row.units;
        if (row.kept) {
            EXPECT_EQ(wide[row.kept - 1], char16_t(0x4E00 + row.kept - 1));
        }
        // The reader found the second layer after the blocks.
        EXPECT_EQ(listed.info.stills[1].width, 1);
        // And the data: the second layer renders from where the first one's channels end.
        WinPIPixmap pixmap;
        // A layer's data begins after the channel data of the layers before it, so this fails if
        // the sizes noted for the first layer are wrong.
        EXPECT_TRUE(parse_.RenderLayer(2, &pixmap, false, nullptr));
        EXPECT_EQ(PictureRow(pixmap, 0), (std::vector<uint32_t>{0xFF010101u}));
    }
}

TEST(QzvReadChannel, PackBitsRowsAreCutAtTheRowEnd) {
    struct Case {
        const char* what;
        // Two bytes of compression code, 0 for raw and 1 for PackBits. Packed data goes on with a
        // two-byte packed length for each row, and then the rows themselves.
        std::vector<uint8_t> bytes; // compression code onwards
        int32_t width, height;
        bool ok;
        std::vector<uint8_t> expected;
    };
    // In PackBits a control byte n up to 127 is followed by n + 1 literal bytes, and one above 128
    // repeats the next byte 257 - n times. In the first case 1, 7, 8 gives 7 8 and FE, 9 gives
    // three 9s. FC stands for five repeats, of which only those that fit the row are kept; the
    // next row starts from its own packed bytes.
    const Case cases[] = {
        {"literal then repeat", {0, 1, 0, 5, 1, 7, 8, 0xFE, 9}, 5, 1, true, {7, 8, 9, 9, 9}},
        {"-128 is passed over", {0, 1, 0, 4, 0x80, 0, 6, 0x80}, 3, 1, true, {6, 0, 0}},
        {"run of 5 at the last 2 columns", {0, 1, 0, 6, 2, 1, 2, 3, 0xFC, 4}, 5, 1, true, {1, 2, 3, 4, 4}},
        {"second row stays its own", {0, 1, 0, 2, 0, 2, 0xFC, 4, 0xFF, 6}, 2, 2, true, {4, 4, 6, 6}},
        {"literal past the row", {0, 1, 0, 4, 3, 1, 2, 3}, 2, 1, true, {1, 2}},
        {"raw", {0, 0, 1, 2, 3, 4}, 2, 2, true, {1, 2, 3, 4}},
        {"raw short", {0, 0, 1, 2, 3}, 2, 2, false, {}},
        {"packed short", {0, 1, 0, 9, 0, 1}, 2, 1, false, {}},
        {"code 2", {0, 2, 1, 1}, 1, 1, false, {}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = c.bytes;
        std::FILE* file = QzvMemoryFile(bytes);
        // Filled with 0xEE so that bytes the reader leaves unwritten show. The -128 case decodes
        // one pixel of three, and the other two must come out as 0.
        std::vector<uint8_t> out(size_t(c.width * c.height), 0xEE);
        EXPECT_EQ(CQzvParse::ReadChannel(file, c.width, c.width, c.height, out.data()), c.ok) << c.what;
        // After a failure the contents of the buffer are not checked; callers can rely on the
        // result only.
        if (c.ok) {
            EXPECT_EQ(out, c.expected) << c.what;
        }
        std::fclose(file);
    }
    // Raw rows longer than the width skip the rest of each row.
    std::vector<uint8_t> wide = {0, 0, 1, 2, 99, 3, 4, 99};
    std::FILE* file = QzvMemoryFile(wide);
    std::vector<uint8_t> out(4);
    // The arguments are the stored row length 3, the width wanted 2 and the height 2. The 99 at
    // the end of each row is read past, so the second row starts at 3.
    EXPECT_TRUE(CQzvParse::ReadChannel(file, 3, 2, 2, out.data()));
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3, 4}));
    std::fclose(file);
}

// Checks one layer by itself and in its place on the canvas. The picture is the same; only the
// size and the position of its pixels change.
TEST_F(QzvParseTest, LayersRenderAloneOrOnTheWholeCanvasBottomUp) {
    DapplorSpec spec;
    LayerSpec first = SolidLayer(0, 0, 4, 3, 0x10, 0x20, 0x30, 0xFF, false);
    // The second layer: a top row different from its bottom row, packed.
    LayerSpec second = SolidLayer(1, 1, 2, 2, 0xA0, 0xB0, 0xC0, 0x80, true);
    // Channel 0 is the transparency and channel 1 is red. Four different reds tell columns and
    // rows apart: 0x11 and 0x12 on top, 0x21 and 0x22 below.
    second.channels[1].data = {0x11, 0x12, 0x21, 0x22};
    spec.layers = {first, second};
    ASSERT_TRUE(List(spec).ok);

    WinPIPixmap alone;
    ASSERT_TRUE(parse_.RenderLayer(2, &alone, false, nullptr));
    ASSERT_EQ(alone.GetWidth(), 2);
    ASSERT_EQ(alone.GetHeight(), 2);
    // The pixmap is stored bottom-up, so PictureRow has to turn the row number round for the
    // checks that follow.
    EXPECT_FALSE(alone.IsTopDown());
    EXPECT_EQ(PictureRow(alone, 0), (std::vector<uint32_t>{0x8011B0C0u, 0x8012B0C0u}));
    EXPECT_EQ(PictureRow(alone, 1), (std::vector<uint32_t>{0x8021B0C0u, 0x8022B0C0u}));
    // The first memory row is the picture's bottom row.
    EXPECT_EQ(alone.GetRowPointer(0)[2], 0x21);

    WinPIPixmap canvas;
    // The canvas is 4 x 3, as far as the layers reach to the right and down. The second layer lies
    // on it at (1, 1).
    ASSERT_TRUE(parse_.RenderLayer(2, &canvas, true, nullptr));
    ASSERT_EQ(canvas.GetWidth(), 4);
    ASSERT_EQ(canvas.GetHeight(), 3);
    // Pixels the layer doesn't cover are white with alpha 0. The first layer isn't drawn under the
    // second: only the requested one appears.
    const uint32_t white = 0x00FFFFFFu;
    EXPECT_EQ(PictureRow(canvas, 0), (std::vector<uint32_t>{white, white, white, white}));
    EXPECT_EQ(PictureRow(canvas, 1), (std::vector<uint32_t>{white, 0x8011B0C0u, 0x8012B0C0u, white}));
    EXPECT_EQ(PictureRow(canvas, 2), (std::vector<uint32_t>{white, 0x8021B0C0u, 0x8022B0C0u, white}));

    WinPIPixmap back;
    // Layer 1 after layer 2: rendering must go back to the layer's own data and not read on from
    // where the last call stopped.
    ASSERT_TRUE(parse_.RenderLayer(1, &back, true, nullptr));
    EXPECT_EQ(PictureRow(back, 2), (std::vector<uint32_t>(4, 0xFF102030u)));
    // Numbers not listed.
    EXPECT_FALSE(parse_.RenderLayer(0, &back, false, nullptr));
    // Numbers run from 1 to the number of layers, so with two layers both 0 and 3 are refused.
    EXPECT_FALSE(parse_.RenderLayer(3, &back, false, nullptr));
}

TEST_F(QzvParseTest, CropBoundsComeFromTheOpaquePixels) {
    DapplorSpec spec;
    LayerSpec clear = SolidLayer(0, 0, 5, 4, 1, 2, 3, 0, false);
    LayerSpec dot = SolidLayer(0, 0, 5, 4, 1, 2, 3, 0, false);
    // Index y * width + x in the transparency channel: 1 * 5 + 2 = 7 and 2 * 5 + 3 = 13. An alpha
    // of 1 is enough to count as opaque.
    dot.channels[0].data[size_t(1 * 5 + 2)] = 0xFF; // (2, 1)
    dot.channels[0].data[size_t(2 * 5 + 3)] = 0x01; // (3, 2)
    spec.layers = {clear, dot};
    ASSERT_TRUE(List(spec).ok);

    WinPIPixmap pixmap;
    PixelRect crop;
    // An empty rectangle asks the reader to find the bounds and write them back. With no opaque
    // pixel at all they are the whole picture, not an empty one.
    ASSERT_TRUE(parse_.RenderLayer(1, &pixmap, false, &crop));
    EXPECT_EQ(crop, (PixelRect{0, 0, 5, 4}));
    EXPECT_EQ(pixmap.GetWidth(), 5);

    // Needed because the last call filled the rectangle in; passed again, it would be taken as
    // given and the bounds would not be looked for.
    crop = PixelRect{};
    ASSERT_TRUE(parse_.RenderLayer(2, &pixmap, false, &crop));
    // Left, top, width and height: columns 2 to 3 and rows 1 to 2 hold the two opaque pixels.
    EXPECT_EQ(crop, (PixelRect{2, 1, 2, 2}));
    ASSERT_EQ(pixmap.GetWidth(), 2);
    ASSERT_EQ(pixmap.GetHeight(), 2);
    // The crop moves the pixels: (2, 1) is now (0, 0) and (3, 2) is now (1, 1), while the corner
    // (0, 1) between them stays clear.
    EXPECT_EQ(PictureRow(pixmap, 0)[0] >> 24, 0xFFu);
    EXPECT_EQ(PictureRow(pixmap, 1)[1] >> 24, 0x01u);
    EXPECT_EQ(PictureRow(pixmap, 1)[0] >> 24, 0u);

    // A given rectangle is used as it is.
    crop = PixelRect{1, 0, 3, 1};
    // This rectangle holds no opaque pixel, yet the result is 3 x 1: a given crop is not narrowed.
    ASSERT_TRUE(parse_.RenderLayer(2, &pixmap, false, &crop));
    EXPECT_EQ(pixmap.GetWidth(), 3);
    EXPECT_EQ(pixmap.GetHeight(), 1);
}

// On the whole canvas the bounds lie inside the layer's part of it: a layer without a transparency
// channel is opaque there throughout, pixels off the canvas count for nothing, and a layer wholly
// off the canvas leaves the canvas whole.
TEST_F(QzvParseTest, CropBoundsOfLayersPlacedOnTheWholeCanvas) {
    DapplorSpec spec;
    // No channels are set, only bounds, so neither transparency nor colour data exists for this
    // layer.
    LayerSpec empty;
    empty.left = 2, empty.top = 1, empty.right = 5, empty.bottom = 3;
    // Covers canvas columns -1 to 1 and rows 3 to 4, so its first column is cut off.
    LayerSpec dotted = SolidLayer(-1, 3, 3, 2, 1, 2, 3, 0, false);
    dotted.channels[0].data[size_t(0 * 3 + 0)] = 0xFF; // (0, 0): canvas column -1
    dotted.channels[0].data[size_t(1 * 3 + 2)] = 0x40; // (2, 1): canvas (1, 4)
    // Ends at column and row -3, before the canvas begins.
    LayerSpec outside = SolidLayer(-5, -5, 2, 2, 1, 2, 3, 0xFF, false);
    spec.layers = {empty, dotted, outside};
    ASSERT_TRUE(List(spec).ok);

    struct Case {
        int32_t number;
        bool wholeCanvas;
        PixelRect crop;
    };
    // The bounds use the coordinates of the picture being rendered: layer 1 gives (2, 1) on the
    // canvas but (0, 0) alone, both 3 x 2. Layer 2 keeps only its dot at (1, 4), and layer 3
    // leaves the full 5 x 5.
    for (const Case& c : {Case{1, true, {2, 1, 3, 2}}, Case{1, false, {0, 0, 3, 2}},
                          Case{2, true, {1, 4, 1, 1}}, Case{3, true, {0, 0, 5, 5}}}) {
        SCOPED_TRACE(c.number);
        WinPIPixmap pixmap;
        PixelRect crop;
        ASSERT_TRUE(parse_.RenderLayer(c.number, &pixmap, c.wholeCanvas, &crop));
        EXPECT_EQ(crop, c.crop);
        ASSERT_EQ(pixmap.GetWidth(), c.crop.width);
        ASSERT_EQ(pixmap.GetHeight(), c.crop.height);
    }
    WinPIPixmap pixmap;
    PixelRect crop;
    ASSERT_TRUE(parse_.RenderLayer(1, &pixmap, true, &crop));
    // Missing colour channels come out as 0 and missing transparency as 255, which makes opaque
    // black.
    for (int32_t y = 0; y < 2; ++y) EXPECT_EQ(PictureRow(pixmap, y), (std::vector<uint32_t>(3, 0xFF000000u)));
    crop = PixelRect{};
    ASSERT_TRUE(parse_.RenderLayer(2, &pixmap, true, &crop));
    // The crop is a single pixel, the dot with alpha 0x40, and it has the layer's colour.
    EXPECT_EQ(PictureRow(pixmap, 0), (std::vector<uint32_t>{0x40010203u}));
}

TEST(QzvOpaqueBounds, EmptyAndFullPictures) {
    std::vector<uint8_t> pixels(4 * 3 * 2, 0);
    EXPECT_EQ(CQzvParse::OpaqueBounds(pixels.data(), 3, 2), (PixelRect{0, 0, 3, 2}));
    // Byte 3 of a pixel is its alpha. The bounds count rows from the top, so memory row 0 of a
    // picture two rows high is row 1 in the result.
    pixels[3] = 1; // memory row 0 (the bottom), column 0
    EXPECT_EQ(CQzvParse::OpaqueBounds(pixels.data(), 3, 2), (PixelRect{0, 1, 1, 1}));
}

// Sizes and channels a bad file declares: refused before a pixmap or buffer is made.
TEST_F(QzvParseTest, BadSizesAndTruncatedChannelsAreRefused) {
    struct Case {
        const char* what;
        LayerSpec layer;
        bool whole;
    };
    // The bounds are changed after the layer has been built, so its channels still hold the data
    // of one pixel.
    LayerSpec huge = SolidLayer(0, 0, 1, 1, 1, 1, 1, 255, false);
    huge.right = 0x7FFFFFFF;
    huge.bottom = 0x7FFFFFFF;
    LayerSpec negative = SolidLayer(0, 0, 1, 1, 1, 1, 1, 255, false);
    // With right still 1 the width is 1 - 5 = -4.
    negative.left = 5; // right - left < 0
    LayerSpec faraway = SolidLayer(0, 0, 1, 1, 1, 1, 1, 255, false);
    // The layer itself is only 1 x 1. What grows too large is the canvas that has to reach it, so
    // this case renders the whole canvas.
    faraway.left = faraway.top = 100000;
    faraway.right = faraway.bottom = 100001;
    LayerSpec claimsMore = SolidLayer(0, 0, 1, 1, 1, 1, 1, 255, false);
    // 3000 rows are a permitted size in themselves; it is the channel data that is too short for
    // them.
    claimsMore.bottom = 3000; // 1 x 3000 pixels, one byte of data each channel
    LayerSpec outside = SolidLayer(-3, -2, 4, 4, 7, 7, 7, 255, false);
    const Case cases[] = {
        {"2^31 - 1 square", huge, false},
        {"negative width", negative, false},
        {"canvas past the side limit", faraway, true},
        {"more pixels than data", claimsMore, false},
    };
    for (const Case& c : cases) {
        DapplorSpec spec;
        spec.layers = {c.layer};
        // Listing accepts these records, as it doesn't judge the bounds. Refusing them is left to
        // RenderLayer.
        ASSERT_TRUE(List(spec).ok) << c.what;
        WinPIPixmap pixmap;
        EXPECT_FALSE(parse_.RenderLayer(1, &pixmap, c.whole, nullptr)) << c.what;
    }
    // A layer 0 pixels wide (found by the fuzzer): an empty picture, its crop the empty canvas.
    {
        DapplorSpec spec;
        LayerSpec empty = SolidLayer(0, 0, 0, 3, 1, 1, 1, 255, false);
        spec.layers = {empty};
        ASSERT_TRUE(List(spec).ok);
        WinPIPixmap pixmap;
        PixelRect crop;
        // No pixels is not an error: rendering succeeds, and the search for bounds has to cope
        // with a picture of width 0.
        EXPECT_TRUE(parse_.RenderLayer(1, &pixmap, false, &crop));
        EXPECT_EQ(crop, (PixelRect{0, 0, 0, 3}));
    }
    // A layer partly left of and above the canvas is clipped to it.
    DapplorSpec spec;
    // The layer spans -3 to 1 across and -2 to 2 down, so only one column and two rows lie on the
    // canvas.
    spec.layers = {outside};
    ASSERT_TRUE(List(spec).ok);
    WinPIPixmap pixmap;
    ASSERT_TRUE(parse_.RenderLayer(1, &pixmap, true, nullptr));
    EXPECT_EQ(pixmap.GetWidth(), 1);
    EXPECT_EQ(pixmap.GetHeight(), 2);
    EXPECT_EQ(PictureRow(pixmap, 0), (std::vector<uint32_t>{0xFF070707u}));
    // Truncated channel data.
    bytes_.resize(bytes_.size() - 3);
    // Adopted again because the file opened before still has the old length. The shortened file
    // lists as usual, since the records are complete, and the lost bytes show only when the
    // channels are read.
    ASSERT_TRUE(parse_.Adopt(QzvMemoryFile(bytes_)));
    MediaInfo info;
    ASSERT_TRUE(parse_.GrabDapplor(&info));
    EXPECT_FALSE(parse_.RenderLayer(1, &pixmap, false, nullptr));
}

} // namespace

namespace {

// The fuzz target's seeds are files of this writer: the test compares them byte for byte (and writes
// them when CORVANE_WRITE_SEEDS is set).
TEST(QzvFuzzSeeds, AreTheWritersFiles) {
    using namespace dapplortest;
    // Three small documents that differ in kind: one with no layer section, one with names, an
    // extra block and merged planes, and one with a packed layer at negative coordinates.
    DapplorSpec empty;
    empty.noLayerSection = true;
    DapplorSpec two;
    two.width = 6;
    two.height = 5;
    two.layers = {SolidLayer(0, 0, 6, 5, 0x10, 0x20, 0x30, 0xFF, false),
                  SolidLayer(1, 2, 3, 2, 0xA0, 0xB0, 0xC0, 0x80, true)};
    two.layers[1].name = "Button";
    // Shorter than the narrow name "Button", so the two names of the layer can be told apart in
    // the file.
    two.layers[1].unicodeName = {u'B', u'u', u't'};
    two.layers[1].otherBlock = true;
    // Three planes of 30 bytes, one byte for each pixel of the 6 x 5 document.
    two.merged = {std::vector<uint8_t>(30, 0x10), std::vector<uint8_t>(30, 0x20),
                  std::vector<uint8_t>(30, 0x30)};
    DapplorSpec packedOnly;
    packedOnly.layers = {SolidLayer(-2, -1, 4, 3, 1, 2, 3, 0, true)};
    const std::pair<const char*, DapplorSpec> seeds[] = {
        {"no_layers.qzv", empty}, {"two_layers.qzv", two}, {"offset_packed.qzv", packedOnly}};
    const std::string folder = std::string(CORVANE_SOURCE_DIR) + "/fuzz/corpus/dapplor_fuzz/";
    for (const auto& [name, spec] : seeds) {
        const std::vector<uint8_t> bytes = Write(spec);
        // Writing comes before the comparison, so a run with the variable set also reads back what
        // it has just stored.
        if (std::getenv("CORVANE_WRITE_SEEDS")) {
            ASSERT_TRUE(SaveFile(folder + name, bytes));
        }
        std::FILE* file = std::fopen((folder + name).c_str(), "rb");
        // A missing file ends the test here, since nothing could be read from a null pointer.
        ASSERT_NE(file, nullptr) << name;
        // One byte more than expected, so a stored file that is too long reads as longer and fails
        // the comparison instead of matching in its first part.
        std::vector<uint8_t> stored(bytes.size() + 1);
        const size_t read = std::fread(stored.data(), 1, stored.size(), file);
        std::fclose(file);
        stored.resize(read);
        EXPECT_EQ(stored, bytes) << name;
    }
}

} // namespace
