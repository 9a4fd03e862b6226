// The title entry's image, into which the layout engine draws: its size and its pixel access. Pixels
// are 32-bit B, G, R, A in memory. The entry implements the set; the engine only calls it.
#pragma once

#include <cstdint>

#include "title/framework/ReferenceCount.h"

namespace Lumaret {

class ImageMetrics {
public:
    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;
    // Both when above 0 (true), else false and nothing written.
    virtual bool GetSize(int32_t* width, int32_t* height) = 0;
    virtual ~ImageMetrics() = default;
};

class ImageNotification {
public:
    virtual int32_t NotificationState() = 0;
    virtual void NotificationReset() = 0;
    virtual void NotifyChanged(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual ~ImageNotification() = default;
};

// An access token stands for one begun access; null when access is refused.
using ImageAccessToken = void*;

class ImageAccess {
public:
    virtual ImageAccessToken BeginAccess(uint8_t** address, int32_t* width, int32_t* height,
                                         int32_t* stride) = 0;
    virtual ImageAccessToken BeginAccessRect(int32_t x, int32_t y, int32_t width, int32_t height,
                                             uint8_t** address, int32_t* outWidth, int32_t* outHeight,
                                             int32_t* stride) = 0;
    virtual int32_t AccessValue3(int32_t a, int32_t b, int32_t c) = 0;
    virtual int32_t AccessValue5(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) = 0;
    virtual void EndAccess(ImageAccessToken token) = 0;
    virtual ~ImageAccess() = default;
};

class Image : public virtual ReferenceCount,
              public virtual ImageMetrics,
              public virtual ImageNotification,
              public virtual ImageAccess {};

} // namespace Lumaret
