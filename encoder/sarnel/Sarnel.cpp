// The media-export deliverable Sarnel: its one export, xCompileEntry, and the module's load-time
// work (instance and base folder). This file includes no library template, so the deliverable
// shows no symbol but its entry point.
#include <cstdint>

#include "encoder/sarnel/SarnelModule.h"

extern "C" __attribute__((visibility("default"))) int32_t
xCompileEntry(int32_t selector, const host::HostStandardParams* parms, void* first, void* second) {
    return sarnel::CompileEntry(selector, parms, first, second);
}

namespace {

// Process attach: runs while the library is loaded, before the loader has answered.
__attribute__((constructor)) void SarnelAttach() {
    sarnel::AttachModuleOf(reinterpret_cast<const void*>(&xCompileEntry));
}

} // namespace
