// Start-up and shut-down of the global library and its version handshake.
#include "video/panzoom/global/startup/Startup.h"

namespace morvith {

namespace {

void* g_module = nullptr;

} // namespace

SharedData& Shared() {
    static SharedData data;
    return data;
}

int32_t InitDll(FXSInitInfo* info) {
    if (info == nullptr || info->size != kInitInfoSize) return 0;
    if ((info->version >> 16) != 1 || (info->version & 0xFFFF) > 3) return 0;
    info->sharedBlock = Shared().sharedBlock;
    info->reserved1 = 0;
    info->reserved2 = 0;
    return 1;
}

void ProcessAttach(void* module) {
    g_module = module;
    ++Shared().attachCount;
}

void ProcessDetach() {
    --Shared().attachCount;
    g_module = nullptr;
}

void* LibraryModule() {
    return g_module;
}

} // namespace morvith
