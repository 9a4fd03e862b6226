// Keyboard and mouse state of the user-interface stand-in, under one lock.
#include "outside/win32-ui/Input.h"

#include <array>
#include <deque>
#include <mutex>

namespace win32 {
namespace {

// Holds one process-wide picture of keys, pointer and mouse settings, which setters change and
// getters read under a single lock. Pointer states can also be queued; GetCursorPos takes one per
// call and applies it to the pointer and both buttons. A polling loop should therefore read the
// position first and the buttons after it, so that both come from the same state.
struct InputState {
    std::mutex lock;
    std::array<bool, 256> down{};
    std::array<bool, 256> toggled{};
    Point cursor;
    bool swapped = false;
    uint32_t doubleClickTime = 500;
    std::deque<PointerState> pointerScript; // taken one per GetCursorPos
};

InputState& Input() {
    static InputState state;
    return state;
}

// Guards the 256-entry arrays; callers must check it before casting the key to an index.
bool KnownKey(int32_t key) {
    return key >= 0 && key < 256;
}

} // namespace

int16_t GetAsyncKeyState(int32_t key) {
    InputState& s = Input();
    std::lock_guard guard(s.lock);
    return KnownKey(key) && s.down[static_cast<size_t>(key)] ? static_cast<int16_t>(0x8000) : 0;
}

int16_t GetKeyState(int32_t key) {
    InputState& s = Input();
    std::lock_guard guard(s.lock);
    if (!KnownKey(key)) return 0;
    const size_t k = static_cast<size_t>(key);
    // A key both down and toggled gives 0x8001, which is -32767 as a signed 16-bit value, so
    // testing for a negative result finds a key that is down.
    return static_cast<int16_t>((s.down[k] ? 0x8000 : 0) | (s.toggled[k] ? 1 : 0));
}

void SetKeyStateForTesting(int32_t key, bool down, bool toggled) {
    InputState& s = Input();
    std::lock_guard guard(s.lock);
    if (!KnownKey(key)) return;
    s.down[static_cast<size_t>(key)] = down;
    s.toggled[static_cast<size_t>(key)] = toggled;
}

void ResetInputForTesting() {
    InputState& s = Input();
    std::lock_guard guard(s.lock);
    s.down.fill(false);
    s.toggled.fill(false);
    s.cursor = Point{};
    s.swapped = false;
    s.doubleClickTime = 500;
    s.pointerScript.clear();
}

bool GetCursorPos(Point* point) {
    // Returns before the queue is touched, so a null call uses up no scripted state.
    if (point == nullptr) return false;
    InputState& s = Input();
    std::lock_guard guard(s.lock);
    if (!s.pointerScript.empty()) {
        const PointerState next = s.pointerScript.front();
        s.pointerScript.pop_front();
        s.cursor = next.screen;
        // Only the down flags change; the buttons' toggled flags keep what SetKeyStateForTesting
        // gave them.
        s.down[kVkLButton] = next.left;
        s.down[kVkRButton] = next.right;
    }
    *point = s.cursor;
    return true;
}

void QueuePointerState(const PointerState& state) {
    InputState& s = Input();
    std::lock_guard guard(s.lock);
    s.pointerScript.push_back(state);
}

size_t QueuedPointerStates() {
    InputState& s = Input();
    std::lock_guard guard(s.lock);
    return s.pointerScript.size();
}

bool SetCursorPos(int32_t x, int32_t y) {
    InputState& s = Input();
    std::lock_guard guard(s.lock);
    // Leaves the queue alone, so a state still waiting there replaces this position at the next
    // GetCursorPos.
    s.cursor = Point{x, y};
    return true;
}

bool SwapMouseButton(bool swap) {
    InputState& s = Input();
    std::lock_guard guard(s.lock);
    const bool before = s.swapped;
    s.swapped = swap;
    return before;
}

bool MouseButtonsSwapped() {
    InputState& s = Input();
    std::lock_guard guard(s.lock);
    return s.swapped;
}

uint32_t GetDoubleClickTime() {
    InputState& s = Input();
    std::lock_guard guard(s.lock);
    return s.doubleClickTime;
}

bool SetDoubleClickTime(uint32_t milliseconds) {
    InputState& s = Input();
    std::lock_guard guard(s.lock);
    // Zero restores the 500 ms default instead of being stored.
    s.doubleClickTime = milliseconds != 0 ? milliseconds : 500;
    return true;
}

} // namespace win32
