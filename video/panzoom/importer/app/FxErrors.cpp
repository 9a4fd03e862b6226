// The application object's error state, its texts and message boxes, the repetition guard in the
// user's settings, the resource look-up order and the settings under the product key.
#include "video/panzoom/importer/app/FxApp.h"

#include "outside/win32-ui/Icons.h"
#include "outside/win32/Registry.h"
#include "outside/win32/Resources.h"
#include "outside/win32/SystemTime.h"
#include "video/panzoom/global/settings/Settings.h"
#include "video/panzoom/global/skin/ZuiSkin.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace panzoom {

namespace {

// Texts of 400 or less are all text 401 ("Initialization failed." of Morvith).
uint32_t TextId(uint32_t code) {
    // Only the low 16 bits choose the text: 0x10195 gives 405, while 0x10190 gives 400 and so
    // becomes 401.
    const uint32_t id = code & 0xFFFF;
    return id <= 400 ? 401 : id;
}

// Whole seconds since 1 January 1970 of the system clock (which tests may freeze).
uint32_t SecondsSince1970() {
    win32::SystemTime now;
    win32::GetSystemTime(&now);
    using namespace std::chrono;
    // The calendar date becomes a count of days, to which the time of day is added: 2 January
    // 1970, 00:01:00 gives 86400 + 60 = 86460. Milliseconds are dropped.
    const sys_days day{year{now.year} / month{now.month} / std::chrono::day{now.day}};
    const auto seconds =
        day.time_since_epoch() + hours{now.hour} + minutes{now.minute} + std::chrono::seconds{now.second};
    return static_cast<uint32_t>(duration_cast<std::chrono::seconds>(seconds).count());
}

// Under this key each guarded code has a value, named by its hexadecimal digits, that holds the
// second of its last report.
constexpr char kGuardKey[] = "Errors";
constexpr uint32_t kGuardSeconds = 5;

} // namespace

// Returns the code it was given, so a caller can report and return in one statement.
uint32_t CFxApp::ReportError(uint32_t code, ...) {
    va_list arguments;
    va_start(arguments, code);
    const uint32_t result = ReportErrorV(code, arguments);
    va_end(arguments);
    return result;
}

uint32_t CFxApp::ReportErrorV(uint32_t code, va_list arguments) {
    if (code == 0) {
        return 0;
    }
    // Held while the text is formatted too, so code and text always match for readers. The mutex
    // is not recursive: nothing called from here may report an error itself.
    std::lock_guard<std::mutex> lock(errorLock);
    // The first error of any kind and the first fatal one are kept. After warning A, fatal B and
    // fatal C, the current error is A and the fatal one is B. A fatal error is never recorded
    // without a current one.
    if (currentError != 0 && (fatalError != 0 || (code & kErrorFatal) == 0)) {
        return code; // nothing left to record: the first reports stand
    }
    if ((code & kErrorFatal) != 0 && fatalError == 0) {
        fatalError = code;
        va_list copy;
        // Formatting uses up an argument list, so it works on a copy and leaves the caller's list
        // unread.
        va_copy(copy, arguments);
        CFxString text = FormatErrorText(code, copy);
        va_end(copy);
        fatalText.Assign(text.Text());
    }
    if (currentError == 0) {
        currentError = code;
        // Here the very first report is fatal, so both records get the same text without
        // formatting it again.
        if (fatalError != 0) {
            currentText.Assign(fatalText.Text());
        } else {
            CFxString text = FormatErrorText(code, arguments);
            currentText.Assign(text.Text());
        }
    }
    return code;
}

void CFxApp::ResetErrors() {
    std::lock_guard<std::mutex> lock(errorLock);
    currentError = 0;
    fatalError = 0;
    currentText.Clear();
    fatalText.Clear();
}

uint32_t CFxApp::CurrentError() {
    std::lock_guard<std::mutex> lock(errorLock);
    return currentError;
}

uint32_t CFxApp::FatalError() {
    std::lock_guard<std::mutex> lock(errorLock);
    return fatalError;
}

CFxString CFxApp::CurrentText() {
    std::lock_guard<std::mutex> lock(errorLock);
    CFxString text;
    // The caller gets its own copy, which stays valid when another thread resets the errors.
    text.Assign(currentText.Text());
    return text;
}

uint32_t CFxApp::ShowPendingError(win32::Hwnd owner, bool preferFatal) {
    uint32_t code = 0;
    CFxString text;
    {
        // Code and text are copied under the lock, and the lock is released before the message box
        // opens. The box handles messages while it is up, and a report made from one of them would
        // otherwise block on the same mutex.
        std::lock_guard<std::mutex> lock(errorLock);
        const bool fatal = preferFatal && fatalError != 0;
        code = fatal ? fatalError : currentError;
        text.Assign(fatal ? fatalText.Text() : currentText.Text());
    }
    if (code == 0) {
        return 0;
    }
    const bool guarded = (code & kErrorGuarded) != 0;
    // A 32-bit code needs at most 8 hexadecimal digits and the zero.
    char valueName[16];
    std::snprintf(valueName, sizeof valueName, "%x", code);
    bool show = true;
    if (guarded) {
        uint32_t stored = 0;
        const uint32_t fallback = 0;
        uint32_t size = sizeof stored;
        const uint32_t now = SecondsSince1970();
        // With 100 stored, the error is held back at 104 (4 seconds) and shown again at 105. A
        // stored time later than now, as after the clock was set back, does not hold it back.
        if (ReadUserValue(win32::kRegDword, kGuardKey, valueName, &stored, &size, &fallback) &&
            stored <= now && now - stored < kGuardSeconds) {
            show = false;
        } else {
            // Written before the box opens, so that a repetition raised while it is up already
            // finds a recent time.
            WriteUserValue(win32::kRegDword, kGuardKey, valueName, &now, sizeof now);
        }
    }
    if (show) {
        ShowMessage(owner, text.Text(), (code & kErrorFatal) != 0);
    }
    if (guarded) {
        // The quiet time counts from the end of the showing; a held-back repetition extends it.
        const uint32_t now = SecondsSince1970();
        WriteUserValue(win32::kRegDword, kGuardKey, valueName, &now, sizeof now);
    }
    // Clears both records, including one that was not shown. The code is returned even when the
    // box was held back.
    ResetErrors();
    return code;
}

void CFxApp::ShowError(win32::Hwnd owner, uint32_t code, ...) {
    if (code == 0) {
        return;
    }
    va_list arguments;
    va_start(arguments, code);
    // Shows the error directly: neither the recorded errors nor the repetition guard is touched.
    CFxString text = FormatErrorText(code, arguments);
    va_end(arguments);
    ShowMessage(owner, text.Text(), (code & kErrorFatal) != 0);
}

void CFxApp::ShowMessage(win32::Hwnd owner, const char* text, bool fatal) {
    // Being fatal changes only the title; the box style is the same for both.
    CFxString title(fatal ? kTextErrorTitle : kTextWarningTitle);
    ZUIMessageBox(owner, text, title.Text(), kErrorBoxStyle);
}

CFxString CFxApp::FormatErrorText(uint32_t code, va_list arguments) {
    CFxString format(TextId(code));
    CFxString text;
    // Length counts the closing zero, so a text that is missing or empty has at most 1. The
    // resource text serves as the format string, so the arguments must match its placeholders in
    // number and type.
    if (format.Length() > 1) {
        text.FormatV(format.Text(), arguments);
    } else {
        text.Format("Unknown Error Value: %8x", code);
    }
    return text;
}

int32_t CFxApp::LoadText(uint32_t id, char* buffer, int32_t capacity) {
    // The importer's own resources come first and the common library is only the fallback, so an
    // own text replaces a shared one with the same identifier. Bitmaps and dialog templates follow
    // the same order.
    int32_t length = win32::LoadStringA(static_cast<win32::HMODULE>(resourceModule), id, buffer, capacity);
    if (length == 0 && commonLibrary != nullptr) {
        length = win32::LoadStringA(commonLibrary, id, buffer, capacity);
    }
    return length;
}

gdi::HBITMAP CFxApp::LoadBitmapResource(const char* name) {
    const auto load = [name](void* module) {
        // The zero sizes keep the bitmap's own dimensions, and the DIB section makes its pixels
        // accessible in memory. The caller owns the handle and has to delete it.
        return reinterpret_cast<gdi::HBITMAP>(win32::LoadImageA(module, reinterpret_cast<uintptr_t>(name),
                                                                win32::kImageBitmap, 0, 0,
                                                                win32::kLrCreateDibSection));
    };
    if (gdi::HBITMAP bitmap = load(resourceModule)) {
        return bitmap;
    }
    return commonLibrary != nullptr ? load(commonLibrary) : nullptr;
}

const void* CFxApp::FindDialogTemplate(const char* name, uint32_t* size) {
    constexpr uint16_t kDialogType = 5;
    const auto find = [name, size](void* module) -> const void* {
        win32::HRSRC found = win32::FindResourceA(module, name, win32::MakeIntResourceA(kDialogType));
        if (found == nullptr) {
            return nullptr;
        }
        if (size != nullptr) {
            *size = win32::SizeofResource(module, found);
        }
        // The pointer leads into the loaded module, so it must not be freed and is valid only
        // while that module stays loaded. The size is written only when the template was found.
        return win32::LockResource(win32::LoadResource(module, found));
    };
    if (const void* dialog = find(resourceModule)) {
        return dialog;
    }
    return commonLibrary != nullptr ? find(commonLibrary) : nullptr;
}

bool CFxApp::ReadMachineValue(uint32_t expectedType, const char* subKey, const char* valueName, void* buffer,
                              uint32_t* size, const void* defaultData) {
    // The namespace is needed: without it the member would call itself.
    return morvith::ReadMachineValue(expectedType, subKey, valueName, buffer, size, defaultData);
}

bool CFxApp::ReadUserValue(uint32_t expectedType, const char* subKey, const char* valueName, void* buffer,
                           uint32_t* size, const void* defaultData) {
    return morvith::ReadUserValue(expectedType, subKey, valueName, buffer, size, defaultData);
}

bool CFxApp::WriteUserValue(uint32_t type, const char* subKey, const char* valueName, const void* data,
                            uint32_t size) {
    return morvith::WriteUserValue(type, subKey, valueName, data, size);
}

bool CFxApp::ResolveInstallPath(const char* path, CFxString& out) {
    // Only paths that begin with ".\" are resolved. With the folder "C:\Zoom", ".\help\a.txt"
    // becomes "C:\Zoom\help\a.txt", because path + 1 skips the dot and keeps the backslash.
    if (path != nullptr && path[0] == '.' && path[1] == '\\') {
        char folder[256] = {};
        const char fallback[256] = {};
        uint32_t size = sizeof folder;
        if (ReadMachineValue(win32::kRegSz, nullptr, "DestDir", folder, &size, fallback)) {
            // A value that fills all 256 bytes may come without its zero, so the last byte is
            // forced.
            folder[sizeof folder - 1] = '\0';
            return out.Format("%s%s", folder, path + 1);
        }
    }
    // Any other path, or a failed look-up, is handed back unchanged with false, so out is usable
    // in either case; null becomes an empty text.
    out.Assign(path != nullptr ? path : "");
    return false;
}

// ---- Texts of the string tables.

CFxString::CFxString(uint32_t textId) : CFxString() {
    // A text that cannot be loaded leaves a string without characters; the constructor does not
    // report it.
    LoadResourceText(textId);
}

bool CFxString::LoadResourceText(uint32_t id) {
    Clear();
    if (g_app == nullptr) {
        return false;
    }
    // Enlarged 256 bytes at a time until the text no longer fills the buffer (a cut one does).
    uint32_t capacity = 0;
    // A text of 300 characters fills the first buffer with 255, which equals capacity - 1, so it
    // is read again with 512; 300 is below 511 and the loop ends. At 65536 it stops in any case.
    int32_t length = 0;
    do {
        capacity += 256;
        // A different length means that the buffer could not be enlarged, so the string is emptied
        // before giving up.
        if (SetLength(capacity) != capacity) {
            Clear();
            return false;
        }
        length = g_app->LoadText(id, data_, static_cast<int32_t>(capacity));
    } while (length > 0 && static_cast<uint32_t>(length) >= capacity - 1 && capacity < 65536);
    // Shrinks the string to the text and its zero. A missing text ends with length 1, which is why
    // FormatErrorText tests for more than 1.
    SetLength(static_cast<uint32_t>(length) + 1);
    data_[length] = '\0';
    return length > 0;
}

} // namespace panzoom
