// The Control Manager over child windows: control records in their owner window's list, push buttons,
// check boxes and radio buttons shown by Win32 child windows of the button class SetButtonClass chose,
// scroll bars by "JM_ScrollBar" windows made on their first sizing, the 'CNTL' resource. The record
// holds value, range, title and visibility; the child window mirrors them. Main thread only.
#pragma once

#include "foundation/toolbox/WindowRecords.h"

// The control record, in the Toolbox's field order with natural alignment.
struct ControlRecord;
typedef ControlRecord* ControlPtr;
typedef ControlPtr* ControlHandle;
typedef void (*ControlActionProcPtr)(ControlHandle control, int16_t partCode);

struct ControlRecord {
    ControlHandle nextControl;
    WindowPtr contrlOwner;
    Rect contrlRect; // the owner's local coordinates
    uint8_t contrlVis;
    uint8_t contrlHilite; // 255: inactive
    int16_t contrlValue;
    int16_t contrlMin;
    int16_t contrlMax;
    int32_t contrlDefProc; // the procID
    int32_t contrlData;
    ControlActionProcPtr contrlAction;
    int32_t contrlRfCon; // also the control identifier of check boxes, radio buttons and scroll bars
    uint8_t contrlTitle[256];
    win32::Hwnd window; // the child window, or 0
    int16_t partCode;   // the last part code, written by the client
};

// A new control (owner may be null): check boxes and radio buttons are moved 2 right and 1 down; with
// an owner it heads the owner's list and push buttons (identifier 1), check boxes and radio buttons
// (identifier refCon) get their child window in the owner's Win32 window, with the application font.
// Null when the record cannot be had.
ELVAST_C ControlHandle NewControl(WindowPtr owner, const Rect* bounds, const uint8_t* title, Boolean visible,
                                  int16_t value, int16_t min, int16_t max, int16_t procID, int32_t refCon);
// From 'CNTL' (its first 26 bytes at most; refCon's halves swapped); null when missing or shorter
// than the fixed 22 bytes, or when its title runs past the resource.
ELVAST_C ControlHandle GetNewControl(int16_t id, WindowPtr owner);
ELVAST_C void DisposeControl(ControlHandle control);
ELVAST_C void MoveControl(ControlHandle control, int16_t h, int16_t v);
ELVAST_C void SizeControl(ControlHandle control, int16_t width, int16_t height);
ELVAST_C void SetControlTitle(ControlHandle control, const uint8_t* title);
ELVAST_C void GetControlTitle(ControlHandle control, uint8_t* title);
ELVAST_C void HiliteControl(ControlHandle control, int16_t state);
// Clamped (min first, then max), then mirrored on the child window.
ELVAST_C void SetControlValue(ControlHandle control, int16_t value);
ELVAST_C int16_t GetControlValue(ControlHandle control);
ELVAST_C void SetControlMinimum(ControlHandle control, int16_t minimum);
ELVAST_C void SetControlMaximum(ControlHandle control, int16_t maximum);
// The stored end for a scroll bar with a child window (re-applied to it), 0 for every other control.
ELVAST_C int16_t GetControlMinimum(ControlHandle control);
ELVAST_C int16_t GetControlMaximum(ControlHandle control);
ELVAST_C void ShowControl(ControlHandle control);
// contrlVis 0; the child window is hidden unless it is a scroll bar.
ELVAST_C void HideControl(ControlHandle control);
ELVAST_C int16_t TestControl(ControlHandle control, Point point);
// 0 for an inactive control; else the part code, with the Win32 state read into the value (an
// indeterminate check state leaves it) and the action procedure called.
ELVAST_C int16_t TrackControl(ControlHandle control, Point start, ControlActionProcPtr action);
ELVAST_C void Draw1Control(ControlHandle control);
ELVAST_C int32_t GetControlReference(ControlHandle control);
ELVAST_C void SetControlReference(ControlHandle control, int32_t refCon);
ELVAST_C void SetControlAction(ControlHandle control, ControlActionProcPtr action);
ELVAST_C Rect* GetControlBounds(ControlHandle control, Rect* bounds);
ELVAST_C Boolean IsControlVisible(ControlHandle control);
ELVAST_C OSErr SetControlVisibility(ControlHandle control, Boolean visible, Boolean draw);

namespace elvast::toolbox {

// The kind the procID gives (its 8 bit ignored).
enum class ControlKind { Push, Check, Radio, ScrollBar, None };
ControlKind KindOf(int32_t procID);
// Makes a scroll bar's "JM_ScrollBar" child window at contrlRect when it has none and its owner has
// a Win32 window (identifier contrlRfCon, vertical when at least as tall as wide).
void MakeScrollBarWindow(ControlHandle control);

} // namespace elvast::toolbox
