// Grid, row and free-area geometry of the menu chain layout.
#include "dvd/session/engine/MenuChainLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>

#include "dvd/model/PGCEditor.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/session/engine/MenuChains.h"
#include "dvd/session/engine/StyleButtons.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/session/streams/MenuTemplate.h"

namespace MenuChainLayout {

// Lays out the buttons of a menu chain: finds each page's free area, plans how many buttons each
// page takes, moves them between pages and sets them on a grid. Reflow drives it all; the
// functions before it are the geometry it uses and keep no state. Extents are turned into layout
// units on the way in and anchors back into menu units on the way out. The list of extents stays
// in chain order from the survey to the final placing, so moves between pages must keep the
// buttons' order.
DoubleRect ToLayoutUnits(const DoubleRect& menuRect) {
    return {menuRect.x * kLayoutWidth, menuRect.y * kLayoutHeight, menuRect.width * kLayoutWidth,
            menuRect.height * kLayoutHeight};
}

// Inverse of the scaling above, for a point; Reflow needs it because MoveButton is given menu
// units.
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
    // Each category's button at slot 0 becomes one obstacle, in layout units like the safe area it
    // is cut from.
    std::vector<DoubleRect> obstacles;
    for (int32_t category : kObstacleCategories)
        obstacles.push_back(MenuChainLayout::ToLayoutUnits(MenuTemplate::GetButtonExtent(menu, category, 0)));
    return LargestFreeRect(MenuChainLayout::kSafeArea, obstacles, 0.0);
}

// Cuts the area into up to four strips around the first obstacle and searches each strip against
// the remaining obstacles. An area of 100 x 100 at the origin with an obstacle of 100 x 20 along
// its top leaves only the lower strip, 100 x 80 at y 20.
DoubleRect LargestFreeRect(const DoubleRect& area, std::span<const DoubleRect> obstacles, double minimum) {
    // Prunes the search: no part of an area below the minimum can beat it. The answer is then an
    // empty rectangle.
    if (LayoutArea(area) < minimum) return {};
    if (obstacles.empty()) return area;
    const DoubleRect& obstacle = obstacles.front();
    std::span<const DoubleRect> rest = obstacles.subspan(1);
    // An obstacle outside this strip cannot cut it, so it is dropped and the strip stays whole.
    if (!DoubleRect::Intersects(obstacle, area)) return LargestFreeRect(area, rest, minimum);

    const double right = area.x + area.width;
    const double bottom = area.y + area.height;
    const double obstacleRight = obstacle.x + obstacle.width;
    const double obstacleBottom = obstacle.y + obstacle.height;
    DoubleRect candidates[4];
    size_t count = 0;
    // Strips run the full height or width of the area and therefore overlap at the corners, which
    // is right here because only one of them is chosen.
    if (obstacle.x > area.x) candidates[count++] = CutArea(area.x, area.y, obstacle.x, bottom);
    if (obstacleRight < right) candidates[count++] = CutArea(obstacleRight, area.y, right, bottom);
    if (obstacle.y > area.y) candidates[count++] = CutArea(area.x, area.y, right, obstacle.y);
    if (obstacleBottom < bottom) candidates[count++] = CutArea(area.x, obstacleBottom, right, bottom);

    DoubleRect best;
    for (size_t i = 0; i < count; ++i) {
        const DoubleRect found = LargestFreeRect(candidates[i], rest, minimum);
        // The comparison is strict and the minimum rises with each find, so among equal areas the
        // earlier strip wins: left, right, above, below.
        if (LayoutArea(found) > minimum) {
            best = found;
            minimum = LayoutArea(found);
        }
    }
    return best;
}

uint32_t CountFittingButtons(const DoubleRect& area, std::span<const DoubleRect> extents) {
    if (extents.empty()) return 0;
    DoubleRect size;
    // All buttons share one cell, the union of their extents, so the largest ones set the grid
    // step.
    for (const DoubleRect& extent : extents) size.Union(extent);
    // The ratio only spreads the spare room. For ratios from 0 to below 1 it does not change the
    // sign of a gap, so 0.3 here and 0.5 in Reflow agree on which grids fit.
    return static_cast<uint32_t>(
        PlaceButtonsOnGrid(area, {size.width, size.height}, static_cast<uint32_t>(extents.size()), 0.3)
            .size());
}

// Fills page after page with as many of the next extents as fit. Ten equal buttons with four slots
// a page and room for four give 4, 4, 2.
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
        // Pages beyond the known ones are planned with the last known area.
        if (areaIndex + 1 < areas.size()) ++areaIndex;
    }
    return counts;
}

// Answers the centre points of the buttons, row by row. When n buttons do not fit, it tries n - 1
// and so on, so the result can hold fewer points than asked for; with n of 0 it is empty.
std::vector<DoublePoint> PlaceButtonsOnGrid(const DoubleRect& area, const DoublePoint& size, uint32_t n,
                                            double ratio) {
    // A lone button goes to the centre without a fit test, so one button counts as fitting in any
    // area.
    if (n == 1) return {area.GetCentre()};
    // More columns than buttons never give an arrangement (DistributeRows answers empty), so the count is
    // capped at n; this also bounds the search for a button of no width.
    const int32_t maxColumns =
        std::min<int32_t>(ClampNonNegative(TruncateToInt32(area.width / size.x)), static_cast<int32_t>(n));
    std::vector<int32_t> rows;
    int32_t columns = 0;
    // Ends at the first number of buttons that has any arrangement, so a larger number wins over
    // more even gaps.
    for (uint32_t tried = n; tried >= 1 && rows.empty(); --tried) {
        double bestError = std::numeric_limits<double>::max();
        for (int32_t c = 1; c <= maxColumns; ++c) {
            std::vector<int32_t> candidate = DistributeRows(static_cast<int32_t>(tried), c);
            if (candidate.empty()) continue;
            const double verticalGap =
                GridGap(area.height, size.y, static_cast<uint32_t>(candidate.size()), ratio);
            const double horizontalGap = GridGap(area.width, size.x, static_cast<uint32_t>(c), ratio);
            // A negative gap means that the buttons would overlap or leave the area in that
            // direction.
            if (verticalGap < 0 || horizontalGap < 0) continue;
            // The best grid is the one whose horizontal and vertical gaps differ least; on a tie
            // the smaller column count stays.
            double error = std::fabs(horizontalGap - verticalGap);
            // One button above two is taken only when its gaps match far better than those of the
            // other arrangements.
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
        // Centres a short row: each missing button moves it by half a step. With 3 columns, a step
        // of 100 and 2 buttons in the row, the shift is 50.
        const double shift = dx * (columns - rows[k]) * 0.5;
        for (int32_t j = 0; j < rows[k]; ++j)
            points.push_back({area.x + x0 + j * dx + shift, area.y + y0 + static_cast<double>(k) * dy});
    }
    return points;
}

// Splits n buttons into rows of m or m - 1 that alternate or mirror, and answers empty when n does
// not work out that way. 5 in 3 columns gives 2, 3; 8 gives 3, 2, 3; 10 gives 2, 3, 3, 2.
std::vector<int32_t> DistributeRows(int32_t n, int32_t m) {
    std::vector<int32_t> rows;
    if (n <= 0 || m <= 0) return rows;
    // Rows rounded up, with d as the number of places left empty in a full grid.
    int32_t r = (m + n - 1) / m;
    int32_t d = r * m - n;
    if (d == 0) return std::vector<int32_t>(static_cast<size_t>(r), m);
    // Alternating rows need about half of them one short. When d is outside that range, the rows
    // are counted again for an average of m - 0.5: 7 in 2 columns goes from 4 rows to 5, as 1, 2,
    // 1, 2, 1.
    if (d < r / 2 || d > (r + 1) / 2) {
        r = (2 * n + 2 * m - 2) / (2 * m - 1);
        d = r * m - n;
    }
    if (r == 1) {
        rows = {m};
    } else if (r == 2) {
        rows = {m - 1, m};
    } else if (r == 4) {
        // Four rows are built from the arrangement of half the buttons, followed by its mirror
        // image.
        const std::vector<int32_t> half = DistributeRows(n / 2, m);
        // A half with no arrangement leaves none for the four rows either.
        if (half.empty()) return rows;
        rows = {half.front(), half.back(), half.back(), half.front()};
    } else {
        // Starts with a short row when more than half of the rows must be short: 7 in 3 columns
        // has d of 2 in 3 rows and gives 2, 3, 2.
        bool shortRow = d > r / 2;
        for (int32_t i = 0; i < r; ++i, shortRow = !shortRow) rows.push_back(shortRow ? m - 1 : m);
    }
    int32_t sum = 0;
    for (int32_t row : rows) sum += row;
    const int32_t excess = n - sum;
    if (excess != 0) {
        // When the rows hold too many, the excess is negative, the call gets 0 or less and the
        // answer is empty. 5 in 4 columns would give 3 + 4 = 7, an excess of -2, and so no
        // arrangement.
        rows = DistributeRows(excess + 1, m);
        if (!rows.empty()) {
            if (rows.back() == 1) return {};
            --rows.back();
        }
    }
    return rows;
}

// Solves for the gap when the sizes, the gaps between them and a margin of ratio times the gap at
// both ends fill the space. Space 120, size 20, count 3 and ratio 0.5 give 60 / 3 = 20. The count
// must be at least 1 and the ratio below 1; a negative result means no fit.
double GridGap(double space, double size, uint32_t count, double ratio) {
    if (count == 1) return (space - size) / ((1 - ratio) * 1.5);
    return (space - size * count) / (static_cast<double>(count) - 1 + 2 * ratio);
}

// Gives the first centre and the step between centres. For the same numbers the first centre is
// 0.5 * 20 + 10 = 20 and the step 40, so the centres are 20, 60 and 100.
std::pair<double, double> AxisLayout(double space, double size, uint32_t count, double ratio) {
    const double gap = GridGap(space, size, count, ratio);
    const double first = count == 1 ? space / 2 : ratio * gap + size / 2;
    return {first, gap + size};
}

namespace {

constexpr int32_t kLayoutChapter = 6;
constexpr int32_t kLayoutFolder = 7;
constexpr uint32_t kFixedGrid = 1;

[[noreturn]] void ThrowLayoutSubscript() {
    throw std::out_of_range("invalid vector<T> subscript");
}

// One page of a chain being laid out.
struct LayoutPage {
    PGCEditor pgc;
    MenuCore::MenuEditor menu;
    DoubleRect freeArea;
    // After the survey the page's buttons stand in slots 1 to count without holes; the pull
    // functions rely on this.
    uint32_t count = 0;
};

void CopyPageSlot(LayoutPage& from, uint32_t a, LayoutPage& to, uint32_t b) {
    // A slot can show a chapter or a folder button, so both categories are copied together and the
    // slot keeps its kind.
    MenuTemplate::CopySlot(from.menu, kLayoutChapter, a, to.menu, kLayoutChapter, b);
    MenuTemplate::CopySlot(from.menu, kLayoutFolder, a, to.menu, kLayoutFolder, b);
}

void RemovePageSlot(LayoutPage& page, uint32_t slot) {
    // Both categories go, so that nothing of either kind stays behind in the slot.
    StyleButtons::RemoveButton(page.menu, kLayoutChapter, slot);
    StyleButtons::RemoveButton(page.menu, kLayoutFolder, slot);
}

bool IsFixedGrid(LayoutPage& page) {
    return static_cast<uint32_t>(page.menu.GetTemplateLayout()) == kFixedGrid;
}

// Moves q buttons into page i: from the end of the earlier page e, in front of page i's own buttons.
void PullFromEarlier(LayoutPage& e, LayoutPage& i, uint32_t q) {
    // Runs from the last slot down, so no button is overwritten before it is copied: with 3
    // buttons and q of 2, 3 goes to 5, 2 to 4, 1 to 3. The caller updates both counts afterwards.
    for (uint32_t k = i.count; k >= 1; --k) CopyPageSlot(i, k, i, k + q);
    for (uint32_t r = 0; r < q; ++r) {
        // Takes the last q slots in ascending order: with 5 buttons and q of 2, slots 4 and 5
        // become 1 and 2 of the later page.
        const uint32_t slot = e.count - q + 1 + r;
        CopyPageSlot(e, slot, i, 1 + r);
        RemovePageSlot(e, slot);
    }
}

// Moves q buttons into page i: from the start of the later page l, after page i's own buttons.
void PullFromLater(LayoutPage& l, LayoutPage& i, uint32_t q) {
    for (uint32_t r = 1; r <= q; ++r) CopyPageSlot(l, r, i, i.count + r);
    // Closes the hole from the front, upwards, since each target lies below its source. With 5
    // buttons and q of 2, slots 3 to 5 move to 1 to 3, then 4 and 5 are removed.
    for (uint32_t k = q + 1; k <= l.count; ++k) CopyPageSlot(l, k, l, k - q);
    for (uint32_t k = l.count - q + 1; k <= l.count; ++k) RemovePageSlot(l, k);
}

} // namespace

// Works in stages that depend on each other: survey and close up the pages, plan the counts, move
// buttons until the plan is met, cut the chain after the last used page, then place the buttons.
void MenuPGC::Reflow(PGCEditor menu, bool fromCurrent) {
    PGCEditor start = menu;
    if (!fromCurrent) RewindToFirstPage(start);
    // The slot count of the starting page is applied to every page of the chain.
    const uint32_t slots = CountButtons(start, kLayoutChapter);

    std::vector<LayoutPage> pages;
    std::vector<DoubleRect> extents;
    // Nodes already visited; a repeated node ends the walk, so a chain that loops cannot hold it
    // for ever.
    std::set<const void*> seen;
    for (PGCEditor current = start; current.IsValid() && seen.insert(current.GetNode()).second;) {
        LayoutPage page;
        page.pgc = current;
        GetMenu(current, page.menu);
        page.freeArea = GetPageFreeArea(page.menu);
        std::vector<uint32_t> used;
        for (uint32_t i = 1; i <= slots; ++i) {
            int32_t category = 0;
            // The folder button is tested first, so a slot with both kinds enabled adds just one
            // extent.
            if (MenuTemplate::IsButtonEnabled(page.menu, kLayoutFolder, i))
                category = kLayoutFolder;
            else if (MenuTemplate::IsButtonEnabled(page.menu, kLayoutChapter, i))
                category = kLayoutChapter;
            if (category == 0) continue;
            extents.push_back(MenuChainLayout::ToLayoutUnits(
                MenuTemplate::GetButtonExtentFromAnchor(page.menu, category, i)));
            used.push_back(i);
        }
        page.count = static_cast<uint32_t>(used.size());
        const uint32_t highest = used.empty() ? 0 : used.back();
        // Closes holes in slot order. With slots 1, 3 and 4 in use, 3 is copied to 2 and 4 to 3,
        // and slot 4 is then removed. A source slot is never below its target, so nothing unread
        // is overwritten.
        for (uint32_t j = 1; j <= highest; ++j) {
            if (j > page.count)
                RemovePageSlot(page, j);
            else if (used[j - 1] != j)
                CopyPageSlot(page, used[j - 1], page, j);
        }
        pages.push_back(page);
        PGCEditor next;
        MenuTemplatePGC::GetSlotTargetPGC(next, current, MenuTemplate::kNext, 0);
        // A NEXT that leads back into the chain (a corrupt project) ends it here.
        if (next.IsValid() && seen.count(next.GetNode()) != 0) MenuTemplate::ClearButtonLink(page.menu, 4, 0);
        current = next;
    }

    // An unbound chain has no pages to lay out.
    if (pages.empty()) return;
    std::vector<uint32_t> plan;
    // The chain's last page decides whether pages are filled by slot count or by free area.
    if (IsFixedGrid(pages.back())) {
        const uint32_t total = static_cast<uint32_t>(extents.size());
        if (slots > 0) {
            // 14 buttons with 6 slots a page give 6, 6, 2.
            plan.assign(total / slots, slots);
            if (total % slots != 0) plan.push_back(total % slots);
        }
    } else {
        std::vector<DoubleRect> areas;
        for (const LayoutPage& page : pages) areas.push_back(page.freeArea);
        plan = PlanPageCounts(areas, extents, slots);
    }

    std::vector<uint32_t> counts;
    for (const LayoutPage& page : pages) counts.push_back(page.count);
    // Taken before pages are added below.
    const size_t surveyed = pages.size();
    bool changed = false;
    // The comparison covers lengths as well, so a plan with more or fewer pages than the chain
    // also leads in here.
    if (plan != counts) {
        while (plan.size() < pages.size()) plan.push_back(0);
        while (pages.size() < plan.size()) {
            LayoutPage page;
            // A further page is reached by advancing from the last one. It starts with a count of
            // 0 and takes over the last page's free area, as the plan assumed.
            page.pgc = pages.back().pgc;
            AdvanceToNextPage(page.pgc);
            GetMenu(page.pgc, page.menu);
            page.freeArea = pages.back().freeArea;
            pages.push_back(page);
        }
        // Each pass moves buttons toward the plan; a plan the buttons cannot meet ends in the error
        // below instead of passing for ever.
        size_t passes = 0;
        for (bool moved = true; moved;) {
            moved = false;
            // With 10 buttons and 3 pages, 15 passes are allowed and the 16th throws.
            if (++passes > extents.size() + pages.size() + 2) ThrowLayoutSubscript();
            // Running totals of the buttons present and planned on the pages before i; they tell
            // on which side the surplus lies.
            uint32_t before = 0;
            uint32_t planned = 0;
            for (size_t i = 0; i < pages.size(); ++i) {
                if (pages[i].count < plan[i]) {
                    const uint32_t wanted = plan[i] - pages[i].count;
                    size_t from = i;
                    // Too many buttons in front means that page i is filled from the nearest
                    // earlier page that has any. Counts 6, 2 with plan 4, 4: the second page pulls
                    // slots 5 and 6 in front of its own, and the order is kept.
                    if (before > planned) {
                        while (from > 0 && pages[--from].count == 0) {
                        }
                        if (pages[from].count == 0) ThrowLayoutSubscript();
                        const uint32_t q = std::min(pages[from].count, wanted);
                        PullFromEarlier(pages[from], pages[i], q);
                        pages[from].count -= q;
                        pages[i].count += q;
                    } else {
                        // Otherwise the nearest later page with buttons gives its first ones;
                        // running off the end means the plan cannot be met.
                        do {
                            if (++from >= pages.size()) ThrowLayoutSubscript();
                        } while (pages[from].count == 0);
                        // One pull takes no more than its source page holds, so a page may need
                        // further passes to fill up.
                        const uint32_t q = std::min(pages[from].count, wanted);
                        PullFromLater(pages[from], pages[i], q);
                        pages[from].count -= q;
                        pages[i].count += q;
                    }
                    // Both pages have changed content, so neither may keep its compiled mark.
                    pages[from].menu.SetCompiled(false);
                    pages[i].menu.SetCompiled(false);
                    moved = changed = true;
                }
                before += pages[i].count;
                planned += plan[i];
            }
        }
    }

    // Last page with a planned button. It stays 0 when the plan has none, so the first page is
    // kept even when empty.
    size_t kept = 0;
    for (size_t i = 0; i < plan.size() && i < pages.size(); ++i)
        if (plan[i] > 0) kept = i;
    // Without its NEXT button the kept page ends the chain, and emptied pages behind it are no
    // longer reached from it.
    StyleButtons::RemoveButton(pages[kept].menu, MenuTemplate::kNext, 0);
    pages[kept].menu.SetCompiled(false);
    if (kept + 1 < std::max(surveyed, pages.size())) changed = true;

    size_t nextExtent = 0;
    for (size_t i = 0; i <= kept; ++i) {
        LayoutPage& page = pages[i];
        if (IsFixedGrid(page)) continue;
        const uint32_t shown = MenuTemplate::CountEnabledButtons(page.menu, kLayoutFolder) +
                               MenuTemplate::CountEnabledButtons(page.menu, kLayoutChapter);
        if (shown == 0) continue;
        // Guards the read below: the pages together must not show more buttons than the survey
        // measured.
        if (nextExtent + shown > extents.size()) ThrowLayoutSubscript();
        DoubleRect size;
        for (uint32_t j = 0; j < shown; ++j) size.Union(extents[nextExtent + j]);
        nextExtent += shown;
        const std::vector<DoublePoint> points =
            PlaceButtonsOnGrid(page.freeArea, {size.width, size.height}, shown, 0.5);
        // Runs over the points and not over the shown buttons, because the grid may answer fewer.
        for (uint32_t j = 1; j <= points.size(); ++j) {
            const DoublePoint anchor = MenuChainLayout::ToMenuUnits(points[j - 1]);
            MenuTemplate::MoveButton(anchor, page.menu, kLayoutChapter, j);
            MenuTemplate::MoveButton(anchor, page.menu, kLayoutFolder, j);
        }
    }

    // Titles and page indexes depend on how buttons and pages are divided, so new positions alone
    // do not renew them.
    if (changed) {
        ChainTitles(start, 1, true);
        UpdatePageIndexButtons(start);
    }
}
