// The QuickTime exporter deliverable Calvrin: its one export, xCompileEntry, which lets no exception out,
// and the module's own resource file.
#include "media/exporters/calvrin/CalvrinEntry.h"
#include "outside/host/HostRecords.h"
#include "outside/host/Ivrane.h"
#include "outside/win32/Modules.h"

#include <cstdint>
#include <new>

namespace {

constexpr int32_t kFailed = 9;

} // namespace

extern "C" __attribute__((visibility("default"))) int32_t
xCompileEntry(int32_t selector, const host::HostStandardParams* parms, void* first, void* second) {
    try {
        return calvrin::Dispatch(selector, parms, first, second);
    } catch (...) {
        return kFailed;
    }
}

namespace calvrin {

int16_t OwnResFile() {
    // Entering a module the host entered already answers its number.
    static const int16_t file =
        host::EnterResFile(win32::ModuleOfAddress(reinterpret_cast<const void*>(&xCompileEntry)));
    return file;
}

} // namespace calvrin
