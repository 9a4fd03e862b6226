// libFuzzer target of the stabiliser's whole stored state: any bytes, lying where an earlier render
// left its state, are loaded by the engine for a correction over a small clip whose frames move by a
// few pixels (its current frame handed as a host hands it), and by its text report. The correction must
// be finite (or refused by the engine's own error), it must read no frame twice and no more frames than
// its window holds, the state it saves must read back whole with the clip's own pair capacity, and every
// pair motion in it must be one that an analysis can give.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <streambuf>
#include <vector>

#include "video/stabiliser/StabiliserEngine.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

constexpr int32_t kWidth = 48, kHeight = 32, kFrames = 6;

// The clip: frames cut from one textured picture, each a few pixels on from the one before; the
// stored state is the fuzzer's bytes, padded with zeros to the length the engine reads.
class FuzzedStateSource : public stabiliser::StabiliserFrameSource {
public:
    FuzzedStateSource(const uint8_t* data, size_t size)
        : picture_(size_t(kWidth + 16) * (kHeight + 16) * 4), frame_(size_t(kWidth) * kHeight * 4),
          stored_(stabiliser::StateSize(kFrames)),
          saved_(stabiliser::StateSize(stabiliser::kMostStoredPairs)) {
        uint32_t seed = 12345;
        for (uint8_t& byte : picture_) byte = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
        std::memcpy(stored_.data(), data, std::min(size, stored_.size()));
    }
    stabiliser::StabiliserFrameRange FrameRange() override { return {0, kFrames - 1, 2, 2}; }
    // Progressive, square pixels.
    StabiliserVideoDescription VideoDescription() override { return {kWidth, kHeight, false, 0, 2, 1.0f}; }
    zkl_image_handle GetFrame(int32_t frame, int32_t) override {
        ++reads_[frame >= 0 && frame < kFrames ? size_t(frame) : size_t(kFrames)];
        return Picture(frame);
    }
    zkl_image_handle CurrentFrame() override { return Picture(FrameRange().current); }
    bool Progress(int32_t, int32_t) override { return false; }
    uint8_t* BeginState(size_t size) override {
        if (size > saved_.size()) return nullptr;
        wrote_ = true;
        return saved_.data();
    }
    const uint8_t* StoredState() override { return stored_.data(); }
    size_t StateCapacity() override { return stored_.size(); }

    const std::vector<uint8_t>& Saved() const { return saved_; }
    bool Wrote() const { return wrote_; }
    // Reads of each frame (the last entry counts those outside the clip).
    const std::vector<int>& Reads() const { return reads_; }

private:
    zkl_image_handle Picture(int32_t frame) {
        const int32_t at = ((frame % 16) * 3 % 16 + 16) % 16;
        for (int32_t y = 0; y < kHeight; ++y)
            std::memcpy(&frame_[size_t(y) * kWidth * 4], &picture_[(size_t(y + at) * (kWidth + 16) + at) * 4],
                        size_t(kWidth) * 4);
        zkl_image_handle image;
        zkl_image_init_for_packing(image, kWidth, kHeight, zkl_packing_argb);
        image.data = frame_.data();
        return image;
    }

    std::vector<uint8_t> picture_, frame_, stored_, saved_;
    std::vector<int> reads_ = std::vector<int>(kFrames + 1);
    bool wrote_ = false;
};

class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Larger states than this could, with the clip's own features added, outgrow the space a state is
    // saved into (and be cut there, as the engine allows).
    if (size > 8192) return 0;
    FuzzedStateSource source(data, size);
    stabiliser::StabiliserEngine engine(source);
    stabiliser::StabiliserSettings settings;
    settings.smoothness = 0.25f;
    settings.maxCrop = 0.07f;
    settings.video = source.VideoDescription();
    settings.range = source.FrameRange();
    Check(engine.configure(settings) == 0);
    zkl_transform correction;
    correction.set_identity();
    try {
        Check(engine.computeCorrection(correction) == 0);
    } catch (const stabiliser::StabiliserError&) {
    }
    Check(zkl_transform_finite(correction));

    // The window holds the six frames: each read once at most (a state found to be another clip's
    // starts the analysis again, and reads them once more), none outside the clip.
    for (int32_t frame = 0; frame < kFrames; ++frame) Check(source.Reads()[size_t(frame)] <= 2);
    Check(source.Reads()[kFrames] == 0);
    Check(engine.LastWindow().pairs <= kFrames - 1 &&
          engine.LastWindow().untracked <= engine.LastWindow().pairs);

    Check(source.Wrote());
    vsl_b_istream is(source.Saved().data(), source.Saved().size());
    stabiliser::StabiliserReport report;
    Check(stabiliser::ReadReport(is, report));
    Check(report.pairs.Capacity() == size_t(kFrames));
    report.pairs.ForEachOldestFirst(
        [](int64_t, const stabiliser::PairMotion& motion) { Check(stabiliser::PlausibleMotion(motion)); });

    NullBuffer nothing;
    std::ostream text(&nothing);
    engine.writeReport(text);
    return 0;
}
