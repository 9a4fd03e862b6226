// Grid, row and free-area geometry of the menu chain layout.
#include "dvd/session/MenuChainLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dvd/session/MenuTemplate.h"

namespace MenuChainLayout {

// Menu rectangles are fractions of the menu's width and height, so x = 0.5 becomes half of
// kLayoutWidth. Both axes are scaled separately; ToMenuUnits is the inverse for points.
DoubleRect ToLayoutUnits(const DoubleRect& menuRect) {
    return {menuRect.x * kLayoutWidth, menuRect.y * kLayoutHeight, menuRect.width * kLayoutWidth,
            menuRect.height * kLayoutHeight};
}

DoublePoint ToMenuUnits(const DoublePoint& layoutPoint) {
    return {layoutPoint.x / kLayoutWidth, layoutPoint.y / kLayoutHeight};
}

} // namespace MenuChainLayout

namespace {

double LayoutArea(const DoubleRect& rect) {
    return rect.width * rect.height;
}

// `area` with its edges moved; a size that comes out negative becomes 0.
DoubleRect CutArea(double left, double top, double right, double bottom) {
    return {left, top, std::max(0.0, right - left), std::max(0.0, bottom - top)};
}

} // namespace

DoubleRect GetPageFreeArea(MenuCore::MenuEditor& menu) {
    // TITLE, NEXT, PREVIOUS, GOUP, ROOT: the order decides which cut wins among equal areas.
    static constexpr int32_t kObstacleCategories[] = {1, 4, 5, 3, 2};
    // Obstacles and safe area must be in the same units, so each button extent is converted before
    // the search. Index 0 is asked for in each category.
    std::vector<DoubleRect> obstacles;
    for (int32_t category : kObstacleCategories)
        obstacles.push_back(MenuChainLayout::ToLayoutUnits(MenuTemplate::GetButtonExtent(menu, category, 0)));
    return LargestFreeRect(MenuChainLayout::kSafeArea, obstacles, 0.0);
}

// Recursive search for the largest rectangle that no obstacle touches. The first obstacle splits
// the area into up to four overlapping strips, and each strip is searched against the remaining
// obstacles. In a 100 by 100 area at the origin, an obstacle at (30, 30) sized 20 by 20 leaves
// strips of 3000 left, 5000 right, 3000 above and 5000 below; the right one is returned. An
// obstacle that covers the area leaves no strip, and the result is an empty rectangle.
DoubleRect LargestFreeRect(const DoubleRect& area, std::span<const DoubleRect> obstacles, double minimum) {
    // Cuts the branch early: pieces of this area can only be smaller, so none could beat the best
    // found so far.
    if (LayoutArea(area) < minimum) return {};
    if (obstacles.empty()) return area;
    const DoubleRect& obstacle = obstacles.front();
    std::span<const DoubleRect> rest = obstacles.subspan(1);
    if (!DoubleRect::Intersects(obstacle, area)) return LargestFreeRect(area, rest, minimum);

    const double right = area.x + area.width;
    const double bottom = area.y + area.height;
    const double obstacleRight = obstacle.x + obstacle.width;
    const double obstacleBottom = obstacle.y + obstacle.height;
    DoubleRect candidates[4];
    size_t count = 0;
    // Each strip runs the full height or full width of the area, and one is made only where the
    // obstacle leaves room on that side.
    if (obstacle.x > area.x) candidates[count++] = CutArea(area.x, area.y, obstacle.x, bottom);
    if (obstacleRight < right) candidates[count++] = CutArea(obstacleRight, area.y, right, bottom);
    if (obstacle.y > area.y) candidates[count++] = CutArea(area.x, area.y, right, obstacle.y);
    if (obstacleBottom < bottom) candidates[count++] = CutArea(area.x, obstacleBottom, right, bottom);

    DoubleRect best;
    for (size_t i = 0; i < count; ++i) {
        const DoubleRect found = LargestFreeRect(candidates[i], rest, minimum);
        // Strictly greater, so among equal areas the earlier strip wins, in the order left, right,
        // above, below. Raising minimum lets the following strips be cut early.
        if (LayoutArea(found) > minimum) {
            best = found;
            minimum = LayoutArea(found);
        }
    }
    return best;
}

// One cell size, taken from the united extents, serves all buttons. The result is the number of
// grid points found, which can be less than the number of extents.
uint32_t CountFittingButtons(const DoubleRect& area, std::span<const DoubleRect> extents) {
    if (extents.empty()) return 0;
    DoubleRect size;
    for (const DoubleRect& extent : extents) size.Union(extent);
    return static_cast<uint32_t>(
        PlaceButtonsOnGrid(area, {size.width, size.height}, static_cast<uint32_t>(extents.size()), 0.3)
            .size());
}

// Fills pages in order until each button has a page, so the counts add up to the number of
// extents. Ten buttons with six slots a page give 6 and 4 when the areas hold that many.
std::vector<uint32_t> PlanPageCounts(std::span<const DoubleRect> areas, std::span<const DoubleRect> extents,
                                     uint32_t slotsPerPage) {
    std::vector<uint32_t> counts;
    if (areas.empty() || extents.empty()) return counts;
    size_t areaIndex = 0;
    size_t placed = 0;
    while (placed < extents.size()) {
        const size_t take = std::min<size_t>(slotsPerPage, extents.size() - placed);
        // At least one button a page: a button that fits no page's free area would otherwise leave the
        // plan where it is for ever.
        const uint32_t fitting =
            std::max<uint32_t>(1, CountFittingButtons(areas[areaIndex], extents.subspan(placed, take)));
        counts.push_back(fitting);
        placed += fitting;
        // Once the areas run out, the last one stands for all further pages.
        if (areaIndex + 1 < areas.size()) ++areaIndex;
    }
    return counts;
}

std::vector<DoublePoint> PlaceButtonsOnGrid(const DoubleRect& area, const DoublePoint& size, uint32_t n,
                                            double ratio) {
    // A single button goes to the centre without any test of whether it fits.
    if (n == 1) return {area.GetCentre()};
    // More columns than buttons never give an arrangement (DistributeRows answers empty), so the count is
    // capped at n; this also bounds the search for a button of no width.
    const int32_t maxColumns =
        std::min<int32_t>(ClampNonNegative(TruncateToInt32(area.width / size.x)), static_cast<int32_t>(n));
    std::vector<int32_t> rows;
    int32_t columns = 0;
    // Drops one button at a time until some arrangement fits, so fewer than n points can come
    // back, or none. For n = 0 the loop does not run.
    for (uint32_t tried = n; tried >= 1 && rows.empty(); --tried) {
        double bestError = std::numeric_limits<double>::max();
        for (int32_t c = 1; c <= maxColumns; ++c) {
            std::vector<int32_t> candidate = DistributeRows(static_cast<int32_t>(tried), c);
            if (candidate.empty()) continue;
            const double verticalGap =
                GridGap(area.height, size.y, static_cast<uint32_t>(candidate.size()), ratio);
            const double horizontalGap = GridGap(area.width, size.x, static_cast<uint32_t>(c), ratio);
            // A negative gap means the buttons would overlap or leave the area on that axis.
            if (verticalGap < 0 || horizontalGap < 0) continue;
            // The best grid is the one whose horizontal and vertical gaps are most alike; on a tie
            // the one with fewer columns stays.
            double error = std::fabs(horizontalGap - verticalGap);
            // Three buttons as one above two are made ten times less attractive, so a single row
            // or column is preferred unless its gaps are far more uneven.
            if (candidate == std::vector<int32_t>{1, 2}) error *= 10;
            if (error < bestError) {
                bestError = error;
                rows = std::move(candidate);
                columns = c;
            }
        }
    }
    std::vector<DoublePoint> points;
    if (rows.empty()) return points;
    const auto [y0, dy] = AxisLayout(area.height, size.y, static_cast<uint32_t>(rows.size()), ratio);
    const auto [x0, dx] = AxisLayout(area.width, size.x, static_cast<uint32_t>(columns), ratio);
    for (size_t k = 0; k < rows.size(); ++k) {
        // Centres a short row: each missing button moves it by half a step, so two buttons in a
        // three-column grid shift by dx / 2.
        const double shift = dx * (columns - rows[k]) * 0.5;
        for (int32_t j = 0; j < rows[k]; ++j)
            points.push_back({area.x + x0 + j * dx + shift, area.y + y0 + static_cast<double>(k) * dy});
    }
    return points;
}

// Splits n buttons into rows of m or m - 1 that alternate: 7 in 3 columns gives 2, 3, 2, and 8
// gives 3, 2, 3. An empty result means no such pattern exists, as for 4 in 3 columns.
std::vector<int32_t> DistributeRows(int32_t n, int32_t m) {
    std::vector<int32_t> rows;
    if (n <= 0 || m <= 0) return rows;
    int32_t r = (m + n - 1) / m;
    int32_t d = r * m - n;
    if (d == 0) return std::vector<int32_t>(static_cast<size_t>(r), m);
    // Alternating rows need about half of them to be one short. If d, the number of empty cells,
    // is outside that range, the row count is worked out again from an average row of m - 1/2.
    if (d < r / 2 || d > (r + 1) / 2) {
        r = (2 * n + 2 * m - 2) / (2 * m - 1);
        d = r * m - n;
    }
    if (r == 1) {
        rows = {m};
    } else if (r == 2) {
        rows = {m - 1, m};
    } else if (r == 4) {
        // Four rows are two rows mirrored, which keeps the block symmetric: 10 in 3 columns halves
        // to 5, which gives 2, 3 and so 2, 3, 3, 2.
        const std::vector<int32_t> half = DistributeRows(n / 2, m);
        // A half with no arrangement leaves none for the four rows either.
        if (half.empty()) return rows;
        rows = {half.front(), half.back(), half.back(), half.front()};
    } else {
        bool shortRow = d > r / 2;
        for (int32_t i = 0; i < r; ++i, shortRow = !shortRow) rows.push_back(shortRow ? m - 1 : m);
    }
    int32_t sum = 0;
    for (int32_t row : rows) sum += row;
    // When the rows hold more than n, excess is negative, the recursive call gets a count of 0 or
    // less, and the answer is empty.
    const int32_t excess = n - sum;
    if (excess != 0) {
        rows = DistributeRows(excess + 1, m);
        if (!rows.empty()) {
            if (rows.back() == 1) return {};
            --rows.back();
        }
    }
    return rows;
}

// Solves space = count * size + (count - 1 + 2 * ratio) * gap, where each outer margin is ratio
// times the gap. For space 112, size 20, count 3 and ratio 0.3 the gap is 52 / 2.6 = 20. With a
// single button there is no gap between buttons, and the value serves for the fit test and the
// comparison of grids.
double GridGap(double space, double size, uint32_t count, double ratio) {
    if (count == 1) return (space - size) / ((1 - ratio) * 1.5);
    return (space - size * count) / (static_cast<double>(count) - 1 + 2 * ratio);
}

// Returns the centre of the first button and the step between centres. With the numbers 112, 20, 3
// and 0.3 that is 16 and 40, so the centres are 16, 56 and 96 and both margins are 6.
std::pair<double, double> AxisLayout(double space, double size, uint32_t count, double ratio) {
    const double gap = GridGap(space, size, count, ratio);
    const double first = count == 1 ? space / 2 : ratio * gap + size / 2;
    return {first, gap + size};
}
