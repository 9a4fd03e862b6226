// Ulvane's layer classes: the virtual interface every layer answers, the reference count, destroy
// routine and observers they share, layers over a pixel buffer and clipped views of a parent layer.
#pragma once

#include "title/layers/ulvane/LayerRecords.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace ulvane {

// Intersection of two rectangles; (0, 0, 0, 0) when either is empty or they do not meet.
LayerRect Intersect(const LayerRect& a, const LayerRect& b);
// True when `inner` lies wholly inside `outer` (edges included; an empty inner rectangle too when
// its corner does).
bool Contains(const LayerRect& outer, const LayerRect& inner);

// The operations every layer answers, in the slot order of the original interface. Layers are used
// from one thread at a time; nothing here locks.
class LayerInterface : public Lumaret::StubLayer {
public:
    // Address and stride of the pixels; non-zero on success.
    virtual int32_t GetPixels(uint8_t** address, int32_t* stride) = 0;
    // Grants `rect` when it lies wholly inside the valid rectangle: its first pixel's address, the
    // stride, and a non-zero token for EndAccess; 0 otherwise.
    virtual int32_t BeginAccess(const LayerRect* rect, uint8_t** address, int32_t* stride) = 0;
    virtual bool EndAccess(int32_t token) = 0;
    // (0, 0, width, height).
    virtual bool GetBounds(LayerRect* bounds) = 0;
    // The part of the bounds backed by pixels, in the layer's own coordinates.
    virtual bool GetValidRect(LayerRect* valid) = 0;
    // 0 for a layer over a buffer, 10 for a clipped layer.
    virtual int32_t GetKind() const = 0;
    // False when the count has fallen below 1; else one more reference.
    virtual bool AddRef() = 0;
    // One reference less; true while some remain.
    virtual bool Release() = 0;
    virtual void SetDestroyCallback(LayerDestroyProc routine, void* argument) = 0;
    // Writes each where its pointer is not null.
    virtual void GetDestroyCallback(LayerDestroyProc* routine, void** argument) = 0;
    // False for a null routine; else the pair moves to (or joins) the end of the list.
    virtual bool AddObserver(LayerObserverProc routine, void* argument) = 0;
    // Removes every entry equal to the pair; true when one was there.
    virtual bool RemoveObserver(LayerObserverProc routine, void* argument) = 0;
    // Tells the observers of a change of `rect`; true when every one answered non-zero.
    virtual bool NotifyChanged(const LayerRect* rect) = 0;
    virtual bool Reserved(int32_t first, int32_t second) = 0;
    // Clipped layers only: copies the rectangle (parent coordinates) unchecked.
    virtual bool SetClipRect(const LayerRect* rect) = 0;
};

// Reference count (starting at 1), destroy routine and observer list.
class LayerCommon : public LayerInterface {
public:
    bool AddRef() override;
    bool Release() override;
    void SetDestroyCallback(LayerDestroyProc routine, void* argument) override;
    void GetDestroyCallback(LayerDestroyProc* routine, void** argument) override;
    bool AddObserver(LayerObserverProc routine, void* argument) override;
    bool RemoveObserver(LayerObserverProc routine, void* argument) override;
    bool NotifyChanged(const LayerRect* rect) override;
    bool Reserved(int32_t first, int32_t second) override;

    int32_t ReferenceCount() const { return refCount_; }

protected:
    // Calls every observer in list order with this layer; true when all answered non-zero.
    bool NotifyOwnObservers(const LayerRect* rect);

    int32_t refCount_ = 1;
    LayerDestroyProc destroy_ = nullptr;
    void* destroyArgument_ = nullptr;
    std::vector<std::pair<LayerObserverProc, void*>> observers_;
};

// A layer over a buffer of width × height pixels with its own stride; it may own the buffer through
// a release routine run by its destructor.
class BasicLayer final : public LayerCommon {
public:
    BasicLayer(uint8_t* pixels, int32_t width, int32_t height, int32_t stride, PixelBufferReleaseProc release,
               void* releaseArgument);
    ~BasicLayer() override;

    int32_t GetPixels(uint8_t** address, int32_t* stride) override;
    int32_t BeginAccess(const LayerRect* rect, uint8_t** address, int32_t* stride) override;
    bool EndAccess(int32_t token) override;
    bool GetBounds(LayerRect* bounds) override;
    bool GetValidRect(LayerRect* valid) override;
    int32_t GetKind() const override { return 0; }
    bool SetClipRect(const LayerRect* rect) override;

private:
    uint8_t* pixels_;
    int32_t width_;
    int32_t height_;
    int32_t stride_;
    PixelBufferReleaseProc release_;
    void* releaseArgument_;
};

// A rectangle of a parent layer (in the parent's coordinates), seen as a layer of its own. Holds one
// reference on the parent, dropped by its destructor.
class ClippedLayer final : public LayerCommon {
public:
    // Takes over one reference on `parent`; the clip starts as `clip`.
    ClippedLayer(LayerInterface* parent, const LayerRect& clip);
    ~ClippedLayer() override;

    int32_t GetPixels(uint8_t** address, int32_t* stride) override;
    int32_t BeginAccess(const LayerRect* rect, uint8_t** address, int32_t* stride) override;
    bool EndAccess(int32_t token) override;
    bool GetBounds(LayerRect* bounds) override;
    bool GetValidRect(LayerRect* valid) override;
    int32_t GetKind() const override { return 10; }
    bool NotifyChanged(const LayerRect* rect) override;
    bool SetClipRect(const LayerRect* rect) override;

private:
    LayerInterface* parent_;
    LayerRect clip_;
};

// The interface behind a handle (every handle the library gives out is a LayerInterface).
inline LayerInterface* Interface(Lumaret::StubLayer* layer) {
    return static_cast<LayerInterface*>(layer);
}

// Storage of layer objects and pixel buffers: the block, and the routine with its argument that
// frees it. A failed request gives a null address.
struct StorageBlock {
    void* address = nullptr;
    void (*release)(void* address, void* argument) = nullptr;
    void* argument = nullptr;
};
// A zeroed block of `bytes` bytes for a layer object.
StorageBlock AllocateObject(size_t bytes);
// A pixel buffer of width × height × 4 bytes (stride width × 4), zeroed or not; null when either
// side is <= 0 or the size passes INT32_MAX.
StorageBlock AllocatePixels(int32_t width, int32_t height, bool zeroed);

// Makes a layer over a buffer in zeroed object storage, whose release becomes the destroy routine;
// null for null pixels or when no storage can be had.
Lumaret::StubLayer* CreateOnBuffer(uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                                   PixelBufferReleaseProc release, void* releaseArgument);
// A layer over a new buffer of its own (zeroed or not); null when a side is <= 0, the size passes
// INT32_MAX or memory runs out.
Lumaret::StubLayer* CreateOwningLayer(int32_t width, int32_t height, bool zeroed);
// A new zeroed layer of the bounds' size; null for a null layer or when either side is 0.
Lumaret::StubLayer* CreateSimilar(Lumaret::StubLayer* layer);
// A clipped layer over `parent` covering its bounds; null for a null or dying parent.
Lumaret::StubLayer* CreateClipped(Lumaret::StubLayer* parent);
// Drops one reference; at the last, runs the destructor in place and then the destroy routine with
// the object's address.
void Release(Lumaret::StubLayer* layer);

// Begins an access to `rect` clipped to the valid rectangle (an empty result is granted as
// (0, 0, 0, 0)); 1 with one more reference held by the record, else 0.
int32_t BeginAccess(LayerAccess* access, Lumaret::StubLayer* layer, const LayerRect* rect);
// The same over the layer's bounds.
int32_t BeginWholeAccess(LayerAccess* access, Lumaret::StubLayer* layer);
// Ends an access; 0 (reference kept) when the layer refuses the token.
int32_t EndAccess(LayerAccess* access);

} // namespace ulvane
