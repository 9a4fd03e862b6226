// One layer of the layer library shown to the engine's renderers as an image: its size, change
// notices and pixel access, the whole layer or a rectangle of it through a clipped child layer.
#pragma once

#include <cstdint>

#include "title/framework/NotThreadSafe.h"
#include "title/framework/ReferenceCount.h"
#include "title/layout/ImageInterfaces.h"

struct CompositLayer;

// Holds one reference on the layer and owns the clipped child it makes of it. Metrics run under the
// object's read lock, access and notification under its write lock; each does nothing when its lock
// is refused. The locks are a subclass's.
class LayerAsImage : public virtual Lumaret::Image, public virtual Lumaret::Implementation::ReferenceCount {
public:
    // A null layer gives an image without layer (no size, no access).
    explicit LayerAsImage(CompositLayer* layer);
    ~LayerAsImage() override;

    int32_t GetWidth() override;
    int32_t GetHeight() override;
    bool GetSize(int32_t* width, int32_t* height) override;

    int32_t NotificationState() override { return 0; }
    void NotificationReset() override {}
    void NotifyChanged(int32_t x, int32_t y, int32_t width, int32_t height) override;

    // The token is a heap copy of the layer library's access record, ended and freed by EndAccess.
    Lumaret::ImageAccessToken BeginAccess(uint8_t** address, int32_t* width, int32_t* height,
                                          int32_t* stride) override;
    Lumaret::ImageAccessToken BeginAccessRect(int32_t x, int32_t y, int32_t width, int32_t height,
                                              uint8_t** address, int32_t* outWidth, int32_t* outHeight,
                                              int32_t* stride) override;
    int32_t AccessValue3(int32_t, int32_t, int32_t) override { return 0; }
    int32_t AccessValue5(int32_t, int32_t, int32_t, int32_t, int32_t) override { return 0; }
    void EndAccess(Lumaret::ImageAccessToken token) override;

    // The child through which rectangles are reached (for tests).
    CompositLayer* ClippedLayer() const { return clipped_; }

private:
    // Access to layer (the whole one or the clipped child); the token or null.
    Lumaret::ImageAccessToken Access(CompositLayer* layer, uint8_t** address, int32_t* width, int32_t* height,
                                     int32_t* stride);

    CompositLayer* layer_;
    CompositLayer* clipped_ = nullptr;
};

// The image without locking: one adapter serves one thread.
class LayerAsImageNTS : public LayerAsImage, public virtual Lumaret::Implementation::NotThreadSafe {
public:
    explicit LayerAsImageNTS(CompositLayer* layer) : LayerAsImage(layer) {}
};

namespace CG {

// The concrete image a render makes on its stack over a fresh layer.
template <class Base> class LayerImage final : public Base {
public:
    explicit LayerImage(CompositLayer* layer)
        : Lumaret::Implementation::ReferenceCount("LayerAsImage"), Base(layer) {}
};

} // namespace CG
