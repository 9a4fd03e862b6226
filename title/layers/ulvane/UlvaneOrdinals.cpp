// Ulvane's ordinal table: {ordinal, name, address} of every export and of the routine table's getters
// and setters, which the module stand-in's GetProcAddress reads by ordinal (ELF symbols carry none).
// Part of the deliverable only.
#include "outside/win32/Modules.h"
#include "title/layers/ulvane/PixelRoutines.h"
#include "title/layers/ulvane/Ulvane.h"

#define ULVANE_ROUTINE(get, set, name, type)                                                                 \
    extern "C" ulvane::type PLGet##name##Routine();                                                          \
    extern "C" ulvane::type PLSet##name##Routine(ulvane::type routine);
#include "title/layers/ulvane/UlvaneRoutines.def"
#undef ULVANE_ROUTINE

WIN32_ORDINAL_TABLE const win32::ModuleExport win32_ordinal_exports[] = {
#define ULVANE_EXPORT(ordinal, name) {ordinal, #name, reinterpret_cast<void*>(&name)},
#include "title/layers/ulvane/UlvaneExports.def"
#undef ULVANE_EXPORT
#define ULVANE_ROUTINE(get, set, name, type)                                                                 \
    {get, "PLGet" #name "Routine", reinterpret_cast<void*>(&PLGet##name##Routine)},                          \
        {set, "PLSet" #name "Routine", reinterpret_cast<void*>(&PLSet##name##Routine)},
#include "title/layers/ulvane/UlvaneRoutines.def"
#undef ULVANE_ROUTINE
    {0, nullptr, nullptr},
};
