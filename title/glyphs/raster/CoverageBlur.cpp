// Coverage planes and their blurs. The Gaussian runs Deriche's fourth-order recursion along rows, then
// down and up the columns, in doubles; the box filter reads a summed-area table.
#include "title/glyphs/raster/CoverageBlur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "title/glyphs/paint/Image.h"

namespace glyphs {

namespace {

// Rounds to the nearest integer, halves to even, and limits to 0..255 (not a number gives 0).
uint8_t EvenByte(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    double whole = std::floor(v);
    const double part = v - whole;
    if (part > 0.5 || (part == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
    return uint8_t(whole);
}

// A sigma below 0.5 blurs as 0.5; 0 or less, or not a number, is off (0).
double EffectiveSigma(double s) {
    if (!(s > 0.0)) return 0.0;
    return s < 0.5 ? 0.5 : s;
}

// The downward (causal) run over n values, zero before the first.
void Causal(const double* x, int32_t n, const title_layers::DericheCoefficients& c, double* y) {
    for (int32_t i = 0; i < n; ++i) {
        double v = c.n[0] * x[i];
        for (int32_t k = 1; k <= 4 && i - k >= 0; ++k) v += c.n[k] * x[i - k] - c.d[k] * y[i - k];
        y[i] = v;
    }
}

// The upward (anticausal) run, zero after the last.
void Anticausal(const double* x, int32_t n, const title_layers::DericheCoefficients& c, double* y) {
    for (int32_t i = n - 1; i >= 0; --i) {
        double v = 0.0;
        for (int32_t k = 1; k <= 4 && i + k < n; ++k) v += c.r[k] * x[i + k] - c.d[k] * y[i + k];
        y[i] = v;
    }
}

// The eight-bit coverage of the pixel tile at unit `tile` of the grid: 0 when none of its ids is set.
uint8_t TileCoverage(const uint16_t* tile) {
    int32_t k = 0;
    for (int32_t unit = 0; unit < 4; ++unit)
        for (int32_t shift = 0; shift < 16; shift += 4) k += ((tile[unit] >> shift) & 0xF) != 0 ? 1 : 0;
    return k == 16 ? 255 : uint8_t(16 * k);
}

// Whether an image of one byte a pixel holds the coverage of an imageWidth × imageHeight grid inside its
// margins.
bool HoldsCoverage(const CImage& image, int32_t imageWidth, int32_t imageHeight) {
    return image.bytesPerPixel == 1 && image.width > 0 && image.height > 0 && image.marginX >= 0 &&
           image.marginY >= 0 && imageWidth > 0 && imageHeight > 0 &&
           image.pixels.size() == size_t(image.width) * size_t(image.height) &&
           int64_t(image.marginX) + imageWidth <= image.width &&
           int64_t(image.marginY) + imageHeight - 2 <= image.height;
}

// A radius as a window half-width: ceil, 0 for none or a negative one, at most 2^24.
int32_t WindowRadius(double r) {
    if (!(r > 0.0)) return 0;
    return int32_t(std::min(std::ceil(r), 16777216.0));
}

} // namespace

void CoverageToPlane(const uint16_t* grid, int32_t imageWidth, int32_t imageHeight, uint8_t* plane,
                     int32_t planeWidth, int32_t marginX, int32_t marginY) {
    if (grid == nullptr || plane == nullptr) return;
    for (int32_t r = 0; r < imageHeight - 2; ++r)
        for (int32_t c = 0; c < imageWidth; ++c) {
            const uint8_t v = TileCoverage(grid + (size_t(r) * size_t(imageWidth) + size_t(c)) * 4);
            if (v != 0) plane[size_t(marginY + r) * size_t(planeWidth) + size_t(marginX + c)] = v;
        }
}

title_layers::DericheCoefficients DericheCoefficients(double sigma) {
    static const double rootOfConstant = std::sqrt(6.28318);
    return title_layers::ComputeDeriche(sigma, rootOfConstant);
}

int32_t GaussianBlur8(uint8_t* plane, int32_t width, int32_t height, double sigmaX, double sigmaY) {
    sigmaX = EffectiveSigma(sigmaX);
    sigmaY = EffectiveSigma(sigmaY);
    if (plane == nullptr || width <= 0 || height <= 0) return 1;
    const size_t W = size_t(width), H = size_t(height), longest = std::max(W, H);
    std::vector<double> x, y, z;
    std::vector<uint8_t> causal;
    try {
        x.resize(longest);
        y.resize(longest);
        z.resize(longest);
        if (sigmaY > 0.0) causal.resize(W * H);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (sigmaX > 0.0) {
        const title_layers::DericheCoefficients c = DericheCoefficients(sigmaX);
        for (size_t r = 0; r < H; ++r) {
            uint8_t* row = plane + r * W;
            for (size_t i = 0; i < W; ++i) x[i] = row[i];
            Causal(x.data(), width, c, y.data());
            Anticausal(x.data(), width, c, z.data());
            for (size_t i = 0; i < W; ++i) row[i] = EvenByte(y[i] + z[i]);
        }
    }
    if (sigmaY > 0.0) {
        const title_layers::DericheCoefficients c = DericheCoefficients(sigmaY);
        for (size_t col = 0; col < W; ++col) {
            for (size_t r = 0; r < H; ++r) x[r] = plane[r * W + col];
            Causal(x.data(), height, c, y.data());
            for (size_t r = 0; r < H; ++r) causal[r * W + col] = EvenByte(y[r]);
            Anticausal(x.data(), height, c, z.data());
            // The downward half is a byte before the upward half is added.
            for (size_t r = 0; r < H; ++r) plane[r * W + col] = EvenByte(causal[r * W + col] + z[r]);
        }
    }
    return 1;
}

void SummedAreaTable(int32_t* work, int32_t width, int32_t height) {
    if (work == nullptr || width <= 0 || height <= 0) return;
    const size_t W = size_t(width);
    // Unsigned sums: a wrapped total still gives the right difference for any window below 2^32.
    auto at = [&](int32_t y, int32_t x) -> uint32_t { return uint32_t(work[size_t(y) * W + size_t(x)]); };
    const bool inner = width >= 4 && height >= 4;
    for (int32_t y = inner ? 1 : 0; y < height; ++y)
        for (int32_t x = inner ? 1 : 0; x < width; ++x) {
            uint32_t v = at(y, x);
            if (x > 0) v += at(y, x - 1);
            if (y > 0) v += at(y - 1, x);
            if (x > 0 && y > 0) v -= at(y - 1, x - 1);
            work[size_t(y) * W + size_t(x)] = int32_t(v);
        }
}

void BoxFilter8(int32_t width, int32_t* work, uint8_t* out, int32_t height, int32_t rx, int32_t ry) {
    if (work == nullptr || out == nullptr || width <= 0 || height <= 0 || rx < 0 || ry < 0) return;
    SummedAreaTable(work, width, height);
    const size_t W = size_t(width);
    const float f = 1.0f / float((2 * int64_t(ry) + 1) * (2 * int64_t(rx) + 1));
    auto S = [&](int64_t y, int64_t x) -> uint32_t { return uint32_t(work[size_t(y) * W + size_t(x)]); };
    auto write = [&](int64_t x, int64_t y, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
        const int32_t sum = int32_t(S(y1, x1) + S(y0, x0) - S(y0, x1) - S(y1, x0));
        const float mean = f * float(sum);
        out[size_t(y) * W + size_t(x)] = uint8_t(std::clamp(mean, 0.0f, 255.0f));
    };
    if (2 * (int64_t(rx) + 1) >= width || 2 * (int64_t(ry) + 1) >= height) {
        auto cx = [&](int64_t v) { return std::clamp<int64_t>(v, 0, width - 1); };
        auto cy = [&](int64_t v) { return std::clamp<int64_t>(v, 0, height - 1); };
        for (int64_t y = 0; y < height; ++y)
            for (int64_t x = 0; x < width; ++x)
                write(x, y, cx(x - rx - 1), cy(y - ry - 1), cx(x + rx), cy(y + ry));
        return;
    }
    for (int64_t y = ry + 1; y <= height - ry - 2; ++y)
        for (int64_t x = rx + 1; x <= width - rx - 2; ++x)
            write(x, y, x - rx - 1, y - ry - 1, x + rx, y + ry);
}

void BlurCoverageGaussian(CImage& image, const uint16_t* grid, int32_t imageWidth, int32_t imageHeight,
                          double sigma) {
    std::fill(image.pixels.begin(), image.pixels.end(), uint8_t(0));
    if (!HoldsCoverage(image, imageWidth, imageHeight)) return;
    CoverageToPlane(grid, imageWidth, imageHeight, image.pixels.data(), image.width, image.marginX,
                    image.marginY);
    static_cast<void>(GaussianBlur8(image.pixels.data(), image.width, image.height, sigma, sigma));
}

void BlurCoverageBox(CImage& image, const uint16_t* grid, int32_t imageWidth, int32_t imageHeight,
                     double radiusX, double radiusY, int32_t passes) {
    std::fill(image.pixels.begin(), image.pixels.end(), uint8_t(0));
    if (!HoldsCoverage(image, imageWidth, imageHeight) || grid == nullptr) return;
    std::vector<int32_t> work(image.pixels.size(), 0);
    // The coverage bytes go into the work plane at the image's positions.
    std::vector<uint8_t> coverage(image.pixels.size(), 0);
    CoverageToPlane(grid, imageWidth, imageHeight, coverage.data(), image.width, image.marginX,
                    image.marginY);
    std::copy(coverage.begin(), coverage.end(), work.begin());
    const int32_t rx = WindowRadius(radiusX), ry = WindowRadius(radiusY);
    BoxFilter8(image.width, work.data(), image.pixels.data(), image.height, rx, ry);
    for (int32_t pass = 1; pass < passes; ++pass) {
        std::copy(image.pixels.begin(), image.pixels.end(), coverage.begin());
        std::copy(image.pixels.begin(), image.pixels.end(), work.begin());
        BoxFilter8(image.width, work.data(), image.pixels.data(), image.height, rx, ry);
        // A pass that changed nothing is a fixed point: the passes left would repeat it.
        if (coverage == image.pixels) break;
    }
}

} // namespace glyphs
