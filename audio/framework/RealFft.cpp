// The FFT object over the kit's split-array transform.
#include "audio/framework/RealFft.h"

#include <cmath>
#include <new>

#include "outside/spl/Nsp.h"

namespace audio {

namespace {

int orderOf(int size) {
    if (size < 1) return -1;
    // Extended precision, then truncation of the rounded sum: powers of two give their exponent.
    const long double exponent = std::log(static_cast<long double>(size)) / std::log(2.0L);
    return static_cast<int>(exponent + 0.5L);
}

} // namespace

CRealFft::CRealFft(int fftSize) : order(orderOf(fftSize)), size(fftSize), workBuffer(nullptr) {
    prepared_ = spl::nspcrFft(nullptr, nullptr, order, spl::NSP_Init) == spl::NSP_StsOk;
    // Sizes whose order the kit refuses get no scratch either.
    if (prepared_) workBuffer = new (std::nothrow) float[2 * static_cast<size_t>(fftSize)];
}

CRealFft::~CRealFft() {
    delete[] workBuffer;
    if (prepared_) static_cast<void>(spl::nspcrFft(nullptr, nullptr, order, spl::NSP_Free));
}

void CRealFft::forward(float* re, float* im) const {
    if (prepared_) static_cast<void>(spl::nspcrFft(re, im, order, spl::NSP_Forw));
}

} // namespace audio
