// What all managers of the Toolbox emulation share: the exported globals through which the client
// and the emulation meet, the links between a Toolbox window and its Win32 window, the emulation's
// five window classes, the stack of modal owner windows and the stub-reporting hooks. Main thread
// only (the thread that owns hWndMain).
#pragma once

#include "foundation/toolbox/Types.h"

#include "outside/gdi/Palettes.h"
#include "outside/win32-ui/Windows.h"

struct WindowRecord; // the Window Manager's record; its first part is a colour graphics port
typedef WindowRecord* WindowPtr;

// Set by the client before it calls any manager; the library never writes them.
ELVAST_C win32::Hwnd hWndMain;           // the main (frame) window; "global" coordinates are its client's
ELVAST_C win32::Hwnd hWndMDIClient;      // the MDI client window inside it
ELVAST_C win32::HInstance hExeInst;      // module of window creation and of the module file name
ELVAST_C win32::HInstance hResInst;      // module of the Win32 resources
ELVAST_C win32::HMenu hMenuMain;         // the main window's menu bar
ELVAST_C EventRecord gTheEvent;          // the pending Toolbox event, filled by the client's procedures
ELVAST_C WindowPtr gFrontWindow;         // head of the window list
ELVAST_C WindowPtr gDesktopWindow;       // the record standing for the whole main window
ELVAST_C uint32_t gMenuSelect;           // pending menu choice: menu ID high, item low
ELVAST_C Boolean gTrackingPopup;         // 1 while a pop-up menu's commands are pumped
ELVAST_C Boolean gWinNT3;                // the client runs on NT 3.x: no extended menu-item calls
ELVAST_C int16_t gbits_per_pixel;        // bits per pixel of the screen
ELVAST_C gdi::HPALETTE gworld_palette;   // the emulation's standard palette
ELVAST_C gdi::HPALETTE gcurrent_palette; // the palette last asserted on the display
ELVAST_C Boolean insideSetFocus;         // 1 while the library itself moves the keyboard focus
ELVAST_C Boolean G_useSecondButton;      // the secondary mouse button counts as the button
ELVAST_C Boolean gCreate_DIB_B;          // 1-bit offscreen bitmaps are made as DIB sections
// Offsets of the slot each emulation class adds behind its system class's window-extra bytes. The
// slot holds a pointer, so it is 8 bytes here (4 on the 32-bit platform).
ELVAST_C int32_t JM_BUTTON_EXTRA_OFFSET;
ELVAST_C int32_t JM_COMBOBOX_EXTRA_OFFSET;
ELVAST_C int32_t JM_EDIT_EXTRA_OFFSET;
ELVAST_C int32_t JM_STATIC_EXTRA_OFFSET;
ELVAST_C int32_t JM_SCROLLBAR_EXTRA_OFFSET;

// The window pointer kept in the Win32 window's property "Jostrum WindowPtr" (null when none).
ELVAST_C WindowPtr GetHwndMacWindowPtr(win32::Hwnd window);
ELVAST_C Boolean SetHwndMacWindowPtr(win32::Hwnd window, WindowPtr windowPtr);
// GetMacWindowPtrHwnd and IsValidWindowPtr, which read the window's port, are declared with the ports
// (Ports.h).
// The client dialog manager's reference in property "Tondrel ZDM DlgRef"; only stored and returned.
ELVAST_C void* GetHwndZdmDlgRef(win32::Hwnd window);
ELVAST_C void SetHwndZdmDlgRef(win32::Hwnd window, void* reference);
// The address unchanged: ports and windows share one record, and addresses need no stripping. One
// body serves all three names.
ELVAST_C void* StripAddress(void* address);
ELVAST_C WindowPtr GetWindowFromPort(void* port);
ELVAST_C void* NewIOCompletionUPP(void* procedure);

// Registers "JM_ComboBox", "JM_Edit", "JM_Static", "JM_Button" and "JM_ScrollBar" over the system
// classes (in that order, instance hExeInst) and answers the last atom. When a registration fails
// the later ones are still tried and the answer is 0; the process goes on (windows of a missing
// class then fail to be made).
ELVAST_C uint16_t RegisterEMULClasses();
// The class of button-type controls (default "JM_Button"): at most 63 characters are kept.
ELVAST_C void SetButtonClass(const char* className);

// The top of the modal owner stack while it is still a window, else hWndMain (also when empty).
ELVAST_C win32::Hwnd EMUL_GetModalOwner();
// Pushes the window below depth 32 and answers the new depth; on a full stack the window is dropped
// and 32 answered.
ELVAST_C int32_t EMUL_PushModalHwnd(win32::Hwnd window);
// The top window, taken off; 0 when the stack is empty.
ELVAST_C win32::Hwnd EMUL_PopModalHwnd();

// Stub reporting hooks: they do nothing in this library (a stub's only effect is its fixed result);
// only a test's observer (SetStubObserver) sees what StubError is told. The last three share the
// do-nothing body of the stub table (Stubs.def).
ELVAST_C void StubError(const char* module, const char* call);
ELVAST_C void PartialStubError(const char* module, const char* call);
ELVAST_C void vSetStubBracket(int32_t bracket);
ELVAST_C void vDeleteStubErrors();

namespace elvast::toolbox {

// The class name SetButtonClass chose.
const char* ButtonClassName();
// The modal stack's depth (0 empty).
int32_t ModalDepth();
// Removes the window pointer property "Jostrum WindowPtr" from the Win32 window.
void ClearHwndMacWindowPtr(win32::Hwnd window);
// What the emulation's controls tell their parent about the focus: for WM_SETFOCUS a WM_NOTIFY with
// the window as sender and NM_SETFOCUS; for WM_KILLFOCUS (wParam: the window receiving the focus)
// NM_KILLFOCUS when that window has the same parent. Other messages: nothing.
void NotifyFocusChange(win32::Hwnd window, uint32_t message, win32::WParam wParam);

// A stub's report: its module and Toolbox name, and a note (null for none). StubError reports with
// no note. Reports go nowhere but to the observer a test installs (null: none, the default).
using StubObserver = void (*)(const char* module, const char* call, const char* note);
void SetStubObserver(StubObserver observer);
void ReportStub(const char* module, const char* call, const char* note);

} // namespace elvast::toolbox
