// Local maxima, the threshold for a count of them and the sub-pixel peak fit.
#include "video/stabiliser/zqp/CornerSelection.h"

#include <algorithm>
#include <array>
#include <cmath>

int zqp_mark_local_maxima(float threshold, const zqp_region& region, const zqp_float_buffer& response,
                          zqp_byte_buffer& mask) {
    const zqp_region g = zqp_clip(region, std::min(response.width(), mask.width()),
                                  std::min(response.height(), mask.height()));
    // The two-pixel border of the region, as far as the region reaches.
    for (const int r : {g.row_start, g.row_start + 1, g.row_end - 1, g.row_end - 2})
        if (r >= g.row_start && r < g.row_end)
            for (int c = g.col_start; c < g.col_end; ++c) mask[r][c] = 0;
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
            const double bin = std::pow(value, 0.25) * 199 / s;
            if (!(bin >= 0)) continue;
            ++bins[bin >= 199 ? 199 : std::size_t(bin)];
        }
    int32_t sum = 0;
    int k = 199;
    if (wanted > 0)
        while (k > 0) {
            sum += bins[std::size_t(k)];
            --k;
            if (sum >= wanted) break;
        }
    return std::pow((k + 2) * double(s) * 0.005025125628140704, 4);
}

bool zqp_subpixel_peak(const double values[9], double& dx, double& dy, bool fit_by_differences) {
    // v(a, b): a rows below and b columns right of the centre.
    const auto v = [values](int a, int b) { return values[(a + 1) * 3 + (b + 1)]; };
    double fc, fr, fcc, frr;
    const double frc = (v(-1, -1) + v(1, 1) - v(-1, 1) - v(1, -1)) * 0.25;
    if (fit_by_differences) {
        const double corners = v(-1, -1) + v(-1, 1) + v(1, -1) + v(1, 1);
        fc = (v(-1, 1) + 2 * v(0, 1) + v(1, 1) - v(-1, -1) - 2 * v(0, -1) - v(1, -1)) * 0.125;
        fr = (v(1, -1) + 2 * v(1, 0) + v(1, 1) - v(-1, -1) - 2 * v(-1, 0) - v(-1, 1)) * 0.125;
        fcc = (corners + 2 * v(0, -1) + 2 * v(0, 1) - 2 * v(-1, 0) - 2 * v(1, 0) - 4 * v(0, 0)) * 0.25;
        frr = (corners + 2 * v(-1, 0) + 2 * v(1, 0) - 2 * v(0, -1) - 2 * v(0, 1) - 4 * v(0, 0)) * 0.25;
    } else {
        const auto row = [&v](int a) { return v(a, -1) + v(a, 0) + v(a, 1); };
        const auto column = [&v](int b) { return v(-1, b) + v(0, b) + v(1, b); };
        fc = (column(1) - column(-1)) * 0.16666666666666666;
        fr = (row(1) - row(-1)) * 0.16666666666666666;
        fcc = (column(-1) + column(1) - 2 * column(0)) * 0.3333333333333333;
        frr = (row(-1) + row(1) - 2 * row(0)) * 0.3333333333333333;
    }
    const float d = float(frr * fcc - frc * frc);
    if (fit_by_differences ? d == 0 : !(d > 0)) {
        // A saddle of the least-squares fit stays where it is; a flat fit (or a NaN) is refused.
        const bool saddle = !fit_by_differences && d < 0;
        dx = 0;
        dy = 0;
        return saddle;
    }
    const float x = float((frc * fr - frr * fc) / d);
    const float y = float((frc * fc - fcc * fr) / d);
    if (!(std::fabs(x) <= 1) || !(std::fabs(y) <= 1)) return false;
    dx = x;
    dy = y;
    return true;
}
