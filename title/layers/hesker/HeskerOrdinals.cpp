// Hesker's ordinal table: {ordinal, name, address} of every export, which the module stand-in's
// GetProcAddress reads by ordinal (ELF symbols carry none). Part of the deliverable only.
#include "outside/win32/Modules.h"
#include "title/layers/hesker/Hesker.h"

WIN32_ORDINAL_TABLE const win32::ModuleExport win32_ordinal_exports[] = {
#define HESKER_EXPORT(ordinal, name) {ordinal, #name, reinterpret_cast<void*>(&name)},
#include "title/layers/hesker/HeskerExports.def"
#undef HESKER_EXPORT
    {0, nullptr, nullptr},
};
