// The Dialog Manager: dialog records (a window record with an item list) shown by a "ModalDialog_Cls"
// pop-up window whose items are Win32 child windows, the 'DLOG' and 'DITL' resources, parameter texts
// (^0 to ^3), item access through a ring of recent item handles, and the modal loop. Main thread only.
#pragma once

#include "foundation/toolbox/ControlManager.h"
#include "foundation/toolbox/WindowRecords.h"

#include <string>

typedef WindowPtr DialogPtr;

// One item of a dialog's item list (the 64-bit layout: data and pointers are pointer-wide).
struct DialogItemRecord {
    void* data;   // text handle (static and edit text), control handle, resource ID (icon, picture), 0
    Rect rect;    // dialog coordinates
    int16_t type; // bit 128: disabled
    int16_t number;
    WindowPtr dialog;
    void* userProc; // user items: the procedure SetDialogItem gave
};
static_assert(sizeof(DialogItemRecord) == 40, "the 64-bit layout");
// The item list handle: a 16-bit count minus one, padding to 8 bytes, then the items.
inline constexpr int32_t kItemListHeader = 8;

// The dialog record: the window record followed by the dialog fields.
struct DialogRecord {
    WindowRecord window; // windowKind 2
    Handle items;
    int32_t textH;     // 0
    int16_t editField; // item number - 1 of the first edit item; -1 without one
    int16_t editOpen;  // 0
    int16_t aDefItem;  // 1
};

inline constexpr int16_t kDialogKind = 2;

// Item types.
inline constexpr int16_t kUserItem = 0;
inline constexpr int16_t kButtonItem = 4;
inline constexpr int16_t kCheckItem = 5;
inline constexpr int16_t kRadioItem = 6;
inline constexpr int16_t kResourceControlItem = 7;
inline constexpr int16_t kStaticTextItem = 8;
inline constexpr int16_t kEditTextItem = 16;
inline constexpr int16_t kIconItem = 32;
inline constexpr int16_t kPictureItem = 64;
inline constexpr int16_t kComboItem = 127;
inline constexpr int16_t kItemDisabled = 128;

// From 'DLOG' and its 'DITL' (which may be missing: then null); ID 0 is centred on the screen at a
// position computed once. Null when 'DLOG' is missing or shorter than its fields and title.
ELVAST_C DialogPtr GetNewDialog(int16_t id, void* storage, WindowPtr behind);
// A dialog over the 'DITL' data (null: no dialog): the window record, its pop-up window owned by the
// modal owner and pushed on the modal owner stack, the item list and the item windows. Null when any
// part fails (the stack entry is then popped again).
ELVAST_C DialogPtr NewDialog(void* storage, const Rect* bounds, const uint8_t* title, Boolean visible,
                             int16_t procID, WindowPtr behind, Boolean goAwayFlag, int32_t refCon,
                             Handle items);
// Builds the item list from 'DITL' ditlID when the dialog has none, then the item windows in window;
// nothing for a handle that is no window.
ELVAST_C void CreateDialogControls(win32::Hwnd window, DialogPtr dialog, int16_t ditlID);
// Runs messages (waiting when there are none) until an item reports a command (*itemHit = its number)
// or the modal owner goes (*itemHit 0); pops the modal owner stack. Loops nest. The filter is not used.
ELVAST_C void ModalDialog(void* filter, int16_t* itemHit);
ELVAST_C void ParamText(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, const uint8_t* p3);
ELVAST_C int16_t CountDITL(DialogPtr dialog);
ELVAST_C void GetDialogItem(DialogPtr dialog, int16_t item, int16_t* type, Handle* handle, Rect* rect);
ELVAST_C void SetDialogItem(DialogPtr dialog, int16_t item, int16_t type, Handle handle, const Rect* rect);
ELVAST_C void GetDialogItemText(Handle item, uint8_t* text);
ELVAST_C int32_t SetDialogItemText(Handle item, const uint8_t* text);
ELVAST_C void SelectDialogItemText(DialogPtr dialog, int16_t item, int16_t start, int16_t end);
ELVAST_C void DrawDialog(DialogPtr dialog);
ELVAST_C void CloseDialog(DialogPtr dialog);
ELVAST_C void DisposeDialog(DialogPtr dialog);
// An alert from the "ALRT" resource alertID of hResInst, shown in dialog template 10001 owned by the
// modal owner: the box sized to the alert's client size with its frame, centred across and a third
// down the screen, one child window per item (identifier = item number from 1; buttons at least 23
// pixels tall with a tab stop, the default one focused; "useritem" as a static showing the alert
// number, at least 14 tall; texts with ^0 to ^3 replaced, cut to 255 characters). Answers the pressed
// item; a missing resource or a box that cannot be made (or built) shows "Tondrel cannot load alert
// resource." and answers 0 or -1. The current port comes back and hWndMain is enabled again. The
// filter is not used.
ELVAST_C int16_t Alert(int16_t alertID, void* filter);
ELVAST_C int16_t StopAlert(int16_t alertID, void* filter);
ELVAST_C int16_t CautionAlert(int16_t alertID, void* filter);
ELVAST_C void InitDialogs(void* resume);
ELVAST_C void UpdateDialog(DialogPtr dialog, RgnHandle region);
ELVAST_C void DialogCut(DialogPtr dialog);
ELVAST_C void DialogCopy(DialogPtr dialog);
ELVAST_C void DialogPaste(DialogPtr dialog);
ELVAST_C void DialogDelete(DialogPtr dialog);
ELVAST_C void EMUL_ShutdownDialogs();

namespace elvast::toolbox {

// The text with ^0 to ^3 replaced by the parameter texts, every occurrence, cut to 255 characters.
std::string ParamSubstituted(const std::string& text);
// Forgets the kept centred position, the parameter texts and the item-handle ring; for tests.
void ResetDialogsForTesting();

} // namespace elvast::toolbox
