// Tests of the stabiliser engine over a frame source of the test's own: settings and frame counts,
// frame ids, the smoothing window, pair motions of identical frames, the pair cache across renders
// through the stored state, the zoom of a correction, the cut rules of the smoothing window, the
// bisection of a correction that would reveal the frame's edge, and cuts found at a scene change.
#include "video/stabiliser/StabiliserEngine.h"

#include "base/StreamRest.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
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
    // The current frame as a host hands it with the render: no read counted.
    zkl_image_handle CurrentFrame() override {
        const int counted = reads;
        const zkl_image_handle image = GetFrame(current, 2);
        reads = counted;
        return image;
    }
    // Records what it hears; answers "stop" from the call numbered stopAt (counting from 1) on.
    bool Progress(int32_t done, int32_t total) override {
        progress.emplace_back(done, total);
        return stopAt > 0 && int32_t(progress.size()) >= stopAt;
    }
    uint8_t* BeginState(size_t size) override {
        if (size > state_.size()) return nullptr;
        stored_ = true;
        return state_.data();
    }
    const uint8_t* StoredState() override { return stored_ ? state_.data() : nullptr; }
    size_t StateCapacity() override { return state_.size(); }
    // The storage as another source left it (another clip in the same effect instance).
    void TakeStateOf(const StillSource& other) {
        state_ = other.state_;
        stored_ = other.stored_;
    }

    int32_t current = 0;
    int reads = 0;
    std::vector<std::pair<int32_t, int32_t>> progress;
    int32_t stopAt = 0;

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

// A stored state holding the pair motion of every pair of the clip (one per pair from frame 0) and a
// cut list, as an earlier render would have left it, with what edit does to the report before it is
// written.
void StoreMotions(StillSource& source, StabiliserEngine& engine, const std::vector<PairMotion>& motions,
                  const std::vector<int32_t>& cuts, const std::function<void(StabiliserReport&)>& edit = {}) {
    StabiliserReport report;
    report.clip = engine.ClipIdentity();
    source.reads = 0;
    report.fresh = false;
    report.video = source.VideoDescription();
    report.pairs.SetCapacity(size_t(engine.FrameCount()));
    for (size_t i = 0; i < motions.size(); ++i) report.pairs.Insert(kFrameIdBase + int32_t(i), motions[i]);
    for (const int32_t cut : cuts) report.cuts.push_back(kFrameIdBase + cut);
    if (edit) edit(report);
    const size_t size = StateSize(size_t(engine.FrameCount()));
    uint8_t* state = source.BeginState(size);
    ASSERT_NE(state, nullptr);
    vsl_b_ostream os(state, size);
    WriteReport(os, report);
}

// The same with pure x translations, one step per pair.
void StoreTranslations(StillSource& source, StabiliserEngine& engine, const std::vector<float>& steps,
                       const std::vector<int32_t>& cuts) {
    std::vector<PairMotion> motions;
    for (const float step : steps) motions.push_back({1, 0, step, 0});
    StoreMotions(source, engine, motions, cuts);
}

// The x translation (normalised units) of the correction that Gaussian smoothing of a translating
// path over frames p..q about frame c gives: the weighted mean path position less the current one.
double SmoothedShift(const std::vector<float>& steps, int32_t p, int32_t q, int32_t c, double sigma) {
    double position = 0, current = 0, weighted = 0, total = 0;
    for (int32_t frame = p; frame <= q; ++frame) {
        if (frame > p) position += steps[size_t(frame - 1)];
        const double w = std::exp(-double(frame - c) * (frame - c) / (2 * sigma * sigma));
        weighted += w * position;
        total += w;
        if (frame == c) current = position;
    }
    return weighted / total - current;
}

// How far the correction moves the frame's centre, in pixels.
double CentreShift(const zkl_transform& correction, double width, double height) {
    return correction(0, 0) * width / 2 + correction(0, 1) * height / 2 + correction(0, 2) - width / 2;
}

TEST(StabiliserEngineCorrection, CutsShortenTheWindowByTheirRules) {
    // 30 frames, current frame 10, half-window 13: the window runs over frames 0..23. One pair moves
    // the camera; a cut keeps the smoothing from reaching across it, so the correction shows whether the
    // moving pair lies inside the cut window [p, q].
    struct Row {
        const char* name;
        std::vector<int32_t> cuts; // frame numbers, in list order
        int32_t movingPair;
        int32_t p, q; // the window the rules leave
    };
    const Row rows[] = {
        {"no cut", {}, 3, 0, 23},
        {"a cut before the current frame starts the window after it", {3}, 3, 4, 23},
        {"the pair after that cut stays in", {3}, 4, 4, 23},
        {"a cut at the window's start leaves the start in place", {0}, 0, 0, 23},
        {"a cut just before the current frame", {9}, 9, 10, 23},
        {"a cut at the current frame ends the window there", {10}, 9, 0, 10},
        {"the pair of a cut at the current frame is out", {10}, 10, 0, 10},
        {"a cut after the current frame ends the window at it", {12}, 11, 0, 12},
        {"a cut past the window's end changes nothing", {25}, 22, 0, 23},
        {"cuts apply in list order: 3 then 4", {3, 4}, 4, 4, 23},
        {"cuts apply in list order: 4 then 3", {4, 3}, 4, 5, 23},
        {"a cut on each side", {2, 15}, 14, 3, 15},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StillSource source(96, 64, 30);
        source.current = 10;
        StabiliserEngine engine(source);
        ASSERT_EQ(engine.configure(SettingsFor(source, 0.25f)), 0);
        ASSERT_EQ(engine.HalfWindow(), 13);
        std::vector<float> steps(29, 0.0f);
        steps[size_t(row.movingPair)] = 0.04f;
        StoreTranslations(source, engine, steps, row.cuts);
        zkl_transform correction;
        ASSERT_EQ(engine.computeCorrection(correction), 0);
        EXPECT_EQ(source.reads, 0); // every pair came from the stored state
        const double expected =
            SmoothedShift(steps, row.p, row.q, 10, engine.Sigma()) / 0.86 * 96; // zoom, normalised to pixels
        EXPECT_NEAR(CentreShift(correction, 96, 64), expected, 1e-6);
        // The rule's window differs from its neighbours in what the shift shows.
        const bool inside = row.movingPair >= row.p && row.movingPair < row.q;
        EXPECT_EQ(std::abs(expected) > 1e-4, inside);
    }
}

TEST(StabiliserEngineCorrection, ACorrectionRevealingTheEdgeIsBisectedSixTimesTowardTheIdentity) {
    // The camera jumps right just before the current frame: the smoothed path lags it by `lag` of the
    // jump, more than the 0.07 crop allows. Bisecting between the identity and that correction six times
    // keeps the largest multiple of 1/64 of it that stays within the crop: with the allowed share r of
    // the correction 0.5 + 1/32 + 1/64 + 1/128 + 1/512, that is 35/64 (five steps would give 17/32,
    // seven 71/128).
    StillSource source(96, 64, 30);
    source.current = 10;
    const double maxCrop = 0.07;
    std::vector<float> unit(29, 0.0f);
    unit[9] = 1.0f;
    StabiliserEngine probe(source);
    ASSERT_EQ(probe.configure(SettingsFor(source, 0.25f)), 0);
    const double lag = -SmoothedShift(unit, 0, 23, 10, probe.Sigma());
    const double share = 0.5 + 1.0 / 32 + 1.0 / 64 + 1.0 / 128 + 1.0 / 512;
    std::vector<float> steps(29, 0.0f);
    steps[9] = float(float(maxCrop) / share / lag);
    const double unconstrained = SmoothedShift(steps, 0, 23, 10, probe.Sigma());
    ASSERT_NEAR(-unconstrained * share, maxCrop, 1e-6);

    for (int32_t render = 1; render <= 3; ++render) {
        StabiliserEngine engine(source);
        ASSERT_EQ(engine.configure(SettingsFor(source, 0.25f)), 0);
        if (render == 1) StoreTranslations(source, engine, steps, {});
        zkl_transform correction;
        ASSERT_EQ(engine.computeCorrection(correction), 0);
        EXPECT_NEAR(CentreShift(correction, 96, 64), unconstrained * 35 / 64 / 0.86 * 96, 1e-5) << render;
        EXPECT_NEAR(correction(0, 0), 1 / 0.86, 1e-9); // no scale or turn comes in
        EXPECT_NEAR(correction(0, 1), 0, 1e-9);
        // One more frame counted as constrained per render.
        vsl_b_istream is(source.StoredState(), StateSize(size_t(engine.FrameCount())));
        StabiliserReport report;
        ASSERT_TRUE(ReadReport(is, report));
        EXPECT_EQ(report.cropConstraintCount, render);
        EXPECT_EQ(report.framesProcessed, render);
    }
}

TEST(StabiliserEngineCorrection, StoredValuesNoAnalysisGivesAreAnalysedAgain) {
    // Every frame alike: each pair is the identity, and so is the path, whatever the state claimed.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Row {
        const char* name;
        PairMotion motion;
    };
    const Row rows[] = {{"not a number", {nan, 0, 0, 0}},
                        {"an infinite translation", {1, 0, inf, 0}},
                        {"no scale", {0, 0, 0, 0}},
                        {"a huge scale", {1e20f, 0, 0, 0}},
                        {"a million widths across", {1, 0, 0, 1e6f}},
                        {"a scale of three", {3, 0, 0, 0}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StillSource source(96, 64, 30);
        source.current = 10;
        StabiliserEngine engine(source);
        ASSERT_EQ(engine.configure(SettingsFor(source, 0.25f)), 0);
        std::vector<PairMotion> motions(29, PairMotion{1, 0, 0, 0});
        motions[9] = row.motion;
        // Counters at their largest go no further.
        StoreMotions(source, engine, motions, {}, [](StabiliserReport& report) {
            report.framesProcessed = std::numeric_limits<int32_t>::max();
            report.processingTime = std::numeric_limits<int32_t>::max();
        });
        zkl_transform correction;
        ASSERT_EQ(engine.computeCorrection(correction), 0);
        EXPECT_NEAR(correction(0, 0), 1 / 0.86, 1e-5);
        EXPECT_NEAR(correction(0, 1), 0, 1e-6);
        EXPECT_NEAR(CentreShift(correction, 96, 64), 0, 1e-3);
        EXPECT_EQ(source.reads, 2); // the one pair dropped, tracked again
        vsl_b_istream is(source.StoredState(), StateSize(size_t(engine.FrameCount())));
        StabiliserReport report;
        ASSERT_TRUE(ReadReport(is, report));
        const PairMotion* again = report.pairs.Get(kFrameIdBase + 9);
        ASSERT_NE(again, nullptr);
        EXPECT_NEAR((*again)[0], 1, 1e-4);
        EXPECT_NEAR((*again)[2], 0, 1e-4);
        EXPECT_TRUE(report.failures.empty());
        EXPECT_EQ(report.framesProcessed, std::numeric_limits<int32_t>::max());
    }
}

// The still picture, but the frames of `missing` come without pixels (a checkout the host refused).
class MissingFramesSource : public StillSource {
public:
    using StillSource::StillSource;
    zkl_image_handle GetFrame(int32_t frame, int32_t field) override {
        zkl_image_handle image = StillSource::GetFrame(frame, field);
        return missing.count(frame) != 0 ? zkl_image_handle{} : image;
    }
    std::set<int32_t> missing;
};

TEST(StabiliserEngineCorrection, AMissingFrameIsNeitherTheGeometryNorAFailureKept) {
    // The first frame the window tracks is missing in the first render and there in the second.
    MissingFramesSource source(96, 64, 30);
    source.current = 10;
    source.missing = {0};
    const auto stored = [&](const StabiliserEngine& engine) {
        vsl_b_istream is(source.StoredState(), StateSize(size_t(engine.FrameCount())));
        StabiliserReport report;
        EXPECT_TRUE(ReadReport(is, report));
        return report;
    };
    {
        StabiliserEngine engine(source);
        ASSERT_EQ(engine.configure(SettingsFor(source, 0.25f)), 0);
        zkl_transform correction;
        ASSERT_EQ(engine.computeCorrection(correction), 0);
        EXPECT_EQ(engine.Geometry().level_x, 0); // from a 96 x 64 frame, not from the missing one
        EXPECT_NEAR(engine.Geometry().height_ratio, 64.0 / 96.0, 1e-6);
        EXPECT_NEAR(correction(0, 0), 1 / 0.86, 1e-5);
        StabiliserReport report = stored(engine);
        EXPECT_TRUE(report.failures.empty());
        EXPECT_FALSE(report.pairs.Contains(kFrameIdBase));
        EXPECT_TRUE(report.pairs.Contains(kFrameIdBase + 1));
    }
    source.missing.clear();
    source.reads = 0;
    StabiliserEngine engine(source);
    ASSERT_EQ(engine.configure(SettingsFor(source, 0.25f)), 0);
    zkl_transform correction;
    ASSERT_EQ(engine.computeCorrection(correction), 0);
    EXPECT_EQ(source.reads, 2); // the pair of frames 0 and 1, tracked now
    StabiliserReport report = stored(engine);
    EXPECT_TRUE(report.failures.empty());
    ASSERT_TRUE(report.pairs.Contains(kFrameIdBase));
    EXPECT_NEAR((*report.pairs.Get(kFrameIdBase))[0], 1, 1e-4);
}

TEST(StabiliserEngineCorrection, TheAnalysisReportsProgressAndStopsWhenAskedKeepingWhatItDid) {
    // Current frame 10, half-window 13: the window's 23 pairs, none stored yet.
    StillSource source(96, 64, 30);
    source.current = 10;
    source.stopAt = 6;
    {
        StabiliserEngine engine(source);
        ASSERT_EQ(engine.configure(SettingsFor(source, 0.25f)), 0);
        zkl_transform correction;
        correction.set_identity();
        EXPECT_THROW(engine.computeCorrection(correction), StabiliserAborted);
        EXPECT_EQ(correction(0, 0), 1.0); // no correction given
    }
    const std::vector<std::pair<int32_t, int32_t>> firstSix{{0, 23}, {1, 23}, {2, 23},
                                                            {3, 23}, {4, 23}, {5, 23}};
    EXPECT_EQ(source.progress, firstSix);
    // The five pairs tracked before the stop were saved: the next correction tracks the other 18 and
    // says so from pair 5 on, then that it is done.
    vsl_b_istream is(source.StoredState(), StateSize(30));
    StabiliserReport report;
    ASSERT_TRUE(ReadReport(is, report));
    EXPECT_EQ(report.pairs.Count(), 5u);
    source.progress.clear();
    source.stopAt = 0;
    source.reads = 0;
    StabiliserEngine engine(source);
    ASSERT_EQ(engine.configure(SettingsFor(source, 0.25f)), 0);
    zkl_transform correction;
    ASSERT_EQ(engine.computeCorrection(correction), 0);
    EXPECT_NEAR(correction(0, 0), 1 / 0.86, 1e-5);
    ASSERT_EQ(source.progress.size(), 19u);
    EXPECT_EQ(source.progress.front(), (std::pair<int32_t, int32_t>{5, 23}));
    EXPECT_EQ(source.progress[17], (std::pair<int32_t, int32_t>{22, 23}));
    EXPECT_EQ(source.progress.back(), (std::pair<int32_t, int32_t>{23, 23}));
    EXPECT_EQ(source.reads, 18); // frames 6 to 23 (frame 5's features were stored)
    // With every pair stored nothing is tracked and the host hears nothing.
    source.progress.clear();
    StabiliserEngine warm(source);
    ASSERT_EQ(warm.configure(SettingsFor(source, 0.25f)), 0);
    ASSERT_EQ(warm.computeCorrection(correction), 0);
    EXPECT_TRUE(source.progress.empty());
}

// The still picture up to frame `change`, then another texture in other hues (a scene change).
class SceneChangeSource : public StillSource {
public:
    SceneChangeSource(int32_t frames, int32_t change) : StillSource(96, 64, frames), change_(change) {
        std::mt19937 random(11);
        for (size_t i = 0; i < other_.size(); i += 4) {
            const uint8_t v = uint8_t(random());
            other_[i] = 255, other_[i + 1] = uint8_t(v / 4), other_[i + 2] = uint8_t(v / 2),
            other_[i + 3] = uint8_t(255 - v / 4);
        }
    }
    zkl_image_handle GetFrame(int32_t frame, int32_t field) override {
        zkl_image_handle image = StillSource::GetFrame(frame, field);
        if (frame >= change_) image.data = other_.data();
        return image;
    }

private:
    int32_t change_;
    std::vector<uint8_t> other_ = std::vector<uint8_t>(size_t(96) * 64 * 4);
};

TEST(StabiliserEngineCorrection, APairAcrossASceneChangeIsACutOnlyWithCutDetection) {
    for (const bool cutDetection : {true, false}) {
        SCOPED_TRACE(cutDetection ? "cut detection on" : "cut detection off");
        SceneChangeSource source(10, 5);
        source.current = 5;
        StabiliserEngine engine(source);
        StabiliserSettings settings = SettingsFor(source, 0.25f);
        settings.cutDetection = cutDetection;
        ASSERT_EQ(engine.configure(settings), 0);
        zkl_transform correction;
        ASSERT_EQ(engine.computeCorrection(correction), 0);
        vsl_b_istream is(source.StoredState(), StateSize(size_t(engine.FrameCount())));
        StabiliserReport report;
        ASSERT_TRUE(ReadReport(is, report));
        // The pair from frame 4 to frame 5 cannot be tracked; every other pair is the identity.
        const std::vector<int64_t> across{kFrameIdBase + 4};
        EXPECT_EQ(report.cuts, cutDetection ? across : std::vector<int64_t>{});
        EXPECT_EQ(report.failures, cutDetection ? std::vector<int64_t>{} : across);
        const PairMotion* motion = report.pairs.Get(kFrameIdBase + 4);
        ASSERT_NE(motion, nullptr);
        EXPECT_EQ(*motion, (PairMotion{1, 0, 0, 0}));
    }
}

TEST(StabiliserEngineCorrection, TheWindowCountsEveryPairThatGaveNoMotion) {
    // 30 frames, current frame 10, half-window 13: the 23 pairs of frames 0..23, stored as identities
    // (the frames are alike), some listed as failed or cut; frames the source cannot give.
    struct Row {
        const char* name;
        std::vector<int32_t> failures, cuts;
        std::set<int32_t> missing;
        int32_t pairs, untracked;
    };
    const Row rows[] = {
        {"every pair a motion", {}, {}, {}, 23, 0},
        {"three listed failures inside, one outside", {2, 9, 22, 25}, {}, {}, 23, 3},
        {"a failure listed twice counts once", {4, 4}, {}, {}, 23, 1},
        {"a cut at the window's start stays in it, without motion", {}, {0}, {}, 23, 1},
        {"a cut before the current frame leaves the pairs after it", {12}, {5}, {}, 17, 1},
        {"every pair failed", {}, {}, {}, 23, 23},
        {"a frame the source cannot give", {}, {}, {23}, 23, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MissingFramesSource source(96, 64, 30);
        source.current = 10;
        source.missing = row.missing;
        StabiliserEngine engine(source);
        ASSERT_EQ(engine.configure(SettingsFor(source, 0.25f)), 0);
        std::vector<PairMotion> motions(29, PairMotion{1, 0, 0, 0});
        if (!row.missing.empty()) motions.resize(22); // the pair into the missing frame is not stored
        std::vector<int32_t> failures = row.failures;
        if (std::string(row.name) == "every pair failed")
            for (int32_t pair = 0; pair < 29; ++pair) failures.push_back(pair);
        StoreMotions(source, engine, motions, row.cuts, [&](StabiliserReport& report) {
            for (const int32_t pair : failures) report.failures.push_back(kFrameIdBase + pair);
        });
        zkl_transform correction;
        ASSERT_EQ(engine.computeCorrection(correction), 0);
        EXPECT_EQ(engine.LastWindow().pairs, row.pairs);
        EXPECT_EQ(engine.LastWindow().untracked, row.untracked);
        EXPECT_EQ(engine.LastWindow().NothingTracked(), row.untracked == row.pairs);
    }
}

// Dots on a flat picture: one that stays where it is and `moving` that each frame scatters afresh,
// so that no three matches agree on a motion (4 x 4 pixels, one corner each at the working level).
class DotsSource : public StillSource {
public:
    DotsSource(int32_t frames, int32_t moving, uint32_t seed) : StillSource(640, 480, frames) {
        std::mt19937 random(seed);
        for (int32_t frame = 0; frame < frames; ++frame) {
            std::vector<uint8_t> picture(size_t(640) * 480 * 4);
            for (size_t i = 0; i < picture.size(); i += 4)
                picture[i] = 255, picture[i + 1] = picture[i + 2] = picture[i + 3] = 100;
            const auto dot = [&](int32_t left, int32_t top) {
                for (int32_t y = top; y < top + 4; ++y)
                    for (int32_t x = left; x < left + 4; ++x)
                        std::memset(&picture[(size_t(y) * 640 + size_t(x)) * 4 + 1], 230, 3);
            };
            dot(200, 150);
            for (int32_t k = 0; k < moving; ++k)
                dot(40 + int32_t(random() % 540), 40 + int32_t(random() % 380));
            pictures_.push_back(std::move(picture));
        }
    }
    zkl_image_handle GetFrame(int32_t frame, int32_t field) override {
        zkl_image_handle image = StillSource::GetFrame(frame, field);
        image.data = pictures_[size_t(frame)].data();
        return image;
    }

private:
    std::vector<std::vector<uint8_t>> pictures_;
};

TEST(StabiliserEngineMotion, APairWithoutThreeInliersIsAFailureNotAnIdentity) {
    // The matches of each pair: the still dot's, and the moving dots' chance ones, which no similarity
    // fits in threes. The estimate's identity then holds the still dot alone: no motion was found, and
    // the pair is listed as failed like any other that gives none.
    for (const uint32_t seed : {1u, 2u}) {
        SCOPED_TRACE(seed);
        DotsSource source(4, 4, seed);
        source.current = 1;
        StabiliserEngine engine(source);
        ASSERT_EQ(engine.configure(SettingsFor(source, 0.25f)), 0);
        zkl_transform correction;
        ASSERT_EQ(engine.computeCorrection(correction), 0);
        vsl_b_istream is(source.StoredState(), StateSize(size_t(engine.FrameCount())));
        StabiliserReport report;
        ASSERT_TRUE(ReadReport(is, report));
        ASSERT_EQ(report.pairs.Count(), 3u);
        int32_t identities = 0;
        report.pairs.ForEachOldestFirst([&](int64_t id, const PairMotion& motion) {
            if (motion != PairMotion{1, 0, 0, 0}) return;
            ++identities;
            EXPECT_NE(std::find(report.failures.begin(), report.failures.end(), id), report.failures.end())
                << "pair " << id - kFrameIdBase << " is the identity and not listed";
        });
        EXPECT_GT(identities, 0);
        EXPECT_EQ(int32_t(report.failures.size()), identities);
        EXPECT_EQ(engine.LastWindow().untracked, identities);
    }
}

TEST(StabiliserEngineCorrection, AStoredStateIsSizedByTheClip) {
    // A state for 30 frames holding pairs past the clip's end, ids listed twice or outside the clip, a
    // pair capacity of 1000 and the features of a frame of another size: loaded, it keeps the clip's
    // pairs only, in a cache of 30, each listed id once; the features go, the pairs stay.
    StillSource source(96, 64, 30);
    source.current = 10;
    StabiliserEngine engine(source);
    ASSERT_EQ(engine.configure(SettingsFor(source, 0.25f)), 0);
    StoreMotions(
        source, engine, std::vector<PairMotion>(29, PairMotion{1, 0, 0, 0}), {3, 3, 40},
        [](StabiliserReport& report) {
            report.pairs.SetCapacity(1000);
            for (int32_t pair = 29; pair < 60; ++pair) report.pairs.Insert(kFrameIdBase + pair, {1, 0, 0, 0});
            report.failures = {kFrameIdBase + 5, kFrameIdBase + 5, kFrameIdBase - 1, kFrameIdBase + 29};
            report.points.Insert(kFrameIdBase + 23, std::make_unique<zkl_feature_points>(500));
            report.patches.Insert(kFrameIdBase + 23, std::make_unique<zkl_feature_patches>(500, 7));
            report.video.width = 192; // the same shape at twice the size
            report.video.height = 128;
        });
    zkl_transform correction;
    ASSERT_EQ(engine.computeCorrection(correction), 0);
    EXPECT_EQ(source.reads, 0); // the features were not needed: every pair of the window is stored
    vsl_b_istream is(source.StoredState(), StateSize(30));
    StabiliserReport report;
    ASSERT_TRUE(ReadReport(is, report));
    EXPECT_EQ(report.pairs.Capacity(), 30u);
    EXPECT_EQ(report.pairs.Count(), 29u);
    EXPECT_FALSE(report.pairs.Contains(kFrameIdBase + 29));
    EXPECT_EQ(report.failures, (std::vector<int64_t>{kFrameIdBase + 5}));
    EXPECT_EQ(report.cuts, (std::vector<int64_t>{kFrameIdBase + 3}));
    EXPECT_EQ(report.points.Count(), 0u);
    EXPECT_EQ(report.patches.Count(), 0u);
}

// Frames of width x height cropped at integer offsets from one still of stillWidth columns made by ffmpeg
// (the still's ARGB pixels).
class CroppedSource : public StillSource {
public:
    CroppedSource(std::vector<uint8_t> still, int32_t stillWidth,
                  std::vector<std::pair<int32_t, int32_t>> offsets, int32_t width = 720, int32_t height = 576)
        : StillSource(16, 16, int32_t(offsets.size())), still_(std::move(still)), stillWidth_(stillWidth),
          width_(width), height_(height), offsets_(std::move(offsets)), crop_(size_t(width) * height * 4) {}
    StabiliserVideoDescription VideoDescription() override {
        StabiliserVideoDescription video = StillSource::VideoDescription();
        video.width = width_;
        video.height = height_;
        return video;
    }
    zkl_image_handle GetFrame(int32_t frame, int32_t field) override {
        zkl_image_handle image = StillSource::GetFrame(frame, field);
        const auto [ox, oy] = offsets_[size_t(frame)];
        for (int32_t y = 0; y < height_; ++y)
            std::memcpy(&crop_[size_t(y) * width_ * 4], &still_[(size_t(y + oy) * stillWidth_ + ox) * 4],
                        size_t(width_) * 4);
        image.width = width_;
        image.height = height_;
        image.stride = width_ * 4;
        image.data = crop_.data();
        return image;
    }

private:
    std::vector<uint8_t> still_;
    int32_t stillWidth_, width_, height_;
    std::vector<std::pair<int32_t, int32_t>> offsets_;
    std::vector<uint8_t> crop_;
};

// A still of width x height made by ffmpeg's lavfi source (testsrc2 or mandelbrot) as ARGB (one
// thread, made once a run); drawn at the size `drawn` gives ("WxH") and scaled up when one is given.
std::vector<uint8_t> LavfiStill(const std::string& source, int32_t width, int32_t height,
                                const std::string& drawn = "") {
    EXPECT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing";
    outsidetool::ScratchFolder folder("stabiliser-still-");
    EXPECT_TRUE(folder.IsMade());
    const std::string still = folder.Path("still.argb");
    int status = 0;
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    outsidetool::MadeOnce("ffmpeg -v error -nostdin -y -threads 1 -filter_threads 1 -f lavfi -i " + source +
                              "=s=" + (drawn.empty() ? size : drawn) +
                              (drawn.empty() ? "" : " -vf scale=" + size + ":flags=bicubic") +
                              " -frames:v 1 -f rawvideo -pix_fmt argb",
                          still, &status);
    EXPECT_EQ(status, 0);
    std::ifstream file(still, std::ios::binary);
    std::vector<uint8_t> pixels = streamrest::ReadRest(file);
    EXPECT_EQ(pixels.size(), size_t(width) * height * 4);
    return pixels;
}

// One correction of the source's current frame by an engine of its own, as a render makes it.
void CorrectOnce(StillSource& source, float smoothness) {
    StabiliserEngine engine(source);
    ASSERT_EQ(engine.configure(SettingsFor(source, smoothness)), 0);
    zkl_transform correction;
    ASSERT_EQ(engine.computeCorrection(correction), 0);
}

// The pair motions the engine stored for a clip cropped at known offsets, one per pair, checked against
// the offset steps (negated, in units of the width) within `pixels`.
void ExpectStepsOf(CroppedSource& source, const StabiliserEngine& engine,
                   const std::vector<std::pair<int32_t, int32_t>>& offsets, int32_t width, double pixels) {
    vsl_b_istream is(source.StoredState(), StateSize(size_t(engine.FrameCount())));
    StabiliserReport report;
    ASSERT_TRUE(ReadReport(is, report));
    EXPECT_TRUE(report.failures.empty());
    for (size_t k = 0; k + 1 < offsets.size(); ++k) {
        const PairMotion* motion = report.pairs.Get(int32_t(100000 + k));
        ASSERT_NE(motion, nullptr) << k;
        const double dx = offsets[k + 1].first - offsets[k].first,
                     dy = offsets[k + 1].second - offsets[k].second;
        EXPECT_NEAR((*motion)[2] * width, -dx, pixels) << "pair " << k;
        EXPECT_NEAR((*motion)[3] * width, -dy, pixels) << "pair " << k;
        EXPECT_NEAR((*motion)[0], 1.0, 0.002) << "pair " << k;
        EXPECT_NEAR((*motion)[1], 0.0, 0.002) << "pair " << k;
    }
}

TEST(StabiliserEngineMotion, FramesCroppedAtKnownOffsetsGiveThoseSteps) {
    const std::vector<uint8_t> pixels = LavfiStill("testsrc2", 800, 640);
    ASSERT_EQ(pixels.size(), size_t(800) * 640 * 4);
    const std::vector<std::pair<int32_t, int32_t>> offsets{{40, 32}, {46, 35}, {37, 30}, {44, 41}, {40, 32}};
    CroppedSource source(pixels, 800, offsets);
    source.current = 2;
    StabiliserEngine engine(source);
    ASSERT_EQ(engine.configure(SettingsFor(source, 0.25f)), 0); // a window over every frame
    zkl_transform correction;
    ASSERT_EQ(engine.computeCorrection(correction), 0);
    // The pair motions as the engine stored them: the offset steps, negated, in units of the width.
    ExpectStepsOf(source, engine, offsets, 720, 0.2);
}

TEST(StabiliserEngineMotion, AStateMadeForAnotherClipIsNotUsed) {
    // Clip B has clip A's size, frame count and time base, and other pictures and motions: its render
    // after clip A's tracks B.
    const std::vector<uint8_t> pixels = LavfiStill("testsrc2", 800, 640);
    const std::vector<std::pair<int32_t, int32_t>> walkA{{40, 32}, {46, 35}, {37, 30}, {44, 41}, {40, 32}};
    const std::vector<std::pair<int32_t, int32_t>> walkB{{20, 50}, {28, 44}, {25, 52}, {30, 47}, {21, 40}};
    CroppedSource clipA(pixels, 800, walkA);
    clipA.current = 2;
    CorrectOnce(clipA, 0.25f);
    CroppedSource clipB(pixels, 800, walkB);
    clipB.current = 2;
    clipB.TakeStateOf(clipA);
    StabiliserEngine engineB(clipB);
    ASSERT_EQ(engineB.configure(SettingsFor(clipB, 0.25f)), 0);
    zkl_transform correction;
    ASSERT_EQ(engineB.computeCorrection(correction), 0);
    EXPECT_EQ(clipB.reads, 5); // every frame of B read, nothing more
    ExpectStepsOf(clipB, engineB, walkB, 720, 0.2);
    // The same clip again keeps its state and reads nothing.
    clipB.reads = 0;
    CorrectOnce(clipB, 0.25f);
    EXPECT_EQ(clipB.reads, 0);
}

TEST(StabiliserEngineMotion, AStateOfAnotherClipIsFoundByAFrameItTracks) {
    // Clip A rendered at frame 4 with a half-window of 1 leaves the pairs from frame 3 to 5 and the looks
    // of frames 3 to 5. Clip B, of the same timeline, rendered at frame 2: its current frame was never
    // seen, but the pair from 2 to 3 reads frame 3, which A's state remembers otherwise: B is analysed
    // alone, from its own frames.
    const std::vector<uint8_t> pixels = LavfiStill("testsrc2", 800, 640);
    std::vector<std::pair<int32_t, int32_t>> walkA, walkB;
    for (int32_t i = 0; i < 10; ++i) {
        walkA.emplace_back(40 + (i * 7) % 11, 32 + (i * 5) % 9);
        walkB.emplace_back(12 + (i * 3) % 13, 50 + (i * 4) % 7);
    }
    CroppedSource clipA(pixels, 800, walkA);
    clipA.current = 4;
    CorrectOnce(clipA, 0.01f); // a half-window of 1
    CroppedSource clipB(pixels, 800, walkB);
    clipB.current = 2;
    clipB.TakeStateOf(clipA);
    CorrectOnce(clipB, 0.01f);
    EXPECT_EQ(clipB.reads, 3 + 3); // frames 1 to 3, then again from a fresh report
    vsl_b_istream is(clipB.StoredState(), StateSize(10));
    StabiliserReport report;
    ASSERT_TRUE(ReadReport(is, report));
    EXPECT_EQ(report.pairs.Count(), 2u); // A's pairs are gone
    for (const int32_t pair : {1, 2}) {
        const PairMotion* motion = report.pairs.Get(kFrameIdBase + pair);
        ASSERT_NE(motion, nullptr) << pair;
        const double dx = walkB[size_t(pair) + 1].first - walkB[size_t(pair)].first;
        const double dy = walkB[size_t(pair) + 1].second - walkB[size_t(pair)].second;
        EXPECT_NEAR((*motion)[2] * 720, -dx, 0.2) << pair;
        EXPECT_NEAR((*motion)[3] * 720, -dy, 0.2) << pair;
    }
}

TEST(StabiliserEngineMotion, FramesWiderThan2048AreTrackedAtTheirWorkingLevel) {
    // Widths above 2048 work three levels down (2560 at 320 columns, 3840 at 480): three frames each,
    // cut from a picture rich in detail at every scale.
    struct Row {
        int32_t width, height, level;
    };
    for (const Row& row : {Row{2560, 1440, 3}, Row{3840, 2160, 3}}) {
        SCOPED_TRACE(row.width);
        std::vector<uint8_t> pixels = LavfiStill("mandelbrot", row.width + 80, row.height + 80);
        ASSERT_EQ(pixels.size(), size_t(row.width + 80) * (row.height + 80) * 4);
        const std::vector<std::pair<int32_t, int32_t>> offsets{{40, 32}, {51, 27}, {33, 41}};
        CroppedSource source(std::move(pixels), row.width + 80, offsets, row.width, row.height);
        source.current = 1;
        StabiliserEngine engine(source);
        StabiliserSettings settings = SettingsFor(source, 0.25f);
        ASSERT_EQ(engine.configure(settings), 0);
        zkl_transform correction;
        ASSERT_EQ(engine.computeCorrection(correction), 0);
        EXPECT_EQ(engine.Geometry().level_x, row.level);
        EXPECT_EQ(engine.Geometry().level_y, row.level);
        // A working pixel is eight frame pixels: these steps within a quarter of a frame pixel (steps at
        // every phase of the reduction's blocks keep to a sixteenth of a working pixel, below).
        ExpectStepsOf(source, engine, offsets, row.width, 0.25);
    }
}

TEST(StabiliserEngineMotion, AKnownWalkComesOutWithinASixteenthOfAWorkingPixelAtEverySize) {
    // What limits the steps is the reduction to the working level: a step that is a whole number of its
    // blocks (2^level frame pixels) gives working images that are shifted copies of each other, and comes
    // out exact; any other step samples the picture at another phase of the blocks, so the corners found
    // in the two working images differ by a little of a working pixel. The walk steps through every
    // phase from 1 to 7 frame pixels along both axes, at the sizes of levels 1 to 3; 3840 x 2160 has no
    // partial block at its edges (2160 = 270 x 8), so edge blocks play no part in its bound.
    struct Row {
        int32_t width, height, level;
    };
    const std::vector<std::pair<int32_t, int32_t>> phases{{1, -7}, {-2, 6}, {3, -5}, {-4, 4},
                                                          {5, -3}, {-6, 2}, {7, -1}};
    for (const Row& row :
         {Row{640, 480, 1}, Row{1280, 720, 2}, Row{1920, 1080, 2}, Row{2560, 1440, 3}, Row{3840, 2160, 3}}) {
        SCOPED_TRACE(row.width);
        const int32_t block = 1 << row.level;
        const std::vector<uint8_t> pixels = LavfiStill("mandelbrot", row.width + 120, row.height + 120);
        ASSERT_EQ(pixels.size(), size_t(row.width + 120) * (row.height + 120) * 4);
        for (const bool whole : {false, true}) {
            SCOPED_TRACE(whole ? "steps of whole blocks" : "steps at every phase");
            std::vector<std::pair<int32_t, int32_t>> offsets{{60, 60}};
            for (const auto& [dx, dy] : phases)
                offsets.emplace_back(offsets.back().first + dx * (whole ? block : 1),
                                     offsets.back().second + dy * (whole ? block : 1));
            if (whole) offsets.resize(4); // three steps of up to 7 blocks stay within the search
            CroppedSource source(pixels, row.width + 120, offsets, row.width, row.height);
            source.current = 1;
            StabiliserEngine engine(source);
            ASSERT_EQ(engine.configure(SettingsFor(source, 0.25f)), 0);
            zkl_transform correction;
            ASSERT_EQ(engine.computeCorrection(correction), 0);
            ASSERT_EQ(engine.Geometry().level_x, row.level);
            ExpectStepsOf(source, engine, offsets, row.width, whole ? 0.001 : block / 16.0);
        }
    }
}

TEST(StabiliserEngineMotion, TheLargestFramesAreTrackedAndTheirWarpWritesEveryPixel) {
    // 8192 x 4320 works four levels down (512 columns): two frames cut from a fractal drawn at a quarter
    // of the size and scaled up, one pair tracked, and the current frame warped as the render warps it.
    const int32_t width = 8192, height = 4320;
    std::vector<uint8_t> pixels = LavfiStill("mandelbrot", width + 80, height + 80, "2068x1100");
    ASSERT_EQ(pixels.size(), size_t(width + 80) * (height + 80) * 4);
    const std::vector<std::pair<int32_t, int32_t>> offsets{{40, 32}, {57, 21}};
    CroppedSource source(std::move(pixels), width + 80, offsets, width, height);
    source.current = 1;
    StabiliserEngine engine(source);
    ASSERT_EQ(engine.configure(SettingsFor(source, 0.25f)), 0);
    zkl_transform correction;
    ASSERT_EQ(engine.computeCorrection(correction), 0);
    EXPECT_EQ(engine.Geometry().level_x, 4);
    ExpectStepsOf(source, engine, offsets, width, 0.5); // a working pixel is 16 frame pixels
    const zkl_image_handle frame = source.GetFrame(1, 2);
    std::vector<uint8_t> output(size_t(width) * height * 4, 0x5A);
    zkl_image_handle target = frame;
    target.data = output.data();
    zkl_warp_affine_clamped(frame, target, correction);
    // The picture is opaque: a pixel with the fill's alpha was never written.
    size_t unwritten = 0;
    for (size_t i = 0; i < output.size(); i += 4) unwritten += output[i] == 0x5A;
    EXPECT_EQ(unwritten, 0u);
}

} // namespace
} // namespace stabiliser
