// Windows of the user-interface stand-in: window classes, windows with their procedures, sent and
// posted messages and painting, all without a screen. A window's paint draws into a memory device
// context of the window's client size; the foreground and top-window queries still answer none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "outside/gdi/Gdi.h"
#include "outside/win32/Cursor.h"

namespace gdi {
struct RegionObject;
using HRGN = RegionObject*; // outside/gdi/Regions.h
} // namespace gdi

namespace win32 {

// A window handle, 32 bits as on the platform; 0 is no window.
using Hwnd = uint32_t;
// Message parameters and results, pointer-sized as on the 64-bit platform.
using WParam = uint64_t;
using LParam = int64_t;
using LResult = int64_t;
// A window procedure.
using WndProc = LResult (*)(Hwnd window, uint32_t message, WParam wParam, LParam lParam);
// An instance (module) handle; null is the process's own.
using HInstance = void*;
// Icons, brushes and menus are opaque handles; 0 is none (cursors: outside/win32/Cursor.h).
using HIcon = uintptr_t;
using HBrush = uintptr_t;
using HMenu = uintptr_t;

// Messages in use.
inline constexpr uint32_t kWmCreate = 0x0001;
inline constexpr uint32_t kWmDestroy = 0x0002;
inline constexpr uint32_t kWmMove = 0x0003;
inline constexpr uint32_t kWmSetFocus = 0x0007;
inline constexpr uint32_t kWmKillFocus = 0x0008;
// WM_ACTIVATE: the low word of wParam is kWaInactive when the window is deactivated.
inline constexpr uint32_t kWmActivate = 0x0006;
inline constexpr uint32_t kWaInactive = 0;
// WM_PRINTCLIENT: wParam the dc to draw the client area into.
inline constexpr uint32_t kWmPrintClient = 0x0318;
inline constexpr uint32_t kWmSetText = 0x000C;       // lParam: the text
inline constexpr uint32_t kWmGetText = 0x000D;       // wParam: buffer size, lParam: the buffer
inline constexpr uint32_t kWmGetTextLength = 0x000E; // answers the text's length
inline constexpr uint32_t kWmPaint = 0x000F;
inline constexpr uint32_t kWmClose = 0x0010;
inline constexpr uint32_t kWmEraseBkgnd = 0x0014;
inline constexpr uint32_t kWmWindowPosChanged = 0x0047;
inline constexpr uint32_t kWmNotify = 0x004E; // lParam: an NmHdr
inline constexpr uint32_t kWmNcCreate = 0x0081;
inline constexpr uint32_t kWmNcDestroy = 0x0082;
inline constexpr uint32_t kWmNcPaint = 0x0085;
inline constexpr uint32_t kWmKeyDown = 0x0100;
inline constexpr uint32_t kWmKeyUp = 0x0101;
inline constexpr uint32_t kWmChar = 0x0102;
inline constexpr uint32_t kSbmSetPos = 0x00E0;   // wParam: the position; answers the one before
inline constexpr uint32_t kEmLimitText = 0x00C5; // edit: wParam the most bytes typing keeps (0: 30000)
// Edit selection: EM_SETSEL wParam start, lParam end (an end of -1 or beyond the text: its end; a start of
// -1 removes the selection); EM_GETSEL fills the int32_t start and end its parameters point at (either
// may be 0) and answers start | end << 16.
inline constexpr uint32_t kEmGetSel = 0x00B0;
inline constexpr uint32_t kEmSetSel = 0x00B1;
inline constexpr uint32_t kEmGetLimitText = 0x00D5; // edit: answers the limit
// Edit lines and tab stops: EM_GETLINECOUNT answers 1 + the line breaks (CR LF pairs) of a
// multi-line edit, 1 for a single-line one; EM_SETTABSTOPS wParam the count, lParam the int32_t
// distances (count 0: the default), answers 1. EM_UNDO answers 0 here (no edit is recorded).
inline constexpr uint32_t kEmGetLineCount = 0x00BA;
inline constexpr uint32_t kEmUndo = 0x00C7;
inline constexpr uint32_t kEmSetTabStops = 0x00CB;
// The clipboard messages of an edit (Clipboard.h): WM_COPY puts the selection on the clipboard as
// kCfText, WM_CUT also removes it, WM_PASTE replaces the selection by the clipboard's text (up to its
// first NUL, within the block). Each leaves the caret after the changed text; a closed or empty
// clipboard changes nothing.
inline constexpr uint32_t kWmCut = 0x0300;
inline constexpr uint32_t kWmCopy = 0x0301;
inline constexpr uint32_t kWmPaste = 0x0302;
// Edit styles beside kEsMultiline and kEsReadOnly.
inline constexpr uint32_t kEsAutoVScroll = 0x0040;
inline constexpr uint32_t kEsAutoHScroll = 0x0080;
inline constexpr uint32_t kEsWantReturn = 0x1000;
// Alignment of a "static" control's text (the low two style bits).
inline constexpr uint32_t kSsLeft = 0x0000;
inline constexpr uint32_t kSsCenter = 0x0001;
inline constexpr uint32_t kSsRight = 0x0002;
// The sunken edge of an edit field.
inline constexpr uint32_t kWsExClientEdge = 0x00000200;
// Kept with the window's extended style only.
inline constexpr uint32_t kWsExTopmost = 0x00000008;
// A click on an inactive window asks it whether to activate (wParam: the top window, lParam: hit
// code | mouse message << 16).
inline constexpr uint32_t kWmMouseActivate = 0x0021;
// The pointer moved over a window (wParam: the window under it, lParam: hit code | mouse message << 16):
// the window may set the cursor's shape.
inline constexpr uint32_t kWmSetCursor = 0x0020;
// A static or read-only control asks its parent for the colours of its dc (wParam: the dc, lParam:
// the control); the answer is the brush of its background.
inline constexpr uint32_t kWmCtlColorStatic = 0x0138;
inline constexpr uint32_t kBmGetCheck = 0x00F0; // a button's check state (kBstUnchecked, kBstChecked)
inline constexpr uint32_t kBmSetCheck = 0x00F1; // wParam: the state; answers 0
inline constexpr uint32_t kBmClick = 0x00F5;    // a button is pressed: WM_COMMAND to its parent
// A button's push state (the pressed look): BM_SETSTATE wParam nonzero pushes, 0 releases, answers 0;
// BM_GETSTATE answers the check state with kBstPushed while pushed.
inline constexpr uint32_t kBmGetState = 0x00F2;
inline constexpr uint32_t kBmSetState = 0x00F3;
inline constexpr LResult kBstPushed = 0x0004;
// A "static" control's icon (also of classes built over the system control procedure): STM_SETICON
// wParam the icon (0: none), answers the one before; STM_GETICON answers it.
inline constexpr uint32_t kStmSetIcon = 0x0170;
inline constexpr uint32_t kStmGetIcon = 0x0171;
inline constexpr uint32_t kWmInitDialog = 0x0110; // lParam: the dialog's creation value
inline constexpr uint32_t kWmCommand = 0x0111;    // wParam: identifier | code << 16, lParam: control
// Combo boxes: items with a text and a pointer-sized value each, and a selection (-1: none).
inline constexpr uint32_t kCbAddString = 0x0143;    // lParam: the text; answers its index
inline constexpr uint32_t kCbDeleteString = 0x0144; // wParam: index; answers the count left or kCbErr
inline constexpr uint32_t kCbGetCount = 0x0146;
inline constexpr uint32_t kCbGetCurSel = 0x0147;    // answers the selection or kCbErr
inline constexpr uint32_t kCbGetLbText = 0x0148;    // wParam: index, lParam: buffer (whole text and NUL)
inline constexpr uint32_t kCbGetLbTextLen = 0x0149; // wParam: index
inline constexpr uint32_t kCbInsertString = 0x014A; // wParam: index (-1: the end), lParam: the text
inline constexpr uint32_t kCbResetContent = 0x014B;
inline constexpr uint32_t kCbSetCurSel =
    0x014E; // wParam: index; -1 or out of range clears and answers kCbErr
inline constexpr uint32_t kCbGetItemData = 0x0150;
inline constexpr uint32_t kCbSetItemData = 0x0151; // wParam: index, lParam: the value
inline constexpr LResult kCbErr = -1;
inline constexpr uint16_t kCbnSelChange = 1;
inline constexpr uint32_t kWmCtlColorListBox = 0x0134; // lParam: the list window
inline constexpr uint32_t kWmMouseMove = 0x0200;
inline constexpr uint32_t kWmLButtonDown = 0x0201;
inline constexpr uint32_t kWmLButtonUp = 0x0202;
inline constexpr uint32_t kWmRButtonDown = 0x0204;
inline constexpr uint32_t kWmRButtonUp = 0x0205;
inline constexpr uint32_t kWmLButtonDblClk = 0x0203;
inline constexpr uint32_t kWmRButtonDblClk = 0x0206;
inline constexpr uint32_t kWmNcLButtonDown = 0x00A1;
inline constexpr uint32_t kWmNcLButtonUp = 0x00A2;
inline constexpr uint32_t kWmNcRButtonDown = 0x00A4;
inline constexpr uint32_t kWmNcRButtonUp = 0x00A5;
inline constexpr uint32_t kWmEnterSizeMove = 0x0231;
inline constexpr uint32_t kWmExitSizeMove = 0x0232;
inline constexpr uint32_t kWmUser = 0x0400;
inline constexpr uint32_t kWmEnable = 0x000A;
// A help request (F1 or the title bar's help button); lParam: a HelpInfo.
inline constexpr uint32_t kWmHelp = 0x0053;
// A system command; wParam masked with 0xFFF0 names it.
inline constexpr uint32_t kWmSysCommand = 0x0112;
inline constexpr uint32_t kScScreenSave = 0xF140;
inline constexpr uint32_t kScMonitorPower = 0xF170;
// The extended style that puts a help button in a dialog's title bar.
inline constexpr uint32_t kWsExContextHelp = 0x00000400;
inline constexpr uint32_t kWmNull = 0x0000;
// Notification of WM_COMMAND from a button.
inline constexpr uint32_t kBnClicked = 0;

// Progress bars, class kProgressClass: range (lParam: low | high << 16, 16 bits each; answers the
// old range so), position (answers the one before; positions stay within the range), moves by
// wParam, step size, a step (past the high end it starts over from the low end), the range's low
// (wParam nonzero) or high end, and the position.
inline constexpr char kProgressClass[] = "msctls_progress32";
inline constexpr uint32_t kPbmSetRange = 0x0401;
inline constexpr uint32_t kPbmSetPos = 0x0402;
inline constexpr uint32_t kPbmDeltaPos = 0x0403;
inline constexpr uint32_t kPbmSetStep = 0x0404;
inline constexpr uint32_t kPbmStepIt = 0x0405;
inline constexpr uint32_t kPbmGetRange = 0x0407;
inline constexpr uint32_t kPbmGetPos = 0x0408;
// Control styles: read-only and multi-line edits, group boxes.
// Up-down controls: a position within a range, written as a decimal number into the buddy window.
inline constexpr char kUpDownClass[] = "msctls_updown32";
inline constexpr uint32_t kUdmSetBuddy = 0x0469;   // wParam: the buddy; answers the one before
inline constexpr uint32_t kUdmSetBase = 0x046D;    // wParam: 10 or 16; answers the base before, 0 for others
inline constexpr uint32_t kUdmSetRange32 = 0x046F; // wParam: low, lParam: high (the position is pulled in)
inline constexpr uint32_t kUdmSetPos32 =
    0x0471; // lParam: position, pulled into the range; answers the one before
inline constexpr uint32_t kUdmGetPos32 = 0x0472;
// Trackbars, class kTrackbarClass: a position kept within a range (0 to 100 at first). TBM_SETRANGE
// takes lParam low | high << 16 (16 bits each, signed), TBM_SETRANGEMIN and TBM_SETRANGEMAX lParam one
// end (wParam of all three: redraw, unused here); TBM_SETPOS lParam the position, pulled into the
// range; TBM_GETPOS, TBM_GETRANGEMIN and TBM_GETRANGEMAX answer them. Messages notify nobody; a move by
// the user (MoveTrackbarForTesting) sends the parent WM_HSCROLL as the thumb is dragged and let go.
inline constexpr char kTrackbarClass[] = "msctls_trackbar32";
inline constexpr uint32_t kTbmGetPos = 0x0400;
inline constexpr uint32_t kTbmGetRangeMin = 0x0401;
inline constexpr uint32_t kTbmGetRangeMax = 0x0402;
inline constexpr uint32_t kTbmSetPos = 0x0405;
inline constexpr uint32_t kTbmSetRange = 0x0406;
inline constexpr uint32_t kTbmSetRangeMin = 0x0407;
inline constexpr uint32_t kTbmSetRangeMax = 0x0408;
// A horizontal scroll of a control: wParam the scroll code | position << 16, lParam the control.
inline constexpr uint32_t kWmHScroll = 0x0114;
inline constexpr uint32_t kWmVScroll = 0x0115;
inline constexpr uint32_t kTbThumbTrack = 5;
inline constexpr uint32_t kTbEndTrack = 8;
inline constexpr uint32_t kBsAutoRadioButton =
    0x0009;                                   // a press checks it and unchecks the other radios of its group
inline constexpr uint16_t kEnChange = 0x0300; // an edit's text changed
// An edit took or lost the keyboard focus (WM_COMMAND to its parent, as kEnChange).
inline constexpr uint16_t kEnSetFocus = 0x0100;
inline constexpr uint16_t kEnKillFocus = 0x0200;
inline constexpr uint32_t kEsMultiline = 0x0004;
inline constexpr uint32_t kEsReadOnly = 0x0800;
inline constexpr uint32_t kBsGroupBox = 0x0007;
inline constexpr uint32_t kBsAutoCheckBox = 0x0003; // a press flips the check state before telling
inline constexpr WParam kBstUnchecked = 0;
inline constexpr WParam kBstChecked = 1;
inline constexpr WParam kBstIndeterminate = 2;
// Button styles (the low four bits), and the scroll bar's direction.
inline constexpr uint32_t kBsPushButton = 0x0000;
inline constexpr uint32_t kBsDefPushButton = 0x0001;
inline constexpr uint32_t kBsCheckBox = 0x0002;
inline constexpr uint32_t kBsRadioButton = 0x0004;
inline constexpr uint32_t kBsOwnerDraw = 0x000B;
inline constexpr uint32_t kSbsHorz = 0x0000;
inline constexpr uint32_t kSbsVert = 0x0001;
inline constexpr uint32_t kWsGroup = 0x00020000;
inline constexpr uint32_t kWsTabStop = 0x00010000;
// Scroll bars ("scrollbar" windows, bar kSbCtl): SBM_SETPOS above, and the position and range.
inline constexpr uint32_t kSbmGetPos = 0x00E1;
inline constexpr uint32_t kSbmSetRange = 0x00E2; // wParam: low, lParam: high; answers the position before
inline constexpr uint32_t kSbmGetRange = 0x00E3; // wParam, lParam: int32_t* low, high
inline constexpr int32_t kSbCtl = 2;
// Fonts of windows: WM_SETFONT keeps wParam (the font) for WM_GETFONT; lParam nonzero redraws.
inline constexpr uint32_t kWmSetFont = 0x0030;
inline constexpr uint32_t kWmGetFont = 0x0031;

inline constexpr uint32_t kWmSize = 0x0005;

// Window styles.
inline constexpr uint32_t kWsPopup = 0x80000000;
inline constexpr uint32_t kWsChild = 0x40000000;
inline constexpr uint32_t kWsMinimize = 0x20000000;
inline constexpr uint32_t kWsMaximize = 0x01000000;
inline constexpr uint32_t kWsVScroll = 0x00200000; // a vertical scroll bar right of the client area
inline constexpr uint32_t kWsHScroll = 0x00100000; // a horizontal one below it
inline constexpr uint32_t kWsVisible = 0x10000000;
inline constexpr uint32_t kWsDisabled = 0x08000000;
inline constexpr uint32_t kWsClipSiblings = 0x04000000;
inline constexpr uint32_t kWsClipChildren = 0x02000000;
inline constexpr uint32_t kWsBorder = 0x00800000;
inline constexpr uint32_t kWsDlgFrame = 0x00400000;
inline constexpr uint32_t kWsCaption = 0x00C00000; // border and dialog frame
inline constexpr uint32_t kWsThickFrame = 0x00040000;
inline constexpr uint32_t kWsExLeft = 0x00000000;
// Class styles.
inline constexpr uint32_t kCsVRedraw = 0x0001;
inline constexpr uint32_t kCsHRedraw = 0x0002;
inline constexpr uint32_t kCsDblClks = 0x0008;
inline constexpr uint32_t kCsClassDc = 0x0040;
inline constexpr uint32_t kCsNoClose = 0x0200;
// ShowWindow commands.
inline constexpr int32_t kSwHide = 0;
inline constexpr int32_t kSwShow = 5;
inline constexpr int32_t kSwMaximize = 3;
inline constexpr int32_t kSwShowNoActivate = 4;
inline constexpr int32_t kSwMinimize = 6;
inline constexpr int32_t kSwRestore = 9;
// Window data indexes (kGwlpWndProc: the window's procedure).
inline constexpr int32_t kGwlpWndProc = -4;
inline constexpr int32_t kGwlStyle = -16;
inline constexpr int32_t kGwlExStyle = -20;
inline constexpr int32_t kGwlUserData = -21;
// PeekMessage: take the message off the queue.
inline constexpr uint32_t kPmNoRemove = 0;
inline constexpr uint32_t kPmRemove = 1;
// Stock object index of the black brush.
inline constexpr int32_t kBlackBrush = 4;

// Frame sizes this stand-in gives window styles (its system metrics), in pixels on each side.
inline constexpr int32_t kBorderWidth = 1;
inline constexpr int32_t kDlgFrameWidth = 3;
inline constexpr int32_t kThickFrameWidth = 4;
inline constexpr int32_t kCaptionHeight = 19;
inline constexpr int32_t kScrollBarSize = 17; // the width of kWsVScroll's bar, the height of kWsHScroll's

// Hit codes of WM_NCHITTEST (lParam: the screen point, x in the low 16 bits, y in the high 16 bits,
// both signed).
inline constexpr uint32_t kWmNcHitTest = 0x0084;
inline constexpr LResult kHtNoWhere = 0;
inline constexpr LResult kHtClient = 1;
inline constexpr LResult kHtCaption = 2;
inline constexpr LResult kHtHScroll = 6;
inline constexpr LResult kHtVScroll = 7;
inline constexpr LResult kHtBorder = 18;
// WM_SETREDRAW: wParam 0 stops drawing, 1 starts it again (kept, nothing else changes here).
inline constexpr uint32_t kWmSetRedraw = 0x000B;
// An MDI client's active child (answered by the client's procedure; DefWindowProcA answers 0).
inline constexpr uint32_t kWmMdiGetActive = 0x0229;

// Notification codes of WM_NOTIFY.
inline constexpr uint32_t kNmSetFocus = static_cast<uint32_t>(-7);
inline constexpr uint32_t kNmKillFocus = static_cast<uint32_t>(-8);

// Error of a window-extra index beyond the class's window-extra bytes.
inline constexpr uint32_t kErrorInvalidIndex = 1413;
// Error of a second registration of a class name.
inline constexpr uint32_t kErrorClassAlreadyExists = 1410;
// Error of a window operation on a handle that is no window.
inline constexpr uint32_t kErrorInvalidWindowHandle = 1400;
// Error of a dialog item look-up that finds no control of that identifier.
inline constexpr uint32_t kErrorControlIdNotFound = 1421;
// Error of a creation naming a class that is not registered.
inline constexpr uint32_t kErrorCannotFindWndClass = 1407;

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct Point {
    int32_t x = 0;
    int32_t y = 0;
};

// What WM_HELP carries: the kind of item (1 a window), the control's identifier and window, the
// context number and the mouse position in screen coordinates.
struct HelpInfo {
    uint32_t size = sizeof(HelpInfo);
    int32_t contextType = 1;
    int32_t controlId = 0;
    Hwnd item = 0;
    uintptr_t contextId = 0;
    Point mousePos;
};

// What WM_WINDOWPOSCHANGED carries in lParam (a pointer to it): the window's new place relative to
// its parent.
struct WindowPos {
    Hwnd window = 0;
    Hwnd insertAfter = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t cx = 0;
    int32_t cy = 0;
    uint32_t flags = 0;
};

// The header of a WM_NOTIFY notification, pointer-sized identifier as on the 64-bit platform.
struct NmHdr {
    Hwnd from = 0;
    uintptr_t id = 0;
    uint32_t code = 0;
};

struct WndClassA {
    uint32_t style = 0;
    WndProc windowProc = nullptr;
    int32_t classExtra = 0;
    int32_t windowExtra = 0;
    HInstance instance = nullptr;
    HIcon icon = 0;
    HCursor cursor = nullptr;
    HBrush background = 0;
    const char* menuName = nullptr;
    const char* className = nullptr;
};

// What WM_NCCREATE and WM_CREATE carry in lParam (a pointer to it).
struct CreateStructA {
    void* createParams = nullptr;
    HInstance instance = nullptr;
    HMenu menu = 0;
    Hwnd parent = 0;
    int32_t cy = 0;
    int32_t cx = 0;
    int32_t y = 0;
    int32_t x = 0;
    uint32_t style = 0;
    const char* name = nullptr;
    const char* className = nullptr;
    uint32_t exStyle = 0;
};

struct Msg {
    Hwnd window = 0;
    uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    uint32_t time = 0;
    Point pt; // the pointer's screen position when the message was queued
};

struct PaintStruct {
    gdi::HDC dc = nullptr;
    bool erase = false; // the background still needs erasing (WM_ERASEBKGND answered 0)
    Rect paint;
};

// The window the user works in; always 0 here (headless).
Hwnd GetForegroundWindow() noexcept;
// The first child of `parent` in the window order, or for 0 the window at the top of the
// system's order; always 0 here (headless: no window is placed in an order on a screen).
Hwnd GetTopWindow(Hwnd parent) noexcept;

// The system control classes "button", "combobox", "edit", "static", "scrollbar", kProgressClass and
// kTrackbarClass
// are registered from the start with this stand-in's window-extra sizes (8, 16, 24, 16, 0 and 0
// bytes) and procedures that do the default processing (SBM_SETPOS keeps the position and answers
// the one before; BM_CLICK sends WM_COMMAND with BN_CLICKED to the parent; the progress messages).
//
// Registers a class (name compared without letter case) and answers its atom; 0 with the last
// error for a missing name or procedure (kErrorInvalidParameter) or a name already registered
// (kErrorClassAlreadyExists). Classes stay registered until UnregisterClassA.
uint16_t RegisterClassA(const WndClassA* windowClass);
// Removes a class; false when it is not registered.
bool UnregisterClassA(const char* className, HInstance instance);
// True with the class's record when registered.
bool GetClassInfoA(HInstance instance, const char* className, WndClassA* windowClass);

// Icons of the instance's resources: none are linked into this stand-in, so every look-up answers
// 0 (the class then has no icon). Instance null with a system icon number (MakeIntResourceA of
// kOicFirst to kOicLast, Icons.h) gives that shared system icon at 32 x 32.
HIcon LoadIconA(HInstance instance, const char* name);
// A stock object: brushes (indexes 0 to 5) as the GDI stand-in's stock brushes (gdi::GetStockBrush,
// which FillRect takes), and kDefaultGuiFont as the GDI
// stand-in's font of controls (gdi::GetDefaultGuiFont, 0 when no face matches); 0 for other indexes
// (SYSTEM_FONT, 13, among them: there is no such font here).
inline constexpr int32_t kDefaultGuiFont = 17;
HBrush GetStockObject(int32_t index);

// Widens the client rectangle to the window rectangle of the style: a thick frame, dialog frame or
// border on every side, the caption above. Always true (null rect: false).
bool AdjustWindowRectEx(Rect* rect, uint32_t style, bool menu, uint32_t exStyle);

// Creates a window of a registered class: sends WM_NCCREATE (an answer of 0 fails the creation,
// which then sends WM_NCDESTROY) and WM_CREATE (-1 fails it and destroys the window), both with a
// CreateStructA. The window keeps its rectangle relative to its parent, starts visible with
// kWsVisible and then needs painting. 0 with the last error when the class is unknown or the
// parent is no window. Windows belong to the thread that created them.
Hwnd CreateWindowExA(uint32_t exStyle, const char* className, const char* windowName, uint32_t style,
                     int32_t x, int32_t y, int32_t width, int32_t height, Hwnd parent, HMenu menu,
                     HInstance instance, void* param);
// Destroys the window's children first, then sends it WM_DESTROY and WM_NCDESTROY, removes its
// posted messages and frees its handle. False for a handle that is no window.
bool DestroyWindow(Hwnd window);
bool IsWindow(Hwnd window);
Hwnd GetParent(Hwnd window);
// Makes `parent` (0: none, a top-level window) the window's parent and answers the one before; 0
// with the last error when either handle is no window or the window would become its own
// ancestor. The window keeps its rectangle, now relative to the new parent.
Hwnd SetParent(Hwnd window, Hwnd parent);
// Gives the window the keyboard focus (0: none) and answers the window that had it; a handle that
// is no window answers 0 with the last error and leaves the focus alone. A destroyed window loses
// the focus (without messages). On a change, the window losing the focus is sent WM_KILLFOCUS
// (wParam: the window gaining it, or 0) while it still has it, then the new window is sent
// WM_SETFOCUS (wParam: the window that had it, or 0); giving the focus to its holder sends nothing.
Hwnd SetFocus(Hwnd window);
Hwnd GetFocus();

// The overlap of a and b (both taken as they are, empty ones too); false with out (0, 0, 0, 0) when
// it is empty.
bool IntersectRect(Rect* out, const Rect* a, const Rect* b);

// The window's own flag and those of all its parents.
bool IsWindowVisible(Hwnd window);
// Sets or clears kWsDisabled and answers whether the window was disabled before; false for a
// handle that is no window. A disabled window still gets the messages sent to it.
bool EnableWindow(Hwnd window, bool enable);
// False for a disabled window or a handle that is no window (parents are not consulted).
bool IsWindowEnabled(Hwnd window);
// Shows (kSwShow) or hides (kSwHide; other commands show) the window and answers whether it was
// visible before. Showing a hidden window makes it need painting.
bool ShowWindow(Hwnd window, int32_t command);
// Moves and sizes the window (relative to its parent's client area) and sends it WM_WINDOWPOSCHANGED
// with a WindowPos of its new place; with repaint it needs painting.
bool MoveWindow(Hwnd window, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint);
// The window's outer rectangle relative to its parent's client area (the screen for a top-level
// window); the client rectangle from (0, 0). The client area lies inside the frame the style gives
// (AdjustWindowRectEx's widths: thick frame, dialog frame or border on every side, the caption
// above) and left of and above the scroll bars of kWsVScroll and kWsHScroll.
bool GetWindowRect(Hwnd window, Rect* rect);
bool GetClientRect(Hwnd window, Rect* rect);

// Window order: every window is placed in one order, front first; a new window goes to the front.
// Places the window after insertAfter (kHwndTop: the front; kHwndBottom: the back) unless
// kSwpNoZOrder, moves it (x, y, relative to the parent's client area) unless kSwpNoMove and sizes it
// (cx, cy) unless kSwpNoSize; without kSwpNoRedraw a move or size makes it need painting. Sends
// WM_WINDOWPOSCHANGED. False for a handle that is no window (or an insertAfter that is none).
inline constexpr Hwnd kHwndTop = 0;
inline constexpr Hwnd kHwndBottom = 1;
// Topmost windows have no band of their own here: kHwndTopmost places the window at the front.
inline constexpr Hwnd kHwndTopmost = 0xFFFFFFFF;
inline constexpr uint32_t kSwpNoSize = 0x0001;
inline constexpr uint32_t kSwpNoMove = 0x0002;
inline constexpr uint32_t kSwpNoZOrder = 0x0004;
inline constexpr uint32_t kSwpNoRedraw = 0x0008;
inline constexpr uint32_t kSwpNoActivate = 0x0010;
bool SetWindowPos(Hwnd window, Hwnd insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy,
                  uint32_t flags);
// The first or last sibling, the next or previous sibling in the order, or the front child; 0 for
// none.
inline constexpr uint32_t kGwHwndFirst = 0;
inline constexpr uint32_t kGwHwndLast = 1;
inline constexpr uint32_t kGwHwndNext = 2;
inline constexpr uint32_t kGwHwndPrev = 3;
inline constexpr uint32_t kGwChild = 5;
Hwnd GetWindow(Hwnd window, uint32_t command);
// The front visible top-level window whose outer rectangle holds the screen point, then its front
// visible child holding it, and so on down; 0 for none.
Hwnd WindowFromPoint(Point point);
// Minimised (kSwMinimize) and maximised (kSwMaximize) states; kSwRestore ends both.
bool IsIconic(Hwnd window);
bool IsZoomed(Hwnd window);
// The active window (0: none); SetActiveWindow answers the one before, 0 with the last error for a
// handle that is no window.
Hwnd SetActiveWindow(Hwnd window);
Hwnd GetActiveWindow();

// Window data: kGwlUserData (pointer-sized, as 64-bit callers store objects there), kGwlpWndProc
// (the procedure as a WndProc; a null one is refused), kGwlStyle and kGwlExStyle (the style bits,
// kept as given: nothing is redrawn or re-framed), and indexes from 0 into
// the class's window-extra bytes (8 bytes, little-endian, all within the extra bytes, else 0 with
// kErrorInvalidIndex; they start at 0). Set answers the value before; other negative indexes answer
// 0 with kErrorInvalidParameter.
intptr_t SetWindowLongPtrA(Hwnd window, int32_t index, intptr_t value);
intptr_t GetWindowLongPtrA(Hwnd window, int32_t index);

// Window properties by name (compared without letter case), removed with the window. Set is false
// for a handle that is no window; Get answers 0 for a missing property; Remove answers the value.
bool SetPropA(Hwnd window, const char* name, intptr_t data);
intptr_t GetPropA(Hwnd window, const char* name);
intptr_t RemovePropA(Hwnd window, const char* name);

// The window's memory device context (as BeginPaint gives it, without validating); no window (0)
// gives the screen's, the desktop window's: a screen dc of the GDI stand-in, on the surface that
// "DISPLAY" dcs show, sized to the primary screen; null for a handle that is no window. ReleaseDC answers 1
// for the window's own context (the screen's with no window), else 0.
gdi::HDC GetDC(Hwnd window);
int32_t ReleaseDC(Hwnd window, gdi::HDC dc);

// The window that stands for the whole screen: made on first use, covering the primary screen
// (SM_CXSCREEN x SM_CYSCREEN), never destroyed by DestroyWindow (false).
Hwnd GetDesktopWindow();
// The dc of the whole window: here the same memory dc as GetDC. Frames are measured (the outer
// rectangle) but never painted: a window's only surface is its client area, and the GDI stand-in's
// dcs have no origin that could place the client part inside a frame-sized surface. Exact for
// windows without a frame, the desktop window among them; the client area only for framed ones.
gdi::HDC GetWindowDC(Hwnd window);
// Points in place between the window's client coordinates and the screen's: the client origin is
// the sum of the window's and its parents' top-left corners (the desktop window's is (0, 0)). False
// for a handle that is no window.
bool ClientToScreen(Hwnd window, Point* point);
bool ScreenToClient(Hwnd window, Point* point);
// The system cursor of the resource name (instance 0; kIdcArrow and the other system numbers): a
// non-null token per name, the same on every call. For another instance the module's cursor
// resource (LoadModuleCursor, Cursors.h), null when it has none.
inline constexpr uintptr_t kIdcArrow = 32512;
inline constexpr uintptr_t kIdcIBeam = 32513;
inline constexpr uintptr_t kIdcWait = 32514;
inline constexpr uintptr_t kIdcCross = 32515;
HCursor LoadCursorA(HInstance instance, uintptr_t name);
// How often GetDC (and GetWindowDC) and ReleaseDC were called since the last reset, for tests.
struct DcCalls {
    uint32_t gets = 0;
    uint32_t releases = 0;
};
DcCalls DcCallsForTesting();
void ResetDcCallsForTesting();

// Calls `procedure` (a procedure taken from kGwlpWndProc) with the message; 0 for null.
LResult CallWindowProcA(WndProc procedure, Hwnd window, uint32_t message, WParam wParam, LParam lParam);

// Calls the window's procedure at once when the window belongs to the calling thread. A window of
// another thread gets the message on its own thread, when that thread next looks for messages
// (PeekMessageA runs the messages sent to it first); the caller waits for the answer, and answers 0
// when the window is destroyed before. A handle that is no created window answers 0.
LResult SendMessageA(Hwnd window, uint32_t message, WParam wParam, LParam lParam);
// Queues the message for the thread that owns the window; false for a handle that is no window.
bool PostMessageA(Hwnd window, uint32_t message, WParam wParam, LParam lParam);
// The message that ends a message loop: PostQuitMessage queues it (window 0, wParam the exit code)
// for the calling thread; GetMessageA waits for the calling thread's next message (PeekMessageA's
// order) and answers false for it, true for any other.
inline constexpr uint32_t kWmQuit = 0x0012;
void PostQuitMessage(int32_t exitCode);
bool GetMessageA(Msg* message, Hwnd window, uint32_t filterMin, uint32_t filterMax);
// The first top-level window of this process whose class (without letter case) and, when given,
// text equal the arguments. Without a text, a top-level window of the class in another process of
// the user (ClassLocks.h) answers 0xFFFFFFF0, which is no window here. 0 when there is none.
Hwnd FindWindowA(const char* className, const char* windowName);
// The first child of `parent` (top-level windows for 0) after `childAfter` (0: from the first) whose
// class (without letter case) and text equal the arguments that are given; 0 when there is none.
Hwnd FindWindowExA(Hwnd parent, Hwnd childAfter, const char* className, const char* windowName);
// The calling thread's next message (of `window` when not 0; with a filter range other than 0, 0
// only messages from filterMin to filterMax, both included), after running the messages other
// threads sent: posted messages in order, then a due WM_TIMER (Timers.h; taken even without
// kPmRemove), then WM_PAINT for a window of the thread that needs painting. False when there is none.
// WM_PAINT is never removed: it comes until the window is painted or validated.
bool PeekMessageA(Msg* message, Hwnd window, uint32_t filterMin, uint32_t filterMax, uint32_t remove);
// The time and pointer position (x in the low 16 bits, y in the high 16 bits) of the last message
// PeekMessageA gave the calling thread; 0 before any. A message keeps the pointer's screen position
// (GetCursorPos, Input.h) of the moment it was posted.
uint32_t GetMessageTime();
uint32_t GetMessagePos();
// Queue status bits: keys (WM_KEYDOWN to WM_KEYLAST), pointer moves, mouse buttons (client and
// frame button messages), other posted messages, and windows that need painting.
inline constexpr uint32_t kQsKey = 0x0001;
inline constexpr uint32_t kQsMouseMove = 0x0002;
inline constexpr uint32_t kQsMouseButton = 0x0004;
inline constexpr uint32_t kQsPostMessage = 0x0008;
inline constexpr uint32_t kQsPaint = 0x0020;
// Of the kinds asked for: in the high 16 bits those that are in the calling thread's queue now, in
// the low 16 bits those that arrived since the last call (which this call then forgets).
uint32_t GetQueueStatus(uint32_t flags);
// Calls the procedure of the message's window with it; 0 when the window is gone.
LResult DispatchMessageA(const Msg* message);
// No characters are made from key messages here: always false.
bool TranslateMessage(const Msg* message);
// Waits until the calling thread has a posted message or a window that needs painting.
bool WaitMessage();
// A keyboard message of the dialog or one of its descendants: Return presses item 1 and Escape
// item 2 (WM_COMMAND with BN_CLICKED to the dialog), other keys go to their window; true. Any other
// message, or one of another window: false (the caller dispatches it).
bool IsDialogMessageA(Hwnd dialog, Msg* message);
// The default processing: WM_NCCREATE answers 1; WM_PAINT paints nothing and validates;
// WM_NCHITTEST answers where the point lies (kHtClient, kHtCaption, kHtVScroll, kHtHScroll,
// kHtBorder for the rest of the frame, kHtNoWhere outside);
// WM_ERASEBKGND answers 1 (there is no screen to erase); WM_SETTEXT keeps the window's text (1),
// WM_GETTEXT copies it cut to the buffer and terminated (answers the characters copied),
// WM_GETTEXTLENGTH answers its length; everything else 0.
LResult DefWindowProcA(Hwnd window, uint32_t message, WParam wParam, LParam lParam);

// Adds the rectangle (null: the whole client area), cut to the client area, to the window's update
// region, with erasing when asked.
bool InvalidateRect(Hwnd window, const Rect* rect, bool erase);
// Takes the rectangle (null: all) out of the update region.
bool ValidateRect(Hwnd window, const Rect* rect);
// The same with regions in client coordinates (null: the whole client area).
bool InvalidateRgn(Hwnd window, gdi::HRGN region, bool erase);
bool ValidateRgn(Hwnd window, gdi::HRGN region);
// True when the update region is not empty; the rectangle (may be null) gets its bounding box or
// zeros.
bool GetUpdateRect(Hwnd window, Rect* rect, bool erase);
// Copies the update region into region; answers its kind (gdi::kNullRegion when there is none), 0
// for a handle that is no window or a bad region.
int32_t GetUpdateRgn(Hwnd window, gdi::HRGN region, bool erase);
// Sends WM_PAINT when the window needs painting; true for a window.
bool UpdateWindow(Hwnd window);
// RedrawWindow's flags in use: invalidate the rectangle (null: the whole client area), with or
// without erasing, and paint at once. The region is not read (null only).
inline constexpr uint32_t kRdwInvalidate = 0x0001;
inline constexpr uint32_t kRdwErase = 0x0004;
inline constexpr uint32_t kRdwNoErase = 0x0020;
inline constexpr uint32_t kRdwUpdateNow = 0x0100;
bool RedrawWindow(Hwnd window, const Rect* rect, gdi::HRGN region, uint32_t flags);
// Starts a paint: sends WM_ERASEBKGND when erasing is pending, validates the window (the paint
// rectangle is the update region's bounding box) and answers the window's memory device context (a 32-bit DIB
// section of the client size, or the stock bitmap for an empty client area). Null for a handle that is no
// window.
gdi::HDC BeginPaint(Hwnd window, PaintStruct* paint);
bool EndPaint(Hwnd window, const PaintStruct* paint);

// Position and range of a scroll bar window (bar kSbCtl; other bars answer 0 or false). The position
// is kept within the range once one is set (SetScrollRange pulls it in; before that the range reads
// 0 to 100 and holds any position); SetScrollPos answers the position before.
int32_t SetScrollPos(Hwnd window, int32_t bar, int32_t position, bool redraw);
int32_t GetScrollPos(Hwnd window, int32_t bar);
bool SetScrollRange(Hwnd window, int32_t bar, int32_t low, int32_t high, bool redraw);
bool GetScrollRange(Hwnd window, int32_t bar, int32_t* low, int32_t* high);
// The range and position of a scroll bar window in one record. The page is not kept here (scroll bars
// draw no thumb of their own): SetScrollInfo ignores it and GetScrollInfo answers 0 for it; the track
// position is the position.
struct ScrollInfo {
    uint32_t size = sizeof(ScrollInfo);
    uint32_t mask = 0;
    int32_t min = 0;
    int32_t max = 0;
    uint32_t page = 0;
    int32_t pos = 0;
    int32_t trackPos = 0;
};
inline constexpr uint32_t kSifRange = 0x0001;
inline constexpr uint32_t kSifPage = 0x0002;
inline constexpr uint32_t kSifPos = 0x0004;
inline constexpr uint32_t kSifTrackPos = 0x0010;
inline constexpr uint32_t kSifAll = 0x0017;
// Sets what the mask names (range first, then the position, kept within it); answers the position
// after, 0 for another bar or a null record.
int32_t SetScrollInfo(Hwnd window, int32_t bar, const ScrollInfo* info, bool redraw);
// Fills what the mask names; false for another bar, a null record or a handle that is no window.
bool GetScrollInfo(Hwnd window, int32_t bar, ScrollInfo* info);
// The class name the window was created with, cut to size - 1 and terminated; answers the characters
// copied, 0 for a handle that is no window.
int32_t GetClassNameA(Hwnd window, char* buffer, int32_t size);

// A child window's control identifier: the menu argument it was created with (0 for a top-level
// window or a handle that is no window).
int32_t GetDlgCtrlID(Hwnd window);
// The child of dialog with that identifier; 0 with kErrorControlIdNotFound.
Hwnd GetDlgItem(Hwnd dialog, int32_t id);
// The window's text through WM_SETTEXT and WM_GETTEXT (cut to size - 1, terminated; answers the
// characters copied). Any thread may call them.
bool SetWindowTextA(Hwnd window, const char* text);
int32_t GetWindowTextA(Hwnd window, char* buffer, int32_t size);
// The text a window keeps, whole ("" for a handle that is no window), for tests and scripts.
std::string WindowText(Hwnd window);
// The tab stop distances EM_SETTABSTOPS last gave an edit (none before), for tests.
std::vector<int32_t> EditTabStops(Hwnd window);
bool SetDlgItemTextA(Hwnd dialog, int32_t id, const char* text);
// SendMessageA to the dialog's control; 0 when it has none of that identifier.
LResult SendDlgItemMessageA(Hwnd dialog, int32_t id, uint32_t message, WParam wParam, LParam lParam);

// The user drags the trackbar's thumb to position and lets it go: the position is pulled into the
// range, then the parent is sent WM_HSCROLL with kTbThumbTrack and the new position, and WM_HSCROLL
// with kTbEndTrack (position 0). False for a handle that is no trackbar.
bool MoveTrackbarForTesting(Hwnd trackbar, int32_t position);

// The pop-up that the window's owned pop-ups last made active. This stand-in keeps no owners, so the
// answer is the window itself; 0 for a handle that is no window.
Hwnd GetLastActivePopup(Hwnd window);

// Draws a frame control into the dc: only the size grip (kDfcScroll with kDfcsScrollSizeGrip), as
// three pairs of diagonal lines (highlight and shadow) rising to the rectangle's bottom-right corner.
// False for other kinds, a null rectangle or a bad dc.
inline constexpr uint32_t kDfcScroll = 3;
inline constexpr uint32_t kDfcsScrollSizeGrip = 0x0008;
bool DrawFrameControl(gdi::HDC dc, const Rect* rect, uint32_t type, uint32_t state);

} // namespace win32
