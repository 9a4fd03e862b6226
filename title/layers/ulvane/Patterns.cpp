// Ulvane's library-wide pattern layers, the built-in picture layer and the pattern cursors.
#include "title/layers/ulvane/Patterns.h"

#include "outside/win32/Resources.h"
#include "title/layers/ulvane/AreaScaler.h"
#include "title/layers/ulvane/LayerOperations.h"
#include "title/layers/ulvane/PixelLayer.h"
#include "title/layers/ulvane/PixelRoutines.h"

#include <algorithm>
#include <map>
#include <new>

namespace ulvane {

namespace {

// 16 × 16 pixels, stride 64 bytes.
uint32_t patternChecker[256] = {};

// LoadPatterns fills this and UnloadPatterns empties it. The checkerboard and the picture are
// layers laid over memory they do not own, while the registry holds duplicates made during
// loading.
struct PatternGlobals {
    Lumaret::StubLayer* checkerboard = nullptr;
    std::map<int32_t, Lumaret::StubLayer*> registry; // one reference each
    Lumaret::StubLayer* picture = nullptr;
};
// Made on first use: the entry source's load-time object may run before this file's initialisers.
PatternGlobals& Globals() {
    static PatternGlobals globals;
    return globals;
}

// A private duplicate of a temporary layer of width × height filled with colour, then released.
Lumaret::StubLayer* FilledPattern(int32_t width, int32_t height, uint32_t colour) {
    Lumaret::StubLayer* temporary = CreateOwningLayer(width, height, true);
    if (temporary == nullptr) return nullptr;
    ApplyToRows(temporary, Routines().FillPixels, colour, false);
    Lumaret::StubLayer* copy = DuplicateLayer(temporary);
    Release(temporary);
    return copy;
}

// A layer that could not be made leaves its key absent, so PatternLayer falls back instead of
// answering null. An earlier entry would be replaced without a release, so each key is registered
// once per load, after UnloadPatterns has emptied the map.
void Register(int32_t key, Lumaret::StubLayer* layer) {
    if (layer != nullptr) Globals().registry[key] = layer;
}

// The pattern's row for the cursor's y, from column x on with alpha 255, wrapped, count pixels.
void FillPatternRow(PatternCursor& c, int32_t count) {
    const LayerAccess& a = c.access;
    count = std::min(count, c.fullWidth);
    if (a.width <= 0 || a.height <= 0 || count <= 0) return;
    int32_t row = c.y % a.height;
    // The remainder keeps the sign of y: for y = -1 and height 16 it is -1, and adding 16 selects
    // row 15, so the pattern also repeats above and left of its origin.
    if (row < 0) row += a.height;
    int32_t column = c.x % a.width;
    if (column < 0) column += a.width;
    const auto* source = reinterpret_cast<const uint32_t*>(a.address + std::ptrdiff_t(row) * a.stride);
    // With count 20 and a pattern 8 wide, entries 0 to 7 come from the pattern and 8 to 19 from
    // the entry eight places earlier.
    const int32_t period = std::min(count, a.width);
    for (int32_t i = 0; i < period; ++i) {
        c.row[size_t(i)] = source[column] | 0xFF000000u;
        if (++column == a.width) column = 0;
    }
    // One full period written: the rest repeats the buffer's start.
    for (int32_t i = period; i < count; ++i) c.row[size_t(i)] = c.row[size_t(i - period)];
}

} // namespace

void LoadPatterns(const uint8_t* resourceTable) {
    UnloadPatterns();
    const uint8_t* picture = nullptr;
    size_t pictureSize = 0;
    if (resourceTable != nullptr) {
        // The table's total size is its third little-endian word.
        const uint32_t total = uint32_t(resourceTable[8]) | uint32_t(resourceTable[9]) << 8 |
                               uint32_t(resourceTable[10]) << 16 | uint32_t(resourceTable[11]) << 24;
        if (const auto entries = win32::ParseResourceTable(resourceTable, total))
            for (const win32::ResourceEntry& entry : *entries)
                if (entry.typeId == 10 && entry.id == 1) {
                    picture = entry.data;
                    pictureSize = entry.size;
                }
    }
    // The two tests agree at (3, 3) and (12, 12), which are light, and differ at (12, 3), which is
    // dark. The pixels are written before the scaling for key 1 reads them.
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            patternChecker[y * 16 + x] = (x < 8) == (y < 8) ? kCheckerLight : kCheckerDark;
    // Stride 64 is 16 pixels of 4 bytes. With no release routine, destroying the layer leaves the
    // static array alone.
    Globals().checkerboard =
        CreateOnBuffer(reinterpret_cast<uint8_t*>(patternChecker), 16, 16, 64, nullptr, nullptr);
    if (Lumaret::StubLayer* temporary = CreateOwningLayer(8, 8, true)) {
        if (Globals().checkerboard != nullptr) ScaleLayer(temporary, Globals().checkerboard, false);
        Register(1, DuplicateLayer(temporary));
        Release(temporary);
    }
    // One row is enough for a solid colour, as any y modulo height 1 is row 0. Keys 3 to 7 are
    // black, red, green, blue and white.
    Register(3, FilledPattern(256, 1, 0xFF000000u));
    Register(4, FilledPattern(256, 1, 0xFFFF0000u));
    Register(5, FilledPattern(256, 1, 0xFF00FF00u));
    Register(6, FilledPattern(256, 1, 0xFF0000FFu));
    Register(7, FilledPattern(256, 1, 0xFFFFFFFFu));
    if (Lumaret::StubLayer* temporary = CreateOwningLayer(16, 16, true)) {
        ApplyToRows(temporary, Routines().FillPixels, 0xFF000000u, false);
        StorePixel(temporary, 0, 0, 0xFF0000FFu, false);
        Register(8, DuplicateLayer(temporary));
        Release(temporary);
    }
    // Only exactly 768 × 512 × 4 = 1572864 bytes are accepted, because the layer reads the
    // resource in place with that fixed shape; any other size leaves the picture null.
    if (picture != nullptr && pictureSize == size_t(kPictureWidth) * kPictureHeight * 4)
        Globals().picture = CreateOnBuffer(const_cast<uint8_t*>(picture), kPictureWidth, kPictureHeight,
                                           kPictureWidth * 4, nullptr, nullptr);
}

// Pointers are nulled and the map cleared after the releases, so a second call does nothing and
// LoadPatterns can begin with one. A pattern under an open cursor lives on through the cursor's
// own reference.
void UnloadPatterns() {
    if (Globals().picture != nullptr) Release(Globals().picture);
    Globals().picture = nullptr;
    for (auto& [key, layer] : Globals().registry) Release(layer);
    Globals().registry.clear();
    if (Globals().checkerboard != nullptr) Release(Globals().checkerboard);
    Globals().checkerboard = nullptr;
}

Lumaret::StubLayer* CheckerboardLayer() {
    return Globals().checkerboard;
}

Lumaret::StubLayer* PatternLayer(int32_t key) {
    // LoadPatterns registers no key 0, so after it an unknown key such as 2 misses both lookups
    // and gets the checkerboard.
    for (int32_t k : {key, 0}) {
        const auto found = Globals().registry.find(k);
        if (found != Globals().registry.end()) return found->second;
    }
    return Globals().checkerboard;
}

Lumaret::StubLayer* CopyBuiltInPicture() {
    if (Globals().picture == nullptr) return nullptr;
    Lumaret::StubLayer* copy = CreateOwningLayer(kPictureWidth, kPictureHeight, true);
    if (copy != nullptr)
        CopyLayer(copy, Globals().picture, Routines().CopyPixels, Routines().ClearPixels, true);
    return copy;
}

PatternCursor* CreatePatternCursor(int32_t width, Lumaret::StubLayer* pattern) {
    if (pattern == nullptr) pattern = PatternLayer(0);
    if (width <= 0 || pattern == nullptr) return nullptr;
    auto* cursor = new (std::nothrow) PatternCursor;
    if (cursor == nullptr) return nullptr;
    try {
        cursor->row.assign(size_t(width), 0);
    } catch (const std::bad_alloc&) {
        delete cursor;
        return nullptr;
    }
    // Opened last, so the failure paths above have no access to end. It adds a reference that
    // keeps the pattern alive as long as the cursor.
    if (BeginWholeAccess(&cursor->access, pattern) == 0) {
        delete cursor;
        return nullptr;
    }
    cursor->fullWidth = width;
    cursor->runWidth = width;
    return cursor;
}

void DestroyPatternCursor(PatternCursor* cursor) {
    if (cursor == nullptr) return;
    EndAccess(&cursor->access);
    delete cursor;
}

PatternCursor* SetPatternCursorOrigin(int32_t x, int32_t y, int32_t width, PatternCursor* cursor) {
    if (cursor == nullptr) return nullptr;
    cursor->x = x;
    cursor->y = y;
    // For a full width of 100, a width of 0 or 250 gives 100 and -5 gives 0, a run that draws
    // nothing.
    cursor->runWidth = width == 0 ? cursor->fullWidth : std::clamp(width, 0, cursor->fullWidth);
    return cursor;
}

void CompositeRowOverPattern(uint32_t* destination, const uint32_t* source, PatternCursor* cursor) {
    if (source == nullptr) source = destination;
    if (destination == nullptr || cursor == nullptr) return;
    FillPatternRow(*cursor, cursor->runWidth);
    // The source is the top operand and the pattern row the bottom. An empty run draws nothing,
    // yet the pattern row still advances, which keeps the cursor in step with the caller's rows.
    if (cursor->runWidth > 0)
        Routines().CompositeOver(destination, source, cursor->row.data(), cursor->runWidth);
    ++cursor->y;
}

void CompositeSpanOverPattern(const PixelSpan* destination, const PixelSpan* source, PatternCursor* cursor) {
    if (source == nullptr) source = destination;
    if (destination == nullptr || destination->first == nullptr || source->first == nullptr ||
        cursor == nullptr)
        return;
    const int32_t count = std::min(cursor->runWidth, destination->extent);
    FillPatternRow(*cursor, count);
    // Columns index the cursor's row directly, so the pattern is locked to column numbers, not to
    // where the span begins; columns below 0 are skipped. The sums are 64-bit because column +
    // width may pass INT32_MAX.
    const int64_t end = std::min<int64_t>(count, int64_t(destination->column) + destination->width);
    const int64_t sourceEnd = int64_t(source->column) + source->width;
    for (int64_t column = std::max(destination->column, 0); column < end; ++column) {
        uint32_t* out = destination->first + (column - destination->column);
        const uint32_t* pattern = &cursor->row[size_t(column)];
        // Take a destination of columns 2 to 7 and a source of columns 4 and 5 with extent 7:
        // columns 2, 3 and 6 get the bare pattern, 4 and 5 are composited, and 7 is left as it
        // was.
        if (column < source->column || (column >= sourceEnd && column < source->extent))
            Routines().CopyPixels(out, pattern, 1);
        else if (column < sourceEnd)
            Routines().CompositeOver(out, source->first + (column - source->column), pattern, 1);
    }
    ++cursor->y;
}

int32_t CompositeOverPattern(Lumaret::StubLayer* destination, Lumaret::StubLayer* source,
                             Lumaret::StubLayer* pattern, bool notify) {
    if (destination == nullptr) return 0;
    if (source == nullptr) source = destination;
    LayerRect bounds;
    if (!Interface(destination)->GetBounds(&bounds)) return 0;
    const int32_t W = bounds.width;
    PatternCursor* cursor = CreatePatternCursor(W, pattern);
    if (cursor == nullptr) return 0;
    LayerAccess to, from;
    const bool haveDestination = BeginWholeAccess(&to, destination) != 0;
    const bool haveSource = BeginWholeAccess(&from, source) != 0;
    if (haveDestination && haveSource) {
        // Starting at the first granted row locks the pattern to the layer's coordinates: access
        // from y = 3 begins with pattern row 3. Both branches below composite one span per row, so
        // the cursor follows y.
        cursor->y = to.y;
        for (int32_t j = 0; j < to.height; ++j) {
            const int32_t y = to.y + j;
            auto* row = reinterpret_cast<uint32_t*>(to.address + std::ptrdiff_t(j) * to.stride);
            const PixelSpan out{row, to.x, to.width, W};
            if (y >= from.y && y < from.y + from.height) {
                auto* in =
                    reinterpret_cast<uint32_t*>(from.address + std::ptrdiff_t(y - from.y) * from.stride);
                // The extent reaches at least the destination's full width, so columns right of a
                // narrower source are filled with the pattern.
                const PixelSpan span{in, from.x, from.width, std::max(W, from.x + from.width)};
                CompositeSpanOverPattern(&out, &span, cursor);
            } else {
                // No source row: the cleared row over the pattern leaves the pattern.
                if (to.width > 0) Routines().ClearPixels(row, to.width);
                CompositeSpanOverPattern(&out, &out, cursor);
            }
        }
        if (notify) {
            const LayerRect granted{to.x, to.y, to.width, to.height};
            Interface(destination)->NotifyChanged(&granted);
        }
    }
    // Each access is ended only if it was opened, since either may be refused while the other is
    // held. When source and destination are the same layer, both accesses hold a reference to it.
    if (haveSource) EndAccess(&from);
    if (haveDestination) EndAccess(&to);
    DestroyPatternCursor(cursor);
    return 1;
}

} // namespace ulvane
