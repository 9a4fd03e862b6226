// Common open and save dialogs of the user-interface stand-in: each call is recorded and answered
// from a queue that tests fill.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "outside/win32-ui/Windows.h"

namespace win32 {

// Hook procedure of a file dialog: (dialog, message, wParam, lParam) -> handled.
using OfnHookProc = uintptr_t (*)(Hwnd dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Sizes the platform's dialog record declares for itself: the full form (Windows 2000 and Me on)
// and the older form without the trailing fields.
inline constexpr uint32_t kOpenFileNameSize = 88;
inline constexpr uint32_t kOpenFileNameSizeVer400 = 76;

// Dialog flags.
inline constexpr uint32_t kOfnOverwritePrompt = 0x00000002;
inline constexpr uint32_t kOfnHideReadOnly = 0x00000004;
inline constexpr uint32_t kOfnEnableHook = 0x00000020;
inline constexpr uint32_t kOfnAllowMultiSelect = 0x00000200;
inline constexpr uint32_t kOfnPathMustExist = 0x00000800;
inline constexpr uint32_t kOfnFileMustExist = 0x00001000;
inline constexpr uint32_t kOfnExplorer = 0x00080000;

// Extended errors (CommDlgExtendedError).
inline constexpr uint32_t kCdErrStructSize = 0x0001;
inline constexpr uint32_t kCdErrInitialization = 0x0002;
inline constexpr uint32_t kFnErrBufferTooSmall = 0x3003;

// The dialog record, in the platform's field order, holding the fields the engine uses. Texts are
// borrowed from the caller for the call. `filter` is pairs of zero-ended texts (display text,
// pattern) closed by an empty text. `file` (maxFile bytes) holds the initial name on entry and the
// chosen name(s) on return; several names come as the folder, each name, each zero-ended, and an
// empty name, with fileOffset at the first name.
struct OpenFileName {
    uint32_t structSize = 0;
    Hwnd owner = 0;
    const char* filter = nullptr;
    uint32_t filterIndex = 0; // one-based; 0 lets the dialog choose
    char* file = nullptr;
    uint32_t maxFile = 0;
    const char* initialDir = nullptr;
    const char* title = nullptr;
    uint32_t flags = 0;
    uint16_t fileOffset = 0;
    uint16_t fileExtension = 0;
    const char* defExt = nullptr;
    OfnHookProc hook = nullptr;
};

// Show the dialog modally; true when the user chose, false on cancel or failure (then
// CommDlgExtendedError tells which: 0 for a cancel). Here: the call is recorded, then the oldest
// queued answer is applied; nothing queued counts as a cancel. A record whose size is neither of
// the two sizes fails with kCdErrStructSize, one without a file buffer with
// kCdErrInitialization, a chosen text longer than maxFile with kFnErrBufferTooSmall.
// Thread-safe; the record itself belongs to the calling thread.
bool GetOpenFileNameA(OpenFileName* record);
bool GetSaveFileNameA(OpenFileName* record);
// The error of the last failed dialog, 0 after a choice or a cancel.
uint32_t CommDlgExtendedError();

// ---- Script and record, for tests.

struct FileDialogAnswer {
    enum class Kind { Choose, Cancel, Fail };
    Kind kind = Kind::Cancel;
    std::string bytes;       // Choose: written to the file buffer as they stand
    uint16_t fileOffset = 0; // Choose: offset of the (first) file name
    uint32_t error = 0;      // Fail: the extended error

    // One file: its full path, the offset after the last backslash.
    static FileDialogAnswer ChooseFile(const std::string& path);
    // Several files of one folder: "folder\0name\0...\0\0", the offset at the first name.
    static FileDialogAnswer ChooseFiles(const std::string& folder, const std::vector<std::string>& names);
    static FileDialogAnswer Cancel();
    static FileDialogAnswer Fail(uint32_t error);
};

struct FileDialogCall {
    bool save = false;
    uint32_t structSize = 0;
    Hwnd owner = 0;
    std::string filterBytes; // every pair and the closing empty text, zero bytes included
    bool hasFilter = false;
    uint32_t filterIndex = 0;
    std::string initialFile; // the file buffer's text on entry
    uint32_t maxFile = 0;
    std::string initialDir;
    bool hasInitialDir = false;
    std::string title;
    uint32_t flags = 0;
    std::string defExt;
    bool hasDefExt = false;
    OfnHookProc hook = nullptr;
};

void QueueFileDialogAnswer(const FileDialogAnswer& answer);
// Every dialog shown since the last reset, oldest first.
std::vector<FileDialogCall> FileDialogCalls();
// Empties the queue and the record and clears the extended error.
void ResetFileDialogs();

} // namespace win32
