// Start-up and shut-down of the global library and its version handshake.
#include "video/panzoom/global/startup/Startup.h"

#include "outside/win32/FileMapping.h"
#include "video/panzoom/global/help/FxHelp.h"
#include "video/panzoom/global/image/ImageLoad.h"
#include "video/panzoom/global/presets/TvFormats.h"
#include "video/panzoom/global/skin/ZuiSkin.h"
#include "video/panzoom/global/stage/Intercom.h"
#include "video/panzoom/global/stage/StageLoader.h"
#include "video/panzoom/global/text/RichText.h"

#include <atomic>

namespace morvith {

namespace {

void* g_module = nullptr;
win32::Handle g_sharedMapping = nullptr;
SharedData* g_shared = nullptr;

void MapShared() {
    g_sharedMapping = win32::CreateFileMappingA(win32::kInvalidHandleValue, nullptr, win32::kPageReadWrite, 0,
                                                sizeof(SharedData), kSharedDataName);
    if (g_sharedMapping == nullptr) return;
    g_shared =
        static_cast<SharedData*>(win32::MapViewOfFile(g_sharedMapping, win32::kFileMapAllAccess, 0, 0, 0));
    if (g_shared == nullptr) {
        win32::CloseHandle(g_sharedMapping);
        g_sharedMapping = nullptr;
    }
}

void UnmapShared() {
    if (g_shared != nullptr) win32::UnmapViewOfFile(g_shared);
    if (g_sharedMapping != nullptr) win32::CloseHandle(g_sharedMapping);
    g_shared = nullptr;
    g_sharedMapping = nullptr;
}

} // namespace

SharedData& Shared() {
    static SharedData own{};
    return g_shared != nullptr ? *g_shared : own;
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
    (void)ZUIInitControls(4);
    MapShared();
    InitIntercom();
    RegisterHelpClass(module);
    LoadTvFormats();
    ImageInit();
    RichTextInit();
    // Plain counts across processes, without a lock: nobody inside the library reads them.
    std::atomic_ref<int32_t>(Shared().attachCount).fetch_add(1);
}

void ProcessDetach() {
    RichTextShutdown();
    ImageShutdown();
    UnloadStage();
    FreeTvFormats();
    UnregisterHelpClass();
    ReleaseIntercom();
    std::atomic_ref<int32_t>(Shared().attachCount).fetch_sub(1);
    UnmapShared();
    g_module = nullptr;
}

void* LibraryModule() {
    return g_module;
}

} // namespace morvith
