// Tests of the text utilities: length-prefixed conversions and numbers, byte classes and comparisons in
// code pages 1252, 932 and 936, the international copies, dates and times in English, German and
// Japanese user locales, truncation at the end and in the middle, and the handle text replacement.
#include "ToolboxTestSupport.h"

#include "foundation/frame/Services.h"
#include "foundation/frame/Strings.h"
#include "foundation/toolbox/FontManager.h"
#include "foundation/toolbox/Load.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/OSUtilities.h"
#include "foundation/toolbox/PixMaps.h"
#include "foundation/toolbox/ResourceManager.h"
#include "foundation/toolbox/TextDrawing.h"
#include "foundation/toolbox/TextUtilities.h"

#include "outside/win32/CodePages.h"
#include "outside/win32/Locale.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

// A length-prefixed copy of a text.
struct Pstr {
    explicit Pstr(const std::string& text) {
        bytes[0] = static_cast<uint8_t>(text.size());
        std::memcpy(bytes.data() + 1, text.data(), text.size());
    }
    uint8_t* get() { return bytes.data(); }
    std::array<uint8_t, 260> bytes{};
};

std::string Text(const uint8_t* pascal) {
    return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
}

// Text of the code page from 16-bit text (the names tests compare with are glibc's, in that page).
std::string InPage(uint32_t page, const std::u16string& text) {
    std::string out(64, '\0');
    out.resize(static_cast<size_t>(win32::WideCharToMultiByte(
        page, text.data(), static_cast<int32_t>(text.size()), out.data(), static_cast<int32_t>(out.size()))));
    return out;
}

class TextUtilitiesTest : public toolboxtest::FontPortTest {
protected:
    TextUtilitiesTest() { worldBounds_ = Rect{0, 0, 20, 200}; }
    void SetUp() override {
        FontPortTest::SetUp();
        saved_ = elvast::Services();
        elvast::toolbox::InstallToolboxServices();
    }
    void TearDown() override {
        win32::SetAnsiCodePage(1252);
        win32::SetUserLocaleNamesForTesting(nullptr);
        for (uint32_t type : {win32::kLocaleSShortDate, win32::kLocaleSLongDate, win32::kLocaleSTimeFormat})
            win32::SetUserLocaleInfoForTesting(type, nullptr);
        elvast::toolbox::ResetIntlResourcesForTesting();
        elvast::InstallFrameServices(saved_);
        FontPortTest::TearDown();
    }
    int16_t Width(const std::string& text) { return StringWidth(Pstr(text).get()); }
    // TruncText over a copy; the text as it is afterwards (up to the new length) and the result.
    struct Truncated {
        int16_t result;
        std::string text;
        int16_t length;
    };
    Truncated Truncate(const std::string& text, int16_t width, int16_t place) {
        char buffer[300] = {};
        std::memcpy(buffer, text.data(), text.size());
        int16_t length = static_cast<int16_t>(text.size());
        const int16_t result = TruncText(width, buffer, &length, place);
        return {result, std::string(buffer, static_cast<size_t>(length)), length};
    }
    elvast::FrameServices saved_;
};

// Toolbox seconds of a local date and time.
uint32_t Seconds(int16_t year, int16_t month, int16_t day, int16_t hour, int16_t minute, int16_t second) {
    const DateTimeRec date{year, month, day, hour, minute, second, 0};
    uint32_t seconds = 0;
    DateToSeconds(&date, &seconds);
    return seconds;
}

TEST_F(TextUtilitiesTest, LengthPrefixedStringsAndNumbers) {
    std::string long_(300, 'x');
    long_.push_back('\0');
    c2pstr(long_.data());
    EXPECT_EQ(static_cast<uint8_t>(long_[0]), 255);
    uint8_t round[8] = {3, 'a', 'b', 'c'};
    EXPECT_STREQ(p2cstr(round), "abc");
    uint8_t out[256] = {9, 'z'};
    EXPECT_EQ(pstrcpy(out, nullptr), out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(pstrcpy(nullptr, Pstr("q").get()), nullptr);
    EXPECT_EQ(NumToString(INT32_MIN, out), 11);
    EXPECT_EQ(Text(out), "-2147483648");
    int32_t number = 0;
    EXPECT_EQ(StringToNum(Pstr("  -42x7").get(), &number), -42);
    EXPECT_EQ(number, -42);
    EXPECT_EQ(StringToNum(Pstr("+17").get(), nullptr), 17);
    // Appending stops at the maximum length.
    uint8_t s[256] = {2, 'a', 'b'};
    elvast::toolbox::AppendBytes(s, 4, "cdef", 4);
    EXPECT_EQ(Text(s), "abcd");
    elvast::toolbox::CopyString(s, nullptr);
    EXPECT_EQ(s[0], 0);
}

TEST_F(TextUtilitiesTest, ByteClassesAndTheScriptVariableByCodePage) {
    // 0x82 0xA0 is a double-byte character in 932 and 936; 0xA1 0xA2 only in 936 (in 932 two
    // half-width katakana).
    const char text[] = "\x82\xA0"
                        "a"
                        "\xA1\xA2"
                        "b";
    const struct {
        uint32_t page;
        std::array<int16_t, 6> classes;
        int32_t dbcs;
    } rows[] = {
        {1252, {0, 0, 0, 0, 0, 0}, 0},
        {932, {-1, 1, 0, 0, 0, 0}, 1},
        {936, {-1, 1, 0, -1, 1, 0}, 1},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(win32::SetAnsiCodePage(row.page));
        for (int16_t offset = 0; offset < 6; ++offset) {
            EXPECT_EQ(CharByte(text, offset), row.classes[static_cast<size_t>(offset)])
                << row.page << " " << offset;
            EXPECT_EQ(U_CharByte(text, offset), row.classes[static_cast<size_t>(offset)])
                << "through the frame";
        }
        EXPECT_EQ(GetScriptManagerVariable(36), row.dbcs) << row.page;
        EXPECT_EQ(elvast::Services().getScriptManagerVariable(36), row.dbcs);
        EXPECT_EQ(GetScriptManagerVariable(35), 0);
    }
}

TEST_F(TextUtilitiesTest, ComparisonsAndTheirFlags) {
    EXPECT_TRUE(EqualString(Pstr("Hello").get(), Pstr("hELLO").get(), 0, 1));
    EXPECT_FALSE(EqualString(Pstr("Hello").get(), Pstr("hELLO").get(), 1, 1));
    EXPECT_TRUE(EqualString(Pstr("a-b c").get(), Pstr("abc").get(), 1, 0)) << "symbols ignored";
    EXPECT_FALSE(EqualString(Pstr("a-b c").get(), Pstr("abc").get(), 1, 1));
    EXPECT_EQ(IUMagIDString("abc", "abcd", 3, 4), 1);
    EXPECT_EQ(IUMagIDString("aBc", "AbC", 3, 3), 0);
    EXPECT_EQ(IUMagIDString("abc", "abd", 3, 3), 1);
    // German collation puts A-umlaut before B, where byte order would not.
    ASSERT_TRUE(win32::SetAnsiCodePage(1252));
    win32::SetUserLocaleNamesForTesting("de_DE.UTF-8");
    EXPECT_EQ(IUCompString(Pstr("\xC4pfel").get(), Pstr("Birne").get()), -1);
    EXPECT_EQ(CompareText("B", "a", 1, 1, nullptr), 1);
    // Width and kana type are ignored: full-width A and the katakana a in 932, full-width A in 936.
    const struct {
        uint32_t page;
        std::u16string a;
        std::u16string b;
    } same[] = {{932, u"\uFF21x", u"Ax"}, {932, u"\u30A2", u"\u3042"}, {936, u"\uFF21", u"A"}};
    for (const auto& row : same) {
        ASSERT_TRUE(win32::SetAnsiCodePage(row.page));
        const std::string a = InPage(row.page, row.a);
        const std::string b = InPage(row.page, row.b);
        ASSERT_EQ(a.size(), row.a.size() * 2 - (row.a.size() > 1 ? 1 : 0));
        EXPECT_EQ(CompareText(a.data(), b.data(), int16_t(a.size()), int16_t(b.size()), nullptr), 0)
            << row.page;
        EXPECT_EQ(
            elvast::Services().compareText(a.data(), b.data(), int16_t(a.size()), int16_t(b.size()), nullptr),
            0);
    }
    // When the locale's comparison fails, the C runtime's collation (byte order in this process) decides.
    win32::SetUserLocaleNamesForTesting("xx_NOWHERE.UTF-8");
    EXPECT_EQ(CompareText("B", "a", 1, 1, nullptr), -1);
    EXPECT_EQ(CompareText("ab", "ab", 2, 2, nullptr), 0);
}

// Counted texts are compared whole: a NUL inside them ends nothing.
TEST_F(TextUtilitiesTest, ComparisonsReadPastAZeroInTheCountedText) {
    const uint8_t c[] = {4, 'a', 'b', 0, 'c'};
    const uint8_t d[] = {4, 'a', 'b', 0, 'd'};
    const uint8_t cut[] = {2, 'a', 'b'};
    EXPECT_FALSE(EqualString(c, d, 1, 1));
    EXPECT_FALSE(EqualString(c, cut, 1, 1));
    EXPECT_TRUE(EqualString(c, c, 1, 1));
    EXPECT_EQ(CompareText(c + 1, d + 1, 4, 4, nullptr), -1);
    EXPECT_EQ(CompareText(d + 1, c + 1, 4, 4, nullptr), 1);
    EXPECT_EQ(CompareText(cut + 1, c + 1, 2, 4, nullptr), -1);
    EXPECT_EQ(CompareText(c + 1, c + 1, 4, 4, nullptr), 0);
}

TEST_F(TextUtilitiesTest, InternationalResourcesAreCopiedOnce) {
    ASSERT_EQ(InitResources(), 0);
    const uint8_t file[] = "\x0BP:\\intl.txt";
    ASSERT_GT(OpenResFile(file), 0);
    EMUL_BeginEnableSearchResourcesInTextFiles();
    const auto add = [](OSType type, int32_t size) {
        std::string bytes;
        for (int32_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>(i + 1));
        toolboxtest::AddResourceBytes(type, 128, bytes);
    };
    add(0x69746C30, 40);
    add(0x69746C31, 400);
    Handle itl0 = GetIntlResource(0);
    Handle itl1 = GetIntlResource(1);
    ASSERT_NE(itl0, nullptr);
    ASSERT_NE(*itl0, nullptr);
    ASSERT_NE(*itl1, nullptr);
    EXPECT_EQ((*itl0)[0], 1);
    EXPECT_EQ((*itl0)[31], 32);
    EXPECT_EQ(static_cast<uint8_t>((*itl1)[331]), 332 % 256);
    // Kept: the resources can go, the copies stay.
    EMUL_EndEnableSearchResourcesInTextFiles();
    EXPECT_EQ(GetIntlResource(0), itl0);
    EXPECT_EQ((*GetIntlResource(1))[0], 1);
    EXPECT_EQ(GetIntlResource(7), nullptr);
    // Missing: the handle's master pointer is null, and it stays so.
    elvast::toolbox::ResetIntlResourcesForTesting();
    Handle missing = GetIntlResource(0);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(*missing, nullptr);
    EMUL_ShutdownResources();
}

TEST_F(TextUtilitiesTest, DatesAndTimesInTheUserLocale) {
    const uint32_t when = Seconds(2026, 12, 19, 14, 5, 9); // a Saturday
    const auto date = [&](int8_t form) {
        uint8_t out[256] = {};
        IUDatePString(when, form, out, nullptr);
        return Text(out);
    };
    const auto time = [&](Boolean seconds) {
        uint8_t out[256] = {};
        IUTimeString(when, seconds, out);
        return Text(out);
    };
    EXPECT_EQ(date(0), "12/19/2026");
    EXPECT_EQ(date(1), "Saturday, December 19, 2026");
    EXPECT_EQ(date(2), "Sat, Dec 19, 2026");
    EXPECT_EQ(date(-1), "Sat, Dec 19, 2026");
    EXPECT_EQ(time(1), "2:05:09 PM");
    EXPECT_EQ(time(0), "2:05 PM");
    // German names; runs longer than four are kept to three too.
    win32::SetUserLocaleNamesForTesting("de_DE.UTF-8");
    win32::SetUserLocaleInfoForTesting(win32::kLocaleSShortDate, "dd.MM.yyyy");
    win32::SetUserLocaleInfoForTesting(win32::kLocaleSLongDate, "ddddd, d. MMMMM yyyy");
    win32::SetUserLocaleInfoForTesting(win32::kLocaleSTimeFormat, "HH:mm:ss");
    EXPECT_EQ(date(0), "19.12.2026");
    EXPECT_EQ(date(1), "Samstag, 19. Dezember 2026");
    EXPECT_EQ(date(5), "Sa, 19. Dez 2026");
    EXPECT_EQ(time(1), "14:05:09");
    EXPECT_EQ(time(0), "14:05");
    // Japanese names in code page 932.
    ASSERT_TRUE(win32::SetAnsiCodePage(932));
    win32::SetUserLocaleNamesForTesting("ja_JP.UTF-8");
    const std::string picture = InPage(932, u"yyyy'\u5E74'M'\u6708'd'\u65E5' dddd");
    win32::SetUserLocaleInfoForTesting(win32::kLocaleSLongDate, picture.c_str());
    EXPECT_EQ(date(1), InPage(932, u"2026\u5E7412\u670819\u65E5 \u571F\u66DC\u65E5"));
    EXPECT_EQ(date(2), InPage(932, u"2026\u5E7412\u670819\u65E5 \u571F"));
    // A locale glibc lacks: formatting fails and the result is empty.
    win32::SetUserLocaleNamesForTesting("xx_NOWHERE.UTF-8");
    EXPECT_EQ(date(1), "");
    EXPECT_EQ(time(1), "");
}

// The date record and the formatted date name one weekday: the record's 1 is Sunday, and the week
// that 1 January 1904 (a Friday) begins is named day by day as the record counts it.
TEST_F(TextUtilitiesTest, TheFormattedWeekdayIsTheDateRecordsWeekday) {
    const char* const names[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
    for (uint32_t day = 0; day < 7; ++day) {
        const uint32_t when = day * 86400 + 3600;
        DateTimeRec record{};
        SecondsToDate(when, &record);
        ASSERT_GE(record.dayOfWeek, 1);
        ASSERT_LE(record.dayOfWeek, 7);
        uint8_t out[256] = {};
        IUDatePString(when, 1, out, nullptr);
        EXPECT_EQ(Text(out).rfind(names[record.dayOfWeek - 1], 0), 0u) << Text(out);
        if (day == 0) {
            EXPECT_EQ(Text(out), "Friday, January 1, 1904");
        }
    }
}

TEST_F(TextUtilitiesTest, TruncationAtTheEnd) {
    const int16_t ellipsis = Width("...");
    ASSERT_GT(ellipsis, 0);
    const std::string text = "ABCDEFGH";
    EXPECT_EQ(Truncate(text, Width(text) + 1, 0).result, 0) << "fits";
    const Truncated none = Truncate(text, ellipsis, 0);
    EXPECT_EQ(none.result, -1) << "room for the ellipsis alone";
    EXPECT_EQ(none.text, text);
    const Truncated two = Truncate(text, int16_t(Width("AB") + ellipsis), 0);
    EXPECT_EQ(two.result, 1);
    EXPECT_EQ(two.text, "AB...");
    EXPECT_EQ(two.length, 5);
    EXPECT_EQ(Truncate(text, int16_t(ellipsis - 1), 0).result, -1);
    EXPECT_EQ(Truncate(text, 0, 0).result, -1);
    EXPECT_EQ(Truncate(text, -5, 0).result, -1);
    EXPECT_EQ(Truncate(text, 10, 1).result, -1) << "an unknown place";
    // Double-byte characters go whole.
    ASSERT_TRUE(win32::SetAnsiCodePage(932));
    const std::string kana = InPage(932, u"\u3042\u3044\u3046");
    const Truncated first = Truncate(kana, int16_t(Width(kana.substr(0, 3)) + ellipsis), 0);
    EXPECT_EQ(first.result, 1);
    EXPECT_EQ(first.text, kana.substr(0, 2) + "...") << "the half character is not kept";
}

TEST_F(TextUtilitiesTest, TruncationInTheMiddle) {
    // Six characters split three and three, then shortened from both sides until five bytes remain.
    const Truncated six = Truncate("ABCDEF", Width("ABCDEF"), 0x4000);
    EXPECT_EQ(six.result, 1);
    EXPECT_EQ(six.text, "A...F");
    // In 932 the split lands after a whole character.
    ASSERT_TRUE(win32::SetAnsiCodePage(932));
    const std::string text = "a" + InPage(932, u"\u3042\u3044\u3046\u3048");
    const Truncated mixed = Truncate(text, Width(text), 0x4000);
    EXPECT_EQ(mixed.result, 1);
    EXPECT_EQ(mixed.text, "a" + InPage(932, u"\u3042") + "..." + InPage(932, u"\u3048"));
    EXPECT_EQ(Truncate("AB", Width("AB"), 0x4000).result, -1) << "nothing left on one side";
}

TEST_F(TextUtilitiesTest, ReplacementInAHandle) {
    const auto handle = [](const std::string& bytes) {
        Handle h = NewHandle(Size(bytes.size()));
        std::memcpy(*h, bytes.data(), bytes.size());
        return h;
    };
    Handle text = handle(std::string("x^0y^0", 7));
    EXPECT_EQ(elvast::toolbox::ReplaceInHandle(text, 0, "^0", 2, "A", 1), 3) << "occurrence + pattern length";
    elvast::toolbox::ReplaceEveryInHandle(text, "^0", "A");
    EXPECT_STREQ(*text, "xAyA");
    EXPECT_EQ(GetHandleSize(text), 5);
    EXPECT_EQ(elvast::toolbox::ReplaceInHandle(text, 0, "^0", 2, "A", 1), -1) << "none left";
    EXPECT_EQ(elvast::toolbox::ReplaceInHandle(text, 5, "x", 1, "A", 1), -1) << "start at the size";
    EXPECT_EQ(elvast::toolbox::ReplaceInHandle(text, 0, "x", 0, "A", 1), -1);
    DisposeHandle(text);
    // Without a terminator the result has none either.
    Handle bare = handle("ab^1");
    EXPECT_EQ(elvast::toolbox::ReplaceInHandle(bare, 0, "^1", 2, "ZZZ", 3), 4);
    EXPECT_EQ(GetHandleSize(bare), 5);
    EXPECT_EQ(std::string(*bare, 5), "abZZZ");
    DisposeHandle(bare);
    // Beyond the 2,048-byte work buffer: -1 and the handle as it was.
    Handle big = handle(std::string(2100, 'q') + "^0");
    EXPECT_EQ(elvast::toolbox::ReplaceInHandle(big, 0, "^0", 2, "A", 1), -1);
    EXPECT_EQ(GetHandleSize(big), 2102);
    DisposeHandle(big);
    Handle edge = handle(std::string(2040, 'q') + "^0" + std::string(1, '\0'));
    EXPECT_EQ(elvast::toolbox::ReplaceInHandle(edge, 0, "^0", 2, "0123456789", 10), -1) << "grown past it";
    EXPECT_EQ(GetHandleSize(edge), 2043);
    DisposeHandle(edge);
}

} // namespace
