// Tests of the stabiliser's stored state as the host keeps it, through the test host: a state whose
// feature sets are absent, capacities the state claims, checkouts of warm renders and of a preview at
// another size, and a clip that cannot be tracked, told to the host.
#include "video/stabiliser/StabiliserEngine.h"
#include "video/stabiliser/StabiliserReport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "video/stabiliser/tests/ScalmorHost.h"

namespace stabiliser_test {
namespace {

using namespace jostrum;
using stabiliser::StabiliserReport;

// The report an instance's sequence block holds behind its marker.
StabiliserReport StoredReport(TestInstance& instance) {
    const auto* block = static_cast<const uint8_t*>(*instance.SequenceData());
    const size_t capacity = instance.Input().callbacks->handleSize(instance.SequenceData()) - 4;
    vsl_b_istream is(block + 4, capacity);
    StabiliserReport report;
    EXPECT_TRUE(stabiliser::ReadReport(is, report));
    return report;
}

// Writes the report behind the marker of the instance's sequence block, as a render would have.
void StoreReport(TestInstance& instance, const StabiliserReport& report) {
    auto* block = static_cast<uint8_t*>(*instance.SequenceData());
    const size_t capacity = instance.Input().callbacks->handleSize(instance.SequenceData()) - 4;
    vsl_b_ostream os(block + 4, capacity);
    stabiliser::WriteReport(os, report);
    ASSERT_TRUE(os.good());
}

// The frame ids of a cache, oldest first.
template <class Cache> std::vector<int64_t> IdsOf(const Cache& cache) {
    std::vector<int64_t> ids;
    cache.ForEachOldestFirst([&](int64_t id, const auto&) { ids.push_back(id); });
    return ids;
}

// A clip of frames cut along a walk from one picture rich in detail, as the host shows it.
jostrum::ArgbFrames WalkedClip(int32_t width, int32_t height, int32_t frames) {
    std::optional<jostrum::ArgbFrames> still = LavfiStill("mandelbrot", width + 40, height + 40);
    EXPECT_TRUE(still);
    if (!still) return {};
    std::vector<std::pair<int32_t, int32_t>> walk;
    for (int32_t i = 0; i < frames; ++i) walk.emplace_back(20 + (i * 7) % 13 - 6, 20 + (i * 5) % 11 - 5);
    return CutFrames(*still, width, height, walk);
}

// The clip scaled to width x height by ffmpeg, as a host shows it in a preview at another resolution.
jostrum::ArgbFrames ScaledClip(const jostrum::ArgbFrames& clip, int32_t width, int32_t height) {
    EXPECT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing";
    outsidetool::ScratchFolder folder("scalmor-scaled-");
    const std::string full = folder.Path("full.argb"), scaled = folder.Path("scaled.argb");
    {
        std::ofstream out(full, std::ios::binary);
        for (const std::vector<uint8_t>& picture : clip.pictures)
            out.write(reinterpret_cast<const char*>(picture.data()), std::streamsize(picture.size()));
    }
    int status = 0;
    outsidetool::Run(
        "ffmpeg -v error -nostdin -y -threads 1 -filter_threads 1 -f rawvideo -pix_fmt argb -s " +
            std::to_string(clip.width) + "x" + std::to_string(clip.height) + " -i '" + full +
            "' -vf scale=" + std::to_string(width) + ":" + std::to_string(height) +
            ":flags=area -f rawvideo -pix_fmt argb '" + scaled + "'",
        &status);
    EXPECT_EQ(status, 0);
    std::optional<jostrum::ArgbFrames> frames = jostrum::ReadArgbFrames(scaled, width, height);
    EXPECT_TRUE(frames);
    return frames ? std::move(*frames) : jostrum::ArgbFrames{};
}

using ScalmorStoredState = ScalmorHost;

TEST_F(ScalmorStoredState, AFeatureSetTheStateMarksAbsentIsTrackedAgain) {
    // 30 frames and the default smoothness (half-window 21): the render of frame 0 tracks the pairs up
    // to frame 21 and keeps the features of frames 20 and 21; the render of frame 1 tracks the pair from
    // 21 to 22, from the kept features of frame 21 and one checkout of frame 22.
    LoadWith({}, 64, 48, 1);
    host_->SetFrames(WalkedClip(160, 120, 30));
    TestInstance& reference = Instance();
    ASSERT_EQ(reference.Render(0, 1), kErrNone);
    const StabiliserReport made = StoredReport(reference);
    ASSERT_EQ(IdsOf(made.patches), (std::vector<int64_t>{100020, 100021}));
    size_t before = host_->Checkouts().size();
    ASSERT_EQ(reference.Render(1, 1), kErrNone);
    ASSERT_EQ(host_->Checkouts().size() - before, 1u);
    const std::vector<uint8_t> expected = reference.OutputPixels();

    struct Row {
        const char* name;
        bool points, patches; // which set of frame 21 the state marks absent
    };
    for (const Row& row : {Row{"patches absent", false, true}, Row{"points absent", true, false},
                           Row{"both absent", true, true}}) {
        SCOPED_TRACE(row.name);
        TestInstance& instance = Instance();
        ASSERT_EQ(instance.Render(0, 1), kErrNone);
        StabiliserReport report = StoredReport(instance);
        if (row.points) report.points.Insert(100021, nullptr);
        if (row.patches) report.patches.Insert(100021, nullptr);
        StoreReport(instance, report);
        // Frame 21's features are detected again (one more checkout); the frame is the same.
        before = host_->Checkouts().size();
        ASSERT_EQ(instance.Render(1, 1), kErrNone);
        EXPECT_EQ(host_->Checkouts().size() - before, 2u);
        EXPECT_EQ(instance.OutputPixels(), expected);
        // What the render saved holds frame 21's and 22's sets, none absent.
        const StabiliserReport saved = StoredReport(instance);
        EXPECT_EQ(IdsOf(saved.patches), (std::vector<int64_t>{100021, 100022}));
        EXPECT_EQ(IdsOf(saved.points), (std::vector<int64_t>{100021, 100022}));
    }
}

TEST_F(ScalmorStoredState, ACapacityTheStateClaimsCostsNoWorkAndIsNotKept) {
    // A time step of 1: the sequence block of a clip of 12 frames holds 16 + 20 x 12 + 64008 bytes,
    // less than a state of the most pairs (1000) would need.
    TestHostConfig config;
    config.timeStep = 1;
    config.timeScale = 25;
    LoadWith(config, 64, 48, 1);
    host_->SetFrames(WalkedClip(96, 64, 12));
    // A render of every frame in turn after a first one, from a state holding no pairs: what a state
    // without stored pairs costs (the checkouts and progress calls).
    const auto renderAll = [&](TestInstance& instance, const std::function<void(StabiliserReport&)>& edit) {
        EXPECT_EQ(instance.Render(0, 1), kErrNone);
        StabiliserReport report = StoredReport(instance);
        report.pairs.Clear();
        report.points.Clear();
        report.patches.Clear();
        report.failures.clear();
        edit(report);
        StoreReport(instance, report);
        const size_t checkouts = host_->Checkouts().size();
        const int32_t progress = host_->ProgressCalls();
        for (int32_t frame = 0; frame < 12; ++frame) EXPECT_EQ(instance.Render(frame, 1), kErrNone) << frame;
        return std::pair{host_->Checkouts().size() - checkouts, host_->ProgressCalls() - progress};
    };
    const auto fresh = renderAll(Instance(), [](StabiliserReport&) {});
    EXPECT_EQ(fresh.first, 12u); // every frame once, in the first render
    for (const uint32_t capacity : {0u, 1u, stabiliser::kMostStoredPairs}) {
        SCOPED_TRACE(capacity);
        TestInstance& instance = Instance();
        EXPECT_EQ(renderAll(instance, [&](StabiliserReport& report) { report.pairs.SetCapacity(capacity); }),
                  fresh);
        // The state saved holds the clip's own capacity and every pair of it.
        const StabiliserReport saved = StoredReport(instance);
        EXPECT_EQ(saved.pairs.Capacity(), 12u);
        EXPECT_EQ(saved.pairs.Count(), 11u);
    }
}

TEST_F(ScalmorStoredState, AWarmRenderChecksOutNothingAtAnyPreviewSize) {
    // 12 frames at 640 x 480 and the same clip as the host shows it at half and at a third of the size:
    // the half-window (21) holds every pair, so the first render analyses the whole clip.
    LoadWith({}, 64, 48, 1);
    const jostrum::ArgbFrames full = WalkedClip(640, 480, 12);
    const jostrum::ArgbFrames half = ScaledClip(full, 320, 240);
    const jostrum::ArgbFrames third = ScaledClip(full, 212, 160);
    host_->SetFrames(full);
    TestInstance& instance = Instance();
    ASSERT_EQ(instance.Render(5, 1), kErrNone);
    EXPECT_EQ(host_->Checkouts().size(), 12u);
    const std::vector<int64_t> pairs = IdsOf(StoredReport(instance).pairs);
    ASSERT_EQ(pairs.size(), 11u);
    struct Row {
        const char* name;
        const jostrum::ArgbFrames* frames;
        int32_t frame;
    };
    const Row rows[] = {{"the same frame again", &full, 5},
                        {"the next frame", &full, 6},
                        {"half size", &half, 6},
                        {"half size, another frame", &half, 2},
                        {"a third of the size", &third, 9},
                        {"full size again", &full, 9}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host_->SetFrames(*row.frames);
        const size_t checkouts = host_->Checkouts().size();
        const int32_t progress = host_->ProgressCalls();
        ASSERT_EQ(instance.Render(row.frame, 1, 0x5A), kErrNone);
        EXPECT_EQ(host_->Checkouts().size(), checkouts);
        EXPECT_EQ(host_->ProgressCalls(), progress);
        const StabiliserReport report = StoredReport(instance);
        EXPECT_EQ(IdsOf(report.pairs), pairs);
        EXPECT_TRUE(report.failures.empty());
        // The frame is stabilised at its own size: every pixel written.
        ASSERT_EQ(instance.OutputPixels().size(), size_t(row.frames->width) * size_t(row.frames->height) * 4);
        EXPECT_EQ(UnwrittenPixels(instance.OutputPixels(), 0x5A), 0u);
    }
}

TEST_F(ScalmorStoredState, AClipThatCannotBeTrackedIsToldToTheHost) {
    // Noise blurred until no corner of it can be followed (16 pixels), and the same noise at 4 pixels,
    // which can: 8 frames cut along a walk, rendered at frame 3.
    struct Row {
        const char* blur;
        ErrorCode answer;
        const char* message;
    };
    const Row rows[] = {
        {"16", kErrFailed,
         "Scalmor could not stabilise the clip: tracking failed at 7 of 7 frame pairs around frame 3."},
        {"4", kErrNone, ""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.blur);
        LoadWith({}, 64, 48, 1);
        std::optional<jostrum::ArgbFrames> still = LavfiStill(
            "nullsrc", 360, 280, std::string("geq=lum=random(1)*255:cb=128:cr=128,gblur=sigma=") + row.blur);
        ASSERT_TRUE(still);
        std::vector<std::pair<int32_t, int32_t>> walk;
        for (int32_t i = 0; i < 8; ++i) walk.emplace_back(20 + (i * 7) % 13 - 6, 20 + (i * 5) % 11 - 5);
        host_->SetFrames(CutFrames(*still, 320, 240, walk));
        TestInstance& instance = Instance();
        EXPECT_EQ(instance.Render(3, 1, 0x5A), row.answer);
        EXPECT_EQ(std::string(instance.Output().message), row.message);
        // The frame is rendered either way, zoomed as its neighbours are.
        EXPECT_EQ(UnwrittenPixels(instance.OutputPixels(), 0x5A), 0u);
        // The next render of the frame, from the stored pairs, says the same.
        EXPECT_EQ(instance.Render(3, 1), row.answer);
        const StabiliserReport report = StoredReport(instance);
        EXPECT_EQ(report.failures.size(), row.answer == kErrNone ? 0u : 7u);
    }
}

} // namespace
} // namespace stabiliser_test
