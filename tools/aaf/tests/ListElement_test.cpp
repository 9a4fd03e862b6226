// Tests of the list handler: counting and storing the numbers of a text into integer arrays of the
// stand-in, its trace lines and its errors.
#include "tools/aaf/ListElement.h"

#include "tools/aaf/Identifiers.h"
#include "tools/aaf/tests/AafTestSupport.h"

#include <gtest/gtest.h>

#include <xercesc/sax/SAXParseException.hpp>

#include <memory>
#include <sstream>
#include <vector>

namespace list_tests {

using aaf_test::FakeLocator;

// These ids are made up for the suite and differ only in their last byte. SetUpTestSuite registers
// one array type under each, and Parse looks the type up again by the same id.
constexpr aaf::AUID kShorts = {0x61616161, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
constexpr aaf::AUID kLongPair = {0x61616161, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};
constexpr aaf::AUID kRationals = {0x61616161, 0, 0, {0, 0, 0, 0, 0, 0, 0, 3}};

// The file, the dictionary and the three array types are built once and shared by the suite, while
// gtest makes a fresh fixture object, and so an empty log, for each test. Parse is the way in: it
// builds a frame and a handler for one type, lets the handler parse the text and reads the result
// back as bytes.
class AafList : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        aaf::ProductIdentification id;
        aafCheck(aaf::AAFFileOpenNewModify(u"list.aaf", 0, &id, file_.out()));
        aafCheck(file_->GetDictionary(dictionary_.out()));
        // Array looks its element type up in the dictionary, so the dictionary must be in hand
        // before these calls. A count of 0 makes a variable array, so only kLongPair has a fixed
        // length, of 2 elements.
        Array(kShorts, aafId::type(0x01010600), 0);
        Array(kLongPair, aafId::type(0x01010800), 2);
        Array(kRationals, aafId::kRationalType, 0);
    }
    static void TearDownTestSuite() {
        // The holders are static and would otherwise keep their interfaces until the program's
        // exit. The dictionary came from the file, so it goes first.
        dictionary_.clear();
        file_.clear();
    }
    // A variable array (count 0) or a fixed array of `count` elements, registered.
    static void Array(const aaf::AUID& id, const aaf::AUID& element, uint32_t count) {
        aafHolder<aaf::IAAFTypeDef> elementType;
        aafCheck(dictionary_->LookupTypeDef(element, elementType.out()));
        // Both branches end with the plain IAAFTypeDef interface here, because that is what
        // RegisterTypeDef takes for either kind of array.
        aafHolder<aaf::IAAFTypeDef> made;
        if (count) {
            aafHolder<aaf::IAAFTypeDefFixedArray> fixed;
            aafCheck(dictionary_->CreateMetaInstance(aafId::kFixedArrayTypeClass,
                                                     aaf::kIidIAAFTypeDefFixedArray,
                                                     reinterpret_cast<aaf::IUnknown**>(fixed.out())));
            aafCheck(fixed->Initialize(id, elementType.get(), count, u"Pair"));
            aafQuery(fixed.get(), aaf::kIidIAAFTypeDef, made);
        } else {
            aafHolder<aaf::IAAFTypeDefVariableArray> variable;
            aafCheck(dictionary_->CreateMetaInstance(aafId::kVariableArrayTypeClass,
                                                     aaf::kIidIAAFTypeDefVariableArray,
                                                     reinterpret_cast<aaf::IUnknown**>(variable.out())));
            aafCheck(variable->Initialize(id, elementType.get(), u"Array"));
            aafQuery(variable.get(), aaf::kIidIAAFTypeDef, made);
        }
        aafCheck(dictionary_->RegisterTypeDef(made.get()));
    }
    // The array's bytes after parsing the text.
    std::vector<uint8_t> Parse(const aaf::AUID& type, const char16_t* text) {
        // Frame and handler are members, not locals, because the handler keeps a pointer to the
        // frame and the tests call the handler again after Parse has returned.
        frame_ = std::make_unique<aafElementFrame>();
        frame_->depth = 1;
        frame_->name = aafName(u"Values");
        frame_->qName = u"Values";
        aafCheck(dictionary_->LookupTypeDef(type, frame_->typeDef.out()));
        // The category decides which array interface reads the value back below, and it is also
        // handed to parse.
        aafCheck(frame_->typeDef->GetTypeCategory(&frame_->typeCategory));
        handler_ = std::make_unique<aafListElement>(frame_.get(), &locator_, file_, &log_);
        // Whatever parse throws leaves Parse unchanged, as a status or as a SAXParseException. The
        // refusal tests rely on that.
        handler_->parse(*frame_, frame_->typeCategory, text);
        std::vector<uint8_t> bytes(64);
        // The length is not asked for but found by trial: GetCArray fails while the buffer size
        // does not suit the value, so the first size it accepts is the length in bytes. Three
        // Int16 elements are refused at 0 to 5 and accepted at 6, and an empty array is accepted
        // at 0.
        for (uint32_t size = 0; size <= 64; ++size) {
            aafHolder<aaf::IAAFTypeDefVariableArray> variable;
            aafHolder<aaf::IAAFTypeDefFixedArray> fixed;
            aaf::HRESULT hr = 0;
            if (frame_->typeCategory == aaf::kCategoryVariableArray) {
                aafQuery(frame_->typeDef.get(), aaf::kIidIAAFTypeDefVariableArray, variable);
                hr = variable->GetCArray(handler_->value.get(), bytes.data(), size);
            } else {
                aafQuery(frame_->typeDef.get(), aaf::kIidIAAFTypeDefFixedArray, fixed);
                hr = fixed->GetCArray(handler_->value.get(), bytes.data(), size);
            }
            // An HRESULT is a failure when negative, so zero and above count as success.
            if (hr >= 0) return std::vector<uint8_t>(bytes.begin(), bytes.begin() + size);
        }
        // Reached when no size up to 64 was accepted. No case expects a single 0xEE, so the
        // comparison then fails visibly instead of passing as an empty array.
        return {0xEE};
    }
    static aafHolder<aaf::IAAFFile> file_;
    static aafHolder<aaf::IAAFDictionary> dictionary_;
    FakeLocator locator_;
    std::ostringstream log_;
    std::unique_ptr<aafElementFrame> frame_;
    std::unique_ptr<aafListElement> handler_;
};
aafHolder<aaf::IAAFFile> AafList::file_;
aafHolder<aaf::IAAFDictionary> AafList::dictionary_;

TEST_F(AafList, NumbersUpToTheFirstOtherSeparatorBecomeLittleEndianElements) {
    // A number counts only if blanks, tabs, line ends or the text's end follow it, so "1,2" gives
    // no element while "1 x" keeps the 1. An empty text gives one zero element, not an empty
    // array. A prefix sets the base: 0x10 is 16 and 010 is octal 8. In the Int64 pair 0xffffffff
    // stays the positive 4294967295, with four zero bytes above it, and 8589934592 is 2 times
    // 2^32, so its only set byte is the fifth.
    const struct {
        aaf::AUID type;
        const char16_t* text;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {kShorts, u"1 2 3", {1, 0, 2, 0, 3, 0}},
        {kShorts, u"1,2", {}},
        {kShorts, u"1 x", {1, 0}},
        {kShorts, u"", {0, 0}},
        {kShorts, u"0x10\t010\n  -1", {0x10, 0, 8, 0, 0xFF, 0xFF}},
        {kShorts, u"32767 -32768", {0xFF, 0x7F, 0x00, 0x80}},
        {kLongPair,
         u"-2 0xffffffff",
         {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
        {kLongPair, u"5 2147483647", {5, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}},
        {kLongPair,
         u"8589934592 -3000000000",
         {0, 0, 0, 0, 2, 0, 0, 0, 0x00, 0xA2, 0x2F, 0x4D, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& c : cases) EXPECT_EQ(Parse(c.type, c.text), c.bytes);
    // The count follows the numbers, not the separators: 100,000 leading blanks before a single 1
    // still give 1.
    EXPECT_EQ(aafListCount(std::u16string(100000, u' ') + u"1"), 1u);
}

TEST_F(AafList, TracesItsCallsAndRefusesWhatItCannotBuild) {
    Parse(kShorts, u"1");
    // begin and end run on the handler that Parse left behind, so the log holds all three calls in
    // order. The three blanks before each line come from the frame's depth of 1.
    handler_->begin(*frame_);
    handler_->end(*frame_);
    EXPECT_EQ(log_.str(), "\n   aafListElement(Values)::parse\n   aafListElement(Values)::begin"
                          "\n   aafListElement(Values)::end");
    try {
        // Three numbers for a fixed array of two are refused with a bare status code, not with the
        // SAXParseException of the cases below.
        Parse(kLongPair, u"1 2 3");
        FAIL();
    } catch (int32_t status) {
        EXPECT_EQ(status, aaf::kEWrongType);
    }
    // The first two cases differ in where the type is unsuitable: an array whose elements are
    // records has no list format, and a record that is no array is no list type at all. The range
    // cases sit just outside or well past the limits: -32769 is one below Int16,
    // 9223372036854775808 is one above Int64, and 70000 cut to 16 bits would have been stored as
    // 4464. The message counts the numbers of the list from 1.
    const struct {
        aaf::AUID type;
        const char16_t* text;
        const char16_t* message;
    } refused[] = {
        {kRationals, u"1", u"Internal Error: UNIMPLEMENTED List format"},
        {aafId::kRationalType, u"1", u"Internal Error: UNIMPLEMENTED List type"},
        // A number the element type cannot hold is refused, never cut to its low bits.
        {kShorts, u"1 2 70000",
         u"Values: 70000 (number 3 of the list) does not fit its type Int16 (-32768 to 32767)"},
        {kShorts, u"-32769",
         u"Values: -32769 (number 1 of the list) does not fit its type Int16 (-32768 to 32767)"},
        {kLongPair, u"1 9223372036854775808",
         u"Values: 9223372036854775808 (number 2 of the list) does not fit its type Int64 "
         u"(-9223372036854775808 to "
         u"9223372036854775807)"},
    };
    for (const auto& c : refused) {
        try {
            Parse(c.type, c.text);
            // FAIL returns from the test function, so a text that is wrongly accepted also ends
            // the run over the remaining cases.
            FAIL();
        } catch (const xercesc::SAXParseException& error) {
            EXPECT_EQ(std::u16string(error.getMessage()), c.message);
        }
    }
}

} // namespace list_tests
