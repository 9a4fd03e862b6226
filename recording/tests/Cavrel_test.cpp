// Tests of the filter-driver registration library Cavrel, loaded as a module: its exports, the service
// it installs, changes and removes, and its edits of the CD-ROM class's lower-filter list.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "outside/win32/CodePages.h"
#include "outside/win32/LastError.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"
#include "outside/win32/Registry.h"
#include "outside/win32/Services.h"
#include "outside/win32/Version.h"
#include "outside/win32/tests/DynamicSymbols.h"
#include "outside/win32/tests/RegistryFolder.h"

namespace {

using RegistrationFn = uint32_t (*)(int);
using CommandEntryFn = void (*)(void*, void*, char16_t*, int);

constexpr const char kCavrelClassKey[] =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E965-E325-11CE-BFC1-08002BE10318}";
constexpr const char kCavrelServiceKey[] = "SYSTEM\\CurrentControlSet\\Services\\qorvel";

// A list as stored: every text with its terminator, then the closing terminator.
std::string MultiText(std::initializer_list<const char*> texts) {
    std::string bytes;
    for (const char* text : texts) bytes.append(text).push_back('\0');
    bytes.push_back('\0');
    return bytes;
}

class CavrelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(registry_.path().empty());
        win32::HKey key = nullptr;
        ASSERT_EQ(win32::RegCreateKeyA(win32::kHKeyLocalMachine, kCavrelClassKey, &key), 0u);
        win32::RegCloseKey(key);
        module_ = win32::LoadLibraryA(win32::HostPathToDriveC(CAVREL_FILE).c_str());
        ASSERT_NE(module_, nullptr);
        registration_ =
            reinterpret_cast<RegistrationFn>(win32::GetProcAddress(module_, "NTServiceRegistration"));
        ASSERT_NE(registration_, nullptr);
    }
    void TearDown() override {
        win32::SetWindowsNT4ForTesting(false);
        win32::SetAnsiCodePage(1252);
        if (module_ != nullptr) win32::FreeLibrary(module_);
    }

    // The "LowerFilters" value; nullopt-like empty with found false when it is missing.
    bool ReadFilters(std::string& bytes) {
        win32::HKey key = nullptr;
        EXPECT_EQ(win32::RegOpenKeyExA(win32::kHKeyLocalMachine, kCavrelClassKey, 0, win32::kKeyRead, &key),
                  0u);
        uint8_t data[1024];
        uint32_t size = sizeof data;
        uint32_t type = 0;
        const uint32_t status = win32::RegQueryValueExA(key, "LowerFilters", nullptr, &type, data, &size);
        win32::RegCloseKey(key);
        if (status != 0) return false;
        EXPECT_EQ(type, win32::kRegMultiSz);
        bytes.assign(reinterpret_cast<const char*>(data), size);
        return true;
    }
    void WriteFilters(const std::string& bytes) {
        win32::HKey key = nullptr;
        ASSERT_EQ(win32::RegOpenKeyExA(win32::kHKeyLocalMachine, kCavrelClassKey, 0, 0x2001F, &key), 0u);
        ASSERT_EQ(win32::RegSetValueExA(key, "LowerFilters", 0, win32::kRegMultiSz,
                                        reinterpret_cast<const uint8_t*>(bytes.data()),
                                        uint32_t(bytes.size())),
                  0u);
        win32::RegCloseKey(key);
    }
    // A value of the service's key, as bytes; empty when missing.
    std::string ServiceValue(const char* name) {
        win32::HKey key = nullptr;
        if (win32::RegOpenKeyExA(win32::kHKeyLocalMachine, kCavrelServiceKey, 0, win32::kKeyRead, &key) != 0)
            return "";
        uint8_t data[256];
        uint32_t size = sizeof data;
        const uint32_t status = win32::RegQueryValueExA(key, name, nullptr, nullptr, data, &size);
        win32::RegCloseKey(key);
        return status == 0 ? std::string(reinterpret_cast<const char*>(data), size) : "";
    }
    bool ServiceExists() {
        win32::HKey key = nullptr;
        if (win32::RegOpenKeyExA(win32::kHKeyLocalMachine, kCavrelServiceKey, 0, win32::kKeyRead, &key) != 0)
            return false;
        win32::RegCloseKey(key);
        return true;
    }

    win32_test::RegistryFolder registry_;
    win32::HMODULE module_ = nullptr;
    RegistrationFn registration_ = nullptr;
};

const std::string kCavrelDword3("\x03\0\0\0", 4);
const std::string kCavrelDword0("\0\0\0\0", 4);
const std::string kCavrelDword1("\x01\0\0\0", 4);

TEST(CavrelDeliverable, ExportsItsThreeEntriesWithOrdinals) {
    std::map<std::string, std::string> exported = win32_test::DefinedDynamicSymbols(CAVREL_FILE);
    // Exactly the three functions and the ordinal table (data: read-only or, with relocations, "D").
    ASSERT_EQ(exported.size(), 4u);
    for (const char* function : {"NTRegQorvelW", "NTUnRegQorvelW", "NTServiceRegistration"})
        EXPECT_EQ(exported[function], "T") << function;
    EXPECT_TRUE(exported["win32_ordinal_exports"] == "D" || exported["win32_ordinal_exports"] == "R");

    win32::HMODULE module = win32::LoadLibraryA(win32::HostPathToDriveC(CAVREL_FILE).c_str());
    ASSERT_NE(module, nullptr);
    const char* names[] = {"NTRegQorvelW", "NTUnRegQorvelW", "NTServiceRegistration"};
    for (uint16_t ordinal = 1; ordinal <= 3; ++ordinal) {
        void* byOrdinal = win32::GetProcAddress(module, win32::OrdinalArgument(ordinal));
        EXPECT_NE(byOrdinal, nullptr) << ordinal;
        EXPECT_EQ(byOrdinal, win32::GetProcAddress(module, names[ordinal - 1])) << ordinal;
    }
    EXPECT_EQ(win32::GetProcAddress(module, win32::OrdinalArgument(4)), nullptr);
    EXPECT_EQ(win32::GetLastError(), win32::kErrorProcNotFound);
    win32::FreeLibrary(module);
}

// Filter mode (5.1): the service is made for demand start in the group "filter", and the list
// edits of every row.
TEST_F(CavrelTest, LowerFilterListEdits) {
    struct Row {
        const char* what;
        bool present; // a value exists before
        std::string before;
        int registering;
        uint32_t answer;
        bool presentAfter;
        std::string after;
    };
    const std::string big(600, 'a');
    const Row rows[] = {
        {"none -> Qorvel", false, "", 1, 0, true, MultiText({"Qorvel"})},
        {"other -> Qorvel first", true, MultiText({"other"}), 1, 0, true, MultiText({"Qorvel", "other"})},
        {"again: unchanged", true, MultiText({"Qorvel", "other"}), 1, 0, true,
         MultiText({"Qorvel", "other"})},
        {"QORVEL counts", true, MultiText({"QORVEL"}), 1, 0, true, MultiText({"QORVEL"})},
        {"QORVEL removed", true, MultiText({"x", "QORVEL"}), 0, 0, true, MultiText({"x"})},
        {"_ dropped registering", true, MultiText({"_", "other"}), 1, 0, true,
         MultiText({"Qorvel", "other"})},
        {"_ dropped unregistering", true, MultiText({"_", "other"}), 0, 0, true, MultiText({"other"})},
        {"only Qorvel: value deleted", true, MultiText({"Qorvel"}), 0, 0, false, ""},
        {"Qorvel, other -> other", true, MultiText({"Qorvel", "other"}), 0, 0, true, MultiText({"other"})},
        {"doubled: second kept", true, MultiText({"Qorvel", "a", "qorvel"}), 0, 0, true,
         MultiText({"a", "qorvel"})},
        {"doubled: nothing added", true, MultiText({"Qorvel", "Qorvel"}), 1, 0, true,
         MultiText({"Qorvel", "Qorvel"})},
        {"unterminated", true, std::string("other\0abc", 9), 1, 0, true,
         MultiText({"Qorvel", "other", "abc"})},
        {"after the empty string", true, std::string("a\0\0b\0\0", 6), 1, 0, true,
         MultiText({"Qorvel", "a"})},
        {"empty list, unregistering", true, std::string("\0\0", 2), 0, 0, false, ""},
        {"600 bytes untouched", true, big, 1, win32::kErrorMoreData, true, big},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        win32::HKey key = nullptr;
        ASSERT_EQ(win32::RegOpenKeyExA(win32::kHKeyLocalMachine, kCavrelClassKey, 0, 0x2001F, &key), 0u);
        win32::RegDeleteValueA(key, "LowerFilters");
        win32::RegCloseKey(key);
        if (row.present) WriteFilters(row.before);
        EXPECT_EQ(registration_(row.registering), row.answer);
        std::string after;
        EXPECT_EQ(ReadFilters(after), row.presentAfter);
        if (row.presentAfter) {
            EXPECT_EQ(after, row.after);
        }
    }
}

// The value read is at most 504 bytes: 504 are edited, 505 are left alone.
TEST_F(CavrelTest, ReadsAtMost504Bytes) {
    std::string full(503, 'b');
    full.push_back('\0');
    WriteFilters(full);
    EXPECT_EQ(registration_(1), 0u);
    std::string after;
    ASSERT_TRUE(ReadFilters(after));
    EXPECT_EQ(after, MultiText({"Qorvel", std::string(503, 'b').c_str()}));

    // 504 bytes without any terminator: terminated, the filter put in front; the buffer holds it all.
    WriteFilters(std::string(504, 'c'));
    EXPECT_EQ(registration_(1), 0u);
    ASSERT_TRUE(ReadFilters(after));
    EXPECT_EQ(after, MultiText({"Qorvel", std::string(504, 'c').c_str()}));

    WriteFilters(std::string(505, 'd'));
    EXPECT_EQ(registration_(1), win32::kErrorMoreData);
    ASSERT_TRUE(ReadFilters(after));
    EXPECT_EQ(after, std::string(505, 'd'));
}

// Double-byte characters of the ANSI code page (932): a trail byte that is 0 belongs to its lead
// byte; a lead byte whose trail byte lies past the data is dropped as the string is terminated.
TEST_F(CavrelTest, DoubleByteCharactersOfTheCodePage) {
    ASSERT_TRUE(win32::SetAnsiCodePage(932));
    const struct {
        const char* what;
        std::string before;
        std::string after;
    } rows[] = {
        {"pair", std::string("\x82\xA0x\0\0", 5), std::string("Qorvel\0\x82\xA0x\0\0", 12)},
        {"zero trail byte", std::string("a\x81\0b\0\0", 6), std::string("Qorvel\0a\x81\0b\0\0", 13)},
        {"split at the end", std::string("ab\x81", 3), std::string("Qorvel\0ab\0\0", 11)},
        {"only a lead byte", std::string("\x81", 1), std::string("Qorvel\0\0", 8)},
        {"split at 504", std::string(503, 'e') + "\x81",
         "Qorvel" + std::string(1, '\0') + std::string(503, 'e') + std::string(2, '\0')},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        WriteFilters(row.before);
        EXPECT_EQ(registration_(1), 0u);
        std::string after;
        ASSERT_TRUE(ReadFilters(after));
        EXPECT_EQ(after, row.after);
    }
}

TEST_F(CavrelTest, InstallsChangesAndRemovesTheService) {
    ASSERT_EQ(registration_(1), 0u);
    ASSERT_TRUE(ServiceExists());
    EXPECT_EQ(ServiceValue("Type"), kCavrelDword1);
    EXPECT_EQ(ServiceValue("Start"), kCavrelDword3);
    EXPECT_EQ(ServiceValue("ErrorControl"), kCavrelDword1);
    EXPECT_EQ(ServiceValue("ImagePath"), std::string("system32\\drivers\\qorvel.sys\0", 28));
    EXPECT_EQ(ServiceValue("Group"), std::string("filter\0", 7));
    EXPECT_EQ(ServiceValue("DisplayName"), std::string("Ostrel ASPI Shell\0", 18));
    EXPECT_EQ(ServiceValue("DependOnGroup"), "");

    // Registering an existing service changes its configuration; a failed change is hidden by the
    // answer of the list edit.
    win32::SetServiceCallFailureForTesting("ChangeServiceConfigA", 5);
    EXPECT_EQ(registration_(1), 0u);
    win32::SetServiceCallFailureForTesting("ChangeServiceConfigA", 0);

    // Through the command-runner entry: unregistering deletes the service and the filter entry.
    auto unregister = reinterpret_cast<CommandEntryFn>(win32::GetProcAddress(module_, "NTUnRegQorvelW"));
    ASSERT_NE(unregister, nullptr);
    unregister(nullptr, nullptr, nullptr, 0);
    EXPECT_FALSE(ServiceExists());
    std::string after;
    EXPECT_FALSE(ReadFilters(after));

    // Unregistering what does not exist still edits the list and answers 0.
    WriteFilters(MultiText({"Qorvel", "other"}));
    EXPECT_EQ(registration_(0), 0u);
    ASSERT_TRUE(ReadFilters(after));
    EXPECT_EQ(after, MultiText({"other"}));
}

// Windows NT 4.0: boot start, group "SCSI class", the dependency on "+SCSI miniport"; no list edit.
TEST_F(CavrelTest, NT4MakesABootServiceAndLeavesTheList) {
    win32::SetWindowsNT4ForTesting(true);
    WriteFilters(MultiText({"other"}));
    EXPECT_EQ(registration_(1), 0u);
    EXPECT_EQ(ServiceValue("Start"), kCavrelDword0);
    EXPECT_EQ(ServiceValue("Group"), std::string("SCSI class\0", 11));
    // The group dependency "+SCSI miniport" is stored without its '+'.
    EXPECT_EQ(ServiceValue("DependOnGroup"), MultiText({"SCSI miniport"}));
    std::string after;
    ASSERT_TRUE(ReadFilters(after));
    EXPECT_EQ(after, MultiText({"other"}));
    EXPECT_EQ(registration_(0), 0u);
    EXPECT_FALSE(ServiceExists());
    ASSERT_TRUE(ReadFilters(after));
    EXPECT_EQ(after, MultiText({"other"}));
}

// Every failing step answers its own error and leaves the list alone.
TEST_F(CavrelTest, FailuresAnswerTheStepsError) {
    WriteFilters(MultiText({"other"}));
    const struct {
        const char* what;
        void (*arm)(bool);
        uint32_t answer;
    } rows[] = {
        {"ADVAPI32 missing",
         [](bool on) {
             win32::SetModuleLoadFailureForTesting("ADVAPI32.DLL", on ? win32::kErrorModNotFound : 0);
         },
         win32::kErrorModNotFound},
        {"DeleteService missing", [](bool on) { win32::SetProcLookupFailureForTesting("DeleteService", on); },
         win32::kErrorProcNotFound},
        {"no service manager",
         [](bool on) { win32::SetServiceCallFailureForTesting("OpenSCManagerA", on ? 1115 : 0); }, 1115},
        {"open refused", [](bool on) { win32::SetServiceCallFailureForTesting("OpenServiceA", on ? 5 : 0); },
         5},
        {"create refused",
         [](bool on) { win32::SetServiceCallFailureForTesting("CreateServiceA", on ? 1078 : 0); }, 1078},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        row.arm(true);
        EXPECT_EQ(registration_(1), row.answer);
        row.arm(false);
        std::string after;
        ASSERT_TRUE(ReadFilters(after));
        EXPECT_EQ(after, MultiText({"other"}));
        EXPECT_FALSE(ServiceExists());
    }
    // A missing class key is the list edit's answer.
    EXPECT_EQ(win32::RegDeleteTreeA(win32::kHKeyLocalMachine, kCavrelClassKey), 0u);
    EXPECT_EQ(registration_(1), win32::kErrorFileNotFound);
}

} // namespace
