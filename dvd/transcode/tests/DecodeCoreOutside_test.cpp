// The decoding core against two outside decoders: streams made by ffmpeg in many coding variants decode
// to the planes ffmpeg (exact float inverse DCT) and mpeg2dec (no accelerations) make of them.
#include <gtest/gtest.h>

#include <string>

#include "dvd/transcode/tests/DecodeTestSupport.h"

namespace decodecoreoutside_test {

using decodetest::DecodeTest;

struct Variant {
    const char* name;
    const char* options;
    const char* pixelFormat; // ffmpeg's raw output format
    bool system;             // a program or system stream
    bool mpeg2dec;           // mpeg2dec's 4:2:0 output serves as a second judge
};

// clang-format off
const Variant kVariants[] = {
    {"gop.m2v", "-c:v mpeg2video -g 15 -bf 2 -b:v 3M", "yuv420p", false, true},
    {"interlaced.m2v", "-c:v mpeg2video -g 15 -bf 2 -b:v 3M -flags +ildct+ilme -top 1", "yuv420p", false, true},
    {"chroma422.m2v", "-c:v mpeg2video -g 15 -bf 2 -b:v 3M -pix_fmt yuv422p", "yuv422p", false, false},
    {"dc10.m2v", "-c:v mpeg2video -g 15 -bf 2 -b:v 3M -dc 10", "yuv420p", false, true},
    {"intravlc.m2v", "-c:v mpeg2video -g 15 -bf 2 -b:v 3M -intra_vlc 1", "yuv420p", false, true},
    {"nonlinear.m2v", "-c:v mpeg2video -g 15 -bf 2 -non_linear_quant 1 -qmin 1 -qmax 28 -b:v 3M", "yuv420p", false, true},
    {"alternate.m2v", "-c:v mpeg2video -g 15 -bf 2 -b:v 3M -alternate_scan 1", "yuv420p", false, true},
    {"mpeg1.m1v", "-c:v mpeg1video -g 15 -bf 2 -b:v 3M", "yuv420p", false, true},
    {"program.vob", "-c:v mpeg2video -g 15 -bf 2 -b:v 3M -f vob", "yuv420p", true, true},
    {"vcd.mpg", "-target ntsc-vcd -an -bf 2", "yuv420p", true, true},
};
// clang-format on

class DecodeCoreOutside : public DecodeTest {};

// Each variant's stream decodes through DecodeFirstPicture to ffmpeg's and mpeg2dec's first picture, and
// picture by picture (I, P and B) through the core's steps to ffmpeg's pictures in display order.
TEST_F(DecodeCoreOutside, EveryVariantMatchesFfmpegAndMpeg2dec) {
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        const int32_t width = 352;
        const int32_t height = std::string(v.name) == "vcd.mpg" ? 240 : 288;
        const std::string bytes = Make(v.name, width, height, 10, v.options);
        ASSERT_FALSE(bytes.empty());
        const std::string ffmpeg = FfmpegPlanes(v.name, v.pixelFormat);

        std::string failure;
        const decodetest::Picture first = decodetest::DecodeFirst(bytes, 0, &failure);
        ASSERT_EQ(failure, "");
        ASSERT_EQ(first.width, width);
        ASSERT_EQ(first.height, height);
        const size_t frameSize = first.planes.size();
        ASSERT_EQ(ffmpeg.size(), 10 * frameSize);
        decodetest::ExpectClose(first.planes, ffmpeg.substr(0, frameSize), "ffmpeg");
        if (v.mpeg2dec)
            decodetest::ExpectClose(first.planes, Mpeg2decFirstPlanes(v.name, width, height, v.system),
                                    "mpeg2dec");

        const std::vector<decodetest::Picture> pictures = decodetest::DecodeAll(bytes, v.system);
        ASSERT_EQ(pictures.size(), 10u);
        int32_t types[4] = {};
        for (const decodetest::Picture& p : pictures) {
            ++types[p.codingType & 3];
            const size_t display = size_t(p.temporalReference);
            ASSERT_LT(display, 10u);
            decodetest::ExpectClose(p.planes, ffmpeg.substr(display * frameSize, frameSize),
                                    "picture " + std::to_string(display) + " type " +
                                        std::to_string(p.codingType));
        }
        EXPECT_EQ(types[1], 1);
        EXPECT_GE(types[2], 2);
        EXPECT_GE(types[3], 4);
    }
}

TEST_F(DecodeCoreOutside, BlockFlatPicturesAreIdentical) {
    for (const char* options : {"-c:v mpeg2video -g 15 -bf 2", "-c:v mpeg1video -g 15 -bf 2",
                                "-c:v mpeg2video -flags +ildct+ilme -g 15 -bf 2"}) {
        SCOPED_TRACE(options);
        const std::string bytes =
            Make("flat.mpg", 176, 144, 4, std::string(options) + " -f mpeg2video", "color=c=0x3080C0");
        const decodetest::Picture ours = decodetest::DecodeFirst(bytes);
        const std::string ffmpeg = FfmpegPlanes("flat.mpg");
        ASSERT_GE(ffmpeg.size(), ours.planes.size());
        EXPECT_EQ(decodetest::Compare(ours.planes, ffmpeg.substr(0, ours.planes.size())).byOne, 0u);
        EXPECT_EQ(ours.planes, Mpeg2decFirstPlanes("flat.mpg", 176, 144));
    }
}

} // namespace decodecoreoutside_test
