// The Standard File calls over the common open and save dialogs and the shell's folder browser, and
// the helpers around them: file-type filters from extensions and the registry's descriptions,
// extensions appended to names, centring a window, choosing a folder. Main thread only.
//
// Every open and save dialog, confirmed or cancelled, leaves the folder of the path in its name
// buffer as the initial folder of the next one (until the first ends, the dialogs start wherever
// the system starts them). Reply names hold at most 63 characters: a chosen file whose name is
// longer is answered as not chosen (good 0) rather than cut to a name that means another file, and
// so is a chosen path over 259 characters.
#pragma once

#include "foundation/toolbox/FileManager.h"
#include "foundation/toolbox/Types.h"

#include "outside/win32-ui/FileDialogs.h"

#include <cstddef>

// The old reply (the get and put calls without "Custom").
struct SFReply {
    Boolean good; // 1 chosen, 0 cancelled
    Boolean copy; // put calls: 0
    uint8_t reserved[2];
    OSType fType;    // put calls: 0 (the dialog sets no type)
    int16_t vRefNum; // get calls: the directory id of the file's folder cut to 16 bits; put calls: its volume
    int16_t version; // put calls: 0
    uint8_t fName[64]; // the file's name, length-prefixed
};
static_assert(sizeof(SFReply) == 76 && offsetof(SFReply, fType) == 4 && offsetof(SFReply, vRefNum) == 8 &&
                  offsetof(SFReply, fName) == 12,
              "the Toolbox's old reply record");

// The new reply (the "Custom" calls). sfGood is 0 cancelled, 1 one file chosen, 3 several chosen:
// then the first 8 bytes of sfFile.name (a pointer here) hold the address of the selection list, a
// fixed global block the caller owns and frees with GlobalFree: the folder, a NUL, each name with a
// NUL, and a second NUL after the last name. The get calls leave sfReplacing and sfType as they are.
struct StandardFileReply {
    Boolean sfGood;
    Boolean sfReplacing;
    uint8_t reserved[2];
    OSType sfType;
    FSSpec sfFile; // volume number, directory id of the file's folder, name
};
static_assert(offsetof(StandardFileReply, sfFile) == 8 && offsetof(StandardFileReply, sfFile.parID) == 10 &&
                  offsetof(StandardFileReply, sfFile.name) == 14,
              "the Toolbox's new reply record, its file location packed");

// A file filter of the get calls: called once with the dialog record, filled and not yet shown; it
// may change any field (filter, flags, buffers). Its answer is not read. When one is given the calls
// build no filter of their own.
typedef Boolean (*SFFileFilterProc)(win32::OpenFileName* record);
// A dialog hook: the Win32 file dialog's own hook protocol.
typedef win32::OfnHookProc SFDialogHookProc;
// The client's extension-description callback: (extension such as ".avi", description buffer of at
// least 256 bytes) -> true to have the description looked up in the registry instead.
typedef Boolean (*ExtToDescProc)(const char* extension, char* description);

// Type lists: `count` four-byte entries, each the four characters (in memory order) of an extension
// with its dot, such as ".avi". A count of 0 or -1 shows every file. Prompts and default names are
// length-prefixed (null: none); `where`, dialog ids, modal filters and activation arguments that
// the rows below do not name are not used.
ELVAST_C void SFGetFile(Point where, const uint8_t* prompt, SFFileFilterProc fileFilter, int16_t count,
                        const OSType* typeList, SFDialogHookProc dialogHook, SFReply* reply);
ELVAST_C void SFPGetFile(Point where, const uint8_t* prompt, SFFileFilterProc fileFilter, int16_t count,
                         const OSType* typeList, SFDialogHookProc dialogHook, SFReply* reply,
                         int16_t dialogId, void* modalFilter);
// Dialog id not 0: the client's template "IDD_SEQEXT" (explorer style) or "IDD_JMOPENFILE" of
// hResInst. The dialog hook (else the centring hook) gets every dialog message; `callerData` goes
// to the dialog record's custom data. Several files may be chosen.
ELVAST_C void CustomGetFile(SFFileFilterProc fileFilter, int16_t count, const OSType* typeList,
                            StandardFileReply* reply, int16_t dialogId, Point where,
                            SFDialogHookProc dialogHook, void* modalFilter, int16_t* activeList,
                            void* activateProc, void* callerData);
ELVAST_C void CustomGetFilePreview(SFFileFilterProc fileFilter, int16_t count, const OSType* typeList,
                                   StandardFileReply* reply, int16_t dialogId, Point where,
                                   SFDialogHookProc dialogHook, void* modalFilter, int16_t* activeList,
                                   void* activateProc, void* callerData);
ELVAST_C void CustomPutFile(const uint8_t* prompt, const uint8_t* defaultName, StandardFileReply* reply,
                            int16_t dialogId, Point where, SFDialogHookProc dialogHook, void* modalFilter,
                            int16_t* activeList, void* activateProc, void* callerData);
// The save dialog, starting in `initialFolder` (NUL-terminated; null: the remembered folder). The
// default name's extension (after its last dot, at most four letters or digits) gives the one
// filter entry and the default extension.
ELVAST_C void EMUL_CustomPutFile(const uint8_t* prompt, const uint8_t* defaultName, const char* initialFolder,
                                 StandardFileReply* reply);
ELVAST_C void SFPutFile(Point where, const uint8_t* prompt, const uint8_t* defaultName,
                        SFDialogHookProc dialogHook, SFReply* reply);
ELVAST_C void SFPPutFile(Point where, const uint8_t* prompt, const uint8_t* defaultName,
                         SFDialogHookProc dialogHook, SFReply* reply, int16_t dialogId, void* modalFilter);

// Installs the callback (null removes it) and answers it.
ELVAST_C ExtToDescProc EMUL_InstallExtToDescProc(ExtToDescProc callback);
// Always true. Without a callback, or when it answers false, the description is as the caller (or
// the callback) left it. Else it is the last default value along the chain of keys under
// HKEY_CLASSES_ROOT from the extension (each value naming the next key), cut to length - 1
// characters, or a single blank when the chain yields nothing. The chain ends at a key or value
// that is missing, unreadable (over 255 bytes) or empty, at a name already met, or after 16 keys.
// A length below 2 leaves room for nothing: the buffer is not written.
ELVAST_C Boolean GetFileDescByExt(const char* extension, int32_t length, char* description);
// Writes one filter entry at `position`: the display text (the description, unless it ends with ')'
// followed by " (pattern)"; leading blanks removed), a NUL, the pattern, a NUL and one more NUL, and
// answers the address of that last NUL, where the next entry goes. An empty pattern writes nothing.
// The caller's buffer must hold the entry (at most strlen(description) + 2 * strlen(pattern) + 6).
ELVAST_C char* AddExtDesc(const char* description, const char* pattern, char* position);
// Appends the extension to the NUL-terminated name (buffer of `length` bytes) unless the name already
// ends with it (letter case aside); true then. False when name, extension and terminator do not fit
// in the buffer; unless quiet, a message box tells the user so.
ELVAST_C Boolean CatExt(const char* extension, int32_t length, Boolean quiet, char* name);
// Whether the dialogs take the explorer style: the 95 family, or NT above version 3. Asked once.
ELVAST_C Boolean is95Interface();
// Moves the window to the middle of the desktop window, keeping its size.
ELVAST_C void EMUL_CenterWindow(win32::Hwnd window, int32_t unused, Boolean repaint);
// The shell's folder browser (file-system folders only), centred, starting at `initialFolder` when
// given; true with the chosen folder's path in `path` (260 bytes).
ELVAST_C Boolean EMUL_GetFolder(const char* title, const char* initialFolder, char* path);

namespace elvast::toolbox {

// Tests only: forgets the remembered folder, the description callback, the answer of is95Interface
// and the volume numbers handed out, as at process start.
void ResetStandardFileForTesting();

} // namespace elvast::toolbox
