// What the deliverables of the second exporter interface share of their one export: the entry of their
// exporter class, and ZPIExecute's dispatch once the module knows its library.
#pragma once

#include <cstdint>

#include "media/exporters/zpi/ExporterModule.h"

namespace zpi {

// The entry of an exporter class that makes its objects with a static Make(module).
template <typename Exporter> ZPIEntry EntryOf() {
    ZPIEntry entry;
    entry.create = &Exporter::Make;
    return entry;
}

// ZPIExecute of a deliverable whose module is made at load without its library's handle: at the first
// call the handle is taken from the loader by the address of the deliverable's export, then Execute.
int32_t ExecuteInLibrary(const void* exportAddress, uintptr_t handle, uint32_t command, uintptr_t a, void* b);

} // namespace zpi
