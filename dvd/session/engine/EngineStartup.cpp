// Engine start-up and shut-down over the services of the lower subsystems.
#include "dvd/session/engine/EngineStartup.h"

#include <atomic>

#include "dvd/files/FileSpec.h"
#include "dvd/files/LocateFiles.h"
#include "dvd/files/api/fsapi/WinFileSystems.h"
#include "dvd/image/formatters/DVDFormatter.h"
#include "dvd/model/EditorPrototypes.h"
#include "dvd/operations/compilation/VCDDefaults.h"
#include "dvd/operations/engine/DefaultVCDMenu.h"
#include "dvd/operations/engine/VHSNavigation.h"
#include "dvd/platform/devices/Transport.h"
#include "dvd/preview/compositor/CompositorMgr.h"
#include "dvd/preview/compositor/MenuCompositor.h"
#include "dvd/preview/decoders/DecoderFactory.h"
#include "dvd/preview/decoders/PreferredDecoders.h"
#include "dvd/preview/decoders/WinDecoders.h"
#include "dvd/session/engine/FrameRetrieval.h"
#include "dvd/session/engine/ImagerAPI.h"
#include "dvd/session/engine/OldProjects.h"
#include "dvd/session/engine/TranscoderRegistryView.h"
#include "dvd/session/model/NavLayout.h"
#include "dvd/session/streams/EditorMacros.h"
#include "dvd/session/streams/MenuTemplate.h"
#include "dvd/session/streams/SessionHooks.h"
#include "dvd/sessions/SessionFileBuildHook.h"
#include "dvd/tree/NodePool.h"
#include "dvd/tree/diagnostics/DebugLog.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/quicktime/Startup.h"
#include "outside/win32/Registry.h"

#include <memory>
#include <new>
#include <utility>

namespace {

constexpr const char* kPreferredDecodersKey = "SOFTWARE\\Tesmar\\Dravel\\PreferredDecoders";

// The engine's compositor manager, made at start-up and deleted at shut-down. Written only by
// those two, which the C interface calls on one thread.
std::unique_ptr<TesmarCompositor::CompositorMgr> gCompositorMgr;
// Set when Initialize has run to its end, cleared by Deinitialize.
std::atomic<bool> gEngineStarted{false};

// QuickTime's errors are 16-bit; the callers get them sign-extended.
int32_t QuickTimeResult(qt::OSErr error) {
    return int32_t(int16_t(error));
}

void StartCompositorMgr() {
    // The manager registers itself as the instance when made: the old one must go first.
    gCompositorMgr.reset();
    gCompositorMgr.reset(new (std::nothrow) TesmarCompositor::CompositorMgr);
    if (!gCompositorMgr) ThrowKVErr(kErrOutOfMemory);
    gCompositorMgr->Initialize();
    // Both render compositors draw the drop shadow: the preview one (720 x 576) and the build one.
    gCompositorMgr->GetPreviewCompositor()->SetDropShadowSwitch(true);
    gCompositorMgr->GetBuildCompositor()->SetDropShadowSwitch(true);
}

// The engine's own services behind the hooks of the lower layers: the file systems, the build
// sweeps' stream loader and program-chain placement, the menu template maps, the compositor's frame
// retrieval, the (S)VCD default menu, the decoder set's stream descriptions, the releases the
// project files call, and the conversion of projects of older versions on open.
void InstallEngineHooks() {
    InstallWindowsFileSystems();
    InstallSessionFileMgrBuildHook();
    NavLayout::InstallNavLayoutBuildHooks();
    InstallTemplateMapFactory();
    InstallDefaultVCDMenuBuilder(&BuildDefaultVCDMenu);
    Image::InstallVHSNavigationStep(&VHSNavigation::AddVHSNavigation);
    DREditorMacros::InstallStreamFrameRetrieval(&DREditorMacros::RetrieveProjectStreamFrame);
    SessionHooks hooks = GetSessionHooks();
    hooks.upgradeProject = [](DREditor& root) { ConvertOldProject(root); };
    hooks.releaseDecoderFactories = [] { DestroyDecoderFactories(); };
    hooks.releaseTranscoders = [] { return TranscoderRegistry::Shutdown(); };
    hooks.describeStreams = [](CWinDecoders& decoders, const FileSpec& file, Stream::StreamInfoArray& list) {
        return decoders.DescribeStreams(&file, list);
    };
    (void)InstallSessionHooks(std::move(hooks));
}

} // namespace

namespace DREngine {

int32_t Initialize() {
    // Chunks whose blocks are all free go back to the heap at once.
    SetNodePoolKeepCount(0);
    CreateNodePool();
    RegisterProjectEditorPrototypes();
    InstallEngineHooks();
    // No plug-in folder or no usable plug-in is not an error: the engine runs without transcoders.
    (void)TranscoderRegistry::Initialize();
    (void)TranscoderRegistry::SelectPreferredTranscoder();
    LoadDebugSwitches(false);
    ReadPreferredDecoderSettings(win32::kHKeyLocalMachine, kPreferredDecodersKey);
    BuildDecoderFactories();
    // The decoders get no owner window.
    SetDecoderInstance(nullptr);
    StartCompositorMgr();
    gEngineStarted = true;
    return 0;
}

bool IsInitialized() noexcept {
    return gEngineStarted;
}

int32_t Deinitialize() {
    gEngineStarted = false;
    // The imager facade made by the first device operation; the next one makes a new facade.
    DravelImagerAPI::DeleteInstance();
    // The recording module's log and device manager go back to it: a later start makes them anew
    // from the module as it is registered then (a caller may have unloaded and reloaded it, and
    // objects kept from before answer every command with E_FAIL).
    block_device::OstrelDeviceManager::Reset();
    gCompositorMgr.reset();
    ShutdownFileSystem();
    ShutdownMediaServices();
    return 0;
}

int32_t QTInitialize() {
    const qt::OSErr media = qt::InitializeQTML(0);
    if (media != qt::noErr) return QuickTimeResult(media);
    return QuickTimeResult(qt::EnterMovies());
}

int32_t QTDeinitialize() {
    qt::ExitMovies();
    qt::TerminateQTML();
    return 0;
}

} // namespace DREngine

void ShutdownMediaServices() {
    DestroyDecoderFactories();
    (void)TranscoderRegistry::Shutdown();
}
