// What a host application hands to the layout display when one of its views attaches for editing:
// pointer, keyboard, text, cursor, view and timer services. The host implements every sub-interface;
// the layout engine only calls them. Tokens are opaque 32-bit values chosen by the host; every
// callback receives the context it was registered with as its third argument.
#pragma once

#include <cstdint>

#include "title/framework/document/LayoutTypes.h"
#include "title/layout/RenderLayoutChanges.h"

namespace Lumaret {

class Image;
class InteractiveHost;

// Four doubles x, y, width, height; the space (layout units, display or host pixels) is the user's.
using Rect = Box;
class HostTimers;

// A registration or timer token; 0 is never a valid one (a refused one-shot timer answers 0).
using HostToken = int32_t;

// The host's pointer record, read only: the position in layout units, then three further doubles and
// one integer whose meaning is the host's. All six fields take part in the change test of drags.
struct PointerEvent {
    double x = 0.0;
    double y = 0.0;
    double detail[3] = {0.0, 0.0, 0.0};
    int32_t detailCode = 0;
};

// Pointer event codes the host fires its handlers with.
enum HostPointerEventCode : int32_t {
    kPointerPress = 1,
    kPointerDrag = 2,
    kPointerRelease = 3,
    kPointerDoubleClick = 5,
    kPointerClickAtPoint = 21,
    kPointerHover = 100,
};

// Virtual key codes the editing layer asks about or registers for.
enum HostVirtualKey : int32_t {
    kKeyBackspace = 8,
    kKeyTab = 9,
    kKeyReturn = 13,
    kKeyShift = 16,
    kKeyControl = 17,
    kKeyAlt = 18,
    kKeyEscape = 27,
    kKeyEnd = 35,
    kKeyHome = 36,
    kKeyLeft = 37,
    kKeyUp = 38,
    kKeyRight = 39,
    kKeyDown = 40,
    kKeyDelete = 46,
};

using PointerHandlerCallback = void (*)(InteractiveHost* host, const PointerEvent* event, void* context);
using KeyHandlerCallback = void (*)(InteractiveHost* host, int32_t virtualKey, void* context);
// The text is 16-bit code units, not terminated; length counts code units. The host may hand over
// any units at all (a lone surrogate, a length of 0): the receiver checks.
using TextHandlerCallback = void (*)(const char16_t* text, int32_t length, void* context);
using TimerCallback = void (*)(HostTimers* timers, HostToken token, void* context);

// The scale factors hit tests measure their tolerances with.
struct HitTestTransform {
    double scaleX = 1.0;
    double scaleY = 1.0;
};

// Display pixels = layout units x scale; host pixels = display pixels + origin.
struct ViewTransform {
    double originX = 0.0;
    double originY = 0.0;
    double scaleX = 1.0;
    double scaleY = 1.0;
};

class HostPointer {
public:
    // The callback is called for every event of this code (see HostPointerEventCode).
    virtual HostToken RegisterPointerHandler(PointerHandlerCallback callback, void* context,
                                             int32_t eventCode) = 0;
    virtual void UnregisterPointerHandler(HostToken token) = 0;
    virtual ~HostPointer() = default;
};

class HostKeyboard {
public:
    // Called for every key press.
    virtual HostToken RegisterKeyFilter(KeyHandlerCallback callback, void* context) = 0;
    // Called when that key goes down or up.
    virtual HostToken RegisterKeyDown(KeyHandlerCallback callback, int32_t virtualKey, void* context) = 0;
    virtual HostToken RegisterKeyUp(KeyHandlerCallback callback, int32_t virtualKey, void* context) = 0;
    virtual void UnregisterKeyHandler(HostToken token) = 0;
    // Whether the key is held now (17 Ctrl, 16 Shift, 18 Alt).
    virtual bool IsKeyDown(int32_t virtualKey) = 0;
    virtual ~HostKeyboard() = default;
};

class HostTextInput {
public:
    virtual HostToken RegisterTextHandler(TextHandlerCallback callback, void* context) = 0;
    virtual void UnregisterTextHandler(HostToken token) = 0;
    virtual ~HostTextInput() = default;
};

class HostCursor {
public:
    // The 32-bit cursor code of the tool table; shown by the following ApplyCursor.
    virtual void SetCursorCode(uint32_t code) = 0;
    virtual void ApplyCursor() = 0;
    virtual ~HostCursor() = default;
};

class HostView {
public:
    // 0 on success; on failure the record is left as the caller filled it.
    virtual int32_t GetHitTestTransform(HitTestTransform* record) = 0;
    virtual void GetViewTransform(ViewTransform* record) = 0;
    // The visible rectangle in layout units.
    virtual void GetVisibleLayoutRect(Rect* rect) = 0;
    // 0 on success: *image is the overlay, handed over with one reference the caller releases.
    virtual int32_t GetImage(Image** image) = 0;
    // Repaints the rectangles [first, last) in host pixels; an empty range is allowed.
    virtual void InvalidateRects(const Rect* first, const Rect* last) = 0;
    virtual ~HostView() = default;
};

class HostTimers {
public:
    // Calls the callback every period (host timer units) until stopped.
    virtual HostToken StartRepeatingTimer(TimerCallback callback, void* context, int32_t period) = 0;
    virtual void StopRepeatingTimer(HostToken token) = 0;
    // Calls the callback once after the delay; 0 when refused. The timer may fire, on another
    // thread, before this call has returned.
    virtual HostToken StartOneShotTimer(TimerCallback callback, void* context, int32_t delay) = 0;
    virtual void CancelOneShotTimer(HostToken token) = 0;
    virtual ~HostTimers() = default;
};

// The host as a whole: the interactive surface a display draws into (so counted), every service
// reached through its sub-interface. Input callbacks come on the host's input thread; timer callbacks
// may come on other host threads.
class InteractiveHost : public virtual RenderTarget,
                        public virtual HostPointer,
                        public virtual HostKeyboard,
                        public virtual HostTextInput,
                        public virtual HostCursor,
                        public virtual HostView,
                        public virtual HostTimers {};

} // namespace Lumaret
