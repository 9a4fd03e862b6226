// The CMap version deliverable Dunmere: its two C exports by name, and the ordinal table
// win32_ordinal_exports beside them for the module stand-in's GetProcAddress by ordinal.
#include <cstdint>

#include "outside/win32/Modules.h"
#include "title/fonts/dunmere/CMapVersions.h"

#define DUNMERE_EXPORT extern "C" __attribute__((visibility("default")))

// No exception leaves an export: one that escapes (memory running out) gives the read-error code.
DUNMERE_EXPORT int32_t GetCMapVer(const char* path, char* out) noexcept {
    try {
        return dunmere::GetCMapVer(path, out);
    } catch (...) {
        return dunmere::kReadError;
    }
}

DUNMERE_EXPORT int32_t CompCMapVers(const char* a, const char* b) noexcept {
    try {
        return dunmere::CompCMapVers(a, b);
    } catch (...) {
        return dunmere::kReadError;
    }
}

WIN32_ORDINAL_TABLE const win32::ModuleExport win32_ordinal_exports[] = {
    {1, "CompCMapVers", reinterpret_cast<void*>(&CompCMapVers)},
    {2, "GetCMapVer", reinterpret_cast<void*>(&GetCMapVer)},
    {0, nullptr, nullptr},
};
