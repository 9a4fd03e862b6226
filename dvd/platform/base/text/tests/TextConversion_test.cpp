// Tests of the engine's text conversions, case comparison, 16-bit buffers and field splitting.
#include "dvd/platform/base/text/TextConversion.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Taking ints lets the rows list bytes above 0x7F and zero bytes without casts, and avoids hex
// escapes that would swallow a following hex digit.
std::string ByteText(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// The expected value is the exact result, not just its sign, so the rows also pin the byte
// difference.
struct CompareRow {
    const char* a;
    const char* b;
    int expected;
};

TEST(TextCase, CompareNoCaseTable) {
    const CompareRow rows[] = {
        {"ABC", "abc", 0},
        {"ab", "abc", -1},
        {"abc", "ab", 1},
        {"abd", "ABC", 1}, // 'd' - 'c'
        {"", "", 0},
        {"a", "", 1},
        {"\xC9", "\xE9", 0xC9 - 0xE9}, // bytes at or above 0x80 are not folded
        {"\x80", "z", 0x80 - 'z'},     // and compare above every ASCII byte
        {"[", "a", '[' - 'a'},         // '[' is not a letter: compared as itself
    };
    for (const CompareRow& row : rows) {
        // Each row runs through all three overloads, which must agree; the rows hold no embedded
        // zeros, so std::string and C lengths are the same.
        EXPECT_EQ(row.expected, CompareNoCase(std::string(row.a), std::string(row.b)))
            << row.a << " / " << row.b;
        EXPECT_EQ(row.expected, CompareNoCase(std::string(row.a), row.b));
        EXPECT_EQ(row.expected, CompareNoCase(row.a, row.b));
        EXPECT_EQ(row.expected == 0, EqualNoCase(row.a, row.b));
    }
    EXPECT_EQ(0, CompareNoCase(nullptr, ""));
    // A null text has length 0, so it equals "" and is the shorter one against "a".
    EXPECT_EQ(-1, CompareNoCase(nullptr, "a"));
}

TEST(TextCase, UpperAndLowerChangeOnlyAsciiLetters) {
    EXPECT_EQ("ABC-Z\xE9[", ToUpper("abC-z\xE9["));
    // '@' is the byte just before 'A', so a fold range starting one too early would show. 0xC9
    // would become 0xE9 under a Latin-1 fold and must stay.
    EXPECT_EQ("abc-z\xC9@", ToLower("ABc-Z\xC9@"));
}

struct FieldRow {
    const char* text;
    int32_t n;
    const char* expected;
};

TEST(TextFields, ExtractFieldTable) {
    // Adjacent separators enclose an empty field, as in "A  B", so an empty result can mean an
    // empty field as well as one out of range.
    const FieldRow rows[] = {
        {"SET (A B) C", 1, "SET"},
        {"SET (A B) C", 2, "(A B)"},
        {"SET (A B) C", 3, "C"},
        {"SET (A B) C", 4, ""},
        {"SET (A B) C", 0, ""},
        {"A  B", 1, "A"},
        {"A  B", 2, ""},
        {"A  B", 3, "B"},
        {"x \"a b\" [c d] {e f} <g h>", 2, "\"a b\""},
        {"x \"a b\" [c d] {e f} <g h>", 5, "<g h>"},
        {"(a [b) c] d", 2, ""},  // '[' inside '(' waits for ']' before ')' closes
        {"(a b c", 1, "(a b c"}, // an unclosed group runs to the end
        {"(a b c", 2, ""},
        {"", 1, ""},
    };
    for (const FieldRow& row : rows) {
        EXPECT_EQ(row.expected, ExtractField(row.text, row.n, ' ')) << row.text << " #" << row.n;
    }
    // With a comma as the separator, the empty third field still counts, which makes "c" the
    // fourth.
    EXPECT_EQ("b", ExtractField("a,b,,c", 2, ','));
    EXPECT_EQ("", ExtractField("a,b,,c", 3, ','));
    EXPECT_EQ("c", ExtractField("a,b,,c", 4, ','));
}

struct Utf8Row {
    std::u16string wide;
    std::string utf8;
};

TEST(TextUtf8, EncodeAndDecodeTable) {
    const Utf8Row rows[] = {
        {u"A", "A"},
        {u"\u00E9", ByteText({0xC3, 0xA9})},
        {u"\u20AC", ByteText({0xE2, 0x82, 0xAC})},
        {u"\u007F\u0080\u07FF\u0800\uFFFF",
         ByteText({0x7F, 0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF})},
        // U+1F600 as a surrogate pair: two three-byte sequences, never one four-byte sequence.
        {u"\U0001F600", ByteText({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80})},
        {u"", ""},
    };
    for (const Utf8Row& row : rows) {
        // Each row is checked in both directions. The surrogate row survives the round trip
        // because each half is encoded and decoded as a separate unit.
        EXPECT_EQ(row.utf8, WideToUtf8(row.wide));
        EXPECT_EQ(row.wide, Utf8ToWide(row.utf8));
    }
    // An embedded zero unit is encoded like any other.
    EXPECT_EQ(std::string("a\0b", 3), WideToUtf8(std::u16string(u"a\0b", 3)));
}

TEST(TextUtf8, LongFormsOfRfc2279) {
    struct Row {
        uint32_t value;
        std::string bytes;
    };
    // The rows are the smallest and largest values of the four-, five- and six-byte forms. For
    // 0x200000 the lead carries no payload bits and the next byte is 0x80 | (0x200000 >> 18) =
    // 0x88.
    const Row rows[] = {
        {0x10000, ByteText({0xF0, 0x90, 0x80, 0x80})},
        {0x1FFFFF, ByteText({0xF7, 0xBF, 0xBF, 0xBF})},
        {0x200000, ByteText({0xF8, 0x88, 0x80, 0x80, 0x80})},
        {0x3FFFFFF, ByteText({0xFB, 0xBF, 0xBF, 0xBF, 0xBF})},
        {0x4000000, ByteText({0xFC, 0x84, 0x80, 0x80, 0x80, 0x80})},
        {0x7FFFFFFF, ByteText({0xFD, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF})},
    };
    for (const Row& row : rows) {
        std::string out;
        EncodeUtf8(row.value, out);
        EXPECT_EQ(row.bytes, out) << std::hex << row.value;
        EXPECT_EQ(row.bytes.size(), Utf8EncodedLength(row.value));
        const char* pos = row.bytes.data();
        // DecodeUtf8 is called directly because Utf8ToWide would cut these values to 16 bits. The
        // position check after it proves that the whole sequence was consumed.
        EXPECT_EQ(row.value, DecodeUtf8(pos, row.bytes.data() + row.bytes.size()));
        EXPECT_EQ(row.bytes.data() + row.bytes.size(), pos);
    }
    // A value above 0xFFFF keeps its low 16 bits, with no surrogate pair.
    EXPECT_EQ(u"\uF600", Utf8ToWide(ByteText({0xF0, 0x9F, 0x98, 0x80})));
}

// Stray and cut sequences decode without reading past the input.
TEST(TextUtf8, StrayAndCutSequencesStopAtTheEnd) {
    struct Row {
        std::string bytes;
        std::u16string wide;
    };
    // A cut sequence yields the payload bits read so far: 0xC3 alone gives 3 and 0xFC alone gives
    // 0. That zero unit needs the counted constructor, since a literal would end at it.
    const Row rows[] = {
        {ByteText({0x80}), u"\u0080"},
        {ByteText({0xBF, 0x41}), u"\u00BFA"},
        {ByteText({0xFE, 0xFF}), u"\u00FE\u00FF"},
        {ByteText({0xE2, 0x82}), u"\u0082"}, // (0x2 << 6) | 0x02
        {ByteText({0xC3}), u"\u0003"},
        {ByteText({0xFC}), std::u16string(1, u'\0')},
        {ByteText({0x41, 0xE2}), u"A\u0002"},
        {ByteText({0xC3, 0x41}), u"\u00C1"}, // a following byte is taken as it is
    };
    for (const Row& row : rows) {
        // Copy into an exactly sized heap buffer so that a read past it would be caught.
        std::vector<char> exact(row.bytes.begin(), row.bytes.end());
        std::u16string decoded;
        // The loop repeats the one in Utf8ToWide, but over the vector: a std::string has a
        // terminator behind its last byte, which would hide a read one byte too far.
        const char* pos = exact.data();
        const char* end = pos + exact.size();
        while (pos < end) decoded.push_back(static_cast<char16_t>(DecodeUtf8(pos, end) & 0xFFFF));
        EXPECT_EQ(end, pos);
        EXPECT_EQ(row.wide, decoded);
        EXPECT_EQ(row.wide, Utf8ToWide(row.bytes));
    }
}

// Outside check: for every unit of the basic plane outside the surrogates, the encoding agrees
// with the C library's UTF-8 converter.
TEST(TextUtf8, AgreesWithIconvOverTheBasicPlane) {
    // The first argument is the target encoding. Naming the byte order explicitly fixes how the
    // two input bytes are read, without a byte order mark.
    iconv_t cd = iconv_open("UTF-8", "UTF-16LE");
    ASSERT_NE(reinterpret_cast<iconv_t>(-1), cd);
    int mismatches = 0;
    // The counter is wider than 16 bits because a char16_t would wrap at 0xFFFF and never end the
    // loop.
    for (uint32_t unit = 1; unit <= 0xFFFF; ++unit) {
        // A lone surrogate is not valid UTF-16, so iconv offers no reference result for it.
        if (unit >= 0xD800 && unit <= 0xDFFF) continue;
        // Low byte first, to match UTF-16LE.
        char in[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
        char out[8];
        // iconv advances both pointers and lowers both counts, so they are set up afresh for each
        // unit; the distance outPtr has moved is the encoded length.
        char* inPtr = in;
        char* outPtr = out;
        std::size_t inLeft = 2;
        std::size_t outLeft = sizeof out;
        ASSERT_NE(static_cast<std::size_t>(-1), iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft));
        const std::string expected(out, static_cast<std::size_t>(outPtr - out));
        const std::u16string wide(1, static_cast<char16_t>(unit));
        // Mismatches are counted and reported once, since a broken encoder could otherwise print a
        // failure for each of 63487 units.
        if (WideToUtf8(wide) != expected || Utf8ToWide(expected) != wide) ++mismatches;
    }
    iconv_close(cd);
    EXPECT_EQ(0, mismatches);
}

TEST(TextCodePage, WideToNarrowRefusesUnitsAbove0xFF) {
    // Units 0x80..0xFF convert (glibc's C-locale count would refuse them); 0x20AC does not.
    std::u16string high;
    for (char16_t unit = 0x80; unit <= 0xFF; ++unit) high.push_back(unit);
    const std::string narrow = WideToNarrow(high);
    // An assertion, not an expectation, because the next lines index into the result.
    ASSERT_EQ(high.size(), narrow.size());
    EXPECT_EQ('\xE9', narrow[0xE9 - 0x80]);
    EXPECT_EQ('\xFF', narrow.back());
    // One unit above 0xFF empties the whole result; the convertible characters around it are not
    // kept.
    EXPECT_EQ("", WideToNarrow(u"price \u20AC5"));
    EXPECT_EQ("abc", WideToNarrow(u"abc"));

    // The same variable passes through both refusals, so its old content shows that neither wrote
    // to it.
    std::string out = "untouched";
    EXPECT_FALSE(WideToMultiByteString(u"\u20AC", out, 0));
    EXPECT_EQ("untouched", out);
    EXPECT_FALSE(TryWideToNarrow(u"\u0100", out));
    EXPECT_EQ("untouched", out);
    EXPECT_TRUE(TryWideToNarrow(u"\u00E9t\u00E9", out));
    EXPECT_EQ("\xE9t\xE9", out);
    EXPECT_TRUE(FitsInNarrow(u"\u00FF"));
    EXPECT_FALSE(FitsInNarrow(u"\u0100"));
}

TEST(TextCodePage, CodePageZeroAndInvalidMeanAnsi) {
    std::string viaZero;
    std::string viaInvalid;
    std::string via1252;
    ASSERT_TRUE(WideToMultiByteString(u"\u00E9\u00FC", viaZero, 0));
    ASSERT_TRUE(WideToMultiByteString(u"\u00E9\u00FC", viaInvalid, 99999));
    ASSERT_TRUE(WideToMultiByteString(u"\u00E9\u00FC", via1252, 1252));
    EXPECT_EQ("\xE9\xFC", viaZero);
    EXPECT_EQ(viaZero, viaInvalid);
    EXPECT_EQ(viaZero, via1252);

    std::u16string wide;
    // Byte 0x80 tells the pages apart: it is the euro sign in 1252 but would be U+0080 in Latin-1.
    ASSERT_TRUE(MultiByteToWideString("\x80 \xE9", wide, 0));
    EXPECT_EQ(u"\u20AC \u00E9", wide);
    ASSERT_TRUE(MultiByteToWideString("\x80 \xE9", wide, 12345));
    EXPECT_EQ(u"\u20AC \u00E9", wide);
    EXPECT_EQ(u"\u20AC", NarrowToWide("\x80"));
}

TEST(TextCodePage, EastAsianCodePages) {
    std::u16string wide;
    // Four bytes give two units here, so a byte-for-unit conversion would fail the check.
    ASSERT_TRUE(MultiByteToWideString("\x93\xFA\x96\x7B", wide, 932));
    EXPECT_EQ(u"\u65E5\u672C", wide);
    ASSERT_TRUE(MultiByteToWideString("\xD6\xD0", wide, 936));
    EXPECT_EQ(u"\u4E2D", wide);
    // Narrowing counts units in the C locale first: text of the East Asian pages is refused.
    std::string narrow = "kept";
    EXPECT_FALSE(WideToMultiByteString(u"\u65E5", narrow, 932));
    EXPECT_EQ("kept", narrow);
}

TEST(TextCodePage, EmptyAndEmbeddedZero) {
    // The outputs start non-empty, so the empty results prove that they were cleared.
    std::string narrow = "x";
    EXPECT_TRUE(WideToMultiByteString(u"", narrow, 0));
    EXPECT_EQ("", narrow);
    std::u16string wide = u"x";
    EXPECT_TRUE(MultiByteToWideString("", wide, 0));
    EXPECT_EQ(u"", wide);
    // The explicit length 5 keeps the zero inside the input; from a plain literal the text would
    // already end at "ab".
    EXPECT_EQ("ab", WideToNarrow(std::u16string(u"ab\0cd", 5)));
    EXPECT_EQ(u"ab", NarrowToWide(std::string("ab\0cd", 5)));
}

TEST(TextCodePage, Latin1AndByteSwap) {
    EXPECT_EQ(u"A\u0080\u00FF", Latin1ToWide("A\x80\xFF"));
    EXPECT_EQ(std::u16string(u"\u4100\u3412"), SwapWideBytes(u"\u0041\u1234"));
}

TEST(TextBuffers, LengthCopyAndFind) {
    EXPECT_EQ(0u, WideLength(nullptr));
    EXPECT_EQ(3u, WideLength(u"abc"));

    // The fourth unit is a sentinel: it must still be 'x' after two units and a terminator are
    // copied.
    char16_t copy[4] = {u'x', u'x', u'x', u'x'};
    WideCopy(copy, u"ab");
    EXPECT_EQ(std::u16string(u"ab\0x", 4), std::u16string(copy, 4));
    WideCopy(nullptr, u"ab");
    WideCopy(copy, nullptr);

    const char16_t* text = u"a/b/c";
    EXPECT_EQ(text + 3, WideFindLast(text, u'/'));
    EXPECT_EQ(nullptr, WideFindLast(text, u'x'));
    // The cast picks the const overload, since both overloads accept a pointer.
    EXPECT_EQ(nullptr, WideFindLast(static_cast<const char16_t*>(nullptr), u'x'));
}

TEST(TextBuffers, CopyNPadsButDoesNotTerminate) {
    // n is 5 in a buffer of 6, so the last 'x' shows that padding stops at n.
    char16_t five[6] = {u'x', u'x', u'x', u'x', u'x', u'x'};
    EXPECT_EQ(five, WideCopyN(five, u"abc", 5));
    EXPECT_EQ(std::u16string(u"abc\0\0x", 6), std::u16string(five, 6));
    char16_t two[3] = {u'x', u'x', u'x'};
    WideCopyN(two, u"abc", 2);
    EXPECT_EQ(std::u16string(u"abx", 3), std::u16string(two, 3));
}

TEST(TextBuffers, EqualN) {
    EXPECT_TRUE(WideEqualN(u"abcd", u"abcx", 3));
    EXPECT_FALSE(WideEqualN(u"abcd", u"abcx", 4));
    EXPECT_TRUE(WideEqualN(u"ab", u"ab", 10));   // both end at the same place
    EXPECT_FALSE(WideEqualN(u"ab", u"abc", 10)); // only one ends
    // With n = 0 no unit is compared, so different texts count as equal.
    EXPECT_TRUE(WideEqualN(u"a", u"b", 0));
}

TEST(TextOther, IntegersIndentAndLengthPrefix) {
    EXPECT_EQ(42, ParseInt("  42xyz"));
    EXPECT_EQ(-17, ParseInt("-17"));
    EXPECT_EQ(0, ParseInt("abc"));
    // This value fits a long long, so extraction succeeds and the clamp after it produces the
    // limit.
    EXPECT_EQ(INT32_MAX, ParseInt("99999999999"));
    EXPECT_EQ("-2147483648", IntToString(INT32_MIN));

    std::ostringstream out;
    WriteIndent(out, 3) << "x";
    WriteIndent(out, 0);
    WriteIndent(out, -2);
    // Only the first call adds tabs; the zero and negative counts must leave the stream unchanged.
    EXPECT_EQ("\t\t\tx", out.str());

    // 256 bytes are one length byte plus the longest text of 255, so the last text byte lands at
    // index 255.
    uint8_t buffer[256] = {};
    const std::string long_text(300, 'q');
    EXPECT_EQ(255u, ToLengthPrefixedString(buffer, long_text.c_str()));
    EXPECT_EQ(255, buffer[0]);
    EXPECT_EQ('q', buffer[255]);
    // The buffer is reused; only its first three bytes are rewritten, because no terminator or
    // padding follows the text.
    EXPECT_EQ(2u, ToLengthPrefixedString(buffer, "hi"));
    EXPECT_EQ(2, buffer[0]);
    EXPECT_EQ('h', buffer[1]);
    EXPECT_EQ('i', buffer[2]);
}

} // namespace
