// Tests of the CMap version reader: the version line's rules and edge cases as a table of files, the
// comparison codes, the error codes and the deliverable's two exports.
#include "title/fonts/dunmere/CMapVersions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ios>
#include <map>
#include <string>

#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"
#include "outside/win32/tests/DynamicSymbols.h"

namespace {

class CMapFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/corvane-cmap-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Writes the bytes to a file and answers its Windows path (drive C: is the host root).
    std::string File(const std::string& name, const std::string& bytes) {
        const std::string host = folder_ + "/" + name;
        std::ofstream(host, std::ios::binary) << bytes;
        return win32::HostPathToDriveC(host);
    }

    std::string folder_;
};

TEST_F(CMapFiles, VersionLines) {
    const std::string longLine(150, 'x');
    const struct {
        const char* name;
        std::string bytes;
        int32_t code;
        const char* text;
    } rows[] = {
        {"plain", "%!PS\n/CMapVersion 1.004 def\n", 0, "1.004"},
        {"any case", "/cmapVERSION 2 def\n", 0, "2"},
        // The parse always skips 13 characters from the line's start: one leading space moves the token.
        {"leading space", " /CMapVersion 1.004 def\n", 0, ""},
        {"two leading", "  /CMapVersion 1.004 def\n", 0, "n"},
        {"comment mark", "%/CMapVersion 3.5 def\n", 0, ""},
        // "version" beginning at positions 0 to 4 skips the line even with the key further on.
        {"version first", "version /CMapVersion 9 x\n/CMapVersion 1.5 def\n", 0, "1.5"},
        {"version at 4", "abcdversion /CMapVersion 9 x\n/CMapVersion 1.5 def\n", 0, "1.5"},
        {"no space after", "/CMapVersion 7\n", 0, "7\n"},
        {"long token", "/CMapVersion 123456789012345678901234 def\n", 0, "1234567890123456789"},
        {"long lines first", longLine + "\n" + longLine + "\n/CMapVersion 4.25 def\n", 0, "4.25"},
        {"no newline", "%!PS\n/Registry (Adobe) def", -9, nullptr},
        {"version without newline", "/CMapVersion 1.0 def", -9, nullptr},
        {"empty", "", -9, nullptr},
        {"no version line", "%!PS\n/CMapName /X def\n", -9, nullptr},
        {"binary", std::string("/CMap\0Version 1.0 def\n", 22), -9, nullptr},
    };
    for (const auto& row : rows) {
        char out[32];
        std::memset(out, '#', sizeof out);
        EXPECT_EQ(dunmere::GetCMapVer(File("cmap", row.bytes).c_str(), out), row.code) << row.name;
        if (row.text) {
            EXPECT_STREQ(out, row.text) << row.name;
        }
        if (!row.text) {
            EXPECT_EQ(out[0], '#') << row.name << ": nothing written on failure";
        }
    }
}

TEST_F(CMapFiles, Comparison) {
    const std::string a = File("a", "/CMapVersion 1.004 def\n"), b = File("b", "/CMapVersion 1.1 def\n");
    const std::string nan = File("nan", " /CMapVersion 1.004 def\n"),
                      word = File("word", "/CMapVersion abc def\n");
    EXPECT_EQ(dunmere::CompCMapVers(a.c_str(), b.c_str()), 2);
    EXPECT_EQ(dunmere::CompCMapVers(b.c_str(), a.c_str()), 3);
    EXPECT_EQ(dunmere::CompCMapVers(a.c_str(), a.c_str()), 4); // a file against itself
    EXPECT_EQ(dunmere::CompCMapVers(a.c_str(), nan.c_str()), 0);
    EXPECT_EQ(dunmere::CompCMapVers(word.c_str(), a.c_str()), 0);
    const std::string broken = File("broken", "no newline");
    EXPECT_EQ(dunmere::CompCMapVers(broken.c_str(), "C:\\no\\such\\file"), -9); // the first code wins
    EXPECT_EQ(dunmere::CompCMapVers(a.c_str(), "C:\\no\\such\\file"), -1);
}

TEST_F(CMapFiles, ErrorCodes) {
    char out[32] = {};
    EXPECT_EQ(dunmere::GetCMapVer("C:\\no\\such\\file", out), -1);
    EXPECT_EQ(dunmere::GetCMapVer("/not/a/windows/path", out), -1);
    EXPECT_EQ(dunmere::GetCMapVer(nullptr, out), -1);
    // A path over 255 characters does not fit the record: refused.
    const std::string longPath = "C:\\" + std::string(300, 'a');
    EXPECT_EQ(dunmere::GetCMapVer(longPath.c_str(), out), -1);
    // A folder opens but cannot be read: a read error before any version line.
    EXPECT_EQ(dunmere::GetCMapVer(win32::HostPathToDriveC(folder_).c_str(), out), -8);
    dunmere::CMapVersionFile unopened;
    EXPECT_EQ(unopened.ReadVersion(), -4);
    dunmere::CMapVersionFile file;
    ASSERT_EQ(file.Open(File("v", "/CMapVersion 1.004 x\n").c_str()), 0);
    ASSERT_EQ(file.ReadVersion(), 0);
    EXPECT_FLOAT_EQ(file.version(), 1.004f);
    EXPECT_EQ(file.ReadVersion(), -4); // closed after reading
}

TEST(DunmereDeliverable, ExportsItsTwoFunctions) {
    std::map<std::string, std::string> exported = win32_test::DefinedDynamicSymbols(DUNMERE_FILE);
    ASSERT_EQ(exported.size(), 3u);
    EXPECT_EQ(exported["GetCMapVer"], "T");
    EXPECT_EQ(exported["CompCMapVers"], "T");
    win32::HMODULE module = win32::LoadLibraryA(win32::HostPathToDriveC(DUNMERE_FILE).c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(win32::GetProcAddress(module, win32::OrdinalArgument(1)),
              win32::GetProcAddress(module, "CompCMapVers"));
    EXPECT_EQ(win32::GetProcAddress(module, win32::OrdinalArgument(2)),
              win32::GetProcAddress(module, "GetCMapVer"));
    auto compare = reinterpret_cast<int32_t (*)(const char*, const char*)>(
        win32::GetProcAddress(module, "CompCMapVers"));
    ASSERT_NE(compare, nullptr);
    EXPECT_EQ(compare("C:\\no\\such\\file", "C:\\no\\such\\file"), -1);
    win32::FreeLibrary(module);
}

} // namespace
