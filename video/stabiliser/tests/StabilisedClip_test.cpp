// What the user sees of the stabiliser, judged by ffmpeg: a clip cropped from one still along a shaky
// path, rendered frame by frame at full quality through the test host with the effect's defaults, has
// far less frame-to-frame motion left in its centre than the shaky clip itself; and clips shaken by a
// known random walk at 640 x 480 up to 3840 x 2160 keep no more motion after the effect than after
// vid.stab (ffmpeg's vidstabdetect and vidstabtransform) with the same smoothing window and zoom.
#include "ScalmorHost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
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

// How much more red and blue than green an ARGB pixel holds, above the noise of colour conversions.
int32_t Magenta(const uint8_t* pixel) {
    return std::min(pixel[1], pixel[3]) - pixel[2] - 8;
}

// The centre of the magenta marker in an ARGB picture whose other pixels have no colour: the mean
// position weighted by Magenta, over the pixels near those a grid of every fourth pixel finds marked
// (the marker is far wider than four pixels). Nothing when no pixel holds the marker.
std::optional<std::pair<double, double>> MarkerCentre(const uint8_t* pixels, int32_t width, int32_t height) {
    constexpr int32_t kGrid = 4;
    int32_t left = width, right = -1, top = height, bottom = -1;
    for (int32_t y = 0; y < height; y += kGrid)
        for (int32_t x = 0; x < width; x += kGrid)
            if (Magenta(pixels + (size_t(y) * width + x) * 4) > 0) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0) return std::nullopt;
    double sum = 0, sx = 0, sy = 0;
    for (int32_t y = std::max(top - 2 * kGrid, 0); y < std::min(bottom + 2 * kGrid, height); ++y)
        for (int32_t x = std::max(left - 2 * kGrid, 0); x < std::min(right + 2 * kGrid, width); ++x) {
            const int32_t weight = Magenta(pixels + (size_t(y) * width + x) * 4);
            if (weight <= 0) continue;
            sum += weight;
            sx += weight * x;
            sy += weight * y;
        }
    return std::pair{sx / sum, sy / sum};
}

// The mean distance the marker moves from one picture to the next, in output pixels.
double MeanMarkerStep(const std::vector<std::pair<double, double>>& centres) {
    double total = 0;
    for (size_t k = 1; k < centres.size(); ++k)
        total +=
            std::hypot(centres[k].first - centres[k - 1].first, centres[k].second - centres[k - 1].second);
    return centres.size() > 1 ? total / double(centres.size() - 1) : 0;
}

// The path of a camera shaken by a seeded random walk: integer steps of up to `step` pixels each way,
// held within 0 .. 2 x margin.
std::vector<std::pair<int32_t, int32_t>> RandomWalk(int32_t frames, int32_t step, int32_t margin,
                                                    uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int32_t> move(-step, step);
    std::vector<std::pair<int32_t, int32_t>> path{{margin, margin}};
    while (int32_t(path.size()) < frames) {
        const auto [x, y] = path.back();
        path.emplace_back(std::clamp(x + move(random), 0, 2 * margin),
                          std::clamp(y + move(random), 0, 2 * margin));
    }
    return path;
}

// A clip size and its length.
struct WalkClip {
    int32_t width, height, frames;
};

class ScalmorAgainstVidstab : public ScalmorHost, public ::testing::WithParamInterface<WalkClip> {};

TEST_P(ScalmorAgainstVidstab, ARandomWalkKeepsNoMoreMotionThanVidstabLeaves) {
    ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing";
    const WalkClip size = GetParam();
    // A grey fractal with a magenta square at its centre, a margin of a sixteenth of the width
    // around the frame; the camera moves by up to a 160th of the width per frame.
    const int32_t margin = size.width / 16, box = size.width / 20;
    const int32_t stillWidth = size.width + 2 * margin, stillHeight = size.height + 2 * margin;
    const std::optional<jostrum::ArgbFrames> still =
        LavfiStill("mandelbrot", stillWidth, stillHeight,
                   "format=gray,format=rgb24,drawbox=x=" + std::to_string((stillWidth - box) / 2) +
                       ":y=" + std::to_string((stillHeight - box) / 2) + ":w=" + std::to_string(box) +
                       ":h=" + std::to_string(box) + ":color=magenta:t=fill");
    ASSERT_TRUE(still);
    jostrum::ArgbFrames shaky =
        CutFrames(*still, size.width, size.height,
                  RandomWalk(size.frames, size.width / 160, margin, uint32_t(size.width)));
    outsidetool::ScratchFolder folder("scalmor-walk-");
    ASSERT_TRUE(folder.IsMade());
    const std::string shakyPath = folder.Path("shaky.argb"), vidstabPath = folder.Path("vidstab.argb"),
                      transforms = folder.Path("walk.trf");
    std::vector<std::pair<double, double>> before, ours, theirs;
    {
        std::ofstream file(shakyPath, std::ios::binary);
        for (const std::vector<uint8_t>& picture : shaky.pictures) {
            file.write(reinterpret_cast<const char*>(picture.data()), std::streamsize(picture.size()));
            const auto centre = MarkerCentre(picture.data(), size.width, size.height);
            ASSERT_TRUE(centre);
            before.push_back(*centre);
        }
    }
    // The effect with its defaults: Smoothness 80 (a half-window of 21 frames), Max Correction 7
    // (zoomed to fill by 1 / 0.86).
    LoadWith({}, size.width, size.height, 1);
    host_->SetFrames(std::move(shaky));
    jostrum::TestInstance& instance = Instance();
    for (int32_t frame = 0; frame < size.frames; ++frame) {
        ASSERT_EQ(instance.Render(frame, 1, 0x5A), jostrum::kErrNone) << frame;
        const auto centre = MarkerCentre(instance.OutputPixels().data(), size.width, size.height);
        ASSERT_TRUE(centre) << frame;
        ours.push_back(*centre);
    }
    Release(); // the frames' memory
    // vid.stab on the same clip in yuv420p: smoothing 21 (43 frames), zoom 16.3 %, bilinear.
    const std::string input = "ffmpeg -v error -nostdin -y -threads 1 -filter_threads 1 -f rawvideo "
                              "-pix_fmt argb -s " +
                              std::to_string(size.width) + "x" + std::to_string(size.height) + " -r 25 -i '" +
                              shakyPath + "' ";
    int status = 0;
    outsidetool::Run("OMP_NUM_THREADS=1 " + input + "-vf 'format=yuv420p,vidstabdetect=result=" + transforms +
                         "' -f null - 2>&1",
                     &status);
    ASSERT_EQ(status, 0);
    outsidetool::Run("OMP_NUM_THREADS=1 " + input +
                         "-vf 'format=yuv420p,vidstabtransform=input=" + transforms +
                         ":smoothing=21:optzoom=0:zoom=16.3:interpol=bilinear' -f rawvideo -pix_fmt argb '" +
                         vidstabPath + "' 2>&1",
                     &status);
    ASSERT_EQ(status, 0);
    const std::optional<jostrum::ArgbFrames> stabilised =
        jostrum::ReadArgbFrames(vidstabPath, size.width, size.height);
    ASSERT_TRUE(stabilised);
    ASSERT_EQ(stabilised->pictures.size(), size_t(size.frames));
    for (const std::vector<uint8_t>& picture : stabilised->pictures) {
        const auto centre = MarkerCentre(picture.data(), size.width, size.height);
        ASSERT_TRUE(centre);
        theirs.push_back(*centre);
    }
    const double shaken = MeanMarkerStep(before), left = MeanMarkerStep(ours),
                 vidstab = MeanMarkerStep(theirs);
    std::printf("%dx%d, %d frames: mean marker step shaken %.2f px, stabilised %.2f px, vid.stab %.2f px\n",
                size.width, size.height, size.frames, shaken, left, vidstab);
    EXPECT_LT(left, shaken / 2);
    EXPECT_LE(left, vidstab);
}

// Fewer frames for the larger sizes (the window of 43 frames then spans the whole clip for both).
INSTANTIATE_TEST_SUITE_P(EverySize, ScalmorAgainstVidstab,
                         ::testing::Values(WalkClip{640, 480, 40}, WalkClip{1920, 1080, 20},
                                           WalkClip{2560, 1440, 12}, WalkClip{3840, 2160, 8}),
                         [](const ::testing::TestParamInfo<WalkClip>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

} // namespace
} // namespace stabiliser_test
