// The menu compositor as far as the manager, render bots and items use it: its id, its canvas
// context and size, the settings the manager's compositor kinds give it, and the invalid area its
// items report.
#pragma once

#include "dvd/platform/geometry/Rectangles.h"

#include <cstdint>
#include <vector>

namespace TesmarCompositor {

class CompositorItem;
class CompositorPixmapContext;

// Made and owned by the compositor manager. One thread (the engine's) at a time.
class MenuCompositor {
public:
    explicit MenuCompositor(int32_t id);
    MenuCompositor(const MenuCompositor&) = delete;
    MenuCompositor& operator=(const MenuCompositor&) = delete;
    // Deletes its canvas context through the manager.
    virtual ~MenuCompositor();

    int32_t GetId() const { return id_; }
    // The canvas context (not owned until SetContext hands it over; the compositor deletes its
    // canvas context through the manager when it is replaced or the compositor dies).
    void SetContext(CompositorPixmapContext* context);
    CompositorPixmapContext* GetContext() const { return context_; }
    // A new canvas of the size (screen-compatible) in a context of its own. Sizes are clamped to
    // 0..4096; a canvas that cannot be made leaves a context without pixmap.
    void SetCanvasSize(int32_t width, int32_t height);
    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }

    void SetFrameSwitch(bool on) { frameSwitch_ = on; }
    bool GetFrameSwitch() const { return frameSwitch_; }
    void SetHandleSize(int32_t width, int32_t height) { handleSize_ = PixelPoint{width, height}; }
    PixelPoint GetHandleSize() const { return handleSize_; }
    // The build compositor never shows the subpicture layer of a VCD or SVCD project.
    void SetBuildFlag(bool on) { buildFlag_ = on; }
    bool GetBuildFlag() const { return buildFlag_; }

    // Adds the rectangle to the invalid area (empty rectangles add nothing).
    void Invalidate(const PixelRect& rect);
    // The float rectangle through RoundRect's rounding.
    void InvalidateRect(const FloatRect& rect);
    // The item's pixel rectangle (through RoundRect's rounding).
    void InvalidateItem(CompositorItem* item);
    // The rectangles invalidated since the last TakeInvalid, in order; empties the list.
    std::vector<PixelRect> TakeInvalid();

private:
    int32_t id_;
    CompositorPixmapContext* context_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool frameSwitch_ = false;
    PixelPoint handleSize_{1, 1};
    bool buildFlag_ = false;
    std::vector<PixelRect> invalid_;
};

} // namespace TesmarCompositor
