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
inline constexpr uint32_t kOfnEnableTemplate = 0x00000040;
inline constexpr uint32_t kOfnAllowMultiSelect = 0x00000200;
inline constexpr uint32_t kOfnPathMustExist = 0x00000800;
inline constexpr uint32_t kOfnFileMustExist = 0x00001000;
inline constexpr uint32_t kOfnExplorer = 0x00080000;
inline constexpr uint32_t kOfnEnableSizing = 0x00800000;

// The file dialog's own controls a template may lay itself out by: OK, Cancel, the file-type
// label and the file-type list; and the notification that the dialog is set up (WM_NOTIFY with an
// OfNotify).
inline constexpr int32_t kFileDialogOk = 1;
inline constexpr int32_t kFileDialogCancel = 2;
inline constexpr int32_t kFileDialogTypeLabel = 1089;
inline constexpr int32_t kFileDialogTypeList = 1136;
inline constexpr uint32_t kCdnInitDone = static_cast<uint32_t>(-601);

// Extended errors (CommDlgExtendedError).
inline constexpr uint32_t kCdErrStructSize = 0x0001;
inline constexpr uint32_t kCdErrInitialization = 0x0002;
inline constexpr uint32_t kFnErrBufferTooSmall = 0x3003;

// The dialog record, in the platform's field order, holding the fields the engine uses. Texts are
// borrowed from the caller for the call. `filter` is pairs of zero-ended texts (display text,
// pattern) closed by an empty text. `file` (maxFile bytes) holds the initial name on entry and the
// chosen name(s) on return; several names come as the folder, each name, each zero-ended, and an
// empty name, with fileOffset at the first name.
struct OpenFileName;
struct OfNotify {
    NmHdr header;
    OpenFileName* record = nullptr;
};

// The child template a file dialog shows below its own controls (standing for a dialog resource of
// the module, in pixels, unlike the in-memory templates of Dialogs.h): the child window's size and
// its controls, each a system control class ("button", "combobox", "static"...) with its id, text
// and place in the template.
struct TemplateControl {
    int32_t id = 0;
    std::string className;
    std::string text;
    Rect rect;
};
struct ChildDialogTemplate {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<TemplateControl> controls;
};
// Registers (or replaces) the template of the module instance and resource id, or resource name.
void RegisterDialogTemplate(HInstance instance, uint32_t id, const ChildDialogTemplate& dialogTemplate);
void RegisterDialogTemplate(HInstance instance, const char* name, const ChildDialogTemplate& dialogTemplate);

struct OpenFileName {
    uint32_t structSize = 0;
    Hwnd owner = 0;
    HInstance instance = nullptr; // the module of the template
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
    intptr_t custData = 0; // handed to the hook with the record
    OfnHookProc hook = nullptr;
    uint32_t templateId = 0;            // with kOfnEnableTemplate: the instance's template of this id
    const char* templateName = nullptr; // or, when set, of this resource name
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

// What the user does in the dialog before the answer, each given to the hook of a record with
// kOfnEnableHook (with kOfnEnableTemplate, on the template's child window; else on the dialog):
// a selection in a template's combo box (set, then WM_COMMAND with kCbnSelChange), a click on a
// template's button (WM_COMMAND with kBnClicked), a new dialog size (the dialog is moved, then
// WM_SIZE), the set-up notification (WM_NOTIFY with kCdnInitDone) or a redraw switch (WM_SETREDRAW
// with value as wParam), as the dialog sends while it lays itself out. An explorer-style dialog
// with a hook and no template gives the hook an empty child window of the dialog, as the platform
// does; an old-style one gives it the dialog itself.
struct HookMessage {
    enum class Kind { Select, Click, Size, InitDone, Redraw };
    Kind kind = Kind::InitDone;
    int32_t control = 0;
    int32_t value = 0; // Select: the entry; Size: the width
    int32_t height = 0;
    static HookMessage Select(int32_t control, int32_t entry) { return {Kind::Select, control, entry, 0}; }
    static HookMessage Click(int32_t control) { return {Kind::Click, control, 0, 0}; }
    static HookMessage Size(int32_t width, int32_t height) { return {Kind::Size, 0, width, height}; }
    static HookMessage InitDone() { return {Kind::InitDone, 0, 0, 0}; }
    static HookMessage Redraw(bool on) { return {Kind::Redraw, 0, on ? 1 : 0, 0}; }
};

struct FileDialogAnswer {
    enum class Kind { Choose, Cancel, Fail };
    Kind kind = Kind::Cancel;
    std::string bytes;                     // Choose: written to the file buffer as they stand;
                                           // Cancel: the text left there (see CancelLeaving)
    uint16_t fileOffset = 0;               // Choose: offset of the (first) file name
    uint32_t error = 0;                    // Fail: the extended error
    std::vector<HookMessage> hookMessages; // after WM_INITDIALOG, before the answer

    // One file: its full path, the offset after the last backslash.
    static FileDialogAnswer ChooseFile(const std::string& path);
    // Several files of one folder: "folder\0name\0...\0\0", the offset at the first name.
    static FileDialogAnswer ChooseFiles(const std::string& folder, const std::vector<std::string>& names);
    static FileDialogAnswer Cancel();
    // A cancel after the user typed into the name field: the text stays in the file buffer (when it
    // fits with its terminator; else the buffer is left alone).
    static FileDialogAnswer CancelLeaving(const std::string& text);
    static FileDialogAnswer Fail(uint32_t error);
};

struct FileDialogCall {
    bool save = false;
    uint32_t structSize = 0;
    Hwnd owner = 0;
    HInstance instance = nullptr;
    intptr_t custData = 0;
    uint32_t templateId = 0;
    std::string templateName;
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
    // With a hook: the dialog's and the template window's places (relative to the owner and the
    // dialog) and the template's controls (places relative to the template window, combo box
    // lists and selections) as the hook left them before the dialog closed.
    Rect dialogRect;
    Rect templateRect;
    struct Control {
        int32_t id = 0;
        Rect rect;
        std::vector<std::string> items;
        int32_t selection = -1;
    };
    std::vector<Control> templateControls;
};

void QueueFileDialogAnswer(const FileDialogAnswer& answer);
// Every dialog shown since the last reset, oldest first.
std::vector<FileDialogCall> FileDialogCalls();
// Empties the queue and the record and clears the extended error.
void ResetFileDialogs();

} // namespace win32
