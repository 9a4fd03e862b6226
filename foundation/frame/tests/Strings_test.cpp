// Tests of the text routines in single- and double-byte code pages (1252, 932, 936), numbers in the
// user's form (against Python's locale formatting under de_DE.UTF-8), substitution and byte helpers.
// iconv judges every truncated and copied double-byte text.
#include "FrameTestSupport.h"

#include "foundation/frame/Strings.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/Locale.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using frametest::FrameTest;
using frametest::Reports;

// Runs the text and number routines under code pages and separators that the tests choose, and
// checks them against fixed results, iconv and Python. The code page and the locale overrides are
// process-wide, so the fixture remembers the page on entry and puts everything back on exit.
// Separators are reset after each change of the overrides, so that the number routines pick up the
// new characters. Tests that depend on lead and trail bytes set their page first, because the same
// bytes mean different things in 932 and 1252.
class StringsTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        previousPage_ = win32::GetACP();
    }
    void TearDown() override {
        win32::SetAnsiCodePage(previousPage_);
        // A null value removes the override. The reset has to come after it, or separators taken
        // from the German setting could carry over into later tests.
        win32::SetUserLocaleInfoForTesting(win32::kLocaleSDecimal, nullptr);
        win32::SetUserLocaleInfoForTesting(win32::kLocaleSThousand, nullptr);
        elvast::ResetSeparatorsForTesting();
        FrameTest::TearDown();
    }
    // Swaps the two separators: comma for decimals, point for thousands. A routine that mixes them
    // up therefore gives a visibly different number.
    void German() {
        win32::SetUserLocaleInfoForTesting(win32::kLocaleSDecimal, ",");
        win32::SetUserLocaleInfoForTesting(win32::kLocaleSThousand, ".");
        elvast::ResetSeparatorsForTesting();
    }
    uint32_t previousPage_ = 0;
};

// Per code page: a text whose double-byte character has a trail byte equal to an ASCII character.
struct PageCase {
    uint32_t page;
    std::string text;    // "a" + double-byte character + "\\b"
    bool doubleByte;     // whether the character is one double-byte character in this page
    const char* pattern; // the trail byte as a one-character pattern
};

// Each text is five bytes: 'a' at 0, the pair at 1 and 2, the standalone character at 3 and 'b' at
// 4. Pages 932 and 1252 share the same bytes, so only the page decides whether byte 2 is a
// character of its own.
std::vector<PageCase> PageCases() {
    return {
        {932, std::string("a\x83\x5C\\b"), true, "\\"}, // katakana SO: trail byte is the backslash
        {936, std::string("a\x81\x40@b"), true, "@"},   // trail byte 0x40 is '@'
        {1252, std::string("a\x83\x5C\\b"), false, "\\"},
    };
}

TEST_F(StringsTest, SearchesNeverMatchInsideADoubleByteCharacter) {
    for (const PageCase& row : PageCases()) {
        ASSERT_TRUE(win32::SetAnsiCodePage(row.page));
        const char* text = row.text.c_str();
        // Byte 2 equals the pattern but is a trail byte in the double-byte pages. Byte 3 is the
        // real character there.
        const char* inside = text + 2;
        const char* standalone = text + 3;
        // Forward searches must step over the pair and stop at 3; in page 1252 they stop at 2. The
        // backward searches find 3 in every page.
        EXPECT_EQ(U_strstr(text, row.pattern), row.doubleByte ? standalone : inside) << row.page;
        EXPECT_EQ(U_strchr(text, row.pattern[0]), row.doubleByte ? standalone : inside) << row.page;
        EXPECT_EQ(U_strrchr(text, row.pattern[0]), standalone) << row.page;
        EXPECT_EQ(U_strrstr(text, row.pattern), standalone) << row.page;
        // The result is -1 for a lead byte, 1 for a trail byte and 0 for a single-byte character.
        EXPECT_EQ(U_CharByte(text, 1), row.doubleByte ? -1 : 0) << row.page;
        EXPECT_EQ(U_CharByte(text, 2), row.doubleByte ? 1 : 0) << row.page;
        int16_t next = 0;
        U_CharNextByte(text, 1, &next);
        EXPECT_EQ(next, row.doubleByte ? 3 : 2) << row.page;
        // Only the inside match exists: none is reported.
        const std::string onlyInside = row.text.substr(0, 3);
        EXPECT_EQ(U_strstr(onlyInside.c_str(), row.pattern) == nullptr, row.doubleByte) << row.page;
    }
    const char* repeated = "abcabcab";
    // Matches start at 0, 3 and 6, and the last one ends exactly at the end of the text.
    EXPECT_EQ(U_strrstr(repeated, "ab"), repeated + 6);
    const char* run = "aaaaa";
    // The search goes on behind each match: 0, then 2, and the single 'a' at 4 is too short.
    // Counting overlaps would give 3.
    EXPECT_EQ(U_strrstr(run, "aa"), run + 2); // matches do not overlap
    EXPECT_EQ(U_strrstr(run, "b"), nullptr);
}

TEST_F(StringsTest, TruncationAndCopiesNeverSplitACharacter) {
    for (const PageCase& row : PageCases()) {
        ASSERT_TRUE(win32::SetAnsiCodePage(row.page));
        char text[16];
        std::strcpy(text, row.text.c_str());
        // The limit counts bytes without the terminator. Two bytes would keep 'a' and a lone lead
        // byte, so the double-byte pages drop the whole pair.
        U_TruncateString(2, text);
        EXPECT_EQ(std::string(text), row.doubleByte ? "a" : row.text.substr(0, 2)) << row.page;
        // Here the size includes the terminator, so three bytes hold the same two text bytes as
        // the truncation above.
        char copy[3];
        U_CopyString(row.text.c_str(), sizeof copy, copy);
        EXPECT_EQ(std::string(copy), row.doubleByte ? "a" : row.text.substr(0, 2)) << row.page;
        // The size is that of the whole buffer, not the room left. After "xy" and the terminator
        // two bytes remain, and the pair again does not fit behind 'a'.
        char joined[5] = "xy";
        U_ConcatString(row.text.c_str(), sizeof joined, joined);
        EXPECT_EQ(std::string(joined), row.doubleByte ? "xya" : "xy" + row.text.substr(0, 2)) << row.page;
        // A trail byte in the letter range keeps its case.
        char lettered[8] = "a\x82\x61z";
        U_StringToUpper(lettered);
        EXPECT_EQ(std::string(lettered), row.page == 1252 ? "A\x82\x41Z" : "A\x82\x61Z") << row.page;
    }
    ASSERT_TRUE(win32::SetAnsiCodePage(932));
    // The pair occupies bytes 2 and 3, so a limit of 3 falls in its middle and the result is one
    // byte shorter than allowed.
    char third[8] = "ab\x83\x5C";
    U_TruncateString(3, third);
    EXPECT_STREQ(third, "ab");
    char none[4] = "abc";
    // With size 0 there is no room even for a terminator, so the destination keeps its old text.
    U_CopyString("zzz", 0, none);
    EXPECT_STREQ(none, "abc");
}

// Runs iconv on the bytes; true when it converts them all.
bool IconvAccepts(const std::string& bytes) {
    std::string path = (std::filesystem::temp_directory_path() / "frame-iconv-XXXXXX").string();
    // mkstemp writes the final name into the string, so the path can be used only after this call.
    const int descriptor = mkstemp(path.data());
    if (descriptor < 0) return false;
    std::FILE* file = fdopen(descriptor, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    // Closing flushes the data and closes the descriptor; iconv would otherwise read an incomplete
    // file.
    std::fclose(file);
    const std::string command = std::string("iconv -f CP932 -t UTF-8 ") + path + " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    std::remove(path.c_str());
    return status == 0;
}

TEST_F(StringsTest, IconvAcceptsEveryTruncatedDoubleByteText) {
    ASSERT_TRUE(win32::SetAnsiCodePage(932));
    // Checked first with plain ASCII, so that a missing iconv or code page is not mistaken for a
    // badly cut text.
    ASSERT_TRUE(IconvAccepts("plain")) << "iconv with CP932 is needed";
    // A fixed seed makes each run use the same samples, so a failure can be repeated.
    std::mt19937 random(1234);
    std::string all;
    for (int sample = 0; sample < 200; ++sample) {
        std::string text;
        const int characters = 1 + static_cast<int>(random() % 20);
        for (int i = 0; i < characters; ++i) {
            if (random() % 3 == 0) {
                text += static_cast<char>('A' + random() % 26);
            } else { // a level-1 kanji: lead 0x89-0x97 (rows all assigned), trail 0x40-0x7E or 0x80-0xFC
                text += static_cast<char>(0x89 + random() % 0x0F);
                // 7F is not a valid trail byte in this code page, so it is moved to 80.
                const unsigned trail = 0x40 + random() % 0xBC;
                text += static_cast<char>(trail == 0x7F ? 0x80 : trail);
            }
        }
        // Covers each cut from 0 to the full length, including the one that removes nothing.
        const int32_t cut = static_cast<int32_t>(random() % (text.size() + 1));
        std::vector<char> truncated(text.begin(), text.end());
        truncated.push_back('\0');
        U_TruncateString(cut, truncated.data());
        // One more byte for the terminator gives the copy the same text limit as the truncation,
        // so both must yield the same bytes.
        std::vector<char> copied(static_cast<size_t>(cut) + 1);
        U_CopyString(text.c_str(), cut + 1, copied.data());
        EXPECT_EQ(std::string(truncated.data()), std::string(copied.data()));
        EXPECT_LE(std::strlen(truncated.data()), static_cast<size_t>(cut));
        // At most one byte may be lost below the limit, as no character here is longer than two.
        // This catches a routine that cuts too much.
        EXPECT_GE(std::strlen(truncated.data()) + 1, static_cast<size_t>(cut));
        all += truncated.data();
        // A newline cannot be a trail byte, so a lead byte left at the end of a sample would make
        // the joined text invalid. One run of iconv thus judges all 200 samples.
        all += '\n';
    }
    EXPECT_TRUE(IconvAccepts(all));
}

TEST_F(StringsTest, ComparisonAndLengthPrefixedStrings) {
    EXPECT_EQ(U_strcmp("", ""), 0);
    EXPECT_EQ(U_strcmp("", "a"), -1);
    EXPECT_EQ(U_strcmp("a", ""), 1);
    EXPECT_EQ(U_strcmp("b", "a"), 1);
    // Digits compare by their difference, '7' - '2' = 5, whereas the letters above give 1.
    EXPECT_EQ(U_strcmp("7", "2"), 5);
    EXPECT_LT(U_strcmp("B", "a"), 0); // the locale's order (strcoll in the C locale)
    EXPECT_EQ(U_strcmp("abc", "abc"), 0);
    EXPECT_EQ(U_stricmp("HeLLo", "hello"), 0);
    EXPECT_LT(U_stricmp("abc", "abd"), 0);

    uint8_t a[256];
    uint8_t b[256];
    // Byte 0 holds the length, so 255 is the longest string and 256 bytes the largest buffer. 200
    // + 200 does not fit: the result is null and the length stays 200. 200 + 55 fits exactly, and
    // the appended text starts at byte 201.
    a[0] = 200;
    b[0] = 200;
    std::memset(a + 1, 'a', 200);
    std::memset(b + 1, 'b', 200);
    EXPECT_EQ(U_Pstrcat(a, b), nullptr);
    EXPECT_EQ(a[0], 200);
    b[0] = 55;
    EXPECT_EQ(U_Pstrcat(a, b), a);
    EXPECT_EQ(a[0], 255);
    EXPECT_EQ(a[201], 'b');
    uint8_t c[256];
    EXPECT_EQ(U_Pstrcpy(c, b), c);
    EXPECT_EQ(std::memcmp(c, b, 56), 0);
}

TEST_F(StringsTest, NumbersAreFormatted) {
    struct Row {
        double value;
        uint32_t flags;
        int32_t width;
        int32_t precision;
        const char* text;
    };
    // The flags add up. In these rows 1 goes with the fixed point and comma, 2 pads with spaces
    // instead of zeros, 4 drops trailing zeros and a bare point, 8 groups thousands, 16 shows a
    // plus sign and 32 a leading space. Width is the least number of integer digits and leaves out
    // the sign: -5 with width 3 gives "-005". Negative zero loses its sign, and 1e30 switches to
    // exponent form.
    const Row rows[] = {
        {1234567.891, 8 | 1, 1, 2, "1,234,567.89"},
        {-5, 1, 3, 0, "-005"},
        {-5, 2 | 1, 3, 0, "-  5"},
        {2.5, 4 | 1, 1, 4, "2.5"},
        {3, 4 | 1, 1, 4, "3"},
        {0, 16 | 1, 1, 1, "+0.0"},
        {-0.0, 1, 1, 1, "0.0"},
        {7, 32 | 1, 1, 0, " 7"},
        {1e30, 1, 1, 2, "1.000000e+30"},
        {12.5, 1, 1000, 1, "0000000000000000000000000000012"}, // padding bounded, cut to 31
    };
    for (const Row& row : rows) {
        char text[32];
        U_FormatNum(row.value, row.flags, row.width, row.precision, text);
        EXPECT_STREQ(text, row.text) << row.value;
    }
}

TEST_F(StringsTest, NumbersInTheUserFormMatchPythonsGermanLocale) {
    German();
    char text[32];
    // Without flag 1 the user's separators are used, so the first row of the previous test now
    // comes out with point and comma exchanged.
    U_FormatNum(1234567.891, 8, 1, 2, text);
    EXPECT_STREQ(text, "1.234.567,89");
    // Values below, at and above the first thousands group, with 999.995 at the edge where
    // rounding could add a group, and one negative.
    const double values[] = {0.5, 12.0, 999.995, 1000.0, 65536.25, -1234567.891, 98765432.1};
    std::string script = "import locale\nlocale.setlocale(locale.LC_ALL, 'de_DE.UTF-8')\n";
    std::string ours;
    for (double value : values) {
        char number[64];
        // 17 significant digits carry a double through text unchanged, so Python rounds exactly
        // the same value.
        std::snprintf(number, sizeof number, "%.17g", value);
        script += std::string("print(locale.format_string('%.2f', ") + number + ", grouping=True))\n";
        U_FormatNum(value, 8, 1, 2, text);
        ours += std::string(text) + "\n";
    }
    // The script contains only single quotes, so it can stand inside the shell's double quotes.
    // Joining the error output puts Python's own message into the failure text.
    const std::string command = "/usr/bin/python3 -c \"" + script + "\" 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string python;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) python += buffer;
    // The pipe is read to its end first; closing it then gives Python's exit status.
    ASSERT_EQ(pclose(pipe), 0) << "Python 3 with the de_DE.UTF-8 locale is needed: " << python;
    EXPECT_EQ(ours, python);
}

TEST_F(StringsTest, NumbersAreReadBackFromTheUserForm) {
    German();
    double value = 0;
    U_ScanNum("1234,5", 0, &value);
    EXPECT_DOUBLE_EQ(value, 1234.5);
    // The 1 selects the fixed form, in which the point is the decimal sign despite the German
    // setting.
    U_ScanNum("1234.5", 1, &value);
    EXPECT_DOUBLE_EQ(value, 1234.5);
    // Text that is no number stores 0 and does not leave the earlier 1234.5 in place.
    U_ScanNum("garbage", 0, &value);
    EXPECT_EQ(value, 0);
    // Full-width digits, sign and point of the Japanese code page narrow to their ASCII forms.
    char wide[32] = "\x81\x7C\x82\x50\x82\x51\x81\x44\x82\x55\x82\x64\x82\x52";
    // Seven pairs become seven characters; 82 50 is the digit 1, for instance. The full-width
    // point becomes '.' and is not exchanged with the user's separators.
    U_DeInternationalizeNum(wide);
    EXPECT_STREQ(wide, "-12.6E3");
    // A pair without an ASCII form becomes '@', and so does a lead byte with nothing after it. The
    // literal is split because the 5 would otherwise be read as part of the hex escape.
    char odd[8] = "\x81\x99"
                  "5\x82";
    U_DeInternationalizeNum(odd);
    EXPECT_STREQ(odd, "@5@");
    char user[16] = "1.234,5";
    U_DeInternationalizeNum(user);
    // Both separators have to change in one pass: replacing one and then the other would turn them
    // all into the same character. The next call must restore the original text.
    EXPECT_STREQ(user, "1,234.5");
    U_InternationalizeNum(user);
    EXPECT_STREQ(user, "1.234,5");
    EXPECT_EQ(U_DecimalChar(), ',');
    EXPECT_EQ(U_ThousandsChar(), '.');
}

TEST_F(StringsTest, PlaceholdersAreSubstituted) {
    char text[64];
    // The digit picks the argument and the letter gives its type: none for a string, L for an
    // integer, F for a double. The types must match the arguments passed, as a variable argument
    // list carries none.
    U_SubString(text, sizeof text, "File ^1 has ^L2 bytes", "a.txt", 512);
    EXPECT_STREQ(text, "File a.txt has 512 bytes");
    // Between the '@' signs stands the number format. 4 is the least number of integer digits; in
    // the next format ".1" asks for one decimal and "s" for grouped thousands.
    U_SubString(text, sizeof text, "^F1@4@", 2.26);
    EXPECT_STREQ(text, "0002.26");
    U_SubString(text, sizeof text, "^F1 and ^F2@.1s@", 2.5, 12345.67);
    EXPECT_STREQ(text, "2.5 and 12,345.7");
    // The size includes the terminator, so seven characters of the argument remain.
    U_SubString(text, 8, "^1", "a long argument");
    EXPECT_STREQ(text, "a long ");
    // Cutting a result short is not reported; only the two faulty formats below are.
    EXPECT_TRUE(Reports().empty());
    U_SubString(text, sizeof text, "^F1@2q@", 1.0);
    U_SubString(text, sizeof text, "^F1@2", 1.0);
    ASSERT_EQ(Reports().size(), 2u);
    EXPECT_EQ(Reports()[0].text, "Frame test warning: unknown format char 'q'");
    EXPECT_EQ(Reports()[1].text, "Frame test warning: missing 2nd '@' in format string");
}

TEST_F(StringsTest, SubstitutionStaysWithinItsBuffersOnLongInput) {
    ASSERT_TRUE(win32::SetAnsiCodePage(932));
    std::string longTemplate(1500, 'x');
    // The placeholder takes the place of two of the 1500 characters, so exactly 1000 of them
    // precede the inserted text.
    longTemplate.replace(1000, 2, "^1");
    std::string doubleBytes;
    for (int i = 0; i < 600; ++i) doubleBytes += "\x83\x5C";
    std::vector<char> out(4096);
    // Size 0 sets no limit of the caller's, yet the result stays within 1023 bytes, far less than
    // the buffer holds. At most 23 bytes remain behind the 1000, and whole pairs fill at most 22
    // of them.
    EXPECT_EQ(U_SubString(out.data(), 0, longTemplate.c_str(), doubleBytes.c_str()), 0);
    const size_t length = std::strlen(out.data());
    EXPECT_LE(length, 1023u);
    EXPECT_EQ(std::string(out.data(), 1000), std::string(1000, 'x'));
    EXPECT_EQ((length - 1000) % 2, 0u); // cut on a character boundary
    EXPECT_TRUE(IconvAccepts(std::string(out.data(), length)));
}

TEST_F(StringsTest, SwapsAndFills) {
    EXPECT_EQ(U_LongSwap(0x11223344u), 0x44332211u);
    EXPECT_EQ(U_ShortSwap(0x1122), 0x2211);
    double d = 1.0;
    // 1.0 is 3FF0 followed by zeros. On a little-endian machine the swap brings the highest byte
    // to the front, so the bytes are inspected through memcpy and not as a number.
    U_FpLongSwap(&d);
    uint8_t bytes[8];
    std::memcpy(bytes, &d, 8);
    EXPECT_EQ(bytes[0], 0x3F);
    EXPECT_EQ(bytes[1], 0xF0);
    float f = 1.0f;
    U_FpShortSwap(&f);
    std::memcpy(bytes, &f, 4);
    EXPECT_EQ(bytes[0], 0x3F);
    EXPECT_EQ(bytes[1], 0x80);
    uint8_t area[12] = {};
    // The count is in elements: three 16-bit values fill bytes 1 to 6, low byte first, and byte 7
    // must stay 0.
    Up_Memset16(0xABCD, 3, area + 1); // unaligned on purpose
    EXPECT_EQ(area[1], 0xCD);
    EXPECT_EQ(area[6], 0xAB);
    EXPECT_EQ(area[7], 0);
    Up_Memset32(0x01020304, 2, area);
    EXPECT_EQ(area[0], 4);
    EXPECT_EQ(area[7], 1);
    // Counts of zero and below write nothing, so the 4 from the 32-bit fill is still there.
    Up_Memset8(9, 0, area);
    Up_Memset8(9, -3, area);
    EXPECT_EQ(area[0], 4);
    Up_Memset8(9, 2, area);
    EXPECT_EQ(area[1], 9);
}

} // namespace
