// The rectangles a render-queue entry repaints after a change of its document: the location list of
// the objects that meet the visible area, the region that changed between two such lists, and its
// coalescing, cell by cell of a coarse grid, into disjoint horizontal bands. Everything runs on the
// render worker over data one entry owns; nothing here locks.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "title/document/Restrel.h"
#include "title/editing/NavigationGeometry.h"
#include "title/framework/document/LayoutTypes.h"

namespace Lumaret::Implementation {

// Boxes are empty (thin) when their width or height is below kThinLimit (NavigationGeometry).
// The smallest box holding every non-empty box of [first, last); empty (zeros) when there is none or the
// result is thinner than kThinBox.
Box BoundingBox(const Box* first, const Box* last);
// The parts of a outside b: top, bottom, left, right; each empty part zeros, all four when a and b do not
// overlap.
std::array<Box, 4> SubtractBox(const Box& a, const Box& b);

// One rectangle the document draws for the area: id 0 is the layout background.
struct LocationEntry {
    uint16_t id = 0;
    Box bounds;              // as the document reports it, outward to whole units (an empty one as it is)
    Box clip;                // bounds ∩ area
    int32_t incremental = 0; // bit 0: a change may repaint just the difference of old and new places
};
// In the document's order: the background first, then the objects by ascending id.
using LocationList = std::vector<LocationEntry>;

// The document's callback that appends one entry per reported rectangle.
class LocationListBuilder final : public restrel::RenderRectVisitor {
public:
    LocationListBuilder(LocationList& out, const Box& area) : out_(out), area_(area) {}
    void Visit(uint16_t id, restrel::Bounds rect, uint32_t flag) override;

private:
    LocationList& out_;
    const Box area_;
};

// Appends to out one entry per rectangle the document reports for the area (out is not emptied first).
// Nothing for a null document or an area whose edges are not finite.
void BuildLocationList(LocationList& out, const Box& area, LDLayout document);

// Appends to out the rectangles to repaint between the previous and the current list, steered by the
// changed objects [first, last) (ascending ids); some of them may be empty.
void AppendChangedRegion(const LocationList& previous, const LocationList& current,
                         const ChangedObject* first, const ChangedObject* last, std::vector<Box>& out,
                         const Box& area);

// A coarse grid over an area whose cells gather the portions of the boxes added, and coalesce each
// cell's portions into disjoint bands.
class RegionGrid {
public:
    // Lists kept for reuse across resets.
    static constexpr size_t kPoolLimit = 100;
    // A cell with more boxes than this is repainted as their bounding box.
    static constexpr size_t kMergeLimit = 50;
    // The most cells a grid lays out: a larger area (the host's) has its cells widened to fit.
    static constexpr int64_t kCellLimit = 4096;

    RegionGrid() = default;
    RegionGrid(const RegionGrid&) = delete;
    RegionGrid& operator=(const RegionGrid&) = delete;

    // Gives every cell list back to the pool and lays a new empty grid over the area. Cells of at least
    // one unit; an empty area, or one whose edges are not finite or lie beyond ±2^30, has no cells.
    void Reset(int32_t cellWidth, int32_t cellHeight, const Box& area);
    // Adds the non-empty portions of the box that fall into each cell.
    void Add(const Box& box);
    // Appends the coalesced rectangles of every cell, cell by cell in row-major order.
    void Collect(std::vector<Box>& out);

    int32_t Columns() const { return columns_; }
    int32_t Rows() const { return rows_; }
    int32_t CellWidth() const { return cellWidth_; }
    int32_t CellHeight() const { return cellHeight_; }
    size_t PoolSize() const { return pool_.size(); }

private:
    using CellList = std::vector<Box>;
    // The cell's list, taken from the pool (the most recently returned) or made.
    CellList& CellAt(int32_t column, int32_t row);
    // Replaces the cell's boxes with their merged bands.
    void MergeBands(CellList& boxes);

    int32_t cellWidth_ = 1, cellHeight_ = 1;
    int64_t x0_ = 0, y0_ = 0;
    int32_t columns_ = 0, rows_ = 0;
    Box area_;
    std::vector<std::unique_ptr<CellList>> cells_; // column + row × columns
    std::vector<std::unique_ptr<CellList>> pool_;
    std::vector<double> edges_; // scratch: the band edges
    CellList slices_;           // scratch: the cut boxes
};

} // namespace Lumaret::Implementation
