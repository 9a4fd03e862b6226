// Zephrel's binding: the folder read from the registry exactly as stored, the library name appended.
#include "video/panzoom/importer/app/FxBitmapLibrary.h"

#include "outside/win32/Modules.h"
#include "outside/win32/Registry.h"
#include "video/panzoom/global/settings/Settings.h"

#include <string>

namespace panzoom {

// Loads a DLL on demand and keeps its five entry points in one global object. Bind does the work
// once and answers at once afterwards; Unload, also run by a static object at exit, frees the
// library and returns the object to its empty state. A non-null module means that all five
// pointers are usable.
CFxBitmapLibrary g_bitmapLibrary;

namespace {

// Unloads the library when the importer is unloaded.
struct UnloadAtExit {
    ~UnloadAtExit() { g_bitmapLibrary.Unload(); }
} g_unloadAtExit;

template <class T> bool BindExport(void* module, const char* name, T& slot) {
    slot = reinterpret_cast<T>(win32::GetProcAddress(module, name));
    return slot != nullptr;
}

} // namespace

bool CFxBitmapLibrary::Bind() {
    if (module != nullptr) {
        return true;
    }
    // One byte more than the size passed and zeroed, so a value of 256 bytes still ends in a zero.
    char folder[257] = {};
    const char fallback[256] = {};
    uint32_t size = 256;
    if (!morvith::ReadMachineValue(win32::kRegSz, nullptr, "DestDir", folder, &size, fallback)) {
        return false;
    }
    const std::string path = std::string(folder) + ".\\Zephrel.DLL";
    void* library = win32::LoadLibraryA(path.c_str());
    if (library == nullptr) {
        return false;
    }
    if (!BindExport(library, "_bmp_create@16", create) || !BindExport(library, "_bmp_destroy@4", destroy) ||
        !BindExport(library, "_bmp_clear@8", clear) || !BindExport(library, "_bmp_compose@20", compose) ||
        !BindExport(library, "_bmp_map_polygon@32", mapPolygon)) {
        // Slots bound before the missing export would point into the freed library. With module
        // still null, the next call tries again.
        win32::FreeLibrary(library);
        create = nullptr;
        destroy = nullptr;
        clear = nullptr;
        compose = nullptr;
        mapPolygon = nullptr;
        return false;
    }
    module = library;
    return true;
}

void CFxBitmapLibrary::Unload() {
    if (module != nullptr) {
        win32::FreeLibrary(module);
    }
    *this = CFxBitmapLibrary{};
}

} // namespace panzoom
