// The headless host of the tool and adornment tests.
#include "title/editing/tools/tests/FakeHost.h"

#include "title/layout/ImageInterfaces.h"

namespace tools_tests {

using Lumaret::HostToken;

// Tokens come from the counter the timers use too. It starts at 1, so no token is 0 and no two
// registrations or timers share one.
HostToken FakeHost::Add(Registration::Kind kind, int32_t code, void* callback, void* context) {
    std::lock_guard lock(mutex_);
    HostToken token = next_++;
    registrations_.push_back({kind, code, token, callback, context, true});
    return token;
}

// Marks the entry as dead instead of erasing it, so Registrations still shows everything that was
// ever registered. The kinds must match as well: a pointer handler's token passed to
// UnregisterTextHandler changes nothing, and neither does an unknown token.
void FakeHost::Remove(HostToken token, std::initializer_list<Registration::Kind> kinds) {
    std::lock_guard lock(mutex_);
    for (Registration& r : registrations_)
        for (Registration::Kind kind : kinds)
            if (r.token == token && r.kind == kind) r.live = false;
}

// Hands out copies, so the callers can run the handlers after the lock is released and a handler
// may register or unregister meanwhile. Such changes count from the next event on; the round under
// way keeps its list.
std::vector<FakeHost::Registration> FakeHost::Live(Registration::Kind kind, int32_t code) const {
    std::lock_guard lock(mutex_);
    std::vector<Registration> out;
    for (const Registration& r : registrations_)
        if (r.live && r.kind == kind && r.code == code) out.push_back(r);
    return out;
}

HostToken FakeHost::RegisterPointerHandler(Lumaret::PointerHandlerCallback callback, void* context,
                                           int32_t eventCode) {
    // The function is kept as a plain address. The kind stored with it tells which type it must be
    // cast back to before the call, as Pointer, KeyDown, KeyUp and Type do.
    return Add(Registration::kPointer, eventCode, reinterpret_cast<void*>(callback), context);
}
void FakeHost::UnregisterPointerHandler(HostToken token) {
    Remove(token, {Registration::kPointer});
}

HostToken FakeHost::RegisterKeyFilter(Lumaret::KeyHandlerCallback callback, void* context) {
    // The filter is not tied to a key, so it is stored under code 0, and KeyDown has to look it up
    // with that same code.
    return Add(Registration::kKeyFilter, 0, reinterpret_cast<void*>(callback), context);
}
HostToken FakeHost::RegisterKeyDown(Lumaret::KeyHandlerCallback callback, int32_t virtualKey, void* context) {
    return Add(Registration::kKeyDown, virtualKey, reinterpret_cast<void*>(callback), context);
}
HostToken FakeHost::RegisterKeyUp(Lumaret::KeyHandlerCallback callback, int32_t virtualKey, void* context) {
    return Add(Registration::kKeyUp, virtualKey, reinterpret_cast<void*>(callback), context);
}
void FakeHost::UnregisterKeyHandler(HostToken token) {
    // Key handlers of all three kinds are given up through this one call, so each kind has to be
    // listed.
    Remove(token, {Registration::kKeyFilter, Registration::kKeyDown, Registration::kKeyUp});
}
bool FakeHost::IsKeyDown(int32_t virtualKey) {
    std::lock_guard lock(mutex_);
    // Answers only from HoldKeys; KeyDown and KeyUp fire handlers but don't change the held set.
    return held_.count(virtualKey) != 0;
}

HostToken FakeHost::RegisterTextHandler(Lumaret::TextHandlerCallback callback, void* context) {
    return Add(Registration::kText, 0, reinterpret_cast<void*>(callback), context);
}
void FakeHost::UnregisterTextHandler(HostToken token) {
    Remove(token, {Registration::kText});
}

void FakeHost::SetCursorCode(uint32_t code) {
    std::lock_guard lock(mutex_);
    cursor_ = code;
}
void FakeHost::ApplyCursor() {
    std::lock_guard lock(mutex_);
    // Only an apply leaves a record: a code that is set and then replaced before the apply is
    // never seen, and applying the same code twice gives two entries.
    applied_.push_back(cursor_);
}

int32_t FakeHost::GetHitTestTransform(Lumaret::HitTestTransform* record) {
    std::lock_guard lock(mutex_);
    // Leaves before the record is written, so on failure the caller's values stay as they were.
    if (hitTestFails_) return -1;
    *record = hitTest_;
    return 0;
}
void FakeHost::GetViewTransform(Lumaret::ViewTransform* record) {
    std::lock_guard lock(mutex_);
    *record = view_;
}
void FakeHost::GetVisibleLayoutRect(Lumaret::Rect* rect) {
    std::lock_guard lock(mutex_);
    *rect = visible_;
}
int32_t FakeHost::GetVisibleArea(Lumaret::Box* area) {
    if (area == nullptr) return -1;
    std::lock_guard lock(mutex_);
    *area = visible_;
    return 0;
}
int32_t FakeHost::GetImage(Lumaret::Image** image) {
    std::lock_guard lock(mutex_);
    if (image_ == nullptr) return -1;
    // The caller gets its own reference and has to release it.
    image_->AddRef();
    *image = image_;
    return 0;
}
void FakeHost::InvalidateRects(const Lumaret::Rect* first, const Lumaret::Rect* last) {
    std::lock_guard lock(mutex_);
    // Counts the call even when the range is empty, so InvalidateCalls can rise while
    // InvalidatedRects stays the same.
    ++invalidateCalls_;
    for (; first != last; ++first) invalidated_.push_back(*first);
}

// No clock runs behind the timers: the period is only recorded, and the callback runs when a test
// calls FireTimer.
HostToken FakeHost::StartRepeatingTimer(Lumaret::TimerCallback callback, void* context, int32_t period) {
    std::lock_guard lock(mutex_);
    HostToken token = next_++;
    timers_[token] = {callback, context, period, true, true};
    return token;
}
void FakeHost::StopRepeatingTimer(HostToken token) {
    std::lock_guard lock(mutex_);
    auto it = timers_.find(token);
    // A one-shot timer's token is ignored here, just as CancelOneShotTimer leaves repeating timers
    // running.
    if (it != timers_.end() && it->second.repeating) it->second.live = false;
}
// The lock covers only the inner block. FireTimer takes the same mutex, which is not recursive,
// and the callback may call the host again, so firing under the lock would deadlock.
HostToken FakeHost::StartOneShotTimer(Lumaret::TimerCallback callback, void* context, int32_t delay) {
    HostToken token = 0;
    bool fire = false;
    {
        std::lock_guard lock(mutex_);
        // A refused start uses up no token and is not counted in OneShotStarts.
        if (refuseOneShot_) return 0;
        token = next_++;
        timers_[token] = {callback, context, delay, false, true};
        ++oneShotStarts_;
        fire = fireInsideStart_;
    }
    // The callback runs before the caller has the token, and the token returned afterwards belongs
    // to a timer that is already spent.
    if (fire) FireTimer(token);
    return token;
}
void FakeHost::CancelOneShotTimer(HostToken token) {
    std::lock_guard lock(mutex_);
    // Noted before the lookup, so cancelling a spent or unknown token shows up in
    // CancelledOneShots too.
    cancelled_.push_back(token);
    auto it = timers_.find(token);
    if (it != timers_.end() && !it->second.repeating) it->second.live = false;
}

void FakeHost::HoldKeys(std::set<int32_t> keys) {
    std::lock_guard lock(mutex_);
    // Replaces the whole set; an empty one lets go of every key.
    held_ = std::move(keys);
}

bool FakeHost::Pointer(int32_t eventCode, const Lumaret::PointerEvent& event) {
    std::vector<Registration> handlers = Live(Registration::kPointer, eventCode);
    for (const Registration& r : handlers)
        reinterpret_cast<Lumaret::PointerHandlerCallback>(r.callback)(this, &event, r.context);
    return !handlers.empty();
}
bool FakeHost::Pointer(int32_t eventCode, double x, double y) {
    Lumaret::PointerEvent event;
    event.x = x;
    event.y = y;
    return Pointer(eventCode, event);
}

bool FakeHost::KeyDown(int32_t virtualKey) {
    std::vector<Registration> handlers = Live(Registration::kKeyFilter, 0);
    // Filters come first whatever the order of registration. Both lists are gathered before the
    // first handler runs, so a filter that unregisters a key handler doesn't stop it for this key
    // press.
    for (const Registration& r : Live(Registration::kKeyDown, virtualKey)) handlers.push_back(r);
    for (const Registration& r : handlers)
        reinterpret_cast<Lumaret::KeyHandlerCallback>(r.callback)(this, virtualKey, r.context);
    return !handlers.empty();
}
bool FakeHost::KeyUp(int32_t virtualKey) {
    // Key filters are not asked on release; they see only KeyDown.
    std::vector<Registration> handlers = Live(Registration::kKeyUp, virtualKey);
    for (const Registration& r : handlers)
        reinterpret_cast<Lumaret::KeyHandlerCallback>(r.callback)(this, virtualKey, r.context);
    return !handlers.empty();
}
bool FakeHost::Type(const char16_t* text, int32_t length) {
    std::vector<Registration> handlers = Live(Registration::kText, 0);
    for (const Registration& r : handlers)
        reinterpret_cast<Lumaret::TextHandlerCallback>(r.callback)(text, length, r.context);
    return !handlers.empty();
}
bool FakeHost::Type(const std::u16string& text) {
    // The length counts UTF-16 units, so a character outside the basic plane counts as two.
    return Type(text.data(), int32_t(text.size()));
}

bool FakeHost::FireTimer(HostToken token) {
    Timer timer;
    {
        std::lock_guard lock(mutex_);
        auto it = timers_.find(token);
        if (it == timers_.end() || !it->second.live) return false;
        timer = it->second;
        // Spent before the callback runs, so a callback that fires its own token again gets false
        // instead of recursing. A repeating timer stays live.
        if (!timer.repeating) it->second.live = false;
    }
    // Works on the copy with the lock released, so the callback can start or cancel timers on this
    // host.
    timer.callback(this, token, timer.context);
    return true;
}

std::vector<FakeHost::Registration> FakeHost::Registrations() const {
    std::lock_guard lock(mutex_);
    return registrations_;
}
size_t FakeHost::LiveRegistrations() const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const Registration& r : registrations_) n += r.live ? 1 : 0;
    return n;
}
std::vector<uint32_t> FakeHost::AppliedCursors() const {
    std::lock_guard lock(mutex_);
    return applied_;
}
std::vector<Lumaret::Rect> FakeHost::InvalidatedRects() const {
    std::lock_guard lock(mutex_);
    return invalidated_;
}
size_t FakeHost::InvalidateCalls() const {
    std::lock_guard lock(mutex_);
    return invalidateCalls_;
}
std::map<HostToken, FakeHost::Timer> FakeHost::Timers() const {
    std::lock_guard lock(mutex_);
    // Spent and stopped timers are included; their live flag tells them apart.
    return timers_;
}

void FakeHost::SetHitTestScale(double scaleX, double scaleY, bool fail) {
    std::lock_guard lock(mutex_);
    hitTest_ = {scaleX, scaleY};
    hitTestFails_ = fail;
}
void FakeHost::SetViewTransform(const Lumaret::ViewTransform& transform) {
    std::lock_guard lock(mutex_);
    view_ = transform;
}
void FakeHost::SetVisibleLayoutRect(const Lumaret::Rect& rect) {
    std::lock_guard lock(mutex_);
    visible_ = rect;
}
void FakeHost::SetImage(Lumaret::Image* image) {
    std::lock_guard lock(mutex_);
    // Kept without a reference of its own, so the image must outlive its use here or be replaced
    // with null first.
    image_ = image;
}
void FakeHost::FireInsideStart(bool fire) {
    std::lock_guard lock(mutex_);
    fireInsideStart_ = fire;
}
size_t FakeHost::OneShotStarts() const {
    std::lock_guard lock(mutex_);
    return oneShotStarts_;
}
std::vector<HostToken> FakeHost::CancelledOneShots() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}
void FakeHost::RefuseOneShotTimers(bool refuse) {
    std::lock_guard lock(mutex_);
    // Affects later starts only; one-shot timers already armed can still fire.
    refuseOneShot_ = refuse;
}

} // namespace tools_tests
