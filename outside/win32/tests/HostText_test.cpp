// Tests of host text handed to narrow callers: folders named "Vidéos", "Übung" and "ビデオ" reach the
// narrow calls in the ANSI code page (1252 and 932), converted exactly once, or are refused with the
// text and the letter the code page lacks.
#include "outside/win32/CodePages.h"
#include "outside/win32/DebuggerOutput.h"
#include "outside/win32/Environment.h"
#include "outside/win32/LastError.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"
#include "outside/win32/Profile.h"
#include "outside/win32/Registry.h"
#include "outside/win32/Threads.h"
#include "outside/win32/Waitable.h"
#include "outside/win32/files/Drives.h"
#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/ProcessStart.h"
#include "outside/win32/shell/ShellFolders.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "outside/win32/tests/RegistryFolder.h"

namespace win32 {
namespace {

namespace fs = std::filesystem;

// A folder name, its bytes in a code page (null: the code page lacks a letter of it) and the first
// letter the code page lacks.
struct HostTextRow {
    const char* utf8;
    uint32_t codePage;
    const char* ansi;
    const char* letter; // as the refusal names it: the letter and its code point
};

constexpr HostTextRow kHostTextRows[] = {
    {"Vid\xC3\xA9os", 1252, "Vid\xE9os", nullptr},
    {"\xC3\x9C"
     "bung",
     1252,
     "\xDC"
     "bung",
     nullptr},
    {"\xE3\x83\x93\xE3\x83\x87\xE3\x82\xAA", 1252, nullptr, "\xE3\x83\x93 (U+30D3)"},
    {"Vid\xC3\xA9os", 932, nullptr, "\xC3\xA9 (U+00E9)"},
    {"\xC3\x9C"
     "bung",
     932, nullptr, "\xC3\x9C (U+00DC)"},
    {"\xE3\x83\x93\xE3\x83\x87\xE3\x82\xAA", 932, "\x83\x72\x83\x66\x83\x49", nullptr},
};

// The refusal line the calls say on the debug output.
std::string Refusal(const std::string& call, const std::string& what, const std::string& text,
                    const HostTextRow& row) {
    return call + ": " + what + " " + text + " holds the letter " + row.letter +
           ", which the ANSI code page " + std::to_string(row.codePage) + " lacks";
}

// A host path below an ASCII folder as a Windows path on drive C:, the last names as the code page
// gives them.
std::string OnDriveC(const fs::path& asciiFolder, const std::string& ansiRest) {
    std::string path = "C:" + asciiFolder.string() + "/" + ansiRest;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// Each test case runs in a fresh ASCII folder, with the code page of its row and the debug output
// collected; the code page goes back to 1252 at the end.
class HostText : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/corvane-host-text-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        top_ = pattern;
        SetDebugOutputSink([this](const std::string& text) { said_.push_back(text); });
    }
    void TearDown() override {
        SetDebugOutputSink(nullptr);
        SetAnsiCodePage(1252);
        std::error_code ignored;
        fs::remove_all(top_, ignored);
    }
    // A fresh folder of the row's name, the row's code page, and no refusal said yet.
    fs::path Begin(const HostTextRow& row) {
        const fs::path folder = top_ / std::to_string(case_++) / row.utf8;
        fs::create_directories(folder);
        EXPECT_TRUE(SetAnsiCodePage(row.codePage));
        said_.clear();
        return folder;
    }
    bool Said(const std::string& line) const {
        return std::find(said_.begin(), said_.end(), line) != said_.end();
    }
    std::string AllSaid() const {
        std::string all;
        for (const std::string& line : said_) all += line + "\n";
        return all;
    }

    fs::path top_;
    int case_ = 0;
    std::vector<std::string> said_;
};

// The probe's lines ("label=text|error") by label.
std::string ProbeLine(const std::string& output, const std::string& label) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(label + "=", 0) == 0) return line.substr(label.size() + 1);
    return "<no " + label + " line>";
}

// A process started in a folder of the row's name, with its temporary folder, its own file, its
// argument, a variable and its first PATH folder there, sees each in the code page or has it refused.
TEST_F(HostText, AProcessSeesItsFoldersInTheCodePageOrRefused) {
    for (const HostTextRow& row : kHostTextRows) {
        const fs::path folder = Begin(row);
        fs::copy_file(HOST_TEXT_PROBE, folder / "probe");
        fs::create_directory(folder / "tmp");
        const std::string command = "cd '" + folder.string() + "' && CORVANE_PROBE_TEXT='" + folder.string() +
                                    "' TMPDIR='" + (folder / "tmp").string() + "' PATH='" + folder.string() +
                                    ":/usr/bin' exec ./probe " + std::to_string(row.codePage) + " '" +
                                    (folder / "arg").string() + "'";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char chunk[512];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, n);
        ASSERT_EQ(pclose(pipe), 0) << output;
        const std::string uid = std::to_string(getuid());
        if (row.ansi != nullptr) {
            // Host paths stay host paths, in the code page; the folders the stand-in names are on C:.
            const std::string ansiHost = folder.parent_path().string() + "/" + row.ansi;
            const std::string windows = OnDriveC(folder.parent_path(), row.ansi);
            EXPECT_EQ(ProbeLine(output, "line"),
                      "./probe " + std::to_string(row.codePage) + " " + ansiHost + "/arg|0");
            EXPECT_EQ(ProbeLine(output, "text"), ansiHost + "|0");
            EXPECT_EQ(ProbeLine(output, "path").rfind(windows + ";", 0), 0u) << output;
            EXPECT_EQ(ProbeLine(output, "temp"), windows + "\\tmp\\corvane-tmp-" + uid + "\\|0");
            EXPECT_EQ(ProbeLine(output, "program"), windows + "\\probe|0");
            // The default search's system folder is the stand-in's own, which the probe's folder is not.
            const fs::path standIn = fs::canonical(HOST_TEXT_PROBE).parent_path() / "liboutside_win32.so";
            EXPECT_EQ(ProbeLine(output, "system"), HostPathToDriveC(standIn.string()) + "|0");
            EXPECT_EQ(output.find("said="), std::string::npos) << output;
            continue;
        }
        const std::string host = folder.string();
        EXPECT_EQ(ProbeLine(output, "line"), "|1113");
        EXPECT_EQ(ProbeLine(output, "text"), "|1113");
        EXPECT_EQ(ProbeLine(output, "path").find(row.utf8), std::string::npos) << output;
        EXPECT_EQ(ProbeLine(output, "temp"), "|1113");
        EXPECT_EQ(ProbeLine(output, "program"), "|1113");
        for (const std::string& refusal :
             {Refusal("GetCommandLineA", "the argument", host + "/arg", row),
              Refusal("GetEnvironmentVariableA", "the value of CORVANE_PROBE_TEXT", host, row),
              Refusal("Path", "the folder of PATH", host, row),
              Refusal("GetTempPathA", "the host path", host + "/tmp/corvane-tmp-" + uid, row),
              Refusal("GetModuleFileNameA", "the host path", host + "/probe", row)})
            EXPECT_NE(output.find("said=" + refusal + "\n"), std::string::npos) << refusal << "\n" << output;
    }
}

// A program started through CreateProcessA gets its code-page command line as host text, which its own
// GetCommandLineA gives back in the code page: the same bytes, converted once each way.
TEST_F(HostText, AStartedProgramGetsItsArgumentsAsHostText) {
    for (const HostTextRow& row : kHostTextRows) {
        if (row.ansi == nullptr) continue;
        const fs::path folder = Begin(row);
        fs::copy_file(HOST_TEXT_PROBE, folder / "probe");
        const std::string windows = OnDriveC(folder.parent_path(), row.ansi);
        const std::string line =
            JoinCommandLine({windows + "\\probe", std::to_string(row.codePage), windows});
        const std::string out = windows + "\\out.txt";
        const Handle file = CreateFileA(out.c_str(), kGenericWrite, kFileShareRead, nullptr, kCreateAlways,
                                        kFileAttributeNormal, nullptr);
        ASSERT_NE(file, kInvalidHandleValue) << GetLastError();
        StartupInfoA startup;
        startup.flags = kStartfUseStdHandles;
        startup.stdOutput = file;
        ProcessInformation process;
        ASSERT_TRUE(CreateProcessA(nullptr, line.c_str(), true, 0, nullptr, &startup, &process))
            << GetLastError();
        EXPECT_EQ(WaitForSingleObject(process.process, kInfinite), kWaitObject0);
        CloseHandle(process.process);
        CloseHandle(process.thread);
        CloseHandle(file);
        std::ifstream read(folder / "out.txt", std::ios::binary);
        const std::string output{std::istreambuf_iterator<char>(read), {}};
        EXPECT_EQ(ProbeLine(output, "line"), line + "|0") << output;
    }
}

// A search gives each name in the code page and leaves out, saying so, the names the code page lacks a
// letter of: a narrow caller could name no such entry.
TEST_F(HostText, SearchesLeaveOutNamesTheCodePageLacks) {
    for (const HostTextRow& row : kHostTextRows) {
        const fs::path folder = Begin(row);
        for (const char* name : {"plain", row.utf8}) std::ofstream(folder / (std::string(name) + ".txt"));
        // The folder itself has the row's name: searched through a drive mapped to it.
        DriveConfig drive;
        drive.hostFolder = folder.string();
        ASSERT_TRUE(MapDrive('H', drive));
        FindDataA found;
        std::vector<std::string> names;
        const Handle search = FindFirstFileA("H:\\*.txt", &found);
        ASSERT_NE(search, kInvalidHandleValue);
        do names.emplace_back(found.fileName);
        while (FindNextFileA(search, &found));
        EXPECT_EQ(GetLastError(), kErrorNoMoreFiles);
        FindClose(search);
        UnmapDrive('H');
        if (row.ansi != nullptr) {
            EXPECT_EQ(names, (std::vector<std::string>{"plain.txt", std::string(row.ansi) + ".txt"}));
        } else {
            EXPECT_EQ(names, std::vector<std::string>{"plain.txt"});
            EXPECT_TRUE(Said(Refusal("FindNextFileA", "the found name", std::string(row.utf8) + ".txt", row)))
                << AllSaid();
        }
    }
}

// The current folder the process starts in comes from the host: a full path made from it is in the
// code page, or refused.
TEST_F(HostText, FullPathsOverTheHostsWorkingFolder) {
    const fs::path before = fs::current_path();
    for (const HostTextRow& row : kHostTextRows) {
        const fs::path folder = Begin(row);
        fs::current_path(folder);
        ResetDrives();
        char buffer[1024];
        SetLastError(0);
        const uint32_t length = GetFullPathNameA("clip.mpg", sizeof buffer, buffer, nullptr);
        fs::current_path(before);
        ResetDrives();
        if (row.ansi != nullptr) {
            ASSERT_NE(length, 0u) << GetLastError();
            EXPECT_EQ(std::string(buffer, length), OnDriveC(folder.parent_path(), row.ansi) + "\\clip.mpg");
        } else {
            EXPECT_EQ(length, 0u);
            EXPECT_EQ(GetLastError(), kErrorNoUnicodeTranslation);
            const std::string windows = OnDriveC(folder.parent_path(), row.utf8) + "\\clip.mpg";
            EXPECT_TRUE(Said(Refusal("GetFullPathNameA", "the path", windows, row))) << AllSaid();
        }
    }
}

// A library loaded from such a folder knows its path in the code page, or has it refused.
TEST_F(HostText, AModuleFindsItsOwnPath) {
    for (const HostTextRow& row : kHostTextRows) {
        const fs::path folder = Begin(row);
        fs::copy_file(REFUSING_MODULE, folder / "module.so");
        void* module = dlopen((folder / "module.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        const void* code = dlsym(module, "RefusingModuleAttaches");
        ASSERT_NE(code, nullptr);
        const std::string path = ModulePathOfAddress(code);
        dlclose(module);
        if (row.ansi != nullptr) {
            EXPECT_EQ(path, OnDriveC(folder.parent_path(), row.ansi) + "\\module.so");
        } else {
            EXPECT_EQ(path, "");
            EXPECT_TRUE(
                Said(Refusal("HostPathToDriveC", "the host path", (folder / "module.so").string(), row)))
                << AllSaid();
        }
    }
}

// The user's settings folder lies below $XDG_CONFIG_HOME, or ~/.config, in the project's folder: its
// Windows path is in the code page, or refused.
TEST_F(HostText, TheSettingsFolderFollowsTheHostsSettingsRule) {
    const std::string appData = EnvironmentValue("APPDATA");
    ASSERT_TRUE(SetEnvironmentVariableA("APPDATA", nullptr));
    const char* home = std::getenv("HOME");
    const std::string savedHome = home != nullptr ? home : "";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string savedConfig = config != nullptr ? config : "";
    for (const HostTextRow& row : kHostTextRows) {
        for (const bool named : {true, false}) {
            const fs::path folder = Begin(row);
            // Named: $XDG_CONFIG_HOME is <folder>/settings; else it is unset and $HOME is the folder.
            if (named) {
                setenv("XDG_CONFIG_HOME", (folder / "settings").c_str(), 1);
            } else {
                unsetenv("XDG_CONFIG_HOME");
                setenv("HOME", folder.c_str(), 1);
            }
            const fs::path settings = folder / (named ? "settings" : ".config") / "corvane";
            char path[kMaxFolderPathBytes] = {};
            const uint32_t result =
                SHGetFolderPathA(nullptr, kCsidlAppData | kCsidlFlagCreate, nullptr, 0, path);
            if (row.ansi != nullptr) {
                EXPECT_EQ(result, 0u);
                EXPECT_EQ(std::string(path),
                          OnDriveC(folder.parent_path(),
                                   std::string(row.ansi) + (named ? "/settings" : "/.config") + "/corvane"));
                EXPECT_TRUE(fs::is_directory(settings)) << settings;
            } else {
                EXPECT_EQ(result, 0x80070459u);
                EXPECT_FALSE(fs::exists(settings));
                EXPECT_TRUE(Said(Refusal("SHGetFolderPathA", "the host path", settings.string(), row)))
                    << AllSaid();
            }
        }
    }
    setenv("HOME", savedHome.c_str(), 1);
    if (savedConfig.empty())
        unsetenv("XDG_CONFIG_HOME");
    else
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    SetEnvironmentVariableA("APPDATA", appData.c_str());
}

// Lower-case hexadecimal digits of bytes, as the hive file writes data.
std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 15];
    }
    return hex;
}

// The registry keeps its texts as host text: a value set in the code page is held in UTF-8, and a value
// held in UTF-8 reads back in the code page, or is refused.
TEST_F(HostText, RegistryTextsAreHostTextInTheHive) {
    for (const HostTextRow& row : kHostTextRows) {
        const fs::path folder = Begin(row);
        const win32_test::RegistryFolder registry;
        ASSERT_FALSE(registry.path().empty());
        const std::string held = folder.string() + std::string(1, '\0');
        const std::string hive =
            "; registry hive HKEY_CURRENT_USER\n[]\n[Probe]\nFolder=1:" + Hex(held) + "\n";
        std::ofstream(registry.path() / "HKEY_CURRENT_USER.hive", std::ios::binary) << hive;
        HKey key = nullptr;
        ASSERT_EQ(RegOpenKeyExA(kHKeyCurrentUser, "Probe", 0, kKeyAllAccess, &key), kErrorSuccess);
        char data[1024] = {};
        uint32_t size = sizeof data;
        uint32_t type = 0;
        const uint32_t status =
            RegQueryValueExA(key, "Folder", nullptr, &type, reinterpret_cast<uint8_t*>(data), &size);
        if (row.ansi != nullptr) {
            const std::string ansi = folder.parent_path().string() + "/" + row.ansi;
            ASSERT_EQ(status, kErrorSuccess);
            EXPECT_EQ(std::string(data, size), ansi + std::string(1, '\0'));
            // Set again in the code page, it is held in the host's text as before.
            ASSERT_EQ(RegSetValueExA(key, "Again", 0, kRegSz, reinterpret_cast<const uint8_t*>(ansi.c_str()),
                                     uint32_t(ansi.size() + 1)),
                      kErrorSuccess);
            std::ifstream read(registry.path() / "HKEY_CURRENT_USER.hive", std::ios::binary);
            const std::string text{std::istreambuf_iterator<char>(read), {}};
            EXPECT_NE(text.find("Again=1:" + Hex(held) + "\n"), std::string::npos) << text;
        } else {
            EXPECT_EQ(status, kErrorNoUnicodeTranslation);
            EXPECT_TRUE(Said(Refusal("RegQueryValueExA", "the value Folder", folder.string(), row)))
                << AllSaid();
        }
        EXPECT_EQ(RegCloseKey(key), kErrorSuccess);
    }
}

// String data that is no text of the code page (a double-byte character of 932 cut in two) has no host
// form that comes back whole: it is kept, and given back, as the caller gave it, marked so in the hive.
TEST_F(HostText, RegistryDataThatIsNoTextOfTheCodePageIsKeptAsGiven) {
    const win32_test::RegistryFolder registry;
    ASSERT_FALSE(registry.path().empty());
    ASSERT_TRUE(SetAnsiCodePage(932));
    HKey key = nullptr;
    ASSERT_EQ(RegCreateKeyA(kHKeyCurrentUser, "Probe", &key), kErrorSuccess);
    const std::string cut("a\x81\0b\0\0", 6), whole("\x83\x72\0\0", 4);
    for (const std::string& data : {cut, whole})
        ASSERT_EQ(RegSetValueExA(key, data == cut ? "Cut" : "Whole", 0, kRegMultiSz,
                                 reinterpret_cast<const uint8_t*>(data.data()), uint32_t(data.size())),
                  kErrorSuccess);
    for (const std::string& data : {cut, whole}) {
        char read[16] = {};
        uint32_t size = sizeof read;
        ASSERT_EQ(RegQueryValueExA(key, data == cut ? "Cut" : "Whole", nullptr, nullptr,
                                   reinterpret_cast<uint8_t*>(read), &size),
                  kErrorSuccess);
        EXPECT_EQ(std::string(read, size), data);
    }
    std::ifstream file(registry.path() / "HKEY_CURRENT_USER.hive", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), {}};
    EXPECT_NE(text.find("Cut=7r:" + Hex(cut) + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Whole=7:" + Hex("\xE3\x83\x93" + std::string(2, '\0')) + "\n"), std::string::npos)
        << text;
    EXPECT_EQ(RegCloseKey(key), kErrorSuccess);
}

// A profile file is host text: a value written in the code page is held in UTF-8, and a value held in
// UTF-8 reads back in the code page, or is refused.
TEST_F(HostText, ProfileTextsAreHostTextInTheFile) {
    for (const HostTextRow& row : kHostTextRows) {
        const fs::path folder = Begin(row);
        std::ofstream(folder.parent_path() / "held.ini", std::ios::binary)
            << "[Paths]\r\nFolder=" << folder.string() << "\r\n";
        const std::string file = OnDriveC(folder.parent_path(), "held.ini");
        char value[1024] = {};
        SetLastError(0);
        const uint32_t length =
            GetPrivateProfileStringA("Paths", "Folder", "none", value, sizeof value, file.c_str());
        if (row.ansi != nullptr) {
            const std::string ansi = folder.parent_path().string() + "/" + row.ansi;
            EXPECT_EQ(std::string(value, length), ansi);
            const std::string written = OnDriveC(folder.parent_path(), "written.ini");
            ASSERT_TRUE(WritePrivateProfileStringA("Paths", "Folder", ansi.c_str(), written.c_str()));
            std::ifstream read(folder.parent_path() / "written.ini", std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(read), {}),
                      "[Paths]\r\nFolder=" + folder.string() + "\r\n");
        } else {
            EXPECT_EQ(length, 0u);
            EXPECT_STREQ(value, "");
            EXPECT_EQ(GetLastError(), kErrorNoUnicodeTranslation);
            EXPECT_TRUE(
                Said(Refusal("GetPrivateProfileStringA", "the value of Folder", folder.string(), row)))
                << AllSaid();
        }
    }
}

} // namespace
} // namespace win32
