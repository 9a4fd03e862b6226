// Tests of the stabiliser engine over a frame source of the test's own: settings and frame counts,
// frame ids, the smoothing window, pair motions of identical frames, the pair cache across renders
// through the stored state, and the zoom of a correction.
#include "video/stabiliser/StabiliserEngine.h"

#include "dvd/platform/base/system/tests/OutsideTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

namespace stabiliser {
namespace {

// Every frame the same textured picture (so every pair is the identity), the state in memory.
class StillSource : public StabiliserFrameSource {
public:
    StillSource(int32_t width, int32_t height, int32_t frames)
        : width_(width), height_(height), frames_(frames) {
        std::mt19937 random(7);
        std::vector<uint8_t> grey(size_t(width / 4 + 1) * (height / 4 + 1));
        for (uint8_t& v : grey) v = uint8_t(random());
        pixels_.resize(size_t(width) * height * 4);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const uint8_t v = grey[size_t(y / 4) * (width / 4 + 1) + size_t(x / 4)];
                uint8_t* p = &pixels_[(size_t(y) * width + x) * 4];
                p[0] = 255, p[1] = v, p[2] = uint8_t(255 - v), p[3] = uint8_t(v / 2);
            }
    }
    StabiliserFrameRange FrameRange() override { return {0, frames_ - 1, current, 2}; }
    StabiliserVideoDescription VideoDescription() override {
        StabiliserVideoDescription video;
        video.width = width_;
        video.height = height_;
        video.field_selection = 2;
        video.pixel_aspect = 1.0f;
        return video;
    }
    zkl_image_handle GetFrame(int32_t, int32_t) override {
        ++reads;
        zkl_image_handle image;
        image.width = width_;
        image.height = height_;
        image.stride = width_ * 4;
        image.bpp = 32;
        image.packing = zkl_packing_argb;
        image.data = pixels_.data();
        return image;
    }
    bool Progress(int32_t, int32_t) override { return false; }
    uint8_t* BeginState(size_t size) override {
        if (size > state_.size()) return nullptr;
        stored_ = true;
        return state_.data();
    }
    const uint8_t* StoredState() override { return stored_ ? state_.data() : nullptr; }
    size_t StateCapacity() override { return state_.size(); }

    int32_t current = 0;
    int reads = 0;

private:
    int32_t width_, height_, frames_;
    std::vector<uint8_t> pixels_;
    std::vector<uint8_t> state_ = std::vector<uint8_t>(StateSize(1000));
    bool stored_ = false;
};

StabiliserSettings SettingsFor(StillSource& source, float smoothness) {
    StabiliserSettings settings;
    settings.smoothness = smoothness;
    settings.maxCrop = 0.07f;
    settings.video = source.VideoDescription();
    settings.range = source.FrameRange();
    return settings;
}

TEST(StabiliserEngineSettings, RefusedSettingsKeepTheOldOnesAndFramesAreCounted) {
    StillSource source(64, 48, 5000);
    StabiliserEngine engine(source);
    StabiliserSettings settings = SettingsFor(source, 0.5f);
    EXPECT_EQ(engine.configure(settings), 0);
    EXPECT_EQ(engine.FrameCount(), 1000);
    for (const auto& [smoothness, crop] : {std::pair{1.5f, 0.1f}, std::pair{0.5f, 0.6f},
                                           std::pair{std::numeric_limits<float>::quiet_NaN(), 0.1f}}) {
        StabiliserSettings bad = settings;
        bad.smoothness = smoothness;
        bad.maxCrop = crop;
        bad.range.last = 9;
        EXPECT_EQ(engine.configure(bad), 3);
        EXPECT_EQ(engine.FrameCount(), 1000);
    }
    // Progressive ids: frame + 100000.
    EXPECT_EQ(engine.FrameId(0, 2), 100000);
    EXPECT_EQ(engine.DecodeId(100007), (std::pair<int32_t, int32_t>{7, 2}));
}

TEST(StabiliserEngineSettings, TheHalfWindowFollowsTheSmoothness) {
    StillSource source(64, 48, 300);
    StabiliserEngine engine(source);
    struct Row {
        int smoothness;
        int32_t frames, fields;
    };
    // The effect's mapping: x 0.005 for whole frames, x 0.01 in field mode (its source is never interlaced).
    for (const Row& row : {Row{1, 1, 1}, Row{50, 13, 26}, Row{80, 21, 41}, Row{100, 26, 50}}) {
        ASSERT_EQ(engine.configure(SettingsFor(source, float(row.smoothness) * 0.005f)), 0);
        EXPECT_EQ(engine.HalfWindow(), row.frames) << row.smoothness;
        ASSERT_EQ(engine.configure(SettingsFor(source, float(row.smoothness) * 0.01f)), 0);
        EXPECT_EQ(engine.HalfWindow(), row.fields) << row.smoothness;
    }
    ASSERT_EQ(engine.configure(SettingsFor(source, 0.0f)), 0);
    EXPECT_EQ(engine.HalfWindow(), 0);
}

TEST(StabiliserEngineCorrection, NoSmoothingReadsNothing) {
    StillSource source(96, 64, 30);
    StabiliserEngine engine(source);
    engine.configure(SettingsFor(source, 0.0f));
    zkl_transform correction;
    EXPECT_EQ(engine.computeCorrection(correction), 0);
    EXPECT_EQ(source.reads, 0);
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 3; ++c) EXPECT_EQ(correction(r, c), r == c ? 1.0 : 0.0);
}

TEST(StabiliserEngineCorrection, IdenticalFramesGiveTheZoomAloneAndTheNextRenderReusesThePairs) {
    StillSource source(96, 64, 30);
    source.current = 10;
    {
        StabiliserEngine engine(source);
        engine.configure(SettingsFor(source, 0.25f));
        zkl_transform correction;
        ASSERT_EQ(engine.computeCorrection(correction), 0);
        // Identity motions: the correction is the zoom to fill about the frame's centre, 1 / 0.86.
        EXPECT_NEAR(correction(0, 0), 1 / 0.86, 1e-5);
        EXPECT_NEAR(correction(1, 1), 1 / 0.86, 1e-5);
        EXPECT_NEAR(correction(0, 1), 0, 1e-6);
        EXPECT_NEAR(correction(0, 0) * 48 + correction(0, 2), 48, 1e-3); // the centre stays
        EXPECT_NEAR(correction(1, 1) * 32 + correction(1, 2), 32, 1e-3);
        EXPECT_GT(source.reads, 0);
    }
    // The next frame's render reloads the stored pairs: it tracks only the one new pair (two frames).
    source.current = 11;
    source.reads = 0;
    StabiliserEngine next(source);
    next.configure(SettingsFor(source, 0.25f));
    zkl_transform correction;
    ASSERT_EQ(next.computeCorrection(correction), 0);
    EXPECT_LE(source.reads, 2);
    std::ostringstream text;
    next.writeReport(text);
    EXPECT_NE(text.str().find("  2 frames were processed, 0 of which exercised the cropping constraint"),
              std::string::npos)
        << text.str();
    EXPECT_NE(text.str().find("  there were no tracking failures"), std::string::npos) << text.str();
}

// Frames cropped at integer offsets from one still made by ffmpeg (the still's ARGB pixels).
class CroppedSource : public StillSource {
public:
    CroppedSource(std::vector<uint8_t> still, int32_t stillWidth,
                  std::vector<std::pair<int32_t, int32_t>> offsets)
        : StillSource(720, 576, int32_t(offsets.size())), still_(std::move(still)), stillWidth_(stillWidth),
          offsets_(std::move(offsets)), crop_(size_t(720) * 576 * 4) {}
    zkl_image_handle GetFrame(int32_t frame, int32_t field) override {
        zkl_image_handle image = StillSource::GetFrame(frame, field);
        const auto [ox, oy] = offsets_[size_t(frame)];
        for (int32_t y = 0; y < 576; ++y)
            std::memcpy(&crop_[size_t(y) * 720 * 4], &still_[(size_t(y + oy) * stillWidth_ + ox) * 4],
                        720 * 4);
        image.data = crop_.data();
        return image;
    }

private:
    std::vector<uint8_t> still_;
    int32_t stillWidth_;
    std::vector<std::pair<int32_t, int32_t>> offsets_;
    std::vector<uint8_t> crop_;
};

TEST(StabiliserEngineMotion, FramesCroppedAtKnownOffsetsGiveThoseSteps) {
    outsidetool::ScratchFolder folder("stabiliser-still-");
    ASSERT_TRUE(folder.IsMade());
    const std::string still = folder.Path("still.argb");
    int status = 0;
    outsidetool::Run(
        "ffmpeg -v error -nostdin -y -threads 1 -filter_threads 1 -f lavfi -i testsrc2=s=800x640:r=25:d=1 "
        "-frames:v 1 -f rawvideo -pix_fmt argb '" +
            still + "'",
        &status);
    ASSERT_EQ(status, 0);
    std::ifstream file(still, std::ios::binary);
    std::vector<uint8_t> pixels((std::istreambuf_iterator<char>(file)), {});
    ASSERT_EQ(pixels.size(), size_t(800) * 640 * 4);
    const std::vector<std::pair<int32_t, int32_t>> offsets{{40, 32}, {46, 35}, {37, 30}, {44, 41}, {40, 32}};
    CroppedSource source(pixels, 800, offsets);
    source.current = 2;
    StabiliserEngine engine(source);
    ASSERT_EQ(engine.configure(SettingsFor(source, 0.25f)), 0); // a window over every frame
    zkl_transform correction;
    ASSERT_EQ(engine.computeCorrection(correction), 0);
    // The pair motions as the engine stored them: the offset steps, negated, in units of the width.
    vsl_b_istream is(source.StoredState(), StateSize(size_t(engine.FrameCount())));
    StabiliserReport report;
    ASSERT_TRUE(ReadReport(is, report));
    EXPECT_TRUE(report.failures.empty());
    for (size_t k = 0; k + 1 < offsets.size(); ++k) {
        const PairMotion* motion = report.pairs.Get(int32_t(100000 + k));
        ASSERT_NE(motion, nullptr) << k;
        const double dx = offsets[k + 1].first - offsets[k].first,
                     dy = offsets[k + 1].second - offsets[k].second;
        EXPECT_NEAR((*motion)[2] * 720, -dx, 0.2) << "pair " << k;
        EXPECT_NEAR((*motion)[3] * 720, -dy, 0.2) << "pair " << k;
        EXPECT_NEAR((*motion)[0], 1.0, 0.002) << "pair " << k;
        EXPECT_NEAR((*motion)[1], 0.0, 0.002) << "pair " << k;
    }
}

} // namespace
} // namespace stabiliser
