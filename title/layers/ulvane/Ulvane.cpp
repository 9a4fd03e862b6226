// Ulvane, the title pixel layer library: its ordinal exports over the layer classes and the routine
// table. ELF symbols carry no ordinals: the export names are the library's dynamic symbols, and the
// table win32_ordinal_exports of UlvaneOrdinals.cpp lists {ordinal, name, address} for the module
// stand-in's GetProcAddress by ordinal.
#include "title/layers/ulvane/Ulvane.h"

#include "outside/gdi/Gdi.h"
#include "outside/win32-ui/Windows.h"
#include "title/layers/ulvane/AreaScaler.h"
#include "title/layers/ulvane/LayerOperations.h"
#include "title/layers/ulvane/Patterns.h"
#include "title/layers/ulvane/PixelKernels.h"
#include "title/layers/ulvane/PixelLayer.h"

// Exposes the layer library through C entry points, which call a layer's interface or pass their
// arguments on to ulvane functions, often turning a bool answer into 1 or 0. Access to two layers
// is built from two single accesses, and the bitmap exports scale a layer into a DIB section
// through a temporary layer over its bits. A static object loads the patterns with the module and
// unloads them with it. The getter and setter of each replaceable routine are generated from the
// routine list at the end.
#define ULVANE_API extern "C" __attribute__((visibility("default")))

using ulvane::Interface;

ULVANE_API int32_t PLInitialize() {
    return ulvane::Initialize();
}

ULVANE_API PLLayer PLCreateLayer(int32_t width, int32_t height) {
    return ulvane::CreateOwningLayer(width, height, true);
}

// The pixels start with unspecified contents, so this suits a caller that writes the whole layer
// before reading it.
ULVANE_API PLLayer PLCreateUnclearedLayer(int32_t width, int32_t height) {
    return ulvane::CreateOwningLayer(width, height, false);
}

// The layer keeps the pointer, so the buffer must outlive it. With a release routine the layer's
// destructor gives the buffer back; with null it stays the caller's, as MakeDibLayer relies on.
ULVANE_API PLLayer PLCreateLayerOnBuffer(void* pixels, int32_t width, int32_t height, int32_t stride,
                                         PixelBufferReleaseProc release, void* releaseArgument) {
    return ulvane::CreateOnBuffer(static_cast<uint8_t*>(pixels), width, height, stride, release,
                                  releaseArgument);
}

// The new layer holds its own reference on the parent, so the caller may release its parent handle
// first.
ULVANE_API PLLayer PLCreateClippedLayer(PLLayer parent) {
    return ulvane::CreateClipped(parent);
}

ULVANE_API int32_t PLSetClipRect(PLLayer layer, const LayerRect* rect) {
    // The kind test limits this to clipped layers. The rectangle is in the parent's coordinates
    // and is stored without a range check.
    if (layer == nullptr || rect == nullptr || Interface(layer)->GetKind() != 10) return 0;
    return Interface(layer)->SetClipRect(rect) ? 1 : 0;
}

ULVANE_API PLLayer PLAddRefLayer(PLLayer layer) {
    // Hands back the same handle only if a reference was really added; a null answer means there
    // is nothing to release.
    return layer != nullptr && Interface(layer)->AddRef() ? layer : nullptr;
}

ULVANE_API void PLReleaseLayer(PLLayer layer) {
    // Goes through the library function, not the layer's own Release, because that one only
    // counts; the destructor and destroy routine have to follow the last reference.
    ulvane::Release(layer);
}

ULVANE_API PLLayer PLCreateSimilarLayer(PLLayer layer) {
    return ulvane::CreateSimilar(layer);
}

// On success the record holds a reference on the layer, so each 1 needs a matching
// PLEndLayerAccess. The area granted may be smaller than `rect`.
ULVANE_API int32_t PLBeginLayerAccessRect(LayerAccess* access, PLLayer layer, const LayerRect* rect) {
    return ulvane::BeginAccess(access, layer, rect);
}

ULVANE_API int32_t PLBeginLayerAccess(LayerAccess* access, PLLayer layer) {
    return ulvane::BeginWholeAccess(access, layer);
}

ULVANE_API int32_t PLEndLayerAccess(LayerAccess* access) {
    return ulvane::EndAccess(access);
}

// Opens the same rectangle in both layers, so that equal coordinates can be paired. With valid
// areas of 100 × 80 and 60 × 120 at the origin, a request for (10, 10, 200, 200) opens (10, 10,
// 50, 70) in each.
ULVANE_API int32_t PLBeginTwoLayerAccessRect(TwoLayerAccess* access, PLLayer first, PLLayer second,
                                             const LayerRect* rect) {
    if (access == nullptr || first == nullptr || second == nullptr || rect == nullptr) return 0;
    if (rect->width <= 0 || rect->height <= 0) return 0;
    LayerRect firstValid;
    LayerRect secondValid;
    if (!Interface(first)->GetValidRect(&firstValid) || !Interface(second)->GetValidRect(&secondValid))
        return 0;
    const LayerRect common = ulvane::Intersect(ulvane::Intersect(secondValid, firstValid), *rect);
    // A single access grants an empty rectangle, so this test is what makes layers without a
    // common area fail.
    if (common.width <= 0 || common.height <= 0) return 0;
    if (PLBeginLayerAccessRect(&access->second, second, &common) == 0) return 0;
    if (PLBeginLayerAccessRect(&access->first, first, &common) == 0) {
        // Without this the second layer would keep the reference and access opened just before.
        PLEndLayerAccess(&access->second);
        return 0;
    }
    // Written only once both accesses are open; after a failure the caller must not read them.
    access->width = common.width;
    access->height = common.height;
    return 1;
}

ULVANE_API int32_t PLBeginTwoLayerAccess(TwoLayerAccess* access, PLLayer first, PLLayer second) {
    if (access == nullptr || first == nullptr || second == nullptr) return 0;
    LayerRect a;
    LayerRect b;
    Interface(first)->GetBounds(&a);
    Interface(second)->GetBounds(&b);
    // Takes the larger of each side, to cover both layers; the intersection with the valid
    // rectangles then cuts it down. Layers of 100 × 80 and 60 × 120 ask for 100 × 120 and get 60 ×
    // 80 when fully valid.
    const LayerRect all{0, 0, a.width > b.width ? a.width : b.width,
                        a.height > b.height ? a.height : b.height};
    return PLBeginTwoLayerAccessRect(access, first, second, &all);
}

ULVANE_API int32_t PLEndTwoLayerAccess(TwoLayerAccess* access) {
    if (access == nullptr) return 0;
    // Both ends run before the answers are combined, so a refusal by the first layer does not
    // leave the second open.
    const int32_t first = PLEndLayerAccess(&access->first);
    const int32_t second = PLEndLayerAccess(&access->second);
    return first != 0 && second != 0 ? 1 : 0;
}

ULVANE_API int32_t PLGetLayerSize(PLLayer layer, int32_t* width, int32_t* height) {
    LayerRect bounds;
    if (layer == nullptr) {
        // A null layer still writes zeros, so a caller that ignores the result reads an empty
        // size.
        if (width != nullptr) *width = 0;
        if (height != nullptr) *height = 0;
        return 0;
    }
    Interface(layer)->GetBounds(&bounds);
    if (width != nullptr) *width = bounds.width;
    if (height != nullptr) *height = bounds.height;
    return 1;
}

ULVANE_API int32_t PLGetLayerBounds(PLLayer layer, LayerRect* bounds) {
    if (layer == nullptr || bounds == nullptr) return 0;
    return Interface(layer)->GetBounds(bounds) ? 1 : 0;
}

// Differs from PLGetLayerBounds in giving only the part backed by pixels, which is the area an
// access can reach.
ULVANE_API int32_t PLGetLayerRect(PLLayer layer, LayerRect* valid) {
    if (layer == nullptr || valid == nullptr) return 0;
    return Interface(layer)->GetValidRect(valid) ? 1 : 0;
}

ULVANE_API int32_t PLAddLayerObserver(PLLayer layer, LayerObserverProc routine, void* argument) {
    return layer != nullptr && Interface(layer)->AddObserver(routine, argument) ? 1 : 0;
}

ULVANE_API int32_t PLRemoveLayerObserver(PLLayer layer, LayerObserverProc routine, void* argument) {
    return layer != nullptr && Interface(layer)->RemoveObserver(routine, argument) ? 1 : 0;
}

ULVANE_API int32_t PLNotifyLayerChanged(PLLayer layer, const LayerRect* rect) {
    if (layer == nullptr) return 0;
    // Declared outside the branch because `rect` may point to it until NotifyChanged returns. A
    // null rectangle reports the whole layer as changed.
    LayerRect bounds;
    if (rect == nullptr) {
        Interface(layer)->GetBounds(&bounds);
        rect = &bounds;
    }
    return Interface(layer)->NotifyChanged(rect) ? 1 : 0;
}

ULVANE_API PLLayer PLDuplicateLayer(PLLayer layer) {
    return ulvane::DuplicateLayer(layer);
}

ULVANE_API int32_t PLFlipLayerHorizontal(PLLayer layer, int32_t notify) {
    // Only the low byte of `notify` counts, here and in the exports below that take it: 1 asks for
    // notification, 256 does not.
    return ulvane::FlipHorizontal(layer, (notify & 0xFF) != 0) ? 1 : 0;
}

ULVANE_API int32_t PLFlipLayerVertical(PLLayer layer, int32_t notify) {
    return ulvane::FlipVertical(layer, (notify & 0xFF) != 0) ? 1 : 0;
}

ULVANE_API int32_t PLInterleaveLayers(PLLayer destination, PLLayer even, PLLayer odd, int32_t notify) {
    return ulvane::InterleaveRows(destination, even, odd, false, (notify & 0xFF) != 0) ? 1 : 0;
}

// Shares its routine with PLInterleaveLayers; the flag passed as true is the whole difference
// between the two.
ULVANE_API int32_t PLWeaveFields(PLLayer destination, PLLayer even, PLLayer odd, int32_t notify) {
    return ulvane::InterleaveRows(destination, even, odd, true, (notify & 0xFF) != 0) ? 1 : 0;
}

ULVANE_API int32_t PLCopyLayerCentred(PLLayer destination, PLLayer source, int32_t notify) {
    return ulvane::CopyLayerCentred(destination, source, (notify & 0xFF) != 0) ? 1 : 0;
}

ULVANE_API int32_t PLGetContentBounds(PLLayer layer, LayerRect* bounds) {
    return ulvane::ContentBounds(layer, bounds) ? 1 : 0;
}

ULVANE_API int32_t PLTileLayer(PLLayer destination, PLLayer tile, int32_t x, int32_t y, int32_t notify) {
    return ulvane::TileLayer(destination, tile, x, y, (notify & 0xFF) != 0) ? 1 : 0;
}

ULVANE_API int32_t PLShiftLayerVertical(PLLayer layer, int32_t rows, int32_t notify) {
    return ulvane::ShiftVertical(layer, rows, (notify & 0xFF) != 0) ? 1 : 0;
}

ULVANE_API int32_t PLShiftLayerHorizontal(PLLayer layer, int32_t pixels, int32_t notify) {
    return ulvane::ShiftHorizontal(layer, pixels, (notify & 0xFF) != 0) ? 1 : 0;
}

ULVANE_API PLScaler PLCreateScaler(int32_t sourceWidth, int32_t sourceHeight, int32_t destinationWidth,
                                   int32_t destinationHeight) {
    return ulvane::CreateScaler(sourceWidth, sourceHeight, destinationWidth, destinationHeight,
                                ulvane::FinalRounding::Truncate);
}

ULVANE_API int32_t PLSetScalerWindow(PLScaler scaler, int32_t x, int32_t y, int32_t width) {
    return ulvane::SetScalerWindow(scaler, x, y, width) ? 1 : 0;
}

ULVANE_API uint32_t* PLGetScalerInputRow(PLScaler scaler) {
    return ulvane::ScalerInputRow(scaler);
}

ULVANE_API int32_t PLScaleRow(uint32_t* destination, const uint32_t* source, PLScaler scaler) {
    return ulvane::ScaleRow(destination, source, scaler) ? 1 : 0;
}

ULVANE_API int32_t PLDestroyScaler(PLScaler scaler) {
    return ulvane::DestroyScaler(scaler) ? 1 : 0;
}

ULVANE_API int32_t PLMapScalerRect(PLScaler scaler, LayerRect* rect) {
    return ulvane::MapScalerRect(scaler, rect) ? 1 : 0;
}

ULVANE_API int32_t PLScaleLayer(PLLayer destination, PLLayer source, int32_t notify) {
    return ulvane::ScaleLayer(destination, source, (notify & 0xFF) != 0) ? 1 : 0;
}

ULVANE_API PLLayer PLGetCheckerboardLayer() {
    return ulvane::CheckerboardLayer();
}
ULVANE_API PLLayer PLGetPatternLayer(int32_t key) {
    return ulvane::PatternLayer(key);
}
ULVANE_API int32_t PLCompositeOverPattern(PLLayer destination, PLLayer source, PLLayer pattern,
                                          int32_t notify) {
    return ulvane::CompositeOverPattern(destination, source, pattern, (notify & 0xFF) != 0);
}
ULVANE_API PLPatternCursor PLCreatePatternCursor(int32_t width) {
    return ulvane::CreatePatternCursor(width, nullptr);
}
ULVANE_API PLPatternCursor PLCreatePatternCursorOnLayer(int32_t width, PLLayer pattern) {
    return ulvane::CreatePatternCursor(width, pattern);
}
ULVANE_API PLPatternCursor PLCreatePatternCursorForKey(int32_t width, int32_t key) {
    // The lookup result is passed on as it is, so a null pattern would ask for the same cursor as
    // PLCreatePatternCursor.
    return ulvane::CreatePatternCursor(width, ulvane::PatternLayer(key));
}
ULVANE_API void PLCompositeRowOverPattern(uint32_t* destination, const uint32_t* source,
                                          PLPatternCursor cursor) {
    ulvane::CompositeRowOverPattern(destination, source, cursor);
}
ULVANE_API void PLCompositeSpanOverPattern(const PixelSpan* destination, const PixelSpan* source,
                                           PLPatternCursor cursor) {
    ulvane::CompositeSpanOverPattern(destination, source, cursor);
}
ULVANE_API void PLDestroyPatternCursor(PLPatternCursor cursor) {
    ulvane::DestroyPatternCursor(cursor);
}
ULVANE_API PLPatternCursor PLSetPatternCursorOrigin(int32_t x, int32_t y, int32_t width,
                                                    PLPatternCursor cursor) {
    return ulvane::SetPatternCursorOrigin(x, y, width, cursor);
}
ULVANE_API PLLayer PLGetBuiltInPicture() {
    return ulvane::CopyBuiltInPicture();
}

namespace {

// A top-down 32-bit DIB section of width × height made on the screen's dc, and a layer over its bits
// (no release routine: the bits stay the bitmap's). Null and no bitmap when either cannot be made.
struct DibLayer {
    // Owns the memory that `layer` draws into, so the layer has to be released before this is
    // deleted.
    gdi::HBITMAP bitmap = nullptr;
    PLLayer layer = nullptr;
};
DibLayer MakeDibLayer(int32_t width, int32_t height) {
    DibLayer made;
    // Negative heights must stop here: negated below, they would come out positive and describe a
    // bottom-up bitmap.
    if (width <= 0 || height <= 0) return made;
    gdi::BitmapInfoHeader header;
    header.size = 40;
    header.width = width;
    // A negative height makes the DIB top-down, so the bits begin with the top row and the layer
    // can use a positive stride.
    header.height = -height;
    header.planes = 1;
    header.bitCount = 32;
    header.compression = gdi::kBiRgb;
    gdi::HDC screen = win32::GetDC(0);
    void* bits = nullptr;
    made.bitmap = gdi::CreateDIBSection(screen, &header, gdi::kDibRgbColors, &bits, nullptr, 0);
    // Released before the result is tested, so a failed creation does not leak the screen's dc.
    win32::ReleaseDC(0, screen);
    if (made.bitmap == nullptr) return made;
    // Rows of 32-bit pixels are already multiples of four bytes, so the stride is exactly width ×
    // 4. The null release routine leaves the bits to the bitmap.
    made.layer = PLCreateLayerOnBuffer(bits, width, height, width * 4, nullptr, nullptr);
    if (made.layer == nullptr) {
        gdi::DeleteObject(made.bitmap);
        // Cleared so that callers can test the bitmap alone: when it is set, the layer is set too.
        made.bitmap = nullptr;
    }
    return made;
}

// The caller owns the returned bitmap and frees it with DeleteObject. The layer is scaled to the
// requested size.
gdi::HBITMAP DibFromLayer(PLLayer layer, int32_t width, int32_t height, bool backdrop) {
    DibLayer dib = MakeDibLayer(width, height);
    if (dib.bitmap == nullptr) return nullptr;
    PLScaleLayer(dib.layer, layer, 1);
    // Source and destination are the same layer, so the scaled picture is laid over the pattern in
    // place; it must follow the scaling.
    if (backdrop) PLCompositeOverPattern(dib.layer, dib.layer, nullptr, 1);
    // Drops only the layer object; the drawn pixels live on in the bitmap.
    PLReleaseLayer(dib.layer);
    return dib.bitmap;
}

// Paints a DIB of the layer's own size at (0, 0) of the window's dc (the screen's for no window).
int32_t ShowLayer(PLLayer layer, win32::Hwnd window) {
    if (layer == nullptr) return 0;
    int32_t width = 0, height = 0;
    if (PLGetLayerSize(layer, &width, &height) == 0) return 0;
    gdi::HBITMAP bitmap = DibFromLayer(layer, width, height, false);
    if (bitmap == nullptr) return 0;
    gdi::HDC target = win32::GetDC(window);
    gdi::HDC memory = gdi::CreateCompatibleDC(target);
    // The previous object is kept because a bitmap still selected into a dc cannot be deleted; it
    // goes back in before the dc and the bitmap are deleted.
    gdi::HGDIOBJ before = gdi::SelectObject(memory, bitmap);
    gdi::BitmapDescription description;
    if (gdi::GetObjectA(bitmap, int32_t(sizeof description), &description) != 0)
        gdi::BitBlt(target, 0, 0, description.width, description.height, memory, 0, 0, gdi::kSrcCopy);
    gdi::SelectObject(memory, before);
    gdi::DeleteDC(memory);
    win32::ReleaseDC(window, target);
    return gdi::DeleteObject(bitmap) ? 1 : 0;
}

} // namespace

ULVANE_API void* PLCreateDIBFromLayer(PLLayer layer, int32_t width, int32_t height) {
    return DibFromLayer(layer, width, height, false);
}
// Like PLCreateDIBFromLayer, but with the pattern showing through wherever the layer is not
// opaque.
ULVANE_API void* PLCreateBackdropDIBFromLayer(PLLayer layer, int32_t width, int32_t height) {
    return DibFromLayer(layer, width, height, true);
}
ULVANE_API int32_t PLShowLayerInWindow(PLLayer layer, uint32_t window) {
    return ShowLayer(layer, window);
}
ULVANE_API int32_t PLShowLayerOnScreen(PLLayer layer) {
    return ShowLayer(layer, 0);
}

// The resource table linked into this module (made from the picture at build time).
extern "C" const uint8_t win32_resource_table[];

namespace {

// Makes the library-wide layers when the module is loaded and releases them when it is unloaded.
struct UlvaneLifetime {
    UlvaneLifetime() { ulvane::LoadPatterns(win32_resource_table); }
    ~UlvaneLifetime() { ulvane::UnloadPatterns(); }
    // Copying is barred because a copy's destructor would unload the patterns a second time.
    UlvaneLifetime(const UlvaneLifetime&) = delete;
    UlvaneLifetime& operator=(const UlvaneLifetime&) = delete;
};
// Nothing refers to this object by name; its construction and destruction are its whole use.
const UlvaneLifetime ulvaneLifetime;

} // namespace

// Each row yields two exports, so a row named MaxAlpha gives PLGetMaxAlphaRoutine and
// PLSetMaxAlphaRoutine. The setter returns its own argument, not the routine it replaced, so a
// caller that wants to put the old one back must get it first. Null installs the default and
// returns null.
#define ULVANE_ROUTINE(get, set, name, type)                                                                 \
    ULVANE_API ulvane::type PLGet##name##Routine() {                                                         \
        return ulvane::Routines().name;                                                                      \
    }                                                                                                        \
    ULVANE_API ulvane::type PLSet##name##Routine(ulvane::type routine) {                                     \
        ulvane::Routines().name = routine != nullptr ? routine : ulvane::DefaultRoutines().name;             \
        return routine;                                                                                      \
    }
#include "title/layers/ulvane/UlvaneRoutines.def"
#undef ULVANE_ROUTINE
