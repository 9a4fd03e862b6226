// Tests of the scalar text forms against the packed little-endian structures they fill.
#include "tools/aaf/ValueText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the text readers directly, without a file, dictionary or handler. Integers are read into
// a result that holds the number, the count of characters used and an overflow flag;
// aafIntegerFits then judges that result against a size and sign. The AUID, mob identifier,
// rational and time stamp readers give structures that Bytes turns into vectors, so they can be
// compared byte by byte. Broken text mostly gives zeros, while a number too large for its field
// throws aafValueRefused.
template <size_t N> std::vector<uint8_t> Bytes(const std::array<uint8_t, N>& packed) {
    return std::vector<uint8_t>(packed.begin(), packed.end());
}

// Identification's AUID, {06010107-1300-0000-060E2B3401010102}, packed.
const std::vector<uint8_t> kIdentification = {0x07, 0x01, 0x01, 0x06, 0x00, 0x13, 0x00, 0x00,
                                              0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x02};

// Numbers keep their whole value in 64 bits: 2^32 + 1 is not 1, and 0xFFFFFFFF is not -1.
TEST(ValueText, IntegersReadWithAutomaticBaseAndKeepTheirWholeValue) {
    // Reading stops at the first character that doesn't belong to the number. "09" is octal
    // because of its leading 0, so it ends before the 9 with value 0 and one character used; "0x"
    // without digits likewise reads just the 0.
    const struct {
        const char16_t* text;
        // The 64-bit two's complement pattern, so -1 is UINT64_MAX, the same bits as
        // 0xFFFFFFFFFFFFFFFF.
        uint64_t bits;
        // Counts leading blanks and the sign but not trailing blanks: "  42 " uses 4. Zero means
        // that no number was found, which tells "x" from a written 0.
        size_t used;
        // Set when the number needs more than 64 bits, as 2^64 does. All 20 digits still count as
        // used.
        bool tooLong;
    } cases[] = {
        {u"0x7f", 127, 4, false},
        {u"300", 300, 3, false},
        {u"-1", UINT64_MAX, 2, false},
        {u"010", 8, 3, false},
        {u"  42 ", 42, 4, false},
        {u"x", 0, 0, false},
        {u"", 0, 0, false},
        {u"0xFFFFFFFF", 0xFFFFFFFFu, 10, false},
        {u"4294967297", 4294967297u, 10, false},
        {u"5\u00e9", 5, 1, false},
        {u"0x", 0, 1, false},
        {u"09", 0, 1, false},
        {u"-0", 0, 2, false},
        {u"2246400000", 2246400000u, 10, false},
        {u"-3000000000", uint64_t(-3000000000LL), 11, false},
        {u"0xFFFFFFFFFFFFFFFF", UINT64_MAX, 18, false},
        {u"18446744073709551616", 0, 20, true},
    };
    for (const auto& c : cases) {
        const aafIntegerText number = aafReadInteger(c.text);
        // Narrow streams can't print a char16_t string, so a failure shows the text's length
        // instead.
        EXPECT_EQ(number.used, c.used) << std::u16string(c.text).size();
        EXPECT_EQ(number.tooLong, c.tooLong);
        // For a number that is too long the bits carry no meaning, and nothing is expected of
        // them.
        if (!c.tooLong) {
            EXPECT_EQ(number.bits(), c.bits);
        }
    }
}

// Each size and kind at its limits and one past them.
TEST(ValueText, ANumberFitsAnIntegerOfItsSizeOnlyWithinItsRange) {
    // The sign is judged apart from the bits: -1 fits no unsigned size, though -0 does, and
    // 0xFFFFFFFF is 4294967295, so it doesn't fit a signed 4-byte integer. Negative limits reach
    // one further than positive ones: -128 fits a signed byte and 128 doesn't. A size of 16 bytes,
    // wider than the 64 bits read, takes -1 too.
    const struct {
        const char16_t* text;
        uint32_t size;
        bool isSigned;
        bool fits;
    } cases[] = {
        {u"255", 1, false, true},
        {u"256", 1, false, false},
        {u"300", 1, false, false},
        {u"-1", 1, false, false},
        {u"0", 1, false, true},
        {u"-0", 1, false, true},
        {u"127", 1, true, true},
        {u"128", 1, true, false},
        {u"-128", 1, true, true},
        {u"-129", 1, true, false},
        {u"65535", 2, false, true},
        {u"65536", 2, false, false},
        {u"-32768", 2, true, true},
        {u"32768", 2, true, false},
        {u"4294967295", 4, false, true},
        {u"4294967297", 4, false, false},
        {u"2147483647", 4, true, true},
        {u"2147483648", 4, true, false},
        {u"-2147483648", 4, true, true},
        {u"-2147483649", 4, true, false},
        {u"0xFFFFFFFF", 4, true, false},
        {u"18446744073709551615", 8, false, true},
        {u"18446744073709551616", 8, false, false},
        {u"-1", 8, false, false},
        {u"9223372036854775807", 8, true, true},
        {u"9223372036854775808", 8, true, false},
        {u"-9223372036854775808", 8, true, true},
        {u"-9223372036854775809", 8, true, false},
        {u"8589934592", 8, true, true},
        {u"-3000000000", 8, true, true},
        {u"-1", 16, true, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(aafIntegerFits(aafReadInteger(c.text), c.size, c.isSigned), c.fits)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)) << " in " << c.size;
    // This is the range text that appears in the refusal messages, so a change of its wording
    // changes them as well.
    EXPECT_EQ(aafIntegerRange(1, false), u"0 to 255");
    EXPECT_EQ(aafIntegerRange(2, true), u"-32768 to 32767");
    EXPECT_EQ(aafIntegerRange(8, false), u"0 to 18446744073709551615");
    EXPECT_EQ(aafIntegerRange(8, true), u"-9223372036854775808 to 9223372036854775807");
}

TEST(ValueText, BothAuidFormsGiveTheSameIdentifierAndBrokenTextGivesNil) {
    // Leading blanks or a tab, upper or lower case and a missing closing bracket are all accepted.
    // The opening bracket is required, since it tells the two forms apart. A missing group makes
    // the whole identifier nil; the groups already read aren't kept.
    const struct {
        const char16_t* text;
        bool valid;
    } cases[] = {
        {u"{06010107-1300-0000-060e-2b3401010102}", true},
        {u"[060e2b34.0101.0102.06010107.13000000]", true},
        {u"  [060E2B34.0101.0102.06010107.13000000", true},
        {u"\t{06010107-1300-0000-060E-2B3401010102", true},
        {u"[060e2b34.0101", false},
        {u"{06010107-1300-0000-060e}", false},
        {u"06010107-1300-0000-060e-2b3401010102", false},
        {u"[", false},
        {u"", false},
    };
    for (const auto& c : cases) {
        const aaf::AUID id = aafReadAuid(c.text);
        EXPECT_EQ(Bytes(aafPackAuid(id)), c.valid ? kIdentification : std::vector<uint8_t>(16, 0));
    }
}

TEST(ValueText, AMobIdentifierTakesItsMaterialAfterTheFifthComma) {
    // The label's groups are stored in the order written, without the byte swapping that the
    // AUID's first three fields get.
    const std::vector<uint8_t> label = {0x06, 0x0A, 0x2B, 0x34, 0x01, 0x01,
                                        0x01, 0x01, 0x01, 0x01, 0x0F, 0x00};
    std::vector<uint8_t> expected = label;
    // The four numbers after the label are hexadecimal without a prefix: 13 is 0x13 and ff is
    // 0xFF.
    expected.insert(expected.end(), {0x13, 0x00, 0x01, 0xFF});
    expected.insert(expected.end(), kIdentification.begin(), kIdentification.end());
    EXPECT_EQ(Bytes(aafReadMobId(u"[060a2b34.0101.0101.01010f00] , 13 , 00 , 01 , ff , "
                                 u"{06010107-1300-0000-060e-2b3401010102}")),
              expected);
    // The material may also be in the bracketed form, and its dots don't disturb the search for
    // commas.
    EXPECT_EQ(Bytes(aafReadMobId(
                  u"  [060a2b34.0101.0101.01010f00],13,00,01,ff,[060e2b34.0101.0102.06010107.13000000]")),
              expected);
    // Four commas: the fields that stand are read, the material stays nil.
    std::vector<uint8_t> short_ = label;
    short_.insert(short_.end(), {0x13, 0x00, 0x01, 0xFF});
    // Fills the 16 bytes of the material with zeros, giving the full 32.
    short_.resize(32, 0);
    EXPECT_EQ(Bytes(aafReadMobId(u"[060a2b34.0101.0101.01010f00], 13, 00, 01, ff")), short_);
    EXPECT_EQ(Bytes(aafReadMobId(u"junk")), std::vector<uint8_t>(32, 0));
}

TEST(ValueText, RationalsAndTimeStampsPackTheirFields) {
    EXPECT_EQ(Bytes(aafReadRational(u" 5 , 0x10 ")), (std::vector<uint8_t>{5, 0, 0, 0, 16, 0, 0, 0}));
    // -30000 is 0xFFFF8AD0, stored as D0 8A FF FF, and 1001 is 0x03E9, stored as E9 03 00 00.
    EXPECT_EQ(Bytes(aafReadRational(u"-30000,1001")),
              (std::vector<uint8_t>{0xD0, 0x8A, 0xFF, 0xFF, 0xE9, 3, 0, 0}));
    // Without its denominator a rational is over 1, never over 0 (which readers cannot divide by).
    EXPECT_EQ(Bytes(aafReadRational(u"25")), (std::vector<uint8_t>{25, 0, 0, 0, 1, 0, 0, 0}));
    // A slash doesn't separate the numbers: the numerator ends at it, no comma follows, and the
    // denominator becomes 1, not 4.
    EXPECT_EQ(Bytes(aafReadRational(u"3/4")), (std::vector<uint8_t>{3, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(Bytes(aafReadRational(u"")), (std::vector<uint8_t>{0, 0, 0, 0, 1, 0, 0, 0}));

    EXPECT_EQ(Bytes(aafReadTimeStamp(u"May 2, 2003 19:04:25.00")),
              (std::vector<uint8_t>{0xD3, 0x07, 5, 2, 19, 4, 25, 0}));
    EXPECT_EQ(Bytes(aafReadTimeStamp(u"Dec 31, 1999 23:59:59.99")),
              (std::vector<uint8_t>{0xCF, 0x07, 12, 31, 23, 59, 59, 99}));
    // An unknown month name, here one in lower case, gives month 0 without stopping the fields
    // after it.
    EXPECT_EQ(Bytes(aafReadTimeStamp(u"may 2, 2003 19:04:25.00")),
              (std::vector<uint8_t>{0xD3, 0x07, 0, 2, 19, 4, 25, 0}));
    // The limits of the fields: the year is a signed 16-bit number, so -32768 is stored as 00 80,
    // and day and hour hold up to 255. No calendar check is made.
    EXPECT_EQ(Bytes(aafReadTimeStamp(u"Jan 255, -32768 255:0:0.0")),
              (std::vector<uint8_t>{0x00, 0x80, 1, 255, 255, 0, 0, 0}));
    // Empty text gives zeros in every field, unlike a rational, whose denominator becomes 1.
    EXPECT_EQ(Bytes(aafReadTimeStamp(u"")), std::vector<uint8_t>(8, 0));
}

// A number its field cannot hold is refused with the field, the number as written and the range; so
// is a denominator readers cannot divide by.
TEST(ValueText, FieldsThatCannotHoldTheirNumberAreRefusedByName) {
    const struct {
        const char16_t* text;
        // Chooses the reader: true for a rational, false for a time stamp.
        bool rational;
        // Has no element name, as the readers don't know it; the handler's messages put it in
        // front, as in "Value: the day 300 ...". The number stands as written, so 0x0 isn't turned
        // into 0.
        const char16_t* reason;
    } cases[] = {
        {u"25, 0", true, u"the denominator 0 is not above 0"},
        {u"25, -1", true, u"the denominator -1 is not above 0"},
        {u"25,0x0", true, u"the denominator 0x0 is not above 0"},
        {u"2147483648, 1", true,
         u"the numerator 2147483648 does not fit a signed 32-bit integer (-2147483648 to 2147483647)"},
        {u"1, 4294967297", true,
         u"the denominator 4294967297 does not fit a signed 32-bit integer (-2147483648 to 2147483647)"},
        {u"Jan 300, 2003", false, u"the day 300 does not fit an unsigned 8-bit integer (0 to 255)"},
        {u"Jan 2, 70000", false, u"the year 70000 does not fit a signed 16-bit integer (-32768 to 32767)"},
        {u"Jan 2, 2003 19:256:00.00", false,
         u"the minute 256 does not fit an unsigned 8-bit integer (0 to 255)"},
        {u"Jan 2, 2003 19:04:05.-1", false,
         u"the hundredths -1 does not fit an unsigned 8-bit integer (0 to 255)"},
    };
    for (const auto& c : cases) {
        try {
            if (c.rational)
                aafReadRational(c.text);
            else
                aafReadTimeStamp(c.text);
            ADD_FAILURE() << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        } catch (const aafValueRefused& refused) {
            EXPECT_EQ(refused.reason, c.reason);
        }
    }
    // Both limits of a signed 32-bit field are still accepted: -2147483648 is 0x80000000 and
    // 2147483647 is 0x7FFFFFFF.
    EXPECT_EQ(Bytes(aafReadRational(u"-2147483648, 2147483647")),
              (std::vector<uint8_t>{0, 0, 0, 0x80, 0xFF, 0xFF, 0xFF, 0x7F}));
}

} // namespace
