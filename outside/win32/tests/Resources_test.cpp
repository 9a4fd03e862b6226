// Tests of the resource stand-ins: the table linked into this program (from tests/resources.manifest),
// string texts through the code page, tables cut short or pointing outside themselves, and the
// program's own file mapped as data.
#include "outside/win32/Resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "Files_TestDrive.h"
#include "base/StreamRest.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/LastError.h"
#include "outside/win32/Process.h"

namespace win32 {
namespace {

std::string ResourceText(HMODULE module, const char* name, const char* type) {
    HRSRC found = FindResourceA(module, name, type);
    if (found == nullptr) return "<none " + std::to_string(GetLastError()) + ">";
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
    return std::string(bytes, SizeofResource(module, found));
}

TEST(Resources, FindsTheProgramsOwnResourcesByTypeAndIdentifier) {
    struct Row {
        const char* name;
        const char* type;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {MakeIntResourceA(1000), "TYPE", std::string("\0\0MPMC", 6)},
        {"#1000", "type", std::string("\0\0MPMC", 6)}, // "#n" names and letter case of the type
        {MakeIntResourceA(16001), "PIPL", std::string("\1\0\0\0wx86\5entry", 14)},
        {MakeIntResourceA(7), MakeIntResourceA(10), "\xDE\xAD\xBE\xEF"},
        {MakeIntResourceA(7), "#10", "\xDE\xAD\xBE\xEF"},
        {MakeIntResourceA(1001), "TYPE", "<none 1814>"},
        {MakeIntResourceA(1000), "TEXT", "<none 1813>"},
        {"name", "TYPE", "<none 1814>"},
    };
    for (const Row& row : rows) EXPECT_EQ(ResourceText(nullptr, row.name, row.type), row.expected);
}

TEST(Resources, FindsTheCopyOfALanguageAndTheFirstCopyWithoutOne) {
    // FindResourceA takes the system's language, else US English (the first copy in the table is
    // British English).
    EXPECT_EQ(ResourceText(nullptr, MakeIntResourceA(16002), "LANG"), "US");
    SetSystemDefaultLangIDForTesting(0x0809);
    EXPECT_EQ(ResourceText(nullptr, MakeIntResourceA(16002), "LANG"), "UK");
    SetSystemDefaultLangIDForTesting(0x0407);
    EXPECT_EQ(ResourceText(nullptr, MakeIntResourceA(16002), "LANG"), "US");
    SetSystemDefaultLangIDForTesting(0x0409);
    struct Row {
        uint16_t language;
        const char* name;
        const char* type;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {0x0409, MakeIntResourceA(16002), "LANG", "US"},
        {0x0809, MakeIntResourceA(16002), "lang", "UK"},
        {0x0809, "#16002", "LANG", "UK"},
        {0x0407, MakeIntResourceA(16002), "LANG", "<none 1814>"},
        {0, MakeIntResourceA(16002), "LANG", "<none 1814>"},
        {0, MakeIntResourceA(16001), "PIPL", std::string("\1\0\0\0wx86\5entry", 14)}, // neutral
        {0x0809, MakeIntResourceA(16002), "TEXT", "<none 1813>"},
    };
    for (const Row& row : rows) {
        HRSRC found = FindResourceExA(nullptr, row.type, row.name, row.language);
        const std::string text = found == nullptr
                                     ? "<none " + std::to_string(GetLastError()) + ">"
                                     : std::string(static_cast<const char*>(LoadResource(nullptr, found)),
                                                   SizeofResource(nullptr, found));
        EXPECT_EQ(text, row.expected) << row.language;
    }
}

TEST(Resources, StringsComeInTheSystemsLanguage) {
    char buffer[16] = {};
    EXPECT_EQ(LoadStringA(nullptr, 50, buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "English");
    SetSystemDefaultLangIDForTesting(0x0411);
    EXPECT_EQ(LoadStringA(nullptr, 50, buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "Nihongo");
    // A language the table lacks falls back to US English.
    SetSystemDefaultLangIDForTesting(0x040C);
    EXPECT_EQ(LoadStringA(nullptr, 50, buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "English");
    SetSystemDefaultLangIDForTesting(0x0409);
}

TEST(Resources, LoadsStringsThroughTheCodePageAndCutsThemToTheBuffer) {
    ASSERT_TRUE(SetAnsiCodePage(1252));
    char buffer[16] = {};
    EXPECT_EQ(LoadStringA(nullptr, 1, buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "first");
    EXPECT_EQ(LoadStringA(nullptr, 17, buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "Gr\xFC\xDF"
                         "e");
    EXPECT_EQ(LoadStringA(nullptr, 18, buffer, 2), 1);
    EXPECT_STREQ(buffer, "o");
    for (const uint32_t missing : {0u, 2u, 16u, 19u, 40u}) {
        EXPECT_EQ(LoadStringA(nullptr, missing, buffer, sizeof buffer), 0) << missing;
        EXPECT_EQ(GetLastError(), kErrorResourceNameNotFound);
        EXPECT_STREQ(buffer, "");
    }
    EXPECT_EQ(LoadStringA(nullptr, 1, nullptr, 8), 0);
}

// A table of one named resource: header, one row, the name "AB" and two data bytes.
std::vector<uint8_t> SmallTable() {
    return {'C', 'V', 'R', 'S',  1,   0, 0, 0, 41, 0, 0, 0, 1,  0, 0, 0, // magic, version, size, count
            0,   0,   0,   0,    36,  0, 0, 0, 5,  0, 0, 0, 39, 0, 0, 0, 2, 0, 0, 0, // row
            'A', 'B', 0,   0x11, 0x22};
}

TEST(Resources, ParsesATableAndRefusesOnesCutShortOrPointingOutside) {
    const std::vector<uint8_t> good = SmallTable();
    const auto parsed = ParseResourceTable(good.data(), good.size());
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->size(), 1u);
    EXPECT_EQ((*parsed)[0].typeName, "AB");
    EXPECT_EQ((*parsed)[0].id, 5u);
    EXPECT_EQ((*parsed)[0].language, 0u);
    EXPECT_EQ((*parsed)[0].size, 2u);
    EXPECT_EQ((*parsed)[0].data[1], 0x22);
    struct Bad {
        const char* what;
        size_t at;
        uint8_t value;
        size_t keep;
    };
    const std::vector<Bad> rows = {
        {"cut before the data", 0, 'C', 40},  {"cut inside the header", 0, 'C', 10},
        {"other magic", 0, 'X', 41},          {"other version", 4, 2, 41},
        {"size beyond the bytes", 8, 42, 41}, {"count beyond the rows", 12, 2, 41},
        {"data beyond the table", 32, 3, 41}, {"data offset outside", 28, 200, 41},
        {"name outside", 20, 99, 41},         {"name without terminator", 20, 40, 41},
        {"empty name", 20, 38, 41},
    };
    for (const Bad& row : rows) {
        std::vector<uint8_t> bytes = SmallTable();
        bytes[row.at] = row.value;
        bytes.resize(row.keep);
        EXPECT_FALSE(ParseResourceTable(bytes.data(), bytes.size())) << row.what;
    }
    EXPECT_FALSE(ParseResourceTable(nullptr, 0));
    // Counts no table of its size can hold, up to 2^16 - 1 and 2^32 - 1, are refused before a row is read.
    for (const uint32_t count : {0xFFFFu, 0x10000u, 0xFFFFFFFFu}) {
        std::vector<uint8_t> bytes = SmallTable();
        for (int i = 0; i < 4; ++i) bytes[12 + size_t(i)] = uint8_t(count >> (8 * i));
        EXPECT_FALSE(ParseResourceTable(bytes.data(), bytes.size())) << count;
    }
    // Two rows over the same bytes are served as they stand, each with its own identifier.
    std::vector<uint8_t> twice = {'C', 'V', 'R', 'S', 1, 0, 0, 0, 61, 0, 0, 0, 2, 0, 0, 0};
    for (const uint8_t id : {uint8_t(5), uint8_t(6)}) {
        const uint8_t row[20] = {0, 0, 0, 0, 56, 0, 0, 0, id, 0, 0, 0, 59, 0, 0, 0, 2, 0, 0, 0};
        twice.insert(twice.end(), row, row + 20);
    }
    twice.insert(twice.end(), {'A', 'B', 0, 0x11, 0x22});
    const auto overlapping = ParseResourceTable(twice.data(), twice.size());
    ASSERT_TRUE(overlapping);
    ASSERT_EQ(overlapping->size(), 2u);
    EXPECT_EQ((*overlapping)[0].data, (*overlapping)[1].data);
    EXPECT_EQ((*overlapping)[1].id, 6u);
    // The identifier's high 16 bits are its language.
    std::vector<uint8_t> british = SmallTable();
    british[26] = 0x09;
    british[27] = 0x08;
    const auto withLanguage = ParseResourceTable(british.data(), british.size());
    ASSERT_TRUE(withLanguage);
    EXPECT_EQ((*withLanguage)[0].id, 5u);
    EXPECT_EQ((*withLanguage)[0].language, 0x0809u);
}

// The test program's own file, mapped as data: its table is read from the file's section.
class DataModuleTest : public filetest::TestDrive {
protected:
    static std::string SelfPath() {
        char exe[4096];
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        return n > 0 ? std::string(exe, size_t(n)) : std::string();
    }
};

TEST_F(DataModuleTest, ReadsTheResourceTableFromTheFileWithoutLoadingIt) {
    const std::string self = HostPathToDriveC(SelfPath());
    HMODULE data = LoadLibraryExA(self.c_str(), nullptr, kLoadLibraryAsDatafile);
    ASSERT_NE(data, nullptr) << GetLastError();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data) & 1, 1u);
    EXPECT_EQ(ResourceText(data, MakeIntResourceA(1000), "TYPE"), std::string("\0\0MPMC", 6));
    EXPECT_EQ(ResourceText(data, MakeIntResourceA(1001), "TYPE"), "<none 1814>");
    char text[8] = {};
    EXPECT_EQ(LoadStringA(data, 18, text, sizeof text), 2);
    EXPECT_STREQ(text, "ok");
    int count = 0;
    EXPECT_TRUE(EnumResourceNamesA(
        data, "PIPL",
        [](HMODULE, const char*, const char*, intptr_t n) { return ++*reinterpret_cast<int*>(n) > 0; },
        reinterpret_cast<intptr_t>(&count)));
    EXPECT_EQ(count, 1);
    // Nothing of it runs: no exports, though the table's symbol is one in the loaded program.
    EXPECT_EQ(GetProcAddress(data, kResourceTableSymbol), nullptr);
    EXPECT_EQ(GetLastError(), kErrorProcNotFound);
    HMODULE second = LoadLibraryExA(self.c_str(), nullptr, kLoadLibraryAsDatafile);
    EXPECT_NE(second, data);
    EXPECT_TRUE(FreeLibrary(second));
    EXPECT_TRUE(FreeLibrary(data));
    EXPECT_EQ(FindResourceA(data, MakeIntResourceA(1000), "TYPE"), nullptr) << "freed";
    EXPECT_EQ(GetLastError(), kErrorResourceDataNotFound);
    EXPECT_FALSE(FreeLibrary(data));
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
}

TEST_F(DataModuleTest, RefusesFilesThatAreNoModuleOrAreCutShort) {
    std::ifstream in(SelfPath(), std::ios::binary);
    const std::string bytes(streamrest::ReadRest(in));
    ASSERT_GT(bytes.size(), 4096u);
    MakeHostFile("text.dll", "MZ not a module of this platform");
    MakeHostFile("header.dll", bytes.substr(0, 64)); // section headers beyond the end
    MakeHostFile("cut.dll", bytes.substr(0, 40));    // inside the ELF header
    MakeHostFile("half.dll", bytes.substr(0, bytes.size() / 2));
    struct Row {
        const char* path;
        uint32_t flags;
        uint32_t error;
    };
    const std::vector<Row> rows = {
        {"T:\\text.dll", kLoadLibraryAsDatafile, kErrorBadExeFormat},
        {"T:\\header.dll", kLoadLibraryAsDatafile, kErrorBadExeFormat},
        {"T:\\cut.dll", kLoadLibraryAsDatafile, kErrorBadExeFormat},
        {"T:\\missing.dll", kLoadLibraryAsDatafile, kErrorModNotFound},
        {"T:\\", kLoadLibraryAsDatafile, kErrorModNotFound},
        {"T:\\text.dll", kLoadLibraryAsDatafile | 0x100, kErrorInvalidParameter},
    };
    for (const Row& row : rows) {
        SetLastError(0);
        EXPECT_EQ(LoadLibraryExA(row.path, nullptr, row.flags), nullptr) << row.path;
        EXPECT_EQ(GetLastError(), row.error) << row.path;
    }
    // Cut after its sections but before the section header table at the end: refused; a module
    // whose table lies outside the file never reads past it.
    HMODULE half = LoadLibraryExA("T:\\half.dll", nullptr, kLoadLibraryAsDatafile);
    EXPECT_EQ(half, nullptr);
    EXPECT_EQ(GetLastError(), kErrorBadExeFormat);
}

} // namespace
} // namespace win32
