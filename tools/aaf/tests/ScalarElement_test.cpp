// Tests of the scalar handler over the AAF stand-in's types: each category's text form read back as
// the value's bytes, weak references by name with their forward-reference comments, renames and the
// errors raised.
#include "tools/aaf/ScalarElement.h"

#include "tools/aaf/tests/AafTestSupport.h"

#include <gtest/gtest.h>

#include <xercesc/sax/SAXParseException.hpp>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace scalar_tests {

using aaf_test::FakeLocator;

// Drives aafScalarElement with short texts and reads the resulting values back as raw bytes. The
// fixture opens one file and takes its dictionary once for the suite, so a definition registered
// by one test stays there for those that run later. Parse looks a type up in that dictionary,
// builds a frame and a handler around it and runs the handler; BytesOf then asks the value for its
// own type and unpacks it, so expectations don't depend on what the handler left in the frame.
// Refusals reach the tests as exceptions, either a SAXParseException carrying the locator's line
// or a bare int32_t status, and forward references show up in log_.
constexpr aaf::AUID TypeId(uint32_t data1) {
    return {data1, 0, 0, {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x04, 0x01, 0x01}};
}
constexpr aaf::AUID kUInt8 = TypeId(0x01010100);
constexpr aaf::AUID kUInt16 = TypeId(0x01010200);
constexpr aaf::AUID kUInt32 = TypeId(0x01010300);
constexpr aaf::AUID kUInt64 = TypeId(0x01010400);
constexpr aaf::AUID kInt8 = TypeId(0x01010500);
constexpr aaf::AUID kInt32 = TypeId(0x01010700);
constexpr aaf::AUID kInt64 = TypeId(0x01010800);
constexpr aaf::AUID kLength = TypeId(0x01012002);
constexpr aaf::AUID kCharacter = TypeId(0x01100100);
constexpr aaf::AUID kAuid = TypeId(0x01030100);
constexpr aaf::AUID kMobId = TypeId(0x01030200);
constexpr aaf::AUID kRational = TypeId(0x03010100);
constexpr aaf::AUID kTimeStamp = TypeId(0x03010700);
constexpr aaf::AUID kFrameLayout = aaf::kTestFrameLayout;
constexpr aaf::AUID kString = TypeId(0x01100200);
constexpr aaf::AUID kFade = aaf::kTestFade;
constexpr aaf::AUID kUsage = aaf::kTestUsage;
constexpr aaf::AUID kPosition = TypeId(0x01012001);
constexpr aaf::AUID kClassReference = TypeId(0x05010100);
constexpr aaf::AUID kTypeReference = TypeId(0x05010900);
constexpr aaf::AUID kDataReference = TypeId(0x05010300);
constexpr aaf::AUID kCodecReference = TypeId(0x05010B00);
constexpr aaf::AUID kMetaDictionaryReference = aaf::kTestMetaDictionaryReference;
// Serves twice in the weak reference test: as the class to instantiate when a new class definition
// is made, and as the target expected when a class name is unknown.
constexpr aaf::AUID kClassDefinition = {
    0x0D010101, 0x0201, 0, {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x06, 0x01, 0x01}};

// One file for the suite; each case parses into a fresh frame and handler.
class AafScalar : public ::testing::Test {
protected:
    // The order matters: the dictionary comes out of the open file, and the test types must be in
    // it before Parse can look them up by identifier.
    static void SetUpTestSuite() {
        aaf::ProductIdentification id;
        aafCheck(aaf::AAFFileOpenNewModify(u"scalar.aaf", 0, &id, file_.out()));
        aafCheck(file_->GetDictionary(dictionary_.out()));
        aafCheck(aaf::AddTestTypesForTesting(dictionary_.get()));
    }
    // Lets go of the dictionary before the file it came from. Both holders are static, so without
    // this they would keep their objects until static destruction after main.
    static void TearDownTestSuite() {
        dictionary_.clear();
        file_.clear();
    }
    // Parses text as a value of the type, resolving a rename as the recogniser does.
    aafScalarElement& Parse(const aaf::AUID& typeId, const char16_t* text) {
        frame_ = std::make_unique<aafElementFrame>();
        frame_->depth = 4;
        frame_->qName = u"Value";
        aafCheck(dictionary_->LookupTypeDef(typeId, frame_->typeDef.out()));
        aafCheck(frame_->typeDef->GetTypeCategory(&frame_->typeCategory));
        // A rename is split in two: renameTypeDef keeps the rename and typeDef becomes its base
        // type. The query must come before GetBaseType, which overwrites typeDef. For kPosition
        // the category goes from rename to integer, so the handler gets a category it can read
        // text for, and the value can still be wrapped in the rename afterwards. One level is
        // unwrapped.
        if (frame_->typeCategory == aaf::kCategoryRename) {
            aafQuery(frame_->typeDef.get(), aaf::kIidIAAFTypeDefRename, frame_->renameTypeDef);
            aafCheck(frame_->renameTypeDef->GetBaseType(frame_->typeDef.out()));
            aafCheck(frame_->typeDef->GetTypeCategory(&frame_->typeCategory));
        }
        handler_ = std::make_unique<aafScalarElement>(frame_.get(), &locator_, file_, &log_);
        handler_->parse(*frame_, frame_->typeCategory, text);
        return *handler_;
    }
    // The value's bytes through its own type's interface.
    std::vector<uint8_t> BytesOf(aaf::IAAFPropertyValue* value) {
        aafHolder<aaf::IAAFTypeDef> type;
        aafCheck(value->GetType(type.out()));
        int32_t category = 0;
        aafCheck(type->GetTypeCategory(&category));
        std::vector<uint8_t> bytes;
        // Takes off one rename and starts again with the base value, so a rename of a rename would
        // be followed down to a type that has bytes.
        if (category == aaf::kCategoryRename) {
            aafHolder<aaf::IAAFTypeDefRename> rename;
            aafQuery(type.get(), aaf::kIidIAAFTypeDefRename, rename);
            aafHolder<aaf::IAAFPropertyValue> base;
            aafCheck(rename->GetBaseValue(value, base.out()));
            return BytesOf(base.get());
        }
        if (category == aaf::kCategoryInt) {
            aafHolder<aaf::IAAFTypeDefInt> integer;
            aafQuery(type.get(), aaf::kIidIAAFTypeDefInt, integer);
            uint32_t size = 0;
            aafCheck(integer->GetSize(&size));
            bytes.resize(size);
            aafCheck(integer->GetInteger(value, bytes.data(), size));
        } else if (category == aaf::kCategoryRecord) {
            aafHolder<aaf::IAAFTypeDefRecord> record;
            aafQuery(type.get(), aaf::kIidIAAFTypeDefRecord, record);
            // The record's size isn't asked for but tried: 8 bytes suit a rational or a time
            // stamp, 16 an AUID and 32 a mob identifier. This relies on GetStruct answering a
            // negative status for a wrong size.
            for (uint32_t size : {8u, 16u, 32u}) {
                bytes.resize(size);
                if (record->GetStruct(value, bytes.data(), size) >= 0) return bytes;
            }
            // No size was accepted, so the 32 bytes left from the last try are dropped and the
            // result is empty.
            bytes.clear();
        } else if (category == aaf::kCategoryEnum) {
            aafHolder<aaf::IAAFTypeDefEnum> enumeration;
            aafQuery(type.get(), aaf::kIidIAAFTypeDefEnum, enumeration);
            int64_t integer = 0;
            aafCheck(enumeration->GetIntegerValue(value, &integer));
            // Low byte first, through uint64_t so that the shift of a negative number is well
            // defined: -2 gives 0xFE followed by seven 0xFF.
            for (int i = 0; i < 8; ++i) bytes.push_back(uint8_t(uint64_t(integer) >> (8 * i)));
        } else if (category == aaf::kCategoryString) {
            aafHolder<aaf::IAAFTypeDefString> string;
            aafQuery(type.get(), aaf::kIidIAAFTypeDefString, string);
            uint32_t count = 0;
            aafCheck(string->GetCount(value, &count));
            bytes.resize(count * 2);
            // An empty string leaves bytes empty, and its data() may be null, so no elements are
            // asked for.
            if (count) aafCheck(string->GetElements(value, bytes.data(), count * 2));
        }
        return bytes;
    }
    static aafHolder<aaf::IAAFFile> file_;
    static aafHolder<aaf::IAAFDictionary> dictionary_;
    FakeLocator locator_;
    // Receives the forward-reference comments. GoogleTest makes a new fixture object for each
    // test, so it starts empty, but within a test it gathers text across Parse calls.
    std::ostringstream log_;
    std::unique_ptr<aafElementFrame> frame_;
    std::unique_ptr<aafScalarElement> handler_;
};
aafHolder<aaf::IAAFFile> AafScalar::file_;
aafHolder<aaf::IAAFDictionary> AafScalar::dictionary_;

TEST_F(AafScalar, TextBecomesTheBytesOfEachCategorysValue) {
    // The first three fields of {06010107-1300-0000-...} are packed low byte first, the last eight
    // bytes in the order written.
    const std::vector<uint8_t> identification = {0x07, 0x01, 0x01, 0x06, 0x00, 0x13, 0x00, 0x00,
                                                 0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x02};
    // A mob identifier is 32 bytes: 12 of label, here zero, four single bytes of which the first
    // is the text's hexadecimal d, and the 16 of the material's AUID.
    std::vector<uint8_t> mob(12, 0);
    mob.insert(mob.end(), {0x0D, 0, 0, 0});
    mob.insert(mob.end(), identification.begin(), identification.end());
    // The number's prefix sets its base: 070000 is octal, 7 * 4096 = 0x7000, stored as 00 70.
    // Empty integer text gives 0. The bracketed AUID starts with the last eight bytes, so its
    // final groups 06010107 and 13000000 fill the first three fields; cut short, it gives nil and
    // no error. Month names are case-sensitive: "may" leaves month 0 while the day, year and time
    // are still read. The year 2003 is 0x07D3, stored as D3 07.
    const struct {
        aaf::AUID type;
        const char16_t* text;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {kUInt8, u"0x7f", {0x7F}},
        {kUInt16, u"070000", {0x00, 0x70}},
        {kInt64, u"-1", std::vector<uint8_t>(8, 0xFF)},
        {kUInt8, u"", {0}},
        {kAuid, u"{06010107-1300-0000-060e-2b3401010102}", identification},
        {kAuid, u"[060e2b34.0101.0102.06010107.13000000]", identification},
        {kAuid, u"[060e2b34.0101", std::vector<uint8_t>(16, 0)},
        {kMobId, u"[0.0.0.0],d,0,0,0,{06010107-1300-0000-060e-2b3401010102}", mob},
        {kRational, u" 5 , 0x10 ", {5, 0, 0, 0, 16, 0, 0, 0}},
        {kTimeStamp, u"May 2, 2003 19:04:25.00", {0xD3, 0x07, 5, 2, 19, 4, 25, 0}},
        {kTimeStamp, u"may 2, 2003 19:04:25.00", {0xD3, 0x07, 0, 2, 19, 4, 25, 0}},
        {kFade, u"Linear Power", {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {kString, u"a b", {'a', 0, ' ', 0, 'b', 0}},
        {kString, u"", {}},
        {kPosition, u"-2", {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        aafScalarElement& handler = Parse(c.type, c.text);
        // Stops the test on a missing value, since BytesOf calls through the pointer without
        // checking it.
        ASSERT_TRUE(handler.value);
        EXPECT_EQ(BytesOf(handler.value.get()), c.bytes);
    }
    // Looks at the whole loop's output: not one of these cases may write a forward-reference
    // comment.
    EXPECT_EQ(log_.str(), "");
}

// The lowest size bytes of bits, low byte first: Le(0x7FFFFFFF, 4) is FF FF FF 7F. Negative
// numbers are passed as their two's complement in uint64_t. A size above 8 would shift by 64 or
// more, which is undefined.
std::vector<uint8_t> Le(uint64_t bits, size_t size) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < size; ++i) bytes.push_back(uint8_t(bits >> (8 * i)));
    return bytes;
}

// Each integer type keeps the whole number, up to its limits, and refuses one past them (or a
// negative one for an unsigned type) naming the element, the number and the type with its range.
TEST_F(AafScalar, IntegersKeepTheirWholeValueOrAreRefusedNamingElementAndType) {
    // The numbers around 2^32 catch a reader that drops the upper half: 4294967297 is 2^32 + 1 and
    // would turn into 1 in a UInt32, and 4294967296 into 0 in an Int64.
    const struct {
        aaf::AUID type;
        const char16_t* text;
        std::vector<uint8_t> bytes; // empty: refused
        // Null where the number is accepted, as it isn't read there. For a rename the text gives
        // the rename's name and puts the base type before the range, as in LengthType (Int64,
        // ...).
        const char16_t* type_;      // the type and range the refusal names
    } cases[] = {
        {kUInt8, u"255", {0xFF}, nullptr},
        {kUInt8, u"300", {}, u"UInt8 (0 to 255)"},
        {kUInt8, u"-1", {}, u"UInt8 (0 to 255)"},
        {kInt8, u"-128", {0x80}, nullptr},
        {kInt8, u"128", {}, u"Int8 (-128 to 127)"},
        {kUInt32, u"4294967295", Le(0xFFFFFFFFu, 4), nullptr},
        {kUInt32, u"4294967297", {}, u"UInt32 (0 to 4294967295)"},
        {kInt32, u"2147483647", Le(0x7FFFFFFF, 4), nullptr},
        {kInt32, u"2147483648", {}, u"Int32 (-2147483648 to 2147483647)"},
        {kInt32, u"-2147483649", {}, u"Int32 (-2147483648 to 2147483647)"},
        {kInt64, u"2147483648", Le(uint64_t(1) << 31, 8), nullptr},
        {kInt64, u"4294967296", Le(uint64_t(1) << 32, 8), nullptr},
        {kInt64, u"0x200000000", Le(uint64_t(1) << 33, 8), nullptr},
        {kInt64, u"-3000000000", Le(uint64_t(-3000000000LL), 8), nullptr},
        {kInt64, u"2246400000", Le(2246400000u, 8), nullptr},
        {kInt64, u"9223372036854775807", Le(INT64_MAX, 8), nullptr},
        {kInt64, u"-9223372036854775808", Le(uint64_t(INT64_MIN), 8), nullptr},
        {kInt64, u"9223372036854775808", {}, u"Int64 (-9223372036854775808 to 9223372036854775807)"},
        {kUInt64, u"18446744073709551615", Le(UINT64_MAX, 8), nullptr},
        {kUInt64, u"18446744073709551616", {}, u"UInt64 (0 to 18446744073709551615)"},
        {kPosition, u"-3000000000", Le(uint64_t(-3000000000LL), 8), nullptr},
        {kLength, u"8589934592", Le(uint64_t(1) << 33, 8), nullptr},
        {kLength,
         u"99999999999999999999",
         {},
         u"LengthType (Int64, -9223372036854775808 to 9223372036854775807)"},
    };
    for (const auto& c : cases) {
        const std::u16string text = c.text;
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        // Empty can stand for a refusal because an integer has at least one byte.
        if (!c.bytes.empty()) {
            aafScalarElement& handler = Parse(c.type, c.text);
            ASSERT_TRUE(handler.value);
            EXPECT_EQ(BytesOf(handler.value.get()), c.bytes);
            continue;
        }
        try {
            Parse(c.type, c.text);
            // Records the failure and lets the loop go on, so the remaining numbers are still
            // tried.
            ADD_FAILURE() << "not refused";
        } catch (const xercesc::SAXParseException& error) {
            // "Value" is the qName that Parse puts in the frame, and the number is repeated as it
            // was written in the text.
            EXPECT_EQ(std::u16string(error.getMessage()),
                      u"Value: " + text + u" does not fit its type " + c.type_ + u"");
            // The line comes from the locator given to the handler, as the text itself has no
            // position.
            EXPECT_EQ(error.getLineNumber(), 12u);
        }
    }
}

// A rational or a time stamp whose numbers do not fit their fields, or an edit rate over 0, is
// refused with the element's name.
TEST_F(AafScalar, RecordsWhoseNumbersDoNotFitAreRefusedWithTheElement) {
    // A denominator of 0 or -1 fits 32 bits, so the range check alone would let it through; it has
    // a message of its own. The numerator 4294967297 would become 1 if it were cut to 32 bits.
    const struct {
        aaf::AUID type;
        const char16_t* text;
        const char16_t* message;
    } cases[] = {
        {kRational, u"25, 0", u"Value: the denominator 0 is not above 0"},
        {kRational, u"25, -1", u"Value: the denominator -1 is not above 0"},
        {kRational, u"4294967297, 1",
         u"Value: the numerator 4294967297 does not fit a signed 32-bit integer (-2147483648 to 2147483647)"},
        {kTimeStamp, u"May 300, 2003 19:04:25.00",
         u"Value: the day 300 does not fit an unsigned 8-bit integer (0 to 255)"},
    };
    for (const auto& c : cases) {
        try {
            Parse(c.type, c.text);
            // Shows the first 12 characters of the message, so a message added to the table must
            // be at least that long.
            ADD_FAILURE() << std::string(c.message, c.message + 12);
        } catch (const xercesc::SAXParseException& error) {
            EXPECT_EQ(std::u16string(error.getMessage()), c.message);
        }
    }
}

TEST_F(AafScalar, ARenameWrapsTheValueOfItsBaseType) {
    aafScalarElement& handler = Parse(kPosition, u"7");
    aafHolder<aaf::IAAFTypeDef> type;
    // Parse has left the base type in frame_->typeDef, so the value's own type is asked. Had the
    // handler returned the base value unwrapped, this would give the integer type's identifier
    // instead of kPosition.
    aafCheck(handler.value->GetType(type.out()));
    aafHolder<aaf::IAAFMetaDefinition> meta;
    aafQuery(type.get(), aaf::kIidIAAFMetaDefinition, meta);
    aaf::AUID id;
    aafCheck(meta->GetAUID(&id));
    EXPECT_EQ(id, kPosition);
}

TEST_F(AafScalar, ExtendibleEnumeratorsAndUnknownNamesAnswerTheStandInsStatus) {
    // The extendible enumerator is found by its full name, prefix included; the table below drops
    // the prefix and expects a refusal.
    EXPECT_TRUE(Parse(kUsage, u"Usage_SubClip").value);
    const struct {
        aaf::AUID type;
        const char16_t* text;
    } refused[] = {{kFade, u"LinearPower"}, {kFade, u"linear power"}, {kUsage, u"SubClip"}};
    for (const auto& c : refused) {
        try {
            Parse(c.type, c.text);
            FAIL();
        } catch (int32_t status) {
            EXPECT_EQ(status, aaf::kEUnknownEnumerator);
        }
    }
}

TEST_F(AafScalar, UnimplementedFormatsRaiseParseErrorsAtTheLocator) {
    // The two messages tell the cases apart: the character type's category has no text form, while
    // the frame layout is a record, a category that is handled, but not one of the records that
    // can be read.
    const struct {
        aaf::AUID type;
        const char16_t* message;
    } cases[] = {
        {kCharacter, u"Internal Error: UNIMPLEMENTED scalar format"},
        {kFrameLayout, u"Internal Error: unknown scalar Record format"},
    };
    for (const auto& c : cases) {
        try {
            Parse(c.type, u"1");
            FAIL();
        } catch (const xercesc::SAXParseException& error) {
            EXPECT_EQ(std::u16string(error.getMessage()), c.message);
            EXPECT_EQ(error.getLineNumber(), 12u);
        }
    }
    // Built without Parse so that a category of the test's choosing can be passed. frame_ is still
    // the one from the last case, set before its parse threw.
    handler_ = std::make_unique<aafScalarElement>(frame_.get(), &locator_, file_, &log_);
    EXPECT_THROW(handler_->parse(*frame_, aaf::kCategoryStream, u"1"), xercesc::SAXParseException);
}

TEST_F(AafScalar, WeakReferencesFindDefinitionsByNameOrWriteAForwardReference) {
    // A class whose name has a blank.
    aafHolder<aaf::IAAFClassDef> root;
    // The root class is needed as the parent of the class made below.
    aafCheck(dictionary_->LookupClassDef(
        {0x0D010101, 0x0101, 0x0100, {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x06, 0x01, 0x01}}, root.out()));
    aafHolder<aaf::IAAFClassDef> mine;
    // The out parameter is typed IUnknown**, hence the cast. It fits because the interface asked
    // for, IAAFClassDef, is the one the holder is declared for.
    aafCheck(dictionary_->CreateMetaInstance(kClassDefinition, aaf::kIidIAAFClassDef,
                                             reinterpret_cast<aaf::IUnknown**>(mine.out())));
    const aaf::AUID myClass = {0xABCDEF01, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    aafCheck(mine->Initialize(myClass, root.get(), u"My Class", 1));
    aafCheck(dictionary_->RegisterClassDef(mine.get()));

    // A blank and an underscore match, so both spellings find "My Class". An unknown class or type
    // still gives a value, pointing at a placeholder: kClassDefinition for a class, kUInt8 for a
    // type. The log then names the real target, with blanks as underscores and "<" escaped. An
    // unknown data or codec definition gives no value and no comment, and neither does the meta
    // dictionary reference.
    const struct {
        aaf::AUID type;
        const char16_t* text;
        bool made;
        aaf::AUID target;
        const char* log;
    } cases[] = {
        {kClassReference, u"My Class", true, myClass, ""},
        {kClassReference, u"My_Class", true, myClass, ""},
        {kClassReference, u"Their Class", true, kClassDefinition, "<!--FORWARD REFERENCE TO Their_Class-->"},
        {kTypeReference, u"Rational", true, kRational, ""},
        {kTypeReference, u"Odd<Type", true, kUInt8, "<!--FORWARD REFERENCE TO Odd&lt;Type-->"},
        {kDataReference,
         u"Sound",
         true,
         {0x78E1EBE1, 0x6CEF, 0x11D2, {0x80, 0x7D, 0x00, 0x60, 0x08, 0x14, 0x3E, 0x6F}},
         ""},
        {kDataReference, u"Smell", false, {}, ""},
        {kCodecReference, u"None", false, {}, ""},
        {kMetaDictionaryReference, u"Anything", false, {}, ""},
    };
    for (const auto& c : cases) {
        // Parse doesn't empty the log, so without this a case would also see the comments of those
        // before it.
        log_.str("");
        aafScalarElement& handler = Parse(c.type, c.text);
        EXPECT_EQ(log_.str(), c.log);
        ASSERT_EQ(bool(handler.value), c.made);
        if (!c.made) continue;
        aafHolder<aaf::IAAFTypeDefObjectRef> reference;
        // The frame's type is the reference type itself, since these types aren't renames, and it
        // is what unpacks the value into its target.
        aafQuery(frame_->typeDef.get(), aaf::kIidIAAFTypeDefObjectRef, reference);
        // Data definitions give their identifier through IAAFDefObject, class and type definitions
        // through IAAFMetaDefinition. The same flag must choose both the interface requested and
        // the cast below, because target holds the pointer as a plain IUnknown and a mismatch
        // would call through the wrong interface.
        const bool definitionObject = aafAuidEqual(c.type, kDataReference);
        aafHolder<aaf::IUnknown> target;
        aafCheck(reference->GetObject(handler.value.get(),
                                      definitionObject ? aaf::kIidIAAFDefObject : aaf::kIidIAAFMetaDefinition,
                                      target.out()));
        aaf::AUID id;
        if (definitionObject) {
            aafCheck(static_cast<aaf::IAAFDefObject*>(target.get())->GetAUID(&id));
        } else {
            aafCheck(static_cast<aaf::IAAFMetaDefinition*>(target.get())->GetAUID(&id));
        }
        EXPECT_EQ(id, c.target);
    }
}

} // namespace scalar_tests
