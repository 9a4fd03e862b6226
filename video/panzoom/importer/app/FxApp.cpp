// The application object's construction: Morvith found through the "CommonDll" value, the version
// handshake, and the FXS exports bound in the order of the object's slots.
#include "video/panzoom/importer/app/FxApp.h"

#include "outside/win32/Modules.h"
#include "outside/win32/Registry.h"
#include "video/panzoom/global/skin/ZuiSkin.h"
#include "video/panzoom/global/startup/Startup.h"

#include <cstring>

namespace panzoom {

CFxApp* g_app = nullptr;

namespace {

// The library file name when the machine names none.
constexpr char kDefaultCommonLibrary[] = "Fx.DLL";
constexpr uint32_t kLibraryNameBytes = 256;

template <class T> bool Bind(void* module, const char* name, T& slot) {
    slot = reinterpret_cast<T>(win32::GetProcAddress(module, name));
    return slot != nullptr;
}

} // namespace

CFxApp::CFxApp() {
    if (g_app == nullptr) {
        g_app = this;
    }
    // The importer's own module: the library that holds this code (null, the program, when the
    // importer's code is linked into one).
    resourceModule = win32::ModuleOfAddress(reinterpret_cast<const void*>(&g_app));
    dialogStyle = {12, 0x7F7F, 4};
    ZUIInitControls(4);
    ResetErrors();
    BindCommonLibrary();
}

void CFxApp::BindCommonLibrary() {
    // Reports go to the process's application object (this one when it is the first), whose
    // recorded error also ends the binding.
    CFxApp& app = *g_app;
    char name[kLibraryNameBytes] = {};
    char fallback[kLibraryNameBytes] = {};
    std::memcpy(fallback, kDefaultCommonLibrary, sizeof kDefaultCommonLibrary);
    uint32_t size = sizeof name;
    ReadMachineValue(win32::kRegSz, nullptr, "CommonDll", name, &size, fallback);
    name[sizeof name - 1] = '\0';

    commonLibrary = win32::LoadLibraryA(name);
    if (commonLibrary == nullptr) {
        app.ReportError(kErrorNoCommonLibrary);
    }
    using InitDll = int32_t (*)(morvith::FXSInitInfo*);
    InitDll initDll = nullptr;
    morvith::FXSInitInfo info;
    info.size = morvith::kInitInfoSize;
    info.version = kCommonLibraryVersion;
    if (commonLibrary == nullptr || !Bind(commonLibrary, "FXSInitDll", initDll) || initDll(&info) == 0) {
        app.ReportError(kErrorWrongVersion);
        return;
    }
    if (app.CurrentError() != 0) {
        return;
    }
    if (!Bind(commonLibrary, "FXSCreateStage", createStage) ||
        !Bind(commonLibrary, "FXSDestroyStage", destroyStage)) {
        app.ReportError(kErrorWrongVersion);
    }
    // Every slot is bound even after a missing one; one report covers them all.
    bool complete = Bind(commonLibrary, "FXSCheckVideoFormat", checkVideoFormat);
    complete &= Bind(commonLibrary, "FXSAllocateBuffer", allocateBuffer);
    complete &= Bind(commonLibrary, "FXSReleaseBuffer", releaseBuffer);
    complete &= Bind(commonLibrary, "FXSLoadImage", loadImage);
    complete &= Bind(commonLibrary, "FXSLoadImageBuffer", loadImageBuffer);
    complete &= Bind(commonLibrary, "FXSGetOpenFileName", getOpenFileName);
    complete &= Bind(commonLibrary, "FXSRegisterScene", registerScene);
    complete &= Bind(commonLibrary, "FXSSetRichText", setRichText);
    complete &= Bind(commonLibrary, "FXSGetRichText", getRichText);
    complete &= Bind(commonLibrary, "FXSRenderText", renderText);
    if (!complete) {
        app.ReportError(kErrorWrongVersion);
    }
}

CFxApp::~CFxApp() {
    if (g_app == this) {
        g_app = nullptr;
    }
    if (commonLibrary != nullptr) {
        win32::FreeLibrary(commonLibrary);
        commonLibrary = nullptr;
    }
}

} // namespace panzoom
