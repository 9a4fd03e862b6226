// Outside judges of the stills we encode: ffmpeg decodes every variant strictly, ffprobe reports the
// MPEG-2 profile, level, aspect, rate, colour and buffer, mpeg2dec writes one picture, and the decoded
// luma stays close to the source's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/transcode/tests/StillTestSupport.h"

namespace stilloutside_test {

using stilltest::StillMode;

// A picture with colour ramps and edges in every macroblock.
std::unique_ptr<WinPIPixmap> RampPicture(int32_t width, int32_t height) {
    // Blue rises from left to right and green from top to bottom. Red alternates between 20 and
    // 220 in squares of 8 pixels, which fall on the borders of the luma blocks, so its edges lie
    // inside the chroma blocks, each covering 16 x 16 pixels. The fourth byte stays 0.
    std::string bgra(size_t(width) * height * 4, '\0');
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            char* pixel = &bgra[(size_t(y) * width + x) * 4];
            pixel[0] = char((x * 255) / width);
            pixel[1] = char((y * 255) / height);
            pixel[2] = char(((x / 8 + y / 8) % 2) * 200 + 20);
        }
    return stilltest::PictureFromBgra(width, height, bgra);
}

class StillOutside : public stilltest::StillTest {
protected:
    // A missing tool fails the test here: a fatal failure in SetUp keeps the test body from
    // running.
    void SetUp() override {
        StillTest::SetUp();
        for (const char* tool : {"ffmpeg", "ffprobe", "mpeg2dec"})
            ASSERT_TRUE(outsidetool::InUsrBin(tool)) << tool << " is missing (scripts/packages.txt)";
    }
    std::string Host(const std::string& name) const { return HostOf(File(name)); }
    // ffmpeg's strict decode of the still: the whole file with error concealment off, and the stream up to
    // its sequence end code also with the bitstream checks (ffmpeg's slice decoder counts the bits of a
    // sequence end code after the last slice as slice data and so refuses its own encoder's output with
    // one appended). Both in one run; answers what ffmpeg printed and its exit status.
    std::string StrictDecode(const std::string& name, int& status) {
        // The file must hold at least the four bytes of the end code, or substr throws.
        const std::string bytes = Bytes(name);
        // The length 4 is needed because the literal begins with a zero byte, where a plain string
        // would end.
        EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\x00\x00\x01\xB7", 4));
        WriteBytes(File("body-" + name), bytes.substr(0, bytes.size() - 4));
        // Each -err_detect applies to the input that follows it, hence the two settings in one
        // command. Output goes to the null format, as only the errors matter, and 2>&1 brings them
        // into the returned text.
        std::string errors =
            outsidetool::Run("ffmpeg -nostdin -v error -xerror -err_detect crccheck+explode -i '" +
                                 Host(name) + "' -err_detect crccheck+bitstream+explode -i '" +
                                 Host("body-" + name) + "' -map 0:v -f null - -map 1:v -f null - 2>&1",
                             &status);
        return errors;
    }
};

TEST_F(StillOutside, EveryVariantDecodesStrictlyAndMpeg2ReportsItsParameters) {
    // The mode's fields are ntsc, mpeg2, width, height, wide, progressive and quality. The MPEG-1
    // rows have no aspect text; it is read only under m.mpeg2, so the null pointer is never used.
    const struct {
        StillMode mode;
        const char* aspect;
    } rows[] = {
        {{1, 1, 720, 480, 0, false, 1}, "4:3"},   {{1, 1, 720, 480, 1, true, 4}, "16:9"},
        {{0, 1, 720, 576, 1, false, 1}, "16:9"},  {{1, 1, 704, 480, 0, false, 2}, "4:3"},
        {{0, 1, 480, 576, 0, true, 1}, "4:3"},    {{1, 1, 352, 240, 0, false, 1}, "4:3"},
        {{0, 1, 352, 288, 0, true, 9}, "4:3"},    {{1, 1, 176, 112, 0, false, 1}, "4:3"},
        {{0, 1, 96, 80, 0, false, 31}, "4:3"},    {{1, 0, 352, 240, 0, false, 1}, nullptr},
        {{0, 0, 352, 288, 0, false, 3}, nullptr}, {{1, 0, 704, 480, 1, false, 1}, nullptr},
        {{0, 0, 176, 144, 0, false, 1}, nullptr}, {{1, 0, 96, 64, 0, false, 1}, nullptr},
    };
    int32_t index = 0;
    for (const auto& row : rows) {
        const StillMode& m = row.mode;
        SCOPED_TRACE(std::to_string(m.width) + "x" + std::to_string(m.height) +
                     (m.mpeg2 ? " MPEG-2" : " MPEG-1"));
        const std::string name = "v" + std::to_string(index++) + ".m2v";
        auto picture = RampPicture(m.width, m.height);
        ASSERT_EQ(Encode(m, picture.get(), name), 0);
        // Starts at -1 so that a run which sets no status cannot pass for success.
        int status = -1;
        const std::string errors = StrictDecode(name, status);
        EXPECT_EQ(status, 0) << errors;
        // Also fails when ffmpeg exits with 0 but has printed something.
        EXPECT_EQ(errors, "");
        if (m.mpeg2) {
            // These values come from the headers: profile and level from the two digits of 0x48,
            // the rate from 22500 x 400 = 9,000,000, and the buffer from 112 x 16384 = 1,835,008
            // bits.
            const std::string probe = outsidetool::Run(
                "ffprobe -v error -show_entries stream=profile,level,display_aspect_ratio,r_frame_rate,"
                "color_primaries,width,height:stream_side_data=max_bitrate,buffer_size -of default=nw=1 '" +
                Host(name) + "'");
            const std::string rate = m.ntsc ? "30000/1001" : "25/1";
            // The newline at the end of each text makes the value match in full; without it,
            // width=72 would be found in width=720.
            for (const std::string& line :
                 {std::string("profile=Main\n"), std::string("level=8\n"),
                  std::string("display_aspect_ratio=") + row.aspect + "\n", "r_frame_rate=" + rate + "\n",
                  std::string("color_primaries=smpte170m\n"), std::string("max_bitrate=9000000\n"),
                  std::string("buffer_size=1835008\n"), "width=" + std::to_string(m.width) + "\n",
                  "height=" + std::to_string(m.height) + "\n"})
                EXPECT_NE(probe.find(line), std::string::npos) << line << probe;
        }
        // mpeg2dec writes exactly one picture.
        const std::filesystem::path out = Host("") + "pgm" + std::to_string(index);
        // index has already moved on, so v0.m2v goes with folder pgm1. A folder for each row keeps
        // the pictures of other rows out of the count.
        std::filesystem::create_directories(out);
        // mpeg2dec writes its pictures into the current folder, hence the cd.
        outsidetool::Run("cd '" + out.string() + "' && mpeg2dec -o pgm '" + Host(name) + "' >/dev/null 2>&1",
                         &status);
        EXPECT_EQ(status, 0);
        int32_t pictures = 0;
        for (const auto& entry : std::filesystem::directory_iterator(out))
            pictures += entry.path().extension() == ".pgm";
        EXPECT_EQ(pictures, 1);
    }
}

// PSNR in dB of the decoded luma against the Y the encoder derives from the source.
double LumaPsnr(const std::string& bgra, const std::string& decodedYuv, int32_t width, int32_t height) {
    // Applies the encoder's own luma formula to the source, so the result measures the loss by
    // coding and not that of the colour conversion. In yuv420p the luma plane comes first, so
    // index i fits both pictures.
    double squared = 0;
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        const double y = 0.299 * uint8_t(bgra[4 * i + 2]) + 0.587 * uint8_t(bgra[4 * i + 1]) +
                         0.114 * uint8_t(bgra[4 * i]);
        const int32_t own = int32_t(y * 219.0 / 256.0 + 16.5);
        const double difference = own - uint8_t(decodedYuv[i]);
        squared += difference * difference;
    }
    const double mse = squared / (double(width) * height);
    // Equal pictures would divide by zero and get 99 instead. A mean squared error of 1 gives 48.1
    // dB; the limits of 40 and 28 dB used below stand for errors of about 6.5 and 103.
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

TEST_F(StillOutside, DecodedLumaOfATestPictureFallsWithQualityAndSize) {
    const std::string bgra = outsidetool::Run(
        "ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=720x480 -frames:v 1 -pix_fmt bgra -f rawvideo -");
    // Stops here if ffmpeg gave no full picture; the code below indexes the bytes without
    // checking.
    ASSERT_EQ(bgra.size(), size_t(720) * 480 * 4);
    auto picture = stilltest::PictureFromBgra(720, 480, bgra);
    // Both start values lie beyond any real result, 1000 being above the 99 for equal pictures, so
    // the first round passes its comparisons.
    double lastPsnr = 1000;
    size_t lastSize = SIZE_MAX;
    for (const int8_t quality : {int8_t(1), int8_t(8), int8_t(31)}) {
        StillMode mode;
        mode.quality = quality;
        const std::string name = "t" + std::to_string(quality) + ".m2v";
        ASSERT_EQ(Encode(mode, picture.get(), name), 0);
        const std::string yuv = outsidetool::Run("ffmpeg -nostdin -v error -i '" + Host(name) +
                                                 "' -f rawvideo -pix_fmt yuv420p -");
        ASSERT_EQ(yuv.size(), size_t(720) * 480 * 3 / 2);
        const double psnr = LumaPsnr(bgra, yuv, 720, 480);
        const size_t size = Bytes(name).size();
        if (quality == 1) {
            EXPECT_GE(psnr, 40.0);
        }
        if (quality == 31) {
            EXPECT_GE(psnr, 28.0);
        }
        // Each coarser quality must be strictly worse and strictly smaller than the one before, so
        // the qualities have to stay in rising order. The cast prints the number, as an int8_t
        // would print as a character.
        EXPECT_LT(psnr, lastPsnr) << int(quality);
        EXPECT_LT(size, lastSize) << int(quality);
        lastPsnr = psnr;
        lastSize = size;
    }
}

TEST_F(StillOutside, NoiseAtQualityOneExceedsTheStillBudget) {
    auto noise = stilltest::NoisePicture(720, 480, 3);
    ASSERT_EQ(Encode(StillMode(), noise.get(), "n.m2v"), 0);
    // 229,376 bytes are the 1,835,008 bits of the buffer declared in the sequence header. Encode
    // still answers 0 and keeps to the quality asked for, so a caller with a size limit has to
    // check the size itself.
    EXPECT_GT(Bytes("n.m2v").size(), 229376u);
    int status = -1;
    const std::string errors = StrictDecode("n.m2v", status);
    // Only the exit status counts here: a still larger than its buffer must decode, but ffmpeg's
    // text is shown and not required to be empty.
    EXPECT_EQ(status, 0) << errors;
}

} // namespace stilloutside_test
