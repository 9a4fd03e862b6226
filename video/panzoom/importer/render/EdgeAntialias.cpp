// The edge set-up, the two cell walks (shallow edges mix the rows above and below, steep ones the
// columns left and right), the vertical and horizontal cases, and the batched write-back clipped to
// the frame and to its field.
#include "video/panzoom/importer/render/EdgeAntialias.h"

#include <algorithm>
#include <cmath>

namespace panzoom {

namespace {

struct Point {
    float x, y;
};

// Toward zero, saturated far outside any frame so that no conversion overflows.
int32_t Trunc(float value) {
    if (!(value > -1.0e9f)) {
        return value != value ? 0 : -1000000000;
    }
    if (value > 1.0e9f) {
        return 1000000000;
    }
    return static_cast<int32_t>(value);
}

float Fraction(float value) {
    return value - std::trunc(value);
}

uint8_t* Pixel(CFxFrameView& view, int32_t x, int32_t y) {
    return view.pixels + static_cast<intptr_t>(view.stride) * y + 4 * static_cast<intptr_t>(x);
}

// Stores the low 8 bits of the truncated mix.
uint8_t Low8(float value) {
    return static_cast<uint8_t>(static_cast<uint32_t>(Trunc(value)));
}

struct Entry {
    int32_t x, y, x1, y1, x2, y2;
    float cover;
    int32_t valid;
};

constexpr int32_t kBatch = 32;

class EdgeWalk {
public:
    EdgeWalk(CFxFrameView& view, uint32_t options)
        : view_(view), options_(options), rowStep_(view.field_flags != 0 ? 2 : 1) {}
    ~EdgeWalk() { Apply(); }

    // Shallow (steep false) or steep walk from a to b with slope m and inverse slope k.
    void Walk(Point a, Point b, float m, float k, bool steep) {
        float x0 = a.x;
        float y0 = a.y;
        if (x0 < 0) {
            y0 += -x0 * m;
            x0 = 0;
        }
        if (y0 < 0) {
            x0 += -y0 / m;
            y0 = 0;
        }
        int32_t xi = Trunc(x0);
        int32_t yi = Trunc(y0);
        const int32_t xEnd = Trunc(b.x);
        const int32_t yEnd = Trunc(b.y);
        const float fx = Fraction(x0);
        const float fy = Fraction(y0);
        const float t = fy + (1 - fx) * m;
        float u = 0;
        float v = t;
        if (!steep || (m > 0 && t <= 1) || (m < 0 && t >= 0)) {
            xi += 1;
        } else if (m > 0) {
            yi += 1;
            u = fx + (1 - fx) * (1 - fy) / (t - fy);
            v = 0;
        } else {
            yi -= 1;
            u = fx + (1 - fx) * fy / (fy - t);
            v = 1;
        }
        const bool falling = m > 0;
        const int32_t width = view_.width;
        const int32_t height = view_.height;
        while (!(xi >= xEnd && (falling ? yi >= yEnd : yi <= yEnd))) {
            // Past the right edge of the frame, below it on a falling edge or above it on a rising one, no
            // later cell can be written.
            if (xi >= width || (falling ? yi >= height : yi < 0)) {
                break;
            }
            const float d = 1 - u;
            const float nv = v + d * m;
            float c = 0;
            if (falling && nv > 1) {
                const float dv = 1 - v;
                const float nu = u + dv * k;
                c = (nu - u) * dv / 2 + nu * v + (1 - nu);
                Record(xi, yi, c, steep, falling);
                yi += 1;
                u = nu;
                v = 0;
            } else if (!falling && nv < 0) {
                const float nu = u - v * k;
                c = (nu - u) * v / 2 + u;
                Record(xi, yi, c, steep, falling);
                yi -= 1;
                u = nu;
                v = 1;
            } else {
                c = v + (nv - v) * d / 2;
                Record(xi, yi, c, steep, falling);
                xi += 1;
                u = 0;
                v = nv;
            }
        }
    }

    // Row yi between a.x and b.x, mixed from the rows s above and below by the fraction of a.y.
    void Horizontal(Point a, Point b) {
        const int32_t yi = Trunc(a.y);
        const float fy = Fraction(a.y);
        const int32_t xs = std::max(Trunc(a.x) + 1, 0);
        const int32_t xe = std::min(Trunc(b.x), view_.width - 1);
        const int32_t row = Trunc(b.y);
        if (!(1 < row && row < view_.height - 2)) {
            return;
        }
        for (int32_t x = xs; x < xe; ++x) {
            Mix(Pixel(view_, x, yi), Pixel(view_, x, yi - rowStep_), Pixel(view_, x, yi + rowStep_), fy);
        }
    }

    // Column trunc(q.x) from row q.y down to p.y, mixed from the columns beside it by the fraction of
    // q.x (every row, fields or not).
    void Vertical(Point q, Point p) {
        const int32_t xi = Trunc(q.x);
        const float fx = Fraction(q.x);
        const int32_t ys = std::max(Trunc(q.y), 0);
        const int32_t ye = std::min(Trunc(p.y), view_.height - 1);
        for (int32_t y = ys; y < ye; ++y) {
            Mix(Pixel(view_, xi, y), Pixel(view_, xi - 1, y), Pixel(view_, xi + 1, y), fx);
        }
    }

private:
    // target = trunc(w·first + (1 − w)·second), per colour byte or (alpha only) for the alpha byte
    // through the curve.
    void Mix(uint8_t* target, const uint8_t* first, const uint8_t* second, float w) {
        if ((options_ & kEdgeAlphaOnly) != 0) {
            target[3] = AlphaCurve(Trunc(w * first[3] + (1 - w) * second[3]));
            return;
        }
        for (int byte = 0; byte < 3; ++byte) {
            target[byte] = Low8(w * first[byte] + (1 - w) * second[byte]);
        }
    }

    void Record(int32_t xi, int32_t yi, float c, bool steep, bool falling) {
        const int32_t s = rowStep_;
        Entry entry{xi, yi, 0, 0, 0, 0, c, 0};
        if (!steep) {
            if (yi == 0 || yi == view_.height - 1) {
                return;
            }
            entry.x1 = entry.x2 = xi;
            entry.y1 = falling ? yi - s : yi + s;
            entry.y2 = falling ? yi + s : yi - s;
            entry.cover = falling ? c : 1 - c;
        } else {
            if (xi == 0 || xi == view_.width - 1) {
                return;
            }
            entry.y1 = entry.y2 = yi;
            entry.x1 = falling ? xi + 1 : xi - 1;
            entry.x2 = falling ? xi - 1 : xi + 1;
        }
        batch_[count_++] = entry;
        if (count_ == kBatch) {
            Apply();
        }
    }

    void Apply() {
        const int32_t width = view_.width;
        const int32_t height = view_.height;
        int32_t first = 0;
        int32_t last = height - 1;
        int32_t parity = -1; // any row
        if (view_.field_flags == 3) {
            first = 1;
            last -= (last % 2 == 0) ? 1 : 0;
            parity = 1;
        } else if (view_.field_flags == 2) {
            last -= (last % 2 != 0) ? 1 : 0;
            parity = 0;
        }
        for (int32_t n = 0; n < count_; ++n) {
            Entry& e = batch_[n];
            e.valid =
                (parity < 0 || (e.y & 1) == parity) && e.y >= 0 && e.y < height && e.x >= 0 && e.x < width;
            if (!e.valid) {
                continue;
            }
            e.x1 = std::clamp(e.x1, 0, width - 1);
            e.x2 = std::clamp(e.x2, 0, width - 1);
            e.y1 = e.y1 < 0 ? first : (e.y1 >= height ? last : e.y1);
            e.y2 = e.y2 < 0 ? first : (e.y2 >= height ? last : e.y2);
        }
        for (int32_t n = 0; n < count_; ++n) {
            const Entry& e = batch_[n];
            if (!e.valid || !(e.cover < 1)) {
                continue;
            }
            Mix(Pixel(view_, e.x, e.y), Pixel(view_, e.x1, e.y1), Pixel(view_, e.x2, e.y2), e.cover);
        }
        count_ = 0;
    }

    CFxFrameView& view_;
    uint32_t options_;
    int32_t rowStep_;
    Entry batch_[kBatch];
    int32_t count_ = 0;
};

// Moves a point along the edge to just beyond the next pixel boundary: backward for the start (a),
// forward for the end.
Point Extend(Point p, float m, float k, bool backward) {
    const float fx = Fraction(p.x);
    const float fy = Fraction(p.y);
    const float dx = backward ? -(fx + 0.0001f) : 1 - fx + 0.0001f;
    const float dy = m * dx;
    // Whether the step along x stays inside the row; else the step to the row boundary.
    const bool down = (m > 0) != backward; // the end of a falling edge, the start of a rising one
    bool alongX = false;
    float d = 0;
    if (down) {
        alongX = fy + dy < 1;
        d = 1 - fy + 0.0001f;
    } else {
        alongX = fy + dy > 0;
        d = -(fy + 0.0001f);
    }
    if (alongX) {
        return {p.x + dx, p.y + dy};
    }
    return {p.x + d * k, p.y + d};
}

} // namespace

uint8_t AlphaCurve(int32_t a) {
    if (a < 127) {
        return 0;
    }
    return static_cast<uint8_t>(static_cast<uint32_t>(a - (256 - a) / 2));
}

void AntialiasEdge(CFxFrameView& view, const map_vertex* vertices, int32_t i, int32_t j, uint32_t options) {
    const bool aIsI = vertices[i].x < vertices[j].x;
    const map_vertex& va = aIsI ? vertices[i] : vertices[j];
    const map_vertex& vb = aIsI ? vertices[j] : vertices[i];
    const float w2 = static_cast<float>(view.width - 2);
    const float h2 = static_cast<float>(view.height - 2);
    if ((va.x < 1 && vb.x < 1) || (va.y < 1 && vb.y < 1) || (va.x > w2 && vb.x > w2) ||
        (va.y > h2 && vb.y > h2)) {
        return;
    }
    Point a{va.x, va.y};
    Point b{vb.x, vb.y};
    EdgeWalk walk(view, options);
    if (b.x == a.x) {
        // P the lower end (vertex j on equal y), Q the upper; one row more at each end.
        const Point& pj = aIsI ? b : a;
        const Point& pi = aIsI ? a : b;
        Point p = pi.y > pj.y ? pi : pj;
        Point q = pi.y > pj.y ? pj : pi;
        p.y += 1;
        q.y -= 1;
        walk.Vertical(q, p);
        return;
    }
    const float m = (b.y - a.y) / (b.x - a.x);
    const float k = m == 0 ? 0 : 1 / m;
    // m ≤ 0 takes the rising rules, m = 0 among them.
    a = Extend(a, m, k, true);
    b = Extend(b, m, k, false);
    if (m == 0) {
        walk.Horizontal(a, b);
    } else if (m > 0) {
        walk.Walk(a, b, m, k, !(m < 0.75f));
    } else if (m < 0) {
        walk.Walk(a, b, m, k, !(m > -0.3f));
    }
}

void AntialiasEdges(CFxFrameView& view, const map_vertex* vertices, int32_t count, bool closed,
                    uint32_t options) {
    if (vertices == nullptr || count < 2 || view.pixels == nullptr) {
        return;
    }
    if (closed) {
        AntialiasEdge(view, vertices, 0, count - 1, options);
    }
    for (int32_t n = count - 1; n >= 1; --n) {
        AntialiasEdge(view, vertices, n - 1, n, options);
    }
}

} // namespace panzoom
