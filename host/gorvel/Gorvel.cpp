// Gorvel: hands out the DV frames stored in its own resource table (type 10000).
#include "host/gorvel/Gorvel.h"

#include <cstring>

#include "outside/win32/Modules.h"
#include "outside/win32/Resources.h"

namespace {

constexpr uint16_t kFrameType = 10000;

// The library's own module, kept from load to unload; the frames are looked up in it.
win32::HMODULE g_module = nullptr;

__attribute__((constructor)) void GorvelAttach() {
    g_module = win32::ModuleOfAddress(reinterpret_cast<const void*>(&GorvelAttach));
}
__attribute__((destructor)) void GorvelDetach() {
    g_module = nullptr;
}

// Copies resource id to the buffer, at most bufferBytes; a missing frame or a null buffer copies
// nothing.
void ReadFrame(uint16_t id, void* buffer, uint32_t bufferBytes) {
    if (!buffer) return;
    const win32::HRSRC resource =
        win32::FindResourceA(g_module, win32::MakeIntResourceA(id), win32::MakeIntResourceA(kFrameType));
    if (!resource) return;
    const void* frame = win32::LockResource(win32::LoadResource(g_module, resource));
    if (!frame) return;
    const uint32_t frameBytes = win32::SizeofResource(g_module, resource);
    std::memcpy(buffer, frame, frameBytes < bufferBytes ? frameBytes : bufferBytes);
}

} // namespace

GORVEL_API void ExportedGorvel_Initialize() {}
GORVEL_API void ExportedGorvel_Terminate() {}

// One read export per frame: its name and resource identifier.
#define GORVEL_FRAME_EXPORT(name, id)                                                                        \
    GORVEL_API void name(void* buffer, uint32_t bufferBytes) {                                               \
        ReadFrame(id, buffer, bufferBytes);                                                                  \
    }
GORVEL_FRAME_EXPORT(ExportedGorvel_ReadPlayingOnHardwareDVFrameNTSC, 100)
GORVEL_FRAME_EXPORT(ExportedGorvel_ReadPlayingOnHardwareDVFramePAL, 101)
GORVEL_FRAME_EXPORT(ExportedGorvel_ReadBlackDVFrameNTSC, 200)
GORVEL_FRAME_EXPORT(ExportedGorvel_ReadBlackDVFramePAL, 201)
GORVEL_FRAME_EXPORT(ExportedGorvel_ReadNotYetRenderedDVFrameNTSC, 300)
GORVEL_FRAME_EXPORT(ExportedGorvel_ReadNotYetRenderedDVFramePAL, 301)
GORVEL_FRAME_EXPORT(ExportedGorvel_ReadColorBarsDVFrameNTSC, 400)
GORVEL_FRAME_EXPORT(ExportedGorvel_ReadColorBarsDVFramePAL, 401)
#undef GORVEL_FRAME_EXPORT
