// Outlines of primitives and glyphs.
#include "title/document/model/Outlines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "base/ByteOrder.h"
#include "title/document/model/Bytes.h"
#include "title/document/model/FontEngineCalls.h"
#include "title/document/model/Fonts.h"
#include "title/document/model/Module.h"
#include "title/document/rendering/GlyphParameters.h"
#include "title/document/rendering/GraphicPaths.h"
#include "title/document/rendering/LogoImages.h"
#include "title/document/rendering/LogoOutlines.h"
#include "title/imagecache/Lathen.h"
#include "title/layers/ulvane/Ulvane.h"

namespace restrel {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr uint32_t kCorner = 2, kSmooth = 0;
constexpr uint32_t kMirrorX = 0x40, kMirrorY = 0x20;
constexpr int32_t kGlyphLimit = 0x7FFF;

ControlPoint Corner(double x, double y) {
    return ControlPoint{{x, y}, {}, {}, kCorner};
}

// The fillet each corner reads (corners (0, H), (W, H), (0, 0), (W, 0)), by the flips.
std::array<int, 4> FilletOrder(uint32_t attributes) {
    const bool mx = attributes & kMirrorX, my = attributes & kMirrorY;
    if (mx && my) return {3, 2, 1, 0};
    if (mx) return {1, 0, 3, 2};
    if (my) return {2, 3, 0, 1};
    return {0, 1, 2, 3};
}

// The handle length factor of a Bezier arc of a full turn divided into n segments.
double HandleFactor(int n) {
    const double a = kPi / n;
    return 4.0 * (1.0 - std::cos(a)) / (3.0 * std::sin(a));
}

ControlPoint ArcPoint(double cx, double cy, double rx, double ry, double t, double k) {
    ControlPoint p;
    p.point = {cx + rx * std::cos(t), cy + ry * std::sin(t)};
    p.out = {-k * rx * std::sin(t), k * ry * std::cos(t)};
    p.in = {k * rx * std::sin(t), -k * ry * std::cos(t)};
    p.kind = kSmooth;
    return p;
}

bool Same(Point2 a, Point2 b) {
    return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9;
}

// Appends an arc's points; where the arc starts on the last point the two become one, otherwise a
// straight edge joins them and the handles on its side are zero.
void AppendArc(ControlPoints& points, double cx, double cy, double rx, double ry, double t0, int segments,
               int n) {
    const double k = HandleFactor(n), step = 2.0 * kPi / n;
    for (int i = 0; i <= segments; ++i) {
        ControlPoint p = ArcPoint(cx, cy, rx, ry, t0 + step * i, k);
        if (i == 0 && !points.empty()) {
            if (Same(points.back().point, p.point)) {
                points.back().out = p.out;
                continue;
            }
            points.back().out = {};
            p.in = {};
        }
        points.push_back(p);
    }
}

// Closes a list of arcs: the last point meets the first, or a straight edge joins them.
void CloseArcs(ControlPoints& points) {
    if (points.size() < 2) return;
    if (Same(points.back().point, points.front().point)) {
        points.front().in = points.back().in;
        points.pop_back();
        return;
    }
    points.back().out = {};
    points.front().in = {};
}

ControlPoints Ellipse(double w, double h, int n) {
    ControlPoints points;
    const double k = HandleFactor(n);
    for (int i = 0; i < n; ++i) points.push_back(ArcPoint(w / 2, h / 2, w / 2, h / 2, 2.0 * kPi / n * i, k));
    return points;
}

// Four quarter arcs of n / 4 segments each, corner radii (rx, ry) in the order (W, H), (0, H), (0, 0),
// (W, 0).
ControlPoints Rounded(double w, double h, const std::array<Point2, 4>& radii) {
    constexpr int n = 8, quarter = n / 4;
    ControlPoints points;
    AppendArc(points, w - radii[0].x, h - radii[0].y, radii[0].x, radii[0].y, 0.0, quarter, n);
    AppendArc(points, radii[1].x, h - radii[1].y, radii[1].x, radii[1].y, kPi / 2, quarter, n);
    AppendArc(points, radii[2].x, radii[2].y, radii[2].x, radii[2].y, kPi, quarter, n);
    AppendArc(points, w - radii[3].x, radii[3].y, radii[3].x, radii[3].y, 3 * kPi / 2, quarter, n);
    CloseArcs(points);
    return points;
}

ControlPoints RoundedFromFillets(const GE_RECORD& g) {
    const double w = g.size.x, h = g.size.y;
    const std::array<int, 4> order = FilletOrder(g.attributes);
    // Fillet corners (0, H), (W, H), (0, 0), (W, 0) walked as (W, H), (0, H), (0, 0), (W, 0).
    const int walk[4] = {1, 0, 2, 3};
    std::array<Point2, 4> radii;
    for (int i = 0; i < 4; ++i) {
        const int f = order[size_t(walk[i])];
        radii[size_t(i)] = {std::clamp(g.fillets[f] * w * 0.01, 0.0, w / 2),
                            std::clamp(g.fillets[f + 4] * h * 0.01, 0.0, h / 2)};
    }
    return Rounded(w, h, radii);
}

ControlPoints Clipped(const GE_RECORD& g) {
    const double w = g.size.x, h = g.size.y;
    const std::array<int, 4> order = FilletOrder(g.attributes);
    double hc[4], vc[4];
    for (int i = 0; i < 4; ++i) {
        hc[i] = std::clamp(g.fillets[order[size_t(i)]] * w * 0.005, 0.0, w / 2);
        vc[i] = std::clamp(g.fillets[order[size_t(i)] + 4] * h * 0.005, 0.0, h / 2);
    }
    const auto m = [](double x, double floor) { return std::max(x, floor); };
    return {Corner(0, vc[2]),
            Corner(hc[2], 0),
            Corner(m(w - hc[3], w / 2), 0),
            Corner(w, vc[3]),
            Corner(w, m(h - vc[1], h / 2)),
            Corner(m(w - hc[1], w / 2), h),
            Corner(hc[0], h),
            Corner(0, m(h - vc[0], h / 2))};
}

ControlPoints Quadrant(const GE_RECORD& g) {
    const double w = g.size.x, h = g.size.y;
    const bool mx = g.attributes & kMirrorX, my = g.attributes & kMirrorY;
    // The centre is the corner the flips choose; the arc runs over the quarter inside the box.
    const double cx = mx ? 0.0 : w, cy = my ? 0.0 : h;
    const double t0 = mx ? (my ? 0.0 : 3 * kPi / 2) : (my ? kPi / 2 : kPi);
    ControlPoints points;
    AppendArc(points, cx, cy, w, h, t0, 4, 16);
    points.front().in = {};
    points.back().out = {};
    points.push_back(Corner(cx, cy));
    return points;
}

// Writes a 32-bit little-endian value.
void Put(uint8_t* at, uint32_t value) {
    byteorder::PutLE32(at, value);
}

} // namespace

ControlPoints PrimitiveOutlinePoints(const GE_RECORD& g, uint32_t target) {
    const double w = g.size.x, h = g.size.y;
    ControlPoints points;
    switch (g.primitive) {
    case 1:
    case 12:
        points = {Corner(0, 0), Corner(0, h), Corner(w, h), Corner(w, 0)};
        break;
    case 2:
        points = Ellipse(w, h, 8);
        break;
    case 3:
        points = Quadrant(g);
        break;
    case 4: {
        const double b = (g.attributes & kMirrorX) ? 0.0 : w, c = (g.attributes & kMirrorY) ? 0.0 : h;
        points = {Corner(0, c), Corner(w - b, h - c), Corner(w, c)};
        break;
    }
    case 5:
        points = RoundedFromFillets(g);
        break;
    case 6:
        points = Clipped(g);
        break;
    case 7: {
        const Point2 r = w / 2 > h / 2 ? Point2{h / 2, h / 2} : Point2{w / 2, h / 2};
        points = Rounded(w, h, {r, r, r, r});
        break;
    }
    case 10:
        points = g.controlPoints;
        break;
    default:
        return g.controlPoints;
    }
    if (target == 16 && !points.empty()) points.push_back(points.front());
    return points;
}

void ConvertPrimitiveToPath(uint32_t target, GE_RECORD& graphic) {
    if (target >= 16 && target <= 18) graphic.controlPoints = PrimitiveOutlinePoints(graphic, target);
    graphic.primitive = target;
}

void OutlineStream::Put16(uint32_t value) {
    if (buffer_ && length_ + 2 <= size_t(std::max(size_, 0)))
        byteorder::PutLE16(buffer_ + length_, value);
    else if (buffer_)
        overflow_ = true;
    length_ += 2;
}

void OutlineStream::Put32(uint32_t value) {
    Put16(value & 0xFFFF);
    Put16(value >> 16);
}

// 16.16: the fraction (v − floor v) × 65536, then floor v, each 16 bits; beyond the 16-bit range the
// integer part is held at its ends.
void OutlineStream::PutPoint(double x, double y) {
    for (double v : {x, y}) {
        if (!std::isfinite(v)) v = 0.0;
        const double f = std::clamp(std::floor(v), -32768.0, 32767.0);
        const double fraction = std::clamp((v - std::floor(v)) * 65536.0, 0.0, 65535.0);
        Put16(uint32_t(fraction));
        Put16(uint16_t(int16_t(f)));
    }
}

void OutlineStream::AddContour(const std::vector<double>& points) {
    const size_t n = points.size() / 2;
    if (n == 0) return;
    const size_t start = length_;
    Put32(0); // patched below
    Put32(24);
    PutPoint(points[0], points[1]);
    // One run of straight segments through the rest, closed by the first point again.
    Put16(1);
    Put16(uint32_t(n));
    for (size_t i = 1; i < n; ++i) PutPoint(points[2 * i], points[2 * i + 1]);
    PutPoint(points[0], points[1]);
    if (buffer_ && !overflow_) Put(buffer_ + start, uint32_t(length_ - start));
}

void WriteGlyphBox(uint8_t* box, int32_t width, int32_t height, int32_t originX, int32_t originY) {
    if (!box) return;
    Put(box, uint32_t(width));
    Put(box + 4, uint32_t(height));
    Put(box + 8, uint32_t(originX));
    Put(box + 12, uint32_t(originY));
}

GraphicOutlineScale GraphicScale(double w, double h) {
    GraphicOutlineScale g;
    const auto whole = [](double v) {
        return std::isfinite(v) ? std::clamp(std::trunc(v), -2147483648.0, 2147483647.0) : 0.0;
    };
    double width = whole(w * 4.0);
    if (width >= 0x8000) {
        // The real quotient: 4 × trunc(0x7FFF / (4W)) would be 0 for every W from 8192 up.
        width = kGlyphLimit;
        g.scale = kGlyphLimit / w;
    }
    double height = whole(g.scale * h);
    if (height > kGlyphLimit) {
        g.scale *= kGlyphLimit / height;
        height = kGlyphLimit;
        width = whole(w * g.scale);
    }
    g.width = int32_t(width);
    g.height = int32_t(height);
    return g;
}

int32_t CharacterOutline(void* parameters, uint16_t code, uint8_t* box, int32_t size, uint8_t* buffer,
                         const GRFixedMatrix*) {
    auto* p = static_cast<CharacterGlyphParameters*>(static_cast<GlyphCallbackStruct*>(parameters));
    if (!p || !p->layout || !p->typeSpec || !p->layout->state) return 0;
    LayoutRecord& layout = *p->layout;
    if (!OpenLayoutFont(layout, p->typeSpec, p->outlineFlag != 0) || !layout.state->openFont) return 0;
    const int32_t length =
        EngineCalls().getGlyphOutline(Module().engine, layout.state->openFont, code, 0, box, size, buffer, 0);
    if (length <= 0 || !box || p->fontUnits <= 0) return length;
    // Too large to rasterise: the box in font units scaled to the glyph's size in pixels.
    const double s = p->typeSpec->txHeight / double(p->fontUnits);
    const double w = int32_t(byteorder::GetLE32(box)), h = int32_t(byteorder::GetLE32(box + 4));
    return s * s * w * h > kLargestGlyphSamples ? 0 : length;
}

namespace {

// A traced outline as the rasteriser reads a logo's: its 56-byte header, then its contours (each a
// 32-bit word, the point count and the points as two doubles); the glyph box from the header's bounds.
// 0 when nothing was traced or the buffer is too small.
int32_t WriteTracedOutline(const TracedOutline* outline, uint8_t* box, int32_t size, uint8_t* buffer) {
    uint8_t header[kOutlineHeaderSize] = {};
    SetWord(header, 0, uint32_t(kOutlineHeaderSize));
    if (GetOutlineRecord(outline, header, nullptr, 0) == 0 || Word(header, 8) == 0) return 0;
    const uint64_t length = uint64_t(kOutlineHeaderSize) + Word(header, 16);
    if (length > uint64_t(INT32_MAX)) return 0;
    if (buffer) {
        if (size < 0 || uint64_t(size) < length) return 0;
        if (GetOutlineRecord(outline, header, buffer + kOutlineHeaderSize, size - kOutlineHeaderSize) == 0)
            return 0;
        std::memcpy(buffer, header, sizeof header);
    }
    const double left = Double(header, 24), top = Double(header, 32), right = Double(header, 40),
                 bottom = Double(header, 48);
    WriteGlyphBox(box, int32_t(std::ceil(right - left)), int32_t(std::ceil(top - bottom)),
                  int32_t(std::ceil(left)), int32_t(std::ceil(top)));
    return int32_t(length);
}

} // namespace

int32_t LogoOutline(void* parameters, uint16_t, uint8_t* box, int32_t size, uint8_t* buffer,
                    const GRFixedMatrix*) {
    auto* p = dynamic_cast<LogoGlyphParameters*>(static_cast<GlyphCallbackStruct*>(parameters));
    if (!p || !p->layout) return 0;
    const std::u16string name = LogoImageName(*p->layout, p->logoId).value_or(kBuiltInLogoName);
    IMLayer cached = IMGetImage(ImageCacheName(name).c_str());
    PLLayer image = cached ? cached : DefaultLogoPicture();
    if (!image) return 0;
    // The picture is mirrored as the glyph asks on a copy of its own; the cached one stays.
    PLLayer copy = nullptr;
    if (p->flipX || p->flipY) {
        copy = PLDuplicateLayer(image);
        if (copy && p->flipX) (void)PLFlipLayerHorizontal(copy, 0);
        if (copy && p->flipY) (void)PLFlipLayerVertical(copy, 0);
    }
    PLLayer traced = copy ? copy : image;
    int32_t width = 0, height = 0;
    (void)PLGetLayerSize(traced, &width, &height);
    int32_t length = 0;
    GrayBitmap* bitmap = CreateGrayBitmap(width, height);
    if (bitmap && bitmap->data) {
        (void)CopyLayerChannel(bitmap, traced, 3);
        // Inside where the alpha is 251 or more.
        TracedOutline* outline = TraceOutline(bitmap, 250.9);
        length = WriteTracedOutline(outline, box, size, buffer);
        FreeOutline(outline);
    }
    FreeGrayBitmap(bitmap);
    if (copy) PLReleaseLayer(copy);
    if (cached) (void)IMReturnImage(cached);
    return length;
}

int32_t GraphicOutline(void* parameters, uint16_t, uint8_t* box, int32_t size, uint8_t* buffer,
                       const GRFixedMatrix*) {
    auto* p = static_cast<GraphicGlyphParameters*>(static_cast<GlyphCallbackStruct*>(parameters));
    if (!p || !p->graphic) return 0;
    const GE_RECORD& d = *p->graphic;
    const double w = d.size.x, h = d.size.y;
    const GraphicOutlineScale g = GraphicScale(w, h);
    const double m = std::max(w, h);
    const double sm = std::trunc(4.0 * m) < 0x8000 ? std::trunc(4.0 * m) : double(kGlyphLimit);
    if (!(sm > 0.0)) return 0;
    if ((m / sm) * (m / sm) * g.width * g.height > kLargestGlyphSamples) return 0;
    // Traced in glyph units in the object's own frame (y downwards, as the font engine's outlines).
    GE_RECORD copy(d);
    if (!d.IsPathObject()) ConvertPrimitiveToPath(18, copy);
    if (copy.controlPoints.size() < 2) return -1;
    LineTrace::Pathv path;
    if (d.primitive == 17) copy.joinType = LineTrace::kRoundJoin;
    BuildObjectPath(path, copy, false, g.scale, 1.0);
    const std::vector<double>& list = copy.HasLineParameters() ? path.outline : path.flattened;
    OutlineStream stream(buffer, size);
    LineTrace::ForEachRecord(list, [&](size_t at, size_t n) {
        stream.AddContour(
            std::vector<double>(list.begin() + ptrdiff_t(at + 2), list.begin() + ptrdiff_t(at + n)));
    });
    WriteGlyphBox(box, g.width, g.height, int32_t(std::trunc(g.width * 0.0005)),
                  int32_t(std::trunc(g.height * 0.9955)));
    return stream.Length();
}

int32_t UnderlineOutline(void* parameters, uint16_t, uint8_t* box, int32_t size, uint8_t* buffer,
                         const GRFixedMatrix*) {
    auto* p = static_cast<UnderlineGlyphParameters*>(static_cast<GlyphCallbackStruct*>(parameters));
    if (!p) return 0;
    // A twentieth of the text's size thick, one to two thicknesses below the baseline, in units (y grows
    // downwards in outlines, as in the font engine's).
    const double t = p->scale, w = p->length * t, thick = p->height * t * 0.05;
    OutlineStream stream(buffer, size);
    stream.AddContour({0, thick, w, thick, w, 2 * thick, 0, 2 * thick});
    WriteGlyphBox(box, int32_t(std::ceil(w)), int32_t(std::ceil(2 * thick) - std::floor(thick)), 0,
                  int32_t(-std::floor(thick)));
    return stream.Length();
}

int32_t SplineUnderlineOutline(void* parameters, uint16_t, uint8_t* box, int32_t size, uint8_t* buffer,
                               const GRFixedMatrix*) {
    auto* p = static_cast<SplineUnderlineGlyphParameters*>(static_cast<GlyphCallbackStruct*>(parameters));
    if (!p || p->points.size() < 4 || !(p->y1 > 0.0)) return 0;
    const double height = std::ceil(p->y1);
    const double f = std::trunc(height) / p->y1;
    std::vector<double> contour;
    for (size_t i = 2; i + 1 < p->points.size(); i += 2) {
        contour.push_back(p->points[i] * f);
        contour.push_back(-p->points[i + 1] * f);
    }
    OutlineStream stream(buffer, size);
    stream.AddContour(contour);
    WriteGlyphBox(box, int32_t(std::ceil(p->x1)), int32_t(height), 0, 0);
    return stream.Length();
}

} // namespace restrel
