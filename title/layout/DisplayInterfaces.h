// The host's interactive surface as the layout engine reaches it (its render target and its timer),
// and the display that shows an editing state in such a surface.
#pragma once

#include <cstdint>

#include "title/framework/ReferenceCount.h"
#include "title/framework/document/LayoutTypes.h"
#include "title/layout/UserInterfaces.h"

namespace Lumaret {

class Image;

// The host's interactive surface. Every operation is the host's; the engine relies only on what each
// one states here.
class RenderTarget : public virtual ReferenceCount {
public:
    // The image to render into, with one reference for the caller (who releases it): 0 on success.
    virtual int32_t GetImage(Image** image) = 0;
    // The part of the layout the surface shows, in layout coordinates: 0 on success.
    virtual int32_t GetVisibleArea(Box* area) = 0;
    // True when the surface's whole content must be drawn again, for content of width × height pixels.
    virtual bool NeedsFullRedraw(int32_t width, int32_t height) = 0;
    // Bring the rectangle (display pixels) into view.
    virtual void RevealRect(const Box& rect) = 0;
    // Show the rectangles [first, last) of the image, relative to the visible area's top-left corner.
    // Called on the render worker, possibly with an empty range.
    virtual void PresentRects(const Box* first, const Box* last) = 0;
};

// Called with the user value about every period until the timer is stopped, on a thread of the host's.
using SurfaceTimerCallback = void (*)(void* user);

// The host's timers of an interactive surface (the surface object implements it beside RenderTarget).
class SurfaceTimer {
public:
    // A running timer's id, or 0 when none could be started.
    virtual uint32_t StartTimer(SurfaceTimerCallback callback, void* user, uint32_t periodMilliseconds) = 0;
    // Stops the timer: once it returns, the callback of that id is not called again.
    virtual void StopTimer(uint32_t id) = 0;
    virtual ~SurfaceTimer() = default;
};

// Attaches an interactive surface (null detaches): 0, or -1 when the attachment cannot be made.
class UIAttachInteractive {
public:
    virtual int32_t AttachInteractive(RenderTarget* surface) = 0;
    virtual ~UIAttachInteractive() = default;
};

// A display of an editing state: layout coordinates mapped to display pixels with a zoom and an aspect.
// Rectangles are in layout coordinates; every out argument may be null.
class UIDisplay : public virtual UIAttachLayout,
                  public virtual UIAttachInteractive,
                  public virtual ReferenceCount {
public:
    virtual void InvalidateRect(int32_t x, int32_t y, uint32_t width, uint32_t height) = 0;
    virtual void InvalidateAdornments(int32_t x, int32_t y, uint32_t width, uint32_t height) = 0;
    virtual void InvalidateRects(const Box* first, const Box* end) = 0;
    virtual void StopBlinking() = 0;
    virtual void StartBlinking() = 0;
    // The display size in pixels and the layout's content extent in display pixels (whole pixels).
    virtual void GetRenderGeometry(Box* area, Box* secondArea, int32_t* width, int32_t* height,
                                   double* aspect) = 0;
    // The layout's content extent, width in pixels, height in lines and screen aspect.
    virtual void GetLayoutGeometry(Box* area, Box* secondArea, int32_t* width, int32_t* height,
                                   double* aspect) = 0;
    // Aspect 0 (within 1e-6): the layout's own screen aspect.
    virtual void SetZoom(double zoom, double aspect) = 0;
    virtual void GetZoom(double* zoom, double* aspect) = 0;
};

} // namespace Lumaret
