// Tests of the image parts of the vision libraries' stand-in: views with shared memory, steps and
// equality, the 1-D convolution that ignores the edge, memory images, the 8-bit conversion, and saving
// (PNM bytes from the format's definition, PNG read back by ImageMagick's identify).
#include "outside/vxl/vil/vil_image_as.h"
#include "outside/vxl/vil/vil_memory_image_of.h"
#include "outside/vxl/vil/vil_save.h"
#include "outside/vxl/vil2/vil2_convolve_1d.h"
#include "outside/vxl/vil2/vil2_image_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"

namespace {

TEST(Vil2ImageView, AddressesPlanesRowsAndColumnsThroughItsSteps) {
    vil2_image_view<float> view(4, 3, 2);
    EXPECT_EQ(view.pixel_format(), VIL2_PIXEL_FORMAT_FLOAT);
    EXPECT_EQ(view.istep(), 1);
    EXPECT_EQ(view.jstep(), 4);
    EXPECT_EQ(view.planestep(), 12);
    view(3, 2, 1) = 7.5f;
    // Offset 3 + 8 + 12 = 23 is the last of the 4 * 3 * 2 = 24 floats, so this checks all three
    // steps at the far corner.
    EXPECT_EQ(view.top_left_ptr()[3 + 2 * 4 + 12], 7.5f);
    EXPECT_EQ(view(0, 0, 0), 0.0f);

    // The same size keeps the memory; another size gets fresh memory.
    const float* before = view.top_left_ptr();
    view.set_size(4, 3, 2);
    EXPECT_EQ(view.top_left_ptr(), before);
    // In the 5-wide layout the same pixel lies at 3 + 2 * 5 + 15 = 28, past the old 24 floats; the
    // zero read below shows that the 7.5 was not carried over.
    view.set_size(5, 3, 2);
    EXPECT_NE(view.memory_chunk(), nullptr);
    EXPECT_EQ(view(3, 2, 1), 0.0f);
}

TEST(Vil2ImageView, FlippedViewReadsRowsBottomUpInTheSameMemory) {
    vil2_image_view<unsigned char> view(3, 4);
    for (unsigned j = 0; j < 4; ++j)
        for (unsigned i = 0; i < 3; ++i) view(i, j) = (unsigned char)(10 * j + i);
    const vil2_image_view<unsigned char> flipped = vil2_flip_ud(view);
    // The flip moves the origin to the last row and negates the row step, so flipped (2, 0) is
    // view (2, 3) = 32 and flipped (0, 3) is view (0, 0) = 0.
    EXPECT_EQ(flipped.jstep(), -3);
    EXPECT_EQ(flipped(2, 0), 32);
    EXPECT_EQ(flipped(0, 3), 0);
    EXPECT_EQ(flipped.memory_chunk(), view.memory_chunk());
}

TEST(Vil2ImageView, EqualityNeedsTheSameMemoryOriginStepsAndSizes) {
    vil2_image_view<float> view(8, 6);
    const vil2_image_view<float> copy = view;
    EXPECT_TRUE(copy == view);
    // Both views have the same size and hold nothing but zeros, yet they are unequal: equality
    // looks at the layout, not at pixel values.
    const vil2_image_view<float> same_size_elsewhere(8, 6);
    EXPECT_FALSE(same_size_elsewhere == view);
    const vil2_image_view<float> shifted(view.memory_chunk(), view.top_left_ptr() + 1, 7, 6, 1, 1, 8, 48);
    EXPECT_FALSE(shifted == view);
    const vil2_image_view<float> smaller(view.memory_chunk(), view.top_left_ptr(), 7, 6, 1, 1, 8, 48);
    EXPECT_FALSE(smaller == view);
    // Compare this view but do not read through it: with a row step of 9 its last pixel would lie
    // at 7 + 5 * 9 = 52, outside the 48 floats.
    const vil2_image_view<float> other_steps(view.memory_chunk(), view.top_left_ptr(), 8, 6, 1, 1, 9, 48);
    EXPECT_FALSE(other_steps == view);
    EXPECT_EQ(vil2_image_view<short>().pixel_format(), VIL2_PIXEL_FORMAT_INT_16);
}

TEST(Vil2Convolve1d, WritesOnlyWhereTheKernelLiesInsideTheRow) {
    // dest[i] = sum of kernel[k] src[i - k]; a kernel of 1, 10, 100 (offsets -1, 0, 1) read backwards.
    const float src[] = {1, 2, 3, 4, 5};
    const float taps[] = {1, 10, 100};
    float dest[] = {-1, -1, -1, -1, -1};
    // taps + 1 points at the middle tap, which makes the kernel indices -1 to 1 valid; that range
    // follows it in the call. The sum is built in double and the lambda turns it into the stored
    // float.
    vil2_convolve_1d(src, 5, 1, dest, 1, taps + 1, -1, 1, double(0), vil2_convolve_ignore_edge,
                     [](double v) { return float(v); });
    EXPECT_EQ(dest[0], -1);
    // The reversal matters here: this gives 123, where the taps in forward order would give 1 + 20
    // + 300 = 321.
    EXPECT_EQ(dest[1], 100 * 1 + 10 * 2 + 1 * 3);
    EXPECT_EQ(dest[3], 100 * 3 + 10 * 4 + 1 * 5);
    EXPECT_EQ(dest[4], -1);

    // A row shorter than the kernel, and stepped rows.
    float short_dest[] = {-1, -1};
    vil2_convolve_1d(src, 2, 1, short_dest, 1, taps + 1, -1, 1, double(0), vil2_convolve_ignore_edge,
                     [](double v) { return float(v); });
    EXPECT_EQ(short_dest[0], -1);
    EXPECT_EQ(short_dest[1], -1);
    float stepped[6] = {};
    // Steps of 2 take 1, 3 and 5 from src and address stepped[0], [2] and [4]; the middle position
    // alone has both neighbours and becomes 135.
    vil2_convolve_1d(src, 3, 2, stepped, 2, taps + 1, -1, 1, double(0), vil2_convolve_ignore_edge,
                     [](double v) { return float(v); });
    EXPECT_EQ(stepped[2], 100 * 1 + 10 * 3 + 1 * 5);
}

TEST(VilMemoryImage, RowPointersSectionsAndTheByteConversion) {
    vil_memory_image_of<float> image(4, 3);
    image[2][3] = 300.0f;
    image[2][2] = 17.9f;
    image[2][1] = -4.0f;
    image[2][0] = std::nanf("");
    EXPECT_EQ(image(3, 2), 300.0f);
    EXPECT_EQ(image.get_buffer()[11], 300.0f);
    float row[4];
    ASSERT_TRUE(image.get_section(row, 0, 2, 4, 1));
    EXPECT_EQ(row[2], 17.9f);
    // Four columns from column 1 would end at column 4, one past the last; a section that leaves
    // the image is refused, not clipped.
    EXPECT_FALSE(image.get_section(row, 1, 2, 4, 1));
    EXPECT_FALSE(image.get_section(row, 0, -1, 1, 1));

    unsigned char bytes[4] = {9, 9, 9, 9};
    ASSERT_TRUE(vil_image_as_byte(image).get_section(bytes, 0, 2, 4, 1));
    // NaN and negative values become 0, fractions are cut rather than rounded (17.9 gives 17), and
    // values above the byte range stop at 255. The 9s filled in beforehand would expose a byte
    // left unwritten.
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 17);
    EXPECT_EQ(bytes[3], 255);

    vil_memory_image_of<unsigned char> grey(2, 2);
    grey[1][0] = 200;
    ASSERT_TRUE(vil_image_as_byte(grey).get_section(bytes, 0, 0, 2, 2));
    EXPECT_EQ(bytes[2], 200);

    // One negative size empties the image in both directions: the valid height of 5 is dropped
    // too.
    vil_memory_image_of<float> none(-3, 5);
    EXPECT_EQ(none.width(), 0);
    EXPECT_EQ(none.height(), 0);
}

std::string FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(streamrest::ReadRest(file));
}

TEST(VilSave, WritesBinaryGreyPnm) {
    outsidetool::ScratchFolder folder("vil_save_");
    ASSERT_TRUE(folder.IsMade());
    vil_memory_image_of<unsigned char> image(3, 2);
    const unsigned char pixels[] = {0, 1, 2, 253, 254, 255};
    for (int k = 0; k < 6; ++k) image[k / 3][k % 3] = pixels[k];
    ASSERT_TRUE(vil_save(image, folder.Path("a.pgm").c_str()));
    // The length is given because the first pixel is a zero byte, which would otherwise end the
    // text: 11 header bytes and 6 pixels make 17.
    EXPECT_EQ(FileBytes(folder.Path("a.pgm")), std::string("P5\n3 2\n255\n\x00\x01\x02\xfd\xfe\xff", 17));
    ASSERT_TRUE(vil_save(image, folder.Path("b.PNM").c_str()));
    EXPECT_EQ(FileBytes(folder.Path("b.PNM")), FileBytes(folder.Path("a.pgm")));
}

TEST(VilSave, PngIsReadByIdentifyWithTheImageSizeAndPixels) {
    ASSERT_TRUE(outsidetool::InUsrBin("identify")) << "imagemagick is required (scripts/packages.txt)";
    outsidetool::ScratchFolder folder("vil_save_");
    vil_memory_image_of<unsigned char> image(37, 11);
    // Column 36 of row 3 gives 252 + 3 = 255, the maximum identify must report; larger sums wrap,
    // such as 262 to 6. Pixel (5, 3) is 35 + 3 = 38.
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 37; ++c) image[r][c] = (unsigned char)(c * 7 + r);
    const std::string path = folder.Path("grey.png");
    ASSERT_TRUE(vil_save(image, path.c_str()));
    int status = 0;
    EXPECT_EQ(outsidetool::Run("identify -format '%m %w %h %[fx:maxima*255] %[pixel:p{5,3}]' '" + path + "'",
                               &status),
              "PNG 37 11 255 gray(38)");
    EXPECT_EQ(status, 0);
}

TEST(VilSave, RefusesOtherExtensionsLayoutsAndUnwritablePaths) {
    outsidetool::ScratchFolder folder("vil_save_");
    vil_memory_image_of<unsigned char> bytes(2, 2);
    vil_memory_image_of<float> floats(2, 2);
    vil_memory_image_of<unsigned char> empty;
    struct Case {
        const vil_image* image;
        std::string name;
    };
    // The last three rows have an accepted extension and fail for another reason: float pixels, an
    // image without pixels, and a folder that does not exist. A refused save must also leave no
    // file behind.
    const Case cases[] = {{&bytes, "a.tif"},  {&bytes, "a.jpg"}, {&bytes, "noextension"},  {&bytes, "a.ppm"},
                          {&floats, "f.pgm"}, {&empty, "e.pgm"}, {&bytes, "missing/a.pgm"}};
    for (const Case& c : cases) {
        EXPECT_FALSE(vil_save(*c.image, folder.Path(c.name).c_str())) << c.name;
        EXPECT_FALSE(std::ifstream(folder.Path(c.name)).good()) << c.name;
    }
    EXPECT_FALSE(vil_save(bytes, nullptr));
}

} // namespace
