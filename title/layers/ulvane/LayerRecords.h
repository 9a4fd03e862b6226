// The records of Ulvane's interface that every library touching title pixels shares: the rectangle,
// the one- and two-layer access records, the caller routine types and the layer handle.
#pragma once

#include <cstdint>

namespace Lumaret {

// The root of every Ulvane layer; a layer handle is a pointer to it. Only the exports work on it.
class StubLayer {
public:
    StubLayer() = default;
    StubLayer(const StubLayer&) = delete;
    StubLayer& operator=(const StubLayer&) = delete;
    virtual ~StubLayer();
};

} // namespace Lumaret

// A rectangle in pixels: empty when width <= 0 or height <= 0.
struct LayerRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// One open access to a rectangle of a layer's pixels. Pixel (x + i, y + j) of the granted rectangle
// lies at address + j × stride + i × 4. Filled by a begin operation, handed unchanged to the end
// operation; it holds one reference on the layer while open. (32 bytes with 32-bit pointers.)
struct LayerAccess {
    uint8_t* address = nullptr;
    int32_t stride = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    Lumaret::StubLayer* layer = nullptr;
    int32_t token = 0; // the layer's BeginAccess answer, given back to its EndAccess
};

// Two accesses covering the same rectangle, each in its own layer's coordinates. (72 bytes with
// 32-bit pointers.)
struct TwoLayerAccess {
    int32_t width = 0;
    int32_t height = 0;
    LayerAccess first;
    LayerAccess second;
};

// A change observer: (layer the change is reported on, changed rectangle in its coordinates, the
// caller's argument); non-zero means handled.
using LayerObserverProc = int32_t (*)(Lumaret::StubLayer* layer, const LayerRect* rect, void* argument);
// Frees a layer object's storage after its destructor ran: (object address, argument).
using LayerDestroyProc = void (*)(void* object, void* argument);
// Frees a layer's pixel buffer: (pixel address, argument).
using PixelBufferReleaseProc = void (*)(void* pixels, void* argument);
