// The importer's application object: the global library Morvith loaded by name and its FXS exports
// bound one by one, the error state every operation records its first failure in, the resource look-up
// (the importer's own tables first, then Morvith's) and the settings under the product key. The first
// object constructed in the process is reached by every service through g_app.
#pragma once

#include "outside/gdi/Gdi.h"
#include "outside/win32-ui/Windows.h"
#include "video/panzoom/importer/core/FxArray.h"

#include <cstdarg>
#include <cstdint>
#include <mutex>

struct FXSBuffer;

namespace panzoom {

// Error codes: the low 16 bits name a text (400 or less stands for 401); bit 28 fatal; bit 29 shown at
// most once per 5 seconds.
inline constexpr uint32_t kErrorFatal = 0x10000000;
inline constexpr uint32_t kErrorGuarded = 0x20000000;
inline constexpr uint32_t kErrorNoCommonLibrary = 0x300001A1; // "Installation Error: Can't find ..."
inline constexpr uint32_t kErrorWrongVersion = 0x300001A3;    // "Installation Error: Wrong version ..."
inline constexpr uint32_t kErrorNoMemory = 0x10000194;        // "Memory allocation failed."
inline constexpr uint32_t kErrorCannotInitialise = 0x100001A9;

// Texts of the importer's own string table.
inline constexpr uint32_t kTextErrorTitle = 400;
inline constexpr uint32_t kTextWarningTitle = 500;

// The message box style of every error: error icon, task-modal, brought to the foreground.
inline constexpr uint32_t kErrorBoxStyle = 0x12010;

// The handshake version the importer asks Morvith for: 1.3.
inline constexpr uint32_t kCommonLibraryVersion = 0x00010003;

// The dialog style record handed to every dialog the importer opens.
struct FxDialogStyle {
    uint32_t size;
    uint32_t flags;
    uint32_t scheme;
};

// The bound FXS exports the importer calls (the others are bound only to prove they are there).
using FxAllocateBufferFn = int32_t (*)(FXSBuffer* buffer, uint32_t size);
using FxReleaseBufferFn = void (*)(FXSBuffer* buffer);
using FxLoadImageBufferFn = int32_t (*)(FXSBuffer* buffer, const char* path);

class CFxApp {
public:
    CFxApp();
    CFxApp(const CFxApp&) = delete;
    CFxApp& operator=(const CFxApp&) = delete;
    virtual ~CFxApp();

    // Writes a file-type name into the buffer; its length plus one.
    virtual uint32_t GetFileTypeName(char* buffer, uint32_t capacity) = 0;
    // Loads the product text.
    virtual bool GetProductText(CFxString& text) = 0;
    // Shows a text in a message box titled by text 400 (fatal) or 500; the answer is not used.
    virtual void ShowMessage(win32::Hwnd owner, const char* text, bool fatal);

    // ---- Error state.
    // Records the first error (and the first fatal one) with its formatted text; answers the code.
    uint32_t ReportError(uint32_t code, ...);
    uint32_t ReportErrorV(uint32_t code, va_list arguments);
    void ResetErrors();
    // Shows the pending error (the fatal one first when preferFatal) unless its guard holds it back,
    // empties the state and answers the code (0 when nothing was pending).
    uint32_t ShowPendingError(win32::Hwnd owner, bool preferFatal);
    // Shows the error's text at once, without recording it.
    void ShowError(win32::Hwnd owner, uint32_t code, ...);
    // The code's text formatted with the arguments, or "Unknown Error Value: %8x" with the code.
    CFxString FormatErrorText(uint32_t code, va_list arguments);
    uint32_t CurrentError();
    uint32_t FatalError();
    CFxString CurrentText();

    // ---- Resources: the importer first, then Morvith.
    // String id into the buffer (cut to capacity - 1 characters); the characters copied.
    int32_t LoadText(uint32_t id, char* buffer, int32_t capacity);
    // The bitmap resource as a device-independent section the caller deletes, or null.
    gdi::HBITMAP LoadBitmapResource(const char* name);
    // The dialog resource's template bytes (their count into size when given), or null.
    const void* FindDialogTemplate(const char* name, uint32_t* size = nullptr);

    // ---- Settings under the product key, as Morvith's functions of these names.
    bool ReadMachineValue(uint32_t expectedType, const char* subKey, const char* valueName, void* buffer,
                          uint32_t* size, const void* defaultData);
    bool ReadUserValue(uint32_t expectedType, const char* subKey, const char* valueName, void* buffer,
                       uint32_t* size, const void* defaultData);
    bool WriteUserValue(uint32_t type, const char* subKey, const char* valueName, const void* data,
                        uint32_t size);
    // A path beginning with ".\" put under the installation folder ("DestDir"): true; otherwise the
    // path unchanged and false.
    bool ResolveInstallPath(const char* path, CFxString& out);

    void* commonLibrary = nullptr;
    void* resourceModule = nullptr;
    std::mutex errorLock;
    uint32_t currentError = 0;
    uint32_t fatalError = 0;
    CFxString currentText;
    CFxString fatalText;
    void* createStage = nullptr;
    void* destroyStage = nullptr;
    void* checkVideoFormat = nullptr;
    FxAllocateBufferFn allocateBuffer = nullptr;
    FxReleaseBufferFn releaseBuffer = nullptr;
    void* loadImage = nullptr;
    FxLoadImageBufferFn loadImageBuffer = nullptr;
    void* getOpenFileName = nullptr;
    void* registerScene = nullptr;
    void* setRichText = nullptr;
    void* getRichText = nullptr;
    void* renderText = nullptr;
    FxDialogStyle dialogStyle{};

private:
    void BindCommonLibrary();
};

// The first application object of the process; null before it and after its destruction.
extern CFxApp* g_app;

} // namespace panzoom
