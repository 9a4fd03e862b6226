// The Windows Media importer deliverable Bostrane: its one export, xImportEntry, which runs every selector
// under one process-wide lock and lets no exception out.
#include <cstdint>
#include <mutex>
#include <new>

#include "media/importers/bostrane/WmvImport.h"

extern "C" __attribute__((visibility("default"))) int32_t
xImportEntry(uint32_t selector, const host::HostStandardParams* parms, void* first, void* second) {
    // Made on the first call; every selector of every host thread runs alone under it.
    static std::mutex entryLock;
    std::lock_guard guard(entryLock);
    try {
        return bostrane::Dispatch(selector, parms, first, second);
    } catch (const std::bad_alloc&) {
        return host::kImportNoMemory;
    } catch (...) {
        return host::kImportLibraryError;
    }
}
