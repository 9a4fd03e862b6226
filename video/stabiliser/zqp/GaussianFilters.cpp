// Gaussian kernels, view convolutions and the corner detector's buffer filters.
#include "video/stabiliser/zqp/GaussianFilters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "outside/vxl/vil2/vil2_convolve_1d.h"

namespace {

// A length beyond the integers (or from a NaN sigma) counts as none.
int TruncatedLength(double length) {
    // Converting a floating value outside the range of int is undefined, so the range is tested
    // first; a NaN fails both comparisons and gives 0.
    return length > -2e9 && length < 2e9 ? int(length) : 0;
}

} // namespace

int zqp_gaussian_half_length(float sigma) {
    // The count includes the centre tap: sigma 1 gives 4, for offsets 0 to 3 and a full kernel of
    // 7 taps.
    return TruncatedLength(3.0f * sigma + 1.0f);
}

int zqp_gaussian_half_length(double sigma) {
    // Computed in double, so a sigma just under a step can get another count than in float:
    // 0.99999999 gives 3 here, but rounds to 1.0f and gives 4 there.
    return TruncatedLength(3.0 * sigma + 1.0);
}

namespace {

constexpr double kRootTwoPi = 2.5066282746310002;

} // namespace

double zqp_gaussian_tap(int type, double sigma, int k) {
    double sum = 0;
    for (int s = 0; s < 5; ++s) {
        // Five samples at the middles of the fifths of pixel k, whose mean stands for the Gaussian
        // over the whole pixel. For k = 1 they lie at 0.6, 0.8, 1.0, 1.2 and 1.4.
        const double x = k - 0.4 + 0.2 * s;
        const double g = std::exp(-x * x / (2 * sigma * sigma)) / (sigma * kRootTwoPi);
        if (type == zqp_kernel_smoothing)
            sum += g;
        else if (type == zqp_kernel_derivative)
            sum += g * x / (sigma * sigma);
        else if (type == zqp_kernel_second_derivative)
            sum += g * (x * x / (sigma * sigma * sigma * sigma) - 1 / (sigma * sigma));
    }
    return 0.2 * sum;
}

float zqp_gaussian_tap(int type, float sigma, int k) {
    const double sd = sigma;
    double sum = 0;
    for (int s = 0; s < 5; ++s) {
        const double x = k - 0.4 + 0.2 * s;
        // Only one factor of the square in the exponent is rounded to float, and the mean below
        // uses 0.2f. The taps can therefore differ in their last bits from the double overload's
        // result cast to float, and rearranging the arithmetic would change them.
        const double xf = float(x);
        const double g = std::exp(-x * xf / (2 * sd * sd)) / (sd * kRootTwoPi);
        if (type == zqp_kernel_smoothing)
            sum += g;
        else if (type == zqp_kernel_derivative)
            sum += g * xf / (sd * sd);
        else if (type == zqp_kernel_second_derivative)
            sum += g * (xf * xf / (sd * sd * sd * sd) - 1 / (sd * sd));
    }
    return float(double(0.2f) * sum);
}

namespace {

// Weight of offset i in the scale of a kernel of this type.
double ScaleWeight(int type, int i) {
    // The weights are the signals on which each filter should give exactly 1: a constant 1 for
    // smoothing, a ramp of slope 1 for the derivative, and i * i / 2, whose second derivative is
    // 1, for the last.
    if (type == zqp_kernel_smoothing) return 1;
    if (type == zqp_kernel_derivative) return std::abs(i);
    if (type == zqp_kernel_second_derivative) return double(i) * i / 2;
    return 0;
}

template <class T> bool HalfKernel(T sigma, zqp_half_kernel<T>& kernel, int type) {
    // Cleared first and set again only once the taps are complete, so a refused sigma leaves a
    // kernel with a count of 0, which zqp_smooth_separable treats as nothing to do.
    kernel.count = 0;
    const int count = zqp_gaussian_half_length(sigma);
    // Tests the count against the capacity before any tap is written, as the taps go into storage
    // of fixed size. The negated comparison also refuses a NaN sigma.
    if (!(sigma > 0) || count < 1 || count > zqp_half_kernel<T>::capacity) return false;
    double scale = 0;
    for (int k = 0; k < count; ++k) {
        kernel.taps[k] = zqp_gaussian_tap(type, sigma, k);
        // Each tap beyond the centre stands for two pixels, one on either side, and so counts
        // twice in the scale.
        scale += (k == 0 ? 1 : 2) * ScaleWeight(type, k) * kernel.taps[k];
    }
    for (int k = 0; k < count; ++k) kernel.taps[k] = T(kernel.taps[k] / scale);
    kernel.count = count;
    return true;
}

} // namespace

bool zqp_gaussian_half_kernel(float sigma, zqp_half_kernel<float>& kernel, int type) {
    return HalfKernel(sigma, kernel, type);
}

bool zqp_gaussian_half_kernel(double sigma, zqp_half_kernel<double>& kernel, int type) {
    return HalfKernel(sigma, kernel, type);
}

// Builds the full kernel in convolution order, the tap for the largest positive offset first. For
// n = 4 the seven taps belong to the offsets 3, 2, 1, 0, -1, -2, -3, so the pixel at offset o
// takes the tap at index n - 1 - o. The order matters for derivatives, whose sign would flip if it
// were reversed.
zqp_kernel zqp_gaussian_kernel(int type, float sigma, int n) {
    zqp_kernel kernel;
    kernel.type = type;
    // Returns a kernel without taps, which Convolve turns into an empty rectangle.
    if (n < 1 || !(sigma > 0)) return kernel;
    kernel.taps.resize(std::size_t(2 * n - 1));
    for (int m = 0; m < 2 * n - 1; ++m) kernel.taps[m] = zqp_gaussian_tap(type, sigma, (n - 1) - m);
    // Summed from the taps of the absolute offsets: the derivative's taps have opposite signs on
    // the two sides, and with even weights they would cancel to about 0.
    double scale = 0;
    for (int i = -(n - 1); i <= n - 1; ++i)
        scale += ScaleWeight(type, i) * zqp_gaussian_tap(type, sigma, std::abs(i));
    // The scale may be negative, and dividing by it as it stands would turn the sign of every tap.
    scale = std::fabs(scale);
    for (float& tap : kernel.taps) tap = float(tap / scale);
    return kernel;
}

// ---- Convolutions of views ----

namespace {

// A derivative sum can be negative or exceed 255, and a plain cast of such a value to unsigned
// char is undefined, so bytes take their own path.
template <class T> T StorePixel(double sum) {
    if constexpr (std::is_same_v<T, unsigned char>)
        return zqp_low_byte(sum);
    else
        return T(sum);
}

template <class T>
void ConvolveRows(const vil2_image_view<T>& src, vil2_image_view<T>& dst, const zqp_kernel& kernel,
                  const zqp_rectangle& r, int h) {
    // Points at the middle tap, because vil2_convolve_1d indexes the kernel from -h to h.
    const float* centre = kernel.taps.data() + h;
    for (unsigned p = 0; p < src.nplanes(); ++p)
        for (int32_t j = r.j0; j < r.j1; ++j)
            vil2_convolve_1d(&src(unsigned(r.i0), unsigned(j), p), unsigned(r.i1 - r.i0), src.istep(),
                             &dst(unsigned(r.i0), unsigned(j), p), dst.istep(), centre, -h, h, double(0),
                             vil2_convolve_ignore_edge, StorePixel<T>);
}

template <class T>
void ConvolveColumns(const vil2_image_view<T>& src, vil2_image_view<T>& dst, const zqp_kernel& kernel,
                     const zqp_rectangle& r, int h) {
    // One running sum per column of the stretch. Whole source rows are added one after another, so
    // memory is walked along rows although the filter runs down the columns.
    std::vector<float> sum(std::size_t(r.i1 - r.i0));
    for (unsigned p = 0; p < src.nplanes(); ++p)
        for (int32_t j = r.j0 + h; j < r.j1 - h; ++j) {
            std::fill(sum.begin(), sum.end(), 0.0f);
            for (int o = -h; o <= h; ++o) {
                // The same pairing of tap and offset as in the row version, where convolution
                // reverses the kernel. For h = 3 the row at offset 2 takes tap 1.
                const float tap = kernel.taps[std::size_t(h - o)];
                const T* row = &src(unsigned(r.i0), unsigned(j + o), p);
                const std::ptrdiff_t step = src.istep();
                // Both branches do the same arithmetic; the first spares the multiplication by the
                // step when pixels lie side by side.
                if (step == 1)
                    for (std::size_t k = 0; k < sum.size(); ++k) sum[k] += tap * float(row[k]);
                else
                    for (std::size_t k = 0; k < sum.size(); ++k)
                        sum[k] += tap * float(row[std::ptrdiff_t(k) * step]);
            }
            for (std::size_t k = 0; k < sum.size(); ++k)
                dst(unsigned(r.i0) + unsigned(k), unsigned(j), p) = StorePixel<T>(sum[k]);
        }
}

enum class Axis { i, j };

zqp_rectangle Convolve(const vil2_image_view_base& src, vil2_image_view_base& dst, const zqp_kernel& kernel,
                       const zqp_rectangle& region, Axis axis, const char* caller) {
    // The checks come before set_size, so a refused pair of views leaves the destination at its
    // old size.
    if (!zqp_check_type(src, dst, caller) || !zqp_check_inplace(src, dst, caller)) return {};
    dst.set_size(src.ni(), src.nj(), src.nplanes());
    const zqp_rectangle r = zqp_held_to_view(zqp_region_or_image(region, src), src);
    // Tested after the resizing, so dst has the source's size even when no pixel is computed.
    if (kernel.taps.empty()) return {};
    // Assumes an odd number of taps with the centre in the middle: 7 taps give h = 3.
    const int h = int(kernel.taps.size() - 1) / 2;
    // A stretch no longer than the kernel has no pixel whose whole window lies inside it.
    const int32_t length = axis == Axis::i ? r.i1 - r.i0 : r.j1 - r.j0;
    // With 7 taps a stretch of 6 pixels yields nothing and one of 7 yields a single pixel.
    if (length <= 2 * h || r.i1 <= r.i0 || r.j1 <= r.j0) return {};
    const auto run = [&](const auto& typed_src, auto& typed_dst) {
        if (axis == Axis::i)
            ConvolveRows(typed_src, typed_dst, kernel, r, h);
        else
            ConvolveColumns(typed_src, typed_dst, kernel, r, h);
    };
    // The source's format picks the type for both views, so they must hold the same pixel type; a
    // cast to a reference throws std::bad_cast on a mismatch.
    if (src.pixel_format() == VIL2_PIXEL_FORMAT_BYTE)
        run(dynamic_cast<const vil2_image_view<unsigned char>&>(src),
            dynamic_cast<vil2_image_view<unsigned char>&>(dst));
    else if (src.pixel_format() == VIL2_PIXEL_FORMAT_FLOAT)
        run(dynamic_cast<const vil2_image_view<float>&>(src), dynamic_cast<vil2_image_view<float>&>(dst));
    else {
        zqp_report_format(src.pixel_format(), caller);
        return {};
    }
    // Covers just the pixels whose whole window lay in the region; those outside it hold no result
    // of this call. For columns 0 to 100 and h = 3 it spans 3 to 97. A second pass has to start
    // from this rectangle.
    if (axis == Axis::i) return zqp_rectangle(r.i0 + h, r.j0, r.i1 - h, r.j1);
    return zqp_rectangle(r.i0, r.j0 + h, r.i1, r.j1 - h);
}

bool Supported(const vil2_image_view_base& view) {
    return view.pixel_format() == VIL2_PIXEL_FORMAT_BYTE || view.pixel_format() == VIL2_PIXEL_FORMAT_FLOAT;
}

zqp_rectangle GaussianFilter(const vil2_image_view_base& src, vil2_image_view_base& dst, float sigma,
                             const zqp_rectangle& region, int type, Axis axis, const char* caller) {
    if (!zqp_check_type(src, dst, caller) || !zqp_check_inplace(src, dst, caller)) return {};
    // Refused here, before Convolve can resize dst, and so reported once instead of again for the
    // empty result below.
    if (!Supported(src)) {
        zqp_report_format(src.pixel_format(), caller);
        return {};
    }
    const zqp_rectangle r = Convolve(
        src, dst, zqp_gaussian_kernel(type, sigma, zqp_gaussian_half_length(sigma)), region, axis, caller);
    // An empty result is reported with the pixel format whatever emptied it; a sigma not above 0
    // or a region no longer than the kernel ends here too.
    if (r.is_empty()) zqp_report_format(src.pixel_format(), caller);
    return r;
}

} // namespace

zqp_rectangle zqp_convolve_i(const vil2_image_view_base& src, vil2_image_view_base& dst,
                             const zqp_kernel& kernel, const zqp_rectangle& region) {
    // Unlike the Gaussian filters, this returns an empty rectangle for an empty kernel or a short
    // region without reporting it.
    return Convolve(src, dst, kernel, region, Axis::i, "zqp_convolve_i");
}

zqp_rectangle zqp_convolve_j(const vil2_image_view_base& src, vil2_image_view_base& dst,
                             const zqp_kernel& kernel, const zqp_rectangle& region) {
    return Convolve(src, dst, kernel, region, Axis::j, "zqp_convolve_j");
}

zqp_rectangle zqp_gaussian_derivative_i(const vil2_image_view_base& src, vil2_image_view_base& dst,
                                        float sigma, const zqp_rectangle& region) {
    return GaussianFilter(src, dst, sigma, region, zqp_kernel_derivative, Axis::i,
                          "zqp_gaussian_derivative_i");
}

zqp_rectangle zqp_gaussian_derivative_j(const vil2_image_view_base& src, vil2_image_view_base& dst,
                                        float sigma, const zqp_rectangle& region) {
    return GaussianFilter(src, dst, sigma, region, zqp_kernel_derivative, Axis::j,
                          "zqp_gaussian_derivative_j");
}

zqp_rectangle zqp_smooth_gaussian_i(const vil2_image_view_base& src, vil2_image_view_base& dst, float sigma,
                                    const zqp_rectangle& region) {
    return GaussianFilter(src, dst, sigma, region, zqp_kernel_smoothing, Axis::i, "zqp_smooth_gaussian_i");
}

zqp_rectangle zqp_smooth_gaussian_j(const vil2_image_view_base& src, vil2_image_view_base& dst, float sigma,
                                    const zqp_rectangle& region) {
    return GaussianFilter(src, dst, sigma, region, zqp_kernel_smoothing, Axis::j, "zqp_smooth_gaussian_j");
}

zqp_rectangle zqp_smooth_gaussian_2d(const vil2_image_view_base& src, vil2_image_view_base& dst,
                                     float sigma_i, float sigma_j, const zqp_rectangle& region) {
    // The temporary takes the source's pixel type, so a byte image is cut back to bytes between
    // the passes. The source has been read in full before dst is touched.
    const auto two_passes = [&](auto& temp) -> zqp_rectangle {
        const zqp_rectangle first = zqp_smooth_gaussian_i(src, temp, sigma_i, region);
        // An empty first result would mean "the whole image" to the second pass.
        if (first.is_empty()) return {};
        // Reads only what the first pass wrote, so the result shrinks along both axes: a 100 x 80
        // view with both sigmas 1 gives columns 3 to 97 and rows 3 to 77.
        return zqp_smooth_gaussian_j(temp, dst, sigma_j, first);
    };
    zqp_rectangle result;
    if (src.pixel_format() == VIL2_PIXEL_FORMAT_BYTE) {
        vil2_image_view<unsigned char> temp;
        result = two_passes(temp);
    } else if (src.pixel_format() == VIL2_PIXEL_FORMAT_FLOAT) {
        vil2_image_view<float> temp;
        result = two_passes(temp);
    }
    if (result.is_empty()) {
        zqp_report_format(src.pixel_format(), "zqp_smooth_gaussian_2d");
        return {};
    }
    return result;
}

// ---- Filters of the corner detector's buffers ----

namespace {

zqp_region HeldToBuffers(const zqp_region& region, const zqp_float_buffer& a, const zqp_float_buffer& b) {
    return zqp_clip(region, std::min(a.width(), b.width()), std::min(a.height(), b.height()));
}

// Symmetric sums (smoothing): k[0] in(x) + sum of k[t] (in(x - t) + in(x + t)); antisymmetric ones
// (derivatives): k[0] in(x) + sum of k[t] (in(x + t) - in(x - t)), x running along a row or a column.
enum class Taps { symmetric, antisymmetric };

// Along each row, for rows [row0, row1) and columns [col0, col1); Count > 0 fixes the tap count at
// compile time, so that the tap loop unrolls.
template <int Count, Taps Kind, class Tap>
void AlongRows(const zqp_float_buffer& in, zqp_float_buffer& out, const Tap* k, int count, int row0, int row1,
               int col0, int col1) {
    // The loops do not check bounds: the caller must keep n - 1 pixels free on both sides of the
    // output range. The output must be another buffer than the input, since later sums read pixels
    // to the left again.
    const int n = Count > 0 ? Count : count;
    for (int r = row0; r < row1; ++r) {
        const float* s = in[r];
        float* d = out[r];
        for (int c = col0; c < col1; ++c) {
            double sum = double(k[0]) * s[c];
            for (int t = 1; t < n; ++t)
                sum += double(k[t]) *
                       (Kind == Taps::symmetric ? double(s[c - t]) + s[c + t] : double(s[c + t]) - s[c - t]);
            d[c] = float(sum);
        }
    }
}

// The same along each column, with the rows a window reaches looked up once per output row.
template <int Count, Taps Kind, class Tap>
void AlongColumns(const zqp_float_buffer& in, zqp_float_buffer& out, const Tap* k, int count, int row0,
                  int row1, int col0, int col1) {
    const int n = Count > 0 ? Count : count;
    const float* above[zqp_half_kernel<double>::capacity];
    const float* below[zqp_half_kernel<double>::capacity];
    for (int r = row0; r < row1; ++r) {
        // Entry 0 of both tables is the row itself, which is why the centre tap reads above[0].
        // The tables have a fixed length, so n must not exceed the capacity.
        for (int t = 0; t < n; ++t) {
            above[t] = in[r - t];
            below[t] = in[r + t];
        }
        float* d = out[r];
        for (int c = col0; c < col1; ++c) {
            double sum = double(k[0]) * above[0][c];
            for (int t = 1; t < n; ++t)
                sum += double(k[t]) * (Kind == Taps::symmetric ? double(above[t][c]) + below[t][c]
                                                               : double(below[t][c]) - above[t][c]);
            d[c] = float(sum);
        }
    }
}

// Calls f with the tap count as a compile-time constant for the counts 2 to 6 (sigmas of 1/3 to 5/3, the
// detector's 1 among them), and with 0, "count at run time", for any other.
template <class F> void WithTapCount(int count, F f) {
    // The count travels as a type, so the callee can use decltype(count)::value as a template
    // argument, which an ordinary int parameter would not allow.
    switch (count) {
    case 2:
        return f(std::integral_constant<int, 2>());
    case 3:
        return f(std::integral_constant<int, 3>());
    case 4:
        return f(std::integral_constant<int, 4>());
    case 5:
        return f(std::integral_constant<int, 5>());
    case 6:
        return f(std::integral_constant<int, 6>());
    default:
        return f(std::integral_constant<int, 0>());
    }
}

template <int Count>
void Gradient(const zqp_region& g, const zqp_half_kernel<float>& ks, const zqp_half_kernel<float>& kd,
              const zqp_float_buffer& image, zqp_float_buffer& gradx, zqp_float_buffer& grady,
              zqp_float_buffer& temp) {
    const int n = ks.count, m = kd.count;
    const float* s = ks.taps.data();
    const float* d = kd.taps.data();
    // 1. Smooth within each row into temp; 2. differentiate temp within each column into grady.
    AlongRows<Count, Taps::symmetric>(image, temp, s, n, g.row_start, g.row_end, g.col_start + n - 1,
                                      g.col_end - n + 1);
    // Must finish before the next step, which overwrites temp. Since image is read again there,
    // grady cannot share its buffer.
    AlongColumns<Count, Taps::antisymmetric>(temp, grady, d, m, g.row_start + m - 1, g.row_end - m + 1,
                                             g.col_start + n - 1, g.col_end - n + 1);
    // 3. Smooth within each column into temp; 4. differentiate temp within each row into gradx.
    AlongColumns<Count, Taps::symmetric>(image, temp, s, n, g.row_start + n - 1, g.row_end - n + 1,
                                         g.col_start, g.col_end);
    // Reaches m - 1 columns to each side, which is why the step before smoothed the full width of
    // the region and left out only rows.
    AlongRows<Count, Taps::antisymmetric>(temp, gradx, d, m, g.row_start + n - 1, g.row_end - n + 1,
                                          g.col_start + m - 1, g.col_end - m + 1);
}

} // namespace

zqp_region zqp_gaussian_gradient(const zqp_region& region, const zqp_float_buffer& image,
                                 zqp_float_buffer& gradx, zqp_float_buffer& grady, zqp_float_buffer& temp,
                                 float sigma) {
    zqp_half_kernel<float> ks, kd;
    // Nothing has been written yet when a sigma is refused, and the caller sees an empty region.
    if (!zqp_gaussian_half_kernel(sigma, ks, zqp_kernel_smoothing) ||
        !zqp_gaussian_half_kernel(sigma, kd, zqp_kernel_derivative))
        return {};
    const zqp_region g = HeldToBuffers(HeldToBuffers(region, image, temp), gradx, grady);
    // One Count serves both kernels in Gradient, so it may be fixed only when their counts agree.
    WithTapCount(ks.count == kd.count ? ks.count : 0,
                 [&](auto count) { Gradient<decltype(count)::value>(g, ks, kd, image, gradx, grady, temp); });
    // The part where both gradients are valid: for sigma 1, with 4 taps, it lies 3 pixels inside
    // the clipped region on every side.
    return g.shrunk(kd.count - 1);
}

namespace {

template <int Count>
void SmoothSeparable(const zqp_region& g, const zqp_half_kernel<double>& kernel, zqp_float_buffer& image,
                     zqp_float_buffer& temp) {
    const int n = kernel.count;
    AlongRows<Count, Taps::symmetric>(image, temp, kernel.taps.data(), n, g.row_start, g.row_end,
                                      g.col_start + n - 1, g.col_end - n + 1);
    // Writes back into image, which is possible because the row pass has already put everything
    // needed into temp. The outer n - 1 pixels of the region keep their unsmoothed values.
    AlongColumns<Count, Taps::symmetric>(temp, image, kernel.taps.data(), n, g.row_start + n - 1,
                                         g.row_end - n + 1, g.col_start + n - 1, g.col_end - n + 1);
}

} // namespace

void zqp_smooth_separable(const zqp_region& region, const zqp_half_kernel<double>& kernel,
                          zqp_float_buffer& image, zqp_float_buffer& temp) {
    const zqp_region g = HeldToBuffers(region, image, temp);
    // Guards the fixed row tables of AlongColumns, and leaves the image unchanged for a kernel
    // whose construction failed with a count of 0.
    if (kernel.count < 1 || kernel.count > zqp_half_kernel<double>::capacity) return;
    WithTapCount(kernel.count,
                 [&](auto count) { SmoothSeparable<decltype(count)::value>(g, kernel, image, temp); });
}
