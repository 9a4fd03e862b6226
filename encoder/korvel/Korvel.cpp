// The export-to-DVD deliverable Korvel: its one export, xCompileEntry, and the module's load-time
// work (the application folder and the engine's folder first on "Path"). This file includes no
// library template, so the deliverable shows no symbol but its entry point.
#include <cstdint>

#include "encoder/korvel/CompileEntry.h"

extern "C" __attribute__((visibility("default"))) int32_t
xCompileEntry(int32_t selector, const host::HostStandardParams* parms, void* first, void* second) {
    return korvel::CompileEntry(selector, parms, first, second);
}

namespace {

// Process attach: runs while the library is loaded, before the loader has answered.
__attribute__((constructor)) void KorvelAttach() {
    korvel::AttachModuleOf(reinterpret_cast<const void*>(&xCompileEntry));
}

} // namespace
