// Test helpers of the glyph rasteriser: outline blocks written byte by byte from the block formats
// (glyph outline records, polygon records, contour paths, stored shape sets), and shape measures.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "title/glyphs/outline/Contours.h"

namespace glyphs_test {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
inline void PutFloat(Bytes& b, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    Put32(b, bits);
}
inline void PutDouble(Bytes& b, double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    Put32(b, uint32_t(bits));
    Put32(b, uint32_t(bits >> 32));
}
// A 16.16 value: fraction, then the signed integer part.
inline void PutFixed(Bytes& b, double v) {
    const int32_t fixed = int32_t(std::lround(v * 65536.0));
    Put16(b, uint32_t(fixed) & 0xFFFF);
    Put16(b, uint32_t(fixed) >> 16);
}

struct Pt {
    double x, y;
};

// One curve record: type (1 line, 2 quadratic, 3 cubic) and its points.
struct Curve {
    uint16_t type;
    std::vector<Pt> points;
};

// A polygon of glyph outline records: header (size, kind, start point), then the curves.
inline Bytes GlyphPolygon(Pt start, const std::vector<Curve>& curves, uint32_t kind = 24) {
    Bytes b;
    Put32(b, 0);
    Put32(b, kind);
    PutFixed(b, start.x);
    PutFixed(b, start.y);
    for (const Curve& c : curves) {
        Put16(b, c.type);
        Put16(b, uint32_t(c.points.size()));
        for (const Pt& p : c.points) {
            PutFixed(b, p.x);
            PutFixed(b, p.y);
        }
    }
    const uint32_t size = uint32_t(b.size());
    for (int i = 0; i < 4; ++i) b[size_t(i)] = uint8_t(size >> (8 * i));
    return b;
}

// A closed polygon of line records through the points (the first is the start point).
inline Bytes LinePolygon(const std::vector<Pt>& points) {
    return GlyphPolygon(points.front(), {{1, std::vector<Pt>(points.begin() + 1, points.end())}});
}

inline Bytes Join(std::vector<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A polygon record: 8 unread bytes, start point, record type 1, the other points.
inline Bytes PolygonRecord(const std::vector<Pt>& points, uint16_t type = 1) {
    Bytes b(8, 0);
    PutFixed(b, points.front().x);
    PutFixed(b, points.front().y);
    Put16(b, type);
    Put16(b, uint32_t(points.size() - 1));
    for (size_t i = 1; i < points.size(); ++i) {
        PutFixed(b, points[i].x);
        PutFixed(b, points[i].y);
    }
    return b;
}

// A contour path block: 8 unread bytes, the contour count, 44 unread bytes, then each contour.
inline Bytes ContourPath(const std::vector<std::vector<Pt>>& contours) {
    Bytes b(8, 0);
    Put32(b, uint32_t(contours.size()));
    b.resize(56, 0);
    for (const auto& c : contours) {
        Put32(b, 0);
        Put32(b, uint32_t(c.size()));
        for (const Pt& p : c) {
            PutDouble(b, p.x);
            PutDouble(b, p.y);
        }
    }
    return b;
}

// A stored shape set: -1, the shape count, then per shape its outline and holes, counts as floats.
inline Bytes
StoredShapes(const std::vector<std::pair<std::vector<Pt>, std::vector<std::vector<Pt>>>>& shapes) {
    Bytes b;
    Put32(b, 0xFFFFFFFFu);
    PutFloat(b, float(shapes.size()));
    auto contour = [&](const std::vector<Pt>& c) {
        PutFloat(b, float(c.size()));
        for (const Pt& p : c) {
            PutFloat(b, float(p.x));
            PutFloat(b, float(p.y));
        }
    };
    for (const auto& [outline, holes] : shapes) {
        contour(outline);
        PutFloat(b, float(holes.size()));
        for (const auto& h : holes) contour(h);
    }
    return b;
}

// The square of that corner and side, counter-clockwise with y up.
inline std::vector<Pt> Square(double x, double y, double side) {
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

inline glyphs::CContour ContourOf(const std::vector<Pt>& points) {
    glyphs::CContour c;
    for (const Pt& p : points) c.AppendPoint(p.x, p.y, 0.0);
    return c;
}

inline std::vector<Pt> PointsOf(const glyphs::CContour& c) {
    std::vector<Pt> out;
    for (const glyphs::OutlinePoint& p : c.points) out.push_back({p.x, p.y});
    return out;
}

// All points of a shape in vertex-index order.
inline std::vector<glyphs::OutlinePoint> Vertices(const glyphs::CShape& s) {
    std::vector<glyphs::OutlinePoint> v(s.outline.points.begin(), s.outline.points.end());
    for (const glyphs::CContour& h : s.holes) v.insert(v.end(), h.points.begin(), h.points.end());
    v.insert(v.end(), s.extraVertices.points.begin(), s.extraVertices.points.end());
    return v;
}

inline double TriangleArea(const glyphs::OutlinePoint& a, const glyphs::OutlinePoint& b,
                           const glyphs::OutlinePoint& c) {
    return std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2.0;
}

// The signed area of a closed point list (positive counter-clockwise with y up).
inline double SignedArea(const std::vector<Pt>& p) {
    double a = 0.0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Pt& u = p[i];
        const Pt& v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return a / 2.0;
}

// The winding number of the closed polygons about (x, y).
inline int Winding(const std::vector<std::vector<Pt>>& polygons, double x, double y) {
    int w = 0;
    for (const auto& p : polygons) {
        for (size_t i = 0; i < p.size(); ++i) {
            const Pt& a = p[i];
            const Pt& b = p[(i + 1) % p.size()];
            const double side = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
            if (a.y <= y && b.y > y && side > 0) ++w;
            if (a.y > y && b.y <= y && side < 0) --w;
        }
    }
    return w;
}

// Whether (x, y) lies strictly inside the triangle.
inline bool InsideTriangle(const glyphs::OutlinePoint& a, const glyphs::OutlinePoint& b,
                           const glyphs::OutlinePoint& c, double x, double y) {
    const double d1 = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    const double d2 = (c.x - b.x) * (y - b.y) - (c.y - b.y) * (x - b.x);
    const double d3 = (a.x - c.x) * (y - c.y) - (a.y - c.y) * (x - c.x);
    return (d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0);
}

} // namespace glyphs_test
