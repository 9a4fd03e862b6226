// What the user sees of the stabiliser, judged by ffmpeg: a clip cropped from one still along a shaky
// path, rendered frame by frame at full quality through the test host with the effect's defaults, has
// far less frame-to-frame motion left in its centre than the shaky clip itself.
#include "ScalmorHost.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace stabiliser_test {
namespace {

constexpr int32_t kWidth = 720, kHeight = 576, kFrames = 100;

// The mean of signalstats' YAVG over the differences of neighbouring frames, in the centre 400 x 300.
double MeanFrameDifference(const std::string& raw) {
    const std::string text = outsidetool::Run(
        "ffmpeg -v error -nostdin -threads 1 -filter_threads 1 -f rawvideo -pix_fmt argb -s 720x576 -r 25 -i "
        "'" +
        raw +
        "' -vf "
        "'crop=400:300:160:138,tblend=all_mode=difference,signalstats,metadata=print:key=lavfi.signalstats."
        "YAVG:file=-' -f null - 2>/dev/null");
    std::istringstream lines(text);
    double sum = 0;
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("lavfi.signalstats.YAVG=");
        if (at == std::string::npos) continue;
        sum += std::stod(line.substr(at + 23));
        ++count;
    }
    EXPECT_EQ(count, kFrames - 1);
    return count > 0 ? sum / count : 1e9;
}

TEST_F(ScalmorHost, AShakyClipRenderedWithTheDefaultsKeepsLittleMotion) {
    ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing";
    outsidetool::ScratchFolder folder("scalmor-shaky-");
    ASSERT_TRUE(folder.IsMade());
    const std::string still = folder.Path("still.png"), shaky = folder.Path("shaky.argb"),
                      out = folder.Path("out.argb");
    const std::string pinned = "ffmpeg -v error -nostdin -y -threads 1 -filter_threads 1 ";
    int status = 0;
    outsidetool::Run(pinned + "-f lavfi -i testsrc2=s=800x640:r=25:d=1 -frames:v 1 '" + still + "'", &status);
    ASSERT_EQ(status, 0);
    outsidetool::Run(
        pinned + "-loop 1 -r 25 -i '" + still + "' -frames:v " + std::to_string(kFrames) +
            " -vf 'crop=720:576:trunc(40+24*sin(n*0.9)+9*sin(n*2.3)):trunc(32+18*sin(n*1.3+1)+7*sin(n*2.9))'"
            " -f rawvideo -pix_fmt argb '" +
            shaky + "'",
        &status);
    ASSERT_EQ(status, 0);
    LoadWith({}, kWidth, kHeight, 1);
    std::optional<jostrum::ArgbFrames> frames = jostrum::ReadArgbFrames(shaky, kWidth, kHeight);
    ASSERT_TRUE(frames);
    ASSERT_EQ(frames->pictures.size(), size_t(kFrames));
    host_->SetFrames(std::move(*frames));
    jostrum::TestInstance& instance = Instance(); // Smoothness 80 and Max Correction 7, the defaults
    std::ofstream rendered(out, std::ios::binary);
    int unwritten = 0;
    for (int32_t frame = 0; frame < kFrames; ++frame) {
        ASSERT_EQ(instance.Render(frame, 1, 0x5A), jostrum::kErrNone) << frame;
        const std::vector<uint8_t>& pixels = instance.OutputPixels();
        rendered.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
        // The picture fills the frame (zoomed to fill): no pixel keeps the host's fill.
        for (size_t i = 0; i < pixels.size(); i += 4)
            unwritten +=
                pixels[i] == 0x5A && pixels[i + 1] == 0x5A && pixels[i + 2] == 0x5A && pixels[i + 3] == 0x5A;
    }
    EXPECT_EQ(unwritten, 0);
    rendered.close();
    const double before = MeanFrameDifference(shaky);
    const double after = MeanFrameDifference(out);
    std::printf("mean YAVG of neighbouring differences: shaky %.2f, stabilised %.2f\n", before, after);
    EXPECT_GT(before, 10.0);
    EXPECT_LE(after, 3.5);
    // And the picture is the still's: the centre of the first stabilised frame is no flat field.
    const std::string stats = outsidetool::Run(
        "ffmpeg -v error -nostdin -threads 1 -f rawvideo -pix_fmt argb -s 720x576 -i '" + out +
        "' -frames:v 1 -vf "
        "'crop=400:300:160:138,signalstats,metadata=print:key=lavfi.signalstats.YHIGH:file=-' -f null -"
        " 2>/dev/null");
    const size_t at = stats.find("YHIGH=");
    ASSERT_NE(at, std::string::npos) << stats;
    EXPECT_GT(std::stod(stats.substr(at + 6)), 150.0) << stats;
}

} // namespace
} // namespace stabiliser_test
