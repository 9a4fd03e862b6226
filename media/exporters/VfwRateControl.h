// Data-rate control of the AVI exporter's video compressor: which frames are forced to be key frames,
// the byte budget of each frame with the carry of unused bytes, and the search for the quality at which
// a frame fits its budget.
#pragma once

#include <cstdint>
#include <functional>

namespace exporters {

// The size limit handed to the compressor when there is no data rate.
inline constexpr uint32_t kNoSizeLimit = 0xFFFFFF;
inline constexpr int32_t kHighestQuality = 10000;

// One compression: the compressor's answer (0 success, else its error), the bytes it produced and
// whether it made a key frame.
struct CompressedFrame {
    int32_t error = 0;
    uint32_t size = 0;
    bool key = false;
};
// Compresses the current frame at a quality (0 to 10,000) with a size limit; key asks for a key frame.
using CompressAt = std::function<CompressedFrame(int32_t quality, bool key, uint32_t sizeLimit)>;

class VfwRateControl {
public:
    // targetBytes: bytes per frame (0 without a data rate); keyInterval: key frame every n frames (at
    // least 1); quality: the requested quality (0 to 10,000); searches only when the compressor offers
    // quality control and does not keep the data rate itself.
    VfwRateControl(uint32_t targetBytes, int32_t keyInterval, int32_t quality, bool qualityControl,
                   bool keepsDataRate);

    struct Outcome {
        CompressedFrame frame;
        int32_t quality = 0; // the quality of the frame kept
        uint32_t budget = 0; // the size limit it was compressed with
        int32_t compressions = 0;
        bool forcedKey = false;
    };
    // Compresses the next frame (askKey: the caller wants a key frame). A compressor error ends the
    // frame at once with that error; the state then stays as it was.
    Outcome Compress(bool askKey, const CompressAt& compress);

    uint32_t Carry() const { return carry_; }
    int32_t LastQuality() const { return lastQuality_; }
    int64_t FrameCount() const { return frames_; }

private:
    uint32_t target_;
    int32_t interval_;
    int32_t quality_;
    bool search_;
    uint32_t carry_ = 0;
    int32_t lastQuality_ = kHighestQuality;
    int64_t frames_ = 0;
    int64_t lastKey_ = -1;
};

} // namespace exporters
