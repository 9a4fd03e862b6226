// A stand-in for the outside skin library, built in two versions (BRISVANE_VERSION) for the binding
// tests: it answers its version, keeps a log of the calls it gets with their arguments, and lacks
// "ZUIGetColor", whose fallback must stay. It links nothing of the family: its functions spell out
// the family's types (the style record by the same name; a call through a pointer of another type is
// undefined).
#include <cstdint>
#include <cstdio>
#include <string>

#define FAKE_API extern "C" __attribute__((visibility("default")))

struct ZCStyle {
    uint32_t size;
    uint32_t flags;
    uint32_t scheme;
};
using Hwnd = uint32_t;
using DlgProc = intptr_t (*)(Hwnd dialog, uint32_t message, uint64_t wParam, int64_t lParam);

namespace {

std::string g_log;

void Log(const char* format, auto... values) {
    char line[160];
    std::snprintf(line, sizeof line, format, values...);
    g_log += line;
    g_log += ';';
}

} // namespace

FAKE_API uint32_t ZUIGetVersion() {
    return BRISVANE_VERSION;
}
FAKE_API int32_t ZUIInitControls(uint32_t style) {
    Log("ZUIInitControls(%u)", style);
    return 1;
}
FAKE_API int32_t ZUIDefaultStyle(const ZCStyle* style) {
    Log("ZUIDefaultStyle(%u,%#x,%u)", style->size, style->flags, style->scheme);
    return 7;
}
FAKE_API intptr_t ZUIDialogBoxEx(void* instance, const char* name, Hwnd parent, DlgProc procedure,
                                 const ZCStyle* style) {
    Log("ZUIDialogBoxEx(%p,%s,%u,%d,%u,%#x,%u)", instance, name, parent, procedure != nullptr, style->size,
        style->flags, style->scheme);
    return 33;
}
FAKE_API uint32_t ZUIGetSysColor(int32_t index, uint32_t scheme) {
    Log("ZUIGetSysColor(%d,%u)", index, scheme);
    return 0xABCDEF;
}
FAKE_API int32_t ZUIMessageBox(Hwnd window, const char* text, const char* caption, uint32_t type) {
    Log("ZUIMessageBox(%u,%s,%s,%u)", window, text, caption, type);
    return 6;
}

// The log of every call since the last clear, each ended by ';'.
FAKE_API const char* BrisvaneCallLog() {
    return g_log.c_str();
}
FAKE_API void BrisvaneClearLog() {
    g_log.clear();
}
