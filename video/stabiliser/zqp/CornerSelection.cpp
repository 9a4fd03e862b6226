// Local maxima, the threshold for a count of them and the sub-pixel peak fit.
#include "video/stabiliser/zqp/CornerSelection.h"

#include <algorithm>
#include <array>
#include <cmath>

// Turns a buffer of corner responses into marked pixels, a threshold and sub-pixel positions,
// through functions that share no state. Marks go into a byte mask, which the histogram of
// zqp_threshold_for_count reads back together with the responses, so the marking has to come
// first. The peak fit stands apart: FitPeak does the arithmetic on nine values, and its two
// callers differ in where the values come from, in rounding and in the form of the position they
// give. The remaining filters clip their region to the smallest buffer involved, so buffers of
// unlike size shrink the work.
int zqp_mark_local_maxima(float threshold, const zqp_region& region, const zqp_float_buffer& response,
                          zqp_byte_buffer& mask) {
    const zqp_region g = zqp_clip(region, std::min(response.width(), mask.width()),
                                  std::min(response.height(), mask.height()));
    // The two-pixel border of the region, as far as the region reaches.
    for (const int r : {g.row_start, g.row_start + 1, g.row_end - 1, g.row_end - 2})
        if (r >= g.row_start && r < g.row_end)
            for (int c = g.col_start; c < g.col_end; ++c) mask[r][c] = 0;
    // In a region under four pixels wide these columns coincide or fall outside it, hence the test
    // of each. A region of four or fewer rows or columns is cleared whole by these border loops,
    // and the scan below finds nothing to do.
    for (const int c : {g.col_start, g.col_start + 1, g.col_end - 1, g.col_end - 2})
        if (c >= g.col_start && c < g.col_end)
            for (int r = g.row_start; r < g.row_end; ++r) mask[r][c] = 0;
    int marked = 0;
    for (int r = g.row_start + 2; r < g.row_end - 2; ++r)
        for (int c = g.col_start + 2; c < g.col_end - 2; ++c) {
            const float v = response[r][c];
            bool peak = v > threshold;
            for (int dr = -2; peak && dr <= 2; ++dr)
                for (int dc = -2; peak && dc <= 2; ++dc) {
                    if (dr == 0 && dc == 0) continue;
                    const float n = response[r + dr][c + dc];
                    // The uneven comparison keeps one mark among equal neighbours. For 7, 7 side
                    // by side the left pixel fails 7 > 7 against the right one, while the right
                    // one passes 7 >= 7 against the left. A NaN neighbour fails both comparisons,
                    // so no peak is marked beside it.
                    const bool before = dr < 0 || (dr == 0 && dc < 0);
                    peak = before ? v >= n : v > n;
                }
            mask[r][c] = peak ? 1 : 0;
            marked += peak ? 1 : 0;
        }
    return marked;
}

double zqp_threshold_for_count(double /*current*/, float max_response, int wanted, const zqp_region& region,
                               const zqp_float_buffer& response, const zqp_byte_buffer& mask) {
    const float s = float(std::pow(double(max_response), 0.25));
    const zqp_region g = zqp_clip(region, std::min(response.width(), mask.width()),
                                  std::min(response.height(), mask.height()));
    std::array<int32_t, 200> bins{};
    for (int r = g.row_start; r < g.row_end; ++r)
        for (int c = g.col_start; c < g.col_end; ++c) {
            if (mask[r][c] == 0) continue;
            const double value = response[r][c];
            // A negative response has no fourth root, and its bin no place among the 200.
            if (!(value >= 0)) continue;
            // The fourth root spreads the small responses over more bins. With a largest response
            // of 16, s is 2, and a response of 1 gives 1 * 199 / 2 = 99.5 and so bin 99.
            const double bin = std::pow(value, 0.25) * 199 / s;
            // When s is 0 a zero response gives 0 / 0, a NaN, which must not reach the conversion
            // to an index.
            if (!(bin >= 0)) continue;
            // A response at or above max_response goes into the top bin, so a maximum taken over
            // other pixels cannot push the index out of the array.
            ++bins[bin >= 199 ? 199 : std::size_t(bin)];
        }
    int32_t sum = 0;
    int k = 199;
    if (wanted > 0)
        while (k > 0) {
            sum += bins[std::size_t(k)];
            --k;
            // k has already stepped below the bin just added, so after a stop in bin b it is b -
            // 1, and k + 2 below means bin b + 1.
            if (sum >= wanted) break;
        }
    // The constant is 1 / 199, which undoes the bin scaling before the fourth power undoes the
    // root. With s = 2 and a stop in bin 99, k is 98 and the result is (100 * 2 / 199)^4, about
    // 1.02. With wanted at 0 or less, k stays 199 and the result lies above max_response; when too
    // few pixels are marked, k runs down to 0 and the result is (2 * s / 199)^4.
    return std::pow((k + 2) * double(s) * 0.005025125628140704, 4);
}

namespace {

// What the callers make of a fit: accepted uses the offsets, saddle succeeds at the centre pixel,
// flat fails but still gives the centre, and too_far fails without touching the outputs.
enum class Fit { accepted, saddle, flat, too_far };

// The fit of a 3 x 3 neighbourhood, by differences or least squares; with `as_float` every estimate is
// rounded to float and the least-squares factors are the floats 1/3 and 1/6.
Fit FitPeak(const double values[9], bool fit_by_differences, bool as_float, double& dx, double& dy) {
    // v(a, b): a rows below and b columns right of the centre.
    const auto v = [values](int a, int b) { return values[(a + 1) * 3 + (b + 1)]; };
    const auto round = [as_float](double x) { return as_float ? double(float(x)) : x; };
    const double third = as_float ? double(1.0f / 3) : 0.3333333333333333;
    const double sixth = as_float ? double(1.0f / 6) : 0.16666666666666666;
    double fc, fr, fcc, frr;
    const double frc = round((v(-1, -1) + v(1, 1) - v(-1, 1) - v(1, -1)) * 0.25);
    if (fit_by_differences) {
        const double corners = v(-1, -1) + v(-1, 1) + v(1, -1) + v(1, 1);
        // Differences weight the middle row or column by 2 and the outer ones by 1, and the
        // factors 1/8 and 1/4 divide that weighting out again. Least squares weights all three
        // alike.
        fc = round((v(-1, 1) + 2 * v(0, 1) + v(1, 1) - v(-1, -1) - 2 * v(0, -1) - v(1, -1)) * 0.125);
        fr = round((v(1, -1) + 2 * v(1, 0) + v(1, 1) - v(-1, -1) - 2 * v(-1, 0) - v(-1, 1)) * 0.125);
        fcc = round((corners + 2 * v(0, -1) + 2 * v(0, 1) - 2 * v(-1, 0) - 2 * v(1, 0) - 4 * v(0, 0)) * 0.25);
        frr = round((corners + 2 * v(-1, 0) + 2 * v(1, 0) - 2 * v(0, -1) - 2 * v(0, 1) - 4 * v(0, 0)) * 0.25);
    } else {
        const auto row = [&v](int a) { return v(a, -1) + v(a, 0) + v(a, 1); };
        const auto column = [&v](int b) { return v(-1, b) + v(0, b) + v(1, b); };
        fc = round((column(1) - column(-1)) * sixth);
        fr = round((row(1) - row(-1)) * sixth);
        fcc = round((column(-1) + column(1) - 2 * column(0)) * third);
        frr = round((row(-1) + row(1) - 2 * row(0)) * third);
    }
    // Determinant of the matrix of second derivatives. Above 0 both curvatures have the same sign,
    // so a dip is fitted in the same way as a peak.
    const float d = float(frr * fcc - frc * frc);
    // A saddle of the least-squares fit stays where it is; a flat fit (or a NaN) is refused.
    if (fit_by_differences ? d == 0 : !(d > 0)) return !fit_by_differences && d < 0 ? Fit::saddle : Fit::flat;
    // Solves for the point where both first derivatives of the fitted quadratic vanish. For the
    // rows 0 3 2, 1 4 3 and 0 3 2, fc is 1, fr and frc are 0, fcc is -4 and frr is -2; d is then
    // 8, dx is 2 / 8 = 0.25 and dy is 0.
    dx = float((frc * fr - frr * fc) / d);
    dy = float((frc * fc - fcc * fr) / d);
    // Written so that a NaN offset fails the comparison and counts as too far.
    return std::fabs(dx) <= 1 && std::fabs(dy) <= 1 ? Fit::accepted : Fit::too_far;
}

} // namespace

bool zqp_subpixel_peak(const double values[9], double& dx, double& dy, bool fit_by_differences) {
    // FitPeak may write its offsets before it finds them too large, so they land in locals and the
    // caller's variables stay as they were.
    double x = 0, y = 0;
    const Fit fit = FitPeak(values, fit_by_differences, false, x, y);
    if (fit == Fit::too_far) return false;
    dx = fit == Fit::accepted ? x : 0;
    dy = fit == Fit::accepted ? y : 0;
    return fit != Fit::flat;
}

bool zqp_subpixel_peak_in_image(const zqp_float_buffer& buffer, int row, int column, double& out_column,
                                double& out_row, bool fit_by_differences) {
    // The fit reads one pixel on every side. A buffer under three pixels wide or high therefore
    // has no acceptable position.
    if (row < 1 || column < 1 || row >= buffer.height() - 1 || column >= buffer.width() - 1) return false;
    double values[9];
    for (int a = -1; a <= 1; ++a)
        for (int b = -1; b <= 1; ++b) values[(a + 1) * 3 + (b + 1)] = buffer[row + a][column + b];
    double x = 0, y = 0;
    const Fit fit = FitPeak(values, fit_by_differences, true, x, y);
    if (fit == Fit::too_far) return false;
    out_column = column + (fit == Fit::accepted ? x : 0);
    out_row = row + (fit == Fit::accepted ? y : 0);
    return fit != Fit::flat;
}

namespace {

// The region held to the buffer and `margin` pixels inside it.
zqp_region WithMargin(const zqp_region& region, int width, int height, int margin) {
    const zqp_region g = zqp_clip(region, width, height);
    // A margin wider than the buffer allows can put an end before its start; the loops over the
    // region then do not run. For a width of 10 and a margin of 2, columns 0 to 10 become 2 to 8.
    return {std::min(g.col_end, width - margin), std::max(g.col_start, margin),
            std::min(g.row_end, height - margin), std::max(g.row_start, margin)};
}

template <class A, class B> int MinWidth(const A& a, const B& b) {
    return std::min(a.width(), b.width());
}
template <class A, class B> int MinHeight(const A& a, const B& b) {
    return std::min(a.height(), b.height());
}

} // namespace

zqp_region zqp_median_3x3(const zqp_region& region, const zqp_byte_buffer& source,
                          zqp_byte_buffer& destination) {
    const zqp_region g =
        zqp_clip(region, MinWidth(source, destination), MinHeight(source, destination)).shrunk(1);
    for (int r = g.row_start; r < g.row_end; ++r)
        for (int c = g.col_start; c < g.col_end; ++c) {
            std::array<uint8_t, 9> window;
            for (int a = -1; a <= 1; ++a)
                for (int b = -1; b <= 1; ++b) window[std::size_t((a + 1) * 3 + b + 1)] = source[r + a][c + b];
            // Only the fifth smallest of the nine is needed, so a partial ordering is enough.
            // Source and destination must be separate buffers, or medians already written would
            // enter later windows.
            std::nth_element(window.begin(), window.begin() + 4, window.end());
            destination[r][c] = window[4];
        }
    return g;
}

void zqp_gradient_5tap(const zqp_region& region, const zqp_byte_buffer& source, zqp_int_buffer& gx,
                       zqp_int_buffer& gy) {
    const int w = std::min({source.width(), gx.width(), gy.width()});
    const int h = std::min({source.height(), gx.height(), gy.height()});
    const zqp_region g = WithMargin(region, w, h, 2);
    for (int r = g.row_start; r < g.row_end; ++r)
        for (int c = g.col_start; c < g.col_end; ++c) {
            const auto p = [&source](int row, int col) { return int(source[row][col]); };
            // The result is ten times the slope: on a ramp rising by 1 per pixel it is 2 * 4 + 2 =
            // 10. For 8-bit pixels it stays within -765 to 765.
            gx[r][c] = 2 * (p(r, c + 2) - p(r, c - 2)) + p(r, c + 1) - p(r, c - 1);
            gy[r][c] = 2 * (p(r + 2, c) - p(r - 2, c)) + p(r + 1, c) - p(r - 1, c);
        }
}

void zqp_box_moments_5(const zqp_region& region, const zqp_int_buffer& g1, const zqp_int_buffer& g2,
                       zqp_float_buffer& out11, zqp_float_buffer& out12, zqp_float_buffer& out22) {
    const int w = std::min({g1.width(), g2.width(), out11.width(), out12.width(), out22.width()});
    const int h = std::min({g1.height(), g2.height(), out11.height(), out12.height(), out22.height()});
    const zqp_region g = WithMargin(region, w, h, 2);
    for (int r = g.row_start; r < g.row_end; ++r)
        for (int c = g.col_start; c < g.col_end; ++c) {
            // Doubles keep the sums and their products from overflowing int, whatever the size of
            // the gradients.
            double sum_g = 0, sum_h = 0;
            for (int k = -2; k <= 2; ++k) {
                sum_g += g1[r + k][c];
                sum_h += g2[r][c + k];
            }
            out11[r][c] = float(sum_g * sum_g);
            out12[r][c] = float(sum_g * sum_h);
            out22[r][c] = float(sum_h * sum_h);
        }
}

// The mixed term c comes between a and b in the parameter list, so arguments passed in the order
// a, b, c would compile and give a wrong response.
float zqp_harris_response(const zqp_region& region, const zqp_float_buffer& a, const zqp_float_buffer& c,
                          const zqp_float_buffer& b, float k, zqp_float_buffer& out) {
    const int w = std::min({a.width(), b.width(), c.width(), out.width()});
    const int h = std::min({a.height(), b.height(), c.height(), out.height()});
    const zqp_region g = zqp_clip(region, w, h);
    float largest = 0;
    for (int r = g.row_start; r < g.row_end; ++r)
        for (int col = g.col_start; col < g.col_end; ++col) {
            const double x = a[r][col], y = b[r][col], z = c[r][col];
            // With a = 4, b = 2, c = 1 and k = 0.04 this is 8 - 1 - 0.04 * 36 = 5.56. Negative and
            // NaN values are stored as they are but never become the largest.
            out[r][col] = float(x * y - z * z - double(k) * (x + y) * (x + y));
            if (out[r][col] > largest) largest = out[r][col];
        }
    return largest;
}

int zqp_suppress_non_maxima(float threshold, int w, const zqp_region& region,
                            const zqp_float_buffer& response, zqp_byte_buffer& mask) {
    const zqp_region g = zqp_clip(region, MinWidth(response, mask), MinHeight(response, mask));
    for (int r = g.row_start; r < g.row_end; ++r)
        for (int c = g.col_start; c < g.col_end; ++c) mask[r][c] = response[r][c] >= threshold ? 1 : 0;
    // Of two pixels, the smaller one's mark goes; of equal ones the later one's.
    const auto compete = [&](int r0, int c0, int r1, int c1) {
        if (response[r0][c0] > response[r1][c1] || response[r0][c0] == response[r1][c1])
            mask[r1][c1] = 0;
        else
            mask[r0][c0] = 0;
    };
    // The contests compare responses and never look at marks, so a pixel that has lost its own
    // mark still removes smaller ones, and the order of the loops does not affect the result.
    for (int d = 1; d <= w; ++d)
        for (int r = g.row_start; r < g.row_end; ++r)
            for (int c = g.col_start; c < g.col_end; ++c) {
                if (c + d < g.col_end) compete(r, c, r, c + d);
                if (r + d < g.row_end) compete(r, c, r + d, c);
            }
    int count = 0;
    // Pixels nearer than w to the region's edge are not visited: they may keep a mark from the
    // contests above without being counted, so the mask can hold more marks than the returned
    // count.
    for (int r = g.row_start + w; r < g.row_end - w; ++r)
        for (int c = g.col_start + w; c < g.col_end - w; ++c) {
            if (mask[r][c] == 0) continue;
            bool peak = true;
            // Starting k and m at 1 leaves out the pixel's own row and column, which the contests
            // have settled. For w = 2 this covers the other 16 pixels of the 5 x 5 window. Equal
            // values pass here, so two equal diagonal neighbours can both stay marked.
            for (int k = 1; peak && k <= w; ++k)
                for (int m = 1; peak && m <= w; ++m)
                    peak = response[r][c] >= response[r - k][c - m] &&
                           response[r][c] >= response[r - k][c + m] &&
                           response[r][c] >= response[r + k][c - m] &&
                           response[r][c] >= response[r + k][c + m];
            if (peak)
                ++count;
            else
                mask[r][c] = 0;
        }
    return count;
}
