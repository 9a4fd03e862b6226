// The drawing calls of owner-drawn controls over the GDI stand-in's brushes, raster operations and
// text.
#include "outside/win32-ui/OwnerDraw.h"

#include <cstring>

#include "outside/gdi/GdiFonts.h"

namespace win32 {

bool FillRect(gdi::HDC dc, const Rect* rect, gdi::HBRUSH brush) {
    if (rect == nullptr || brush == nullptr) return false;
    const gdi::HBRUSH previous = gdi::SelectObject(dc, brush);
    if (previous == nullptr) return false;
    const bool painted = rect->right <= rect->left || rect->bottom <= rect->top ||
                         gdi::PatBlt(dc, rect->left, rect->top, rect->right - rect->left,
                                     rect->bottom - rect->top, gdi::kPatCopy);
    gdi::SelectObject(dc, previous);
    return painted;
}

bool DrawFocusRect(gdi::HDC dc, const Rect* rect) {
    if (rect == nullptr || gdi::GetBkColor(dc) == gdi::kClrInvalid) return false;
    const int32_t left = rect->left, top = rect->top, right = rect->right - 1, bottom = rect->bottom - 1;
    if (right < left || bottom < top) return true;
    const auto dot = [dc](int32_t x, int32_t y) {
        if (((x + y) & 1) == 0) gdi::PatBlt(dc, x, y, 1, 1, gdi::kDstInvert);
    };
    for (int32_t x = left; x <= right; ++x) {
        dot(x, top);
        if (bottom != top) dot(x, bottom);
    }
    for (int32_t y = top + 1; y < bottom; ++y) {
        dot(left, y);
        if (right != left) dot(right, y);
    }
    return true;
}

int32_t DrawTextA(gdi::HDC dc, const char* text, int32_t count, const Rect* rect, uint32_t format) {
    if (text == nullptr || rect == nullptr) return 0;
    const auto length = count < 0 ? int32_t(std::strlen(text)) : count;
    gdi::Size extent;
    if (!gdi::GetTextExtentPoint32A(dc, text, length, &extent)) return 0;
    int32_t x = rect->left;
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
