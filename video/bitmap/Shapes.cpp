// Alpha shapes: the falloff profiles, the circle's per-row spans with sampled edge pixels, and the
// rectangle's fixed-point edges (64 units per pixel) with its row and column profiles.
#include "video/bitmap/Shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace zephrel {

namespace {

constexpr int32_t kFull = kFullWeight16;

// A profile table by its rule, each entry rounded to the nearest integer.
template <class Table, class Rule> Table BuildTable(Rule rule) {
    Table table{};
    for (size_t k = 0; k < table.size(); ++k) table[k] = uint16_t(std::lround(rule(double(k))));
    return table;
}

// Weights as 16-bit little-endian values, pixel x of row y.
uint16_t GetWeight(const bmp_image* image, int64_t x, int64_t y) {
    const uint8_t* at = image->pixels + y * image->stride + 2 * x;
    return uint16_t(at[0] | at[1] << 8);
}
void PutWeight(bmp_image* image, int64_t x, int64_t y, int32_t weight) {
    uint8_t* at = image->pixels + y * image->stride + 2 * x;
    at[0] = uint8_t(weight);
    at[1] = uint8_t(weight >> 8);
}

bool IsWeightImage(const bmp_image* image) {
    return image->bytes_per_pixel == 2 && image->width > 0 && image->height > 0;
}

// A coordinate in 1/64 pixel, truncated; false when it is not finite or leaves 32 bits.
bool Fixed64(float value, int64_t& out) {
    const double scaled = 64.0 * double(value);
    if (!std::isfinite(scaled) || scaled <= -2147483648.0 || scaled >= 2147483648.0) return false;
    out = int64_t(scaled);
    return true;
}

// ---- circle ----

// Columns [begin, end) of a row; an empty span is [0, 0).
struct RowSpan {
    int64_t begin = 0;
    int64_t end = 0;
};

// A span end as a column of the row: truncated, and kept within [0, width].
int64_t ClampColumn(double value, int32_t width) {
    return int64_t(std::clamp(value, 0.0, double(width)));
}

// The columns the circle of radius r reaches at vertical distance d (outer), and those it covers
// over the row's whole height when d is the row's far distance (inner).
RowSpan OuterSpan(double cx, double r, double d, int32_t width) {
    if (!(d < r)) return {};
    const double s = std::sqrt(r * r - d * d);
    return {ClampColumn(cx - s, width), ClampColumn(cx + s + 0.99999, width)};
}
RowSpan InnerSpan(double cx, double r, double d, int32_t width) {
    if (!(d < r)) return {};
    const double s = std::sqrt(r * r - d * d);
    return {ClampColumn(cx - s + 0.99999, width), ClampColumn(cx + s, width)};
}

// The soft profile read from its far end: 0 on the outer circle, 4096 on the inner one. Indexes the
// ring's rounding pushes past either end take that end.
int32_t SoftWeight(const EdgeFalloff& table, double outer, double scale, double distance) {
    const double k = std::clamp((outer - distance) * scale + 0.5, -1.0, 1025.0);
    const int64_t index = std::clamp<int64_t>(int64_t(k), 0, 1024);
    return table[size_t(1024 - index)];
}

// ---- rectangle ----

// One axis of the shaped rectangle: outer edges lo, hi and inner boundaries innerLo, innerHi, all in
// 1/64 pixel, and the corner radius r in the same units.
struct Axis {
    int64_t lo, hi, innerLo, innerHi, r;
    int64_t first() const { return lo / 64; }
    int64_t end() const { return (hi + 63) / 64; }
    // Pixels outside the inner boundaries (corner or band pixels), and those holding a boundary.
    bool lowBand(int64_t p) const { return p < innerLo / 64; }
    bool highBand(int64_t p) const { return p >= (innerHi + 63) / 64; }
    bool boundary(int64_t p) const { return p == innerLo / 64 || (innerHi % 64 != 0 && p == innerHi / 64); }
    int64_t covered(int64_t p) const { return std::min(64 * p + 64, hi) - std::max(64 * p, lo); }
};

int32_t EdgeEntry(const EdgeFalloff& table, int64_t index) {
    return table[size_t(std::clamp<int64_t>(index, 0, 1024))];
}

// The weight of pixel p from one side: d (band) or s (boundary pixel) is its distance in units from
// the inner boundary outward.
int32_t SideWeight(const Axis& axis, int64_t p, int64_t distance, bool band, const EdgeFalloff* soft) {
    const int64_t covered = axis.covered(p);
    const int64_t r = axis.r;
    if (soft == nullptr || r <= 0) return covered >= 64 ? kFull : int32_t(std::max<int64_t>(covered, 0) * 64);
    if (band) {
        if (distance <= r) return EdgeEntry(*soft, (distance - 32) * 1024 / r);
        return int32_t(EdgeEntry(*soft, ((distance + r - 64) / 2) * 1024 / r) *
                       std::max<int64_t>(covered, 0) / 64);
    }
    if (distance <= r)
        return int32_t(((64 - distance) * kFull + EdgeEntry(*soft, distance * 512 / r) * distance) / 64);
    return int32_t(((64 - distance) * kFull + EdgeEntry(*soft, 512) * r) / 64);
}

// The profile of pixels axis.first() to axis.end() - 1: the smaller of the weights from both sides.
std::vector<int32_t> Profile(const Axis& axis, const EdgeFalloff* soft) {
    std::vector<int32_t> profile(size_t(std::max<int64_t>(axis.end() - axis.first(), 0)), kFull);
    for (int64_t p = axis.first(); p < axis.end(); ++p) {
        int32_t weight = kFull;
        if (axis.lowBand(p))
            weight = std::min(weight, SideWeight(axis, p, axis.innerLo - 64 * p, true, soft));
        else if (p == axis.innerLo / 64)
            weight = std::min(weight, SideWeight(axis, p, axis.innerLo - 64 * p, false, soft));
        if (axis.highBand(p))
            weight = std::min(weight, SideWeight(axis, p, 64 * p + 64 - axis.innerHi, true, soft));
        else if (axis.innerHi % 64 != 0 && p == axis.innerHi / 64)
            weight = std::min(weight, SideWeight(axis, p, 64 * p + 64 - axis.innerHi, false, soft));
        profile[size_t(p - axis.first())] = weight;
    }
    return profile;
}

void KeepLarger(bmp_image* image, int64_t x, int64_t y, int32_t weight) {
    if (weight >= kFull || weight > GetWeight(image, x, y)) PutWeight(image, x, y, std::min(weight, kFull));
}

void PlainRect(bmp_image* image, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int32_t flags) {
    const int32_t mode = flags & ALPHA_MODE_MASK;
    if (mode != ALPHA_MODE_ADD && mode != ALPHA_MODE_MAX) return;
    const int64_t step = (flags & 2) != 0 ? 2 : 1;
    int64_t row = y0 / 64;
    if (step == 2 && (row & 1) != (flags & 1)) ++row;
    const auto put = [&](int64_t x, int64_t y, int32_t weight) {
        if (weight >= kFull) {
            PutWeight(image, x, y, kFull);
        } else if (mode == ALPHA_MODE_MAX) {
            if (weight > GetWeight(image, x, y)) PutWeight(image, x, y, weight);
        } else {
            // Added coverage stops at full weight: more would break composition by the key.
            PutWeight(image, x, y, std::min<int32_t>(GetWeight(image, x, y) + weight, kFull));
        }
    };
    // Each pixel weighs the sixty-fourths it covers across times those it covers down, also where
    // both edges of an axis fall within one pixel; rectangles meeting at a shared edge still add up
    // to full weight there.
    const auto covered = [](int64_t pixel, int64_t lo, int64_t hi) {
        return std::min(64 * pixel + 64, hi) - std::max(64 * pixel, lo);
    };
    for (; row < (y1 + 63) / 64; row += step) {
        const int64_t rowCover = covered(row, y0, y1);
        for (int64_t column = x0 / 64; column < (x1 + 63) / 64; ++column)
            put(column, row, int32_t(rowCover * covered(column, x0, x1)));
    }
}

// The corner pixels of one band row, walked outward from the inner boundary until the shape ends.
struct CornerWalk {
    int64_t radiusX, radiusY;
    const CornerFalloff* soft; // null: hard rounded corners by four samples
    bool round;

    // Weight of the k-th pixel out with sx, dy as the corner rule measures them; -1 ends the walk.
    int32_t weight(int64_t k, int64_t sx, int64_t dy, int32_t h, int32_t v) const {
        if (!round) return std::min(h, v);
        if (soft != nullptr) {
            const int64_t x = sx + 32 + 64 * k;
            const unsigned __int128 inverse = (unsigned __int128)(2048) << 32;
            const uint64_t perX = uint64_t(inverse / (unsigned __int128)(radiusX * radiusX));
            const int64_t index = int64_t(((unsigned __int128)(x * x) * perX) >> 32) +
                                  2048 * (dy - 32) * (dy - 32) / (radiusY * radiusY);
            if (index > 2048) return -1;
            return (*soft)[size_t(std::max<int64_t>(index, 0))];
        }
        const int64_t nearX = sx + 64 * k + 16, farX = nearX + 32;
        const int64_t nearY = (dy - 48) * radiusX / radiusY, farY = (dy - 16) * radiusX / radiusY;
        const int64_t limit = radiusX * radiusX;
        const auto inside = [&](int64_t a, int64_t b) { return a * a + b * b <= limit; };
        if (inside(farX, farY)) return kFull;
        if (!inside(nearX, nearY)) return -1;
        return 1024 + (inside(nearX, farY) ? 1024 : 0) + (inside(farX, nearY) ? 1024 : 0);
    }
};

void ShapedRect(bmp_image* image, float x, float y, float width, float height, float radiusX, float radiusY,
                int32_t flags) {
    // Radii larger than half the size shrink in their own ratio until one is exactly half.
    if (!(2 * radiusX < width && 2 * radiusY < height)) {
        const float t = height * radiusX / radiusY;
        if (width > t) {
            radiusY = height / 2;
            radiusX = t / 2;
        } else {
            const float ratio = radiusY / radiusX;
            radiusX = width / 2;
            radiusY = radiusX * ratio;
        }
    }
    int64_t rx = 0, ry = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!Fixed64(radiusX, rx) || !Fixed64(radiusY, ry) || !Fixed64(x, x0) || !Fixed64(y, y0) ||
        !Fixed64(x + width, x1) || !Fixed64(y + height, y1))
        return;
    // Negative radii, or a corner flat in one direction only, have no shape to draw.
    if (rx < 0 || ry < 0 || (rx == 0) != (ry == 0)) return;
    const int64_t wide = 64 * int64_t(image->width), high = 64 * int64_t(image->height);
    const auto clampTo = [](int64_t value, int64_t limit) { return std::clamp<int64_t>(value, 0, limit); };
    const Axis across{clampTo(x0, wide), clampTo(x1, wide), clampTo(x0 + rx, wide), clampTo(x1 - rx, wide),
                      rx};
    const Axis down{clampTo(y0, high), clampTo(y1, high), clampTo(y0 + ry, high), clampTo(y1 - ry, high), ry};
    if (across.end() <= across.first() || down.end() <= down.first()) return;
    const bool soft = (flags & ALPHA_SOFT) != 0;
    const bool cosine = (flags & ALPHA_COSINE) != 0;
    const EdgeFalloff* edge = soft ? (cosine ? &falloff_cosine() : &falloff_linear) : nullptr;
    const CornerWalk corner{rx, ry, soft ? (cosine ? &falloff_cosine_sq() : &falloff_linear_sq()) : nullptr,
                            (flags & ALPHA_ROUND_CORNERS) != 0};
    const std::vector<int32_t> columns = Profile(across, edge);
    const std::vector<int32_t> rows = Profile(down, edge);
    const auto h = [&](int64_t column) { return columns[size_t(column - across.first())]; };
    const int64_t step = (flags & 2) != 0 ? 2 : 1;
    int64_t row = down.first();
    if (step == 2 && (row & 1) != (flags & 1)) ++row;
    for (; row < down.end(); row += step) {
        const int32_t v = rows[size_t(row - down.first())];
        const bool bandRow = down.lowBand(row) || down.highBand(row);
        const bool boundaryRow = !bandRow && down.boundary(row);
        for (int64_t column = across.first(); column < across.end(); ++column) {
            const bool bandColumn = across.lowBand(column) || across.highBand(column);
            const bool middle = !bandColumn && !across.boundary(column);
            if (middle) {
                KeepLarger(image, column, row, bandRow || boundaryRow ? v : kFull);
            } else if (!bandRow && !boundaryRow) {
                KeepLarger(image, column, row, h(column));
            } else if (!bandRow || !bandColumn) {
                KeepLarger(image, column, row, int32_t(int64_t(h(column)) * v / kFull));
            }
        }
        if (!bandRow) continue;
        const int64_t dy = down.lowBand(row) ? down.innerLo - 64 * row : 64 * row + 64 - down.innerHi;
        // Left corner: outward from the column before the one holding the inner boundary.
        const int64_t leftSx = across.innerLo % 64;
        for (int64_t column = across.innerLo / 64 - 1, k = 0; column >= across.first(); --column, ++k) {
            const int32_t weight = corner.weight(k, leftSx, dy, h(column), v);
            if (weight < 0) break;
            KeepLarger(image, column, row, weight);
        }
        const int64_t rightStart = (across.innerHi + 63) / 64;
        const int64_t rightSx = 64 * rightStart - across.innerHi;
        for (int64_t column = rightStart, k = 0; column < across.end(); ++column, ++k) {
            const int32_t weight = corner.weight(k, rightSx, dy, h(column), v);
            if (weight < 0) break;
            KeepLarger(image, column, row, weight);
        }
    }
}

} // namespace

const EdgeFalloff& falloff_cosine() {
    static const EdgeFalloff table = BuildTable<EdgeFalloff>(
        [](double k) { return 2048.0 * (1.0 + std::cos(std::numbers::pi * k / 1024.0)); });
    return table;
}
const CornerFalloff& falloff_linear_sq() {
    static const CornerFalloff table =
        BuildTable<CornerFalloff>([](double k) { return 4096.0 * (1.0 - std::sqrt(k / 2048.0)); });
    return table;
}
const CornerFalloff& falloff_cosine_sq() {
    static const CornerFalloff table = BuildTable<CornerFalloff>(
        [](double k) { return 2048.0 * (1.0 + std::cos(std::numbers::pi * std::sqrt(k / 2048.0))); });
    return table;
}

void AlphaCircle(bmp_image* image, float centreX, float centreY, float radius, float edgeWidth,
                 float rowHeight, int32_t flags) {
    if (!IsWeightImage(image)) return;
    int64_t unused = 0;
    if (!Fixed64(centreX, unused) || !Fixed64(centreY, unused) || !Fixed64(radius, unused) ||
        !Fixed64(edgeWidth, unused) || !Fixed64(rowHeight, unused) || !(rowHeight > 0))
        return;
    const int32_t width = image->width;
    const bool soft = edgeWidth > 0;
    const double cx = centreX, cy = centreY, rh = rowHeight;
    const double outer = std::max(double(radius), 0.0);
    const double inner = soft ? std::max(outer - double(edgeWidth), 0.0) : outer;
    const double scale = soft ? 1024.0 / double(edgeWidth) : 0.0;
    const float innerSquared = float(inner * inner);
    const EdgeFalloff& table = (flags & ALPHA_COSINE) != 0 ? falloff_cosine() : falloff_linear;
    const auto pointWeight = [&](double dx, double dy) {
        return SoftWeight(table, outer, scale, std::hypot(dx, dy));
    };
    const int32_t step = (flags & 2) != 0 ? 2 : 1;
    for (int32_t y = flags & 1; y < image->height; y += step) {
        const double top = double(float(y) * rowHeight);
        // Nearest and farthest vertical distance of the row from the centre; 0 nearest on the
        // centre's own row, whose far distance is that of its farther edge.
        const double above = top - cy, below = top + rh - cy;
        double nearest = 0, farthest = 0;
        if (below <= 0)
            nearest = -below, farthest = -above;
        else if (above >= 0)
            nearest = above, farthest = below;
        else
            farthest = std::max(-above, below);
        int64_t x = 0;
        const auto segment = [&](int64_t end, auto weightOf) {
            for (; x < end; ++x) PutWeight(image, x, y, weightOf(x));
        };
        const auto zero = [](int64_t) { return 0; };
        const auto full = [](int64_t) { return kFull; };
        const RowSpan outerSpan = OuterSpan(cx, outer, nearest, width);
        if (outerSpan.end <= outerSpan.begin) {
            segment(width, zero);
            continue;
        }
        const RowSpan innerSpan = InnerSpan(cx, outer, farthest, width);
        if (!soft) {
            // Sixteen samples per edge pixel, 256 each inside the circle.
            const auto sampled = [&](int64_t column) {
                int32_t weight = 0;
                for (int j = 0; j < 4; ++j) {
                    const double dy = top + rh / 8 + j * rh / 4 - cy;
                    for (int i = 0; i < 4; ++i) {
                        const double dx = double(column) + 0.125 + 0.25 * i - cx;
                        if (dx * dx + dy * dy <= outer * outer) weight += 256;
                    }
                }
                return weight;
            };
            segment(outerSpan.begin, zero);
            segment(innerSpan.begin, sampled);
            segment(innerSpan.end, full);
            segment(outerSpan.end, sampled);
            segment(width, zero);
            continue;
        }
        const RowSpan ringOuter = OuterSpan(cx, inner, nearest, width);
        const RowSpan ringInner = InnerSpan(cx, inner, farthest, width);
        const auto centreWeight = [&](int64_t column) {
            return pointWeight(double(column) + 0.5 - cx, top + rh / 2 - cy);
        };
        const auto fourSamples = [&](int64_t column) {
            int32_t sum = 0;
            for (const double fy : {0.25, 0.75})
                for (const double fx : {0.25, 0.75}) {
                    const double dx = double(column) + fx - cx, dy = top + fy * rh - cy;
                    const double squared = dx * dx + dy * dy;
                    if (squared > outer * outer) continue;
                    sum += float(squared) <= innerSquared ? kFull : pointWeight(dx, dy);
                }
            return sum / 4;
        };
        segment(outerSpan.begin, zero);
        segment(innerSpan.begin, fourSamples);
        segment(ringOuter.begin, centreWeight);
        segment(ringInner.begin, fourSamples);
        segment(ringInner.end, full);
        segment(ringOuter.end, fourSamples);
        segment(innerSpan.end, centreWeight);
        segment(outerSpan.end, fourSamples);
        segment(width, zero);
    }
}

void AlphaRect(bmp_image* image, float x, float y, float width, float height, float radiusX, float radiusY,
               int32_t flags) {
    if (!IsWeightImage(image)) return;
    if ((flags & ALPHA_SHAPED) != 0 && (flags & (ALPHA_SOFT | ALPHA_ROUND_CORNERS)) != 0) {
        ShapedRect(image, x, y, width, height, radiusX, radiusY, flags);
        return;
    }
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!Fixed64(x, x0) || !Fixed64(y, y0) || !Fixed64(x + width, x1) || !Fixed64(y + height, y1)) return;
    x0 = std::max<int64_t>(x0, 0);
    y0 = std::max<int64_t>(y0, 0);
    x1 = std::min<int64_t>(x1, 64 * int64_t(image->width));
    y1 = std::min<int64_t>(y1, 64 * int64_t(image->height));
    if (x1 <= x0 || y1 <= y0) return;
    PlainRect(image, x0, y0, x1, y1, flags);
}

} // namespace zephrel
