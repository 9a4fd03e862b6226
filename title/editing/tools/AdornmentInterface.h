// The interface of every adornment: what a drawing manager calls to attach it, tell it the display's
// scale and visible rectangle, blink it, ask for the area it covers and have it paint one row span at
// a time. Colours are 32-bit: alpha in bits 24 to 31, then red, green, blue (bytes B, G, R, A in
// memory, straight alpha).
#pragma once

#include <cstdint>
#include <vector>

#include "title/editing/tools/AdornmentGeometry.h"

namespace Lumaret {
class InteractiveHost;
}

namespace Lumaret::Implementation {

class AdornmentDrawingManager;

class AdornmentInterface {
public:
    virtual ~AdornmentInterface() = default;
    virtual AdornmentDrawingManager* GetOwner() = 0;
    virtual int32_t GetHandle() = 0;
    virtual int32_t GetGroup() = 0;
    virtual Lumaret::InteractiveHost* GetHost() = 0;
    // The manager attaches with (itself, handle, group) and detaches with (null, 0, 0).
    virtual void Attach(AdornmentDrawingManager* owner, int32_t handle, int32_t group) = 0;
    virtual void SetHost(Lumaret::InteractiveHost* host) = 0;
    virtual bool IsVisible() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void SetBlinkPhase(bool phase) = 0;
    // Display pixels per layout unit.
    virtual void SetScale(double scaleX, double scaleY) = 0;
    // Layout units.
    virtual void SetVisibleRect(const Rect& rect) = 0;
    virtual void PreferencesChanged() = 0;
    // Re-reads stale preferences and rebuilds stale geometry.
    virtual void Update() = 0;
    // Append the covered area; true when the adornment answered in that space.
    virtual bool AddLayoutExtent(std::vector<Rect>& rects) = 0;
    virtual bool AddDisplayExtent(std::vector<Rect>& rects) = 0;
    // Writes count pixels of display row y from display column x on; pixels is column x's pixel.
    virtual void DrawSpan(uint32_t* pixels, int32_t x, int32_t count, int32_t y) = 0;
};

// The common base of the adornment kinds; no behaviour of its own.
class BasicAdornment : public AdornmentInterface {};

} // namespace Lumaret::Implementation
