// The pitch shifter's aligned channel rows and its packed real FFT object, shared by the pitch
// tracker and the pitch-shift engine.
#pragma once

namespace audio {

// channels rows of length floats in one zeroed allocation: the row-pointer table first, each row at a
// multiple of 64 bytes from the start. The row pointers can be moved to a start offset.
class CAlignedChannelBuffer {
public:
    CAlignedChannelBuffer(int channels, int length);
    ~CAlignedChannelBuffer();
    CAlignedChannelBuffer(const CAlignedChannelBuffer&) = delete;
    CAlignedChannelBuffer& operator=(const CAlignedChannelBuffer&) = delete;

    float** rows() const { return table_; }
    // Every row pointer points offset samples into its row (0 restores the rows).
    void setOffset(int offset);
    void zero();

    int channels;
    int length;

private:
    void* block_ = nullptr;
    float** table_ = nullptr;
    float* first_ = nullptr;
    int pitch_ = 0; // floats from one row to the next
};

// The kit's real FFT of size N (a power of two, order the smallest k with 2^k >= N) in place on N
// floats, in the packed layout: element 0 bin 0, elements 2k - 1 and 2k the real and imaginary parts
// of bin k, element N - 1 bin N/2. Forward is unscaled; inverse divides by N. The tables are prepared
// when the object is made; the transforms allocate nothing.
class CPackedFft {
public:
    explicit CPackedFft(int size);
    ~CPackedFft();
    CPackedFft(const CPackedFft&) = delete;
    CPackedFft& operator=(const CPackedFft&) = delete;

    void forward(float* data) const;
    void inverse(float* data) const;
    // On a transformed array: bins become their power (imaginary parts 0).
    void powerSpectrum(float* data) const;
    // candidate[k] becomes sum over j of candidate[j + k] reference[j] (circular); both arrays are
    // transformed, the reference stays in its packed spectrum.
    void crossCorrelate(float* reference, float* candidate) const;
    // From a transformed array: dst[0] and dst[N/2] are bins 0 and N/2 as they stand; between them
    // a + b - ab / (a + b) of a = |re|, b = |im|, and 0 whenever either part is 0.
    void magnitudes(const float* src, float* dst) const;

    int size;
    int order;

private:
    bool prepared_ = false;
};

} // namespace audio
