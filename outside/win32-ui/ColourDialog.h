// The colour-picker dialog of the user-interface stand-in: each call is recorded and answered from a
// queue that tests fill.
#pragma once

#include <cstdint>
#include <vector>

#include "outside/win32-ui/Windows.h"

namespace win32 {

// Dialog flags.
inline constexpr uint32_t kCcRgbInit = 0x00000001;
inline constexpr uint32_t kCcFullOpen = 0x00000002;
inline constexpr uint32_t kCcAnyColor = 0x00000100;

// The dialog record, in the platform's field order, holding the fields callers use. customColours
// points at 16 colours (0x00BBGGRR) that the dialog may change.
struct ChooseColour {
    uint32_t structSize = sizeof(ChooseColour);
    Hwnd owner = 0;
    HInstance instance = nullptr;
    uint32_t result = 0; // the initial colour with kCcRgbInit; the chosen one on return
    uint32_t* customColours = nullptr;
    uint32_t flags = 0;
    intptr_t customData = 0;
    void* hook = nullptr;
    const char* templateName = nullptr;
};

// Shows the picker modally; true when the user chose a colour (then in result), false on cancel.
// Here: the call is recorded (with a copy of the custom colours), then the oldest queued answer is
// applied; nothing queued counts as a cancel. False without custom colours. Thread-safe.
bool ChooseColorA(ChooseColour* record);

// ---- Script and record, for tests.

// Queues the next answer: a chosen colour, or a cancel.
void QueueColourChoice(uint32_t colour);
void QueueColourCancel();
struct ColourDialogCall {
    ChooseColour record;
    std::vector<uint32_t> customColours; // as they stood when the dialog opened
};
std::vector<ColourDialogCall> ColourDialogCalls();
void ResetColourDialogs();

} // namespace win32
