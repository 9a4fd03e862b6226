// The drawing calls of owner-drawn controls over the GDI stand-in's brushes, raster operations and
// text.
#include "outside/win32-ui/OwnerDraw.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "outside/gdi/GdiFonts.h"

namespace win32 {

// The brush is selected only for the length of the PatBlt, and the previous one goes back whether
// or not painting worked. A null answer from SelectObject means nothing was exchanged, so there is
// nothing to put back.
bool FillRect(gdi::HDC dc, const Rect* rect, gdi::HBRUSH brush) {
    if (rect == nullptr || brush == nullptr) return false;
    const gdi::HBRUSH previous = gdi::SelectObject(dc, brush);
    if (previous == nullptr) return false;
    // An empty or reversed rectangle counts as painted without a PatBlt, so negative sizes never
    // reach it.
    const bool painted = rect->right <= rect->left || rect->bottom <= rect->top ||
                         gdi::PatBlt(dc, rect->left, rect->top, rect->right - rect->left,
                                     rect->bottom - rect->top, gdi::kPatCopy);
    gdi::SelectObject(dc, previous);
    return painted;
}

// The border is four one-pixel bands given to FillRect. For (10, 10, 14, 13) these are the rows y
// = 10 and y = 12 and the columns x = 10 and x = 13. Corners are painted twice, which a pattern
// copy does not show.
bool FrameRect(gdi::HDC dc, const Rect* rect, gdi::HBRUSH brush) {
    if (rect == nullptr || brush == nullptr) return false;
    // No band is filled here, so the selected brush is asked for instead; a bad dc still answers
    // false.
    if (rect->right <= rect->left || rect->bottom <= rect->top) return gdi::SelectedBrush(dc) != nullptr;
    const Rect bands[] = {{rect->left, rect->top, rect->right, rect->top + 1},
                          {rect->left, rect->bottom - 1, rect->right, rect->bottom},
                          {rect->left, rect->top, rect->left + 1, rect->bottom},
                          {rect->right - 1, rect->top, rect->right, rect->bottom}};
    for (const Rect& band : bands)
        if (!FillRect(dc, &band, brush)) return false;
    return true;
}

bool OffsetRect(Rect* rect, int32_t dx, int32_t dy) {
    if (rect == nullptr) return false;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return true;
}

bool DrawFocusRect(gdi::HDC dc, const Rect* rect) {
    // The background colour is read only to find out whether the dc is valid.
    if (rect == nullptr || gdi::GetBkColor(dc) == gdi::kClrInvalid) return false;
    // From here right and bottom are the last pixels inside, not the edges.
    const int32_t left = rect->left, top = rect->top, right = rect->right - 1, bottom = rect->bottom - 1;
    if (right < left || bottom < top) return true;
    // Inverting a pixel twice restores it, so within one call each border pixel must be visited
    // once.
    const auto dot = [dc](int32_t x, int32_t y) {
        if (((x + y) & 1) == 0) gdi::PatBlt(dc, x, y, 1, 1, gdi::kDstInvert);
    };
    for (int32_t x = left; x <= right; ++x) {
        dot(x, top);
        // In a rectangle one pixel high both rows are the same; a second visit would cancel the
        // first.
        if (bottom != top) dot(x, bottom);
    }
    // The corners belong to the rows above, so the columns leave them out.
    for (int32_t y = top + 1; y < bottom; ++y) {
        dot(left, y);
        if (right != left) dot(right, y);
    }
    return true;
}

namespace {

int32_t TextLineWidth(gdi::HDC dc, std::string_view line) {
    gdi::Size size;
    if (line.empty() || !gdi::GetTextExtentPoint32A(dc, line.data(), int32_t(line.size()), &size)) return 0;
    return size.cx;
}

// One paragraph (no line breaks inside) in lines no wider than width, broken after spaces.
void WrapParagraph(gdi::HDC dc, std::string_view paragraph, int32_t width,
                   std::vector<std::string_view>& lines) {
    // Each round removes at least one byte, so the loop ends even when the width is zero.
    while (!paragraph.empty()) {
        size_t fit = paragraph.size();
        if (TextLineWidth(dc, paragraph) > width) {
            // Prefixes are measured without the space that ends them. At 10 pixels a character and
            // width 50, "aa bb cc" gives "aa bb" (exactly 50), best is 6 and "cc" remains.
            size_t best = 0;
            for (size_t at = paragraph.find(' '); at != std::string_view::npos;
                 at = paragraph.find(' ', at + 1)) {
                if (TextLineWidth(dc, paragraph.substr(0, at)) > width) break;
                best = at + 1;
            }
            // Not even the first word fits: it gets a line of its own, up to its space or the end.
            if (best == 0) {
                const size_t space = paragraph.find(' ');
                best = space == std::string_view::npos ? paragraph.size() : space + 1;
            }
            fit = best;
        }
        // Trailing spaces are dropped from the drawn line, so they do not shift centred or
        // right-aligned text; fit still consumes them.
        std::string_view line = paragraph.substr(0, fit);
        while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
        lines.push_back(line);
        paragraph.remove_prefix(fit);
    }
}

// Works in two passes: all lines are collected first, as views into the caller's text, and then
// drawn from the top down.
int32_t DrawWrappedText(gdi::HDC dc, std::string_view all, const Rect& rect, uint32_t format) {
    gdi::TextMetricA metrics;
    if (!gdi::GetTextMetricsA(dc, &metrics)) return 0;
    std::vector<std::string_view> lines;
    for (size_t start = 0;;) {
        size_t end = all.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = all.size();
        const std::string_view paragraph = all.substr(start, end - start);
        // An empty paragraph keeps a line of its own. "a" followed by CR LF therefore gives two
        // lines, the second empty.
        if (paragraph.empty())
            lines.push_back(paragraph);
        else
            WrapParagraph(dc, paragraph, rect.right - rect.left, lines);
        if (end == all.size()) break;
        start = end + (all.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    const gdi::Rect clip{rect.left, rect.top, rect.right, rect.bottom};
    int32_t y = rect.top;
    for (const std::string_view line : lines) {
        const int32_t width = TextLineWidth(dc, line);
        int32_t x = rect.left;
        if ((format & kDtCenter) != 0)
            x = rect.left + (rect.right - rect.left - width) / 2;
        else if ((format & kDtRight) != 0)
            x = rect.right - width;
        if (!line.empty())
            gdi::ExtTextOutA(dc, x, y, gdi::kEtoClipped, &clip, line.data(), int32_t(line.size()), nullptr);
        // Lines below the rectangle are cut by the clip but still count in the height answered.
        y += metrics.height;
    }
    return y - rect.top;
}

} // namespace

int32_t DrawTextA(gdi::HDC dc, const char* text, int32_t count, const Rect* rect, uint32_t format) {
    if (text == nullptr || rect == nullptr) return 0;
    const auto length = count < 0 ? int32_t(std::strlen(text)) : count;
    // Wrapped text starts at the rectangle's top; the vertical formats below are not applied to
    // it.
    if ((format & kDtWordBreak) != 0 && (format & kDtSingleLine) == 0)
        return DrawWrappedText(dc, std::string_view(text, size_t(std::max(length, 0))), *rect, format);
    gdi::Size extent;
    if (!gdi::GetTextExtentPoint32A(dc, text, length, &extent)) return 0;
    int32_t x = rect->left;
    // Centring wins when both flags are set. Text 120 wide in a rectangle from 0 to 100 starts at
    // -10 and is cut at both sides.
    if ((format & kDtCenter) != 0)
        x = rect->left + (rect->right - rect->left - extent.cx) / 2;
    else if ((format & kDtRight) != 0)
        x = rect->right - extent.cx;
    int32_t y = rect->top;
    if ((format & kDtVCenter) != 0)
        y = rect->top + (rect->bottom - rect->top - extent.cy) / 2;
    else if ((format & kDtBottom) != 0)
        y = rect->bottom - extent.cy;
    const gdi::Rect clip{rect->left, rect->top, rect->right, rect->bottom};
    if (!gdi::ExtTextOutA(dc, x, y, gdi::kEtoClipped, &clip, text, length, nullptr)) return 0;
    return extent.cy;
}

} // namespace win32
