// Tests of the profile settings in section "Jostrum" of the preferences file and of the platform
// error conversion.
#include "ToolboxTestSupport.h"

#include "foundation/toolbox/Errors.h"
#include "foundation/toolbox/Profile.h"

#include "outside/win32/LastError.h"

#include <string>

namespace {

using toolboxtest::ToolboxTest;

using ProfileTest = ToolboxTest;

TEST_F(ProfileTest, MissingKeysAreWrittenWithTheirDefault) {
    EXPECT_EQ(EMUL_GetRequiredProfileInt("NewLowGDIHandling", 1), 1);
    EXPECT_EQ(EMUL_GetRequiredProfileInt("PurgeBytesForExhaustedGDIObjects", 4000000), 4000000);
    EXPECT_EQ(PrefsText(),
              "[Jostrum]\r\nNewLowGDIHandling=1\r\nPurgeBytesForExhaustedGDIObjects=4000000\r\n");
    // Now present: read, not written again.
    EXPECT_EQ(EMUL_GetRequiredProfileInt("NewLowGDIHandling", 7), 1);
    EXPECT_EQ(PrefsValue("NewLowGDIHandling"), "1");
}

TEST_F(ProfileTest, ValuesAsTheyStandInTheFile) {
    struct Row {
        const char* value;
        int32_t result;
        const char* afterwards;
    } rows[] = {
        {"", 9, "9"}, // empty: the default is written
        {"12", 12, "12"},
        {"  -40", -40, "-40"}, // blanks are trimmed by the file read
        {"+8", 8, "+8"},
        {"3 apples", 3, "3 apples"},
        {"apples", 9, "apples"}, // not a number: the default, the text stays
        {"99999999999", 2147483647, "99999999999"},
        {"-99999999999", -2147483647 - 1, "-99999999999"},
    };
    for (const Row& row : rows) {
        WritePrefs({{"Key", row.value}});
        EXPECT_EQ(EMUL_GetRequiredProfileInt("Key", 9), row.result) << row.value;
        EXPECT_EQ(PrefsValue("Key"), row.afterwards) << row.value;
    }
}

TEST_F(ProfileTest, WritesGoToTheNamedFileOnly) {
    EXPECT_EQ(EMUL_SetProfileInt("Slop", -12), 0);
    EXPECT_EQ(PrefsValue("Slop"), "-12");
    EXPECT_STREQ(EMUL_GetJMPrefsFile(), toolboxtest::kPrefsPath);
    // A folder that does not exist: the write reports the converted error, reads give the default.
    EMUL_SetJMPrefsFile("P:\\missing\\app.ini");
    EXPECT_EQ(EMUL_SetProfileInt("Slop", 1), -43);
    EXPECT_EQ(EMUL_GetRequiredProfileInt("Slop", 5), 5);
    const std::string longName(400, 'a');
    EMUL_SetJMPrefsFile(longName.c_str());
    EXPECT_EQ(std::string(EMUL_GetJMPrefsFile()).size(), 259u);
}

TEST(ConvertErrorTest, LowSixteenBitsByTable) {
    struct Row {
        uint32_t platform;
        OSErr toolbox;
    } rows[] = {
        {0, -32000}, {0x10000, -32000}, {2, -43},     {3, -43},          {0x10002, -43}, {8, -108},
        {14, -108},  {19, -44},         {32, -47},    {33, -54},         {38, -39},      {39, -34},
        {112, -34},  {52, -48},         {80, -48},    {183, -48},        {1001, -149},   {1117, -36},
        {5, 5},      {87, 87},          {1400, 1400}, {0x12345, 0x2345},
    };
    for (const Row& row : rows) EXPECT_EQ(EMUL_ConvertError(row.platform), row.toolbox) << row.platform;
    win32::SetLastError(32);
    EXPECT_EQ(EMUL_GetLastError(), -47);
}

} // namespace
