// The skin family's table, forwarders, fallbacks and shorthands, and the binding of the outside skin
// library while the static data of the library that carries the family is constructed.
#include "video/panzoom/global/skin/ZuiSkin.h"

#include "outside/win32-ui/MessageBox.h"
#include "outside/win32-ui/Monitors.h"
#include "outside/win32/Modules.h"
#include "outside/win32/shell/ShellFolders.h"

#include <string>

extern "C" const ZCStyle ZCDefaultStyle = {12, 0x7F7F, 4};

namespace {

// One address per forwarded name, each the fallback until the skin library is bound.
struct ZuiTable {
#define ZUI_ROW(forwarder, fallback, name, result, parameters, arguments)                                    \
    result(*forwarder) parameters = &fallback;
#include "video/panzoom/global/skin/ZuiFunctions.def"
#undef ZUI_ROW
};

ZuiTable g_table;
win32::HMODULE g_skinModule = nullptr;

// The skin library's version: major in the high 16 bits, minor in the low; 1.5 and later 1.x serve.
bool VersionServes(uint32_t version) {
    return version != 0 && (version >> 16) == 1 && (version & 0xFFFF) > 4;
}

win32::HMODULE LoadSkinLibrary() {
    char folder[win32::kMaxFolderPathBytes] = {};
    if (win32::SHGetFolderPathA(nullptr, win32::kCsidlProgramFilesCommon, nullptr, 0, folder) == 0) {
        const std::string path = std::string(folder) + "\\Fenwright Shared\\Brisvane.DLL";
        if (win32::HMODULE module = win32::LoadLibraryA(path.c_str())) return module;
    }
    return win32::LoadLibraryA("Brisvane.DLL");
}

// Binds once while the static data is constructed and unloads the skin library with it.
struct SkinBinding {
    SkinBinding() { zui::Bind(); }
    ~SkinBinding() { zui::Unbind(); }
};
const SkinBinding g_binding;

} // namespace

namespace zui {

void Bind() {
    if (g_skinModule != nullptr) return;
    win32::HMODULE module = LoadSkinLibrary();
    if (module == nullptr) return;
    auto* version = reinterpret_cast<uint32_t (*)()>(win32::GetProcAddress(module, "ZUIGetVersion"));
    if (version == nullptr || !VersionServes(version())) {
        win32::FreeLibrary(module);
        return;
    }
    g_skinModule = module;
#define ZUI_ROW(forwarder, fallback, name, result, parameters, arguments)                                    \
    if (void* address = win32::GetProcAddress(module, name); address != nullptr)                             \
        g_table.forwarder = reinterpret_cast<decltype(g_table.forwarder)>(address);
#include "video/panzoom/global/skin/ZuiFunctions.def"
#undef ZUI_ROW
}

void Unbind() {
    g_table = ZuiTable{};
    if (g_skinModule != nullptr) win32::FreeLibrary(g_skinModule);
    g_skinModule = nullptr;
}

void* BoundModule() {
    return g_skinModule;
}

} // namespace zui

// ---- Forwarders.
#define ZUI_ROW(forwarder, fallback, name, result, parameters, arguments)                                    \
    ZUI_API result forwarder parameters {                                                                    \
        return g_table.forwarder arguments;                                                                  \
    }
#include "video/panzoom/global/skin/ZuiFunctions.def"
#undef ZUI_ROW

// ---- Fallbacks: plain system dialogs, colours and scroll bars; the style, version and drawing
// functions quietly answer 0.
ZUI_API uint32_t _ZUIGetVersion() {
    return 0;
}
ZUI_API int32_t _ZUIInitControls(uint32_t) {
    return 0;
}
ZUI_API int32_t _ZUISetStyle(const ZCStyle*) {
    return 0;
}
ZUI_API int32_t _ZUISetDefaultStyle(const ZCStyle*) {
    return 0;
}
ZUI_API intptr_t _ZUICreateStyle(const ZCStyle*) {
    return 0;
}
ZUI_API void _ZUIReleaseStyle(intptr_t) {}
ZUI_API void _ZUISysColorChange() {}
ZUI_API intptr_t _ZUIDialogColor(win32::Hwnd, uint32_t, win32::WParam, win32::LParam) {
    return 0;
}
ZUI_API intptr_t _ZUIDialogColorEx(win32::Hwnd, uint32_t, win32::WParam, win32::LParam, const ZCStyle*) {
    return 0;
}
ZUI_API int32_t _ZUIMessageBox(win32::Hwnd window, const char* text, const char* caption, uint32_t type) {
    return win32::MessageBoxA(window, text, caption, type);
}
ZUI_API int32_t _ZUIMessageBoxEx(win32::Hwnd window, const char* text, const char* caption, uint32_t type,
                                 uint16_t language) {
    return win32::MessageBoxExA(window, text, caption, type, language);
}
ZUI_API intptr_t _ZUIDialogBox(win32::HInstance instance, const char* name, win32::Hwnd parent,
                               ZuiDlgProc procedure) {
    return win32::DialogBoxParamA(instance, name, parent, procedure, 0);
}
ZUI_API intptr_t _ZUIDialogBoxEx(win32::HInstance instance, const char* name, win32::Hwnd parent,
                                 ZuiDlgProc procedure, const ZCStyle*) {
    return _ZUIDialogBox(instance, name, parent, procedure);
}
ZUI_API intptr_t _ZUIDialogBoxParam(win32::HInstance instance, const char* name, win32::Hwnd parent,
                                    ZuiDlgProc procedure, win32::LParam param) {
    return win32::DialogBoxParamA(instance, name, parent, procedure, param);
}
ZUI_API intptr_t _ZUIDialogBoxParamEx(win32::HInstance instance, const char* name, win32::Hwnd parent,
                                      ZuiDlgProc procedure, win32::LParam param, const ZCStyle*) {
    return _ZUIDialogBoxParam(instance, name, parent, procedure, param);
}
ZUI_API intptr_t _ZUIDialogBoxIndirect(win32::HInstance instance, const ZuiTemplate* dialog,
                                       win32::Hwnd parent, ZuiDlgProc procedure) {
    return win32::DialogBoxIndirectParamA(instance, dialog, parent, procedure, 0);
}
ZUI_API intptr_t _ZUIDialogBoxIndirectEx(win32::HInstance instance, const ZuiTemplate* dialog,
                                         win32::Hwnd parent, ZuiDlgProc procedure, const ZCStyle*) {
    return _ZUIDialogBoxIndirect(instance, dialog, parent, procedure);
}
ZUI_API intptr_t _ZUIDialogBoxIndirectParam(win32::HInstance instance, const ZuiTemplate* dialog,
                                            win32::Hwnd parent, ZuiDlgProc procedure, win32::LParam param) {
    return win32::DialogBoxIndirectParamA(instance, dialog, parent, procedure, param);
}
ZUI_API intptr_t _ZUIDialogBoxIndirectParamEx(win32::HInstance instance, const ZuiTemplate* dialog,
                                              win32::Hwnd parent, ZuiDlgProc procedure, win32::LParam param,
                                              const ZCStyle*) {
    return _ZUIDialogBoxIndirectParam(instance, dialog, parent, procedure, param);
}
ZUI_API win32::Hwnd _ZUICreateDialog(win32::HInstance instance, const char* name, win32::Hwnd parent,
                                     ZuiDlgProc procedure) {
    return win32::CreateDialogParamA(instance, name, parent, procedure, 0);
}
ZUI_API win32::Hwnd _ZUICreateDialogEx(win32::HInstance instance, const char* name, win32::Hwnd parent,
                                       ZuiDlgProc procedure, const ZCStyle*) {
    return _ZUICreateDialog(instance, name, parent, procedure);
}
ZUI_API win32::Hwnd _ZUICreateDialogParam(win32::HInstance instance, const char* name, win32::Hwnd parent,
                                          ZuiDlgProc procedure, win32::LParam param) {
    return win32::CreateDialogParamA(instance, name, parent, procedure, param);
}
ZUI_API win32::Hwnd _ZUICreateDialogParamEx(win32::HInstance instance, const char* name, win32::Hwnd parent,
                                            ZuiDlgProc procedure, win32::LParam param, const ZCStyle*) {
    return _ZUICreateDialogParam(instance, name, parent, procedure, param);
}
ZUI_API win32::Hwnd _ZUICreateDialogIndirect(win32::HInstance instance, const ZuiTemplate* dialog,
                                             win32::Hwnd parent, ZuiDlgProc procedure) {
    return win32::CreateDialogIndirectParamA(instance, dialog, parent, procedure, 0);
}
ZUI_API win32::Hwnd _ZUICreateDialogIndirectEx(win32::HInstance instance, const ZuiTemplate* dialog,
                                               win32::Hwnd parent, ZuiDlgProc procedure, const ZCStyle*) {
    return _ZUICreateDialogIndirect(instance, dialog, parent, procedure);
}
ZUI_API win32::Hwnd _ZUICreateDialogIndirectParam(win32::HInstance instance, const ZuiTemplate* dialog,
                                                  win32::Hwnd parent, ZuiDlgProc procedure,
                                                  win32::LParam param) {
    return win32::CreateDialogIndirectParamA(instance, dialog, parent, procedure, param);
}
ZUI_API win32::Hwnd _ZUICreateDialogIndirectParamEx(win32::HInstance instance, const ZuiTemplate* dialog,
                                                    win32::Hwnd parent, ZuiDlgProc procedure,
                                                    win32::LParam param, const ZCStyle*) {
    return _ZUICreateDialogIndirectParam(instance, dialog, parent, procedure, param);
}
ZUI_API uint32_t _ZUIGetSysColor(int32_t index, uint32_t) {
    return win32::GetSysColor(index);
}
ZUI_API uint32_t _ZUIGetColor(int32_t index, uint32_t scheme) {
    return _ZUIGetSysColor(index, scheme);
}
ZUI_API int32_t _ZUISetScrollInfo(win32::Hwnd window, int32_t bar, const win32::ScrollInfo* info,
                                  bool redraw) {
    return win32::SetScrollInfo(window, bar, info, redraw);
}
ZUI_API bool _ZUIGetScrollInfo(win32::Hwnd window, int32_t bar, win32::ScrollInfo* info) {
    return win32::GetScrollInfo(window, bar, info);
}
ZUI_API bool _ZUISetScrollRange(win32::Hwnd window, int32_t bar, int32_t low, int32_t high, bool redraw) {
    return win32::SetScrollRange(window, bar, low, high, redraw);
}
ZUI_API bool _ZUIGetScrollRange(win32::Hwnd window, int32_t bar, int32_t* low, int32_t* high) {
    return win32::GetScrollRange(window, bar, low, high);
}
ZUI_API int32_t _ZUISetScrollPos(win32::Hwnd window, int32_t bar, int32_t position, bool redraw) {
    return win32::SetScrollPos(window, bar, position, redraw);
}
ZUI_API int32_t _ZUIGetScrollPos(win32::Hwnd window, int32_t bar) {
    return win32::GetScrollPos(window, bar);
}
ZUI_API bool _ZUIDrawFrameControl(ZuiHdc dc, const win32::Rect* rect, uint32_t type, uint32_t state) {
    return win32::DrawFrameControl(dc, rect, type, state);
}
ZUI_API int32_t _ZUIDraw3DFrame(ZuiHdc, const win32::Rect*, uint32_t) {
    return 0;
}
ZUI_API int32_t _ZUIDrawButton(ZuiHdc, uint32_t, win32::Rect, uint32_t, uint32_t) {
    return 0;
}
ZUI_API int32_t __ZUIPatchDialog(win32::Hwnd) {
    return 0;
}
ZUI_API int32_t __ZUITintBitmap(void*, uint32_t) {
    return 0;
}
ZUI_API intptr_t __ZUIWindowControlMessage(win32::Hwnd, uint32_t, win32::WParam, win32::LParam) {
    return 0;
}
ZUI_API intptr_t __ZUIWindowControlMessageDispatch(win32::Hwnd, uint32_t, win32::WParam, win32::LParam) {
    return 0;
}
ZUI_API void __ZUISetStyleOverride(const ZCStyle*) {}

// ---- Shorthands.
ZUI_API intptr_t ZCDialogBox(win32::HInstance instance, const char* name, win32::Hwnd parent,
                             ZuiDlgProc procedure) {
    return ZUIDialogBoxEx(instance, name, parent, procedure, &ZCDefaultStyle);
}
ZUI_API intptr_t ZCDialogBoxParam(win32::HInstance instance, const char* name, win32::Hwnd parent,
                                  ZuiDlgProc procedure, win32::LParam param) {
    return ZUIDialogBoxParamEx(instance, name, parent, procedure, param, &ZCDefaultStyle);
}
ZUI_API intptr_t ZCDialogBoxIndirect(win32::HInstance instance, const ZuiTemplate* dialog, win32::Hwnd parent,
                                     ZuiDlgProc procedure) {
    return ZUIDialogBoxIndirectEx(instance, dialog, parent, procedure, &ZCDefaultStyle);
}
ZUI_API intptr_t ZCDialogBoxIndirectParam(win32::HInstance instance, const ZuiTemplate* dialog,
                                          win32::Hwnd parent, ZuiDlgProc procedure, win32::LParam param) {
    return ZUIDialogBoxIndirectParamEx(instance, dialog, parent, procedure, param, &ZCDefaultStyle);
}
ZUI_API win32::Hwnd ZCCreateDialogIndirect(win32::HInstance instance, const ZuiTemplate* dialog,
                                           win32::Hwnd parent, ZuiDlgProc procedure) {
    return ZUICreateDialogIndirectEx(instance, dialog, parent, procedure, &ZCDefaultStyle);
}
ZUI_API win32::Hwnd ZCCreateDialogIndirectParam(win32::HInstance instance, const ZuiTemplate* dialog,
                                                win32::Hwnd parent, ZuiDlgProc procedure,
                                                win32::LParam param) {
    return ZUICreateDialogIndirectParamEx(instance, dialog, parent, procedure, param, &ZCDefaultStyle);
}
ZUI_API uint32_t ZCGetSysColor(int32_t index) {
    return ZUIGetSysColor(index, ZCDefaultStyle.scheme);
}
ZUI_API uint32_t ZCGetColor(int32_t index) {
    return ZUIGetColor(index, ZCDefaultStyle.scheme);
}
ZUI_API int32_t ZCMessageBox(win32::Hwnd window, const char* text, const char* caption, uint32_t type) {
    return ZUIMessageBox(window, text, caption, type);
}
