// The host information library Ivrane, its window services: the host's main window, placing and
// measuring dialogs, the host's colour picker, and drawing host pixel buffers into device contexts.
#pragma once

#include <cstdint>

#include "outside/gdi/Gdi.h"
#include "outside/host/Ivrane.h"
#include "outside/win32-ui/Dialogs.h"
#include "outside/win32-ui/Windows.h"

namespace host {

// The host's main window, a visible top-level window of 1024 x 768 pixels at the screen's top left,
// made on the first call (0 when it cannot be made); the same on every call.
win32::Hwnd GetMainWnd();
// Shows the module's dialog template `dialogId` modally over the host's frontmost window, its
// procedure given `value` with WM_INITDIALOG; answers what the procedure ends it with (-1 when the
// template is missing).
intptr_t zdmModalDialog(win32::HInstance module, int32_t dialogId, win32::DlgProc procedure,
                        win32::LParam value);

// Places the window centred across the main window (the primary work area when there is none) and
// a third of the free height down from its top, keeping its size.
void center_wnd_higher(win32::Hwnd window);

// The rectangle of the dialog's item `id` in the dialog's client coordinates; false with rect
// zeroed when the dialog has no such item (or rect is null).
bool GetDlgItemRect(win32::Hwnd dialog, int32_t id, win32::Rect* rect);

// The host's colour picker over the system's (the main window owns it, the host's 16 custom
// colours are kept from call to call). The picker starts at *current (0x00BBGGRR); a chosen colour
// is left in *chosen and the answer is 1; when the user cancels, *chosen becomes *current and the
// answer is 0. The title is the host's caption of the picker, which the system's picker here does
// not show. 0 for a null colour address.
int16_t mqColorPicker(const char* title, const uint32_t* current, uint32_t* chosen);

// Draws the part `bounds` of the buffer (picture rows from the top) into the dc's rectangle
// `target`, scaled to it. 0, or -1 for a null buffer or dc, empty rectangles or a failed draw.
int32_t vrpixToScreen(Vrpix* pixels, gdi::HDC dc, const Rect* bounds, const win32::Rect* target);

} // namespace host
