// Tests of the environment, the search of bare module names, module paths and the application-data
// folder.
#include "outside/win32/Environment.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"
#include "outside/win32/files/Drives.h"
#include "outside/win32/shell/ShellFolders.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "outside/win32/LastError.h"

namespace win32 {
namespace {

namespace fs = std::filesystem;

TEST(Environment, NamesAreCaseBlindAndBuffersFollowTheSizeRule) {
    ASSERT_TRUE(SetEnvironmentVariableA("CorvaneProbe", "value"));
    char buffer[8] = {};
    EXPECT_EQ(GetEnvironmentVariableA("CORVANEPROBE", buffer, sizeof buffer), 5u);
    EXPECT_STREQ(buffer, "value");
    char small[5] = {'x', 0};
    EXPECT_EQ(GetEnvironmentVariableA("corvaneprobe", small, sizeof small), 6u); // size needed
    EXPECT_EQ(small[0], 'x');
    ASSERT_TRUE(SetEnvironmentVariableA("CORVANEprobe", nullptr));
    EXPECT_EQ(GetEnvironmentVariableA("CorvaneProbe", buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetLastError(), kErrorEnvvarNotFound);
    EXPECT_FALSE(SetEnvironmentVariableA("a=b", "c"));
    EXPECT_FALSE(SetEnvironmentVariableA("", "c"));
    // The host's PATH is there as "Path" of folders on drive C:.
    const std::string path = EnvironmentValue("PATH");
    EXPECT_EQ(path.rfind("C:\\", 0), 0u) << path;
    EXPECT_EQ(path.find(':', 2) == std::string::npos || path.find(";C:") != std::string::npos, true);
}

class ModuleSearch : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("module-search-" + std::to_string(getpid()));
        fs::create_directories(root_ / "first");
        fs::create_directories(root_ / "Second");
        fs::copy_file(MODULES_TEST_LIBRARY, root_ / "Second" / "Probe.DLL",
                      fs::copy_options::overwrite_existing);
        DriveConfig drive;
        drive.hostFolder = root_.string();
        ASSERT_TRUE(MapDrive('M', drive));
        ASSERT_TRUE(SetEnvironmentVariableA("Path", "M:\\missing;M:\\first;m:\\second\\"));
    }
    void TearDown() override {
        SetEnvironmentVariableA("Path", saved_.c_str());
        UnmapDrive('M');
        fs::remove_all(root_);
    }
    fs::path root_;
    std::string saved_ = EnvironmentValue("Path");
};

TEST_F(ModuleSearch, BareNamesAreFoundOnPathAndModulesKnowTheirWindowsPath) {
    HMODULE module = LoadLibraryA("probe.dll");
    ASSERT_NE(module, nullptr);
    char buffer[512] = {};
    EXPECT_EQ(GetModuleFileNameA(module, buffer, sizeof buffer), 19u);
    EXPECT_STREQ(buffer, "m:\\second\\probe.dll");
    HMODULE byPath = LoadLibraryA("M:\\SECOND\\PROBE.dll");
    EXPECT_EQ(byPath, module);
    EXPECT_TRUE(FreeLibrary(byPath));
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(LoadLibraryA("absent.dll"), nullptr);
    EXPECT_EQ(GetLastError(), kErrorModNotFound);
    // The calling module's folder comes before "Path": here the test program's own folder.
    const fs::path program = fs::read_symlink("/proc/self/exe");
    const std::string name = "CallerProbe" + std::to_string(getpid()) + ".dll";
    fs::copy_file(MODULES_TEST_LIBRARY, program.parent_path() / name, fs::copy_options::overwrite_existing);
    fs::copy_file(MODULES_TEST_LIBRARY, root_ / "first" / name, fs::copy_options::overwrite_existing);
    HMODULE beside = LoadLibraryA(("callerprobe" + std::to_string(getpid()) + ".DLL").c_str());
    ASSERT_NE(beside, nullptr);
    EXPECT_EQ(GetModuleFileNameA(beside, buffer, sizeof buffer) > 0, true);
    EXPECT_EQ(std::string(buffer), HostPathToDriveC((program.parent_path() / name).string()));
    EXPECT_TRUE(FreeLibrary(beside));
    fs::remove(program.parent_path() / name);
    int local = 0;
    EXPECT_EQ(GetModuleFileNameA(&local, buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
}

TEST(ShellFolders, ApplicationDataIsMadeOnlyWithTheCreateFlag) {
    const fs::path root = fs::temp_directory_path() / ("appdata-" + std::to_string(getpid()));
    fs::create_directories(root);
    DriveConfig drive;
    drive.hostFolder = root.string();
    ASSERT_TRUE(MapDrive('U', drive));
    ASSERT_TRUE(SetEnvironmentVariableA("APPDATA", "U:\\Roaming\\"));
    char path[260] = {};
    EXPECT_EQ(SHGetFolderPathA(nullptr, kCsidlAppData, nullptr, 0, path), 0x80070002u);
    EXPECT_FALSE(fs::exists(root / "Roaming"));
    EXPECT_EQ(SHGetFolderPathA(nullptr, kCsidlAppData | kCsidlFlagCreate, nullptr, 0, path), 0u);
    EXPECT_STREQ(path, "U:\\Roaming");
    EXPECT_TRUE(fs::is_directory(root / "Roaming"));
    EXPECT_EQ(SHGetFolderPathA(nullptr, kCsidlAppData, nullptr, 0, path), 0u);
    EXPECT_EQ(SHGetFolderPathA(nullptr, 0x0005, nullptr, 0, path), 0x80070057u);
    ASSERT_TRUE(SetEnvironmentVariableA("APPDATA", "U:\\no\\such"));
    EXPECT_EQ(SHGetFolderPathA(nullptr, kCsidlAppData | kCsidlFlagCreate, nullptr, 0, path), 0x80070003u);
    SetEnvironmentVariableA("APPDATA", nullptr);
    UnmapDrive('U');
    fs::remove_all(root);
}

TEST(ShellFolders, CommonProgramFilesComeFromTheEnvironmentOrDriveC) {
    const fs::path root = fs::temp_directory_path() / ("common-files-" + std::to_string(getpid()));
    fs::create_directories(root / "Shared");
    DriveConfig drive;
    drive.hostFolder = root.string();
    ASSERT_TRUE(MapDrive('U', drive));
    ASSERT_TRUE(SetEnvironmentVariableA("CommonProgramFiles", "U:\\Shared\\"));
    char path[260] = {};
    EXPECT_EQ(SHGetFolderPathA(nullptr, kCsidlProgramFilesCommon, nullptr, 0, path), 0u);
    EXPECT_STREQ(path, "U:\\Shared");
    SetEnvironmentVariableA("CommonProgramFiles", nullptr);
    UnmapDrive('U');
    fs::remove_all(root);
    // Without the variable: the platform's place on drive C:, when it exists there.
    const uint32_t result = SHGetFolderPathA(nullptr, kCsidlProgramFilesCommon, nullptr, 0, path);
    if (result == 0)
        EXPECT_STREQ(path, "C:\\Program Files\\Common Files");
    else
        EXPECT_EQ(result, 0x80070002u);
}

} // namespace
} // namespace win32
