// Readable test failure output for the rectangle, point and span values.
#pragma once

#include "dvd/platform/base/geometry/Rectangles.h"

#include <ostream>

// Spells out the fields of each value so that a failed GoogleTest comparison shows numbers instead
// of raw bytes. GoogleTest finds these overloads by argument-dependent lookup, so they must stay
// in the types' own namespace, here the global one; inline lets several test sources include them.
inline void PrintTo(const PixelRect& r, std::ostream* os) {
    *os << "PixelRect(" << r.left << ", " << r.top << ", " << r.width << ", " << r.height << ")";
}
inline void PrintTo(const PixelPoint& p, std::ostream* os) {
    *os << "PixelPoint(" << p.x << ", " << p.y << ")";
}
inline void PrintTo(const DoubleRect& r, std::ostream* os) {
    *os << "DoubleRect(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}
inline void PrintTo(const DoublePoint& p, std::ostream* os) {
    *os << "DoublePoint(" << p.x << ", " << p.y << ")";
}
inline void PrintTo(const FloatRect& r, std::ostream* os) {
    *os << "FloatRect(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}
inline void PrintTo(const Span& s, std::ostream* os) {
    *os << "Span(" << s.start << ", " << s.length << ")";
}
