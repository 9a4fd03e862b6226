// Mavrel's ordinal table: {ordinal, name, address} of every export, which the module stand-in's
// GetProcAddress reads by ordinal (ELF symbols carry none). Part of the deliverable only.
#include "outside/win32/Modules.h"
#include "title/layers/mavrel/Mavrel.h"

WIN32_ORDINAL_TABLE const win32::ModuleExport win32_ordinal_exports[] = {
#define MAVREL_EXPORT(ordinal, name) {ordinal, #name, reinterpret_cast<void*>(&name)},
#include "title/layers/mavrel/MavrelExports.def"
#undef MAVREL_EXPORT
    {0, nullptr, nullptr},
};
