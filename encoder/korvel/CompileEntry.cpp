// The three selectors of the entry point, in the order the host calls them.
#include "encoder/korvel/CompileEntry.h"

#include <cstring>
#include <memory>

#include "encoder/korvel/ExportDialog.h"
#include "encoder/korvel/ExportSession.h"
#include "encoder/korvel/ExportWorker.h"
#include "outside/host/HostRecords.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Resources.h"

namespace korvel {

namespace {

// The export settings dialog over the session being set up (the services session, whose record
// `settings` is); anything but Burn is a cancel.
int32_t RunSettingsDialog(void* owner, ExportSettings& settings) {
    ExportSession* session = Module().servicesSession;
    if (session == nullptr || &session->settings != &settings) return kEntryCancelled;
    CKorvelUIDlg dialog(win32::Hwnd(reinterpret_cast<uintptr_t>(owner)), session->discBuilder,
                        &session->userPresets, &session->systemPresets);
    return dialog.Run(&settings) == kIdBurnButton ? kEntryOk : kEntryCancelled;
}

SettingsDialog g_dialog = RunSettingsDialog;

int32_t Startup(host::ExporterInfo* info) {
    std::memcpy(&info->fileType, "DVD ", 4);
    std::memcpy(&info->subtype, "????", 4);
    info->flags16 = 1;
    info->flags20 = 1;
    info->flags32 = 0;
    info->flags296 = 4;
    info->flags304 = 1;
    info->flags308 = 1;
    // The name comes from the string table of the module that holds this code (the program's own
    // table when the code is linked into a program).
    const win32::HMODULE self = win32::ModuleOfAddress(reinterpret_cast<const void*>(&Startup));
    info->displayName[0] = '\0';
    (void)win32::LoadStringA(self, kStringDisplayName, info->displayName, int32_t(sizeof info->displayName));
    return kEntryOk;
}

const void* AcquireSuite(const host::SuiteAcquirer* basic, const char* name) {
    const void* suite = nullptr;
    if (basic->acquireSuiteByName(name, host::kSuiteVersion, &suite) != host::kSuiteErrNone) return nullptr;
    return suite;
}

// Seconds per frame of the compile record's frame rate (value and scale at the host's offsets
// 0x245 and 0x249 of the compile record); 0 for a rate of 0.
double SecondsPerFrame(const host::CompileRecord& compile) {
    const float value = float(host::OutputU32(compile.output, 573));
    const float scale = float(host::OutputU32(compile.output, 577));
    const float rate = scale != 0 ? value / scale : 0.0f;
    return rate != 0 ? 1.0 / double(rate) : 0.0;
}

int32_t ExportSettingsSelector(const host::HostStandardParams* parms, host::CompileRecord* compile,
                               host::RangeRecord* range) {
    ModuleState& module = Module();
    // A session of an earlier settings call that was never exported ends first, engine included, so
    // that it cannot end the engine the new session starts.
    delete module.currentSession;
    module.currentSession = nullptr;
    // Becomes the current session once confirmed; until then an exception or a cancel destroys it.
    auto owned = std::make_unique<ExportSession>();
    ExportSession& session = *owned;
    session.parms = parms;
    session.compile = compile;
    session.range = range;
    const host::HostUtilityFuncs* utilities = parms->suites->utilities;
    if (const host::SuiteAcquirer* basic = utilities->suiteAcquirer) {
        session.renderSuite =
            static_cast<const host::RenderSuite*>(AcquireSuite(basic, host::kRenderSuiteName));
        session.audioSuite = static_cast<const host::AudioSuite*>(AcquireSuite(basic, host::kAudioSuiteName));
        session.settingsSuite =
            static_cast<const host::SettingsSuite*>(AcquireSuite(basic, host::kSettingsSuiteName));
    }
    intptr_t folder = 0;
    utilities->settingsQuery(host::kSettingTempFolder, &folder);
    module.TemporaryFolder =
        folder != 0 ? std::string(reinterpret_cast<const char*>(folder)).substr(0, 259) : "";
    ReadPreferences(session.preferencesPath, session.settings);
    (void)session.discBuilder.InitializeEngine();

    // The range is in the host's time units: q of them a frame.
    intptr_t frameDuration = 0;
    utilities->settingsQuery(host::kSettingFrameDuration, &frameDuration);
    const double perFrame = SecondsPerFrame(*compile);
    session.settings.timelineDuration = double(compile->wholeEnd - compile->wholeStart) * perFrame;
    const int32_t q = int32_t(frameDuration);
    session.settings.workAreaDuration = q != 0 ? double(range->end / q - range->start / q) * perFrame : 0.0;

    void* owner = parms->suites->windows != nullptr && parms->suites->windows->mainWindow != nullptr
                      ? parms->suites->windows->mainWindow()
                      : nullptr;
    int32_t result = kEntryOk;
    if (g_dialog(owner, session.settings) == kEntryCancelled) {
        result = kEntryCancelled;
    } else {
        WritePreferences(session.preferencesPath, session.settings);
    }
    if (session.settings.exportRange == 0) {
        const auto frameScale = int32_t(host::OutputU32(compile->output, 577));
        range->start = int32_t(uint32_t(compile->wholeStart) * uint32_t(frameScale));
        range->end = int32_t(uint32_t(compile->wholeEnd) * uint32_t(frameScale));
    }
    if (result == kEntryOk) module.currentSession = owned.release();
    return result;
}

int32_t ExportSelector(host::CompileRecord* compile, host::RangeRecord* range) {
    ModuleState& module = Module();
    if (module.currentSession == nullptr) return kEntryOk;
    std::unique_ptr<ExportSession> session(module.currentSession);
    session->compile = compile;
    session->range = range;
    // The session ends whatever the outcome of the export; its destructor waits for the worker.
    module.currentSession = nullptr;
    const host::WindowFunctions* windows = session->parms->suites->windows;
    const win32::Hwnd owner = windows != nullptr && windows->mainWindow != nullptr
                                  ? win32::Hwnd(reinterpret_cast<uintptr_t>(windows->mainWindow()))
                                  : 0;
    session->progress.SetUp(owner, session->settings.copies);
    StartExportWorker(*session);
    (void)session->progress.RunWindow();
    return kEntryOk;
}

} // namespace

void AttachModuleOf(const void* address) noexcept {
    try {
        AttachModule(win32::ModulePathOfAddress(address));
    } catch (...) {
        // Memory ran out: the module loads without the engine's folder on "Path".
    }
}

void SetSettingsDialog(SettingsDialog dialog) {
    g_dialog = dialog != nullptr ? dialog : RunSettingsDialog;
}

int32_t CompileEntry(int32_t selector, const host::HostStandardParams* parms, void* first,
                     void* second) noexcept {
    try {
        switch (selector) {
        case host::CompileSel_Startup:
            return Startup(static_cast<host::ExporterInfo*>(first));
        case host::CompileSel_ExportSettings:
            return ExportSettingsSelector(parms, static_cast<host::CompileRecord*>(first),
                                          static_cast<host::RangeRecord*>(second));
        case host::CompileSel_Export:
            return ExportSelector(static_cast<host::CompileRecord*>(first),
                                  static_cast<host::RangeRecord*>(second));
        default:
            return kEntryOk;
        }
    } catch (...) {
        return kEntryFailed;
    }
}

} // namespace korvel
