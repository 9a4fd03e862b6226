// The edges of a triangle list numbered once for every pair of vertices, so that a draw that unites
// the triangles finds the edges two triangles share without searching for them.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace glyphs {

// The edge numbers of triangles triangles of indices: entry 3t + j is the number of triangle t's edge
// from its vertex j to its vertex (j + 1) mod 3; two entries get one number exactly when they join the
// same two indices (in either direction). count is the numbers given, 0 .. count − 1.
struct TriangleEdges {
    std::vector<int32_t> numbers;
    int32_t count = 0;
};

// Throws std::bad_alloc only; an empty result for no triangles.
TriangleEdges FindTriangleEdges(const int32_t* indices, int32_t triangles);

// The edge numbers of the shapes of one outline record, each worked out once, by whichever thread asks
// first: on the first call for the shape, or (numberFirst false, for a record drawn perhaps once) on
// the second. The numbers handed out stay put while the object lives; every call passes the same
// record, which outlives the numbers' use.
class CShapeEdges {
public:
    explicit CShapeEdges(bool numberFirst) : numberFirst_(numberFirst) {}
    // Null for a shape the record does not have, one not numbered yet, or without memory to number it.
    const TriangleEdges* Get(const uint8_t* record, int32_t shape);

private:
    struct Shape {
        int32_t asked = 0;
        std::unique_ptr<TriangleEdges> edges;
    };
    const bool numberFirst_;
    std::mutex guard_;
    std::vector<Shape> shapes_;
};

} // namespace glyphs
