// The QuickTime importer deliverable Kobrane: its one export, xImportEntry, which lets no exception out,
// and the module's own resource file.
#include <cstdint>
#include <new>

#include "media/importers/kobrane/QtImport.h"
#include "outside/host/ImporterRecords.h"
#include "outside/host/Ivrane.h"
#include "outside/win32/Modules.h"

extern "C" __attribute__((visibility("default"))) int32_t
xImportEntry(uint32_t selector, const host::HostStandardParams* parms, void* first, void* second) {
    try {
        return kobrane::Dispatch(selector, parms, first, second);
    } catch (const std::bad_alloc&) {
        return host::kImportNoMemory;
    } catch (...) {
        return host::kImportLibraryError;
    }
}

namespace kobrane {

int16_t OwnResFile() {
    // Entering a module the host entered already answers its number.
    static const int16_t file =
        host::EnterResFile(win32::ModuleOfAddress(reinterpret_cast<const void*>(&xImportEntry)));
    return file;
}

} // namespace kobrane
