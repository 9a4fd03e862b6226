// The deliverables' one export.
#include "media/exporters/zpi/LibraryEntry.h"

#include "outside/win32/Modules.h"

namespace zpi {

int32_t ExecuteInLibrary(const void* exportAddress, uintptr_t handle, uint32_t command, uintptr_t a,
                         void* b) {
    if (ZPIExporterModule* module = ZPIExporterModule::Current(); module != nullptr && !module->Instance())
        module->SetInstance(win32::ModuleOfAddress(exportAddress));
    return Execute(handle, command, a, b);
}

} // namespace zpi
