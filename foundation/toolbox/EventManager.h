// The Event Manager of the Toolbox over the Win32 message queue: the one pending event gTheEvent that
// the client's procedures fill, looking ahead into the queue for buttons and keys, and the keyboard
// and mouse state. Times are ticks of 1/60 second (TickCount, OSUtilities.h). Main thread only.
#pragma once

#include "foundation/toolbox/Types.h"

namespace win32 {
struct Msg;
}

// Fills the event from a peeked key message in place of the built-in key encoding.
typedef void (*MsgToEventConverter)(const win32::Msg* message, EventRecord* event);

// Copies gTheEvent whole into *event and clears gTheEvent's kind; a null event copied gets the cursor
// (global) and the modifiers. The mask is not applied. True when the event is not null.
ELVAST_C Boolean GetNextEvent(uint16_t mask, EventRecord* event);
ELVAST_C Boolean WaitNextEvent(uint16_t mask, EventRecord* event, uint32_t sleep, void* mouseRegion);
ELVAST_C Boolean GetOSEvent(uint16_t mask, EventRecord* event);
// Looks ahead without consuming: the pending event when its kind (1 to 8) is in the mask, else a
// mouse-down (mask bit 2), mouse-up (4), key-down (8) or key-up (16) that waits in the queue; key
// messages stay queued (Shift, Control and Alt ones are taken out and skipped). With the profile
// setting "RigorousMouseEvents" 0 any waiting button input counts as the asked button event. True
// when the event is not null.
ELVAST_C Boolean EventAvail(uint16_t mask, EventRecord* event);
ELVAST_C Boolean OSEventAvail(uint16_t mask, EventRecord* event);
// Stores the converter (null: the built-in encoding) and returns it.
ELVAST_C MsgToEventConverter InstallMsgToEventConverter(MsgToEventConverter converter);
// The double-click time in ticks.
ELVAST_C uint32_t _GetDblTime();
// The cursor in the current port's local coordinates; in hWndMain client coordinates.
ELVAST_C void GetMouse(Point* point);
ELVAST_C void GetGlobalMouse(Point* point);
// The left button, or the right one when the system's swap differs from G_useSecondButton.
ELVAST_C Boolean Button();
// Button and no button message (left or right, down, up or double click) waiting.
ELVAST_C Boolean StillDown();
// Four words, all zero but key codes 56 (Shift), 49 (Space), 58 (Alt), 55 (Control), 57 (Caps Lock
// on): code k sets word k / 32 at bit (k mod 8) + 8 x (3 - (k / 8 mod 4)).
ELVAST_C void GetKeys(uint32_t keys[4]);
// 0x0080 primary button (the right one when swapped), 0x0100 Control, 0x0200 Shift, 0x0400 Caps Lock
// on, 0x0800 Alt.
ELVAST_C uint16_t GetModifiersState();
ELVAST_C uint32_t GetCaretTime(); // 0
ELVAST_C void* GetEvQHdr();       // null

namespace elvast::toolbox {

// The message of a key message without a converter: key code in bits 8 and up, character in 0 to 7.
uint32_t KeyMessage(const win32::Msg& message);
// Reads "RigorousMouseEvents" again on next use; for tests.
void ResetEventSettingsForTesting();

} // namespace elvast::toolbox
