// Frame sizes of an MPEG audio stream whose exact bytes per frame are a fraction: prediction of the
// padded frames, resync points and the cursor that walks them both ways.
#include "dvd/operations/streams/AudioFrameSizePredictor.h"

#include <stdexcept>
#include <utility>

namespace {

const char kBadFrameSize[] = "Bad MPEG audio frame size.";

uint32_t CheckedModulus(uint32_t b) {
    if (b == 0) throw std::runtime_error(kBadFrameSize);
    return b;
}

} // namespace

AudioFrameSizePredictor::Cursor::Cursor(const AudioFrameSizePredictor& predictor) : predictor_(&predictor) {
    ApplyPointRule();
}

void AudioFrameSizePredictor::Cursor::FlipPhase() {
    if (padded_) {
        padded_ = false;
        accumulator_ = predictor_->modulus_ - 1;
    } else {
        padded_ = true;
        accumulator_ = 0;
    }
}

void AudioFrameSizePredictor::Cursor::ApplyPointRule() {
    const std::vector<ResyncPoint>& points = predictor_->points_;
    if (position_ < points.size() && points[position_].frameIndex == index_) {
        FlipPhase();
        ++position_;
    }
}

void AudioFrameSizePredictor::Cursor::Forward() {
    ++index_;
    // Both terms are below the modulus, so the sum fits in 64 bits and the result below it.
    const uint64_t sum = uint64_t(accumulator_) + predictor_->remainder_;
    if (sum < predictor_->modulus_) {
        padded_ = false;
        accumulator_ = uint32_t(sum);
    } else {
        padded_ = true;
        accumulator_ = uint32_t(sum - predictor_->modulus_);
    }
    ApplyPointRule();
}

void AudioFrameSizePredictor::Cursor::Back() {
    if (index_ == 0) return;
    const std::vector<ResyncPoint>& points = predictor_->points_;
    if (position_ > 0 && position_ <= points.size() && points[position_ - 1].frameIndex == index_) {
        --position_;
        accumulator_ = points[position_].accumulator;
    }
    const uint32_t remainder = predictor_->remainder_;
    if (accumulator_ >= remainder) {
        accumulator_ -= remainder;
    } else {
        // Adding the modulus back: accumulator + modulus - remainder, without passing 32 bits.
        accumulator_ = uint32_t(uint64_t(accumulator_) + predictor_->modulus_ - remainder);
    }
    padded_ = accumulator_ < remainder;
    --index_;
}

void AudioFrameSizePredictor::Cursor::Move(int64_t n) {
    for (; n > 0; --n) Forward();
    for (; n < 0; ++n) Back();
}

uint32_t AudioFrameSizePredictor::Cursor::GetFrameSize() const noexcept {
    return predictor_->baseSize_ + (padded_ ? 1 : 0);
}

AudioFrameSizePredictor::AudioFrameSizePredictor(uint32_t a, uint32_t b)
    : modulus_(CheckedModulus(b)), remainder_(a % b), baseSize_(a / b), cursor_(*this) {}

AudioFrameSizePredictor::AudioFrameSizePredictor(uint32_t a, uint32_t b, std::vector<ResyncPoint> points,
                                                 uint32_t startIndex)
    : modulus_(CheckedModulus(b)), remainder_(a % b), baseSize_(a / b), points_(std::move(points)),
      cursor_(*this) {
    cursor_.Move(startIndex);
}

void AudioFrameSizePredictor::AddFrame(uint32_t size) {
    if (size != baseSize_ && size != baseSize_ + 1) throw std::runtime_error(kBadFrameSize);
    if (size != cursor_.GetFrameSize()) {
        points_.push_back({cursor_.index_, cursor_.accumulator_});
        cursor_.FlipPhase();
        cursor_.position_ = points_.size();
    }
    cursor_.Forward();
}
