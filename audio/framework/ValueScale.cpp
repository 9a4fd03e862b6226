// Linear and logarithmic value scales.
#include "audio/framework/ValueScale.h"

#include <cmath>

namespace audio {

// Converts values to display figures and back through member pointers, chosen once here as a
// linear or a logarithmic set. Setting a range reduces it to offsets and one scale_, which both
// directions share, so they stay in step. The five-argument constructor delegates to this one, so
// the pointers are set before its setRange call uses them.
CValueScale::CValueScale(bool logarithmic)
    : forward_(logarithmic ? &CValueScale::logForward : &CValueScale::linearForward),
      inverse_(logarithmic ? &CValueScale::logInverse : &CValueScale::linearInverse),
      setUp_(logarithmic ? &CValueScale::logSetRange : &CValueScale::linearSetRange) {
    setRange(0, 1, logarithmic ? 1.0f : 0.0f, logarithmic ? 10.0f : 1.0f);
}

CValueScale::CValueScale(float x0, float x1, float y0, float y1, bool logarithmic)
    : CValueScale(logarithmic) {
    setRange(x0, x1, y0, y1);
}

void CValueScale::linearSetRange(float x0, float x1, float y0, float y1) {
    x0_ = x0;
    x1_ = x1;
    y0_ = y0;
    y1_ = y1;
    scale_ = x1 != x0 ? (y1 - y0) / (x1 - x0) : 1.0f;
}

void CValueScale::logSetRange(float x0, float x1, float a, float b) {
    x0_ = x0;
    x1_ = x1;
    y0_ = a > 0 ? std::log10(a) : 0.0f;
    y1_ = b > 0 ? std::log10(b) : y0_;
    // A range of 0..1 onto 1..10000 gives y0_ 0, y1_ 4 and scale_ 4, so 0.5 maps to 10^2 = 100.
    scale_ = x1 != x0 ? (y1_ - y0_) / (x1 - x0) : 0.0f;
}

float CValueScale::linearForward(float value) const {
    return (value - x0_) * scale_ + y0_;
}

float CValueScale::linearInverse(float display) const {
    return scale_ != 0 ? (display - y0_) / scale_ + x0_ : x0_;
}

float CValueScale::logForward(float value) const {
    return std::pow(10.0f, (value - x0_) * scale_ + y0_);
}

float CValueScale::logInverse(float display) const {
    // The negated test also catches NaN, and a zero scale_ would divide by zero.
    if (!(display > 0) || scale_ == 0) return x0_;
    return (std::log10(display) - y0_) / scale_ + x0_;
}

} // namespace audio
