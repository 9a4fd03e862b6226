// Aligned channel rows and the packed real FFT over the kit.
#include "audio/pitch/PackedFft.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "outside/spl/Nsp.h"

namespace audio {

namespace {

// Gives the pitch code its working storage and its transform: float rows carved out of one aligned
// block, and a real FFT that works in place on a packed array. The FFT object prepares its tables
// in the constructor and releases them in the destructor, so the transforms find them ready. The
// power and magnitude methods need an array that has been through forward, while crossCorrelate
// takes two time signals, runs both directions itself and leaves a time signal in the candidate.
constexpr size_t kRowAlignment = 64;

// 65 bytes become 128, 64 stay 64 and 0 stays 0.
size_t roundUp(size_t bytes) {
    return (bytes + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
}

} // namespace

CAlignedChannelBuffer::CAlignedChannelBuffer(int channelCount, int rowLength)
    : channels(channelCount < 0 ? 0 : channelCount), length(rowLength < 0 ? 0 : rowLength) {
    const size_t tableBytes = roundUp(static_cast<size_t>(channels) * sizeof(float*));
    // A row of 1000 floats takes 4000 bytes, rounded up to 4032, which makes pitch_ 1008 floats.
    const size_t rowBytes = roundUp(static_cast<size_t>(length) * sizeof(float));
    const size_t total = tableBytes + rowBytes * static_cast<size_t>(channels);
    // aligned_alloc wants a size that is a multiple of the alignment, hence the rounding of both
    // parts; an empty buffer still asks for one unit, so null can only mean failure.
    block_ = std::aligned_alloc(kRowAlignment, total == 0 ? kRowAlignment : total);
    if (block_ == nullptr) throw std::bad_alloc();
    std::memset(block_, 0, total);
    auto* bytes = static_cast<unsigned char*>(block_);
    table_ = reinterpret_cast<float**>(bytes);
    first_ = reinterpret_cast<float*>(bytes + tableBytes);
    pitch_ = static_cast<int>(rowBytes / sizeof(float));
    setOffset(0);
}

CAlignedChannelBuffer::~CAlignedChannelBuffer() {
    std::free(block_);
}

// Counts from first_, not from the present pointers, so repeated calls do not add up.
void CAlignedChannelBuffer::setOffset(int offset) {
    for (int c = 0; c < channels; ++c) table_[c] = first_ + static_cast<size_t>(c) * pitch_ + offset;
}

void CAlignedChannelBuffer::zero() {
    for (int c = 0; c < channels; ++c)
        std::memset(first_ + static_cast<size_t>(c) * pitch_, 0, static_cast<size_t>(length) * sizeof(float));
}

CPackedFft::CPackedFft(int n) : size(n), order(0) {
    while ((1 << order) < n && order < spl::kMaxOrder) ++order;
    prepared_ = spl::nspsRealFftl(nullptr, order, spl::NSP_Init) == spl::NSP_StsOk;
    // The destructor does not run when a constructor throws, so the first table set has to be
    // released here.
    if (prepared_ && spl::nspsCcsFftl(nullptr, order, spl::NSP_Init) != spl::NSP_StsOk) {
        (void)spl::nspsRealFftl(nullptr, order, spl::NSP_Free);
        prepared_ = false;
    }
    if (!prepared_) throw std::bad_alloc();
}

CPackedFft::~CPackedFft() {
    (void)spl::nspsRealFftl(nullptr, order, spl::NSP_Free);
    (void)spl::nspsCcsFftl(nullptr, order, spl::NSP_Free);
}

void CPackedFft::forward(float* data) const {
    (void)spl::nspsRealFftl(data, order, spl::NSP_Forw);
}

void CPackedFft::inverse(float* data) const {
    (void)spl::nspsCcsFftl(data, order, spl::NSP_Inv);
}

void CPackedFft::powerSpectrum(float* data) const {
    const int n = 1 << order;
    data[0] *= data[0];
    for (int k = 1; 2 * k < n; ++k) {
        const float re = data[2 * k - 1], im = data[2 * k];
        data[2 * k - 1] = re * re + im * im;
        data[2 * k] = 0.0f;
    }
    // With n = 1 this element would be data[0], which is already squared.
    if (n > 1) data[n - 1] *= data[n - 1];
}

void CPackedFft::crossCorrelate(float* reference, float* candidate) const {
    const int n = 1 << order;
    forward(reference);
    forward(candidate);
    candidate[0] *= reference[0];
    for (int k = 1; 2 * k < n; ++k) {
        // cand x conj(ref)
        const float a = candidate[2 * k - 1], b = candidate[2 * k];
        const float c = reference[2 * k - 1], d = reference[2 * k];
        // (a + ib)(c - id) has the real part ac + bd and the imaginary part bc - ad.
        candidate[2 * k - 1] = a * c + b * d;
        candidate[2 * k] = b * c - a * d;
    }
    if (n > 1) candidate[n - 1] *= reference[n - 1];
    inverse(candidate);
}

void CPackedFft::magnitudes(const float* src, float* dst) const {
    const int n = 1 << order;
    dst[0] = src[0];
    for (int k = 1; 2 * k < n; ++k) {
        const float a = std::fabs(src[2 * k - 1]), b = std::fabs(src[2 * k]);
        // Parts 3 and 4 give 7 - 12/7 = 5.29 against the exact 5; the test also keeps 0/0 out when
        // both are 0.
        dst[k] = a * b != 0.0f ? a + b - a * b / (a + b) : 0.0f;
    }
    if (n > 1) dst[n / 2] = src[n - 1];
}

} // namespace audio
