// Ulvane's whole-layer operations over access records and the current run routines.
#include "title/layers/ulvane/LayerOperations.h"

#include "title/layers/ulvane/PixelLayer.h"

#include <algorithm>

namespace ulvane {

namespace {

// Does no range check: y must lie in the granted rows, which callers ensure through their loop
// bounds or HasRow. The result points at column access.x, not at column 0.
uint32_t* RowOf(const LayerAccess& access, int32_t y) {
    return reinterpret_cast<uint32_t*>(access.address + int64_t(y - access.y) * access.stride);
}

bool HasRow(const LayerAccess& access, int32_t y) {
    return y >= access.y && y < access.y + access.height;
}

// True when rows follow one another without padding, so the rectangle can be handled as one run of
// width × height pixels.
bool Contiguous(const LayerAccess& access) {
    return access.width * 4 == access.stride;
}

// Reads the layer from the record, so it is called before EndAccess, while the access still holds
// its reference.
void NotifyGranted(const LayerAccess& access) {
    const LayerRect granted{access.x, access.y, access.width, access.height};
    Interface(access.layer)->NotifyChanged(&granted);
}

// Counts of zero or less are ignored, which lets callers pass plain differences of edges without
// testing them.
void ClearRange(uint32_t* run, int32_t count, RunProc clear) {
    if (count > 0) clear(run, count);
}

} // namespace

void CopySegment(uint32_t* destination, int32_t dx, int32_t dw, const uint32_t* source, int32_t sx,
                 int32_t sw, CopyProc copy, RunProc clear) {
    const int32_t end = dx + dw;
    if (source == nullptr) {
        ClearRange(destination, dw, clear);
        return;
    }
    // Three parts: clear up to the source, copy the overlap, clear after it. For destination
    // columns 2 to 7 and source columns 4 and 5, that clears 2, copies 2 and clears 2. With no
    // overlap the copy is skipped and one of the two clears covers the whole run.
    ClearRange(destination, std::min(sx, end) - dx, clear);
    const int32_t from = std::max(dx, sx);
    const int32_t to = std::min(end, sx + sw);
    if (to > from) copy(destination + (from - dx), source + (from - sx), to - from);
    const int32_t tail = std::max(dx, sx + sw);
    ClearRange(destination + (tail - dx), end - tail, clear);
}

bool CopyLayer(Lumaret::StubLayer* destination, Lumaret::StubLayer* source, CopyProc copy, RunProc clear,
               bool notify) {
    if (destination == nullptr || source == nullptr) return false;
    LayerRect dBounds;
    LayerRect sBounds;
    // Failed bounds count as an empty rectangle, and the copy carries on with whatever Intersect
    // makes of it.
    if (!Interface(destination)->GetBounds(&dBounds)) dBounds = {};
    if (!Interface(source)->GetBounds(&sBounds)) sBounds = {};
    const LayerRect common = Intersect(dBounds, sBounds);
    LayerAccess to;
    if (BeginAccess(&to, destination, &common) == 0) return false;
    LayerAccess from;
    const bool haveSource = BeginAccess(&from, source, &common) != 0;
    // One copy for the whole block is right just when both accesses were granted the same
    // rectangle and neither has padding; otherwise each row is matched by its coordinates.
    if (haveSource && from.x == to.x && from.y == to.y && from.width == to.width &&
        from.height == to.height && Contiguous(to) && Contiguous(from)) {
        copy(RowOf(to, to.y), RowOf(from, from.y), to.width * to.height);
    } else {
        for (int32_t y = to.y; y < to.y + to.height; ++y) {
            const uint32_t* row = haveSource && HasRow(from, y) ? RowOf(from, y) : nullptr;
            CopySegment(RowOf(to, y), to.x, to.width, row, from.x, from.width, copy, clear);
        }
    }
    if (notify) NotifyGranted(to);
    if (haveSource) EndAccess(&from);
    EndAccess(&to);
    return true;
}

bool ApplyToRows(Lumaret::StubLayer* layer, RunValueProc routine, uint32_t value, bool notify) {
    LayerAccess access;
    // The routine is tested first, so a null one returns before an access is opened that would
    // need ending.
    if (routine == nullptr || BeginWholeAccess(&access, layer) == 0) return false;
    if (Contiguous(access)) {
        routine(RowOf(access, access.y), access.width * access.height, value);
    } else {
        for (int32_t y = access.y; y < access.y + access.height; ++y)
            routine(RowOf(access, y), access.width, value);
    }
    if (notify) NotifyGranted(access);
    EndAccess(&access);
    return true;
}

bool StorePixel(Lumaret::StubLayer* layer, int32_t x, int32_t y, uint32_t pixel, bool notify) {
    const LayerRect one{x, y, 1, 1};
    LayerAccess access;
    if (layer == nullptr || BeginAccess(&access, layer, &one) == 0) return false;
    // The layer may grant less than was asked for, so the pixel is written after checking that
    // exactly one was granted. The access is ended either way.
    const bool granted = access.width == 1 && access.height == 1;
    if (granted) {
        *RowOf(access, y) = pixel;
        if (notify) NotifyGranted(access);
    }
    EndAccess(&access);
    return granted;
}

Lumaret::StubLayer* DuplicateLayer(Lumaret::StubLayer* layer) {
    if (layer == nullptr) return nullptr;
    Lumaret::StubLayer* copy = CreateSimilar(layer);
    if (copy == nullptr) return nullptr;
    // On failure the new layer is released here; on success its reference passes to the caller.
    if (!CopyLayer(copy, layer, Routines().CopyPixels, Routines().ClearPixels, true)) {
        Release(copy);
        return nullptr;
    }
    return copy;
}

bool CopyLayerCentred(Lumaret::StubLayer* destination, Lumaret::StubLayer* source, bool notify) {
    if (destination == nullptr || source == nullptr) return false;
    LayerRect d;
    LayerRect s;
    if (!Interface(destination)->GetBounds(&d) || !Interface(source)->GetBounds(&s)) return false;
    Lumaret::StubLayer* clipped = CreateClipped(destination);
    if (clipped == nullptr) return false;
    // CopyLayer matches equal coordinates and has no offset of its own, so the shift comes from
    // the clip on the destination. A width of 4 in 10 starts at 3; a source of 10 in 4 starts at
    // -3, which crops it on both sides.
    const LayerRect clip{(d.width - s.width) / 2, (d.height - s.height) / 2, s.width, s.height};
    Interface(clipped)->SetClipRect(&clip);
    const bool done = CopyLayer(clipped, source, Routines().CopyPixels, Routines().ClearPixels, notify);
    Release(clipped);
    return done;
}

bool FlipHorizontal(Lumaret::StubLayer* layer, bool notify) {
    LayerAccess access;
    if (layer == nullptr || BeginWholeAccess(&access, layer) == 0) return false;
    const RunProc reverse = Routines().ReversePixels;
    for (int32_t y = access.y; y < access.y + access.height; ++y) reverse(RowOf(access, y), access.width);
    if (notify) NotifyGranted(access);
    EndAccess(&access);
    return true;
}

bool FlipVertical(Lumaret::StubLayer* layer, bool notify) {
    LayerAccess access;
    if (layer == nullptr || BeginWholeAccess(&access, layer) == 0) return false;
    const SwapProc swap = Routines().SwapPixels;
    // The rows are swapped in pairs from the outside in. With 5 rows, 0 and 4, then 1 and 3 change
    // places, and the middle row stays as it is.
    for (int32_t top = access.y, bottom = access.y + access.height - 1; top < bottom; ++top, --bottom)
        swap(RowOf(access, top), RowOf(access, bottom), access.width);
    if (notify) NotifyGranted(access);
    EndAccess(&access);
    return true;
}

bool ShiftVertical(Lumaret::StubLayer* layer, int32_t rows, bool notify) {
    LayerAccess access;
    if (layer == nullptr || rows == 0 || BeginWholeAccess(&access, layer) == 0) return false;
    const CopyProc copy = Routines().CopyPixels;
    const RunProc clear = Routines().ClearPixels;
    // The walk starts at the edge the content moves towards, so each row is read before it is
    // overwritten. Moving 4 rows down by 1 copies 2 to 3, 1 to 2 and 0 to 1, then clears 0; the
    // opposite order would spread row 0 over the layer.
    const int32_t first = rows > 0 ? access.y + access.height - 1 : access.y;
    const int32_t step = rows > 0 ? -1 : 1;
    for (int32_t i = 0, y = first; i < access.height; ++i, y += step) {
        // Computed in 64 bits because rows can be any value. A shift by the full height or more
        // finds no source row and clears everything.
        const int64_t from = int64_t(y) - rows;
        if (from >= access.y && from < int64_t(access.y) + access.height)
            copy(RowOf(access, y), RowOf(access, int32_t(from)), access.width);
        else
            ClearRange(RowOf(access, y), access.width, clear);
    }
    if (notify) NotifyGranted(access);
    EndAccess(&access);
    return true;
}

bool ShiftHorizontal(Lumaret::StubLayer* layer, int32_t pixels, bool notify) {
    LayerAccess access;
    if (layer == nullptr || pixels == 0 || BeginWholeAccess(&access, layer) == 0) return false;
    // Source and target overlap within one row, so this uses the move routine where the vertical
    // shift, working on separate rows, can use the copy.
    const CopyProc move = Routines().MovePixels;
    const RunProc clear = Routines().ClearPixels;
    // Widened before negating, since the smallest 32-bit value has no positive counterpart. With
    // width 10 and pixels -3, kept is 7: columns 3 to 9 move to 0 to 6 and the last 3 are cleared.
    const int64_t magnitude = pixels < 0 ? -int64_t(pixels) : int64_t(pixels);
    const int32_t width = access.width;
    const int32_t kept = int32_t(std::max<int64_t>(width - magnitude, 0));
    for (int32_t y = access.y; y < access.y + access.height; ++y) {
        uint32_t* row = RowOf(access, y);
        if (pixels < 0) {
            if (kept > 0) move(row, row + (width - kept), kept);
            ClearRange(row + kept, width - kept, clear);
        } else {
            if (kept > 0) move(row + (width - kept), row, kept);
            ClearRange(row, width - kept, clear);
        }
    }
    if (notify) NotifyGranted(access);
    EndAccess(&access);
    return true;
}

bool TileLayer(Lumaret::StubLayer* destination, Lumaret::StubLayer* tile, int32_t ox, int32_t oy,
               bool notify) {
    if (destination == nullptr || tile == nullptr) return false;
    LayerAccess to;
    if (BeginWholeAccess(&to, destination) == 0) return false;
    LayerAccess from;
    if (BeginWholeAccess(&from, tile) == 0) {
        EndAccess(&to);
        return false;
    }
    LayerRect tileBounds;
    Interface(tile)->GetBounds(&tileBounds);
    const CopyProc copy = Routines().CopyPixels;
    const RunProc clear = Routines().ClearPixels;
    // The repeat distance comes from the tile's bounds and not from its granted rectangle, so if
    // less was granted the pattern keeps its spacing and the gaps are cleared.
    const int32_t tw = tileBounds.width;
    const int32_t th = tileBounds.height;
    // An empty tile would make the remainders below divide by zero.
    bool done = tw > 0 && th > 0 && copy != nullptr && clear != nullptr;
    if (done) {
        // The C++ remainder takes the sign of the dividend, so negative offsets are lifted into
        // range: -1 with a width of 5 becomes 4.
        ox %= tw;
        if (ox < 0) ox += tw;
        oy %= th;
        if (oy < 0) oy += th;
        for (int32_t y = to.y; y < to.y + to.height; ++y) {
            uint32_t* row = RowOf(to, y);
            const int32_t ty = int32_t((int64_t(y) + oy) % th);
            const uint32_t* tileRow = HasRow(from, ty) ? RowOf(from, ty) : nullptr;
            int32_t x = to.x;
            while (x < to.x + to.width) {
                // One run: up to the tile's right edge or the destination's, whichever comes first.
                const int32_t tx = int32_t((int64_t(x) + ox) % tw);
                // With tile width 4, ox 1 and 6 destination columns from 0, the first run takes
                // tile columns 1 to 3 and the second starts again at 0 and is cut to 3 pixels.
                const int32_t run = std::min(tw - tx, to.x + to.width - x);
                CopySegment(row + (x - to.x), tx, run, tileRow, from.x, from.width, copy, clear);
                x += run;
            }
        }
        if (notify) NotifyGranted(to);
    }
    EndAccess(&from);
    EndAccess(&to);
    return done;
}

bool InterleaveRows(Lumaret::StubLayer* destination, Lumaret::StubLayer* even, Lumaret::StubLayer* odd,
                    bool halfRows, bool notify) {
    LayerAccess to;
    LayerAccess evenRows;
    LayerAccess oddRows;
    // Each access is attempted on its own and its outcome kept, so that the end of the function
    // closes exactly those that were opened, in reverse order.
    const bool haveTo = destination != nullptr && BeginWholeAccess(&to, destination) != 0;
    const bool haveEven = even != nullptr && BeginWholeAccess(&evenRows, even) != 0;
    const bool haveOdd = odd != nullptr && BeginWholeAccess(&oddRows, odd) != 0;
    const bool all = haveTo && haveEven && haveOdd;
    if (all) {
        const CopyProc copy = Routines().CopyPixels;
        const RunProc clear = Routines().ClearPixels;
        for (int32_t y = to.y; y < to.y + to.height; ++y) {
            const LayerAccess& field = (y & 1) == 0 ? evenRows : oddRows;
            // With halfRows each source holds just its own field: destination rows 0, 1, 2, 3 read
            // even 0, odd 0, even 1, odd 1. A row the source lacks is cleared.
            const int32_t sy = halfRows ? y / 2 : y;
            const uint32_t* row = HasRow(field, sy) ? RowOf(field, sy) : nullptr;
            CopySegment(RowOf(to, y), to.x, to.width, row, field.x, field.width, copy, clear);
        }
        if (notify) NotifyGranted(to);
    }
    if (haveOdd) EndAccess(&oddRows);
    if (haveEven) EndAccess(&evenRows);
    if (haveTo) EndAccess(&to);
    return all;
}

bool ContentBounds(Lumaret::StubLayer* layer, LayerRect* bounds) {
    if (layer == nullptr || bounds == nullptr) return false;
    LayerAccess access;
    if (BeginWholeAccess(&access, layer) == 0) return false;
    // The limits start inverted, so right stays below left if no visible pixel is found, and that
    // yields the empty rectangle.
    int32_t left = INT32_MAX;
    int32_t right = INT32_MIN;
    int32_t top = INT32_MAX;
    int32_t bottom = INT32_MIN;
    for (int32_t y = access.y; y < access.y + access.height; ++y) {
        const uint32_t* row = RowOf(access, y);
        int32_t first = 0;
        while (first < access.width && (row[first] >> 24) == 0) ++first;
        // Skipping fully transparent rows is also what lets the backward scan below run without a
        // bound: it stops at first at the latest.
        if (first == access.width) continue;
        int32_t last = access.width - 1;
        while ((row[last] >> 24) == 0) --last;
        // Positions are converted from row offsets to layer coordinates. Visible pixels at columns
        // 2 and 5 give left 2, right 5 and a width of 4, as both ends are included.
        left = std::min(left, access.x + first);
        right = std::max(right, access.x + last);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    *bounds = right < left ? LayerRect{} : LayerRect{left, top, right - left + 1, bottom - top + 1};
    EndAccess(&access);
    return true;
}

} // namespace ulvane
