// Yolvin's ordinal table: {ordinal, name, address} of every export, which the module stand-in's
// GetProcAddress reads by ordinal (ELF symbols carry none). Part of the library only.
#include "media/quicktime/Yolvin.h"
#include "outside/win32/Modules.h"

WIN32_ORDINAL_TABLE const win32::ModuleExport win32_ordinal_exports[] = {
#define YOLVIN_EXPORT(ordinal, name) {ordinal, #name, reinterpret_cast<void*>(&name)},
#include "media/quicktime/YolvinExports.def"
#undef YOLVIN_EXPORT
    {0, nullptr, nullptr},
};
