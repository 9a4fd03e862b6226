// The DV exporter deliverable Rosvane: its one export, ZPIExecute, over the module of its one entry.
#include "media/exporters/rosvane/RosvaneExporter.h"
#include "outside/win32/Modules.h"

#include <cstdint>

extern "C" __attribute__((visibility("default"))) int32_t ZPIExecute(uintptr_t handle, uint32_t command,
                                                                     uintptr_t a, void* b);

namespace {

zpi::ZPIEntry RosvaneEntry() {
    zpi::ZPIEntry entry;
    entry.create = &rosvane::RosvaneExporter::Make;
    return entry;
}

// Built when the library loads; its handle is taken from the loader at the first call.
zpi::ZPIExporterModule g_module(nullptr, 0, RosvaneEntry());

} // namespace

extern "C" __attribute__((visibility("default"))) int32_t ZPIExecute(uintptr_t handle, uint32_t command,
                                                                     uintptr_t a, void* b) {
    if (zpi::ZPIExporterModule* module = zpi::ZPIExporterModule::Current();
        module != nullptr && !module->Instance())
        module->SetInstance(win32::ModuleOfAddress(reinterpret_cast<const void*>(&ZPIExecute)));
    return zpi::Execute(handle, command, a, b);
}
