// Tests of the device-lock stand-in through the module table: taking, refusing, querying and releasing
// drive locks, owners of every length, and the table file other processes share.
#include "outside/vxblock/VxBlock.h"

#include "outside/win32/LastError.h"
#include "outside/win32/Modules.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using LockFn = int32_t (*)(int32_t, char, char*);
using QueryFn = void (*)(char, char*);

class VxBlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/corvane-vxblock-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        ASSERT_TRUE(vxblock::Install(folder_.string()));
        module_ = win32::LoadLibraryA("VXBLOCK.dll");
        ASSERT_NE(module_, nullptr);
        lock_ = reinterpret_cast<LockFn>(win32::GetProcAddress(module_, "LockUnlockCd"));
        query_ = reinterpret_cast<QueryFn>(win32::GetProcAddress(module_, "QueryCd"));
        ASSERT_TRUE(lock_ != nullptr && query_ != nullptr);
        vxblock::ClearCalls();
    }
    void TearDown() override {
        win32::FreeLibrary(module_);
        vxblock::Uninstall();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::string Holder(char letter) {
        char buffer[vxblock::kOwnerBufferBytes];
        std::memset(buffer, 'x', sizeof buffer);
        query_(letter, buffer);
        return buffer;
    }

    std::filesystem::path folder_;
    win32::HMODULE module_ = nullptr;
    LockFn lock_ = nullptr;
    QueryFn query_ = nullptr;
};

TEST_F(VxBlockTest, OneOwnerPerDrive) {
    char first[vxblock::kOwnerBufferBytes] = "First App";
    char second[vxblock::kOwnerBufferBytes] = "Second App";
    EXPECT_EQ(lock_(1, 'e', first), 1);
    EXPECT_EQ(lock_(1, 'E', first), 1); // the holder again
    EXPECT_EQ(lock_(1, 'E', second), 0);
    EXPECT_STREQ(second, "Second App"); // not changed by the call
    EXPECT_EQ(Holder('e'), "First App");
    EXPECT_EQ(lock_(1, 'F', second), 1);
    EXPECT_EQ(lock_(0, 'E', second), 1); // released whoever asks
    EXPECT_EQ(Holder('E'), "");
    EXPECT_EQ(lock_(1, 'E', second), 1);
    // A character that names no drive: never locked, nobody holds it.
    EXPECT_EQ(lock_(1, 'U' + 10, first), 0);
    EXPECT_EQ(lock_(1, '\0', first), 0);
    EXPECT_EQ(Holder('1'), "");
    EXPECT_EQ(vxblock::GetCalls().size(), 11u);
    EXPECT_EQ(vxblock::GetCalls()[0].function, "LockUnlockCd");
    EXPECT_EQ(vxblock::GetCalls()[0].lock, 1);
    EXPECT_EQ(vxblock::GetCalls()[0].driveLetter, 'e');
}

TEST_F(VxBlockTest, OwnersAreCutAt255CharactersAndSharedThroughTheFile) {
    char longOwner[vxblock::kOwnerBufferBytes];
    std::memset(longOwner, 'o', sizeof longOwner); // no terminator in the buffer
    EXPECT_EQ(lock_(1, 'G', longOwner), 1);
    EXPECT_EQ(Holder('G'), std::string(255, 'o'));
    // Another process's lock, found in the table file; a damaged line is skipped.
    std::ofstream(folder_ / "vxblock.locks", std::ios::app) << "garbage\nH\tOther Program\n";
    EXPECT_EQ(Holder('h'), "Other Program");
    char mine[vxblock::kOwnerBufferBytes] = "Mine";
    EXPECT_EQ(lock_(1, 'H', mine), 0);
}

TEST(VxBlockModule, AbsentUntilInstalled) {
    vxblock::Uninstall();
    EXPECT_EQ(win32::LoadLibraryA("VXBLOCK.dll"), nullptr);
    EXPECT_EQ(win32::GetLastError(), win32::kErrorModNotFound);
}

} // namespace
