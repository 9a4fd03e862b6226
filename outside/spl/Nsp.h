// The outside signal-processing kit's split-array complex FFT and float vector copy, over FFTW.
// Transform tables are prepared and released per order; the transform itself takes no lock and
// allocates nothing.
#pragma once

namespace spl {

// Flags of the FFT calls.
inline constexpr int NSP_Forw = 1; // forward transform: exponent -2 pi i k n / N, no scaling
inline constexpr int NSP_Inv = 2;  // inverse transform: exponent +2 pi i k n / N, divided by N
inline constexpr int NSP_Init = 4; // prepare the tables of the order (counted: each needs a release)
inline constexpr int NSP_Free = 8; // release one preparation of the order

// Status codes.
inline constexpr int NSP_StsOk = 0;
inline constexpr int NSP_StsBadArg = -5;   // an order outside 0 to kMaxOrder, null data, unknown flags
inline constexpr int NSP_StsNotReady = -7; // a transform or release of an order that is not prepared
inline constexpr int NSP_StsNoMem = -9;

// The largest order whose tables the kit prepares (2^24 points).
inline constexpr int kMaxOrder = 24;

// With NSP_Init or NSP_Free the data pointers are not read. With NSP_Forw, the 2^order points held as
// split real and imaginary arrays are transformed in place. Preparing and releasing run under one
// process-wide lock (the planner is not thread-safe); transforms take no lock, and as many may run
// at once as the order has preparations (each user prepares once and transforms from one thread at a
// time). An order holds at most 64 preparations (NSP_StsNoMem beyond).
int nspcrFft(float* re, float* im, int order, int flags);

// The real transform in place on 2^order floats, with the same preparation, release and threading rules
// (each of the two has its own tables). The spectrum is packed: element 0 holds bin 0, elements 2k - 1
// and 2k the real and imaginary parts of bin k (0 < k < N/2), element N - 1 bin N/2. nspsRealFftl
// takes NSP_Forw (unscaled); nspsCcsFftl takes NSP_Inv and turns a packed conjugate-symmetric
// spectrum back into the signal, divided by N.
int nspsRealFftl(float* data, int order, int flags);
int nspsCcsFftl(float* data, int order, int flags);

// How many preparations of the order are held (complex, and the two real transforms together); for
// tests.
int nspPreparedCount(int order);
int nspRealPreparedCount(int order);

// Copies n floats from src to dst, from the last element down to the first. A count below 1 or a
// null pointer does nothing.
void nspsbCopy(const float* src, float* dst, int n);

} // namespace spl
