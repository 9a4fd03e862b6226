// The bitmap operations library Zephrel, loaded from the installation folder at the first render and
// bound by its decorated export names; it stays loaded until the importer is unloaded.
#pragma once

#include "video/bitmap/PolygonMap.h"
#include "video/bitmap/bmp_image.h"

#include <cstdint>

namespace panzoom {

class CFxBitmapLibrary {
public:
    using CreateFn = bmp_image* (*)(int32_t width, int32_t height, int32_t format, int32_t flags);
    using DestroyFn = void (*)(bmp_image* image);
    using ClearFn = void (*)(bmp_image* image, int32_t flags);
    using ComposeFn = void (*)(bmp_image* destination, bmp_image* first, bmp_image* second,
                               uintptr_t keyOrWeight, int32_t flags);
    using MapPolygonFn = void (*)(bmp_image* target, bmp_image* weights, bmp_image* alpha, uintptr_t source,
                                  uintptr_t second, map_vertex* vertices, int32_t count, int32_t flags);

    // True once the library is loaded and all five exports are bound; loads it on the first call
    // ("DestDir" of the machine's product key followed by ".\Zephrel.DLL").
    bool Bind();
    // Frees the library (the importer's unloading; tests).
    void Unload();

    void* module = nullptr;
    CreateFn create = nullptr;
    DestroyFn destroy = nullptr;
    ClearFn clear = nullptr;
    ComposeFn compose = nullptr;
    MapPolygonFn mapPolygon = nullptr;
};

// The process's one binding.
extern CFxBitmapLibrary g_bitmapLibrary;

} // namespace panzoom
