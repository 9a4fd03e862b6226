// The camera matrix, the projective map, the LU inversion and the per-pixel sampling of the
// camera-view transform. Matrices and the map are made once per frame; the pixel loop only divides,
// converts to 16.16 and blends with 8-bit weights.
#include "video/cameraview/CameraTransform.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

namespace ebrane {

namespace {

constexpr double kTiny = 1e-7;       // lengths and sines below this count as 0
constexpr double kZeroPivot = 1e-20; // stands for a pivot of exactly 0
constexpr double kFarAway = 1e10;    // source positions beyond this are outside in any case

double Dot(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The vector over its length, or over 1 when its length is below kTiny.
std::array<double, 3> Normalised(const std::array<double, 3>& v) {
    double length = std::sqrt(Dot(v, v));
    if (length < kTiny) length = 1;
    return {v[0] / length, v[1] / length, v[2] / length};
}

// Removes rounding residue from sines and cosines: cos of 90 degrees comes out near 6e-17 and
// becomes exactly 0.
double Snapped(double value) {
    return std::fabs(value) < kTiny ? 0.0 : value;
}

// A source position in 16.16, in 64 bits so that every finite position up to kFarAway keeps its place;
// beyond it (or not finite) a position `outside` that fails the bounds test.
int64_t Fixed(double position, int64_t outside) {
    // This test must come before the conversion, because casting a NaN or an out-of-range double
    // to an integer is undefined. At the limit, 1e10 * 65536 is about 6.6e14, which fits 64 bits
    // easily.
    if (!std::isfinite(position) || std::fabs(position) > kFarAway) return outside;
    const double whole = std::trunc(position);
    // Whole part and fraction are converted separately, both toward zero: 2.25 gives 2 * 65536 +
    // 16384 = 147456, and -0.5 gives -32768.
    return int64_t(whole) * 65536 + int64_t(std::trunc((position - whole) * 65536));
}

} // namespace

// Factors a row-major n x n matrix in place into a unit lower and an upper triangle, with row
// exchanges, then solves for one unit vector at a time; each solution is a column of the inverse.
std::vector<double> InvertMatrixLU(const std::vector<double>& matrix, int n) {
    std::vector<double> lu = matrix;
    lu.resize(size_t(n) * size_t(n));
    const auto a = [&lu, n](int row, int column) -> double& {
        return lu[size_t(row) * size_t(n) + size_t(column)];
    };
    std::vector<double> scale(size_t(n), 1.0);
    std::vector<int> order(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        double largest = 0;
        for (int j = 0; j < n; ++j) largest = std::max(largest, std::fabs(a(i, j)));
        // Rows are compared for pivoting relative to their largest entry, so a row of big numbers
        // does not win by size alone: (2, -8, 4) gets 0.125. An all-zero row keeps 1, which avoids
        // dividing by zero.
        if (largest != 0) scale[size_t(i)] = 1 / largest;
    }
    for (int j = 0; j < n; ++j) {
        // Entries above the diagonal come first, from the top down, since each one uses those
        // above it in this column and the finished columns to the left.
        for (int i = 0; i < j; ++i) {
            double sum = a(i, j);
            for (int k = 0; k < i; ++k) sum -= a(i, k) * a(k, j);
            a(i, j) = sum;
        }
        double largest = 0;
        int pivot = j;
        for (int i = j; i < n; ++i) {
            double sum = a(i, j);
            for (int k = 0; k < j; ++k) sum -= a(i, k) * a(k, j);
            a(i, j) = sum;
            // On a tie the later row wins because of >=. The entries are not yet divided by the
            // pivot, as the pivot is known only after this loop.
            if (const double scaled = scale[size_t(i)] * std::fabs(sum); scaled >= largest) {
                largest = scaled;
                pivot = i;
            }
        }
        if (pivot != j) {
            // Whole rows are exchanged, including the multipliers already stored left of the
            // diagonal. Row j's scale moves along to the other row; the chosen row's scale is not
            // needed again.
            for (int k = 0; k < n; ++k) std::swap(a(pivot, k), a(j, k));
            scale[size_t(pivot)] = scale[size_t(j)];
        }
        // Records the exchange made at step j, not a finished permutation, so the solver has to
        // replay the exchanges in the same order.
        order[size_t(j)] = pivot;
        if (a(j, j) == 0) a(j, j) = kZeroPivot;
        for (int i = j + 1; i < n; ++i) a(i, j) /= a(j, j);
    }
    std::vector<double> inverse(size_t(n) * size_t(n), 0.0);
    std::vector<double> column(static_cast<size_t>(n));
    for (int unit = 0; unit < n; ++unit) {
        std::fill(column.begin(), column.end(), 0.0);
        column[size_t(unit)] = 1;
        int first = -1; // the first non-zero entry of the permuted right-hand side
        for (int i = 0; i < n; ++i) {
            // Replays exchange i on the right-hand side while substituting forward. Leading zeros
            // are skipped through first, as they would add nothing to the sum.
            const int from = order[size_t(i)];
            double sum = column[size_t(from)];
            column[size_t(from)] = column[size_t(i)];
            if (first >= 0) {
                for (int j = first; j < i; ++j) sum -= a(i, j) * column[size_t(j)];
            } else if (sum != 0) {
                first = i;
            }
            column[size_t(i)] = sum;
        }
        // Back substitution runs from the last row up, because each row needs the unknowns to its
        // right. The diagonal is not exactly 0, since zero pivots were replaced during factoring.
        for (int i = n - 1; i >= 0; --i) {
            double sum = column[size_t(i)];
            for (int j = i + 1; j < n; ++j) sum -= a(i, j) * column[size_t(j)];
            column[size_t(i)] = sum / a(i, i);
        }
        for (int i = 0; i < n; ++i) inverse[size_t(i) * size_t(n) + size_t(unit)] = column[size_t(i)];
    }
    return inverse;
}

// The result is b times a, not a times b. For column vectors, a is therefore the step applied
// first, so nested calls read in the order the steps happen.
Matrix4 MultiplyMatrix4(const Matrix4& a, const Matrix4& b) {
    Matrix4 product{};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += b[size_t(row * 4 + k)] * a[size_t(k * 4 + column)];
            product[size_t(row * 4 + column)] = sum;
        }
    return product;
}

Matrix4 BuildCameraMatrix(double x, double y, double z, const std::array<double, 3>& up, double roll,
                          double zoom, double k, double fullWidth, double fullHeight) {
    // Moves the origin to the middle of the full-size picture and turns y upward: with a height of
    // 120, row 0 becomes 60.
    const Matrix4 toCentred = {1, 0, 0, -fullWidth / 2, 0, -1, 0, fullHeight / 2, 0, 0, 1, 0, 0, 0, 0, 1};
    const std::array<double, 3> forward = Normalised({x, y, z});
    const double along = Dot(up, forward);
    // Takes the part of up along forward away, leaving a vector at right angles to it. If up lies
    // along forward, this vector and right are both zero, as Normalised then divides by 1.
    const std::array<double, 3> upright =
        Normalised({up[0] - along * forward[0], up[1] - along * forward[1], up[2] - along * forward[2]});
    const std::array<double, 3> right = Normalised({upright[1] * forward[2] - upright[2] * forward[1],
                                                    upright[2] * forward[0] - upright[0] * forward[2],
                                                    upright[0] * forward[1] - upright[1] * forward[0]});
    // The columns are the camera's three axes and its position, so this matrix leads from camera
    // to scene coordinates; its inverse leads the other way.
    const std::vector<double> camera = {
        right[0], upright[0], forward[0], x, right[1], upright[1], forward[1], y,
        right[2], upright[2], forward[2], z, 0,        0,          0,          1};
    const std::vector<double> inverse = InvertMatrixLU(camera, 4);
    Matrix4 fromCamera{};
    std::memcpy(fromCamera.data(), inverse.data(), sizeof fromCamera);
    const double c = Snapped(std::cos(-roll));
    const double n = Snapped(std::sin(-roll));
    // Applies roll and zoom, turns y downward again and puts 1 - k * z in the fourth row for the
    // perspective divide. Dividing by zoom means a larger zoom value gives a smaller picture.
    const Matrix4 lens = {c / zoom, -n / zoom, 0, 0, -n / zoom, -c / zoom, 0, 0, 0, 0, 1, 0, 0, 0, -k, 1};
    return MultiplyMatrix4(MultiplyMatrix4(toCentred, fromCamera), lens);
}

// Finds the map from screen back to source: x = (k0 * sx + k1 * sy + k4) / (k6 * sx + k7 * sy +
// 1), and y likewise with k2, k3 and k5. Multiplying out the divisor makes each corner give two
// linear equations, eight in all for eight unknowns. The pixel loop relies on this order of
// coefficients.
std::array<double, 8> SolveProjectiveMap(const std::array<Point, 4>& source,
                                         const std::array<Point, 4>& screen) {
    std::vector<double> system;
    system.reserve(64);
    std::array<double, 8> rightSide{};
    for (size_t j = 0; j < 4; ++j) {
        const double x = source[j].x, y = source[j].y, sx = screen[j].x, sy = screen[j].y;
        system.insert(system.end(), {sx, sy, 0, 0, 1, 0, -x * sx, -x * sy});
        system.insert(system.end(), {0, 0, sx, sy, 0, 1, -y * sx, -y * sy});
        rightSide[2 * j] = x;
        rightSide[2 * j + 1] = y;
    }
    const std::vector<double> inverse = InvertMatrixLU(system, 8);
    std::array<double, 8> k{};
    for (size_t row = 0; row < 8; ++row)
        for (size_t column = 0; column < 8; ++column) k[row] += inverse[row * 8 + column] * rightSide[column];
    return k;
}

ViewMap ComputeViewMap(const CameraView& view, int32_t width, int32_t height) {
    const double w = width;
    const double h = height;
    // Scales lengths given in preview pixels to the frame, so preview and full frame show the same
    // view: at width 640 against 160, s is 4, distance 10 becomes 40 and focal length 500 gives k
    // = 1/2000.
    const double s = w / double(view.previewWidth);
    // With the default settings at width 160, corner x positions 0 and 159 land near -1.47 and
    // 160.45, so the picture slightly overfills the frame.
    const double zoom = view.zoom - 0.02;
    const double d = view.distance * s;
    const double k = 1 / (s * view.focalLength);
    const double fullWidth = w * view.horizontalFactor;
    const double fullHeight = h * view.verticalFactor;
    // The camera sits on a sphere of radius d around the picture's centre: both angles 0 give (0,
    // 0, d), longitude 90 degrees gives (d, 0, 0).
    const double x = Snapped(d * std::cos(view.latitude) * std::sin(view.longitude));
    const double y = Snapped(d * std::sin(view.latitude));
    const double z = Snapped(d * std::cos(view.latitude) * std::cos(view.longitude));
    const Matrix4 m = BuildCameraMatrix(x, y, z, {0, 1, 0}, view.roll, zoom, k, fullWidth, fullHeight);
    ViewMap map;
    // Any four such points fix the map for the whole plane, so it also holds beyond them when a
    // size factor makes the full size larger than w x h.
    const std::array<Point, 4> source = {Point{0, 0}, Point{w - 1, 0}, Point{w - 1, h - 1}, Point{0, h - 1}};
    for (size_t j = 0; j < 4; ++j) {
        const double column[4] = {source[j].x, source[j].y, 0, 1};
        double q[4];
        for (size_t row = 0; row < 4; ++row) {
            q[row] = 0;
            for (size_t i = 0; i < 4; ++i) q[row] += m[row * 4 + i] * column[i];
        }
        // Divides by the perspective term, then adds back the half size that the centring step
        // took off.
        map.corners[j] = {q[0] / q[3] + fullWidth * 0.5, q[1] / q[3] + fullHeight * 0.5};
    }
    map.k = SolveProjectiveMap(source, map.corners);
    return map;
}

// Moves each byte from a toward b by the top 8 bits of the 16-bit fraction f. The weight ends at
// 255 of 256, so b is never fully reached: 0 toward 255 gives at most 254.
uint32_t BlendPixel(uint32_t a, uint32_t b, uint32_t f) {
    const int32_t weight = int32_t((f >> 8) & 0xFF);
    if (weight == 0) return a;
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int32_t from = int32_t((a >> shift) & 0xFF);
        const int32_t to = int32_t((b >> shift) & 0xFF);
        // An arithmetic shift of the signed product rounds toward minus infinity.
        result |= uint32_t(from + (((to - from) * weight) >> 8)) << shift;
    }
    return result;
}

uint32_t PixelView::At(int32_t x, int32_t y) const {
    // Row 0 is the top of the picture but lies last in memory. There is no bounds check, so x and
    // y must already be inside the view.
    const uint8_t* at = pixels + ptrdiff_t(height - 1 - y) * rowBytes + ptrdiff_t(x) * 4;
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

void PixelView::Set(int32_t x, int32_t y, uint32_t pixel) const {
    uint8_t* at = pixels + ptrdiff_t(height - 1 - y) * rowBytes + ptrdiff_t(x) * 4;
    at[0] = uint8_t(pixel);
    at[1] = uint8_t(pixel >> 8);
    at[2] = uint8_t(pixel >> 16);
    at[3] = uint8_t(pixel >> 24);
}

void SampleBilinear(int32_t u, int32_t v, int32_t c, int32_t r, const PixelView& source,
                    const PixelView& destination, uint32_t fill) {
    const int32_t iu = u >> 16;
    const uint32_t fu = uint32_t(u) & 0xFFFF;
    const int32_t iv = v >> 16;
    const uint32_t fv = uint32_t(v) & 0xFFFF;
    uint32_t pixel;
    // Border pixels fade into the fill colour instead of a neighbour: u = 0x4000 in column 0 gives
    // a quarter source, three quarters fill. Columns are tested before rows, so a corner fades
    // sideways only. These cases also keep iu + 1 and iv + 1 inside the source in the last branch;
    // the caller must pass positions within the source.
    if (iu == 0) {
        pixel = BlendPixel(fill, source.At(0, iv), fu);
    } else if (iu == source.width - 1) {
        pixel = BlendPixel(source.At(source.width - 1, iv), fill, fu);
    } else if (iv == 0) {
        pixel = BlendPixel(fill, source.At(iu, 0), fv);
    } else if (iv == source.height - 1) {
        pixel = BlendPixel(source.At(iu, source.height - 1), fill, fv);
    } else {
        const uint32_t top = BlendPixel(source.At(iu, iv), source.At(iu + 1, iv), fu);
        const uint32_t bottom = BlendPixel(source.At(iu, iv + 1), source.At(iu + 1, iv + 1), fu);
        pixel = BlendPixel(top, bottom, fv);
    }
    destination.Set(c, r, pixel);
}

void RenderCameraView(host::Vrpix* source, host::Vrpix* destination, double longitude, double latitude,
                      double roll, double focalLength, double distance, double zoom, int32_t previewLeft,
                      int32_t /*previewTop*/, int32_t previewRight, int32_t /*previewBottom*/,
                      uint32_t fillColour, int16_t fillAlpha, int32_t verticalFactor,
                      int32_t horizontalFactor) {
    if (source == nullptr || destination == nullptr) return;
    const host::Rect bounds = host::vrpixGetBounds(source);
    const host::Rect destinationBounds = host::vrpixGetBounds(destination);
    // Rows of the larger buffer would be written past the smaller one.
    if (bounds.left != destinationBounds.left || bounds.top != destinationBounds.top ||
        bounds.right != destinationBounds.right || bounds.bottom != destinationBounds.bottom)
        return;
    const int32_t width = bounds.right - bounds.left;
    const int32_t height = bounds.bottom - bounds.top;
    if (width < 1 || height < 1 || horizontalFactor < 1 || verticalFactor < 1) return;

    uint32_t fill = 0;
    host::Vrpix* sampled = source;
    host::Vrpix* copy = nullptr;
    if (fillAlpha != 0) {
        // Reorders 0x00BBGGRR into the pixel layout with full alpha: 0x00112233 becomes
        // 0xFF332211. Without fill alpha, the fill stays 0 and the source is sampled directly.
        fill = 0xFF000000u | (fillColour & 0xFF) << 16 | ((fillColour >> 8) & 0xFF) << 8 |
               ((fillColour >> 16) & 0xFF);
        // SmoothAlpha is run on a copy, so the source's own pixels are not handed to it. If the
        // copy cannot be made, the destination is left unwritten.
        copy = host::vrpixNew(width, height);
        if (copy == nullptr) return;
        if (host::vrpixCopy(source, &bounds, copy, &bounds) != 0) {
            host::vrpixDispose(copy);
            return;
        }
        host::SmoothAlpha(host::vrpixGetPixels(copy), host::vrpixGetRowbytes(copy), width, height);
        sampled = copy;
    }
    const PixelView from{host::vrpixGetPixels(sampled), host::vrpixGetRowbytes(sampled), width, height};
    const PixelView to{host::vrpixGetPixels(destination), host::vrpixGetRowbytes(destination), width, height};

    CameraView view;
    view.longitude = longitude;
    view.latitude = latitude;
    view.roll = roll;
    view.focalLength = focalLength;
    view.distance = distance;
    view.zoom = zoom;
    view.previewWidth = previewRight - previewLeft;
    view.verticalFactor = verticalFactor;
    view.horizontalFactor = horizontalFactor;
    const std::array<double, 8> k = ComputeViewMap(view, width, height).k;

    // Positions are 16.16 in 64 bits; the source's whole area is [0, W) x [0, H).
    const int64_t uLimit = int64_t(width) * 65536;
    const int64_t vLimit = int64_t(height) * 65536;
    for (int32_t r = 0; r < height; ++r) {
        // The map works in full-size coordinates, so pixel positions are multiplied by the size
        // factors here and source positions divided by them below: with a factor of 2, column 100
        // is looked up at x = 200.
        const double y = double(r) * verticalFactor;
        for (int32_t c = 0; c < width; ++c) {
            const double x = double(c) * horizontalFactor;
            // A zero divisor needs no test of its own: it yields an infinity or NaN, which Fixed
            // replaces with ten times the limit. Even halved by a size factor, that fails the
            // bounds test and the pixel gets the fill.
            const double den = k[6] * x + k[7] * y + 1;
            const double sourceX = (k[0] * x + k[1] * y + k[4]) / den;
            const double sourceY = (k[2] * x + k[3] * y + k[5]) / den;
            const int64_t u = Fixed(sourceX, 10 * uLimit) / horizontalFactor;
            const int64_t v = Fixed(sourceY, 10 * vLimit) / verticalFactor;
            // The test is made on the 64-bit values, before they are narrowed for the sampler.
            if (u >= 0 && u < uLimit && v >= 0 && v < vLimit)
                SampleBilinear(int32_t(u), int32_t(v), c, r, from, to, fill);
            else
                to.Set(c, r, fill);
        }
    }
    // The copy must live until here, because the view sampled in the loop points into its pixels.
    host::vrpixDispose(copy);
}

} // namespace ebrane
