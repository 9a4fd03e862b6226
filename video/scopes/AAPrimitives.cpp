// Anti-aliased lines, circles and arcs after Wu, written straight into the target's pixels.
#include "video/scopes/AAPrimitives.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace pruvel {
namespace {

// One slot shared by the line, ellipse and arc routines: clip counts only while clipped is true,
// otherwise the whole bitmap is open to drawing.
struct DrawTarget {
    gdi::HBITMAP bitmap = nullptr;
    bool clipped = false;
    ScopeRect clip;
};

DrawTarget g_target;

// The target's pixels and the rectangle writes stay in (cut to the bitmap).
ScopeSurface TargetSurface(ScopeRect& clip) {
    const ScopeSurface surface = SurfaceOf(g_target.bitmap);
    const ScopeRect whole{0, 0, surface.width, surface.height};
    clip = ClipToSurface(g_target.clipped ? g_target.clip : whole, surface);
    return surface;
}

// The blend of an existing pixel with ramp entry w: channels (p w' + e) >> 8 with w' 256 for 255, top
// byte 255 - w.
uint32_t Blend(uint32_t p, const RGB16& e, int32_t w) {
    // Weight 256 makes w = 255 keep the old channel whole. With colour 0xFF00 over an old 200,
    // entry 128 is 32640 and gives (200 x 128 + 32640) >> 8 = 227. The cap matters for colour
    // 0xFFFF: its entry 255 is 510, which over an old 255 gives 256 and would spill into the next
    // channel.
    const uint32_t weight = w == 255 ? 256 : uint32_t(w);
    const auto channel = [&](int shift, uint16_t add) {
        return std::min<uint32_t>(((((p >> shift) & 0xFF) * weight) + add) >> 8, 255) << shift;
    };
    return (uint32_t(255 - w) << 24) | channel(16, e.red) | channel(8, e.green) | channel(0, e.blue);
}

} // namespace

void BuildColourRamp(ColourRamp& ramp, const RGB16& colour) {
    // The subtraction can't wrap, as 255 times the high byte is at most the channel itself: 0xFF00
    // ends at 255.
    for (uint32_t k = 0; k < 256; ++k)
        ramp[k] = RGB16{uint16_t(colour.red - k * (colour.red >> 8)),
                        uint16_t(colour.green - k * (colour.green >> 8)),
                        uint16_t(colour.blue - k * (colour.blue >> 8))};
}

uint32_t RampPixel(const RGB16& entry) {
    return (uint32_t(entry.red >> 8) << 16) | (uint32_t(entry.green >> 8) << 8) | uint32_t(entry.blue >> 8);
}

void SetDrawTarget(gdi::HBITMAP bitmap) {
    // Setting a target drops the earlier clip, so SetDrawClip has to come after this call.
    g_target = DrawTarget{bitmap, false, {}};
}

void SetDrawClip(const ScopeRect& clip) {
    g_target.clipped = true;
    g_target.clip = clip;
}

void PlotPixelFromRamp(int32_t x, int32_t y, const RGB16& entry, const ScopeSurface& surface,
                       const ScopeRect& clip) {
    if (surface.pixels != nullptr && Contains(clip, x, y)) *surface.At(x, y) = RampPixel(entry);
}

bool ClipLineToRect(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1, int32_t xmin, int32_t ymin,
                    int32_t xmax, int32_t ymax) {
    const int64_t right = int64_t(xmax) - 1, bottom = int64_t(ymax) - 1;
    int64_t p[2][2] = {{x0, y0}, {x1, y1}};
    const auto code = [&](const int64_t* q) {
        return (q[0] < xmin ? 8 : 0) | (q[0] > right ? 4 : 0) | (q[1] < ymin ? 2 : 0) |
               (q[1] > bottom ? 1 : 0);
    };
    int c[2] = {code(p[0]), code(p[1])};
    // Each move puts an end on an edge, so four moves per end at most.
    for (int moves = 0; (c[0] | c[1]) != 0; ++moves) {
        // A shared bit puts both ends beyond the same edge. The move limit stops an empty
        // rectangle from sending an end back and forth between crossed edges.
        if ((c[0] & c[1]) != 0 || moves > 8) return false;
        const int k = c[0] != 0 ? 0 : 1;
        int64_t* q = p[k];
        // The divisor used below isn't 0: the other end lacks the bit being handled, so the two
        // differ in that coordinate. From (0, 0) to (10, 5) with xmin 4, the first end moves to
        // (4, 4 x 5 / 10) = (4, 2).
        const int64_t dx = p[1][0] - p[0][0], dy = p[1][1] - p[0][1];
        if ((c[k] & 8) != 0) {
            q[1] += (xmin - q[0]) * dy / dx;
            q[0] = xmin;
        } else if ((c[k] & 4) != 0) {
            q[1] += (right - q[0]) * dy / dx;
            q[0] = right;
        } else if ((c[k] & 2) != 0) {
            q[0] += (ymin - q[1]) * dx / dy;
            q[1] = ymin;
        } else {
            q[0] += (bottom - q[1]) * dx / dy;
            q[1] = bottom;
        }
        c[k] = code(q);
    }
    x0 = int32_t(p[0][0]), y0 = int32_t(p[0][1]), x1 = int32_t(p[1][0]), y1 = int32_t(p[1][1]);
    return true;
}

std::vector<uint8_t> CircleIntensities(int32_t radius) {
    std::vector<uint8_t> table(size_t(std::max(radius, 0)) + 1);
    for (int32_t i = 0; i <= radius; ++i) {
        const double q = std::sqrt(double(radius) * radius - double(i) * i);
        // How far q falls short of the next whole pixel, as a transparency. Radius 5 gives 0, 26,
        // 106, 0, 0, 0, since q is 4.90, 4.58 and 4 at i = 1, 2 and 3.
        table[size_t(i)] = uint8_t(std::floor((std::ceil(q) - q) * 255.0 + 0.5));
    }
    return table;
}

void DrawAALine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const ColourRamp& ramp) {
    ScopeRect clip;
    const ScopeSurface surface = TargetSurface(clip);
    if (surface.pixels == nullptr || IsEmpty(clip)) return;
    // Memory rows: the bottom row of the bitmap is row 0.
    int32_t r0 = surface.height - 1 - y0, r1 = surface.height - 1 - y1;
    if (!ClipLineToRect(x0, r0, x1, r1, clip.left, surface.height - clip.bottom, clip.right,
                        surface.height - clip.top))
        return;
    if (r0 > r1) {
        std::swap(x0, x1);
        std::swap(r0, r1);
    }
    const int32_t xdir = x1 >= x0 ? 1 : -1;
    const int32_t dx = std::abs(x1 - x0), dy = r1 - r0;
    const ScopeRect rows{clip.left, surface.height - clip.bottom, clip.right, surface.height - clip.top};
    // The line itself is already clipped, but the second pixel of a pair can lie one step outside,
    // so each write is tested again.
    const auto word = [&](int32_t x, int32_t row) -> uint32_t* {
        return Contains(rows, x, row)
                   ? reinterpret_cast<uint32_t*>(surface.pixels + int64_t(row) * surface.rowBytes) + x
                   : nullptr;
    };
    const uint32_t opaque = 0xFF000000u + RampPixel(ramp[0]);
    // These lines need no blending, and the loops below couldn't draw an upright or level one:
    // adjust would be 0, and accumulator <= old would then move sideways at every step. A single
    // point has steps = 0 and gets one pixel.
    if (dy == 0 || dx == 0 || dx == dy) {
        const int32_t steps = std::max(dx, dy);
        const int32_t sx = dx == 0 ? 0 : xdir, sy = dy == 0 ? 0 : 1;
        for (int32_t i = 0; i <= steps; ++i)
            if (uint32_t* p = word(x0 + i * sx, r0 + i * sy)) *p = opaque;
        return;
    }
    if (uint32_t* p = word(x0, r0)) *p = opaque;
    if (uint32_t* p = word(x1, r1)) *p = opaque;
    const auto blend = [&](int32_t x, int32_t row, int32_t w) {
        if (uint32_t* p = word(x, row)) *p = Blend(*p, ramp[size_t(w)], w);
    };
    uint16_t accumulator = 0;
    if (dy > dx) {
        // The sideways move per row in 1/65536 pixel. For dx = 2, dy = 5 it is 26214, so w runs
        // 102, 204, 51, 153; the third sum wraps, which moves x0 on by one.
        const uint16_t adjust = uint16_t((int64_t(dx) * 65536) / dy);
        for (int32_t n = dy - 1; n > 0; --n) {
            const uint16_t old = accumulator;
            accumulator = uint16_t(accumulator + adjust);
            if (accumulator <= old) {
                x0 += xdir;
                x1 -= xdir;
            }
            ++r0;
            --r1;
            const int32_t w = accumulator >> 8;
            blend(x0, r0, w);
            // The pair shares the line, its transparencies adding up to 255. The walk from the far
            // end is mirrored, so its neighbour lies the other way.
            blend(x0 + xdir, r0, 255 - w);
            blend(x1, r1, w);
            blend(x1 - xdir, r1, 255 - w);
        }
    } else {
        const uint16_t adjust = uint16_t((int64_t(dy) * 65536) / dx);
        for (int32_t n = dx - 1; n > 0; --n) {
            const uint16_t old = accumulator;
            accumulator = uint16_t(accumulator + adjust);
            if (accumulator <= old) {
                ++r0;
                --r1;
            }
            x0 += xdir;
            x1 -= xdir;
            const int32_t w = accumulator >> 8;
            blend(x0, r0, w);
            blend(x0, r0 + 1, 255 - w);
            blend(x1, r1, w);
            blend(x1, r1 - 1, 255 - w);
        }
    }
}

void DrawAAEllipse(const ScopeRect& rect, const ColourRamp& ramp) {
    ScopeRect clip;
    const ScopeSurface surface = TargetSurface(clip);
    const int64_t across = int64_t(rect.right) - rect.left;
    if (surface.pixels == nullptr || across <= 0) return;
    const int32_t r = int32_t(across / 2);
    if (r > kMaxCircleRadius) return;
    const int32_t cx = rect.left + r, cy = rect.top + (rect.bottom - rect.top) / 2;
    // Height over width in 1/65536, which sc applies with rounding: a rectangle 100 wide and 50
    // high has ratio 32768, so sc(3) = (98304 + 32768) >> 16 = 2.
    const int64_t ratio = ((int64_t(rect.bottom) - rect.top) * 65536) / across;
    const auto sc = [ratio](int64_t n) { return int32_t((n * ratio + 32768) >> 16); };
    const auto plot = [&](int32_t x, int32_t y, int32_t entry) {
        PlotPixelFromRamp(x, y, ramp[size_t(entry)], surface, clip);
    };
    const std::vector<uint8_t> table = CircleIntensities(r);
    plot(cx + r, cy, 0);
    plot(cx, cy - sc(r), 0);
    plot(cx - r, cy, 0);
    plot(cx, cy + sc(r), 0);
    int32_t x = r, prev = 0;
    for (int32_t i = 1; i <= r; ++i) {
        const int32_t t = table[size_t(i)];
        // Transparency grows while the edge drifts inward within one pixel; when it fails to grow,
        // the edge has entered the next, so x drops. For r = 5, x is 5, 5, 4, 3 at i = 1 to 4.
        if (t <= prev) --x;
        for (int32_t sx = -1; sx <= 1; sx += 2)
            for (int32_t sy = -1; sy <= 1; sy += 2) {
                plot(cx + sx * x, cy + sy * sc(i), t);
                plot(cx + sx * (x - 1), cy + sy * sc(i), 255 - t);
                plot(cx + sx * i, cy + sy * sc(x), t);
                // Takes 1 after scaling, so the neighbour stays the adjoining row however flat the
                // ellipse is.
                plot(cx + sx * i, cy + sy * (sc(x) - 1), 255 - t);
            }
        prev = t;
        if (i >= x) break;
    }
}

void DrawAAArc(const ScopeRect& square, int32_t start, int32_t end, const ColourRamp& ramp) {
    ScopeRect clip;
    const ScopeSurface surface = TargetSurface(clip);
    const int64_t across = int64_t(square.right) - square.left;
    if (surface.pixels == nullptr || across <= 0) return;
    const int32_t r = int32_t(across / 2);
    if (r > kMaxCircleRadius) return;
    const int32_t cx = square.left + r, cy = square.top + r;
    // A span given as 30 to -30 is turned into -30 to 30, which runs counter-clockwise through 0.
    if (end < 0 && start > 0) std::swap(start, end);
    // The remainder keeps its sign in C++, hence the second step that brings -30 to 330. Ends of 0
    // and 360 become equal and draw nothing.
    start = ((start % 360) + 360) % 360;
    end = ((end % 360) + 360) % 360;
    if (start == end) return;
    const std::vector<uint8_t> table = CircleIntensities(r);
    constexpr double kRadians = 0.0174532925222;
    // The step i at which an octant reaches an angle measured from its axis: with r = 100, 30
    // degrees is step 50.
    const auto reach = [r](int32_t degrees) { return int32_t(r * std::sin(degrees * kRadians)); };
    // Step i and major coordinate x of each octant to the pixel and its neighbour toward the centre.
    struct Octant {
        int32_t ix, iy, xx, xy; // pixel = centre + i (ix, iy) + x (xx, xy)
    };
    // Octant k spans 45 k to 45 k + 45 degrees and counts i from its axis, so i grows with the
    // angle in even octants and shrinks in odd ones.
    static constexpr Octant kOctants[8] = {{0, -1, 1, 0}, {1, 0, 0, -1}, {-1, 0, 0, -1}, {0, -1, -1, 0},
                                           {0, 1, -1, 0}, {-1, 0, 0, 1}, {1, 0, 0, 1},   {0, 1, 1, 0}};
    for (int32_t k = 0; k < 8; ++k) {
        const int32_t base = 45 * k;
        const bool drawn =
            start < end ? !(base >= end || base + 45 <= start) : (base <= end || base + 45 >= start);
        if (!drawn) continue;
        // Steps s to e of the octant are wanted; 999999 lies beyond the largest radius, so it sets
        // no limit.
        int32_t s = 0, e = 999999;
        const bool even = k % 2 == 0;
        // In an odd octant the start angle limits the far end of the count: start 60 lies in
        // octant 1, 30 degrees from the vertical, so with r = 100, e = reach(30) = 50.
        if (k == start / 45) {
            if (even)
                s = reach(start % 45);
            else
                e = reach(45 - start % 45);
        }
        if (k == end / 45) {
            if (even)
                e = reach(end % 45);
            else
                s = reach(45 - end % 45);
        }
        const Octant& o = kOctants[k];
        const auto pair = [&](int32_t i, int32_t x, int32_t t) {
            PlotPixelFromRamp(cx + i * o.ix + x * o.xx, cy + i * o.iy + x * o.xy, ramp[size_t(t)], surface,
                              clip);
            PlotPixelFromRamp(cx + i * o.ix + (x - 1) * o.xx, cy + i * o.iy + (x - 1) * o.xy,
                              ramp[size_t(255 - t)], surface, clip);
        };
        int32_t x = r, prev = 0, i = 0;
        if (s < e || s <= 0) {
            if (s <= 0) PlotPixelFromRamp(cx + r * o.xx, cy + r * o.xy, ramp[0], surface, clip);
            while (i < x && i <= e) {
                ++i;
                const int32_t t = table[size_t(i)];
                // x depends on the steps before it, so the count starts at the axis even when
                // nothing is drawn before s.
                if (t <= prev) --x;
                if (i >= s) pair(i, x, t);
                prev = t;
            }
        } else {
            // Serves an arc that leaves an octant and comes back into it the long way round: for
            // start 30, end 10 and r = 100, s is 50 and e is 17, and steps 18 to 49 are the gap.
            while (i < x) {
                ++i;
                const int32_t t = table[size_t(i)];
                if (t <= prev) --x;
                if (i >= s || i <= e) pair(i, x, t);
                prev = t;
            }
        }
    }
}

} // namespace pruvel
