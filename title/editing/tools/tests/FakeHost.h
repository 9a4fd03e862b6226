// A headless host for the tool and adornment tests: it records every registration and cursor call,
// answers modifier questions from a script, hands out a scriptable hit-test scale, and fires the
// registered handlers on the calling thread when a test asks it to.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "title/editing/tools/InteractiveHost.h"
#include "title/framework/MutexThreadSafe.h"
#include "title/framework/ReferenceCount.h"

namespace tools_tests {

class FakeHost final : public Lumaret::InteractiveHost,
                       public Lumaret::Implementation::ReferenceCount,
                       public Lumaret::Implementation::MutexThreadSafe {
public:
    // One registration, in the order the host received them.
    struct Registration {
        enum Kind { kText, kKeyFilter, kKeyDown, kKeyUp, kPointer } kind;
        int32_t code; // event code or virtual key; 0 for text and the key filter
        Lumaret::HostToken token;
        void* callback; // the registered function, as an address
        void* context;
        bool live;
    };
    struct Timer {
        Lumaret::TimerCallback callback;
        void* context;
        int32_t interval;
        bool repeating;
        bool live;
    };

    FakeHost() : ReferenceCount("FakeHost") {}

    // -- pointer --
    Lumaret::HostToken RegisterPointerHandler(Lumaret::PointerHandlerCallback callback, void* context,
                                              int32_t eventCode) override;
    void UnregisterPointerHandler(Lumaret::HostToken token) override;
    // -- keyboard --
    Lumaret::HostToken RegisterKeyFilter(Lumaret::KeyHandlerCallback callback, void* context) override;
    Lumaret::HostToken RegisterKeyDown(Lumaret::KeyHandlerCallback callback, int32_t virtualKey,
                                       void* context) override;
    Lumaret::HostToken RegisterKeyUp(Lumaret::KeyHandlerCallback callback, int32_t virtualKey,
                                     void* context) override;
    void UnregisterKeyHandler(Lumaret::HostToken token) override;
    bool IsKeyDown(int32_t virtualKey) override;
    // -- text --
    Lumaret::HostToken RegisterTextHandler(Lumaret::TextHandlerCallback callback, void* context) override;
    void UnregisterTextHandler(Lumaret::HostToken token) override;
    // -- cursor --
    void SetCursorCode(uint32_t code) override;
    void ApplyCursor() override;
    // -- view --
    int32_t GetHitTestTransform(Lumaret::HitTestTransform* record) override;
    void GetViewTransform(Lumaret::ViewTransform* record) override;
    void GetVisibleLayoutRect(Lumaret::Rect* rect) override;
    int32_t GetImage(Lumaret::Image** image) override;
    void InvalidateRects(const Lumaret::Rect* first, const Lumaret::Rect* last) override;
    // -- the surface a display renders into: the visible layout rectangle, nothing else of it --
    int32_t GetVisibleArea(Lumaret::Box* area) override;
    bool NeedsFullRedraw(int32_t, int32_t) override { return false; }
    void RevealRect(const Lumaret::Box&) override {}
    void PresentRects(const Lumaret::Box*, const Lumaret::Box*) override {}
    // -- timers --
    Lumaret::HostToken StartRepeatingTimer(Lumaret::TimerCallback callback, void* context,
                                           int32_t period) override;
    void StopRepeatingTimer(Lumaret::HostToken token) override;
    Lumaret::HostToken StartOneShotTimer(Lumaret::TimerCallback callback, void* context,
                                         int32_t delay) override;
    void CancelOneShotTimer(Lumaret::HostToken token) override;

    // -- driving, on the calling thread --
    // Holds exactly these modifier keys (16 Shift, 17 Ctrl, 18 Alt, or any other code).
    void HoldKeys(std::set<int32_t> keys);
    // Fires every live pointer handler of the code; false when none is registered.
    bool Pointer(int32_t eventCode, const Lumaret::PointerEvent& event);
    bool Pointer(int32_t eventCode, double x, double y);
    // Fires the key filter and then the live key-down handlers of the key; false when none ran.
    bool KeyDown(int32_t virtualKey);
    bool KeyUp(int32_t virtualKey);
    bool Type(const std::u16string& text);
    bool Type(const char16_t* text, int32_t length);
    // Fires a live timer once (a one-shot one is spent); false for an unknown or spent token.
    bool FireTimer(Lumaret::HostToken token);

    // -- what the host saw --
    std::vector<Registration> Registrations() const;
    size_t LiveRegistrations() const;
    std::vector<uint32_t> AppliedCursors() const; // the code in force at each ApplyCursor
    std::vector<Lumaret::Rect> InvalidatedRects() const;
    size_t InvalidateCalls() const;
    std::map<Lumaret::HostToken, Timer> Timers() const;

    // -- script --
    // What GetHitTestTransform answers: fail answers -1 and writes nothing.
    void SetHitTestScale(double scaleX, double scaleY, bool fail = false);
    void SetViewTransform(const Lumaret::ViewTransform& transform);
    void SetVisibleLayoutRect(const Lumaret::Rect& rect);
    // The overlay GetImage hands out with one added reference (null: GetImage fails).
    void SetImage(Lumaret::Image* image);
    // StartOneShotTimer answers 0 while set.
    void RefuseOneShotTimers(bool refuse);
    // While set, StartOneShotTimer fires the new timer on the calling thread before it returns.
    void FireInsideStart(bool fire);
    // One-shot timers started (not refused) and cancelled so far.
    size_t OneShotStarts() const;
    std::vector<Lumaret::HostToken> CancelledOneShots() const;

private:
    Lumaret::HostToken Add(Registration::Kind kind, int32_t code, void* callback, void* context);
    void Remove(Lumaret::HostToken token, std::initializer_list<Registration::Kind> kinds);
    std::vector<Registration> Live(Registration::Kind kind, int32_t code) const;

    mutable std::mutex mutex_;
    Lumaret::HostToken next_ = 1;
    std::vector<Registration> registrations_;
    std::set<int32_t> held_;
    uint32_t cursor_ = 0;
    std::vector<uint32_t> applied_;
    Lumaret::HitTestTransform hitTest_;
    bool hitTestFails_ = false;
    Lumaret::ViewTransform view_;
    Lumaret::Rect visible_;
    Lumaret::Image* image_ = nullptr;
    std::vector<Lumaret::Rect> invalidated_;
    size_t invalidateCalls_ = 0;
    std::map<Lumaret::HostToken, Timer> timers_;
    bool refuseOneShot_ = false;
    bool fireInsideStart_ = false;
    size_t oneShotStarts_ = 0;
    std::vector<Lumaret::HostToken> cancelled_;
};

} // namespace tools_tests
