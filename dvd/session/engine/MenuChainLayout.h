// The geometry of laying out a menu chain's buttons: how many fit on a page, rows and gaps of a
// centred grid, and the free part of a page around its title and navigation buttons.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "dvd/platform/base/geometry/Rectangles.h"

class PGCEditor;
namespace MenuCore {
class MenuEditor;
}

namespace MenuPGC {
// Lays the chain of `menu` (from its first page unless `fromCurrent`) out again after buttons came or
// went: counts the used slots of each page (folder before chapter) and closes their gaps, decides each
// page's count (full pages of the slots per page on a fixed-grid template, "TemplateLayout" 1, else
// PlanPageCounts over the pages' free areas), moves buttons between pages keeping their global order
// (appending pages as needed), unlinks the pages after the last one that keeps buttons, places each
// free-layout page's buttons on a grid in its free area, and when anything moved chains the titles
// and updates the page-index buttons. A chain whose pages cannot take the counts raises
// std::out_of_range "invalid vector<T> subscript"; template-map errors pass through.
void Reflow(PGCEditor menu, bool fromCurrent);
} // namespace MenuPGC

// Layout units: the menu frame (0 to 1 on both axes) scaled to 640 x 480. Every function here is a
// plain function of its arguments (no state, any thread); none throws.
namespace MenuChainLayout {

inline constexpr double kLayoutWidth = 640.0;
inline constexpr double kLayoutHeight = 480.0;
// The safe area (0.1, 0.1) to (0.9, 0.9) of the menu frame, in layout units.
inline constexpr DoubleRect kSafeArea{64.0, 48.0, 512.0, 384.0};

// A rectangle in menu coordinates scaled into layout units, and a layout point scaled back.
DoubleRect ToLayoutUnits(const DoubleRect& menuRect);
DoublePoint ToMenuUnits(const DoublePoint& layoutPoint);

} // namespace MenuChainLayout

// The largest part of the safe area that the extents (MenuTemplate::GetButtonExtent) of "TITLE" (1,
// 0), "NEXT" (4, 0), "PREVIOUS" (5, 0), "GOUP" (3, 0) and "ROOT" (2, 0) leave free, in layout units.
// An absent button has an all-zero extent and takes nothing. Template-map errors pass through.
DoubleRect GetPageFreeArea(MenuCore::MenuEditor& menu);

// The largest rectangle inside `area` that meets none of `obstacles` (DoubleRect::Intersects), found by
// cutting the area left of, right of, above and below each obstacle in turn, in that order; of equal
// areas the earlier cut wins. Only a result whose area is strictly above `minimum` counts; otherwise
// the all-zero rectangle. An area below `minimum` answers the all-zero rectangle at once.
DoubleRect LargestFreeRect(const DoubleRect& area, std::span<const DoubleRect> obstacles, double minimum);

// How many buttons of the size of the union of `extents` fit on a grid in `area` (PlaceButtonsOnGrid
// with margin ratio 0.3), at most all of them; 0 for no extents.
uint32_t CountFittingButtons(const DoubleRect& area, std::span<const DoubleRect> extents);

// The number of buttons of each page, for buttons of `extents` in global order and pages with the free
// areas `areas` (the last area serving every further page): each page takes at most `slotsPerPage` and
// as many as CountFittingButtons allows, and at least one, so that a button larger than a page's free
// area still gets a page of its own instead of stopping the plan. Empty for no areas or no extents.
std::vector<uint32_t> PlanPageCounts(std::span<const DoubleRect> areas, std::span<const DoubleRect> extents,
                                     uint32_t slotsPerPage);

// The centres of `n` buttons of `size` (x width, y height) on a grid in `area`, row by row, short rows
// centred. One button sits at the area's centre. Otherwise the column count whose horizontal and
// vertical gaps (GridGap with `ratio`) differ least wins (the first of equal ones; an arrangement in
// rows [1, 2] counts ten times its difference); when no column count fits n buttons, n - 1, ... are
// tried, so fewer points than n may come back, and none when not even one fits.
std::vector<DoublePoint> PlaceButtonsOnGrid(const DoubleRect& area, const DoublePoint& size, uint32_t n,
                                            double ratio);

// Row lengths for `n` buttons at most `m` to a row, balanced so that rows differ by at most one and
// short rows alternate with full ones. Empty when no such arrangement exists for this `m` (for
// example n 1 with m 4), and for n or m of 0 or less.
std::vector<int32_t> DistributeRows(int32_t n, int32_t m);

// The gap between `count` items of `size` in `space` that leaves `ratio` times the gap as margin at both
// ends; for one item (space - size) / ((1 - ratio) x 1.5). Negative when they do not fit.
double GridGap(double space, double size, uint32_t count, double ratio);
// The first centre and the step between centres of that arrangement (the centre of the space for one
// item).
std::pair<double, double> AxisLayout(double space, double size, uint32_t count, double ratio);
