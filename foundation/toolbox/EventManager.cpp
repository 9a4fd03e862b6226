// The Event Manager over the calling thread's Win32 queue and the system's asynchronous key state.
#include "foundation/toolbox/EventManager.h"

#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/OSUtilities.h"
#include "foundation/toolbox/Ports.h"
#include "foundation/toolbox/Profile.h"

#include "outside/win32-ui/Input.h"
#include "outside/win32-ui/Monitors.h"
#include "outside/win32-ui/Windows.h"

#include <cctype>
#include <cstring>

namespace {

// Two ways of reading events meet here. Taking one copies gTheEvent and marks it empty, while
// looking ahead leaves gTheEvent as it is and falls back to peeking at the thread's message queue.
// Key messages found there become event codes through KeyMessage, unless an installed converter
// takes over. Mouse and modifier state is polled directly from the system, so it can be newer than
// the messages still waiting.
MsgToEventConverter g_converter = nullptr;
int32_t g_rigorousMouse = -1; // "RigorousMouseEvents", read on first use

// The top bit of the asynchronous state means the key is down now; the low bit is ignored.
bool Down(int32_t key) {
    return (win32::GetAsyncKeyState(key) & 0x8000) != 0;
}

// A negative value marks the setting as unread, so the profile is consulted on the first call and
// the answer kept.
bool Rigorous() {
    if (g_rigorousMouse < 0) g_rigorousMouse = EMUL_GetRequiredProfileInt("RigorousMouseEvents", 1);
    return g_rigorousMouse != 0;
}

// Whether a mouse-down (or mouse-up) message waits, client or frame, left or right.
bool MouseProbe(bool down) {
    // With the setting at 0 the queue status alone counts as proof, so a caller asking for both
    // kinds gets mouse-down, which is tested first.
    if (!Rigorous()) return true;
    const uint32_t messages[] = {down ? win32::kWmLButtonDown : win32::kWmLButtonUp,
                                 down ? win32::kWmNcLButtonDown : win32::kWmNcLButtonUp,
                                 down ? win32::kWmRButtonDown : win32::kWmRButtonUp,
                                 down ? win32::kWmNcRButtonDown : win32::kWmNcRButtonUp};
    for (uint32_t m : messages) {
        win32::Msg peeked;
        if (win32::PeekMessageA(&peeked, 0, m, m, win32::kPmNoRemove)) return true;
    }
    return false;
}

bool IsScanKey(uint32_t scan) {
    switch (scan) {
    case 0x0C:
    case 0x0D:
    case 0x1A:
    case 0x1B:
    case 0x27:
    case 0x28:
    case 0x29:
    case 0x2B:
    case 0x33:
    case 0x34:
    case 0x35:
    case 0x37:
        return true;
    default:
        return scan >= 0x47 && scan <= 0x53;
    }
}

// Peeks without consuming: a pending gTheEvent wins if its bit is in the mask (what 3 needs mask
// bit 8), otherwise the queue is examined. When nothing fits, what stays 0 but modifiers and time
// are filled in.
void FillEventAvail(uint16_t mask, EventRecord* event) {
    std::memset(event, 0, sizeof *event);
    if (gTheEvent.what >= 1 && gTheEvent.what <= 8 && (mask & (1u << gTheEvent.what)) != 0) {
        *event = gTheEvent;
        return;
    }
    event->modifiers = GetModifiersState();
    event->when = TickCount();
    if (mask == 0) return;
    for (;;) {
        const uint32_t status = win32::GetQueueStatus(win32::kQsKey | win32::kQsMouseButton);
        // The high half holds the kinds in the queue now, the low half those added since the last
        // status call. A set bit may be out of date, so the peeks below still have to find a
        // message.
        const uint32_t waiting = (status | status >> 16) & 0xFFFF;
        if (waiting == 0) return;
        if ((waiting & win32::kQsMouseButton) != 0) {
            if ((mask & 2) != 0 && MouseProbe(true)) {
                event->what = 1;
                return;
            }
            if ((mask & 4) != 0 && MouseProbe(false)) {
                event->what = 2;
                return;
            }
        }
        if ((mask & 24) == 0 || (waiting & win32::kQsKey) == 0) return;
        // The mask narrows the peek range: 8 alone gives key-down only, 16 alone key-up only, and
        // 24 runs from key-down to key-up.
        const uint32_t first = (mask & 8) != 0 ? win32::kWmKeyDown : win32::kWmKeyUp;
        const uint32_t last = (mask & 16) != 0 ? win32::kWmKeyUp : win32::kWmKeyDown;
        win32::Msg key;
        if (!win32::PeekMessageA(&key, 0, first, last, win32::kPmNoRemove)) return;
        // Shift, Control and Alt make no events of their own. They are removed from the queue, or
        // the next pass would find the same message again and never reach the key behind it.
        if (key.wParam == win32::kVkShift || key.wParam == win32::kVkControl ||
            key.wParam == win32::kVkMenu) {
            win32::PeekMessageA(&key, 0, first, last, win32::kPmRemove);
            continue;
        }
        // The converter gets the event with modifiers and time already set, and its result stands
        // as it is. The key message stays queued.
        if (g_converter != nullptr) {
            g_converter(&key, event);
            return;
        }
        event->what = key.message == win32::kWmKeyUp ? 4 : 3;
        // Milliseconds to sixtieths of a second: 1000 becomes 60. The 64-bit product keeps large
        // message times from overflowing.
        event->when = static_cast<uint32_t>(uint64_t{key.time} * 6 / 100);
        event->message = elvast::toolbox::KeyMessage(key);
        return;
    }
}

} // namespace

// Scan-coded keys give the scan code times 256, so keypad 7 (scan 0x47) gives 0x4700, while Home,
// the extended key with the same scan code, gives its virtual key 0x24. Other keys give their
// virtual key code through toupper.
uint32_t elvast::toolbox::KeyMessage(const win32::Msg& message) {
    const uint32_t key = static_cast<uint32_t>(message.wParam);
    const uint32_t scan = static_cast<uint32_t>(message.lParam >> 16) & 0xFF;
    const bool extended = ((message.lParam >> 24) & 1) != 0;
    // Tested before the scan code, so this key gives 0x2700 wherever the keyboard layout puts it.
    if (key == win32::kVkOem1) return 0x2700;
    if (IsScanKey(scan)) return extended ? key : scan * 256;
    // The extended bit tells the keypad Enter from the main Return key.
    if (key == win32::kVkReturn) return extended ? 0x11C01 : 0x1C00;
    return static_cast<uint32_t>(std::toupper(static_cast<unsigned char>(key)));
}

void elvast::toolbox::ResetEventSettingsForTesting() {
    g_rigorousMouse = -1;
    g_converter = nullptr;
}

// Takes the pending event whatever its kind, as the mask is unused, and never reads the Win32
// queue. Clearing what afterwards stops the same event from being delivered twice.
ELVAST_C Boolean GetNextEvent(uint16_t, EventRecord* event) {
    if (event == nullptr) return 0;
    *event = gTheEvent;
    gTheEvent.what = 0;
    if (event->what == 0) {
        GetGlobalMouse(&event->where);
        event->modifiers = GetModifiersState();
    }
    return event->what != 0;
}

// Returns at once; the wait time and the last argument are unused.
ELVAST_C Boolean WaitNextEvent(uint16_t mask, EventRecord* event, uint32_t, void*) {
    return GetNextEvent(mask, event);
}

ELVAST_C Boolean GetOSEvent(uint16_t mask, EventRecord* event) {
    return GetNextEvent(mask, event);
}

ELVAST_C Boolean EventAvail(uint16_t mask, EventRecord* event) {
    if (event == nullptr) return 0;
    FillEventAvail(mask, event);
    return event->what != 0;
}

ELVAST_C Boolean OSEventAvail(uint16_t mask, EventRecord* event) {
    return EventAvail(mask, event);
}

// Returns the converter just installed, not the previous one. Null brings back the built-in key
// translation.
ELVAST_C MsgToEventConverter InstallMsgToEventConverter(MsgToEventConverter converter) {
    g_converter = converter;
    return converter;
}

ELVAST_C uint32_t _GetDblTime() {
    return static_cast<uint32_t>(uint64_t{win32::GetDoubleClickTime()} * 6 / 100);
}

ELVAST_C void GetGlobalMouse(Point* point) {
    if (point == nullptr) return;
    win32::Point at;
    win32::GetCursorPos(&at);
    // Global coordinates here are relative to hWndMain's client area, not to the screen.
    win32::ScreenToClient(hWndMain, &at);
    point->h = static_cast<int16_t>(at.x);
    point->v = static_cast<int16_t>(at.y);
}

ELVAST_C void GetMouse(Point* point) {
    GetGlobalMouse(point);
    GlobalToLocal(point);
}

ELVAST_C Boolean Button() {
    const bool swapped = win32::GetSystemMetrics(win32::kSmSwapButton) != 0;
    // The asynchronous state reports physical buttons, so swapping has to be undone here. Without
    // G_useSecondButton this reads the left button normally and the right one when swapped; with
    // it, the reverse.
    return Down(swapped == (G_useSecondButton != 0) ? win32::kVkLButton : win32::kVkRButton) ? 1 : 0;
}

ELVAST_C Boolean StillDown() {
    if (!Button()) return 0;
    win32::Msg waiting;
    // A waiting button message means the button changed since the press, so a quick release and
    // new press between two calls still ends the hold.
    return win32::PeekMessageA(&waiting, 0, win32::kWmLButtonDown, win32::kWmRButtonDblClk,
                               win32::kPmNoRemove)
               ? 0
               : 1;
}

ELVAST_C void GetKeys(uint32_t keys[4]) {
    if (keys == nullptr) return;
    std::memset(keys, 0, 4 * sizeof(uint32_t));
    const struct {
        int32_t code;
        bool set;
    } rows[] = {{56, Down(win32::kVkShift)},
                {49, Down(win32::kVkSpace)},
                {58, Down(win32::kVkMenu)},
                {55, Down(win32::kVkControl)},
                {57, (win32::GetKeyState(win32::kVkCapital) & 1) != 0}};
    // Bytes fill each word from the top down: code 49 is bit 1 of byte 6, which lands in keys[1]
    // as 0x200.
    for (const auto& row : rows)
        if (row.set) keys[row.code / 32] |= 1u << ((row.code % 8) + 8 * (3 - (row.code / 8) % 4));
}

ELVAST_C uint16_t GetModifiersState() {
    const bool swapped = win32::GetSystemMetrics(win32::kSmSwapButton) != 0;
    uint16_t state = 0;
    if (Down(swapped ? win32::kVkRButton : win32::kVkLButton)) state |= 0x0080;
    if (Down(win32::kVkControl)) state |= 0x0100;
    if (Down(win32::kVkShift)) state |= 0x0200;
    // Caps Lock counts by its toggle state, the low bit, not by whether the key is held.
    if ((win32::GetKeyState(win32::kVkCapital) & 1) != 0) state |= 0x0400;
    if (Down(win32::kVkMenu)) state |= 0x0800;
    return state;
}

ELVAST_C uint32_t GetCaretTime() {
    return 0;
}

ELVAST_C void* GetEvQHdr() {
    return nullptr;
}
