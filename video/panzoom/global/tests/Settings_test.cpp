// The product's registry settings: defaults and types, sizes that do not fit, writes, and the key
// class's sub-key listing and tree deletion.
#include "video/panzoom/global/settings/Settings.h"

#include "outside/win32/Registry.h"
#include "outside/win32/tests/RegistryFolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace morvith;

// Runs the settings functions and the registry key class against a registry kept in the fixture's
// own folder. googletest builds a new fixture for each test, so a value written in one is not
// there in the next. A test first stores values, through the settings calls or the raw registry
// calls, and then reads them back through the functions under test. The fatal check in SetUp keeps
// a test body from running when the folder could not be made.
class SettingsTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder_.path().empty()); }
    win32_test::RegistryFolder folder_;
};

TEST_F(SettingsTest, DefaultStaysForAValueOfAnotherType) {
    const uint32_t stored = 0x11223344;
    ASSERT_TRUE(WriteUserValue(win32::kRegDword, "GUI", "BubbleHelpTimeOut", &stored, 4));
    // No byte of the stored 0x11223344 is 9, so the comparisons below tell whether the buffer was
    // filled from the registry or from the default.
    const uint8_t fallback[4] = {9, 9, 9, 9};
    uint8_t buffer[4] = {};
    uint32_t size = 4;
    // The result is false although the buffer is filled: false means the stored value was not
    // used, not that the buffer is empty.
    EXPECT_FALSE(ReadUserValue(win32::kRegBinary, "GUI", "BubbleHelpTimeOut", buffer, &size, fallback));
    EXPECT_EQ(std::memcmp(buffer, fallback, 4), 0);
    EXPECT_EQ(size, 4u);
    // Without a default any type is read.
    size = 4;
    EXPECT_TRUE(ReadUserValue(win32::kRegBinary, "GUI", "BubbleHelpTimeOut", buffer, &size, nullptr));
    EXPECT_EQ(std::memcmp(buffer, &stored, 4), 0);
    // With the expected type the default gives way.
    size = 4;
    EXPECT_TRUE(ReadUserValue(win32::kRegDword, "GUI", "BubbleHelpTimeOut", buffer, &size, fallback));
    EXPECT_EQ(std::memcmp(buffer, &stored, 4), 0);
}

TEST_F(SettingsTest, ValueLargerThanTheBufferIsNotRead) {
    const char text[] = "a folder name longer than the buffer";
    ASSERT_TRUE(WriteUserValue(win32::kRegSz, nullptr, "Stage", text, sizeof text));
    // Eight bytes are offered to the read and the last four are a guard that shows a write past
    // the offered room.
    char buffer[8 + 4];
    std::memset(buffer, '#', sizeof buffer);
    // The size goes in as the room and comes back as the length, so it is set again before each
    // read. The stored text takes 37 bytes with its zero, far over these 8.
    uint32_t size = 8;
    EXPECT_FALSE(ReadUserValue(win32::kRegSz, nullptr, "Stage", buffer, &size, nullptr));
    // Without a default a failed read writes nothing at all, not even a shortened text.
    EXPECT_EQ(std::string(buffer, 12), std::string(12, '#'));
    // With a default, the default fills exactly the buffer's room again.
    const char fallback[8] = {'d', 'e', 'f', 'a', 'u', 'l', 't', '\0'};
    size = 8;
    EXPECT_FALSE(ReadUserValue(win32::kRegSz, nullptr, "Stage", buffer, &size, fallback));
    EXPECT_EQ(std::string(buffer, 8), std::string(fallback, 8));
    EXPECT_EQ(std::string(buffer + 8, 4), "####");
    EXPECT_EQ(size, 8u);
}

TEST_F(SettingsTest, MissingKeyGivesFalseAndKeepsTheBuffer) {
    uint8_t buffer[2] = {5, 6};
    uint32_t size = 2;
    EXPECT_FALSE(ReadMachineValue(win32::kRegSz, nullptr, "DestDir", buffer, &size, nullptr));
    EXPECT_EQ(buffer[0], 5);
    const uint8_t fallback[2] = {7, 8};
    // The key is missing here as well, but a default was passed: it is copied while the result
    // stays false.
    EXPECT_FALSE(ReadMachineValue(win32::kRegSz, nullptr, "DestDir", buffer, &size, fallback));
    EXPECT_EQ(buffer[1], 8);
}

TEST_F(SettingsTest, MachineValuesAreReadUnderTheProductKey) {
    win32::HKey key = nullptr;
    ASSERT_EQ(win32::RegCreateKeyA(win32::kHKeyLocalMachine, "SOFTWARE\\Fenwright\\Vantrel Demo", &key), 0u);
    const char folder[] = "C:\\Vantrel";
    // The size counts the closing zero: 10 characters and the zero make 11 bytes, the length the
    // read below must report in place of the 256 it was offered.
    ASSERT_EQ(win32::RegSetValueExA(key, "DestDir", 0, win32::kRegSz,
                                    reinterpret_cast<const uint8_t*>(folder), sizeof folder),
              0u);
    win32::RegCloseKey(key);
    char buffer[256] = {};
    uint32_t size = sizeof buffer;
    EXPECT_TRUE(ReadMachineValue(win32::kRegSz, nullptr, "DestDir", buffer, &size, nullptr));
    EXPECT_STREQ(buffer, folder);
    EXPECT_EQ(size, sizeof folder);
    // Built without arguments, the key object reads the same machine key that was filled above by
    // its full path.
    CFxRegistryKey product;
    size = sizeof buffer;
    // Cleared so that the text compared next can only come from the second read.
    std::memset(buffer, 0, sizeof buffer);
    // The default is as long as the buffer.
    const char fallback[256] = "x";
    EXPECT_TRUE(product.ReadValue(1, "DestDir", buffer, &size, fallback));
    EXPECT_STREQ(buffer, folder);
    // Kind 2 expects a binary value: the default comes back.
    size = 2;
    // The size offered is 2 because the default "x" has just two bytes with its zero; a default
    // fills the whole room offered, so it must be at least that long.
    EXPECT_FALSE(product.ReadValue(2, "DestDir", buffer, &size, "x"));
    EXPECT_STREQ(buffer, "x");
}

TEST_F(SettingsTest, KeyClassListsAndDeletesTwoLevels) {
    CFxRegistryKey stage(nullptr, "Stages");
    ASSERT_TRUE(stage.WriteValue(1, "Name", "top", 4));
    // PARDISK gets a sub-key of its own, which gives the tree the second level that the listing
    // must leave out and the deletion must reach.
    for (const char* sub : {"Stages\\KOLVETRA", "Stages\\PARDISK", "Stages\\PARDISK\\Options"}) {
        CFxRegistryKey key(nullptr, sub);
        // The length 2 leaves the literal's closing zero out of the stored bytes.
        ASSERT_TRUE(key.WriteValue(2, "Data", "\x01\x02", 2));
    }
    EXPECT_EQ(stage.Path(), "SOFTWARE\\Fenwright\\Vantrel Demo\\Stages");
    char name[32];
    ASSERT_TRUE(stage.EnumSubKey(0, name, sizeof name));
    EXPECT_STREQ(name, "KOLVETRA");
    ASSERT_TRUE(stage.EnumSubKey(1, name, sizeof name));
    EXPECT_STREQ(name, "PARDISK");
    // Index 2 is past the end: only direct sub-keys are listed, so Options under PARDISK does not
    // count.
    EXPECT_FALSE(stage.EnumSubKey(2, name, sizeof name));
    // KOLVETRA needs 9 bytes with its zero, so a room of 4 gives false although the sub-key
    // exists.
    EXPECT_FALSE(stage.EnumSubKey(0, name, 4));

    // A neighbour of Stages under the same product key, there to show that the deletion stays
    // inside its own tree.
    CFxRegistryKey other(nullptr, "Kept");
    ASSERT_TRUE(other.WriteValue(1, "Name", "kept", 5));
    ASSERT_TRUE(stage.DeleteTree());
    win32::HKey key = nullptr;
    EXPECT_EQ(win32::RegOpenKeyExA(win32::kHKeyLocalMachine, stage.Path().c_str(), 0, win32::kKeyRead, &key),
              win32::kErrorFileNotFound);
    EXPECT_EQ(win32::RegOpenKeyExA(win32::kHKeyLocalMachine, other.Path().c_str(), 0, win32::kKeyRead, &key),
              0u);
    // Only the second open succeeded, so there is one handle to close.
    win32::RegCloseKey(key);
    // A key that is not there is left alone.
    EXPECT_FALSE(stage.DeleteTree());
}

} // namespace
