// Tests of the registry stand-in: keys and values, sizes, access, handles, and damaged hive files.
#include "base/StreamRest.h"
#include "outside/win32/Registry.h"
#include "outside/win32/tests/FileSizeLimit.h"
#include "outside/win32/tests/ForeignFolder.h"
#include "outside/win32/tests/RegistryFolder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ios>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace {

using namespace win32;

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/corvane-registry-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        setenv("CORVANE_WIN32_REGISTRY", folder_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("CORVANE_WIN32_REGISTRY");
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    HKey Create(const char* path) {
        HKey key = nullptr;
        EXPECT_EQ(RegCreateKeyA(kHKeyCurrentUser, path, &key), kErrorSuccess) << path;
        return key;
    }

    std::string HiveText(const char* name = "HKEY_CURRENT_USER.hive") const {
        std::ifstream in(folder_ / name, std::ios::binary);
        return std::string(streamrest::ReadRest(in));
    }

    std::filesystem::path folder_;
};

TEST_F(RegistryTest, ValuesSurviveInTheHiveFile) {
    HKey key = Create("Software\\Maker\\App");
    const uint8_t dword[] = {1, 2, 3, 4};
    const char name[] = "odd = [name];%\n";
    ASSERT_EQ(RegSetValueExA(key, name, 0, kRegDword, dword, 4), kErrorSuccess);
    ASSERT_EQ(RegSetValueExA(key, nullptr, 0, kRegSz, reinterpret_cast<const uint8_t*>("x"), 2),
              kErrorSuccess);
    ASSERT_EQ(RegCloseKey(key), kErrorSuccess);

    // Opened again (read from the file), with another letter case.
    ASSERT_EQ(RegOpenKeyExA(kHKeyCurrentUser, "SOFTWARE\\maker", 0, kKeyRead, &key), kErrorSuccess);
    HKey app = nullptr;
    ASSERT_EQ(RegOpenKeyExA(key, "app", 0, kKeyRead, &app), kErrorSuccess);
    uint8_t data[8] = {};
    uint32_t size = sizeof data;
    uint32_t type = 0;
    ASSERT_EQ(RegQueryValueExA(app, "ODD = [NAME];%\n", nullptr, &type, data, &size), kErrorSuccess);
    EXPECT_EQ(type, kRegDword);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(std::vector<uint8_t>(data, data + 4), std::vector<uint8_t>(dword, dword + 4));
    ASSERT_EQ(RegQueryValueExA(app, "", nullptr, &type, nullptr, &size), kErrorSuccess);
    EXPECT_EQ(type, kRegSz);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(RegCloseKey(app), kErrorSuccess);
    EXPECT_EQ(RegCloseKey(key), kErrorSuccess);
    EXPECT_TRUE(std::filesystem::exists(folder_ / "HKEY_CURRENT_USER.hive"));
}

// The hive file is the registry: a change another writer makes to it (here of the same size) is
// what the next call reads.
TEST_F(RegistryTest, AHiveFileChangedByAnotherWriterIsReadAgain) {
    HKey key = Create("Software\\Maker");
    const uint8_t dword[] = {1, 2, 3, 4};
    ASSERT_EQ(RegSetValueExA(key, "v", 0, kRegDword, dword, 4), kErrorSuccess);
    uint8_t data[4] = {};
    uint32_t size = sizeof data;
    ASSERT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, data, &size), kErrorSuccess);
    EXPECT_EQ(data[3], 4);
    const std::filesystem::path hive = folder_ / "HKEY_CURRENT_USER.hive";
    std::string text;
    {
        std::ifstream in(hive, std::ios::binary);
        text = streamrest::ReadRest(in);
    }
    const size_t at = text.find("v=4:01020304");
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, 12, "v=4:01020309");
    std::ofstream(hive, std::ios::binary | std::ios::trunc) << text;
    size = sizeof data;
    ASSERT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, data, &size), kErrorSuccess);
    EXPECT_EQ(data[3], 9);
    EXPECT_EQ(RegCloseKey(key), kErrorSuccess);
}

TEST_F(RegistryTest, QueryReportsSizesAndMissingValues) {
    HKey key = Create("Software\\Sizes");
    const std::vector<uint8_t> eight = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(RegSetValueExA(key, "Eight", 0, kRegBinary, eight.data(), 8), kErrorSuccess);
    uint8_t small[4] = {9, 9, 9, 9};
    uint32_t size = sizeof small;
    EXPECT_EQ(RegQueryValueExA(key, "Eight", nullptr, nullptr, small, &size), kErrorMoreData);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(small[0], 9); // left alone
    EXPECT_EQ(RegQueryValueExA(key, "Eight", nullptr, nullptr, small, nullptr), kErrorInvalidParameter);
    EXPECT_EQ(RegQueryValueExA(key, "Nine", nullptr, nullptr, nullptr, &size), kErrorFileNotFound);
    EXPECT_EQ(RegSetValueExA(key, "Null", 0, kRegBinary, nullptr, 3), kErrorInvalidParameter);
    RegCloseKey(key);
}

TEST_F(RegistryTest, AccessAndHandles) {
    HKey key = Create("Software\\Access");
    RegCloseKey(key);
    EXPECT_EQ(RegCloseKey(key), kErrorInvalidHandle);
    EXPECT_EQ(RegSetValueExA(key, "x", 0, kRegNone, nullptr, 0), kErrorInvalidHandle);
    EXPECT_EQ(RegCloseKey(kHKeyCurrentUser), kErrorSuccess);

    ASSERT_EQ(RegOpenKeyExA(kHKeyCurrentUser, "Software\\Access", 0, kKeyRead, &key), kErrorSuccess);
    EXPECT_EQ(RegSetValueExA(key, "x", 0, kRegNone, nullptr, 0), kErrorAccessDenied);
    HKey child = nullptr;
    EXPECT_EQ(RegCreateKeyA(key, "Child", &child), kErrorAccessDenied);
    RegCloseKey(key);

    EXPECT_EQ(RegOpenKeyExA(kHKeyCurrentUser, "Software\\Missing", 0, kKeyRead, &key), kErrorFileNotFound);
    // Opening ignores one trailing backslash; two, or a name made of it alone, stay bad.
    ASSERT_EQ(RegOpenKeyExA(kHKeyCurrentUser, "Software\\Access\\", 0, kKeyRead, &key), kErrorSuccess);
    RegCloseKey(key);
    EXPECT_EQ(RegOpenKeyExA(kHKeyCurrentUser, "Software\\Access\\\\", 0, kKeyRead, &key), kErrorBadPathname);
    EXPECT_EQ(RegOpenKeyExA(kHKeyCurrentUser, "\\", 0, kKeyRead, &key), kErrorBadPathname);
    const std::string longName(256, 'k');
    for (const char* bad : {"\\Software", "Software\\\\Access", "Software\\", longName.c_str()}) {
        EXPECT_EQ(RegCreateKeyA(kHKeyCurrentUser, bad, &key), kErrorBadPathname) << bad;
    }
    // The machine hive is separate from the user's.
    EXPECT_EQ(RegOpenKeyExA(kHKeyLocalMachine, "Software\\Access", 0, kKeyRead, &key), kErrorFileNotFound);
}

TEST_F(RegistryTest, DamagedHiveLinesAreSkipped) {
    std::ofstream(folder_ / "HKEY_CURRENT_USER.hive", std::ios::binary) << "garbage line\n"
                                                                           "Orphan=4:01000000\n"
                                                                           "[Software\\Good]\n"
                                                                           "Odd=4:0100000\n"
                                                                           "BadHex=4:zz000000\n"
                                                                           "BadType=x:01000000\n"
                                                                           "BadEscape%G1=4:01000000\n"
                                                                           "Value=4:2a000000\r\n"
                                                                           "[Unclosed\n"
                                                                           "[Software\\\\Bad]\n"
                                                                           "Lost=4:01000000\n"
                                                                           "[]\n";
    HKey key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(kHKeyCurrentUser, "Software\\Good", 0, kKeyRead, &key), kErrorSuccess);
    for (const char* name : {"Orphan", "Odd", "BadHex", "BadType", "BadEscape%G1", "Lost"}) {
        EXPECT_EQ(RegQueryValueExA(key, name, nullptr, nullptr, nullptr, nullptr), kErrorFileNotFound)
            << name;
    }
    uint8_t data[4] = {};
    uint32_t size = 4;
    EXPECT_EQ(RegQueryValueExA(key, "Value", nullptr, nullptr, data, &size), kErrorSuccess);
    EXPECT_EQ(data[0], 0x2A);
    RegCloseKey(key);
    EXPECT_EQ(RegOpenKeyExA(kHKeyCurrentUser, "Unclosed", 0, kKeyRead, &key), kErrorFileNotFound);
}

TEST_F(RegistryTest, FolderThatIsALinkOrNotPrivateIsNeitherReadNorWritten) {
    // Elsewhere, a folder of ours with a planted hive.
    const std::filesystem::path elsewhere = folder_ / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    std::filesystem::permissions(elsewhere, std::filesystem::perms::owner_all);
    std::ofstream(elsewhere / "HKEY_CURRENT_USER.hive") << "[Software\\Planted]\nValue=4:01000000\n";
    std::filesystem::create_directory_symlink(elsewhere, folder_ / "link");
    const std::filesystem::path open = folder_ / "open";
    std::filesystem::create_directory(open);
    std::filesystem::permissions(open, std::filesystem::perms::owner_all | std::filesystem::perms::group_all |
                                           std::filesystem::perms::others_read |
                                           std::filesystem::perms::others_exec);
    const std::filesystem::path folders[] = {folder_ / "link", open, win32test::ForeignFolder(folder_)};
    for (const std::filesystem::path& folder : folders) {
        setenv("CORVANE_WIN32_REGISTRY", folder.c_str(), 1);
        HKey key = nullptr;
        EXPECT_EQ(RegOpenKeyExA(kHKeyCurrentUser, "Software\\Planted", 0, kKeyRead, &key), kErrorCantOpen)
            << folder;
        EXPECT_EQ(RegCreateKeyA(kHKeyCurrentUser, "Software\\Mine", &key), kErrorCantOpen) << folder;
    }
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(elsewhere), std::filesystem::directory_iterator()),
        1);
    EXPECT_TRUE(std::filesystem::is_empty(open));
}

TEST_F(RegistryTest, MissingFolderIsMadePrivateAndHiveLinksAreRefused) {
    const std::filesystem::path folder = folder_ / "a" / "b";
    setenv("CORVANE_WIN32_REGISTRY", (folder.string() + "/").c_str(), 1);
    HKey key = Create("Software\\Mine");
    ASSERT_NE(key, nullptr);
    RegCloseKey(key);
    struct stat st {};
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(lstat((folder / "HKEY_CURRENT_USER.hive").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);

    // A hive file that is a link to a file elsewhere is not followed, for reading or replacing.
    std::ofstream(folder_ / "target.hive") << "[Software\\Planted]\n";
    std::filesystem::create_symlink(folder_ / "target.hive", folder / "HKEY_LOCAL_MACHINE.hive");
    EXPECT_EQ(RegOpenKeyExA(kHKeyLocalMachine, "Software\\Planted", 0, kKeyRead, &key), kErrorCantOpen);
    EXPECT_EQ(RegCreateKeyA(kHKeyLocalMachine, "Software\\Other", &key), kErrorCantOpen);
    EXPECT_EQ(std::filesystem::file_size(folder_ / "target.hive"), 19u);
}

// The class root is a hive of its own; a tree deletion takes the key, its values and every key
// below it, and nothing that merely starts with the same letters.
TEST_F(RegistryTest, ClassesRootKeysAreDeletedAsTrees) {
    const char* made[] = {"CLSID\\{A}\\InprocServer32", "CLSID\\{A}\\ProgID", "CLSID\\{AB}", "CLSID\\{B}"};
    for (const char* path : made) {
        HKey key = nullptr;
        ASSERT_EQ(RegCreateKeyA(kHKeyClassesRoot, path, &key), kErrorSuccess) << path;
        ASSERT_EQ(RegSetValueExA(key, nullptr, 0, kRegSz, reinterpret_cast<const uint8_t*>("v"), 2),
                  kErrorSuccess);
        RegCloseKey(key);
    }
    EXPECT_TRUE(std::filesystem::exists(folder_ / "HKEY_CLASSES_ROOT.hive"));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "HKEY_CURRENT_USER.hive"));

    HKey stale = nullptr;
    ASSERT_EQ(RegOpenKeyExA(kHKeyClassesRoot, "clsid\\{a}\\progid", 0, kKeyRead, &stale), kErrorSuccess);
    ASSERT_EQ(RegDeleteTreeA(kHKeyClassesRoot, "clsid\\{a}"), kErrorSuccess);
    struct Left {
        const char* path;
        uint32_t status;
    };
    const Left rows[] = {
        {"CLSID\\{A}", kErrorFileNotFound},
        {"CLSID\\{A}\\InprocServer32", kErrorFileNotFound},
        {"CLSID\\{A}\\ProgID", kErrorFileNotFound},
        {"CLSID\\{AB}", kErrorSuccess},
        {"CLSID\\{B}", kErrorSuccess},
        {"CLSID", kErrorSuccess},
    };
    for (const Left& row : rows) {
        HKey key = nullptr;
        EXPECT_EQ(RegOpenKeyExA(kHKeyClassesRoot, row.path, 0, kKeyRead, &key), row.status) << row.path;
        if (key != nullptr) RegCloseKey(key);
    }
    // A handle on a deleted key stays open and reads nothing.
    uint32_t size = 0;
    EXPECT_EQ(RegQueryValueExA(stale, nullptr, nullptr, nullptr, nullptr, &size), kErrorKeyDeleted);
    EXPECT_EQ(RegCloseKey(stale), kErrorSuccess);
    EXPECT_EQ(RegDeleteTreeA(kHKeyClassesRoot, "CLSID\\{A}"), kErrorFileNotFound);
    EXPECT_EQ(RegDeleteTreeA(kHKeyClassesRoot, nullptr), kErrorAccessDenied);
    EXPECT_EQ(RegDeleteTreeA(kHKeyClassesRoot, "CLSID\\\\{B}"), kErrorBadPathname);
    EXPECT_EQ(RegCloseKey(kHKeyClassesRoot), kErrorSuccess);
}

TEST_F(RegistryTest, DeletesOneValue) {
    HKey key = Create("Software\\Del");
    const uint8_t one[] = {1};
    ASSERT_EQ(RegSetValueExA(key, "A", 0, kRegBinary, one, 1), kErrorSuccess);
    ASSERT_EQ(RegSetValueExA(key, "B", 0, kRegBinary, one, 1), kErrorSuccess);
    EXPECT_EQ(RegDeleteValueA(key, "a"), kErrorSuccess);
    EXPECT_EQ(RegDeleteValueA(key, "A"), kErrorFileNotFound);
    uint32_t size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "A", nullptr, nullptr, nullptr, &size), kErrorFileNotFound);
    EXPECT_EQ(RegQueryValueExA(key, "B", nullptr, nullptr, nullptr, &size), kErrorSuccess);
    HKey reading = nullptr;
    ASSERT_EQ(RegOpenKeyExA(kHKeyCurrentUser, "Software\\Del", 0, kKeyRead, &reading), kErrorSuccess);
    EXPECT_EQ(RegDeleteValueA(reading, "B"), kErrorAccessDenied);
    RegCloseKey(reading);
    RegCloseKey(key);
}

} // namespace

namespace {

TEST_F(RegistryTest, ValuesAreEnumeratedInTheOrderTheyWereMade) {
    HKey key = Create("Software\\Maker\\Listed");
    ASSERT_EQ(RegSetValueExA(key, "second", 0, kRegSz, reinterpret_cast<const uint8_t*>("b"), 2),
              kErrorSuccess);
    ASSERT_EQ(RegSetValueExA(key, "first", 0, kRegSz, reinterpret_cast<const uint8_t*>("aa"), 3),
              kErrorSuccess);
    const struct {
        uint32_t index;
        uint32_t nameRoom, dataRoom;
        uint32_t status;
        const char* name;
        uint32_t dataSize;
    } rows[] = {
        {0, 16, 16, kErrorSuccess, "second", 2}, // creation order, not name order
        {1, 16, 16, kErrorSuccess, "first", 3},  {2, 16, 16, kErrorNoMoreItems, "", 0},
        {1, 5, 16, kErrorMoreData, "", 0}, // no room for the name's closing zero
        {1, 16, 2, kErrorMoreData, "", 3}, // the data's size given back
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.index);
        char name[16] = {};
        uint32_t nameSize = row.nameRoom;
        uint8_t data[16] = {};
        uint32_t dataSize = row.dataRoom;
        uint32_t type = 0;
        EXPECT_EQ(RegEnumValueA(key, row.index, name, &nameSize, nullptr, &type, data, &dataSize),
                  row.status);
        EXPECT_STREQ(name, row.name);
        if (row.status == kErrorSuccess) {
            EXPECT_EQ(nameSize, std::string(row.name).size());
            EXPECT_EQ(type, kRegSz);
        }
        if (row.dataSize != 0) {
            EXPECT_EQ(dataSize, row.dataSize);
        }
    }
    EXPECT_EQ(RegCloseKey(key), kErrorSuccess);
}

} // namespace

namespace {

// The file holds a header line, then each key (the root first, then in the order the keys were made)
// as a bracketed path line followed by one line per value in the order the values were made: the
// escaped name, '=', the type in decimal, ':', the data as lower-case hex digits. Paths and names
// escape as %XX (upper case) every byte outside '!'..'~' and each of % = [ ] ;.
TEST_F(RegistryTest, TheHiveFileIsWrittenInItsTextForm) {
    // Names are held as host text: "é" of the code page 1252 (0xE9) is UTF-8 in the file.
    HKey key = Create("Software\\Caf\xE9 [1]");
    const uint8_t dword[] = {1, 2, 3, 4};
    const uint8_t high[] = {0xFF};
    ASSERT_EQ(RegSetValueExA(key, "a=b;%", 0, kRegDword, dword, 4), kErrorSuccess);
    ASSERT_EQ(RegSetValueExA(key, nullptr, 0, kRegSz, reinterpret_cast<const uint8_t*>("x"), 2),
              kErrorSuccess);
    ASSERT_EQ(RegSetValueExA(key, "Big", 0, kRegNone, nullptr, 0), kErrorSuccess);
    ASSERT_EQ(RegSetValueExA(key, "Empty", 0, kRegBinary, nullptr, 0), kErrorSuccess);
    // Replaced in its place, under the spelling it was made with.
    ASSERT_EQ(RegSetValueExA(key, "BIG", 0, 4294967295u, high, 1), kErrorSuccess);
    EXPECT_EQ(HiveText(), "; registry hive HKEY_CURRENT_USER\n"
                          "[]\n"
                          "[Software]\n"
                          "[Software\\Caf%C3%A9%20%5B1%5D]\n"
                          "a%3Db%3B%25=4:01020304\n"
                          "=1:7800\n"
                          "Big=4294967295:ff\n"
                          "Empty=3:\n");
    // The root's own values come first, whenever they were made.
    ASSERT_EQ(RegSetValueExA(kHKeyCurrentUser, "Top", 0, kRegBinary, high, 1), kErrorSuccess);
    ASSERT_EQ(RegDeleteValueA(key, "a=B;%"), kErrorSuccess);
    EXPECT_EQ(HiveText(), "; registry hive HKEY_CURRENT_USER\n"
                          "[]\n"
                          "Top=3:ff\n"
                          "[Software]\n"
                          "[Software\\Caf%C3%A9%20%5B1%5D]\n"
                          "=1:7800\n"
                          "Big=4294967295:ff\n"
                          "Empty=3:\n");
    EXPECT_EQ(RegCloseKey(key), kErrorSuccess);
}

// A value set to the type and bytes the file already holds for it is no change: the file is left as
// it is (here, another writer's comment line stays). Anything else rewrites it.
TEST_F(RegistryTest, AValueSetToWhatTheFileHoldsLeavesTheFileAlone) {
    const std::string comment = "; written by another writer\n";
    auto plant = [&](const char* value) {
        std::ofstream(folder_ / "HKEY_CURRENT_USER.hive", std::ios::binary | std::ios::trunc)
            << comment << "[Software\\Same]\n"
            << value << "\n";
    };
    plant("v=4:01020304");
    HKey key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(kHKeyCurrentUser, "Software\\Same", 0, kKeyAllAccess, &key), kErrorSuccess);
    const struct {
        const char* planted; // the file another writer leaves first; null: as the last row left it
        uint32_t type;
        std::vector<uint8_t> data;
        bool rewritten;
    } rows[] = {
        {nullptr, kRegDword, {1, 2, 3, 4}, false},
        {nullptr, kRegBinary, {1, 2, 3, 4}, true},        // the same bytes of another type
        {"v=4:01020309", kRegDword, {1, 2, 3, 9}, false}, // what the other writer's file holds
        {"v=4:01020309", kRegDword, {1, 2, 3, 4}, true},  // what this process set before
        {"v=4:01020309", kRegDword, {1, 2, 3}, true},
        {"v=4:", kRegDword, {}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.data));
        if (row.planted != nullptr) plant(row.planted);
        ASSERT_EQ(RegSetValueExA(key, "V", 0, row.type, row.data.data(), uint32_t(row.data.size())),
                  kErrorSuccess);
        EXPECT_EQ(HiveText().find(comment) == std::string::npos, row.rewritten) << HiveText();
        uint8_t data[8] = {};
        uint32_t size = sizeof data;
        uint32_t type = 0;
        ASSERT_EQ(RegQueryValueExA(key, "v", nullptr, &type, data, &size), kErrorSuccess);
        EXPECT_EQ(type, row.type);
        EXPECT_EQ(std::vector<uint8_t>(data, data + size), row.data);
    }
    EXPECT_EQ(RegCloseKey(key), kErrorSuccess);
}

// Every save puts a new hive file in the old one's place: a reader that opened the file before a change
// still reads the text it opened, the name then reads the changed text, and nothing else is left in
// the folder (the first save makes the file, the later ones replace it).
TEST_F(RegistryTest, ASaveReplacesTheHiveFileWholeAndLeavesNothingBeside) {
    HKey key = Create("Software\\Replaced");
    std::string seen = HiveText();
    for (uint8_t round = 1; round <= 3; ++round) {
        SCOPED_TRACE(int(round));
        std::ifstream before(folder_ / "HKEY_CURRENT_USER.hive", std::ios::binary);
        ASSERT_TRUE(before.good());
        const uint8_t data[] = {round};
        ASSERT_EQ(RegSetValueExA(key, ("v" + std::to_string(round)).c_str(), 0, kRegBinary, data, 1),
                  kErrorSuccess);
        EXPECT_EQ(std::string(streamrest::ReadRest(before)), seen);
        const std::string now = HiveText();
        EXPECT_NE(now.find("v" + std::to_string(round) + "=3:0" + std::to_string(round) + "\n"),
                  std::string::npos)
            << now;
        seen = now;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_),
                                std::filesystem::directory_iterator()),
                  1);
    }
    EXPECT_EQ(RegCloseKey(key), kErrorSuccess);
}

// Holds this process's file size limit at a few bytes while it lives, so that writing a hive fails.
class FileSizeLimit : public win32_test::FileSizeLimit {
public:
    FileSizeLimit() : win32_test::FileSizeLimit(8) {}
};

// A change whose hive cannot be written fails with kErrorCantWrite and is not kept: the file stays
// whole as it was, no temporary file is left beside it, and later calls see the hive without it.
TEST_F(RegistryTest, AChangeThatCannotBeWrittenIsNotKept) {
    HKey key = Create("Software\\Kept\\Old");
    const uint8_t one[] = {1};
    const uint8_t two[] = {2};
    ASSERT_EQ(RegSetValueExA(key, "v", 0, kRegBinary, one, 1), kErrorSuccess);
    ASSERT_EQ(RegSetValueExA(key, "w", 0, kRegBinary, one, 1), kErrorSuccess);
    const std::string before = HiveText();
    HKey child = nullptr;
    uint32_t statuses[4] = {};
    {
        const FileSizeLimit limit;
        statuses[0] = RegSetValueExA(key, "v", 0, kRegBinary, two, 1);
        statuses[1] = RegCreateKeyA(kHKeyCurrentUser, "Software\\Kept\\New\\Child", &child);
        statuses[2] = RegDeleteValueA(key, "w");
        statuses[3] = RegDeleteTreeA(kHKeyCurrentUser, "Software\\Kept\\Old");
    }
    for (const uint32_t status : statuses) EXPECT_EQ(status, kErrorCantWrite);
    EXPECT_EQ(child, nullptr);
    EXPECT_EQ(HiveText(), before);
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()),
        1);

    uint8_t data[1] = {};
    uint32_t size = 1;
    EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, data, &size), kErrorSuccess);
    EXPECT_EQ(data[0], 1);
    size = 1;
    EXPECT_EQ(RegQueryValueExA(key, "w", nullptr, nullptr, data, &size), kErrorSuccess);
    HKey opened = nullptr;
    EXPECT_EQ(RegOpenKeyExA(kHKeyCurrentUser, "Software\\Kept\\New", 0, kKeyRead, &opened),
              kErrorFileNotFound);
    ASSERT_EQ(RegOpenKeyExA(kHKeyCurrentUser, "Software\\Kept\\Old", 0, kKeyRead, &opened), kErrorSuccess);
    EXPECT_EQ(RegCloseKey(opened), kErrorSuccess);
    EXPECT_EQ(RegCloseKey(key), kErrorSuccess);
}

// Inside a change set (nested here) the calls read back what the set changed while the hive file
// stays as it was; the outermost end writes it once, whole, as the same changes made one by one would.
TEST_F(RegistryTest, AChangeSetWritesTheHiveOnceAtItsEnd) {
    HKey key = Create("Software\\Set");
    const uint8_t one[] = {1};
    ASSERT_EQ(RegSetValueExA(key, "v", 0, kRegBinary, one, 1), kErrorSuccess);
    const std::string before = HiveText();
    struct stat was {};
    ASSERT_EQ(stat((folder_ / "HKEY_CURRENT_USER.hive").c_str(), &was), 0);

    RegBeginChangeSet();
    RegBeginChangeSet();
    HKey child = nullptr;
    for (uint8_t i = 0; i < 50; ++i) {
        const std::string name = "value" + std::to_string(i);
        ASSERT_EQ(RegSetValueExA(key, name.c_str(), 0, kRegBinary, &i, 1), kErrorSuccess);
    }
    ASSERT_EQ(RegCreateKeyA(key, "Child", &child), kErrorSuccess);
    ASSERT_EQ(RegDeleteValueA(key, "v"), kErrorSuccess);
    uint8_t data[1] = {};
    uint32_t size = 1;
    EXPECT_EQ(RegQueryValueExA(key, "value49", nullptr, nullptr, data, &size), kErrorSuccess);
    EXPECT_EQ(data[0], 49);
    size = 1;
    EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, data, &size), kErrorFileNotFound);
    EXPECT_EQ(RegEndChangeSet(), kErrorSuccess);
    EXPECT_EQ(HiveText(), before); // the inner end writes nothing
    EXPECT_EQ(RegEndChangeSet(), kErrorSuccess);
    EXPECT_EQ(RegEndChangeSet(), kErrorInvalidParameter); // no set is open

    struct stat now {};
    ASSERT_EQ(stat((folder_ / "HKEY_CURRENT_USER.hive").c_str(), &now), 0);
    EXPECT_NE(now.st_ino, was.st_ino); // replaced
    const std::string after = HiveText();
    EXPECT_EQ(after.find("v=3:01\n"), std::string::npos);
    EXPECT_NE(after.find("value49=3:31\n"), std::string::npos) << after;
    EXPECT_NE(after.find("[Software\\Set\\Child]"), std::string::npos) << after;
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()),
        1);
    EXPECT_EQ(RegCloseKey(child), kErrorSuccess);
    EXPECT_EQ(RegCloseKey(key), kErrorSuccess);
}

// A set whose hive cannot be written at its end says so, and its changes are not kept.
TEST_F(RegistryTest, AChangeSetThatCannotBeWrittenLosesItsChanges) {
    HKey key = Create("Software\\Set");
    const uint8_t one[] = {1};
    const std::string before = HiveText();
    RegBeginChangeSet();
    ASSERT_EQ(RegSetValueExA(key, "v", 0, kRegBinary, one, 1), kErrorSuccess);
    uint32_t ended = 0;
    {
        const FileSizeLimit limit;
        ended = RegEndChangeSet();
    }
    EXPECT_EQ(ended, kErrorCantWrite);
    EXPECT_EQ(HiveText(), before);
    uint32_t size = 1;
    uint8_t data[1] = {};
    EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, data, &size), kErrorFileNotFound);
    EXPECT_EQ(RegCloseKey(key), kErrorSuccess);
}

// A set whose held-back changes are dropped, because its hive is read again from another registry
// folder before the set ends, says so at its end instead of answering success.
TEST_F(RegistryTest, AChangeSetWhoseChangesWereDroppedSaysSoAtItsEnd) {
    HKey key = Create("Software\\Set");
    const uint8_t one[] = {1};
    const std::string before = HiveText();
    RegBeginChangeSet();
    ASSERT_EQ(RegSetValueExA(key, "v", 0, kRegBinary, one, 1), kErrorSuccess);
    const std::filesystem::path other = folder_ / "other";
    setenv("CORVANE_WIN32_REGISTRY", other.c_str(), 1);
    uint32_t size = 1;
    uint8_t data[1] = {};
    (void)RegQueryValueExA(key, "v", nullptr, nullptr, data, &size); // reads the other folder's hive
    setenv("CORVANE_WIN32_REGISTRY", folder_.c_str(), 1);
    EXPECT_EQ(RegEndChangeSet(), kErrorCantWrite);
    EXPECT_EQ(HiveText(), before);
    // The next set starts clean.
    RegBeginChangeSet();
    EXPECT_EQ(RegEndChangeSet(), kErrorSuccess);
    EXPECT_EQ(RegCloseKey(key), kErrorSuccess);
}

} // namespace

namespace {

using namespace win32;

class RegistrySubKeys : public ::testing::Test {
protected:
    win32_test::RegistryFolder folder_;
};

TEST_F(RegistrySubKeys, EnumerationListsDirectSubKeysInTheOrderMade) {
    for (const char* path : {"Top\\Beta", "Top\\alpha\\Deep", "Top\\Gamma", "Other"}) {
        HKey key = nullptr;
        ASSERT_EQ(RegCreateKeyA(kHKeyCurrentUser, path, &key), kErrorSuccess);
        RegCloseKey(key);
    }
    HKey top = nullptr;
    ASSERT_EQ(RegOpenKeyExA(kHKeyCurrentUser, "TOP", 0, kKeyRead, &top), kErrorSuccess);
    std::vector<std::string> names;
    char name[16];
    for (uint32_t index = 0;; ++index) {
        uint32_t size = sizeof name;
        const uint32_t status = RegEnumKeyExA(top, index, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (status == kErrorNoMoreItems) break;
        ASSERT_EQ(status, kErrorSuccess);
        EXPECT_EQ(size, std::strlen(name));
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Beta", "alpha", "Gamma"}));
    // A name that does not fit is not copied.
    char small[4] = "xyz";
    uint32_t size = sizeof small;
    EXPECT_EQ(RegEnumKeyExA(top, 0, small, &size, nullptr, nullptr, nullptr, nullptr), kErrorMoreData);
    EXPECT_STREQ(small, "xyz");
    // The root's direct sub-keys.
    size = sizeof name;
    ASSERT_EQ(RegEnumKeyExA(kHKeyCurrentUser, 1, name, &size, nullptr, nullptr, nullptr, nullptr),
              kErrorSuccess);
    EXPECT_STREQ(name, "Other");
    RegCloseKey(top);
}

TEST_F(RegistrySubKeys, DeleteKeyRemovesOnlyALeaf) {
    HKey key = nullptr;
    ASSERT_EQ(RegCreateKeyA(kHKeyCurrentUser, "Top\\Leaf", &key), kErrorSuccess);
    RegCloseKey(key);
    EXPECT_EQ(RegDeleteKeyA(kHKeyCurrentUser, "Top"), kErrorAccessDenied);
    EXPECT_EQ(RegDeleteKeyA(kHKeyCurrentUser, "Top\\Missing"), kErrorFileNotFound);
    EXPECT_EQ(RegDeleteKeyA(kHKeyCurrentUser, ""), kErrorAccessDenied);
    EXPECT_EQ(RegDeleteKeyA(kHKeyCurrentUser, "top\\leaf"), kErrorSuccess);
    EXPECT_EQ(RegOpenKeyExA(kHKeyCurrentUser, "Top\\Leaf", 0, kKeyRead, &key), kErrorFileNotFound);
    EXPECT_EQ(RegDeleteKeyA(kHKeyCurrentUser, "Top"), kErrorSuccess);
    EXPECT_EQ(RegOpenKeyExA(kHKeyCurrentUser, "Top", 0, kKeyRead, &key), kErrorFileNotFound);
}

} // namespace
