// The AVI exporter deliverable Opalen: its one export, ZPIExecute, over the module of its one entry.
#include "media/exporters/opalen/OpalenExporter.h"
#include "media/exporters/zpi/LibraryEntry.h"

#include <cstdint>

namespace {

// Built when the library loads; its handle is taken from the loader at the first call.
zpi::ZPIExporterModule g_module(nullptr, 0, zpi::EntryOf<opalen::OpalenExporter>());

} // namespace

extern "C" __attribute__((visibility("default"))) int32_t ZPIExecute(uintptr_t handle, uint32_t command,
                                                                     uintptr_t a, void* b) {
    return zpi::ExecuteInLibrary(reinterpret_cast<const void*>(&ZPIExecute), handle, command, a, b);
}
