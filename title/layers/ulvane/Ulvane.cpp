// Ulvane, the title pixel layer library: its ordinal exports over the layer classes and the routine
// table. ELF symbols carry no ordinals: the export names are the library's dynamic symbols, and the
// table win32_ordinal_exports beside them lists {ordinal, name, address} for the module stand-in's
// GetProcAddress by ordinal.
#include "title/layers/ulvane/Ulvane.h"

#include "outside/win32/Modules.h"
#include "title/layers/ulvane/PixelKernels.h"
#include "title/layers/ulvane/PixelLayer.h"

#define ULVANE_API extern "C" __attribute__((visibility("default")))

using ulvane::Interface;

ULVANE_API int32_t PLInitialize() {
    return ulvane::Initialize();
}

namespace {

PLLayer CreateOwningLayer(int32_t width, int32_t height, bool zeroed) {
    const ulvane::StorageBlock buffer = ulvane::AllocatePixels(width, height, zeroed);
    if (buffer.address == nullptr) return nullptr;
    PLLayer layer = ulvane::CreateOnBuffer(static_cast<uint8_t*>(buffer.address), width, height, width * 4,
                                           buffer.release, buffer.argument);
    if (layer == nullptr) buffer.release(buffer.address, buffer.argument);
    return layer;
}

} // namespace

ULVANE_API PLLayer PLCreateLayer(int32_t width, int32_t height) {
    return CreateOwningLayer(width, height, true);
}

ULVANE_API PLLayer PLCreateUnclearedLayer(int32_t width, int32_t height) {
    return CreateOwningLayer(width, height, false);
}

ULVANE_API PLLayer PLCreateLayerOnBuffer(void* pixels, int32_t width, int32_t height, int32_t stride,
                                         PixelBufferReleaseProc release, void* releaseArgument) {
    return ulvane::CreateOnBuffer(static_cast<uint8_t*>(pixels), width, height, stride, release,
                                  releaseArgument);
}

ULVANE_API PLLayer PLCreateClippedLayer(PLLayer parent) {
    return ulvane::CreateClipped(parent);
}

ULVANE_API int32_t PLSetClipRect(PLLayer layer, const LayerRect* rect) {
    if (layer == nullptr || rect == nullptr || Interface(layer)->GetKind() != 10) return 0;
    return Interface(layer)->SetClipRect(rect) ? 1 : 0;
}

ULVANE_API PLLayer PLAddRefLayer(PLLayer layer) {
    return layer != nullptr && Interface(layer)->AddRef() ? layer : nullptr;
}

ULVANE_API void PLReleaseLayer(PLLayer layer) {
    ulvane::Release(layer);
}

ULVANE_API PLLayer PLCreateSimilarLayer(PLLayer layer) {
    if (layer == nullptr) return nullptr;
    LayerRect bounds;
    Interface(layer)->GetBounds(&bounds);
    if (bounds.width == 0 || bounds.height == 0) return nullptr;
    return PLCreateLayer(bounds.width, bounds.height);
}

ULVANE_API int32_t PLBeginLayerAccessRect(LayerAccess* access, PLLayer layer, const LayerRect* rect) {
    if (access == nullptr || layer == nullptr || rect == nullptr) return 0;
    ulvane::LayerInterface* object = Interface(layer);
    LayerRect valid;
    if (!object->GetValidRect(&valid)) return 0;
    const LayerRect granted = ulvane::Intersect(*rect, valid);
    uint8_t* address = nullptr;
    int32_t stride = 0;
    const int32_t token = object->BeginAccess(&granted, &address, &stride);
    if (token == 0) return 0;
    if (!object->AddRef()) { // a dying layer: nothing may be held on it
        object->EndAccess(token);
        return 0;
    }
    *access = {address, stride, granted.x, granted.y, granted.width, granted.height, layer, token};
    return 1;
}

ULVANE_API int32_t PLBeginLayerAccess(LayerAccess* access, PLLayer layer) {
    if (access == nullptr || layer == nullptr) return 0;
    LayerRect bounds;
    Interface(layer)->GetBounds(&bounds);
    return PLBeginLayerAccessRect(access, layer, &bounds);
}

ULVANE_API int32_t PLEndLayerAccess(LayerAccess* access) {
    if (access == nullptr || access->layer == nullptr) return 0;
    if (!Interface(access->layer)->EndAccess(access->token)) return 0;
    ulvane::Release(access->layer);
    return 1;
}

ULVANE_API int32_t PLBeginTwoLayerAccessRect(TwoLayerAccess* access, PLLayer first, PLLayer second,
                                             const LayerRect* rect) {
    if (access == nullptr || first == nullptr || second == nullptr || rect == nullptr) return 0;
    if (rect->width <= 0 || rect->height <= 0) return 0;
    LayerRect firstValid;
    LayerRect secondValid;
    if (!Interface(first)->GetValidRect(&firstValid) || !Interface(second)->GetValidRect(&secondValid))
        return 0;
    const LayerRect common = ulvane::Intersect(ulvane::Intersect(secondValid, firstValid), *rect);
    if (common.width <= 0 || common.height <= 0) return 0;
    if (PLBeginLayerAccessRect(&access->second, second, &common) == 0) return 0;
    if (PLBeginLayerAccessRect(&access->first, first, &common) == 0) {
        PLEndLayerAccess(&access->second);
        return 0;
    }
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
    const LayerRect all{0, 0, a.width > b.width ? a.width : b.width,
                        a.height > b.height ? a.height : b.height};
    return PLBeginTwoLayerAccessRect(access, first, second, &all);
}

ULVANE_API int32_t PLEndTwoLayerAccess(TwoLayerAccess* access) {
    if (access == nullptr) return 0;
    const int32_t first = PLEndLayerAccess(&access->first);
    const int32_t second = PLEndLayerAccess(&access->second);
    return first != 0 && second != 0 ? 1 : 0;
}

ULVANE_API int32_t PLGetLayerSize(PLLayer layer, int32_t* width, int32_t* height) {
    LayerRect bounds;
    if (layer == nullptr) {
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
    LayerRect bounds;
    if (rect == nullptr) {
        Interface(layer)->GetBounds(&bounds);
        rect = &bounds;
    }
    return Interface(layer)->NotifyChanged(rect) ? 1 : 0;
}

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

ULVANE_API const win32::ModuleExport win32_ordinal_exports[] = {
#define ULVANE_EXPORT(ordinal, name) {ordinal, #name, reinterpret_cast<void*>(&name)},
#include "title/layers/ulvane/UlvaneExports.def"
#undef ULVANE_EXPORT
#define ULVANE_ROUTINE(get, set, name, type)                                                                 \
    {get, "PLGet" #name "Routine", reinterpret_cast<void*>(&PLGet##name##Routine)},                          \
        {set, "PLSet" #name "Routine", reinterpret_cast<void*>(&PLSet##name##Routine)},
#include "title/layers/ulvane/UlvaneRoutines.def"
#undef ULVANE_ROUTINE
    {0, nullptr, nullptr},
};
