// Tests of GetTempFileNameA: the name's form, a new empty file per call, a given number used
// without making anything, and the failures.
#include "outside/win32/files/FileErrors.h"
#include "outside/win32/tests/Files_TestDrive.h"

#include <set>

namespace win32::filetest {
namespace {

using TempFileNameTest = TestDrive;

TEST_F(TempFileNameTest, EachCallMakesANewEmptyFile) {
    std::set<std::string> names;
    for (int i = 0; i < 3; ++i) {
        char name[260] = {};
        const uint32_t number = GetTempFileNameA("T:\\", "Tondrel", 0, name);
        ASSERT_NE(number, 0u) << GetLastError();
        char expected[40];
        std::snprintf(expected, sizeof expected, "T:\\Ton%X.TMP", number);
        EXPECT_STREQ(name, expected);
        EXPECT_EQ(ReadAll(name), "");
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 3u);
    // A folder without the trailing backslash gets one; a short prefix is used whole.
    char name[260] = {};
    ASSERT_NE(GetTempFileNameA("T:", "a", 0, name), 0u);
    EXPECT_EQ(std::string(name).rfind("T:\\a", 0), 0u) << name;
}

TEST_F(TempFileNameTest, AGivenNumberMakesNothing) {
    char name[260] = {};
    EXPECT_EQ(GetTempFileNameA("T:\\sub", "Tondrel", 0x1ABCD, name), 0xABCDu);
    EXPECT_STREQ(name, "T:\\sub\\TonABCD.TMP");
    EXPECT_FALSE(std::filesystem::exists(Host() / "sub"));
}

TEST_F(TempFileNameTest, FailuresAnswerZeroWithTheLastError) {
    char name[260] = {};
    EXPECT_EQ(GetTempFileNameA(nullptr, "x", 0, name), 0u);
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
    EXPECT_EQ(GetTempFileNameA("T:\\missing", "x", 0, name), 0u);
    EXPECT_NE(GetLastError(), 0u);
    const std::string longFolder = "T:\\" + std::string(255, 'f');
    EXPECT_EQ(GetTempFileNameA(longFolder.c_str(), "x", 0, name), 0u);
    EXPECT_EQ(GetLastError(), kErrorFilenameExcedRange);
}

} // namespace
} // namespace win32::filetest
