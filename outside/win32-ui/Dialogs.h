// Modal dialogs of the user-interface stand-in over its windows: a dialog made from a template in
// memory (its items are child windows of the system control classes), run in a message loop on the
// calling thread until EndDialog, and a script of button presses that tests fill, answered as the
// user would once the dialog shows what the script waits for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "outside/win32-ui/Windows.h"

namespace win32 {

// Dialog styles: a modal frame; a font named in the template.
inline constexpr uint32_t kDsModalFrame = 0x80;
inline constexpr uint32_t kDsSetFont = 0x40;

// One item of a dialog: a control class, its text, identifier (-1: none), style (kWsChild and
// kWsVisible are added) and place in dialog units.
struct DialogItem {
    const char* className = nullptr;
    const char* text = nullptr;
    int32_t id = -1;
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
};

// A dialog: caption, style, size in dialog units and its items.
struct DialogTemplate {
    const char* caption = nullptr;
    uint32_t style = 0;
    int16_t cx = 0, cy = 0;
    const DialogItem* items = nullptr;
    size_t itemCount = 0;
};

// The default button's identifier: DM_GETDEFID answers it in the low word with kDcHasDefId in the
// high word (1, IDOK, until DM_SETDEFID sets another); Enter in the dialog presses it.
inline constexpr uint32_t kDmGetDefId = kWmUser;
inline constexpr uint32_t kDmSetDefId = kWmUser + 1;
inline constexpr uint32_t kDcHasDefId = 0x534B;
// The dialog's message-result slot (window data index): a private message (kWmUser and above) that
// the dialog procedure handled answers the value stored there, not the procedure's answer.
inline constexpr int32_t kDwlpMsgResult = 0;

// A dialog procedure: answers nonzero when it handled the message.
using DlgProc = intptr_t (*)(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam);

// A dialog template resource read into the form the dialogs are made from, with the texts and items
// it points at.
struct ParsedDialogTemplate {
    DialogTemplate dialog;
    std::deque<std::string> texts; // stable addresses for the items' class names and captions
    std::vector<DialogItem> items;
};
// Reads the binary template of a dialog resource of size bytes: style, extended style, item count,
// place and size, the menu, class and caption fields, the font (with DS_SETFONT), then each item on a
// 4-byte boundary. False for null bytes or a template cut short.
bool ParseDialogTemplate(const void* bytes, size_t size, ParsedDialogTemplate& parsed);

// The dialog base units: the vertical unit in the high word, the horizontal one in the low word
// (6 × 13 pixels unless a test set others).
int32_t GetDialogBaseUnits();
// Sets the base units (values of 0 or less restore 6 × 13). Process-wide; for tests.
void SetDialogBaseUnitsForTesting(int32_t x, int32_t y);
// Dialog units to pixels with the base units: x × horizontal ÷ 4, y × vertical ÷ 8.
bool MapDialogRect(Hwnd dialog, Rect* rect);

// Makes the dialog (centred over the owner's rectangle, or the primary work area without an owner; a
// template with kWsChild makes a child of the owner at its client origin),
// sends WM_INITDIALOG with init to procedure and runs the modal loop on the calling thread until
// EndDialog; then destroys the dialog and answers EndDialog's result. -1 for a null template or
// procedure, or when the dialog cannot be made.
intptr_t DialogBoxIndirectParamA(HInstance instance, const DialogTemplate* dialogTemplate, Hwnd owner,
                                 DlgProc procedure, LParam init);
// The same from the instance's dialog template resource (type 5): the binary template's style, size,
// caption and items (controls of the system classes by their ordinals, others by class name; the font
// and the items' creation data are not used). -1 when the template is missing or short.
intptr_t DialogBoxParamA(HInstance instance, const char* templateName, Hwnd owner, DlgProc procedure,
                         LParam init);
// A modeless dialog: made as DialogBoxIndirectParamA makes one (WM_INITDIALOG sent), then left to
// the caller's message loop; it ends with DestroyWindow. 0 for a null template or procedure, or when
// the dialog cannot be made.
Hwnd CreateDialogIndirectParamA(HInstance instance, const DialogTemplate* dialogTemplate, Hwnd owner,
                                DlgProc procedure, LParam init);

// The same from the instance's dialog template resource, read as DialogBoxParamA reads it.
Hwnd CreateDialogParamA(HInstance instance, const char* templateName, Hwnd owner, DlgProc procedure,
                        LParam init);

// Ends a modal dialog with result; any thread may call it (the loop ends at its next round). False
// for a window that is no running dialog.
bool EndDialog(Hwnd dialog, intptr_t result);

// ---- Script, for tests.

// Queues a press of control id on the next running dialog that has it, made by its loop once the
// control's text equals whenText (empty: at once). Presses are made in order.
void QueueDialogClick(int32_t id, const std::string& whenText = "");
// Queues typing text into control id (an edit) of the next running dialog that has it, in order with
// the presses: the edit's text becomes as much of text as its limit (EM_LIMITTEXT, bytes) takes,
// whole characters of the process's code page only; the dialog is then sent WM_COMMAND with kEnChange
// from the edit.
void QueueDialogTyping(int32_t id, const std::string& text);
// Queues a step of the test, in order with the presses: the loop of the most recent running dialog
// runs it on the dialog's thread when it finds no message; a step answering false is run again
// at the next idle round (it waits for something), true goes on with the script.
void QueueDialogStep(std::function<bool(Hwnd dialog)> step);
// Enter in the dialog, as the dialog manager handles it: WM_COMMAND with the default button's
// identifier (and the button's window, 0 when the dialog has none of that identifier).
void PressDialogEnter(Hwnd dialog);
// The dialogs running now, most recent last; 0 when none.
Hwnd RunningDialog();
// Empties the script.
void ResetDialogScript();

} // namespace win32
