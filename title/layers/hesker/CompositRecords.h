// The records of Hesker's interface: its rectangle, layer record, access record, notification
// handler and override table, as the host, Veskar and Mavrel read and set them.
#pragma once

#include <cstdint>

struct CompositLayer;

// Right and bottom exclusive.
struct CompositRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// A hook of a root's owner: (root or layer, second layer or null). The begin hook's answer is ignored.
using CompositLayerHook = int32_t (*)(CompositLayer* layer, CompositLayer* other);

// An owner's handler record; the rest of the owner's record follows `routine`.
struct LayerNotifyHandler {
    // (the layer the notification started on, this record); non-zero means handled.
    int32_t (*routine)(CompositLayer* layer, LayerNotifyHandler* handler) = nullptr;
};

// Routines an owner offers in place of the library's own work; each answers non-zero when it did it.
struct LayerOverrides {
    void* slot1 = nullptr; // not used by this library
    void* slot2 = nullptr; // not used by this library
    int32_t (*clear)(CompositLayer* layer) = nullptr;
    int32_t (*fill)(CompositLayer* layer, uint32_t colour) = nullptr;
    int32_t (*copy)(CompositLayer* destination, CompositLayer* source) = nullptr;
};

// A layer: a root that owns or wraps a buffer of 32-bit pixels (0xAARRGGBB, straight alpha), or a
// clipped rectangle of a parent in a tree under the root. Fields in their documented order (37
// fields of 32 bits with 32-bit pointers); the owner of a root may set the fields marked so.
struct CompositLayer {
    uint8_t* pixels;                    // the root's buffer; a clipped layer holds a copy
    int32_t width;                      // as created; a clipped layer's visible width after each access
    int32_t height;                     // likewise
    int32_t stride;                     // bytes from one row to the next
    LayerOverrides* overrides;          // set by the owner; only the root's table counts
    CompositLayerHook beginAccessHook;  // set by the owner of a root: (root, null) at the first access
    CompositLayerHook endAccessHook;    // set by the owner of a root: (root, layer) at the last end
    CompositLayerHook destroyHook;      // set by the owner: (this layer, null) before the record is freed
    LayerNotifyHandler* refreshHandler; // set by the owner
    LayerNotifyHandler* updateHandler;  // set by the owner
    int32_t refCount;
    int32_t kind;        // bits 0-1: 0 root, 2 clipped, 3 temporary clipped of an access; 16: owns its buffer
    int32_t accessCount; // open accesses, kept on roots
    CompositLayer* root; // the layer holding the buffer; a root points to itself
    CompositLayer* parent;
    CompositLayer* firstChild;
    CompositLayer* prevSibling;
    CompositLayer* nextSibling;
    int32_t reserved1;
    int32_t reserved2;
    int32_t reserved3;
    CompositRect visibleRel; // visible rectangle relative to the layer's origin (each access)
    CompositRect absRect;    // the layer in root coordinates; its top-left is the layer's origin
    CompositRect clipRect;   // relative to the parent's origin, as given to ClipLayer
    CompositRect visibleAbs; // visible rectangle in root coordinates (each access)
};

inline constexpr int32_t kLayerKindMask = 3;
inline constexpr int32_t kLayerRoot = 0;
inline constexpr int32_t kLayerClipped = 2;
inline constexpr int32_t kLayerTemporary = 3;
inline constexpr int32_t kLayerOwnsPixels = 16;

// One access to one or two layers aligned at their origins; the common rectangle is in that shared
// local system. Pixel (x, y) of it lies at firstA + y × strideA + 4x. Filled by BeginLayerAccess and
// handed to EndLayerAccess after every begin, even a failed one.
struct CompositLayerAccess {
    int32_t width;
    int32_t height;
    CompositRect rect;
    CompositLayer* layerA; // the first layer, or the temporary clipped layer standing for it
    uint8_t* originA;      // the first layer's pixel (0, 0)
    uint8_t* firstA;       // the common rectangle's first pixel in the first layer
    int32_t strideA;
    CompositRect rectA; // the first layer's visible rectangle, relative to its origin
    CompositLayer* layerB;
    uint8_t* originB; // null when there is no second layer
    uint8_t* firstB;  // null when there is none or it does not overlap
    int32_t strideB;
    CompositRect rectB; // a copy of rectA when there is no second layer
};

// One entry of CompositMany's array: a layer and its opacity (the rest is not read).
struct CompositManyEntry {
    CompositLayer* layer;
    uint8_t opacity;
    uint8_t unused[3];
};
