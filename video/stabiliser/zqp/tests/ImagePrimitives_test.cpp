// Tests of the image library's rectangles, checks, pixel arithmetic and grey dump: rectangle rules and
// text by table, 8-bit wrap-around and float results, the whole-image meaning of an empty rectangle,
// unsupported formats, views with negative steps, and the dump read back by ImageMagick's identify.
#include "video/stabiliser/zqp/ImagePrimitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>

#include "base/StreamRest.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"

namespace {

using Bytes = vil2_image_view<unsigned char>;
using Floats = vil2_image_view<float>;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The rectangle as its stream operator prints it, for the text check and for failure messages.
std::string Text(const zqp_rectangle& r) {
    std::ostringstream text;
    text << r;
    return text.str();
}

TEST(ZqpRectangle, ConstructionEmptinessContainmentAndText) {
    // The arguments are two corners, (i0, j0) then (i1, j1), not a pair of ranges: 1 and 3 bound
    // i, 2 and 4 bound j.
    const zqp_rectangle r(1, 2, 3, 4);
    EXPECT_EQ(r.i0, 1);
    EXPECT_EQ(r.i1, 3);
    EXPECT_EQ(r.j0, 2);
    EXPECT_EQ(r.j1, 4);
    EXPECT_EQ(Text(r), "zqp_rectangle [1..3) [2..4)");
    // A rectangle is empty when the two ends of either range are equal, wherever they lie.
    EXPECT_TRUE(zqp_rectangle().is_empty());
    EXPECT_TRUE(zqp_rectangle(5, 0, 5, 9).is_empty());
    EXPECT_TRUE(zqp_rectangle(0, 7, 9, 7).is_empty());
    EXPECT_FALSE(zqp_rectangle(5, 0, 2, 9).is_empty()); // a backwards range is not empty
    // Ranges are half-open: with i in [1..3) and j in [2..4), (2, 3) is the last point inside, and
    // i = 3 or j = 4 is already outside.
    EXPECT_TRUE(r.contains(1, 2));
    EXPECT_TRUE(r.contains(2, 3));
    EXPECT_FALSE(r.contains(3, 2));
    EXPECT_FALSE(r.contains(1, 4));
    // Clearing works on a copy because r is still needed for the transposition below.
    zqp_rectangle cleared = r;
    cleared.clear();
    EXPECT_EQ(cleared, zqp_rectangle(0, 0, 0, 0));
    EXPECT_EQ(zqp_transposed(r), zqp_rectangle(2, 1, 4, 3));
}

TEST(ZqpRectangle, IntersectionByTable) {
    struct Row {
        zqp_rectangle a, b, expected;
    };
    // Where nothing overlaps, the result must be all zeros and not merely empty: the touching pair
    // would otherwise give [10..10) [0..10), which the exact comparison rejects.
    const Row rows[] = {
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {}},            // touching: cleared
        {{0, 0, 10, 10}, {5, 2, 20, 8}, {5, 2, 10, 8}},   // overlap
        {{0, 0, 10, 10}, {2, 2, 4, 4}, {2, 2, 4, 4}},     // inside
        {{0, 0, 10, 10}, {3, 10, 5, 12}, {}},             // below
        {{-5, -5, 3, 3}, {-2, -8, 1, 0}, {-2, -5, 1, 0}}, // negative coordinates
    };
    for (const Row& row : rows)
        EXPECT_EQ(zqp_intersection(row.a, row.b), row.expected) << Text(row.a) << Text(row.b);
}

TEST(ZqpRectangle, EmptyMeansTheWholeView) {
    const Floats view(7, 5);
    // As an argument, an empty rectangle selects the whole view even if its coordinates are not
    // zero, as (3, 3, 3, 4) shows. An intersection that came out cleared and is passed on as a
    // region therefore means everything, not nothing.
    EXPECT_EQ(zqp_region_or_image(zqp_rectangle(), view), zqp_rectangle(0, 0, 7, 5));
    EXPECT_EQ(zqp_region_or_image(zqp_rectangle(3, 3, 3, 4), view), zqp_rectangle(0, 0, 7, 5));
    EXPECT_EQ(zqp_region_or_image(zqp_rectangle(1, 1, 2, 2), view), zqp_rectangle(1, 1, 2, 2));
}

TEST(ZqpChecks, HoldByTable) {
    // The views differ in one property at a time (size, planes or pixel type), so a failing check
    // can be put down to that property. The checks return true when the condition holds.
    const Bytes bytes(4, 3), bytes_other_size(4, 4), bytes_two_planes(4, 3, 2);
    const Floats floats(4, 3);
    const vil2_image_view<short> shorts(4, 3);
    EXPECT_TRUE(zqp_check_type(bytes, bytes_other_size, "t"));
    EXPECT_FALSE(zqp_check_type(bytes, floats, "t"));
    EXPECT_TRUE(zqp_check_dimensions(bytes, floats, "t"));
    EXPECT_FALSE(zqp_check_dimensions(bytes, bytes_other_size, "t"));
    EXPECT_TRUE(zqp_check_nplanes(bytes, floats, "t"));
    EXPECT_FALSE(zqp_check_nplanes(bytes, bytes_two_planes, "t"));
    EXPECT_TRUE(zqp_check_nplanes(bytes_two_planes, 2u, "t"));
    EXPECT_FALSE(zqp_check_nplanes(bytes_two_planes, 1u, "t"));
    // In place: the same view of the same pixels, not merely the same size or memory.
    const Bytes same = bytes;
    EXPECT_FALSE(zqp_check_inplace(bytes, same, "t"));
    EXPECT_TRUE(zqp_check_inplace(bytes, Bytes(4, 3), "t"));
    EXPECT_TRUE(zqp_check_inplace(bytes, vil2_flip_ud(bytes), "t"));
    const Floats same_floats = floats;
    EXPECT_FALSE(zqp_check_inplace(floats, same_floats, "t"));
    const vil2_image_view<short> same_shorts = shorts;
    EXPECT_TRUE(zqp_check_inplace(shorts, same_shorts, "t")); // other formats count as different
}

TEST(ZqpArithmetic, EightBitResultsKeepTheirLowByte) {
    struct Row {
        const char* name;
        unsigned char a, b, expected;
    };
    // Results wrap modulo 256: 20 x 20 = 400 gives 144, 16 x 16 = 256 gives 0, 20 x 13 = 260 gives
    // 4, 200 + 100 = 300 gives 44 and 3 - 5 = -2 gives 254. The ratio truncates, 200 / 7 to 28,
    // and dividing by zero gives 0.
    const Row rows[] = {{"sqr", 20, 0, 144},       {"sqr", 16, 0, 0},      {"product", 20, 13, 4},
                        {"ratio", 200, 7, 28},     {"ratio", 9, 0, 0},     {"sum", 200, 100, 44},
                        {"difference", 3, 5, 254}, {"difference", 5, 3, 2}};
    for (const Row& row : rows) {
        // The destination starts without a size; the operation must give it that of the source.
        Bytes a(3, 2), b(3, 2), dst;
        a.fill(row.a);
        b.fill(row.b);
        const std::string name = row.name;
        zqp_rectangle written;
        if (name == "sqr")
            written = zqp_arithmetic_sqr(a, dst, zqp_rectangle());
        else if (name == "product")
            written = zqp_arithmetic_product(a, b, dst, zqp_rectangle());
        else if (name == "ratio")
            written = zqp_arithmetic_ratio(a, b, dst, zqp_rectangle());
        else if (name == "sum")
            written = zqp_arithmetic_sum(a, b, dst, zqp_rectangle());
        else
            written = zqp_arithmetic_difference(a, b, dst, zqp_rectangle());
        EXPECT_EQ(written, zqp_rectangle(0, 0, 3, 2)) << name;
        // This has to stop the test on a wrong size, because the next line reads pixel (2, 1).
        ASSERT_EQ(dst.ni(), 3u) << name;
        EXPECT_EQ(dst(2, 1), row.expected) << name << " " << int(row.a) << " " << int(row.b);
    }
}

TEST(ZqpArithmetic, FloatResultsOverARectangleLeaveTheRestAlone) {
    Floats a(6, 4), b(6, 4), dst(6, 4);
    a.fill(1.5f);
    b.fill(-0.25f);
    // The 9 marks untouched pixels. The destination already has the right size, so the values
    // outside the rectangle must survive. The rectangle covers columns 1 to 3 and rows 1 to 2, and
    // the pixels probed lie just inside and just outside it.
    dst.fill(9.0f);
    EXPECT_EQ(zqp_arithmetic_product(a, b, dst, zqp_rectangle(1, 1, 4, 3)), zqp_rectangle(1, 1, 4, 3));
    EXPECT_EQ(dst(1, 1), -0.375f);
    EXPECT_EQ(dst(3, 2), -0.375f);
    EXPECT_EQ(dst(4, 2), 9.0f);
    EXPECT_EQ(dst(1, 3), 9.0f);
    EXPECT_EQ(dst(0, 0), 9.0f);
    zqp_arithmetic_ratio(a, b, dst, zqp_rectangle());
    // 1.5 / -0.25 = -6 and 0.25 squared = 0.0625 are exact in binary, so plain equality is enough.
    EXPECT_EQ(dst(5, 3), -6.0f);
    zqp_arithmetic_sqr(b, dst, zqp_rectangle());
    EXPECT_EQ(dst(0, 0), 0.0625f);
}

TEST(ZqpArithmetic, ViewsWithNegativeStepsAndPlanes) {
    Bytes a(3, 2, 2), b(3, 2, 2), dst;
    for (unsigned p = 0; p < 2; ++p)
        for (unsigned j = 0; j < 2; ++j)
            for (unsigned i = 0; i < 3; ++i) {
                // The value spells out its own position: plane, row and column are the hundreds,
                // tens and units, so a wrong step shows up as a recognisable number.
                a(i, j, p) = (unsigned char)(100 * p + 10 * j + i);
                b(i, j, p) = 1;
            }
    // The flip shares the pixels of a and walks the rows with a negative step. At (0, 0, 0) the
    // sum is 10 + 1 = 11, and at (2, 1, 1) it is 102 + 1 = 103.
    const Bytes flipped = vil2_flip_ud(a);
    zqp_arithmetic_sum(flipped, b, dst, zqp_rectangle());
    EXPECT_EQ(dst(0, 0, 0), 11);  // row 1 of a, seen first
    EXPECT_EQ(dst(2, 1, 1), 103); // row 0 of plane 1
    // The maximum is found in the second plane, 100 + 10 + 2. The minimum skips column 0, which
    // holds the 0, and so is 1.
    EXPECT_EQ(zqp_arithmetic_max(flipped, zqp_rectangle()), 112);
    EXPECT_EQ(zqp_arithmetic_min(flipped, zqp_rectangle(1, 0, 3, 2)), 1);
}

TEST(ZqpArithmetic, ExtremesAndTheirStartingValues) {
    const Bytes zeros(5, 5);
    EXPECT_EQ(zqp_arithmetic_max(zeros, zqp_rectangle()), 0);
    EXPECT_EQ(zqp_arithmetic_min(zeros, zqp_rectangle()), 0);
    Floats floats(5, 5);
    floats.fill(-3.0f);
    // The odd value sits in the last pixel, so a scan that stops one row or column early misses
    // it.
    floats(4, 4) = 2.5f;
    EXPECT_EQ(zqp_arithmetic_max(floats, zqp_rectangle()), 2.5);
    EXPECT_EQ(zqp_arithmetic_min(floats, zqp_rectangle()), -3.0);
    // A backwards i range is not empty, so it does not mean the whole view: nothing is visited.
    EXPECT_EQ(zqp_arithmetic_min(floats, zqp_rectangle(4, 0, 1, 5)), kInfinity);
    // With nothing visited the search returns its starting value, minus infinity for a maximum and
    // plus infinity for a minimum. A pixel type without support, such as short below, gives the
    // same, so callers must expect infinities.
    EXPECT_EQ(zqp_arithmetic_max(floats, zqp_rectangle(4, 0, 1, 5)), -kInfinity);
    const vil2_image_view<short> shorts(5, 5);
    EXPECT_EQ(zqp_arithmetic_max(shorts, zqp_rectangle()), -kInfinity);
    EXPECT_EQ(zqp_arithmetic_min(shorts, zqp_rectangle()), kInfinity);
}

TEST(ZqpArithmetic, UnsupportedOrMismatchedViewsWriteNothingOutsideThem) {
    const vil2_image_view<short> shorts(4, 4);
    vil2_image_view<short> short_dst(4, 4);
    short_dst.fill(7);
    // As a result, an empty rectangle means that nothing was written, unlike the argument beside
    // it, where it means the whole view.
    EXPECT_TRUE(zqp_arithmetic_sum(shorts, shorts, short_dst, zqp_rectangle()).is_empty());
    EXPECT_EQ(short_dst(3, 3), 7);
    // A float destination for 8-bit sources fails the type check; its pixels are not touched.
    Bytes a(4, 4);
    a.fill(3);
    Floats wrong(4, 4);
    wrong.fill(-1.0f);
    EXPECT_TRUE(zqp_arithmetic_product(a, a, wrong, zqp_rectangle()).is_empty());
    EXPECT_EQ(wrong(0, 0), -1.0f);
    // A second source smaller than the first: the operation goes on where both have pixels.
    Bytes small(2, 3), dst;
    small.fill(4);
    // The result names the area really covered, the overlap of 4 x 4 and 2 x 3, and pixel (1, 2)
    // is its last one: 3 x 4 = 12.
    EXPECT_EQ(zqp_arithmetic_product(a, small, dst, zqp_rectangle()), zqp_rectangle(0, 0, 2, 3));
    EXPECT_EQ(dst(1, 2), 12);
    EXPECT_EQ(dst(3, 3), 0);
    // Rectangles beyond the view are held to it.
    EXPECT_EQ(zqp_arithmetic_sqr(a, dst, zqp_rectangle(-3, 2, 9, 40)), zqp_rectangle(0, 2, 4, 4));
}

// Binary mode keeps the bytes as they are, so header and pixels can be compared exactly.
std::string FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(streamrest::ReadRest(file));
}

// Captures the diagnostic text of a dump, which goes through a stream shared by the whole program.
class ZqpDump : public ::testing::Test {
protected:
    void SetUp() override { zqp_attach_diagnostic_buffer(&captured_); }
    // Detaching must come before captured_ is destroyed, or the shared stream would keep a pointer
    // to a dead buffer. It also restores the state that the ZqpDiagnostics test starts from.
    void TearDown() override { zqp_attach_diagnostic_buffer(nullptr); }
    std::stringbuf captured_;
};

TEST_F(ZqpDump, WritesItsLineAndAStretchedGreyImageOfTheRegion) {
    ASSERT_TRUE(outsidetool::InUsrBin("identify")) << "imagemagick is required (scripts/packages.txt)";
    outsidetool::ScratchFolder folder("zqp_dump_");
    ASSERT_TRUE(folder.IsMade());
    zqp_float_buffer buffer(5, 4);
    buffer.fill(-100.0f); // outside the region: not part of the stretch
    // Region: columns 1 to 3, rows 1 to 2, values from -1 to 3.
    const float values[2][3] = {{-1.0f, 0.0f, 1.0f}, {2.0f, 3.0f, 2.9f}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) buffer[1 + r][1 + c] = values[r][c];
    // The exclusive ends come before the starts: columns end at 4, rows at 3, and both begin at 1.
    const zqp_region region{4, 1, 3, 1};
    const std::string path = folder.Path("buf.pgm");
    zqp_dump(region, buffer, path.c_str());
    EXPECT_EQ(captured_.str(),
              "zqp_dump: row=   1    3, col=   1    4;  min/max =  -1.00000,   3.00000  save : " + path +
                  "\n");
    // (v + 1) / 4 x 255 truncated: 0, 63, 127 / 191, 255, 248; everything else 0.
    const std::string expected_pixels("\0\0\0\0\0"
                                      "\0\0\x3f\x7f\0"
                                      "\0\xbf\xff\xf8\0"
                                      "\0\0\0\0\0",
                                      20);
    // The file has the size of the whole buffer, not of the region. The expected pixels are built
    // with an explicit length of 20 because a zero byte would otherwise end the string at once.
    EXPECT_EQ(FileBytes(path), "P5\n5 4\n255\n" + expected_pixels);
    int status = 0;
    // An independent reader must accept the header and agree on type, width and height.
    EXPECT_EQ(outsidetool::Run("identify -format '%m %w %h' '" + path + "'", &status), "PGM 5 4");
    EXPECT_EQ(status, 0);
}

TEST_F(ZqpDump, ARegionOfOneValueStoresZeroAndANullNameSavesNothing) {
    outsidetool::ScratchFolder folder("zqp_dump_");
    zqp_float_buffer buffer(3, 3);
    // Minimum and maximum are equal here, so the stretch has a range of zero to divide by; the
    // stored pixels must be 0.
    buffer.fill(0.5f);
    const std::string path = folder.Path("flat.pgm");
    zqp_dump(zqp_region{3, 0, 3, 0}, buffer, path.c_str());
    EXPECT_EQ(FileBytes(path), "P5\n3 3\n255\n" + std::string(9, '\0'));
    // Drops the first dump's line, so the comparison below sees the second call alone. With a null
    // name the line is still printed, with nothing after "save : ".
    captured_.str("");
    zqp_dump(zqp_region{3, 0, 3, 0}, buffer, nullptr);
    EXPECT_EQ(captured_.str(),
              "zqp_dump: row=   0    3, col=   0    3;  min/max =   0.50000,   0.50000  save : \n");
}

TEST(ZqpDiagnostics, DiscardWhatTheyAreGivenUnlessABufferIsAttached) {
    // This needs a state with no buffer attached, which is why the test does not use the ZqpDump
    // fixture.
    EXPECT_EQ(zqp_diagnostics().rdbuf(), nullptr);
    // Output lost here must not leave the stream unable to print once a buffer is attached.
    zqp_printf("lost %d\n", 1);
    std::stringbuf captured;
    zqp_attach_diagnostic_buffer(&captured);
    zqp_printf("kept %d %s\n", 2, "x");
    // Detached while captured is still alive; the text written after this must not reach it.
    zqp_attach_diagnostic_buffer(nullptr);
    zqp_printf("lost again\n");
    EXPECT_EQ(captured.str(), "kept 2 x\n");
}

TEST(ZqpLowByte, TruncatesTowardZeroAndWraps) {
    struct Row {
        double value;
        int expected;
    };
    // The fraction goes first, then the low byte is kept: -3.7 becomes -3 and wraps to 253, 255.9
    // stays 255 and 256 wraps to 0. NaN and 1e300 must give 0 as well; a direct cast of either to
    // an integer type is undefined in C++.
    const Row rows[] = {{-3.7, 253}, {3.7, 3},    {255.9, 255},      {256.0, 0},
                        {-0.5, 0},   {-256.0, 0}, {std::nan(""), 0}, {1e300, 0}};
    for (const Row& row : rows) EXPECT_EQ(zqp_low_byte(row.value), row.expected) << row.value;
}

} // namespace
