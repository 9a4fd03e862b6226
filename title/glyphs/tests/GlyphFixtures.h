// Test helpers of the glyph rasteriser's rendering: an outline source over a record built from convex
// polygons (fan-triangulated), and painter sets over hand-made grids and pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "title/glyphs/outline/OutlineCache.h"
#include "title/glyphs/outline/OutlineRecord.h"
#include "title/glyphs/outline/TriangleEdges.h"
#include "title/glyphs/paint/Painter.h"
#include "title/glyphs/tests/OutlineBlocks.h"

namespace glyphs_test {

// Sets the first k sub-samples (row by row) of pixel (c, r) of a grid w pixels wide to id.
inline void CoverPixel(std::vector<uint16_t>& grid, int32_t w, int32_t c, int32_t r, int32_t k, int32_t id) {
    for (int32_t s = 0; s < k; ++s) {
        uint16_t& unit = grid[(size_t(r) * size_t(w) + size_t(c)) * 4 + size_t(s / 4)];
        const int32_t shift = 12 - 4 * (s % 4);
        unit = uint16_t((unit & ~(0xF << shift)) | (id << shift));
    }
}

// An outline source over a record of the given convex outlines (one shape each, no holes), with the
// scale value given; an empty list makes an empty source.
class RecordSource final : public glyphs::COutlineSource {
public:
    RecordSource(const std::vector<std::vector<Pt>>& outlines, int32_t scale) {
        glyphs::CShapeSet set;
        for (const std::vector<Pt>& points : outlines) {
            glyphs::CShape shape;
            shape.outline = ContourOf(points);
            for (int32_t k = 1; k + 1 < int32_t(points.size()); ++k) {
                shape.triangles.push_back(0);
                shape.triangles.push_back(k);
                shape.triangles.push_back(k + 1);
            }
            set.shapes.push_back(std::move(shape));
        }
        if (!outlines.empty()) block_ = glyphs::BuildOutlineRecord(set, scale, nullptr);
    }
    ~RecordSource() override { glyphs::FreeOutlineRecord(block_.record); }
    RecordSource(const RecordSource&) = delete;
    RecordSource& operator=(const RecordSource&) = delete;

    glyphs::OutlineHolder* Request(void*, uint32_t, int32_t, GROutlineCallback, int32_t, int32_t) override {
        return nullptr;
    }
    const uint8_t* GetRecord() override { return block_.record; }
    int32_t GetShapeCount() override { return glyphs::outline_record::ShapeCount(block_.record); }
    const uint8_t* GetShape(int32_t i) override { return glyphs::outline_record::Shape(block_.record, i); }
    const uint8_t* GetOutlinePoints(int32_t i) override {
        return glyphs::outline_record::OutlinePoints(block_.record, i);
    }
    const uint8_t* GetHolePoints(int32_t i, int32_t j) override {
        return glyphs::outline_record::HolePoints(block_.record, i, j);
    }
    const uint8_t* GetTriangleIndices(int32_t i) override {
        return glyphs::outline_record::TriangleIndices(block_.record, i);
    }
    int32_t GetTriangleIndexCount(int32_t i) override {
        return glyphs::outline_record::TriangleIndexCount(GetShape(i));
    }
    double GetScaleValue() override { return double(glyphs::outline_record::Scale(block_.record)); }
    bool IsEmpty() override { return block_.record == nullptr; }
    void AddFlags(uint32_t) override {}
    // With numbered set, each shape's edge numbers (made on the first call).
    const glyphs::TriangleEdges* GetTriangleEdges(int32_t i) override {
        if (!numbered) return nullptr;
        edges_.resize(size_t(GetShapeCount()));
        glyphs::TriangleEdges& e = edges_[size_t(i)];
        if (e.numbers.empty())
            e = glyphs::FindTriangleEdges(reinterpret_cast<const int32_t*>(GetTriangleIndices(i)),
                                          GetTriangleIndexCount(i) / 3);
        return &e;
    }
    bool numbered = false;

private:
    glyphs::OutlineRecordBlock block_;
    std::vector<glyphs::TriangleEdges> edges_;
};

// A painter set over its own grid of width × height pixels (all ids 0) and the pixels of a surface of
// surfaceWidth × surfaceHeight; the grid's top-left pixel lies at (originX, originY) of the surface.
struct Layer {
    Layer(int32_t width, int32_t height, std::vector<uint32_t>& surface, int32_t surfaceWidth,
          double ox = 0.0, double oy = 0.0)
        : grid(size_t(width) * size_t(height) * 4, 0) {
        set.AttachGrid(grid.data(), width, height);
        set.pixels = surface.data();
        set.pixelStride = 4 * surfaceWidth;
        set.originX = ox;
        set.originY = oy;
    }
    // Sets sub-sample (x, y) of the grid to id.
    void Put(int32_t x, int32_t y, int32_t id) {
        uint16_t& unit = grid[glyphs::GridUnit(x, y, set.gridWidth)];
        const int32_t shift = glyphs::GridShift(x);
        unit = uint16_t((unit & ~(0xF << shift)) | (id << shift));
    }
    // Fills the pixels x0..x1 × y0..y1 (inclusive) with id in every sub-sample.
    void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t id) {
        for (int32_t y = 4 * y0; y < 4 * (y1 + 1); ++y)
            for (int32_t x = 4 * x0; x < 4 * (x1 + 1); ++x) Put(x, y, id);
    }
    std::vector<uint16_t> grid;
    glyphs::CPainter set;
};

// A colour as the surface stores it.
constexpr uint32_t Bgra(uint32_t b, uint32_t g, uint32_t r, uint32_t a) {
    return b | g << 8 | r << 16 | a << 24;
}

} // namespace glyphs_test
