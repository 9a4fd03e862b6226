// The dialog library "mpg_dlg.dll": its ordinals as plain exports and the table
// win32_ordinal_exports that the module stand-in's GetProcAddress reads.
#include "outside/vivezudadev/Dialog.h"
#include "outside/win32/Modules.h"

#define MPG_DLG_EXPORT extern "C" __attribute__((visibility("default")))

MPG_DLG_EXPORT void mpg_dlg_defaults(uint8_t* block, uint32_t videoType, uint32_t pal) {
    vivezudadev::FillDialogDefaults(block, videoType, pal);
}

MPG_DLG_EXPORT uint32_t mpg_dlg_read_settings(uint8_t* block, const char* path) {
    return vivezudadev::ReadSettingsFile(block, path);
}

WIN32_ORDINAL_TABLE const win32::ModuleExport win32_ordinal_exports[] = {
    {vivezudadev::kOrdinalDialogDefaults, "mpg_dlg_defaults", reinterpret_cast<void*>(&mpg_dlg_defaults)},
    {vivezudadev::kOrdinalReadSettings, "mpg_dlg_read_settings",
     reinterpret_cast<void*>(&mpg_dlg_read_settings)},
    {0, nullptr, nullptr},
};
