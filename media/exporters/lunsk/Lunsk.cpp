// The AVI exporter deliverable Lunsk: its one export, xCompileEntry, which lets no exception out, and
// the module's own resource file.
#include "media/exporters/VfwCompileSettings.h"
#include "media/exporters/lunsk/LunskEntry.h"
#include "outside/host/Ivrane.h"
#include "outside/win32/Modules.h"

#include <cstdint>
#include <new>

extern "C" __attribute__((visibility("default"))) int32_t
xCompileEntry(int32_t selector, const host::HostStandardParams* parms, void* first, void* second) {
    try {
        return lunsk::Dispatch(selector, parms, first, second);
    } catch (const std::bad_alloc&) {
        return exporters::kCompileNoMemory;
    } catch (...) {
        return exporters::kCompileFailed;
    }
}

namespace lunsk {

int16_t OwnResFile() {
    // Entering a module the host entered already answers its number.
    static const int16_t file =
        host::EnterResFile(win32::ModuleOfAddress(reinterpret_cast<const void*>(&xCompileEntry)));
    return file;
}

} // namespace lunsk
