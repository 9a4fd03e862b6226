// Frame sizes of an MPEG audio stream whose exact bytes per frame are a fraction a / b: which frames
// carry the padding byte, with the points at which observed sizes re-anchored the pattern.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The pattern: an accumulator gains a mod b every frame; a frame that brings it to b or more is
// padded (base size a div b plus one byte) and the accumulator loses b. Frame 0 is padded. Where
// an observed size broke this prediction a resync point is kept, and there the phase flips: a
// padded frame becomes unpadded with the accumulator at b - 1, an unpadded one padded at 0.
//
// For MPEG audio a = bit rate / 8 x samples per frame and b = the sample rate. Not copyable: its
// own cursor points at it.
class AudioFrameSizePredictor {
public:
    // A frame at which the observed size broke the prediction, with the accumulator the cursor had
    // there before the phase flipped (stored in the map as "FrameIndex" and "Phase").
    struct ResyncPoint {
        uint32_t frameIndex = 0;
        uint32_t accumulator = 0;
        bool operator==(const ResyncPoint&) const = default;
    };

    // A position in the frame sequence; valid while its predictor lives and its points are not
    // added to (AddFrame moves only the predictor's own cursor).
    class Cursor {
    public:
        // At frame 0.
        explicit Cursor(const AudioFrameSizePredictor& predictor);

        void Forward();
        // At frame 0 nothing happens: there is no frame before the first.
        void Back();
        // Repeats Forward (n > 0) or Back (n < 0).
        void Move(int64_t n);

        uint32_t GetFrameIndex() const noexcept { return index_; }
        uint32_t GetAccumulator() const noexcept { return accumulator_; }
        bool IsPadded() const noexcept { return padded_; }
        // Base size, plus one when padded.
        uint32_t GetFrameSize() const noexcept;

    private:
        friend class AudioFrameSizePredictor;
        void ApplyPointRule();
        void FlipPhase();

        const AudioFrameSizePredictor* predictor_;
        size_t position_ = 0; // next resync point not yet passed
        uint32_t index_ = 0;
        uint32_t accumulator_ = 0;
        bool padded_ = true;
    };

    // a: bytes of `b` frames; b: the modulus. A zero modulus throws std::runtime_error "Bad MPEG
    // audio frame size." (no frame size can be made from it).
    AudioFrameSizePredictor(uint32_t a, uint32_t b);
    // The same with the resync points of an earlier pass (in frame order); the predictor's own
    // cursor starts at frame startIndex.
    AudioFrameSizePredictor(uint32_t a, uint32_t b, std::vector<ResyncPoint> points, uint32_t startIndex);
    AudioFrameSizePredictor(const AudioFrameSizePredictor&) = delete;
    AudioFrameSizePredictor& operator=(const AudioFrameSizePredictor&) = delete;

    // Records the observed size of the frame at the predictor's cursor and moves the cursor on. A
    // size that differs from the prediction adds a resync point there and flips the phase. A size
    // other than the base size or one more throws std::runtime_error "Bad MPEG audio frame size."
    // and changes nothing.
    void AddFrame(uint32_t size);

    uint32_t GetModulus() const noexcept { return modulus_; }
    uint32_t GetRemainder() const noexcept { return remainder_; }
    uint32_t GetBaseSize() const noexcept { return baseSize_; }
    const std::vector<ResyncPoint>& GetResyncPoints() const noexcept { return points_; }
    // The predictor's own cursor: at the frame the next AddFrame describes.
    const Cursor& GetCursor() const noexcept { return cursor_; }

private:
    uint32_t modulus_;
    uint32_t remainder_;
    uint32_t baseSize_;
    std::vector<ResyncPoint> points_;
    Cursor cursor_;
};
