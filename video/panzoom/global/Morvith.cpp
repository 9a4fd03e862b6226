// Morvith, the pan-and-zoom tool's global library: its exports over the library's parts, and the
// process attach and detach that run while the library is loaded and unloaded.
#include "video/panzoom/global/Morvith.h"

#include "outside/win32/Modules.h"
#include "video/panzoom/global/image/PixConvert.h"

MORVITH_API int32_t FXSInitDll(morvith::FXSInitInfo* info) {
    return morvith::InitDll(info);
}

MORVITH_API int32_t FXSAllocateBuffer(FXSBuffer* buffer, uint32_t size) {
    return morvith::AllocateBuffer(buffer, size) ? 1 : 0;
}

MORVITH_API void FXSReleaseBuffer(FXSBuffer* buffer) {
    morvith::ReleaseBuffer(buffer);
}

namespace {

// The routine set is chosen while the library's static data is constructed, before attach.
const int32_t g_pixReady = morvith::PixInit();

__attribute__((constructor(200))) void MorvithAttach() {
    morvith::ProcessAttach(win32::ModuleOfAddress(reinterpret_cast<const void*>(&FXSInitDll)));
}

__attribute__((destructor(200))) void MorvithDetach() {
    morvith::ProcessDetach();
}

} // namespace
