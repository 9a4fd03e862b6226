// Boxes and changed-object entries in test expectations: compared field by field and printed readably.
#pragma once

#include <ostream>

#include "title/framework/document/LayoutTypes.h"

namespace Lumaret {

inline bool operator==(const Box& a, const Box& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
inline void PrintTo(const Box& box, std::ostream* out) {
    *out << "(" << box.x << ", " << box.y << ", " << box.width << ", " << box.height << ")";
}
inline bool operator==(const ChangedObject& a, const ChangedObject& b) {
    return a.id == b.id && a.flags == b.flags;
}
inline void PrintTo(const ChangedObject& change, std::ostream* out) {
    *out << "{" << change.id << ": " << change.flags << "}";
}

} // namespace Lumaret
