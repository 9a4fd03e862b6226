// Interactive open and save: the user picks files, a folder or a name to save under in the Toolbox
// emulation's Standard File dialogs, and the choices come back as new file records. Results are
// the package's status codes; cancelling is no failure (0, nothing made). Main thread only.
#pragma once

#include "foundation/file/FileTypes.h"

namespace win32 {
struct OpenFileName;
}

// Dialog option flags.
inline constexpr int32_t kFILEDialogSeveral = 1;  // several files may be picked
inline constexpr int32_t kFILEDialogFolder = 8;   // pick a folder instead of files
inline constexpr int32_t kFILEDialogNothing = 16; // show no dialog and pick nothing

// The dialog options a caller hands in (null: all zero). The fields keep their order; on this
// 64-bit platform the pointers are 8 bytes, so the record is larger than the 56 bytes of the 32-bit
// layout.
struct FILE_DialogOptions {
    int32_t flags;
    void* modalFilter; // passed to the open dialog
    // Passed to the open dialog: the Win32 file dialog's hook protocol.
    uintptr_t (*dialogHook)(uint32_t dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);
    // Sets up the open dialog's record; null: the package's own, which builds the type filter.
    Boolean (*fileFilter)(win32::OpenFileName* record);
    int32_t reserved16;
    int16_t dialogId;
    void* userValue;    // handed to the open dialog's hook with the record
    const char* prompt; // the folder browser's title or the save dialog's prompt; null: none
    void* saveLocation; // kept by a save-dialog location, read by nothing
    int32_t reserved36;
    int32_t reserved40;
    int32_t h; // dialog position (low 16 bits); h and v both 0: the default position
    int32_t v;
    int32_t reserved52;
};

// An entry of an open dialog's type list: an extension without its full stop, zero-padded.
struct FILE_TypeEntry {
    char extension[4];
    int32_t reserved;
};

namespace elvast::file {

// Routine number of the open dialogs' location codes.
inline constexpr int32_t kRoutineInteractiveOpen = 103;

// Lets the user pick one file (or, with kFILEDialogSeveral, several; with kFILEDialogFolder, a
// folder). *list becomes a handle of an array of *count file-record handles, in the dialog's
// order, that the caller disposes of (the file records and the array); null and 0 when nothing
// was picked or on a failure. The default file record (may be null; ignored when its item does
// not exist) gives the starting folder. The type list (ntypes entries) gives the filter pairs.
int32_t DoOpenInteractiveMultiple(Handle defaultSpec, const FILE_DialogOptions* options,
                                  const FILE_TypeEntry* types, int32_t ntypes, Handle* list, int32_t* count);
// The same, answering only the first pick as *spec (null when nothing was picked).
int32_t DoOpenInteractiveSingle(Handle defaultSpec, const FILE_DialogOptions* options,
                                const FILE_TypeEntry* types, int32_t ntypes, Handle* spec);
// Lets the user name a file to save under; the default name (may be null, at most 255 bytes read)
// is cleaned before the dialog shows it, and the name the user gave is cleaned again. *spec is
// the new file record, null when the user cancelled.
int32_t DoSaveInteractive(Handle defaultSpec, const FILE_DialogOptions* options, int32_t unused1,
                          int32_t unused2, const char* defaultName, Handle* spec);
// The save dialog with options holding only the prompt.
int32_t CreateLocSaveInteractive(Handle defaultSpec, const char* defaultName, const char* prompt,
                                 Handle* spec);

// Location kinds 4 and 5: runs the save dialog or the single open dialog with the location's
// position (used when neither coordinate is -1) and copies the chosen item's volume, parent id and
// name into the record. 779 when the user picked nothing.
int32_t FillFromDialog(FILEp_SpecRec& record, const FILEp_FlatLoc& location);

} // namespace elvast::file
