// Numbering of the edges of a triangle list by sorting its edges by their pair of indices.
#include "title/glyphs/outline/TriangleEdges.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "title/glyphs/outline/OutlineRecord.h"

namespace glyphs {

TriangleEdges FindTriangleEdges(const int32_t* indices, int32_t triangles) {
    TriangleEdges result;
    if (indices == nullptr || triangles <= 0) return result;
    const size_t entries = 3 * size_t(triangles);
    // Each entry as its pair (lower index, higher index) in the high 64 bits of a key whose low bits
    // are the entry, sorted: equal pairs come together.
    struct Keyed {
        uint64_t pair;
        uint32_t entry;
        bool operator<(const Keyed& o) const { return pair != o.pair ? pair < o.pair : entry < o.entry; }
    };
    std::vector<Keyed> keyed(entries);
    for (size_t e = 0; e < entries; ++e) {
        const size_t t = e / 3, j = e % 3;
        const uint32_t a = uint32_t(indices[3 * t + j]), b = uint32_t(indices[3 * t + (j + 1) % 3]);
        keyed[e] = {uint64_t(std::min(a, b)) << 32 | std::max(a, b), uint32_t(e)};
    }
    std::sort(keyed.begin(), keyed.end());
    result.numbers.resize(entries);
    int32_t number = -1;
    for (size_t k = 0; k < entries; ++k) {
        if (k == 0 || keyed[k].pair != keyed[k - 1].pair) ++number;
        result.numbers[keyed[k].entry] = number;
    }
    result.count = number + 1;
    return result;
}

const TriangleEdges* CShapeEdges::Get(const uint8_t* record, int32_t shape) {
    if (record == nullptr || shape < 0) return nullptr;
    const int32_t shapes = outline_record::ShapeCount(record);
    if (shape >= shapes) return nullptr;
    try {
        const std::lock_guard<std::mutex> held(guard_);
        if (shapes_.empty()) shapes_.resize(size_t(shapes));
        Shape& s = shapes_[size_t(shape)];
        if (s.edges == nullptr && (numberFirst_ || ++s.asked >= 2))
            s.edges = std::make_unique<TriangleEdges>(FindTriangleEdges(
                reinterpret_cast<const int32_t*>(outline_record::TriangleIndices(record, shape)),
                outline_record::TriangleIndexCount(outline_record::Shape(record, shape)) / 3));
        return s.edges.get();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace glyphs
