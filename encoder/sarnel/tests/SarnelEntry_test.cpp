// Tests of Sarnel's entry and module: the exporter description, the base folder, the plug-in's
// string lookup through the host's string lists and its messages through the error suite, and the
// deliverable as the host loads it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "encoder/sarnel/SarnelModule.h"
#include "outside/host/HostRecords.h"
#include "outside/host/Ivrane.h"
#include "outside/host/TestHost.h"
#include "outside/win32/Process.h"
#include "outside/win32/tests/DynamicSymbols.h"

namespace {

namespace fs = std::filesystem;

uint32_t FieldAt(const host::ExporterInfo& info, size_t offset) {
    uint32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&info) + offset, 4);
    return value;
}

TEST(SarnelEntry, OldInterfacesAreRefusedAndTheRecordLeftAlone) {
    for (const int32_t version : {0, 1, 3}) {
        const host::HostStandardParams parms = {version, nullptr, nullptr};
        host::ExporterInfo info;
        std::memset(&info, 0xAB, sizeof info);
        EXPECT_EQ(sarnel::CompileEntry(host::CompileSel_Startup, &parms, &info, nullptr), 9) << version;
        const std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(&info),
                                         reinterpret_cast<uint8_t*>(&info) + sizeof info);
        EXPECT_EQ(bytes, std::vector<uint8_t>(sizeof info, 0xAB)) << version;
    }
}

TEST(SarnelEntry, TheDescriptionFillsItsFieldsAndNoOthers) {
    const host::HostStandardParams parms = {4, nullptr, nullptr};
    host::ExporterInfo info;
    std::memset(&info, 0xAB, sizeof info);
    ASSERT_EQ(sarnel::CompileEntry(host::CompileSel_Startup, &parms, &info, nullptr), 0);
    // "MMMM" and "????" as the host reads its four-character codes.
    EXPECT_EQ(FieldAt(info, 4), 0x4D4D4D4Du);
    EXPECT_EQ(FieldAt(info, 8), 0x3F3F3F3Fu);
    const std::string name = "Corvane Veltrane";
    EXPECT_EQ(std::string(info.displayName), name);
    const std::set<size_t> ones = {12, 16, 20, 32, 304};
    for (size_t offset = 0; offset + 4 <= sizeof info; offset += 4) {
        if (offset == 4 || offset == 8 || (offset >= 40 && offset < 40 + ((name.size() + 4) & ~size_t(3))))
            continue;
        const uint32_t expected = ones.count(offset) != 0 ? 1u : offset == 296 ? 4u : 0xABABABABu;
        EXPECT_EQ(FieldAt(info, offset), expected) << "offset " << offset;
    }
    // The name is copied with its terminator; the bytes after it keep the host's.
    EXPECT_EQ(uint8_t(info.displayName[name.size() + 1]), 0xAB);
}

TEST(SarnelEntry, OtherSelectorsDoNothing) {
    const host::HostStandardParams parms = {4, nullptr, nullptr};
    for (const int32_t selector : {1, 13, 16, -1}) {
        EXPECT_EQ(sarnel::CompileEntry(selector, &parms, nullptr, nullptr), 0) << selector;
    }
}

TEST(SarnelModule, TheBaseFolderIsTheFolderAboveThePlugIns) {
    const struct {
        const char* path;
        const char* folder;
    } rows[] = {
        {"C:\\Host\\Plug-ins\\Sarnel.prm", "C:\\Host\\"},
        {"C:\\Sarnel.prm", "C:"},
        {"Sarnel.prm", "Sarnel.prm"},
        {"", ""},
    };
    for (const auto& row : rows) EXPECT_EQ(sarnel::BaseFolderOf(row.path), row.folder) << row.path;
    // Only 259 characters are cut: here the last backslash left is the one after the drive.
    EXPECT_EQ(sarnel::BaseFolderOf("C:\\" + std::string(300, 'a') + "\\P\\S.prm"), "C:");
}

TEST(SarnelModule, PlugInStringsComeFromItsListAndTheHostFileIsRestored) {
    static int other = 0;
    const int16_t hostFile = host::EnterResFile(&other);
    host::UseResFile(hostFile);
    char text[256];
    sarnel::LoadPlugInString(text, 10001);
    EXPECT_STREQ(text, "Entire Sequence");
    EXPECT_EQ(host::CurResFile(), hostFile);
    sarnel::LoadPlugInString(text, 11007);
    EXPECT_STREQ(text, "Audio upmixing is not allowed. Cancelling the operation.");
    sarnel::LoadPlugInString(text, 10050); // inside the list, no such string
    EXPECT_STREQ(text, "");
    sarnel::LoadPlugInString(text, 10000 + 101); // past the list's 100 entries of block 100
    EXPECT_STREQ(text, "");
    EXPECT_EQ(host::CurResFile(), hostFile);
    host::UseResFile(0);
}

TEST(SarnelModule, HostMessagesGoToTheErrorSuiteWithTheHostValue) {
    host::TestHost testHost(host::TestHostConfig{});
    sarnel::ReportHostMessage(11001, testHost.Config().sequenceId); // no suite acquired: nothing
    const void* suite = nullptr;
    ASSERT_EQ(host::TestHost::AcquireSuite(host::kErrorSuiteName, 1, &suite), 0);
    sarnel::Module().errorSuite = static_cast<const host::ErrorSuite*>(suite);
    sarnel::ReportHostMessage(11001, testHost.Config().sequenceId);
    sarnel::Module().errorSuite = nullptr;
    EXPECT_EQ(testHost.Journal().errors, std::vector<std::string>{": There are no clips to build."});
}

TEST(SarnelDeliverable, ExportsTheEntryPointAlone) {
    std::set<std::string> functions;
    for (const auto& [name, kind] : win32_test::DefinedDynamicSymbols(SARNEL_FILE)) {
        if (kind == "T" || kind == "W" || kind == "i") functions.insert(name);
    }
    EXPECT_EQ(functions, std::set<std::string>{"xCompileEntry"});
}

TEST(SarnelDeliverable, TheHostFindsItByItsResourcesAndItDescribesItself) {
    const fs::path root = fs::temp_directory_path() / ("sarnel-app-" + std::to_string(getpid()));
    fs::create_directories(root / "Host" / "Plug-ins");
    fs::copy_file(SARNEL_FILE, root / "Host" / "Plug-ins" / "Sarnel.prm",
                  fs::copy_options::overwrite_existing);
    {
        host::TestHostConfig config;
        config.pluginsFolder = win32::HostPathToDriveC((root / "Host").string()) + "\\Plug-ins";
        host::TestHost testHost(config);
        ASSERT_EQ(testHost.LoadPlugins(), 1u);
        EXPECT_EQ(testHost.Exporters()[0].name, "Sarnel");
        // The test host speaks interface version 1.
        host::ExporterInfo info = {};
        EXPECT_EQ(testHost.Startup(0, &info), 9);
        host::HostStandardParams parms = *testHost.Parms();
        parms.interfaceVersion = 4;
        const int16_t before = host::CurResFile();
        ASSERT_EQ(testHost.Exporters()[0].entry(host::CompileSel_Startup, &parms, &info, nullptr), 0);
        EXPECT_EQ(std::string(info.displayName), "Corvane Veltrane");
        EXPECT_EQ(host::CurResFile(), before);
        // Attached as the module in Host\Plug-ins, Sarnel's base folder is Host with its backslash.
        const sarnel::ModuleState saved = sarnel::Module();
        sarnel::AttachModuleOf(reinterpret_cast<const void*>(testHost.Exporters()[0].entry));
        EXPECT_EQ(sarnel::Module().baseFolder, win32::HostPathToDriveC((root / "Host").string()) + "\\");
        EXPECT_NE(sarnel::Module().instance, nullptr);
        sarnel::Module() = saved;
    }
    fs::remove_all(root);
}

} // namespace
