// Hue histograms, their divergences, and the convex-polygon test, in single precision as the engine
// keeps them.
#include "video/stabiliser/zkl/HueHistogram.h"

#include <cfloat>
#include <cmath>

void zkl_rgb_to_hsv(float red, float green, float blue, float& hue, float& saturation, float& value) {
    const float maximum = std::fmax(std::fmax(red, green), blue);
    const float minimum = std::fmin(std::fmin(red, green), blue);
    value = maximum;
    // Black has no saturation or hue, and dividing delta by a zero maximum must be avoided.
    if (maximum == 0) {
        saturation = 0;
        hue = -1;
        return;
    }
    const float delta = maximum - minimum;
    saturation = delta / maximum;
    if (delta == 0) {
        hue = -1;
        return;
    }
    float h;
    // The largest channel picks the sector: around red 0, green 2, blue 4, in units of 60 degrees.
    // On a tie red wins over green and green over blue.
    if (red == maximum)
        h = (green - blue) / delta;
    else if (green == maximum)
        h = (blue - red) / delta + 2;
    else
        h = (red - green) / delta + 4;
    hue = h * 60;
    // Only the red sector can go negative, when blue exceeds green: (255, 0, 128) gives -128 / 255
    // x 60 = -30.1, stored as 329.9.
    if (hue < 0) hue += 360;
}

std::vector<int32_t> zkl_hue_histogram(const zkl_image_handle& image, int bins) {
    int redAt = 0, greenAt = 0, blueAt = 0, bytes = 0;
    switch (image.packing) {
    case zkl_packing_argb:
    case zkl_packing_argb_other:
        redAt = 1, greenAt = 2, blueAt = 3, bytes = 4;
        break;
    case zkl_packing_bgra:
    case zkl_packing_bgra_other:
        redAt = 2, greenAt = 1, blueAt = 0, bytes = 4;
        break;
    case zkl_packing_rgb:
        redAt = 0, greenAt = 1, blueAt = 2, bytes = 3;
        break;
    default:
        return {};
    }
    // The depth must agree with the packing, because the loop steps by bytes per pixel and reads
    // at the channel offsets chosen above.
    if (bins < 1 || image.bpp != bytes * 8 || image.data == nullptr || image.width < 0 || image.height < 0)
        return {};
    std::vector<int32_t> histogram(size_t(bins), 0);
    const float width = 360.0f / float(bins);
    for (int32_t row = 0; row < image.height; ++row) {
        const uint8_t* pixel = image.data + ptrdiff_t(row) * image.stride;
        for (int32_t column = 0; column < image.width; ++column, pixel += bytes) {
            float hue, saturation, value;
            zkl_rgb_to_hsv(pixel[redAt], pixel[greenAt], pixel[blueAt], hue, saturation, value);
            // The grey marker is assigned as exactly -1 and real hues are never negative, so an
            // exact comparison is enough.
            if (hue == -1) continue;
            // With 36 bins the width is 10 degrees: hue 10 gives 0.99 and stays in bin 0, hue 10.2
            // gives 1.01 and goes to bin 1.
            int bin = int((hue - 0.1f) / width);
            if (bin < 0) bin = 0; // hues below 0.1
            if (bin >= bins) bin = bins - 1;
            ++histogram[size_t(bin)];
        }
    }
    return histogram;
}

namespace {

// Sums over the length of p, in single precision, and their rounded reciprocals.
void Totals(const std::vector<int32_t>& p, const std::vector<int32_t>& q, float& pScale, float& qScale) {
    // Bins of q beyond the length of p are left out of its sum, and bins it lacks count as 0, so
    // both scales refer to the same range of bins.
    float pSum = 0, qSum = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        pSum += float(p[i]);
        qSum += i < q.size() ? float(q[i]) : 0.0f;
    }
    pScale = 1.0f / pSum;
    qScale = 1.0f / qSum;
}

} // namespace

float zkl_histogram_kl_divergence(const std::vector<int32_t>& p, const std::vector<int32_t>& q) {
    if (p.empty()) return 0;
    float pScale, qScale;
    Totals(p, q, pScale, qScale);
    float divergence = 0;
    // For p = {1, 1} and q = {1, 3} the shares are 0.5, 0.5 and 0.25, 0.75, giving 0.5 ln 2 + 0.5
    // ln(2/3) = 0.144. Swapping p and q gives another result.
    for (size_t i = 0; i < p.size(); ++i) {
        const float pi = float(p[i]) * pScale;
        const float qi = (i < q.size() ? float(q[i]) : 0.0f) * qScale;
        // An empty bin of p adds nothing; computing it would multiply 0 by the logarithm of 0.
        if (pi == 0) continue;
        divergence += qi != 0 ? pi * std::log(pi / qi) : FLT_MAX;
    }
    return divergence;
}

// Unlike the divergence this is bounded when both sums are positive: 0 for equal shares, about 2
// for histograms with no bin in common.
float zkl_histogram_l1_distance(const std::vector<int32_t>& p, const std::vector<int32_t>& q) {
    if (p.empty()) return 0;
    float pScale, qScale;
    Totals(p, q, pScale, qScale);
    float distance = 0;
    for (size_t i = 0; i < p.size(); ++i)
        distance += std::fabs(float(p[i]) * pScale - (i < q.size() ? float(q[i]) : 0.0f) * qScale);
    return distance;
}

bool zkl_point_in_convex_polygon(const std::vector<float>& xs, const std::vector<float>& ys, float x,
                                 float y) {
    const size_t n = xs.size();
    if (n == 0 || ys.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        const float px = xs[i], py = ys[i];
        // The modulo joins the last corner back to the first, closing the polygon.
        const float qx = xs[(i + 1) % n], qy = ys[(i + 1) % n];
        // a x + b y + c is the cross product of the edge with the vector from its start to the
        // point. For corners (0,0), (1,0), (1,1), (0,1) the point (0.5, 0.5) gives 0.5 on each
        // edge; listed in the reverse order it gives -0.5 and is rejected.
        const float a = py - qy, b = qx - px, c = px * qy - py * qx;
        if (a * x + b * y + c < 0) return false;
    }
    return true;
}
