// The export session's construction and destruction order, and the module's load-time work.
#include "encoder/korvel/ExportSession.h"

#include <vector>

#include "encoder/korvel/PresetQueries.h"
#include "outside/encoder-framework/PushEncoder.h"
#include "outside/win32/Environment.h"
#include "outside/win32/Modules.h"
#include "outside/win32/files/WinPath.h"

namespace korvel {

ModuleState& Module() {
    static ModuleState state;
    return state;
}

void AttachModule(const std::string& modulePath) {
    std::string folder = modulePath.substr(0, 259);
    // Cut at the last backslash (the plug-ins folder), then after the one before it.
    if (const size_t last = folder.rfind('\\'); last != std::string::npos) {
        folder.resize(last);
        if (const size_t before = folder.rfind('\\'); before != std::string::npos) folder.resize(before + 1);
    }
    Module().ApplicationFolder = folder;
    const std::string engineFolder = folder + "Dravel";
    const uint32_t size = win32::GetEnvironmentVariableA("Path", nullptr, 0);
    std::vector<char> old(size_t(size) + 1, '\0');
    if (size != 0 && win32::GetEnvironmentVariableA("Path", old.data(), size) == 0) return;
    win32::SetEnvironmentVariableA("Path", (engineFolder + ";" + old.data()).c_str());
}

ExportSession::ExportSession() : encoder(std::make_unique<Tondrel::CPushEncoder>()) {
    preferencesPath = PreferencesPath();
    (void)userPresets.SetPresetsFolderPath(win32::detail::AnsiToWide(UserPresetsFolder().c_str()).c_str());
    (void)systemPresets.SetPresetsFolderPath(
        win32::detail::AnsiToWide(SystemPresetsFolder().c_str()).c_str());
    Module().userPresets = &userPresets;
    Module().systemPresets = &systemPresets;
    discBuilder.SetProgress(&progress);
    richEdit = win32::LoadLibraryA("Riched20.dll");
    Module().servicesSession = this;
}

ExportSession::~ExportSession() {
    if (worker.joinable()) worker.join();
    ModuleState& module = Module();
    if (module.servicesSession == this) module.servicesSession = nullptr;
    if (richEdit != nullptr) win32::FreeLibrary(richEdit);
    if (module.userPresets == &userPresets) module.userPresets = nullptr;
    if (module.systemPresets == &systemPresets) module.systemPresets = nullptr;
    DisposePresetParser();
    encoder.reset();
    discBuilder.ShutdownEngine();
    // The managers go with the members; then nothing holds a preset's codec object any more.
    userPresets.SetVideoCodecInfo(nullptr);
    userPresets.SetAudioCodecInfo(nullptr);
    systemPresets.SetVideoCodecInfo(nullptr);
    systemPresets.SetAudioCodecInfo(nullptr);
    DropPresetCodecEncoders();
}

} // namespace korvel
