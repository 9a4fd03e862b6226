// The edges of a triangle list numbered once for every pair of vertices, so that a draw that unites
// the triangles finds the edges two triangles share without searching for them.
#pragma once

#include <cstdint>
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

} // namespace glyphs
