// The change-detecting copies: every member over its conversion and comparison rule, the truth words,
// and the integer and real text rules judged by the C library's strtol and strtod on seeded texts.
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "title/framework/AssignIfChanged.h"
#include "title/framework/tests/StructureTesting.h"

namespace {

using namespace structure_testing;
using Lumaret::StringBuffer;
using Lumaret::WStringBuffer;
using Lumaret::Implementation::AssignIfChanged;
using Lumaret::Implementation::BooleanFromText;
namespace ValueType = Lumaret::ValueType;

// The count includes the terminator, so "5" becomes {2, "5"}, an empty text has count 1, and a
// null text becomes {0, null}. The record only borrows the characters, so the text has to outlive
// each use of the record.
StringBuffer TextRecord(const char* text) {
    return {text != nullptr ? static_cast<int32_t>(std::strlen(text)) + 1 : 0, const_cast<char*>(text)};
}
// Counts 16-bit units by hand and adds one for the terminator, so u"7x" gives 3. The null test
// comes before the indexing in the loop condition, which lets a null text through as count 0.
WStringBuffer WTextRecord(const char16_t* text) {
    int32_t length = 0;
    while (text != nullptr && text[length] != u'\0') ++length;
    return {text != nullptr ? length + 1 : 0, const_cast<char16_t*>(text)};
}

// Turns a destination of any tested type into text, so that one result type serves every row. The
// bool case needs its own branch because std::to_string would promote it and print 1 instead of
// "true".
template <class T> std::string ShownValue(const T& value) {
    if constexpr (std::is_same_v<T, bool>)
        return value ? "true" : "false";
    else if constexpr (std::is_same_v<T, const char*>)
        return value != nullptr ? value : "(null)";
    else if constexpr (std::is_same_v<T, double>) {
        char text[32];
        // Nine significant digits keep 1.0000005 distinct from 1. A row that expects "1" after
        // copying 1.0000005 therefore proves that the old value was kept, not just that the
        // printout was rounded.
        std::snprintf(text, sizeof text, "%.9g", value);
        return text;
    } else
        return std::to_string(value);
}

// One copy: its outcome and the destination afterwards.
struct CopyResult {
    // 0 means the source did not convert and the destination was kept, 1 that the converted value
    // counted as equal, 2 that it was stored.
    int32_t outcome;
    std::string destination;
    // Compares both members, so a row fails on a wrong outcome as well as on a wrong stored value.
    friend bool operator==(const CopyResult&, const CopyResult&) = default;
};
// GoogleTest finds this operator through the argument's namespace and uses it to print both sides
// of a failed comparison in readable form.
std::ostream& operator<<(std::ostream& out, const CopyResult& copy) {
    return out << "{" << copy.outcome << ", " << copy.destination << "}";
}

// The destination is taken by value, so each row starts from its own literal and no row sees what
// an earlier one stored. The template arguments select the AssignIfChanged overload under test.
template <class D, class S> CopyResult CopyInto(D destination, S source) {
    const int32_t outcome = AssignIfChanged(destination, source);
    return {outcome, ShownValue(destination)};
}

class Copies : public ::testing::Test {
protected:
    // Both structures describe the same real, 2.75 at offset 0, and differ only in the key's name.
    // That isolates the rule that a structure converts through "Default": read as an integer, the
    // first gives 2 and the second fails with 0.
    void SetUp() override {
        record_.Put(0, 2.75);
        defaulted_ = MakeStructure(record_, {{"Default", ValueType::kReal, 0, 0}});
        plain_ = MakeStructure(record_, {{"other", ValueType::kReal, 0, 0}});
    }
    // Declared before the two structures made over it, so it is destroyed after them.
    SampleRecord record_;
    Held<ReadOnlyStructure> defaulted_;
    Held<ReadOnlyStructure> plain_;
    FixedEnumeration enumeration_{0};  // reads 2 / 2.5 / true / "center"
    FixedEnumeration unreadable_{120}; // no current element
};

// Each row holds a deferred copy, so nothing runs until the loop at the end, and a failing row
// does not stop the others. Expected texts are in ShownValue's form: a copy of 2.75 into an
// integer shows "2".
TEST_F(Copies, EveryMemberConvertsComparesAndStoresByItsRule) {
    // The pointers are typed as the interface because CopyInto deduces its source type from the
    // argument. Passing the address of the fixture's member directly would deduce the concrete
    // test class instead.
    Lumaret::ReadOnlyEnumeration* enumeration = &enumeration_;
    Lumaret::ReadOnlyEnumeration* unreadable = &unreadable_;
    const char* const before = "before";
    const struct {
        const char* what;
        std::function<CopyResult()> run;
        CopyResult expected;
    } rows[] = {
        // integer destination
        {"int from int", [] { return CopyInto(5, 5); }, {1, "5"}},
        {"int from int changed", [] { return CopyInto(5, 6); }, {2, "6"}},
        {"int from real -0.5", [] { return CopyInto(5, -0.5); }, {2, "-1"}},
        {"int from real 2.9", [] { return CopyInto(5, 2.9); }, {2, "2"}},
        {"int from bool", [] { return CopyInto(1, true); }, {1, "1"}},
        {"int from text 5", [] { return CopyInto(5, TextRecord("5")); }, {1, "5"}},
        {"int from text ' 7 '", [] { return CopyInto(5, TextRecord(" 7 ")); }, {2, "7"}},
        {"int from text 7x", [] { return CopyInto(5, TextRecord("7x")); }, {0, "5"}},
        {"int from empty text", [] { return CopyInto(5, TextRecord("")); }, {0, "5"}},
        {"int from text x7", [] { return CopyInto(5, TextRecord("x7")); }, {0, "5"}},
        {"int from text 0x10", [] { return CopyInto(5, TextRecord("0x10")); }, {2, "16"}},
        {"int from text 010", [] { return CopyInto(5, TextRecord("010")); }, {2, "8"}},
        {"int from null text", [] { return CopyInto(5, TextRecord(nullptr)); }, {0, "5"}},
        {"int from wide text 0x10", [] { return CopyInto(5, WTextRecord(u"0x10")); }, {2, "16"}},
        {"int from wide text 7x", [] { return CopyInto(5, WTextRecord(u"7x")); }, {0, "5"}},
        {"int from structure", [this] { return CopyInto(5, defaulted_.get()); }, {2, "2"}},
        {"int from structure without Default", [this] { return CopyInto(5, plain_.get()); }, {0, "5"}},
        {"int from enumeration", [=] { return CopyInto(5, enumeration); }, {2, "2"}},
        {"int from unreadable enumeration", [=] { return CopyInto(5, unreadable); }, {0, "5"}},
        // real destination
        {"real from int", [] { return CopyInto(1.0, 1); }, {1, "1"}},
        {"real from real 1.0000005", [] { return CopyInto(1.0, 1.0000005); }, {1, "1"}},
        {"real from real 1.000002", [] { return CopyInto(1.0, 1.000002); }, {2, "1.000002"}},
        {"real from bool", [] { return CopyInto(0.0, true); }, {2, "1"}},
        {"real from text", [] { return CopyInto(0.0, TextRecord(" 2.5e1 ")); }, {2, "25"}},
        {"real from text 2.5z", [] { return CopyInto(0.0, TextRecord("2.5z")); }, {0, "0"}},
        {"real from wide text", [] { return CopyInto(0.0, WTextRecord(u"-0.25")); }, {2, "-0.25"}},
        {"real from structure", [this] { return CopyInto(0.0, defaulted_.get()); }, {2, "2.75"}},
        {"real from enumeration", [=] { return CopyInto(0.0, enumeration); }, {2, "2.5"}},
        // boolean destination
        {"bool from int 7", [] { return CopyInto(false, 7); }, {2, "true"}},
        {"bool from int 1", [] { return CopyInto(true, 1); }, {1, "true"}},
        {"bool from real 0.0", [] { return CopyInto(true, 0.0); }, {2, "false"}},
        {"bool from bool", [] { return CopyInto(false, false); }, {1, "false"}},
        {"bool from text YES", [] { return CopyInto(false, TextRecord("YES")); }, {2, "true"}},
        {"bool from text Nyet", [] { return CopyInto(true, TextRecord("Nyet")); }, {2, "false"}},
        {"bool from text #T", [] { return CopyInto(false, TextRecord("#T")); }, {2, "true"}},
        {"bool from text maybe", [] { return CopyInto(false, TextRecord("maybe")); }, {0, "false"}},
        {"bool from text 'yes '", [] { return CopyInto(false, TextRecord("yes ")); }, {0, "false"}},
        {"bool from wide text off", [] { return CopyInto(true, WTextRecord(u"OFF")); }, {2, "false"}},
        {"bool from structure", [this] { return CopyInto(false, defaulted_.get()); }, {2, "true"}},
        {"bool from enumeration", [=] { return CopyInto(false, enumeration); }, {2, "true"}},
        // name destination: never compared
        {"name from enumeration", [=] { return CopyInto(before, enumeration); }, {2, "center"}},
        {"name from unreadable enumeration", [=] { return CopyInto(before, unreadable); }, {0, "before"}},
        {"name from structure without Default",
         [=, this] { return CopyInto(before, plain_.get()); },
         {0, "before"}},
    };
    for (const auto& row : rows) EXPECT_EQ(row.run(), row.expected) << row.what;

    // Starting from null, the first read must store a pointer, and ASSERT ends the test if it does
    // not. The second read finds that same pointer already in place and still answers 2, since no
    // comparison is made for names.
    const char* name = nullptr;
    ASSERT_EQ(AssignIfChanged(name, enumeration), 2);
    EXPECT_EQ(AssignIfChanged(name, enumeration), 2) << "the same pointer read twice is a change again";
}

// Reals and integers beyond 32 bits keep the low 32 bits of the 64-bit floor; values with no 64-bit
// form take the processor's lowest 64-bit integer, whose low bits are 0.
TEST(CopiesOfReals, IntegerDestinationTakesTheLow32BitsOfThe64BitFloor) {
    // Worked through: 4294967303.5 floors to 2^32 + 7, whose low 32 bits are 7. -4294967296.5
    // floors to -4294967297, whose low 32 bits are all ones, so -1. 2147483648 is 0x80000000,
    // which reads as the lowest 32-bit integer.
    const struct {
        double source;
        int32_t expected;
    } rows[] = {
        {4294967296.0 + 7.5, 7},
        {-4294967296.0 - 0.5, -1},
        {2147483648.0, std::numeric_limits<int32_t>::min()},
        {std::nan(""), 0},
        {std::numeric_limits<double>::infinity(), 0},
        {-std::numeric_limits<double>::infinity(), 0},
        {1e300, 0},
    };
    for (const auto& row : rows) {
        // 99 is none of the expected results, so every row must answer 2, and an expected 0 can
        // only come from a real store.
        int32_t destination = 99;
        EXPECT_EQ(AssignIfChanged(destination, row.source), 2) << row.source;
        EXPECT_EQ(destination, row.expected) << row.source;
    }
}

TEST(CopiesOfTexts, RecordIsNotReadPastItsCount) {
    // There is no terminator here, so only the count can end the text. With count 2 the result
    // must be 12; reading on would give 1234 or run past the array.
    char unterminated[4] = {'1', '2', '3', '4'};
    int32_t destination = 0;
    EXPECT_EQ(AssignIfChanged(destination, StringBuffer{2, unterminated}), 2);
    EXPECT_EQ(destination, 12);
    EXPECT_EQ(AssignIfChanged(destination, StringBuffer{0, unterminated}), 0) << "count 0 is an empty text";
    char16_t wide[3] = {u'4', u'5', u'6'};
    // The count equals the whole array, so all three characters belong to the number. A reader
    // that reserved the last place for a terminator would give 45.
    EXPECT_EQ(AssignIfChanged(destination, WStringBuffer{3, wide}), 2);
    EXPECT_EQ(destination, 456);
}

TEST(BooleanFromText, TruthWordsIgnoreCaseAndNothingElseIsAccepted) {
    const struct {
        const char* text;
        int32_t code;
        bool value;
    } rows[] = {{"TRUE", 0, true},  {"Pravda", 0, true},  {"y", 0, true},        {"On", 0, true},
                {"#true", 0, true}, {"1", 0, true},       {"false", 0, false},   {"NO", 0, false},
                {"n", 0, false},    {"F", 0, false},      {"off", 0, false},     {"#False", 0, false},
                {"#f", 0, false},   {"0", 0, false},      {"maybe", 130, false}, {" yes", 130, false},
                {"", 130, false},   {nullptr, 130, false}};
    for (const auto& row : rows) {
        // Starts as the opposite of the row's value. A success must therefore flip it, and a
        // failure must leave it: for "maybe" the row says false, the variable starts true and has
        // to stay true.
        bool value = !row.value;
        EXPECT_EQ(BooleanFromText(TextRecord(row.text), &value), row.code)
            << (row.text ? row.text : "(null)");
        if (row.code == 0)
            EXPECT_EQ(value, row.value) << row.text;
        else
            EXPECT_EQ(value, !row.value) << "untouched on failure";
    }
}

// A text built from the parts a number text is made of, with junk that must be refused.
std::string SeededNumberText(std::mt19937& random, bool real) {
    // Repeated empty entries weight the draw: two of the five leads are empty, so plain numbers
    // stay frequent among the odd ones.
    static const char* const kLead[] = {"", "", " ", "\t", "  "};
    static const char* const kSign[] = {"", "", "-", "+"};
    static const char* const kPrefix[] = {"", "", "0", "0x", "0X"};
    static const char* const kTail[] = {"", "", "", " ", "\n", "x", " z", "7", ".", "e"};
    // The first ten characters are the decimal digits, so an index below 10 stays decimal and one
    // below 22 may give a hexadecimal letter. Such a letter after no prefix or after "0" ends the
    // number early and makes the text one to refuse.
    static const char kDigits[] = "0123456789abcdefABCDEF";
    std::string text = kLead[random() % 5];
    text += kSign[random() % 4];
    if (!real) text += kPrefix[random() % 5];
    // Zero digits are possible, which yields texts such as "-" or "0x", and up to 23 digits go
    // well beyond 64 bits.
    const size_t digits = random() % 24;
    for (size_t i = 0; i < digits; ++i) text += kDigits[random() % (real ? 10 : 22)];
    // The fraction may have no digits, so "5." and a lone "." both occur.
    if (real && random() % 2 == 0) {
        text += '.';
        for (size_t i = random() % 8; i > 0; --i) text += kDigits[random() % 10];
    }
    // Gives exponents from -20 to 19.
    if (real && random() % 4 == 0) text += "e" + std::to_string(static_cast<int>(random() % 40) - 20);
    text += kTail[random() % 10];
    return text;
}

// Accepts the blank and the codes from tab to carriage return, the white space of the "C" locale,
// without asking the current locale. At the end of the text the loop stops on the terminator.
bool OnlySpaceAfter(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    return *text == '\0';
}

TEST(CopiesOfTexts, IntegerAndRealTextsMatchTheCLibrary) {
    // strtod takes its decimal point from this locale category, so under a locale with a comma it
    // would stop at the "." and judge wrongly.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "C"), nullptr);
    // The generator's sequence is fixed by the C++ standard and the helper uses plain remainders,
    // so each run tests the same texts. Both loops draw from it, so changing the first loop's
    // count changes the real texts as well.
    std::mt19937 random(20261230);
    for (int i = 0; i < 4000; ++i) {
        const std::string text = SeededNumberText(random, false);
        char* end = nullptr;
        const long parsed = std::strtol(text.c_str(), &end, 0);
        // An unmoved end pointer means no number was found; anything but white space after the
        // number also refuses the text.
        const bool accepted = end != text.c_str() && OnlySpaceAfter(end);
        // Keeps the low 32 bits. Where long has 64 bits, a text too large for it parses as the
        // highest long, whose low bits are all ones, so the expected integer is -1.
        const auto expected = static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long>(parsed)));
        int32_t destination = 0x5A5A5A5A;
        const int32_t outcome = AssignIfChanged(destination, TextRecord(text.c_str()));
        if (!accepted) {
            EXPECT_EQ(outcome, 0) << "'" << text << "'";
            EXPECT_EQ(destination, 0x5A5A5A5A);
        } else {
            // A drawn text could happen to spell the starting value, and then 1 is the right
            // outcome.
            EXPECT_EQ(outcome, expected == 0x5A5A5A5A ? 1 : 2) << "'" << text << "'";
            EXPECT_EQ(destination, expected) << "'" << text << "'";
        }
    }
    for (int i = 0; i < 4000; ++i) {
        const std::string text = SeededNumberText(random, true);
        char* end = nullptr;
        const double parsed = std::strtod(text.c_str(), &end);
        const bool accepted = end != text.c_str() && OnlySpaceAfter(end);
        double destination = -12345.0;
        const int32_t outcome = AssignIfChanged(destination, TextRecord(text.c_str()));
        if (!accepted) {
            EXPECT_EQ(outcome, 0) << "'" << text << "'";
            EXPECT_EQ(destination, -12345.0);
        } else {
            EXPECT_EQ(outcome, 2) << "'" << text << "'";
            // Compared exactly and not within a tolerance, so the parser has to round as strtod
            // does.
            EXPECT_EQ(destination, parsed) << "'" << text << "'";
        }
    }
}

} // namespace
