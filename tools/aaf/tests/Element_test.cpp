// Tests of the element handlers' base: AUID equality, trace lines, the handler's log, parse errors
// at the locator's position, holder misuse and the pool that keeps handlers.
#include "tools/aaf/Element.h"

#include "tools/aaf/tests/AafTestSupport.h"

#include <gtest/gtest.h>

#include <xercesc/sax/SAXParseException.hpp>

#include <sstream>
#include <string>

namespace element_tests {

using aaf_test::FakeLocator;

// A handler whose four calls write the trace lines the instance-data handlers write.
class Traced : public aafElement {
public:
    using aafElement::aafElement;
    void begin(aafElementFrame& own) override { trace(own, "aafObjectElement", ")::begin "); }
    void parse(aafElementFrame& own, int32_t, const std::u16string& text) override {
        // raise throws, so a refused text leaves no trace line.
        if (text == u"bad") raise(u"Erroneous Member");
        trace(own, "aafListElement", ")::parse");
    }
    // The argument here is the child's frame, so the handler's own comes from its frame member;
    // the other three calls are given their own.
    void newitem(aafElementFrame& child) override { traceNewItem(*frame, "aafUnitPropertyElement", child); }
    void end(aafElementFrame& own) override { trace(own, "aafObjectElement", ")::end "); }
};

aafHolder<aaf::IAAFFile> NewFile() {
    aaf::ProductIdentification id;
    aafHolder<aaf::IAAFFile> file;
    aafCheck(aaf::AAFFileOpenNewModify(u"e.aaf", 0, &id, file.out()));
    return file;
}

TEST(AafElement, AuidsAreEqualOnlyWhenAllFourFieldsAre) {
    const aaf::AUID base = {0x06010107, 0x1300, 0x0000, {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x02}};
    EXPECT_TRUE(aafAuidEqual(base, base));
    // Fields 0 to 2 are the three numbers and 3 to 10 the eight bytes of data4, so field 10
    // changes data4[7]. Each round flips a single bit, which a comparison of some fields or of
    // part of one would miss.
    for (int field = 0; field < 11; ++field) {
        aaf::AUID other = base;
        if (field == 0) other.data1 ^= 0x80000000u;
        if (field == 1) other.data2 ^= 1;
        if (field == 2) other.data3 ^= 0x100;
        if (field >= 3) other.data4[field - 3] ^= 0x40;
        EXPECT_FALSE(aafAuidEqual(base, other)) << field;
    }
}

TEST(AafElement, TraceLinesUseTheHandlersOwnDepthAndTheLogOfTheSaxHandler) {
    std::ostringstream log;
    // Set on the stream before the handler exists: 255 written through handler.log comes out as
    // "ff", so the handler writes to this very stream with its formatting and not to a copy.
    log << std::hex;
    FakeLocator locator;
    aafElementFrame parent;
    parent.depth = 2;
    parent.name = aafName(u"Frame Rate");
    aafElementFrame child;
    child.depth = 3;
    child.parent = &parent;
    child.name = aafName(u"a<b");
    Traced handler(&parent, &locator, NewFile(), &log);
    handler.log << 255;
    handler.begin(parent);
    handler.newitem(child);
    handler.parse(parent, 1, u"");
    handler.end(parent);
    // All four lines have the indent of the parent's depth 2, also the newitem line, whose child
    // is at depth 3. Names are escaped for XML, so a<b appears as a&lt;b.
    EXPECT_EQ(log.str(), "ff\n      aafObjectElement(Frame_Rate)::begin "
                         "\n      aafUnitPropertyElement(Frame_Rate)::newitem(a&lt;b)"
                         "\n      aafListElement(Frame_Rate)::parse"
                         "\n      aafObjectElement(Frame_Rate)::end ");
    // Tracing alone makes nothing: object, value and class are still empty.
    EXPECT_EQ(handler.object(), nullptr);
    EXPECT_FALSE(handler.value);
    EXPECT_FALSE(handler.definedClass);
}

TEST(AafElement, ParseErrorsCarryTheMessageAndTheLocatorsPosition) {
    std::ostringstream log;
    FakeLocator locator;
    aafElementFrame frame;
    Traced handler(&frame, &locator, NewFile(), &log);
    try {
        handler.parse(frame, 1, u"bad");
        FAIL() << "no parse error";
    } catch (const xercesc::SAXParseException& error) {
        EXPECT_EQ(std::u16string(error.getMessage()), u"Erroneous Member");
        EXPECT_EQ(error.getLineNumber(), 12u);
        EXPECT_EQ(error.getColumnNumber(), 34u);
        EXPECT_EQ(std::u16string(error.getSystemId()), u"in.xml");
    }
    EXPECT_EQ(log.str(), "");
}

TEST(AafElement, HoldersRefuseEmptyUseAndNullPointersAndStatusesAreThrown) {
    aafHolder<aaf::IAAFFile> empty;
    try {
        // Using -> on an empty holder throws before any call is made, so dictionary is never
        // filled.
        aafHolder<aaf::IAAFDictionary> dictionary;
        (void)empty->GetDictionary(dictionary.out());
        FAIL();
    } catch (const aafHolderError& error) {
        EXPECT_STREQ(error.what(), "_rep");
    }
    try {
        // A null pointer is refused at once rather than kept as an empty holder; the error's text
        // tells the two misuses apart.
        empty.attach(nullptr);
        FAIL();
    } catch (const aafHolderError& error) {
        EXPECT_STREQ(error.what(), "pObj");
    }
    aafHolder<aaf::IAAFFile> file = NewFile();
    aafHolder<aaf::IAAFDictionary> dictionary;
    aafCheck(file->GetDictionary(dictionary.out()));
    aafHolder<aaf::IAAFClassDef> missing;
    try {
        aafCheck(dictionary->LookupClassDef(aaf::AUID{}, missing.out()));
        // aafCheck throws the bare int32_t status, not an exception class, so a handler for
        // std::exception would not catch it.
        FAIL();
    } catch (int32_t status) {
        EXPECT_EQ(status, aaf::kENotFound);
    }
    // kSFalse is not zero but still a success; a check against kSOk alone would throw here.
    EXPECT_NO_THROW(aafCheck(com::kSFalse));
}

TEST(AafElement, ThePoolKeepsEveryHandlerItMade) {
    std::ostringstream log;
    FakeLocator locator;
    aafElementFrame frame;
    aafElementPool pool;
    aafHolder<aaf::IAAFFile> file = NewFile();
    Traced* first = pool.make<Traced>(&frame, &locator, file, &log);
    // Made for the same frame as the first: the pool adds a handler and does not replace the
    // earlier one, whose pointer is still used below.
    Traced* second = pool.make<Traced>(&frame, &locator, file, &log);
    EXPECT_NE(first, second);
    EXPECT_EQ(pool.size(), 2u);
    EXPECT_EQ(first->file.get(), file.get());
}

} // namespace element_tests
