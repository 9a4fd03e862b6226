// Maps a value range onto a display range, linearly or logarithmically (the needle meter's scale).
#pragma once

namespace audio {

class CValueScale {
public:
    // logarithmic: the display range is spaced by its base-10 logarithm. Starts as (0, 1, 0, 1).
    explicit CValueScale(bool logarithmic);
    // The same kind, set up at once with setRange(x0, x1, y0, y1).
    CValueScale(float x0, float x1, float y0, float y1, bool logarithmic);
    virtual ~CValueScale() = default;

    virtual float toDisplay(float value) const { return (this->*forward_)(value); }
    virtual float fromDisplay(float display) const { return (this->*inverse_)(display); }
    // Value range x0..x1 onto display range y0..y1.
    virtual void setRange(float x0, float x1, float y0, float y1) { (this->*setUp_)(x0, x1, y0, y1); }
    virtual float getX0() const { return x0_; }
    virtual float getX1() const { return x1_; }

    virtual float linearForward(float value) const;
    virtual float logForward(float value) const;
    virtual float linearInverse(float display) const;
    virtual float logInverse(float display) const;
    virtual void linearSetRange(float x0, float x1, float y0, float y1);
    // y0 and y1 become the logarithms of a and b. Ends of 0 or below, or x0 equal to x1, give a
    // scale that maps every value to a (or to 1 when a is not above 0).
    virtual void logSetRange(float x0, float x1, float a, float b);

private:
    float x0_ = 0;
    float x1_ = 1;
    float y0_ = 0;
    float y1_ = 1;
    float scale_ = 1;
    float (CValueScale::*forward_)(float) const;
    float (CValueScale::*inverse_)(float) const;
    void (CValueScale::*setUp_)(float, float, float, float);
};

// The two-point range map of the effects' signal processing is this scale: map is toDisplay, unmap
// fromDisplay and set setRange.
using CRangeMap = CValueScale;

} // namespace audio
