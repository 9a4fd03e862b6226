// Tests of the stabiliser engine over a frame source of the test's own: settings and frame counts,
// frame ids, the smoothing window, pair motions of identical frames, the pair cache across renders
// through the stored state, and the zoom of a correction.
#include "video/stabiliser/StabiliserEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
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

} // namespace
} // namespace stabiliser
