// Mavrel's channel blur (causal plus anticausal fourth-order recursion, constant cost per pixel
// whatever the sigma) and kernel convolution with 64-bit sums.
#include "title/layers/mavrel/ChannelFilters.h"

#include "title/layers/common/Deriche.h"
#include "title/layers/mavrel/Channels.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace mavrel {

namespace {

// Filters a channel in place, either by a recursive Gaussian blur or by a weighted sum under a
// kernel. The blur loads a line into doubles, lets FilterLine make a forward and a backward run
// over it, and stores their rounded sum; rows go first, and columns then read the bytes the rows
// left. The convolution reads from a packed copy instead, because each result needs neighbours
// that may already be overwritten.
constexpr double kRootTwoPi = 2.5066282746310004535;

uint8_t NearestByte(double v) {
    // Clamping comes before the cast, since converting a double outside the byte's range is
    // undefined. In the default rounding mode halves go to the even number: 2.5 gives 2 and 3.5
    // gives 4.
    return uint8_t(std::clamp(std::nearbyint(v), 0.0, 255.0));
}

// One line of L values: the causal run over [start, L) (values before start count as 0) into y, the
// anticausal run over [0, end] (values after end count as 0) into z; both are 0 outside their runs.
// With `extend` the line is continued by first and last at the runs' reachable ends.
void FilterLine(const double* x, int32_t L, int32_t start, int32_t end, const DericheCoefficients& c,
                bool extend, double first, double last, double* y, double* z) {
    // The buffers are reused from line to line and the caller reads them over the full length, so
    // values left from the previous line must go.
    for (int32_t j = 0; j < L; ++j) y[j] = z[j] = 0;
    for (int32_t j = std::max(start, 0); j < L; ++j) {
        double v = c.n[0] * x[j];
        for (int i = 1; i <= 4; ++i) {
            // i only grows, so the first sample before the run ends the sum; the missing terms
            // count as 0.
            if (j - i < start || j - i < 0) break;
            v += c.n[i] * x[j - i] - c.d[i] * y[j - i];
        }
        // Only the first four positions reach before index 0. At j = 1 the terms i = 2, 3 and 4
        // do, and they are replaced by terms in first.
        if (extend && j <= 3)
            for (int i = j + 1; i <= 4; ++i) v += (c.n[i] - c.p[i]) * first;
        y[j] = v;
    }
    // Runs backward because z[j] needs z[j + 1] to z[j + 4]. The sum starts at i = 1, so the
    // sample at j itself enters through the causal run alone and is not counted twice.
    for (int32_t j = std::min(end, L - 1); j >= 0; --j) {
        double v = 0;
        for (int i = 1; i <= 4; ++i) {
            if (j + i > end || j + i >= L) break;
            v += c.r[i] * x[j + i] - c.d[i] * z[j + i];
        }
        // Mirrors the causal case: with L = 10 and j = 8, the terms i = 2, 3 and 4 fall past the
        // end and use last.
        if (extend && j >= L - 4)
            for (int i = L - j; i <= 4; ++i) v += (c.r[i] - c.q[i]) * last;
        z[j] = v;
    }
}

double RaisedSigma(double s) {
    // Zero and negative values pass unchanged, so the caller's sigma > 0 tests still skip that
    // direction.
    return s > 0 && s < 0.5 ? 0.5 : s;
}

} // namespace

int32_t BlurChannel(void* channel, int32_t left, int32_t top, int32_t right, int32_t bottom, double sigmaX,
                    double sigmaY, int32_t extendEdges) {
    Plane plane;
    if (!ReadPlane(channel, &plane) || plane.data == nullptr || plane.width <= 0 || plane.height <= 0)
        return 1;
    const int32_t W = plane.width;
    const int32_t H = plane.height;
    const bool extend = extendEdges != 0;
    sigmaX = RaisedSigma(sigmaX);
    sigmaY = RaisedSigma(sigmaY);
    // The row loop addresses rows from top to bottom directly, so both must lie within the plane.
    top = std::clamp(top, 0, H);
    bottom = std::clamp(bottom, 0, H);
    try {
        // Sized for the longer side so that the same three buffers serve rows and columns. They
        // are allocated before the first pixel is written.
        const int32_t longest = std::max(W, H);
        const auto size = static_cast<size_t>(longest);
        std::vector<double> x(size), y(size), z(size);
        if (sigmaX > 0) {
            const DericheCoefficients c = title_layers::ComputeDeriche(sigmaX, kRootTwoPi);
            // One inset serves both ends, the smaller of the two margins: W = 100, left = 10 and
            // right = 80 give o = 10, so the causal run starts at 10 and the anticausal run at 89.
            // The subtraction is 64-bit because right is not clamped.
            const int32_t o = std::max(0, int32_t(std::min<int64_t>(left, int64_t(W) - right)));
            for (int32_t r = top; r < bottom; ++r) {
                uint8_t* row = plane.Row(r);
                for (int32_t j = 0; j < W; ++j) x[size_t(j)] = row[j];
                FilterLine(x.data(), W, o, W - 1 - o, c, extend, x[0], x[size_t(W - 1)], y.data(), z.data());
                for (int32_t j = 0; j < W; ++j) row[j] = NearestByte(y[size_t(j)] + z[size_t(j)]);
            }
        }
        if (sigmaY > 0) {
            const DericheCoefficients c = title_layers::ComputeDeriche(sigmaY, kRootTwoPi);
            // Columns run over the full height, so rows from bottom on can still receive the tail
            // of the causal run.
            for (int32_t col = 0; col < W; ++col) {
                for (int32_t r = 0; r < H; ++r) x[size_t(r)] = plane.Row(r)[col];
                FilterLine(x.data(), H, top, bottom - 1, c, extend, x[0], x[size_t(H - 1)], y.data(),
                           z.data());
                for (int32_t r = 0; r < H; ++r) {
                    // The causal part is rounded to a byte before the anticausal part is added.
                    const uint8_t causal = r < top ? 0 : NearestByte(y[size_t(r)]);
                    // The early rounding shows in the result: 10.4 and 5.4 give 10 + 5.4, stored
                    // as 15, where the plain sum 15.8 would give 16.
                    plane.Row(r)[col] = r < bottom ? NearestByte(causal + z[size_t(r)]) : causal;
                }
            }
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int32_t ConvolveChannel(void* channel, const void* kernel) {
    Plane plane;
    Plane weights;
    if (!ReadPlane(channel, &plane) || !ReadPlane(kernel, &weights) || plane.data == nullptr ||
        weights.data == nullptr || weights.height <= 0 || weights.width <= 0)
        return 0;
    // 64-bit sums: a kernel of more than about 66,000 bytes of 255 would overflow 32 bits.
    uint64_t total = 0;
    for (int32_t j = 0; j < weights.height; ++j)
        for (int32_t i = 0; i < weights.width; ++i) total += weights.Row(j)[i];
    // A zero total must stop here because it is the divisor below; an empty channel with a usable
    // kernel counts as done.
    if (total == 0 || plane.width <= 0 || plane.height <= 0) return total == 0 ? 0 : 1;
    std::vector<uint8_t> copy;
    try {
        copy.resize(size_t(plane.width) * size_t(plane.height));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (int32_t y = 0; y < plane.height; ++y)
        std::copy(plane.Row(y), plane.Row(y) + plane.width, copy.begin() + ptrdiff_t(y) * plane.width);
    // For an even size the centre lies right of the middle: a width of 4 gives 2, so the kernel
    // reaches two pixels left and one right.
    const int32_t cx = weights.width / 2;
    const int32_t cy = weights.height / 2;
    for (int32_t y = 0; y < plane.height; ++y) {
        for (int32_t x = 0; x < plane.width; ++x) {
            uint64_t sum = 0;
            // Keeps the kernel rows that land inside the channel. At y = 0 with a kernel 3 high,
            // cy is 1 and j starts at 1, which is source row 0. The kernel is applied without
            // mirroring.
            const int32_t j0 = std::max(0, cy - y), j1 = std::min(weights.height, plane.height - y + cy);
            const int32_t i0 = std::max(0, cx - x), i1 = std::min(weights.width, plane.width - x + cx);
            for (int32_t j = j0; j < j1; ++j) {
                const uint8_t* k = weights.Row(j);
                const uint8_t* s = copy.data() + ptrdiff_t(y - cy + j) * plane.width + (x - cx);
                for (int32_t i = i0; i < i1; ++i) sum += uint64_t(s[i]) * k[i];
            }
            // The divisor is the whole kernel's sum even where part of it hangs outside, so
            // borders darken: a 3 × 3 kernel of ones over a constant 90 gives 90 inside and 4 × 90
            // / 9 = 40 in a corner.
            plane.Row(y)[x] = uint8_t(sum / total);
        }
    }
    return 1;
}

} // namespace mavrel
