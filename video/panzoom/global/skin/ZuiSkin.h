// The skinned dialog functions: every ZUI export under the outside skin library's names, bound to
// that library's functions when a suitable one is found and otherwise to built-in fallbacks over the
// plain system dialogs and colours, and the ZC shorthands that add the tool's default style. Each
// library that links this family (the global library, the importer) carries its own table and binds
// on its own while its static data is constructed.
#pragma once

#include "outside/win32-ui/Dialogs.h"
#include "outside/win32-ui/Windows.h"

#include <cstdint>

#define ZUI_API extern "C" __attribute__((visibility("default")))

// A style record: its size in bytes, then the skin library's own words.
struct ZCStyle {
    uint32_t size;
    uint32_t flags;
    uint32_t scheme;
};

// The style the ZC shorthands pass: 12 bytes, 0x7F7F, scheme 4 (also the scheme of the colour
// queries and the style the global library initialises the controls with).
extern "C" const ZCStyle ZCDefaultStyle;

using ZuiHdc = gdi::HDC;
using ZuiDlgProc = win32::DlgProc;
using ZuiTemplate = win32::DialogTemplate;

// ---- Forwarders (each passes its arguments unchanged to the bound function and answers its
// result) and their fallbacks, which are exports of their own.
#define ZUI_ROW(forwarder, fallback, name, result, parameters, arguments)                                    \
    ZUI_API result forwarder parameters;                                                                     \
    ZUI_API result fallback parameters;
#include "video/panzoom/global/skin/ZuiFunctions.def"
#undef ZUI_ROW

// ---- Shorthands with ZCDefaultStyle.
ZUI_API intptr_t ZCDialogBox(win32::HInstance instance, const char* name, win32::Hwnd parent,
                             ZuiDlgProc procedure);
ZUI_API intptr_t ZCDialogBoxParam(win32::HInstance instance, const char* name, win32::Hwnd parent,
                                  ZuiDlgProc procedure, win32::LParam param);
ZUI_API intptr_t ZCDialogBoxIndirect(win32::HInstance instance, const ZuiTemplate* dialog, win32::Hwnd parent,
                                     ZuiDlgProc procedure);
ZUI_API intptr_t ZCDialogBoxIndirectParam(win32::HInstance instance, const ZuiTemplate* dialog,
                                          win32::Hwnd parent, ZuiDlgProc procedure, win32::LParam param);
ZUI_API win32::Hwnd ZCCreateDialogIndirect(win32::HInstance instance, const ZuiTemplate* dialog,
                                           win32::Hwnd parent, ZuiDlgProc procedure);
ZUI_API win32::Hwnd ZCCreateDialogIndirectParam(win32::HInstance instance, const ZuiTemplate* dialog,
                                                win32::Hwnd parent, ZuiDlgProc procedure,
                                                win32::LParam param);
ZUI_API uint32_t ZCGetSysColor(int32_t index);
ZUI_API uint32_t ZCGetColor(int32_t index);
ZUI_API int32_t ZCMessageBox(win32::Hwnd window, const char* text, const char* caption, uint32_t type);

namespace zui {

// Binds the skin library: "<common program files>\Fenwright Shared\Brisvane.DLL", else "Brisvane.DLL"
// by the library search; one that reports no version 1.x with x above 4 is unloaded and the
// fallbacks stay; otherwise each name it has replaces its fallback. Runs once while the static data
// is constructed; tests call it again after Unbind.
void Bind();
// Unloads the skin library and puts every fallback back.
void Unbind();
// The bound skin library's module, null when the fallbacks serve.
void* BoundModule();

} // namespace zui
