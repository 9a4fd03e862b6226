// Keyboard and mouse state of the user-interface stand-in: key states, the pointer's screen position,
// the button swap and the double-click time, all set by tests (there is no keyboard or mouse).
#pragma once

#include <cstddef>
#include <cstdint>

#include "outside/win32-ui/Windows.h"

namespace win32 {

// Virtual keys in use.
inline constexpr int32_t kVkLButton = 0x01;
inline constexpr int32_t kVkRButton = 0x02;
inline constexpr int32_t kVkReturn = 0x0D;
inline constexpr int32_t kVkShift = 0x10;
inline constexpr int32_t kVkControl = 0x11;
inline constexpr int32_t kVkMenu = 0x12; // Alt
inline constexpr int32_t kVkCapital = 0x14;
inline constexpr int32_t kVkSpace = 0x20;
inline constexpr int32_t kVkOem1 = 0xBA; // ';' on a US keyboard

// 0x8000 while the key is down, else 0 (keys 0 to 255; others 0). Any thread.
int16_t GetAsyncKeyState(int32_t key);
// 0x8000 bit while down (the value is then negative), bit 0 while toggled on. Any thread.
int16_t GetKeyState(int32_t key);
// Sets a key's state (buttons included); process-wide, for tests.
void SetKeyStateForTesting(int32_t key, bool down, bool toggled = false);
// Every key up and untoggled, the pointer at (0, 0), no swap, 500 ms double-click time.
void ResetInputForTesting();

// The pointer's position on the screen. Any thread.
bool GetCursorPos(Point* point);
bool SetCursorPos(int32_t x, int32_t y);

// A state of the pointer for loops that read it without messages: where it is on the screen and
// whether the left and right buttons are down.
struct PointerState {
    Point screen;
    bool left = false;
    bool right = false;
};
// Queues a state for the next GetCursorPos call: each call takes the oldest queued state, moves the
// pointer there and sets the two buttons (GetAsyncKeyState of kVkLButton and kVkRButton) before it
// answers; with none queued the pointer and buttons stay as they are. Process-wide, for tests;
// ResetInputForTesting empties the queue.
void QueuePointerState(const PointerState& state);
size_t QueuedPointerStates();

// Swaps the meaning of the left and right buttons (SM_SWAPBUTTON then answers 1); answers whether they
// were swapped before.
bool SwapMouseButton(bool swap);
// The swap in force (what GetSystemMetrics(SM_SWAPBUTTON) answers).
bool MouseButtonsSwapped();
// Milliseconds between the clicks of a double click (500 unless set).
uint32_t GetDoubleClickTime();
bool SetDoubleClickTime(uint32_t milliseconds);

} // namespace win32
