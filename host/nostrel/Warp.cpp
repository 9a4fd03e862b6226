// The quadrilateral warp's scan converter: pixel centres at half-integers, an active edge list that
// edges join and leave at their vertices, spans interpolating the source position and edge alpha.
#include "host/nostrel/Warp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "host/nostrel/Compositing.h"
#include "host/nostrel/Pixels.h"

namespace nostrel {
namespace {

// An active edge: the polygon vertex it starts at and its values on the current scanline with their
// steps per scanline.
struct WarpEdge {
    int32_t start = 0;
    float x = 0, dx = 0, u = 0, du = 0, v = 0, dv = 0, a = 0, da = 0;
};

// What drawing needs, filled from the request (whose flags it reads); clips are inclusive here
// (last = right − 1), pictures normalised.
struct WarpScanState {
    const WarpRequest* request = nullptr;
    const WarpVertex* polygon = nullptr;
    int32_t count = 0;
    int32_t destinationLeft = 0, destinationTop = 0, destinationLast = 0, destinationBottom = 0;
    int32_t sourceLeft = 0, sourceTop = 0, sourceLastColumn = 0, sourceLastRow = 0;
    uint8_t* destination = nullptr;
    int64_t destinationRowBytes = 0;
    const uint8_t* source = nullptr;
    int64_t sourceRowBytes = 0;
    bool bilinear = true;
};

int32_t Truncate(float value) {
    if (!(value == value)) return 0; // NaN
    return int32_t(std::clamp(value, -1e9f, 1e9f));
}

const uint8_t* SourcePixel(const WarpScanState& s, int32_t x, int32_t y) {
    return s.source + int64_t{y} * s.sourceRowBytes + int64_t{x} * 4;
}

void DrawNearest(const WarpScanState& s, uint8_t* out, float u, float v) {
    const int32_t x = std::min(std::max(Truncate(u), s.sourceLeft), s.sourceLastColumn);
    const int32_t y = std::min(std::max(Truncate(v), s.sourceTop), s.sourceLastRow);
    const uint8_t* in = SourcePixel(s, x, y);
    if (s.request->plainBlend) {
        std::memcpy(out, in, 4);
    } else if (s.request->composite) {
        CompositePixelOver(in, out, true, s.request->globalAlpha, s.request->format);
    } else {
        std::memcpy(out, in, 3);
        out[3] = s.request->globalAlpha < 255 ? uint8_t(Mul255(in[3], s.request->globalAlpha))
                 : s.request->useSourceAlpha  ? in[3]
                                              : 255;
    }
}

void DrawBilinear(const WarpScanState& s, uint8_t* out, float u, float v, float h) {
    const float sx = std::clamp(u - 0.5f, float(s.sourceLeft), float(s.sourceLastColumn));
    const float sy = std::clamp(v - 0.5f, float(s.sourceTop), float(s.sourceLastRow));
    const int32_t xi = Truncate(sx);
    const float fx = sx - float(xi);
    int32_t yi = 0;
    int32_t below = 0;
    float fy = 0;
    if (s.request->fieldMode == 0 || s.request->sourceProgressive) {
        yi = Truncate(sy);
        fy = sy - float(yi);
        below = yi + 1;
    } else {
        // Rows of the same field only: the even lines (mode 1) or the odd ones (mode 2).
        const float g = s.request->fieldMode == 1 ? sy / 2 : (sy + 1) / 2;
        const int32_t whole = Truncate(g);
        yi = s.request->fieldMode == 1 ? 2 * whole : 2 * whole - 1;
        fy = g - float(whole);
        below = yi + 2;
    }
    yi = std::max(yi, s.sourceTop);
    below = std::max(below, s.sourceTop);
    if (below > s.sourceLastRow) below = yi;
    const int32_t right = xi + 1 > s.sourceLastColumn ? xi : xi + 1;
    const uint8_t* p00 = SourcePixel(s, xi, yi);
    const uint8_t* p10 = SourcePixel(s, right, yi);
    const uint8_t* p01 = SourcePixel(s, xi, below);
    const uint8_t* p11 = SourcePixel(s, right, below);
    uint8_t pixel[4];
    for (int c = 0; c < 4; ++c) {
        const float left = p00[c] + fy * float(p01[c] - p00[c]);
        const float rightValue = p10[c] + fy * float(p11[c] - p10[c]);
        // Rounded and held to a byte; positions interpolated between corners far apart can lose every
        // digit on the way, and a NaN sample takes 0.
        const float value = std::nearbyint(left + fx * (rightValue - left));
        pixel[c] = value > 0 ? uint8_t(std::min(value, 255.0f)) : 0;
    }
    const uint32_t e = uint32_t(Truncate(h)) & 0xFF;
    if (s.request->plainBlend) {
        for (int c = 0; c < 3; ++c) {
            const uint32_t t = pixel[c] * e + out[c] * (255 - e) + 128;
            out[c] = uint8_t((t + (t >> 8)) >> 8);
        }
        out[3] = pixel[3];
    } else if (s.request->composite) {
        pixel[3] = uint8_t(Mul255(pixel[3], e));
        CompositePixelOver(pixel, out, true, s.request->globalAlpha, s.request->format);
    } else {
        std::memcpy(out, pixel, 3);
        if (s.request->globalAlpha < 255)
            out[3] = uint8_t(Mul255(Mul255(pixel[3], e), s.request->globalAlpha));
        else
            out[3] = uint8_t(s.request->useSourceAlpha ? Mul255(pixel[3], e) : e);
    }
}

WarpEdge MakeEdge(const WarpVertex* polygon, int32_t count, int32_t start, int32_t y) {
    const WarpVertex& first = polygon[start];
    const WarpVertex& second = polygon[(start + 1) % count];
    const WarpVertex& p = first.y <= second.y ? first : second;
    const WarpVertex& q = first.y <= second.y ? second : first;
    float dy = q.y - p.y;
    if (dy == 0) dy = 1;
    const float along = float(y) + 0.5f - p.y;
    WarpEdge edge;
    edge.start = start;
    edge.dx = (q.x - p.x) / dy;
    edge.du = (q.u - p.u) / dy;
    edge.dv = (q.v - p.v) / dy;
    edge.da = (q.a - p.a) / dy;
    edge.x = p.x + edge.dx * along;
    edge.u = p.u + edge.du * along;
    edge.v = p.v + edge.dv * along;
    edge.a = p.a + edge.da * along;
    return edge;
}

void DeleteEdge(std::vector<WarpEdge>& active, int32_t start) {
    active.erase(
        std::remove_if(active.begin(), active.end(), [start](const WarpEdge& e) { return e.start == start; }),
        active.end());
}

void DrawSpan(const WarpScanState& s, int32_t y, const WarpEdge& left, const WarpEdge& right) {
    const int32_t xl = std::max(Truncate(std::ceil(left.x - 0.5f)), s.destinationLeft);
    // The right end is half-open like the top and bottom of every polygon: a pixel whose centre lies
    // exactly on an edge that two polygons share is drawn by one of them only.
    const int32_t xr = std::min(Truncate(std::ceil(right.x - 0.5f)) - 1, s.destinationLast);
    if (xr < xl) return;
    float w = right.x - left.x;
    if (w == 0) w = 1;
    const float du = (right.u - left.u) / w;
    const float dv = (right.v - left.v) / w;
    const float da = (right.a - left.a) / w;
    const float offset = float(xl) + 0.5f - left.x;
    float u = left.u + offset * du;
    float v = left.v + offset * dv;
    float a = left.a + offset * da;
    uint8_t* row = s.destination + int64_t{y} * s.destinationRowBytes;
    for (int32_t x = xl; x <= xr; ++x, u += du, v += dv, a += da) {
        if (s.bilinear)
            DrawBilinear(s, row + int64_t{x} * 4, u, v, a);
        else
            DrawNearest(s, row + int64_t{x} * 4, u, v);
    }
}

void FillPolygon(WarpScanState& s, const WarpVertex* polygon, int32_t count) {
    s.polygon = polygon;
    s.count = count;
    std::vector<int32_t> sorted(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) sorted[size_t(i)] = i;
    std::sort(sorted.begin(), sorted.end(),
              [polygon](int32_t a, int32_t b) { return polygon[a].y < polygon[b].y; });
    const float yMin = polygon[sorted.front()].y;
    const float yMax = polygon[sorted.back()].y;
    if (!(yMin == yMin) || !(yMax == yMax)) return;
    const int32_t y0 = std::max(Truncate(std::ceil(yMin - 0.5f)), s.destinationTop);
    const int32_t y1 = std::min(Truncate(std::floor(yMax - 0.5f)), s.destinationBottom - 1);
    std::vector<WarpEdge> active;
    size_t k = 0;
    for (int32_t y = y0; y <= y1; ++y) {
        const float centre = float(y) + 0.5f;
        while (k < sorted.size() && polygon[sorted[k]].y <= centre) {
            const int32_t i = sorted[k];
            const int32_t previous = i == 0 ? count - 1 : i - 1;
            const int32_t next = i == count - 1 ? 0 : i + 1;
            if (polygon[previous].y <= centre - 1.0f)
                DeleteEdge(active, previous);
            else if (polygon[previous].y > centre)
                active.push_back(MakeEdge(polygon, count, previous, y));
            if (polygon[next].y <= centre - 1.0f)
                DeleteEdge(active, i);
            else if (polygon[next].y > centre)
                active.push_back(MakeEdge(polygon, count, i, y));
            ++k;
        }
        std::sort(active.begin(), active.end(),
                  [](const WarpEdge& a, const WarpEdge& b) { return a.x < b.x; });
        const bool drawn = s.request->fieldMode == 0 || (s.request->fieldMode == 1 && y % 2 == 0) ||
                           (s.request->fieldMode == 2 && y % 2 != 0);
        for (size_t e = 0; drawn && e + 1 < active.size(); e += 2) DrawSpan(s, y, active[e], active[e + 1]);
        for (WarpEdge& edge : active) {
            edge.x += edge.dx;
            edge.u += edge.du;
            edge.v += edge.dv;
            edge.a += edge.da;
        }
    }
}

// The corner of a polygon moved f along the bisector of its two edges (in x, y and in u, v).
void Bisect(const WarpVertex& previous, const WarpVertex& corner, const WarpVertex& next, float f,
            float& outX, float& outY, bool source) {
    auto unit = [](float& dx, float& dy) {
        float length = std::sqrt(dx * dx + dy * dy);
        if (length == 0) length = 1e-9f;
        dx /= length;
        dy /= length;
    };
    float x1 = (source ? previous.u - corner.u : previous.x - corner.x);
    float y1 = (source ? previous.v - corner.v : previous.y - corner.y);
    float x2 = (source ? next.u - corner.u : next.x - corner.x);
    float y2 = (source ? next.v - corner.v : next.y - corner.y);
    unit(x1, y1);
    unit(x2, y2);
    float bx = (x1 + x2) / 2;
    float by = (y1 + y2) / 2;
    unit(bx, by);
    outX = (source ? corner.u : corner.x) + f * bx;
    outY = (source ? corner.v : corner.y) + f * by;
}

// The scan state of a request, its pictures normalised; false when nothing can be drawn.
bool ScanStateOf(const WarpRequest& request, WarpScanState& s) {
    const uint8_t* source = request.source;
    int32_t sourceRowBytes = request.sourceRowBytes;
    NormaliseRows(source, sourceRowBytes, request.sourceHeight);
    uint8_t* destination = request.destination;
    int32_t destinationRowBytes = request.destinationRowBytes;
    NormaliseRows(destination, destinationRowBytes, request.destinationClip[3]);
    s.source = source;
    s.sourceRowBytes = sourceRowBytes;
    s.destination = destination;
    s.destinationRowBytes = destinationRowBytes;
    s.destinationLeft = request.destinationClip[0];
    s.destinationTop = request.destinationClip[1];
    s.destinationLast = request.destinationClip[2] - 1;
    s.destinationBottom = request.destinationClip[3];
    s.sourceLeft = request.sourceClip[0];
    s.sourceTop = request.sourceClip[1];
    s.sourceLastColumn = request.sourceClip[2] - 1;
    s.sourceLastRow = request.sourceClip[3] - 1;
    s.request = &request;
    s.bilinear = request.quality >= 2;
    // An empty source clip has no sample to take.
    return s.sourceLastColumn >= s.sourceLeft && s.sourceLastRow >= s.sourceTop;
}

// A finite coordinate in single precision, held to its range (a corner far beyond any picture draws
// nothing either way).
float SingleOf(double value) {
    const double largest = double(std::numeric_limits<float>::max());
    return float(std::clamp(value, -largest, largest));
}

int32_t Checked(const WarpRequest& request) {
    if (request.destination == nullptr || request.source == nullptr) return kNullPointer;
    if (request.destinationRowBytes == 0 || request.sourceRowBytes == 0) return kZeroRowBytes;
    if (request.sourceQuad == nullptr || request.destinationQuad == nullptr) return kNullPointer;
    // Corners and a feather width that are not finite numbers give no quadrilateral to fill (their
    // interpolated source positions would be NaN): refused, nothing drawn.
    for (int i = 0; i < 8; ++i)
        if (!std::isfinite(request.sourceQuad[i]) || !std::isfinite(request.destinationQuad[i]))
            return kBadArgument;
    if (std::isnan(request.feather) || std::isinf(request.feather)) return kBadArgument;
    return kOk;
}

} // namespace

int32_t WarpPolygons(const WarpRequest& request, WarpVertex (&polygons)[5][4]) {
    WarpVertex* quad = polygons[0];
    for (int i = 0; i < 4; ++i) {
        const int corner = 3 - i;
        quad[i] = {
            SingleOf(request.destinationQuad[2 * corner]), SingleOf(request.destinationQuad[2 * corner + 1]),
            SingleOf(request.sourceQuad[2 * corner]), SingleOf(request.sourceQuad[2 * corner + 1]), 255};
    }
    const float f = request.feather;
    if (!(f > 0)) return 1;
    WarpVertex inset[4];
    for (int i = 0; i < 4; ++i) {
        const WarpVertex& previous = quad[(i + 3) % 4];
        const WarpVertex& next = quad[(i + 1) % 4];
        inset[i].a = 255;
        Bisect(previous, quad[i], next, f, inset[i].x, inset[i].y, false);
        Bisect(previous, quad[i], next, f, inset[i].u, inset[i].v, true);
    }
    // Strip i joins edge i → i + 1 of the quadrilateral (alpha 0) to the same edge of the inset one.
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        WarpVertex* strip = polygons[1 + i];
        strip[0] = quad[i];
        strip[1] = quad[j];
        strip[2] = inset[j];
        strip[3] = inset[i];
        strip[0].a = 0;
        strip[1].a = 0;
    }
    for (int i = 0; i < 4; ++i) polygons[0][i] = inset[i];
    return request.quality >= 2 ? 5 : 1;
}

int32_t WarpFill(const WarpRequest& request, const WarpVertex* polygon, int32_t count) {
    if (int32_t status = Checked(request); status != kOk) return status;
    WarpScanState s;
    if (count >= 3 && ScanStateOf(request, s)) FillPolygon(s, polygon, count);
    return kOk;
}

int32_t WarpAffineQuad(const WarpRequest& request) {
    if (int32_t status = Checked(request); status != kOk) return status;
    WarpVertex polygons[5][4];
    const int32_t count = WarpPolygons(request, polygons);
    for (int32_t i = 0; i < count; ++i) (void)WarpFill(request, polygons[i], 4);
    return kOk;
}

} // namespace nostrel
