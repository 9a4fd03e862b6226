// The conversion rules: every source type read through every getter, texts parsed by the "%i" and
// "%lf" rules and the boolean words, reals formatted against an independent formatter's texts, the
// alias route (and its end on a cycle), the structure default rule, and the key-less getters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "title/framework/Conversions.h"
#include "title/framework/ConvertingAccess.h"
#include "title/framework/Enumerations.h"
#include "title/framework/StructureDescriptor.h"
#include "title/framework/tests/StructureTesting.h"

namespace {

using namespace structure_testing;
namespace ValueType = Lumaret::ValueType;
using Lumaret::Implementation::KeyRecord;

// Offsets of the sample values.
constexpr size_t kTrueAt = 0, kFalseAt = 1, kZeroAt = 4, kFortyTwoAt = 8, kReal27At = 16, kRealMinus25At = 24,
                 kNanAt = 32, kBeyond32At = 40, kBelow32At = 48, kThirdAt = 56, kGuidAt = 64,
                 kAliasRealAt = 80, kAliasChainAt = 88, kAliasSelfAt = 96, kCycleOneAt = 104,
                 kCycleTwoAt = 112, kLowestAt = 120, kDefaultStructureAt = 128, kAliasDefaultAt = 136,
                 kUnheldDefaultAt = 144, kUnheldAliasDefaultAt = 152, kNameDefaultAt = 160,
                 kEnumerationAt = 168, kNoIndexAt = 176,
                 kTriggerAt = 184; // a trigger record without functions: enabled

// Holds one structure with a key for each source case, so that a table row only names a key, a
// target and the expected answer. The nested structures and enumerations are members because the
// record stores plain pointers to them.
class ConversionTable : public ::testing::Test {
protected:
    // The order matters: the inner record is filled first, then the nested structures are made,
    // then their addresses go into the outer record, and the outer structure comes last.
    void SetUp() override {
        record_.Put(kTrueAt, true);
        record_.Put(kFalseAt, false);
        record_.Put(kZeroAt, int32_t{0});
        record_.Put(kFortyTwoAt, int32_t{42});
        record_.Put(kReal27At, 2.7);
        record_.Put(kRealMinus25At, -2.5);
        // A NaN compares unequal to zero, which is why the table expects it to read as true.
        record_.Put(kNanAt, std::numeric_limits<double>::quiet_NaN());
        record_.Put(kBeyond32At, 4294967303.5); // 2^32 + 7.5
        record_.Put(kBelow32At, -4294967296.5); // -(2^32) - 0.5
        record_.Put(kThirdAt, 1.0 / 3.0);
        record_.Put(kGuidAt, Lumaret::Guid{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}});
        // The cast makes the stored value a pointer to the name and not its characters. The slots
        // are 8 bytes apart, too few for the nine bytes of "real 2.7" with its terminator.
        record_.Put(kAliasRealAt, static_cast<const char*>("real 2.7"));
        record_.Put(kAliasChainAt, static_cast<const char*>("alias real"));
        record_.Put(kAliasSelfAt, static_cast<const char*>("alias self"));
        // These two aliases name each other, so following them never reaches a value. Any read of
        // either must end by the limit on hops.
        record_.Put(kCycleOneAt, static_cast<const char*>("cycle two"));
        record_.Put(kCycleTwoAt, static_cast<const char*>("cycle one"));
        record_.Put(kLowestAt, std::numeric_limits<int32_t>::min());

        // A structure value whose "Default" is the real 1.5; one whose "Default" names its "other".
        inner_.Put(0, 1.5);
        // Used as the "Default" of the second nested structure: it leads to "other", the real 3.0
        // at offset 16. That result differs from the 1.5 at offset 0, so the test can tell which
        // way was taken.
        inner_.Put(8, static_cast<const char*>("other"));
        inner_.Put(16, 3.0);
        // The two-step case: "Default" names "choice", and "choice" is itself an alias that holds
        // "left". Read as a name, the structure must give "left", not "choice".
        inner_.Put(24, static_cast<const char*>("choice"));
        inner_.Put(32, static_cast<const char*>("left"));
        // A structure whose "Default" names a key that is itself an alias: its name is "left".
        nameDefault_ = MakeStructure(
            inner_, {{"Default", ValueType::kAlias, 0, 24}, {"choice", ValueType::kAlias, 0, 32}});
        // The nested structures share one inner record and differ only in their key tables, so the
        // same bytes serve several "Default" cases.
        defaultStructure_ = MakeStructure(inner_, {{"Default", ValueType::kReal, 0, 0}});
        aliasDefault_ =
            MakeStructure(inner_, {{"Default", ValueType::kAlias, 0, 8}, {"other", ValueType::kReal, 0, 16}});
        // Descriptors whose "Default" is recorded but not described: it reads 100.
        constexpr KeyRecord kUnheldReal[] = {{"Default", ValueType::kReal, -1}};
        constexpr KeyRecord kUnheldAlias[] = {{"Default", ValueType::kAlias, -1}};
        unheldDefault_.Reset(Lumaret::Implementation::CreateStructureDescriptor(
            nullptr, std::begin(kUnheldReal), std::end(kUnheldReal), -1));
        unheldAliasDefault_.Reset(Lumaret::Implementation::CreateStructureDescriptor(
            nullptr, std::begin(kUnheldAlias), std::end(kUnheldAlias), -1));
        record_.Put(kDefaultStructureAt, defaultStructure_.get());
        record_.Put(kAliasDefaultAt, aliasDefault_.get());
        // Converted to the interface type before it is stored, because the record keeps only an
        // address. A base part may lie at another address than the whole object, and a reader that
        // takes the slot as the interface needs exactly that one.
        record_.Put(kUnheldDefaultAt, static_cast<ReadOnlyStructure*>(unheldDefault_.get()));
        record_.Put(kUnheldAliasDefaultAt, static_cast<ReadOnlyStructure*>(unheldAliasDefault_.get()));
        record_.Put(kNameDefaultAt, nameDefault_.get());
        // The same conversion to the interface pointer is needed here, since the fixture's member
        // has a concrete test class.
        record_.Put(kEnumerationAt, static_cast<Lumaret::ReadOnlyEnumeration*>(&enumeration_));
        record_.Put(kNoIndexAt, static_cast<Lumaret::ReadOnlyEnumeration*>(&noIndex_));

        // "flag" has no row in the key table. It exists only by being listed here, and the
        // conversion table expects it to read as true.
        static const char* const kFlags[] = {"flag", nullptr};
        sample_ =
            MakeStructure(record_,
                          {{"true", ValueType::kBoolean, 0, kTrueAt},
                           {"false", ValueType::kBoolean, 0, kFalseAt},
                           {"trigger", ValueType::kTrigger, 0, kTriggerAt},
                           {"zero", ValueType::kInteger, 0, kZeroAt},
                           {"42", ValueType::kInteger, 0, kFortyTwoAt},
                           {"lowest", ValueType::kInteger, 0, kLowestAt},
                           {"real 2.7", ValueType::kReal, 0, kReal27At},
                           {"real -2.5", ValueType::kReal, 0, kRealMinus25At},
                           {"nan", ValueType::kReal, 0, kNanAt},
                           {"beyond 32 bits", ValueType::kReal, 0, kBeyond32At},
                           {"below 32 bits", ValueType::kReal, 0, kBelow32At},
                           {"third", ValueType::kReal, 0, kThirdAt},
                           {"guid", ValueType::kGuid, 0, kGuidAt},
                           {"alias real", ValueType::kAlias, 0, kAliasRealAt},
                           {"alias chain", ValueType::kAlias, 0, kAliasChainAt},
                           {"alias self", ValueType::kAlias, 0, kAliasSelfAt},
                           {"cycle one", ValueType::kAlias, 0, kCycleOneAt},
                           {"cycle two", ValueType::kAlias, 0, kCycleTwoAt},
                           {"structure", ValueType::kStructureReference, 0, kDefaultStructureAt},
                           {"alias default", ValueType::kStructureReference, 0, kAliasDefaultAt},
                           {"unheld default", ValueType::kStructureReference, 0, kUnheldDefaultAt},
                           {"unheld alias default", ValueType::kStructureReference, 0, kUnheldAliasDefaultAt},
                           {"name default", ValueType::kStructureReference, 0, kNameDefaultAt},
                           {"enumeration", ValueType::kEnumerationReadOnly, 0, kEnumerationAt},
                           {"enumeration without index", ValueType::kEnumerationReadOnly, 0, kNoIndexAt}},
                          kFlags);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to use a
        // null structure.
        ASSERT_NE(sample_.get(), nullptr);
    }

    // Members are destroyed in reverse order, so the outer structure goes first, then the nested
    // ones, and the records they were made over go last. Keep the records at the top when adding
    // members.
    SampleRecord record_;
    SampleRecord inner_;
    Held<ReadOnlyStructure> defaultStructure_;
    Held<ReadOnlyStructure> aliasDefault_;
    Held<ReadOnlyStructure> nameDefault_;
    FixedEnumeration enumeration_{0};
    // The number given is the code its reads answer with: 120 here, against 0 for the working
    // enumeration above. It shows that an enumeration's own failure is passed on and not replaced
    // by 130.
    FixedEnumeration noIndex_{120};
    Held<Lumaret::StructureDescriptor> unheldDefault_;
    Held<Lumaret::StructureDescriptor> unheldAliasDefault_;
    Held<ReadOnlyStructure> sample_;
};

// One read and its answer. Rows with a target other than text carry capacity 0.
struct ConversionRow {
    const char* key;
    Target target;
    // Counts the terminator, so capacity 3 leaves room for two characters and "False" becomes
    // "Fa".
    int32_t capacity;
    Answer expected;
};

// The answer when a key exists but its value has no form in the wanted type. An unknown key
// answers -1 instead.
constexpr int32_t kNotConvertible = 130;

// Reals round toward minus infinity, so -2.5 gives -3 and not -2. A real as text needs capacity 12
// or more and gets as many digits as fit: 12 holds "0.333333333" and 14 holds "0.33333333333",
// each with its terminator. Booleans and integers are cut instead of refused. The GUID rows show
// its first field, 0x12345678, as 305419896, and 2.7000000000000002 is 2.7 written with 17 digits.
const ConversionRow kConversionRows[] = {
    // Reals read as integers round down, and keep the low 32 bits of the 64-bit value.
    {"real 2.7", Target::kInteger, 0, {0, "2"}},
    {"real -2.5", Target::kInteger, 0, {0, "-3"}},
    {"beyond 32 bits", Target::kInteger, 0, {0, "7"}},
    {"below 32 bits", Target::kInteger, 0, {0, "-1"}},
    // Numbers read as booleans: not zero; a NaN is not zero.
    {"zero", Target::kBoolean, 0, {0, "false"}},
    {"42", Target::kBoolean, 0, {0, "true"}},
    {"nan", Target::kBoolean, 0, {0, "true"}},
    {"real 2.7", Target::kBoolean, 0, {0, "true"}},
    {"true", Target::kInteger, 0, {0, "1"}},
    {"false", Target::kReal, 0, {0, "0"}},
    {"trigger", Target::kBoolean, 0, {0, "true"}},
    {"42", Target::kReal, 0, {0, "42"}},
    {"flag", Target::kBoolean, 0, {0, "true"}},
    // Texts of booleans, integers and reals, cut to capacity - 1.
    {"false", Target::kText, 3, {0, "Fa"}},
    {"false", Target::kText, 6, {0, "False"}},
    {"true", Target::kWText, 64, {0, "True"}},
    {"lowest", Target::kText, 12, {0, "-2147483648"}},
    {"lowest", Target::kWText, 5, {0, "-214"}},
    {"real 2.7", Target::kText, 11, {-30, ""}},
    {"real 2.7", Target::kText, 12, {0, "2.7"}},
    {"third", Target::kText, 12, {0, "0.333333333"}},
    {"third", Target::kWText, 14, {0, "0.33333333333"}},
    {"real 2.7", Target::kWText, 11, {-30, ""}},
    // A GUID reads only as a GUID.
    {"guid", Target::kGuid, 0, {0, "305419896"}},
    {"guid", Target::kBoolean, 0, {kNotConvertible, ""}},
    {"guid", Target::kInteger, 0, {kNotConvertible, ""}},
    {"guid", Target::kReal, 0, {kNotConvertible, ""}},
    {"guid", Target::kText, 64, {kNotConvertible, ""}},
    {"guid", Target::kWText, 64, {kNotConvertible, ""}},
    {"guid", Target::kName, 0, {kNotConvertible, ""}},
    {"real 2.7", Target::kGuid, 0, {kNotConvertible, ""}},
    {"42", Target::kName, 0, {kNotConvertible, ""}},
    // An alias reads as the key it names, except as text and as a name, which give the name itself.
    {"alias real", Target::kReal, 0, {0, "2.7000000000000002"}},
    {"alias real", Target::kInteger, 0, {0, "2"}},
    {"alias real", Target::kBoolean, 0, {0, "true"}},
    {"alias real", Target::kText, 64, {0, "real 2.7"}},
    {"alias real", Target::kWText, 64, {0, "real 2.7"}},
    {"alias real", Target::kName, 0, {0, "real 2.7"}},
    {"alias real", Target::kGuid, 0, {kNotConvertible, ""}},
    {"alias chain", Target::kReal, 0, {0, "2.7000000000000002"}},
    // An alias naming itself, or a cycle, ends after a few hops with the direct conversion's failure.
    {"alias self", Target::kReal, 0, {kNotConvertible, ""}},
    {"cycle one", Target::kInteger, 0, {kNotConvertible, ""}},
    {"cycle two", Target::kGuid, 0, {kNotConvertible, ""}},
    // Unknown keys.
    {"missing", Target::kReal, 0, {-1, ""}},
    {"missing", Target::kText, 64, {-1, ""}},
    {"missing", Target::kName, 0, {-1, ""}},
    // The structure default rule: a structure reads as its "Default", following an alias there; an
    // unaliased "Default" that answers 100 gives 130, and so does an alias there whose name answers 100.
    {"structure", Target::kReal, 0, {0, "1.5"}},
    {"structure", Target::kInteger, 0, {0, "1"}},
    {"structure", Target::kText, 64, {0, "1.5"}},
    {"alias default", Target::kReal, 0, {0, "3"}},
    {"alias default", Target::kName, 0, {kNotConvertible, ""}},
    {"unheld default", Target::kReal, 0, {kNotConvertible, ""}},
    {"unheld alias default", Target::kReal, 0, {kNotConvertible, ""}},
    {"structure", Target::kWText, 64, {0, "1.5"}},
    {"name default", Target::kName, 0, {0, "left"}},
    // An enumeration value reads through its own key-less getters; its failures pass through.
    {"enumeration", Target::kBoolean, 0, {0, "true"}},
    {"enumeration", Target::kInteger, 0, {0, "2"}},
    {"enumeration", Target::kReal, 0, {0, "2.5"}},
    {"enumeration", Target::kName, 0, {0, "center"}},
    {"enumeration", Target::kText, 64, {0, "center"}},
    {"enumeration", Target::kWText, 4, {0, "cen"}},
    // No GUID: the alias route reads the key its name gives, "center", which this structure lacks.
    {"enumeration", Target::kGuid, 0, {-1, ""}},
    {"enumeration without index", Target::kInteger, 0, {120, ""}},
    {"enumeration without index", Target::kName, 0, {120, ""}},
    {"enumeration without index", Target::kText, 64, {120, ""}},
};

TEST_F(ConversionTable, EverySourceReadsThroughEveryGetterByTheRules) {
    for (const ConversionRow& row : kConversionRows) {
        // The message names key, target and capacity because many rows share a key and could not
        // be told apart by the answer alone.
        EXPECT_EQ(Read(sample_.get(), row.key, row.target, row.capacity), row.expected)
            << "key \"" << row.key << "\", target " << static_cast<int>(row.target) << ", capacity "
            << row.capacity;
    }
}

TEST_F(ConversionTable, GettersWithoutOutputAnswerTheSameCodeAndKeepNoReference) {
    EXPECT_EQ(sample_->GetReal("real 2.7", nullptr), 0);
    EXPECT_EQ(sample_->GetInteger("guid", nullptr), kNotConvertible);
    EXPECT_EQ(sample_->GetAlias("alias real", nullptr), 0);
    // Taken before the reads that hand nothing out. Reading the structure as a real may hold the
    // nested structure for a while, but the count must be back at this value afterwards.
    const int32_t before = defaultStructure_->GetReferenceCount();
    EXPECT_EQ(sample_->GetStructure("structure", nullptr), 0);
    EXPECT_EQ(sample_->GetStructure("missing", nullptr), -1);
    EXPECT_EQ(sample_->GetReal("structure", nullptr), 0);
    EXPECT_EQ(defaultStructure_->GetReferenceCount(), before);
    EXPECT_EQ(sample_->GetEnumeration("enumeration", nullptr), 0);
    EXPECT_EQ(sample_->GetOpaque("enumeration", nullptr), 0);
    // The count starts at 1, so reads with a null output must not leave a reference behind.
    EXPECT_EQ(enumeration_.count_, 1);
    // With an output the caller receives a reference of its own, which shows as one more on the
    // count. The holder gives it back when the test ends.
    Held<ReadOnlyStructure> handed;
    EXPECT_EQ(sample_->GetStructure("structure", handed.out()), 0);
    EXPECT_EQ(handed.get(), defaultStructure_.get());
    EXPECT_EQ(defaultStructure_->GetReferenceCount(), before + 1);
    Lumaret::ReadOnlyEnumeration* value = nullptr;
    EXPECT_EQ(sample_->GetEnumeration("enumeration", &value), 0);
    EXPECT_EQ(value, &enumeration_);
    EXPECT_EQ(enumeration_.count_, 2);
    // This pointer is raw, so the reference that came with it has to be given back by hand. It
    // happens after the count of 2 was checked.
    value->Release();
    int32_t index = -1;
    EXPECT_EQ(sample_->GetOpaque("enumeration", &index), 0);
    // The index is 1 although the same enumeration reads as the integer 2: position and value are
    // separate things.
    EXPECT_EQ(index, 1);
    EXPECT_EQ(sample_->GetOpaque("enumeration without index", &index), 120);
    // A real has no index, so the request answers 130, while the enumeration without a current
    // element passes on its own 120.
    EXPECT_EQ(sample_->GetOpaque("real 2.7", &index), kNotConvertible);
}

TEST_F(ConversionTable, AFailedReadWritesNothing) {
    // A starting value the read could not produce, so any write on the failing path would show.
    double real = 99.0;
    EXPECT_EQ(sample_->GetReal("guid", &real), kNotConvertible);
    EXPECT_EQ(real, 99.0);
    // Filled and terminated, so the comparison below can read it as a text. Capacity 4 is below
    // the 12 a real needs, and the refusal must come before any character is written, even a
    // terminator.
    char buffer[4] = {'x', 'x', 'x', '\0'};
    // Get exists in both the 8-bit and the 16-bit interface, so the cast says which one is meant.
    EXPECT_EQ(static_cast<Lumaret::KeyAccess::Read::String*>(sample_.get())->Get("real 2.7", buffer, 4), -30);
    EXPECT_STREQ(buffer, "xxx");
    // Capacity 64 would be enough, so here the missing buffer alone causes the -30.
    EXPECT_EQ(static_cast<Lumaret::KeyAccess::Read::String*>(sample_.get())->Get("real 2.7", nullptr, 64),
              -30);
}

// Texts read as numbers and booleans, from 8-bit and 16-bit keys alike.
struct TextRow {
    const char* text;
    Target target;
    Answer expected;
};

// A leading 0 selects octal, so "010" is 8, while "08" stops after the 0 and the leftover 8
// refuses it. 4294967303 is 2^32 + 7 and keeps its low 32 bits, 7. White space around a number is
// accepted, but the truth words must match exactly, so " true" fails where "  42 " succeeds.
const TextRow kTextRows[] = {
    {"42", Target::kInteger, {0, "42"}},
    {"  42 ", Target::kInteger, {0, "42"}},
    {"42x", Target::kInteger, {kNotConvertible, ""}},
    {"4 2", Target::kInteger, {kNotConvertible, ""}},
    {"0x1A", Target::kInteger, {0, "26"}},
    {"-0X1a", Target::kInteger, {0, "-26"}},
    {"010", Target::kInteger, {0, "8"}},
    {"08", Target::kInteger, {kNotConvertible, ""}},
    {"", Target::kInteger, {kNotConvertible, ""}},
    {"   ", Target::kInteger, {kNotConvertible, ""}},
    {"-", Target::kInteger, {kNotConvertible, ""}},
    {"+7", Target::kInteger, {0, "7"}},
    {"4294967303", Target::kInteger, {0, "7"}},
    {"2.5", Target::kInteger, {kNotConvertible, ""}},
    {"2.5", Target::kReal, {0, "2.5"}},
    {" -1e3\t", Target::kReal, {0, "-1000"}},
    {".5", Target::kReal, {0, "0.5"}},
    {"1e", Target::kReal, {kNotConvertible, ""}},
    {"2,5", Target::kReal, {kNotConvertible, ""}},
    {"", Target::kReal, {kNotConvertible, ""}},
    {"Yes", Target::kBoolean, {0, "true"}},
    {"ON", Target::kBoolean, {0, "true"}},
    {"#T", Target::kBoolean, {0, "true"}},
    {"1", Target::kBoolean, {0, "true"}},
    {"pravda", Target::kBoolean, {0, "true"}},
    {"Nyet", Target::kBoolean, {0, "false"}},
    {"#f", Target::kBoolean, {0, "false"}},
    {"0", Target::kBoolean, {0, "false"}},
    {"OFF", Target::kBoolean, {0, "false"}},
    {" true", Target::kBoolean, {kNotConvertible, ""}},
    {"true ", Target::kBoolean, {kNotConvertible, ""}},
    {"maybe", Target::kBoolean, {kNotConvertible, ""}},
    {"", Target::kBoolean, {kNotConvertible, ""}},
    {"some text", Target::kText, {0, "some text"}},
    {"some text", Target::kWText, {0, "some text"}},
    {"some text", Target::kName, {kNotConvertible, ""}},
    {"some text", Target::kGuid, {kNotConvertible, ""}},
};

TEST(TextConversions, TextsReadAsNumbersAndBooleansByTheScanRulesInBothWidths) {
    for (const TextRow& row : kTextRows) {
        // A new record for each row, so that no characters of a longer earlier text are left
        // behind a shorter one.
        SampleRecord record;
        // The terminator is not copied, so the text ends at the first byte after it that is zero
        // in the fresh record.
        std::memcpy(record.bytes, row.text, std::strlen(row.text));
        // Writes one 16-bit unit every two bytes from offset 256, clear of the 8-bit text at the
        // start. The plain cast is enough because the rows hold only ASCII.
        for (size_t i = 0; row.text[i] != '\0'; ++i)
            record.Put(256 + 2 * i, static_cast<char16_t>(row.text[i]));
        Held<ReadOnlyStructure> structure = MakeStructure(
            record, {{"narrow", ValueType::kString, 64, 0}, {"wide", ValueType::kWString, 64, 256}});
        EXPECT_EQ(Read(structure.get(), "narrow", row.target), row.expected)
            << "8-bit \"" << row.text << "\"";
        // Held against the same expected answer as the 8-bit key, so the two widths cannot drift
        // apart unnoticed.
        EXPECT_EQ(Read(structure.get(), "wide", row.target), row.expected) << "16-bit \"" << row.text << "\"";
    }
}

// A null text answers -30, the code for a bad argument, and not the 130 of a text that does not
// convert. The outputs are valid, so the missing text is the only cause.
TEST(TextConversions, ParsersRefuseAMissingText) {
    int32_t integer = 0;
    double real = 0;
    bool boolean = false;
    EXPECT_EQ(Lumaret::Implementation::StringToInteger(nullptr, &integer), -30);
    EXPECT_EQ(Lumaret::Implementation::WStringToReal(nullptr, &real), -30);
    EXPECT_EQ(Lumaret::Implementation::StringToBoolean(nullptr, &boolean), -30);
}

TEST(TextConversions, TextsCrossWidthsOverTheAnsiCodePage) {
    SampleRecord record;
    const char narrow[] = "caf\xE9"; // "café" in code page 1252
    // The size of the array includes the terminator, so unlike the row test this copy does not
    // depend on what follows.
    std::memcpy(record.bytes, narrow, sizeof narrow);
    record.Put(256, u'\u20AC'); // the euro sign: 0x80 in code page 1252
    Held<ReadOnlyStructure> structure = MakeStructure(
        record, {{"narrow", ValueType::kString, 64, 0}, {"wide", ValueType::kWString, 64, 256}});
    // The euro sign goes from one 16-bit unit to one byte and the accented letter the other way,
    // so each direction is checked with a character outside ASCII. The expected values hold for
    // code page 1252 only.
    char16_t wide[8] = {};
    EXPECT_EQ(static_cast<Lumaret::KeyAccess::Read::WString*>(structure.get())->Get("narrow", wide, 8), 0);
    EXPECT_EQ(std::u16string(wide), u"caf\u00E9");
    char bytes[4] = {};
    EXPECT_EQ(static_cast<Lumaret::KeyAccess::Read::String*>(structure.get())->Get("wide", bytes, 4), 0);
    EXPECT_EQ(std::string(bytes), "\x80");
}

// The "%-.11g" texts of the committed table (made by another formatter) for each of its reals, in both
// widths; property editors show a real as this text.
TEST(RealTexts, RealsFormatAsTheIndependentFormatterWrites) {
    std::ifstream table(CORVANE_SOURCE_DIR "/title/framework/tests/data/real_texts.txt");
    // Fatal, because a table that does not open would leave the loop below without a single row to
    // check.
    ASSERT_TRUE(table.good());
    std::string line;
    int rows = 0;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#') continue;
        // Each row is the real's bit pattern in hexadecimal, a tab, and the expected text. A row
        // without a tab ends the test, as its parts could not be separated.
        const size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        // The bits are stored in place of a decimal text so that reading the table cannot round
        // the value: 3FF0000000000000 is exactly 1.0.
        const uint64_t bits = std::stoull(line.substr(0, tab), nullptr, 16);
        const std::string expected = line.substr(tab + 1);
        double value = 0;
        // Copying the bytes is the well-defined way to view an integer's bits as a double; reading
        // through a cast pointer would break the aliasing rules.
        std::memcpy(&value, &bits, sizeof value);
        // 32 characters are ample: eleven digits with sign, point and an exponent such as e-308
        // take 18, plus the terminator. No expected text is therefore shortened by the capacity.
        char narrow[32] = {};
        Lumaret::StringBuffer record{32, narrow};
        ASSERT_EQ(Lumaret::Implementation::RealToString(value, &record), 0);
        EXPECT_EQ(std::string(narrow), expected) << "bits " << line.substr(0, tab);
        char16_t wide[32] = {};
        Lumaret::WStringBuffer wideRecord{32, wide};
        ASSERT_EQ(Lumaret::Implementation::RealToWString(value, &wideRecord), 0);
        EXPECT_EQ(Narrow(wide), expected) << "bits " << line.substr(0, tab);
        ++rows;
    }
    // Guards against a table that opens but is empty or cut short, which would otherwise pass with
    // few or no rows checked.
    EXPECT_GT(rows, 400);
}

TEST(RealTexts, FormattersRefuseAMissingOrTooSmallBuffer) {
    char narrow[16];
    Lumaret::StringBuffer none{16, nullptr};
    // The array has 16 characters but the record claims 11. The refusal shows that the record's
    // capacity decides, one below the 12 a real needs.
    Lumaret::StringBuffer small{11, narrow};
    EXPECT_EQ(Lumaret::Implementation::RealToString(1.0, &none), -30);
    EXPECT_EQ(Lumaret::Implementation::RealToString(1.0, &small), -30);
    EXPECT_EQ(Lumaret::Implementation::IntegerToString(1, &none), -30);
    Lumaret::WStringBuffer wideNone{16, nullptr};
    EXPECT_EQ(Lumaret::Implementation::BooleanToWString(true, &wideNone), -30);
    char16_t wide[4];
    Lumaret::WStringBuffer wideSmall{4, wide};
    // Integers are cut where reals are refused: "-12345" in capacity 4 keeps three characters and
    // the terminator, and the answer is still 0.
    EXPECT_EQ(Lumaret::Implementation::IntegerToWString(-12345, &wideSmall), 0);
    EXPECT_EQ(std::u16string(wide), u"-12");
}

// A key-less source over one value: the same direct conversions without an alias route.
class OneValue : public Lumaret::Implementation::RawValueSource {
public:
    // The type and the name are all that vary between instances. The name is kept as a pointer, so
    // the caller's text must outlive the object.
    OneValue(int32_t type, const char* name) : type_(type), name_(name) {}
    // The keys passed to these functions are ignored, as there is a single value. Which raw getter
    // a conversion may use follows from the type reported here.
    int32_t RawType(const char*) override { return type_; }
    int32_t RawLength(const char*) override { return 0; }
    int32_t RawWLength(const char*) override { return 0; }
    // The raw getters that no key-less test relies on answer -1, so a conversion that picked the
    // wrong one would show as a wrong code.
    int32_t RawBoolean(const char*, bool*) override { return -1; }
    int32_t RawInteger(const char*, int32_t*) override { return -1; }
    // Fixed at 2.5, so that reading it as an integer gives 2 and shows the rounding.
    int32_t RawReal(const char*, double* out) override {
        *out = 2.5;
        return 0;
    }
    int32_t RawGuid(const char*, Lumaret::Guid* out) override {
        *out = Lumaret::Guid{};
        return 0;
    }
    int32_t RawName(const char*, const char** out) override {
        *out = name_;
        return 0;
    }
    int32_t RawString(const char*, Lumaret::StringBuffer*) override { return -1; }
    int32_t RawWString(const char*, Lumaret::WStringBuffer*) override { return -1; }
    int32_t RawStructure(const char*, ReadOnlyStructure**) override { return -1; }
    int32_t RawList(const char*, Lumaret::ReadOnlyList**) override { return -1; }
    int32_t RawEnumeration(const char*, Lumaret::ReadOnlyEnumeration**) override { return -1; }
    int32_t RawFlag(const char*) override { return -1; }

private:
    int32_t type_;
    const char* name_;
};

// Puts the key-less getters on top of the one-value source. The reference functions keep no count,
// because the tests hold these objects on the stack and nothing may delete them.
class KeylessValue
    : public Lumaret::Implementation::MixInROAccessor<Lumaret::Implementation::ConvertingROAccess<OneValue>> {
public:
    using MixInROAccessor::MixInROAccessor;
    int32_t AddRef() override { return 1; }
    bool Release() override { return true; }
    int32_t GetReferenceCount() override { return 1; }
};

TEST(KeylessConversions, AGuidValueReadsAsAnIntegerWith130) {
    KeylessValue guid(ValueType::kGuid, nullptr);
    int32_t integer = 0;
    EXPECT_EQ(guid.GetInteger(&integer), kNotConvertible);
    // Starts with fields that are not zero, so finding the all-zero identifier afterwards proves
    // that it was written.
    Lumaret::Guid value{1, 1, 1, {}};
    EXPECT_EQ(guid.GetIdentifier(&value), 0);
    EXPECT_EQ(value, Lumaret::Guid{});
}

TEST(KeylessConversions, AnAliasValueIsNotFollowedButNamesItself) {
    KeylessValue alias(ValueType::kAlias, "real");
    double real = 0;
    // A key-less source has no other key to look up, so the name "real" leads nowhere and the read
    // answers 130. The keyed structures follow the same alias.
    EXPECT_EQ(alias.GetReal(&real), kNotConvertible);
    const char* name = nullptr;
    EXPECT_EQ(alias.GetAlias(&name), 0);
    EXPECT_STREQ(name, "real");
    char text[8];
    // As a text or as a name an alias gives the name itself, so both requests succeed although the
    // read as a real failed.
    EXPECT_EQ(alias.Get(text, 8), 0);
    EXPECT_STREQ(text, "real");
    KeylessValue real25(ValueType::kReal, nullptr);
    int32_t integer = 0;
    EXPECT_EQ(real25.GetInteger(&integer), 0);
    EXPECT_EQ(integer, 2);
    EXPECT_EQ(real25.GetType(), ValueType::kReal);
}

// A structure that notes every real read that reaches its public interface.
using UniversalKeyStructure = Lumaret::Implementation::UA_Details::StandAloneUniversalKeyAccessor;
// A structure of the test's own class over the record, filled as the creators fill theirs.
template <class T>
T* Fill(T* made, SampleRecord& record, const std::vector<KeyTableRow>& table,
        const std::vector<const char*>& flags) {
    // The record goes in as its first byte and the byte past its last, the table as a pair of row
    // pointers. The cast back to the test's own class gives the caller access to the notes that
    // class keeps. The caller releases the result.
    return static_cast<T*>(Lumaret::Implementation::AttachRecordKeyTable(
        made, record.bytes, record.bytes + sizeof record.bytes, table.data(), table.data() + table.size(), -1,
        flags, nullptr));
}

// Counts hops by overriding the public getter. This works only as long as an alias is followed by
// calling GetReal again on the object, which is the behaviour the test pins down.
class NotingStructure : public UniversalKeyStructure {
public:
    int32_t GetReal(const char* key, double* out) override {
        // Noted before the base class runs, because that call may come back here for the next
        // link. The list is thus in the order the keys were asked for.
        reads.emplace_back(key);
        return UniversalKeyStructure::GetReal(key, out);
    }
    std::vector<std::string> reads;
};

// Aliases re-enter the structure through its own interface, one request per link; a stored code the
// read matrix does not list answers -1 to every converting read.
TEST(ReadMatrix, AliasesReEnterThePublicInterfaceAndUnlistedCodesGiveMinus1) {
    SampleRecord record;
    record.Put(0, 2.5);
    record.Put(8, static_cast<const char*>("real"));
    record.Put(16, static_cast<const char*>("alias"));
    // "cycle a" reads the name at offset 24 and "cycle b" the one at 32, so each leads to the
    // other.
    record.Put(24, static_cast<const char*>("cycle b"));
    record.Put(32, static_cast<const char*>("cycle a"));
    // Two keys share this integer under type codes the converting reads do not serve. The stored
    // value is a good one, so the -1 can only come from the code.
    record.Put(40, int32_t{7});
    const std::vector<KeyTableRow> table = {
        {"real", ValueType::kReal, 0, 0, 0, -1},
        {"alias", ValueType::kAlias, 0, 0, 8, -1},
        {"link", ValueType::kAlias, 0, 0, 16, -1},
        {"cycle a", ValueType::kAlias, 0, 0, 24, -1},
        {"cycle b", ValueType::kAlias, 0, 0, 32, -1},
        {"opaque", ValueType::kNone, 0, 0, 40, -1},
        {"seventy", 70, 0, 0, 40, -1},
    };
    auto* structure = Fill(new NotingStructure, record, table, {});
    double real = 0;
    EXPECT_EQ(structure->GetReal("link", &real), 0);
    EXPECT_EQ(real, 2.5);
    // Two links and the value itself: "link" names "alias", "alias" names "real", and only the
    // third request finds a number.
    EXPECT_EQ(structure->reads, (std::vector<std::string>{"link", "alias", "real"}));

    structure->reads.clear();
    real = -4;
    EXPECT_EQ(structure->GetReal("cycle a", &real), kNotConvertible);
    EXPECT_EQ(real, -4);
    // The requests alternate between the two keys. After 16 links the chain is not followed
    // further, and the answer is the 130 that an alias gives when read directly as a real, with
    // the output untouched.
    EXPECT_EQ(structure->reads.size(), 17u) << "the request and 16 links";
    int32_t integer = 0;
    EXPECT_EQ(structure->GetInteger("cycle b", &integer), kNotConvertible);

    // A key that exists with an unlisted code answers as a missing one does, for each target and
    // for the index and nested structure as well.
    for (const char* key : {"opaque", "seventy", "missing"}) {
        for (Target target : {Target::kBoolean, Target::kInteger, Target::kReal, Target::kGuid, Target::kName,
                              Target::kText, Target::kWText})
            EXPECT_EQ(Read(structure, key, target).code, -1) << key << " " << static_cast<int>(target);
        EXPECT_EQ(structure->GetOpaque(key, &integer), -1) << key;
        Held<ReadOnlyStructure> nested;
        EXPECT_EQ(structure->GetStructure(key, nested.out()), -1) << key;
    }
    // The structure was created with new and sits in a raw pointer, so its reference is given back
    // here by hand.
    static_cast<Lumaret::ReferenceCount*>(structure)->Release();
}

// A structure that notes every key whose alias a request consults through the public interface.
class AliasNoting : public UniversalKeyStructure {
public:
    int32_t GetAlias(const char* key, const char** out) override {
        consulted.emplace_back(key);
        return UniversalKeyStructure::GetAlias(key, out);
    }
    std::vector<std::string> consulted;
};

// A list value that only counts.
class PlainList : public Lumaret::ReadOnlyList {
public:
    int32_t AddRef() override { return ++count_; }
    // Answers true while references remain. It never deletes, since the test keeps the list on the
    // stack.
    bool Release() override { return --count_ > 0; }
    int32_t GetReferenceCount() override { return count_; }
    Lumaret::ReadOnlyDataIterator* CreateIterator() override { return nullptr; }
    // No cell of the matrix looks into the list, so its content getters give fixed answers.
    int32_t GetAt(uint32_t, Lumaret::Access::Read::ReadOnlyAccessor**) override { return -30; }
    int32_t GetCount() override { return 0; }

private:
    int32_t count_ = 1;
};

// The read matrix walked cell by cell: for a value of each stored row (texts that are no number and
// no truth word, an enumeration without current element, so that every convertible cell that can
// fail does), whether the request consults the key's alias. Columns: boolean, integer, real,
// identifier, name, index, text, wide text, structure, list, enumeration.
TEST(ReadMatrix, EachCellConvertsRefusesOrFallsBackOnTheAliasAsTheMatrixSays) {
    SampleRecord record, inner;
    inner.Put(0, 1.5);
    Held<ReadOnlyStructure> defaulted(MakeStructure(inner, {{"Default", ValueType::kReal, 0, 0}}));
    FixedEnumeration unset(120);
    PlainList list;
    record.Put(0, true);
    record.Put(4, int32_t{3});
    record.Put(8, 2.5);
    record.Put(16, Lumaret::Guid{7, 0, 0, {}});
    // "zz" is neither a number nor a truth word, so the reads as boolean, integer and real fail
    // and have to turn to the alias. The length 3 includes the terminator.
    std::memcpy(record.bytes + 32, "zz", 3);
    const char16_t wide[] = u"zz";
    std::memcpy(record.bytes + 40, wide, sizeof wide);
    record.Put(48, defaulted.get());
    record.Put(56, static_cast<Lumaret::ReadOnlyList*>(&list));
    record.Put(64, static_cast<Lumaret::ReadOnlyEnumeration*>(&unset));
    record.Put(72, static_cast<const char*>("real"));
    // The text length counts characters, not bytes: 8 narrow ones fill offsets 32 to 39 and 4 wide
    // ones fill 40 to 47, just short of the structure pointer at 48.
    const std::vector<KeyTableRow> table = {
        {"boolean", ValueType::kBoolean, 0, 0, 0, -1},
        {"trigger", ValueType::kTrigger, 0, 0, 200, -1}, // no functions: enabled
        {"integer", ValueType::kInteger, 0, 0, 4, -1},
        {"real", ValueType::kReal, 0, 0, 8, -1},
        {"guid", ValueType::kGuid, 0, 0, 16, -1},
        {"text", ValueType::kString, 8, 0, 32, -1},
        {"wide", ValueType::kWString, 4, 0, 40, -1},
        {"structure", ValueType::kStructureReference, 0, 0, 48, -1},
        {"list", ValueType::kListReadOnly, 0, 0, 56, -1},
        {"enumeration", ValueType::kEnumerationReadOnly, 0, 0, 64, -1},
        {"alias", ValueType::kAlias, 0, 0, 72, -1},
    };
    // "flag" is passed as a flag and has no table row, so its line in the matrix covers a key
    // without a stored value.
    auto* structure = Fill(new AliasNoting, record, table, {"flag"});
    struct Row {
        const char* key;
        const char* consults; // per column: 1 when the alias is consulted
    };
    // Read a line by column: "boolean" has 0 for boolean, integer, real and both texts, which
    // convert directly, and 1 for identifier, index, structure, list and enumeration, which it
    // cannot give. The name column is 0 in every line, since a name request is itself the alias
    // read. "alias" has 0 for both texts because they give the name.
    const Row rows[] = {
        {"boolean", "00010100111"},     {"trigger", "00010100111"},   {"integer", "00010100111"},
        {"real", "00010100111"},        {"guid", "11100111111"},      {"text", "11110100111"},
        {"wide", "11110100111"},        {"structure", "00010100011"}, {"list", "11110111101"},
        {"enumeration", "11110111110"}, {"flag", "01110111111"},      {"alias", "11110100111"},
    };
    for (const Row& row : rows) {
        const auto consulted = [&](int column) {
            // Cleared before each request, so the notes belong to one cell only.
            structure->consulted.clear();
            bool boolean = false;
            int32_t integer = 0;
            double real = 0;
            Lumaret::Guid guid{};
            const char* name = nullptr;
            char text[64];
            char16_t wtext[64];
            // Holders for the three reference outputs: whatever a successful request hands out is
            // given back when the lambda returns, and the count checked at the end depends on it.
            Held<ReadOnlyStructure> nested;
            Held<Lumaret::ReadOnlyList> listed;
            Held<Lumaret::ReadOnlyEnumeration> enumerated;
            // The answer codes are ignored on purpose; only whether the alias was asked for
            // matters here.
            switch (column) {
            case 0:
                structure->GetBoolean(row.key, &boolean);
                break;
            case 1:
                structure->GetInteger(row.key, &integer);
                break;
            case 2:
                structure->GetReal(row.key, &real);
                break;
            case 3:
                structure->GetIdentifier(row.key, &guid);
                break;
            case 4:
                // The cast selects the interface that declares the getter. The call is virtual, so
                // it still arrives in the noting override and leaves one entry of its own.
                static_cast<Lumaret::KeyAccess::Read::BasicTypes*>(structure)->GetAlias(row.key, &name);
                break;
            case 5:
                structure->GetOpaque(row.key, &integer);
                break;
            case 6:
                static_cast<Lumaret::KeyAccess::Read::String*>(structure)->Get(row.key, text, 64);
                break;
            case 7:
                static_cast<Lumaret::KeyAccess::Read::WString*>(structure)->Get(row.key, wtext, 64);
                break;
            case 8:
                structure->GetStructure(row.key, nested.out());
                break;
            case 9:
                structure->GetList(row.key, listed.out());
                break;
            default:
                structure->GetEnumeration(row.key, enumerated.out());
                break;
            }
            // The request's own GetAlias (column 4) is no consultation.
            const auto& seen = structure->consulted;
            const size_t own = column == 4 ? 1 : 0;
            // The size is tested before the entry is read, so a request without any notes gives
            // false. Comparing the key ensures that the alias asked for was this row's own and not
            // that of a key reached later.
            return seen.size() > own && seen[own] == row.key;
        };
        std::string walked;
        for (int column = 0; column < 11; ++column) walked.push_back(consulted(column) ? '1' : '0');
        // The whole line is compared at once, so a failure shows which columns differ for this
        // key.
        EXPECT_EQ(walked, row.consults) << row.key;
    }
    // All rows have been walked by now, so a count other than the initial 1 would mean that some
    // request kept or dropped a reference.
    EXPECT_EQ(unset.count_, 1);
    static_cast<Lumaret::ReferenceCount*>(structure)->Release();
}

TEST(TextEqualsNoCase, SameLengthAndLetters) {
    using Lumaret::Implementation::TextEqualsNoCase;
    struct Row {
        const char* word;
        const char* text;
        bool equal;
    };
    // "tru" and "trueX" make sure that neither a shorter text nor a longer one passes as a match.
    // The accented sample is three bytes long against two letters, and two empty texts are equal.
    for (const Row& row : {Row{"true", "TRUE", true}, Row{"true", "TrUe", true}, Row{"true", "tru", false},
                           Row{"true", "trueX", false}, Row{"#t", "#T", true}, Row{"on", "\xC3\xB6n", false},
                           Row{"", "", true}}) {
        EXPECT_EQ(TextEqualsNoCase(row.word, row.text), row.equal) << row.text;
        std::u16string wide;
        // Each byte is widened through unsigned char, so 0xC3 becomes 0x00C3. Where plain char is
        // signed, a direct conversion would give 0xFFC3.
        for (const char* c = row.text; *c; ++c) wide.push_back(char16_t(static_cast<unsigned char>(*c)));
        EXPECT_EQ(TextEqualsNoCase(row.word, wide.c_str()), row.equal) << row.text;
    }
    // The cast picks the overload, as a bare null pointer would fit both widths. A missing text
    // equals no word, and it must be caught before any character is read.
    EXPECT_FALSE(TextEqualsNoCase("true", static_cast<const char*>(nullptr)));
    EXPECT_FALSE(TextEqualsNoCase("true", static_cast<const char16_t*>(nullptr)));
}

} // namespace
