// Tests of the tool utilities: PackBits against its rules and against tiffcp, which must read what
// PackBits writes and write what UnpackBits reads; bits, words and fixed point; rectangle and point
// arithmetic; angles; indexed strings with their cache; patterns; pictures and icons.
#include "ToolboxTestSupport.h"

#include "base/StreamRest.h"
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/ResourceManager.h"
#include "foundation/toolbox/ToolUtilities.h"

#include "outside/gdi/Gdi.h"
#include "outside/win32/Modules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Packs the input in one PackBits call and returns exactly the bytes written. The length is passed
// as an int16_t, so input may hold at most 32767 bytes.
Bytes Pack(const Bytes& input) {
    // Room for the input, a header byte per piece of 127, and at least one byte over: 200 literal
    // bytes need 2 headers, so 202 bytes, and get 203.
    Bytes out(input.size() + input.size() / 127 + 2, 0xEE);
    Ptr source = reinterpret_cast<Ptr>(const_cast<uint8_t*>(input.data()));
    Ptr destination = reinterpret_cast<Ptr>(out.data());
    Ptr end = PackBits(&source, &destination, static_cast<int16_t>(input.size()));
    // PackBits reports its end twice, as the result and through the advanced destination, and the
    // two must agree. The source must likewise have moved over the whole input.
    EXPECT_EQ(end, destination);
    EXPECT_EQ(source, reinterpret_cast<Ptr>(const_cast<uint8_t*>(input.data())) + input.size());
    // The advanced destination is the only measure of the packed length, since the buffer was
    // sized for the worst case.
    out.resize(size_t(reinterpret_cast<uint8_t*>(destination) - out.data()));
    return out;
}

// Unpacks count bytes and, if asked, reports how many packed bytes were read. UnpackBits is told
// only the output count, not the source length, so packed must hold enough data to yield count
// bytes.
Bytes Unpack(const Bytes& packed, size_t count, size_t* consumed = nullptr) {
    // One byte more than asked for, filled with 0xEE, acts as a guard: if it changes, UnpackBits
    // ran over the count. This also gives a count of zero a real buffer to point into.
    Bytes out(count + 1, 0xEE);
    Ptr source = reinterpret_cast<Ptr>(const_cast<uint8_t*>(packed.data()));
    Ptr destination = reinterpret_cast<Ptr>(out.data());
    UnpackBits(&source, &destination, static_cast<int16_t>(count));
    EXPECT_EQ(out[count], 0xEE) << "written past the count";
    if (consumed != nullptr) *consumed = size_t(reinterpret_cast<const uint8_t*>(source) - packed.data());
    out.resize(count);
    return out;
}

TEST(PackBits, PiecesRunsAndLiterals) {
    // A header byte n from 0 to 127 means n + 1 literal bytes follow; a negative n means the next
    // byte is repeated 1 - n times. So 0xFD, which is -3, gives four copies, and 0x82, which is
    // -126, gives 127. A pair at the start of a piece becomes a run, but a pair inside a literal
    // stays there; three equal bytes end the literal.
    const struct {
        const char* what;
        Bytes input;
        Bytes packed;
    } rows[] = {
        {"one byte", {9}, {0x00, 9}},
        {"A A B", {'A', 'A', 'B'}, {0xFF, 'A', 0x00, 'B'}},
        {"A B B C", {'A', 'B', 'B', 'C'}, {0x03, 'A', 'B', 'B', 'C'}},
        {"A B C C C", {'A', 'B', 'C', 'C', 'C'}, {0x01, 'A', 'B', 0xFE, 'C'}},
        {"run to the end", {5, 5, 5, 5}, {0xFD, 5}},
        {"130 equal: pieces of 127", Bytes(130, 7), {0x82, 7, 0xFE, 7}},
        {"128 equal: the last alone", Bytes(128, 7), {0x82, 7, 0x00, 7}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Pack(row.input), row.packed) << row.what;
        // Unpacks the expected bytes rather than Pack's output, so the two directions are judged
        // separately.
        EXPECT_EQ(Unpack(row.packed, row.input.size()), row.input) << row.what;
    }
    // A literal of 127 distinct bytes closes at the piece's end.
    Bytes distinct(200);
    for (size_t i = 0; i < distinct.size(); ++i) distinct[i] = uint8_t(i);
    const Bytes packed = Pack(distinct);
    // Index 128 is read below, so a shorter result has to end the test here.
    ASSERT_GE(packed.size(), 129u);
    // Header 126 announces 127 literals, which fill indexes 1 to 127. The next header is therefore
    // at 128, and the remaining 200 - 127 = 73 bytes make it 72.
    EXPECT_EQ(packed[0], 126);
    EXPECT_EQ(packed[128], 72);
    EXPECT_EQ(Unpack(packed, distinct.size()), distinct);
}

TEST(PackBits, UnpackStopsAtTheCount) {
    size_t consumed = 0;
    EXPECT_EQ(Unpack({0xFB, 7, 0x01, 1, 2}, 3, &consumed), Bytes(3, 7)); // inside a run of 6
    // Header and run value are both used up, although three of the six copies were not wanted. The
    // rest of the run is dropped, not kept for a later call.
    EXPECT_EQ(consumed, 2u);
    EXPECT_EQ(Unpack({0x04, 1, 2, 3, 4, 5}, 2, &consumed), (Bytes{1, 2})); // inside a literal
    // Header plus the two literals copied; the source stops in the middle of the literal.
    EXPECT_EQ(consumed, 3u);
    EXPECT_EQ(Unpack({0x80, 0x00, 9}, 1, &consumed), Bytes{9}); // -128 is skipped
    EXPECT_EQ(consumed, 3u);
    EXPECT_EQ(Unpack({0x00, 9}, 0, &consumed), Bytes{});
    // Even a count of zero moves the source past one byte, the header, while nothing is written.
    EXPECT_EQ(consumed, 1u);
}

TEST(PackBits, RoundTripsSeededData) {
    // A fixed seed gives the same data on every run, so a failure can be repeated.
    std::mt19937 random(114);
    // The lengths lie on both sides of the 127-byte piece and go up to 32767, the largest count an
    // int16_t can carry.
    for (const size_t length : {1u, 2u, 126u, 127u, 128u, 255u, 1000u, 32767u}) {
        Bytes input(length);
        for (size_t i = 0; i < length;) {
            const size_t span = std::min<size_t>(length - i, random() % 9 + 1);
            const uint8_t value = uint8_t(random());
            const bool run = random() % 2 == 0;
            // Half of the spans are runs. The others draw from just four values, so short repeats
            // also turn up inside and between spans, where choosing between run and literal is
            // hardest.
            for (size_t j = 0; j < span; ++j) input[i + j] = run ? value : uint8_t(random() % 4);
            i += span;
        }
        EXPECT_EQ(Unpack(Pack(input), length), input) << length;
    }
}

// A one-strip, 8-bit grey TIFF (little-endian) of width x height with the strip as given.
Bytes Tiff(uint32_t width, uint32_t height, uint16_t compression, const Bytes& strip) {
    Bytes file = {'I', 'I', 42, 0, 8, 0, 0, 0};
    const auto put16 = [&](uint16_t v) {
        file.push_back(uint8_t(v));
        file.push_back(uint8_t(v >> 8));
    };
    const auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) file.push_back(uint8_t(v >> (8 * i)));
    };
    const uint16_t entries = 9;
    // The strip follows the 8-byte header, the 2-byte entry count, nine entries of 12 bytes and
    // the 4-byte link to the next directory: 8 + 2 + 108 + 4 = 122. Adding a tag means raising
    // entries too, or this offset and the count go wrong.
    const uint32_t stripAt = 8 + 2 + entries * 12 + 4;
    put16(entries);
    // Rows are tag, field type and value, in ascending tag order as TIFF requires. Tag 278, rows
    // per strip, equals the height, which is what makes the file a single strip.
    const uint32_t tags[][3] = {{256, 4, width},       {257, 4, height}, {258, 3, 8},
                                {259, 3, compression}, {262, 3, 1},      {273, 4, stripAt},
                                {277, 3, 1},           {278, 4, height}, {279, 4, uint32_t(strip.size())}};
    for (const auto& tag : tags) {
        put16(uint16_t(tag[0]));
        put16(uint16_t(tag[1]));
        put32(1);
        // Type 3 is a 16-bit value. It sits in the first half of the 4-byte value field, and the
        // other half is padding that keeps the entry at 12 bytes.
        if (tag[1] == 3) {
            put16(uint16_t(tag[2]));
            put16(0);
        } else {
            put32(tag[2]);
        }
    }
    // A zero link ends the chain of directories.
    put32(0);
    file.insert(file.end(), strip.begin(), strip.end());
    return file;
}

// Assembles up to four bytes, lowest first: 0x34, 0x12 gives 0x1234. Reading through at() turns an
// offset beyond the file into an exception.
uint32_t Read(const Bytes& file, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint32_t(file.at(at + size_t(i))) << (8 * i);
    return v;
}

// The strips of a little-endian TIFF's first image, each as stored.
std::vector<Bytes> Strips(const Bytes& file) {
    EXPECT_EQ(file.at(0), 'I');
    // Bytes 4 to 7 of the header locate the first directory, which tiffcp need not put at offset 8
    // as Tiff does.
    const size_t ifd = Read(file, 4, 4);
    const uint32_t count = Read(file, ifd, 2);
    std::vector<uint32_t> offsets, sizes;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = ifd + 2 + 12 * i;
        const uint32_t tag = Read(file, entry, 2), type = Read(file, entry + 2, 2),
                       n = Read(file, entry + 4, 4);
        // Only the strip offsets (273) and strip byte counts (279) matter here.
        if (tag != 273 && tag != 279) continue;
        const int width = type == 3 ? 2 : 4;
        // Values that fit in four bytes are stored in the entry itself; otherwise the entry holds
        // their file offset. One 4-byte offset is inline, while five of them take 20 bytes and lie
        // elsewhere.
        const size_t values = size_t(n) * size_t(width) <= 4 ? entry + 8 : Read(file, entry + 8, 4);
        for (uint32_t k = 0; k < n; ++k)
            (tag == 273 ? offsets : sizes).push_back(Read(file, values + k * width, width));
    }
    std::vector<Bytes> strips;
    for (size_t i = 0; i < offsets.size() && i < sizes.size(); ++i)
        strips.emplace_back(file.begin() + offsets[i], file.begin() + offsets[i] + sizes[i]);
    return strips;
}

// Runs the external tiffcp on files in a temporary folder of the test's own, so tests running side
// by side don't overwrite each other's in.tif and out.tif.
class TiffcpTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvane-packbits-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern holds the real folder name only after this
        // call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    // Writes input as a file, converts it with the given tiffcp options and returns the resulting
    // file's bytes. The callers check for an empty result before they parse it.
    Bytes Tiffcp(const Bytes& input, const std::string& options) {
        const auto in = folder_ / "in.tif";
        const auto out = folder_ / "out.tif";
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before tiffcp opens it.
        std::ofstream(in, std::ios::binary)
            .write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size()));
        const std::string command = "tiffcp " + options + " " + in.string() + " " + out.string() + " 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command << " (tiffcp comes with libtiff-tools)";
        std::ifstream read(out, std::ios::binary);
        return streamrest::ReadRest(read);
    }
    // Repeatable pixels in spans of 1 to 12, about a third of them runs, so that packed data mixes
    // both kinds of piece.
    static Bytes Picture(uint32_t width, uint32_t height) {
        std::mt19937 random(2026);
        Bytes pixels(size_t(width) * height);
        for (size_t i = 0; i < pixels.size();) {
            const size_t span = std::min<size_t>(pixels.size() - i, random() % 12 + 1);
            const uint8_t value = uint8_t(random());
            const bool run = random() % 3 == 0;
            for (size_t j = 0; j < span; ++j) pixels[i + j] = run ? value : uint8_t(random());
            i += span;
        }
        return pixels;
    }
    std::filesystem::path folder_;
};

// Rows of 254 bytes: two whole pieces a row, so that no piece spans two rows.
TEST_F(TiffcpTest, ReadsWhatPackBitsWrites) {
    const Bytes pixels = Picture(254, 60);
    // With "-c none" tiffcp has to decode the packed strip and store plain pixels, so its own
    // decoder judges PackBits. The whole picture, 15240 bytes, was packed in a single call.
    const Bytes out = Tiffcp(Tiff(254, 60, 32773, Pack(pixels)), "-c none");
    ASSERT_FALSE(out.empty());
    Bytes unpacked;
    // tiffcp chooses its own strip height here, so the strips are joined in order before
    // comparing.
    for (const Bytes& strip : Strips(out)) unpacked.insert(unpacked.end(), strip.begin(), strip.end());
    EXPECT_EQ(unpacked, pixels);
}

TEST_F(TiffcpTest, UnpackBitsReadsWhatTiffcpWrites) {
    const uint32_t width = 300, height = 50;
    const Bytes pixels = Picture(width, height);
    // Compression 1 stores the pixels as they are. "-r 10" asks for ten rows a strip, hence 50 /
    // 10 = 5 strips of 3000 unpacked bytes.
    const Bytes out = Tiffcp(Tiff(width, height, 1, pixels), "-c packbits -r 10");
    ASSERT_FALSE(out.empty());
    const std::vector<Bytes> strips = Strips(out);
    ASSERT_EQ(strips.size(), 5u);
    Bytes unpacked;
    for (const Bytes& strip : strips) {
        // One call covers all ten rows of a strip, crossing the row ends at which tiffcp starts a
        // new piece.
        const Bytes rows = Unpack(strip, size_t(width) * 10);
        unpacked.insert(unpacked.end(), rows.begin(), rows.end());
    }
    EXPECT_EQ(unpacked, pixels);
}

TEST(ToolUtilities, BitsWordsAndFixedPoint) {
    const uint8_t bytes[] = {0x80, 0x01};
    // Bits are numbered from the top of the first byte: bit 0 is 0x80 of byte 0, and bit 15 is
    // 0x01 of byte 1.
    EXPECT_TRUE(BitTst(bytes, 0));
    EXPECT_FALSE(BitTst(bytes, 1));
    EXPECT_TRUE(BitTst(bytes, 15));
    EXPECT_EQ(LoWord(0x1234ABCD), int16_t(0xABCD));
    EXPECT_EQ(HiWord(int32_t(0xFFFE0001)), -2);
    // Fixed has 16 fraction bits, so 1/2 is 0x8000 and -1/3 is -65536 / 3, or -21845. A zero
    // divisor gives 0x80000000 even when the numerator is positive or zero.
    const struct {
        int16_t n, d;
        Fixed expected;
    } ratios[] = {{1, 2, 0x8000},
                  {3, 1, 0x30000},
                  {-1, 3, -21845},
                  {5, 0, Fixed(0x80000000u)},
                  {0, 0, Fixed(0x80000000u)}};
    for (const auto& row : ratios) EXPECT_EQ(FixRatio(row.n, row.d), row.expected) << row.n << "/" << row.d;
    // Results outside the range are pinned, not wrapped: 32767 x 2 gives the largest Fixed and
    // -32768 x 2 the smallest. The product of two smallest fractions vanishes to 0, and -32768 x 1
    // fits exactly.
    const struct {
        Fixed a, b, expected;
    } products[] = {
        {0x20000, 0x18000, 0x30000},
        {-0x20000, 0x8000, -0x10000},
        {0x7FFF0000, 0x20000, 0x7FFFFFFF},
        {Fixed(0x80000000u), 0x20000, Fixed(0x80000000u)},
        {0x1, 0x1, 0},
        {Fixed(0x80000000u), 0x10000, Fixed(0x80000000u)},
    };
    for (const auto& row : products) EXPECT_EQ(FixMul(row.a, row.b), row.expected) << row.a << " x " << row.b;
    // Not-a-number becomes 0, and a real below -32768 is pinned to the smallest Fixed.
    EXPECT_EQ(elvast::toolbox::FixedFromReal(std::nanl("")), 0);
    EXPECT_EQ(elvast::toolbox::FixedFromReal(-32768.5L), Fixed(0x80000000u));
}

TEST(ToolUtilities, RectanglesAndPoints) {
    Rect r;
    MacSetRect(&r, 10, 20, 30, 40); // left, top, right, bottom
    // MacSetRect takes left first, but the fields and RectText run top, left, bottom, right, as do
    // the Rect initialisers below.
    EXPECT_EQ(toolboxtest::RectText(r), "20,10,40,30");
    MacOffsetRect(&r, 5, -5);
    EXPECT_EQ(toolboxtest::RectText(r), "15,15,35,35");
    MacInsetRect(&r, 5, 10);
    // Insetting by 10 at top and bottom uses up the height of 20, so top and bottom meet at 25 and
    // the rectangle counts as empty though it is still 5 wide.
    EXPECT_EQ(toolboxtest::RectText(r), "25,20,25,30");
    EXPECT_TRUE(EmptyRect(&r));
    const struct {
        Rect a, b;
        bool any;
        const char* section;
        const char* both;
    } rows[] = {
        {{0, 0, 10, 10}, {0, 10, 10, 20}, false, "0,0,0,0", "0,0,10,20"}, // touching
        {{0, 0, 10, 10}, {5, 5, 15, 15}, true, "5,5,10,10", "0,0,15,15"},
        {{0, 0, 10, 10}, {20, 20, 20, 20}, false, "0,0,0,0", "0,0,20,20"}, // empty ones count in unions
    };
    for (const auto& row : rows) {
        // Starts as non-zero so that the "0,0,0,0" rows prove SectRect clears its output when
        // nothing overlaps.
        Rect out{1, 1, 1, 1};
        EXPECT_EQ(SectRect(&row.a, &row.b, &out) != 0, row.any) << row.section;
        EXPECT_EQ(toolboxtest::RectText(out), row.section);
        MacUnionRect(&row.a, &row.b, &out);
        EXPECT_EQ(toolboxtest::RectText(out), row.both);
    }
    const Rect box{0, 0, 10, 20};
    EXPECT_TRUE(MacPtInRect(Point{0, 0}, &box));
    EXPECT_FALSE(MacPtInRect(Point{10, 5}, &box)); // v at the bottom
    EXPECT_FALSE(MacPtInRect(Point{5, 20}, &box)); // h at the right
    EXPECT_TRUE(MacEqualRect(&box, &box));
    Point p;
    // SetPt takes h before v, whereas a braced Point is v before h.
    SetPt(&p, 3, 4);
    EXPECT_EQ(p.h, 3);
    EXPECT_EQ(p.v, 4);
    AddPt(Point{1, 2}, &p); // v 1, h 2
    EXPECT_TRUE(EqualPt(p, Point{5, 5}));
    // The first point is subtracted from the second: (5, 5) less v 5, h 10 leaves v 0, h -5.
    SubPt(Point{5, 10}, &p);
    EXPECT_TRUE(EqualPt(p, Point{0, -5}));
    Point big{32767, 32767};
    AddPt(Point{1, 1}, &big);
    // Point sums wrap in 16 bits, unlike the pinned Fixed products.
    EXPECT_EQ(big.h, -32768);
    const Point d = DeltaPoint(Point{10, 20}, Point{3, 4});
    EXPECT_EQ(d.v, 7);
    EXPECT_EQ(d.h, 16);
}

TEST(ToolUtilities, AnglesRunClockwiseFromUp) {
    const Rect box{0, 0, 100, 100}; // centre (50, 50)
    // Points are v, h. Straight up gives 360, not 0, and the centre itself, which has no
    // direction, gives 90.
    const struct {
        Point point;
        int16_t angle;
    } rows[] = {
        {{50, 50}, 90}, {{0, 50}, 360}, {{50, 100}, 90}, {{100, 50}, 180},
        {{50, 0}, 270}, {{0, 100}, 45}, {{100, 0}, 224}, // 225 but for the ratio 1 / 3.1416, which makes
                                                         // every angle a little smaller
    };
    for (const auto& row : rows) {
        // No expected angle is 0, so a call that stores nothing fails.
        int16_t angle = 0;
        PtToAngle(&box, row.point, &angle);
        EXPECT_EQ(angle, row.angle) << row.point.h << "," << row.point.v;
    }
}

TEST(ToolUtilities, Patterns) {
    uint8_t pattern[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    GetIndPattern(pattern, 0, 2);
    EXPECT_EQ(Bytes(pattern, pattern + 8), (Bytes{0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00}));
    // Pattern 22 is the bitwise inverse of pattern 2: 0x88 becomes 0x77 and 0x22 becomes 0xDD.
    GetIndPattern(pattern, 0, 22);
    EXPECT_EQ(Bytes(pattern, pattern + 8), (Bytes{0x77, 0xFF, 0xDD, 0xFF, 0x77, 0xFF, 0xDD, 0xFF}));
    // Another list, or an index such as 3, leaves the caller's pattern untouched, so the first
    // byte is still that of pattern 22.
    GetIndPattern(pattern, 1, 2);
    GetIndPattern(pattern, 0, 3);
    EXPECT_EQ(pattern[0], 0x77);
    EXPECT_EQ(GetPattern(5), nullptr);
}

// Points the resource manager at the test module and at a text resource file for the length of a
// test.
class ToolResourcesTest : public toolboxtest::FontPortTest {
protected:
    void SetUp() override {
        FontPortTest::SetUp();
        module_ = win32::LoadLibraryA(TEST_RESOURCE_MODULE);
        ASSERT_NE(module_, nullptr);
        // hResInst is a global, so its old value is kept for TearDown to put back.
        savedRes_ = hResInst;
        hResInst = module_;
        ASSERT_EQ(InitResources(), 0);
        // The name is a Pascal string: 0x0C is the length of the twelve characters that follow.
        ASSERT_GT(OpenResFile(reinterpret_cast<const uint8_t*>("\x0CP:\\tools.txt")), 0);
        EMUL_BeginEnableSearchResourcesInTextFiles();
    }
    // Undoes SetUp in reverse. The module is freed only after hResInst no longer refers to it.
    void TearDown() override {
        EMUL_EndEnableSearchResourcesInTextFiles();
        EMUL_ShutdownResources();
        hResInst = savedRes_;
        win32::FreeLibrary(module_);
        FontPortTest::TearDown();
    }
    static std::string Indexed(int16_t list, int16_t index) {
        // Preset to a string of length 9, so a GetIndString that wrote nothing would not pass for
        // one that returned an empty string.
        uint8_t text[256] = {9, 'x'};
        GetIndString(text, list, index);
        return std::string(reinterpret_cast<char*>(text + 1), text[0]);
    }
    win32::HMODULE module_ = nullptr;
    win32::HInstance savedRes_ = nullptr;
};

TEST_F(ToolResourcesTest, IndexedStringsAreConvertedOnceAndCachedByTen) {
    // A 16-bit count of 3, low byte first, then NUL-terminated texts. The explicit lengths, 2 and
    // 14, keep the embedded NULs that a plain literal would cut at.
    const std::string list = std::string("\x03\x00", 2) + std::string("one\0two\0three\0", 14);
    // Eleven lists, 300 to 310: one more than the cache holds.
    for (int16_t id = 300; id < 311; ++id) toolboxtest::AddResourceBytes(0x53545223, id, list);
    // Index 0 names no string, yet asking for it already loads and converts the list, as the next
    // checks show.
    EXPECT_EQ(Indexed(300, 0), "");
    Handle first = GetResource(0x53545223, 300);
    ASSERT_NE(first, nullptr);
    // The length byte takes the room of the terminator, so "one" and its NUL become 3 and "one" in
    // the same four bytes.
    EXPECT_EQ((*first)[2], 3); // converted in place: a length byte leads each text
    EXPECT_EQ(std::string(*first + 3, 3), "one");
    EXPECT_EQ(Indexed(300, 2), "two");
    EXPECT_EQ(Indexed(300, 3), "three");
    EXPECT_EQ(Indexed(300, 4), "");
    // The first request for list 301 is for its last string, so it must be found during the
    // conversion pass and not in a list already converted.
    EXPECT_EQ(Indexed(301, 3), "three"); // found while converting
    EXPECT_EQ(Indexed(399, 1), "");
    // Lists 300 to 309 fill the ten places, and 310 pushes out 300.
    for (int16_t id = 302; id < 311; ++id) EXPECT_EQ(Indexed(id, 1), "one") << id;
    // The eleventh list released the first: read again, it is NUL-terminated once more.
    Handle again = GetResource(0x53545223, 300);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ((*again)[2], 'o');
    // The freshly read list is converted a second time before it is used.
    EXPECT_EQ(Indexed(300, 1), "one");
}

TEST_F(ToolResourcesTest, DibPicturesAndIcons) {
    // An 8 x 2, 1-bit picture: size, frame, header, two colours, two rows of 4 bytes.
    std::string picture(10 + 40 + 8 + 8, '\0');
    // Offsets count from the start of the picture: frame at 2, header at 10, colours at 50, rows
    // at 58. Setting the low byte is enough, as the fields are little-endian and the rest is zero.
    picture[6] = 2; // frame bottom
    picture[8] = 8; // frame right
    picture[10] = 40;
    picture[14] = 8; // width
    picture[18] = 2; // height
    picture[22] = 1; // planes
    picture[24] = 1; // bits
    picture[58] = char(0xF0);
    Handle handle = NewHandle(Size(picture.size()));
    std::memcpy(*handle, picture.data(), picture.size());
    gdi::RecordBlitsForTesting(true);
    const Rect at{3, 4, 30, 40};
    // The picture is drawn at the rectangle's top left, x 4 and y 3, by a call that copies without
    // stretching, although the rectangle is far larger than 8 x 2.
    DrawPicture(handle, &at);
    ASSERT_EQ(gdi::RecordedBlitCount(), 1u);
    gdi::BlitCall call;
    ASSERT_TRUE(gdi::RecordedBlit(0, &call));
    EXPECT_EQ(call.kind, gdi::BlitKind::SetDIBitsToDevice);
    EXPECT_EQ(call.xDest, 4);
    EXPECT_EQ(call.yDest, 3);
    // A GDI colour keeps red in its low byte and blue in bits 16 to 23, the reverse of the colour
    // table's order. DrawPicture writes the table into the caller's handle, which is why the
    // handle is inspected here.
    const uint32_t background = gdi::GetBkColor(elvast::toolbox::PortDc(*qd.thePort));
    EXPECT_EQ(uint8_t((*handle)[50]),
              uint8_t(background >> 16)); // entry 0: the background, as blue, green, red
    EXPECT_EQ(uint8_t((*handle)[52]), uint8_t(background));
    EXPECT_EQ(std::string(*handle + 54, 4), std::string(4, '\0')); // entry 1: black
    EXPECT_EQ((*handle)[42], 2);                                   // colours used
    // Rows past the data, a header of another size, no handle: nothing is drawn.
    SetHandleSize(handle, Size(picture.size() - 1));
    DrawPicture(handle, &at);
    SetHandleSize(handle, Size(picture.size()));
    (*handle)[10] = 12;
    DrawPicture(handle, &at);
    DrawPicture(nullptr, &at);
    // Still the one blit of the first, valid draw.
    EXPECT_EQ(gdi::RecordedBlitCount(), 1u);
    gdi::RecordBlitsForTesting(false);
    DisposeHandle(handle);

    // The module's 3 x 2 bitmap 128 as an icon: its bits and the trailer, kept as 'ICON' 128.
    Handle icon = GetIcon(128);
    ASSERT_NE(icon, nullptr);
    // Two rows of 2 bytes, then a 10-byte trailer: id at 4, type at 6, byte count at 10.
    ASSERT_EQ(GetHandleSize(icon), 4 + 10);
    int16_t id = 0;
    uint32_t type = 0;
    int32_t bytes = 0;
    // Copied out with memcpy because the 4-byte fields at 6 and 10 are not aligned.
    std::memcpy(&id, *icon + 4, 2);
    std::memcpy(&type, *icon + 6, 4);
    std::memcpy(&bytes, *icon + 10, 4);
    EXPECT_EQ(id, 128);
    EXPECT_EQ(type, 0x49434F4Eu);
    EXPECT_EQ(bytes, 4);
    // A repeated request returns the same handle, so the icon is shared between callers and is not
    // disposed of here.
    EXPECT_EQ(GetIcon(128), icon);
    EXPECT_EQ(GetIcon(999), nullptr);
}

} // namespace
