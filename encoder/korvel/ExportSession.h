// All state of one export to DVD, from the export-settings selector to the end of the next export
// selector, and the module's process-wide values.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "encoder/korvel/DiscBuilder.h"
#include "encoder/korvel/EncoderServices.h"
#include "encoder/korvel/ExportSettings.h"
#include "encoder/korvel/ProgressController.h"

namespace host {
struct HostStandardParams;
struct CompileRecord;
struct RangeRecord;
struct RenderSuite;
struct AudioSuite;
struct SettingsSuite;
} // namespace host

namespace Tondrel {
class CPushEncoder;
}

namespace korvel {

class ExportSession {
public:
    // Sets the settings defaults, works out the preferences path and makes the session the services
    // session.
    ExportSession();
    // Ends the engine and clears the process-wide pointers that name this session.
    ~ExportSession();
    ExportSession(const ExportSession&) = delete;
    ExportSession& operator=(const ExportSession&) = delete;

    const host::HostStandardParams* parms = nullptr; // the host's, not owned
    host::CompileRecord* compile = nullptr;          // the host's, not owned
    host::RangeRecord* range = nullptr;              // the host's, not owned
    CDVDConfigManager userPresets;
    CDVDConfigManager systemPresets;
    ExportSettings settings;
    // Set by the progress window when the user cancels (its cancel request); read by the worker and
    // the encoder without asking again.
    std::atomic<bool> cancelRequested{false};
    // Progress steps of the transcoding task, advanced by the worker.
    std::atomic<uint32_t> progressSteps{0};
    DiscBuilder discBuilder;
    ProgressController progress{cancelRequested};
    // Replaceable by tests (a recording subclass); never null while the session lives.
    std::unique_ptr<Tondrel::CPushEncoder> encoder;
    char videoFile[260] = {};
    char audioFile[260] = {};
    int32_t audioEncoded = 0;
    int32_t videoEncoded = 0;
    std::string preferencesPath;
    const host::RenderSuite* renderSuite = nullptr; // acquired from the host, not released
    const host::AudioSuite* audioSuite = nullptr;
    const host::SettingsSuite* settingsSuite = nullptr;
    void* richEdit = nullptr; // the rich-edit library for the dialog's summary view
    // The export worker (RunExportWorker); joined before the session goes, as it may still be
    // deleting its temporary files when the user closes the window after an error.
    std::thread worker;
};

// Process-wide values of the loaded module, used on the host's thread and (read only) the worker's.
struct ModuleState {
    std::string ApplicationFolder; // the folder above the plug-ins folder, with its backslash
    std::string TemporaryFolder;   // the host's settings query 4
    ExportSession* currentSession = nullptr;
    ExportSession* servicesSession = nullptr; // read by the Hint service
    CDVDConfigManager* userPresets = nullptr; // the current session's managers
    CDVDConfigManager* systemPresets = nullptr;
};
ModuleState& Module();

// Module load: works out the application folder from the module's Windows path and puts the
// engine's folder first on "Path".
void AttachModule(const std::string& modulePath);

} // namespace korvel
