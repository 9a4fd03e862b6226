// The effects' FFT object: the kit's unscaled forward complex FFT of one order on split arrays, its
// tables prepared once per object.
#pragma once

namespace audio {

class CRealFft {
public:
    // order = log2(size) rounded to the nearest integer; size is kept as given. Orders the kit does
    // not prepare (below 0, above its largest) leave the object unprepared: forward then does nothing.
    explicit CRealFft(int size);
    ~CRealFft();
    CRealFft(const CRealFft&) = delete;
    CRealFft& operator=(const CRealFft&) = delete;

    // X[k] = sum x[n] e^(-2 pi i k n / N), N = 2^order, in place on re and im. Two real frames
    // transform at once as re and im; separating the spectra and any inverse are the caller's.
    void forward(float* re, float* im) const;

    int order;
    int size;
    // Room for size complex values, not initialised; the users' scratch. Null when unprepared.
    float* workBuffer;

private:
    bool prepared_ = false;
};

} // namespace audio
