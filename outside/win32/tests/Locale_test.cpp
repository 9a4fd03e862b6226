// Tests of the user-locale stand-in's comparison and formatting: the flag foldings, pictures with
// quoted text, names from glibc's German locale, seconds dropped with their separator, and errors.
#include "outside/win32/CodePages.h"
#include "outside/win32/LastError.h"
#include "outside/win32/Locale.h"
#include "outside/win32/SystemTime.h"
#include "outside/win32/files/FileErrors.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks text comparison and the date and time pictures of the user locale against fixed expected
// texts. The tests switch the locale's names and the ANSI code page halfway through, and each
// switch holds for the lines after it, so the order of the checks matters. TearDown undoes the
// switches, which would otherwise reach the next test.
class LocaleTest : public ::testing::Test {
protected:
    void TearDown() override {
        win32::SetUserLocaleNamesForTesting(nullptr);
        win32::SetUserLocaleInfoForTesting(win32::kLocaleSTimeFormat, nullptr);
        win32::SetAnsiCodePage(1252);
    }
    static std::string Date(const win32::SystemTime& t, uint32_t flags, const char* picture) {
        char buffer[128] = {};
        const int32_t n =
            win32::GetDateFormatA(win32::kLocaleUserDefault, flags, &t, picture, buffer, sizeof buffer);
        // The count returned includes the closing NUL, hence n - 1: "3/7/2005" is counted as 9 and
        // gives 8 characters. A failure turns into its error number, such as "<87>".
        return n > 0 ? std::string(buffer, static_cast<size_t>(n - 1))
                     : "<" + std::to_string(win32::GetLastError()) + ">";
    }
};

TEST_F(LocaleTest, ComparisonFoldings) {
    using win32::CompareStringA;
    const uint32_t user = win32::kLocaleUserDefault;
    EXPECT_EQ(CompareStringA(user, 0, "abc", -1, "abd", -1), win32::kCstrLessThan);
    EXPECT_EQ(CompareStringA(user, 0, "abc", 2, "abd", 2), win32::kCstrEqual) << "counts bound the texts";
    EXPECT_EQ(CompareStringA(user, 0, "ab\0c", 4, "ab\0d", 4), win32::kCstrLessThan) << "past a NUL";
    // A counted NUL is part of the text, so the three-byte text is longer and sorts after "ab".
    EXPECT_EQ(CompareStringA(user, 0, "ab", 2, "ab\0", 3), win32::kCstrLessThan);
    EXPECT_EQ(CompareStringA(user, 0, "ab\0c", 4, "ab\0c", 4), win32::kCstrEqual);
    EXPECT_EQ(CompareStringA(user, 0, "ABC", -1, "abc", -1), win32::kCstrLessThan);
    EXPECT_EQ(CompareStringA(user, win32::kNormIgnoreCase, "ABC", -1, "abc", -1), win32::kCstrEqual);
    // Dropping the full stop, comma, space and exclamation mark leaves "abc".
    EXPECT_EQ(CompareStringA(user, win32::kNormIgnoreSymbols, "a.b, c!", -1, "abc", -1), win32::kCstrEqual);
    EXPECT_EQ(win32::lstrcmpA("b", "a"), 1);
    // From here on the texts are bytes of code page 932 and the counts are bytes too: one
    // double-byte letter has count 2, yet may equal "A" with count 1.
    ASSERT_TRUE(win32::SetAnsiCodePage(932));
    EXPECT_EQ(CompareStringA(user, win32::kNormIgnoreWidth, "\x82\x60", 2, "A", 1), win32::kCstrEqual)
        << "full-width A";
    EXPECT_EQ(CompareStringA(user, win32::kNormIgnoreKanaType, "\x83\x41", 2, "\x82\xA0", 2),
              win32::kCstrEqual)
        << "katakana and hiragana a";
    EXPECT_NE(CompareStringA(user, 0, "\x83\x41", 2, "\x82\xA0", 2), win32::kCstrEqual);
    // Errors.
    EXPECT_EQ(CompareStringA(user, 0x100, "a", -1, "a", -1), 0);
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidFlags);
    EXPECT_EQ(CompareStringA(0x1234, 0, "a", -1, "a", -1), 0);
    EXPECT_EQ(CompareStringA(user, 0, nullptr, -1, "a", -1), 0);
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidParameter);
    // These equal texts would compare as equal in a usable locale, so the 0 comes from the locale
    // name alone.
    win32::SetUserLocaleNamesForTesting("xx_NOWHERE.UTF-8");
    EXPECT_EQ(CompareStringA(user, 0, "a", -1, "a", -1), 0) << "a locale glibc lacks";
}

TEST_F(LocaleTest, DateAndTimePictures) {
    win32::SystemTime t;
    t.year = 2005;
    t.month = 3;
    t.day = 7;
    // Days count from Sunday as 0, and 7 March 2005 was a Monday.
    t.dayOfWeek = 1; // Monday
    t.hour = 0;
    t.minute = 4;
    t.second = 9;
    EXPECT_EQ(Date(t, win32::kDateShortDate, nullptr), "3/7/2005");
    // Inside the quotes d and M are plain letters and the doubled quote stands for one, giving
    // d'M. Outside them, yy pads the year to 05 while a single y gives 5.
    EXPECT_EQ(Date(t, 0, "dd MM yy 'd''M' y"), "07 03 05 d'M 5");
    win32::SetUserLocaleNamesForTesting("de_DE.UTF-8");
    EXPECT_EQ(Date(t, 0, "dddd ddd MMMM MMM"), "Montag Mo M\xE4rz M\xE4r") << "glibc's German names in 1252";
    EXPECT_EQ(Date(t, win32::kDateShortDate, "d"), "<87>") << "a picture with a date flag";
    // No month name exists for 13, so the call fails; March is put back for the calls below.
    t.month = 13;
    EXPECT_EQ(Date(t, 0, "MMM"), "<87>");
    t.month = 3;
    char buffer[32] = {};
    // Midnight shows as 12 on the 12-hour clock. The 11 characters and the NUL make 12, and the
    // default picture keeps its AM though the names are German by now.
    EXPECT_EQ(win32::GetTimeFormatA(win32::kLocaleUserDefault, 0, &t, nullptr, buffer, sizeof buffer), 12);
    EXPECT_STREQ(buffer, "12:04:09 AM");
    // Without "ss" and the full stop before it, "HH.mm t" remains; t gives only the first letter
    // of AM, so 7 characters and the NUL make 8.
    EXPECT_EQ(win32::GetTimeFormatA(win32::kLocaleUserDefault, win32::kTimeNoSeconds, &t, "HH.mm.ss t",
                                    buffer, sizeof buffer),
              8);
    EXPECT_STREQ(buffer, "00.04 A") << "seconds go with their separator";
    EXPECT_EQ(win32::GetTimeFormatA(win32::kLocaleUserDefault, 0, &t, nullptr, buffer, 4), 0);
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInsufficientBuffer);
    EXPECT_EQ(win32::GetTimeFormatA(win32::kLocaleUserDefault, 0, &t, nullptr, nullptr, 0), 12)
        << "size asked";
    // Enumeration hands the one long picture.
    static std::string seen;
    // The callback captures nothing and so can only reach a static, which keeps its text if the
    // test is repeated in one process.
    seen.clear();
    EXPECT_TRUE(win32::EnumDateFormatsA(
        [](char* picture) {
            // Each call overwrites the text, so the check below sees the last picture handed over.
            seen = picture;
            return true;
        },
        win32::kLocaleUserDefault, win32::kDateLongDate));
    EXPECT_EQ(seen, "dddd, MMMM d, yyyy");
    EXPECT_FALSE(win32::EnumDateFormatsA(nullptr, win32::kLocaleUserDefault, win32::kDateLongDate));
}

} // namespace
