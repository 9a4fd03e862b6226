// Tests of the Korvel deliverable as the host meets it: one exported function, its resources, the
// engine folder it puts first on "Path", and the engine it loads from there.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "outside/host/HostRecords.h"
#include "outside/host/TestHost.h"
#include "outside/win32-ui/Dialogs.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/Environment.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"

namespace {

namespace fs = std::filesystem;

TEST(KorvelDeliverable, ExportsTheEntryPointAlone) {
    std::string command = "nm -D --defined-only '";
    command.append(KORVEL_FILE).append("'");
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> functions;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        char address[64], kind[8], name[512];
        if (std::sscanf(line, "%63s %7s %511s", address, kind, name) == 3 &&
            (std::string(kind) == "T" || std::string(kind) == "W" || std::string(kind) == "i"))
            functions.insert(name);
    }
    ASSERT_EQ(pclose(pipe), 0) << "nm failed";
    EXPECT_EQ(functions, std::set<std::string>{"xCompileEntry"});
}

TEST(KorvelDeliverable, TheHostFindsItAndItStartsTheEngineOfItsApplicationFolder) {
    const fs::path root = fs::temp_directory_path() / ("korvel-app-" + std::to_string(getpid()));
    fs::create_directories(root / "App" / "Plug-ins");
    fs::create_directories(root / "App" / "Dravel");
    fs::copy_file(KORVEL_FILE, root / "App" / "Plug-ins" / "Korvel.prm",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(KORVEL_FAKE_ENGINE, root / "App" / "Dravel" / "Parvane.dll",
                  fs::copy_options::overwrite_existing);
    ASSERT_TRUE(win32::SetAnsiCodePage(936));
    const std::string savedPath = win32::EnvironmentValue("Path");
    const std::string app = win32::HostPathToDriveC((root / "App").string());
    {
        host::TestHostConfig config;
        config.pluginsFolder = app + "\\Plug-ins";
        host::TestHost host(config);
        ASSERT_EQ(host.LoadPlugins(), 1u);
        EXPECT_EQ(host.Exporters()[0].name, "ExportToDVD");
        EXPECT_EQ(win32::EnvironmentValue("Path").rfind(app + "\\Dravel;", 0), 0u)
            << win32::EnvironmentValue("Path");
        host::ExporterInfo info = {};
        ASSERT_EQ(host.Startup(0, &info), 0);
        EXPECT_EQ(std::string(info.displayName), "\xCA\xE4\xB3\xF6\xB5\xBD DVD");
        // The user cancels the settings dialog at once: the selector answers cancel, after starting
        // the engine found on "Path", counting its recorders on the dialog's loading thread and
        // ending the engine.
        win32::QueueDialogClick(2);
        EXPECT_EQ(host.ExportSettings(0), 2);
        EXPECT_EQ(host.Export(0), 0);
        win32::HMODULE engine = win32::LoadLibraryA((app + "\\Dravel\\Parvane.dll").c_str());
        ASSERT_NE(engine, nullptr);
        const auto log = reinterpret_cast<const char* (*)()>(win32::GetProcAddress(engine, "FakeEngineLog"));
        ASSERT_NE(log, nullptr);
        EXPECT_EQ(
            std::string(log()),
            "DR_Initialize\nDR_SetApplicationName Corvane Marquel Pro\nDR_CountDevices\nDR_Deinitialize\n");
        win32::FreeLibrary(engine);
    }
    win32::SetEnvironmentVariableA("Path", savedPath.c_str());
    win32::SetAnsiCodePage(1252);
    fs::remove_all(root);
}

} // namespace
