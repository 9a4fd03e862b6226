// Tests of the class and property definition handlers, fed as the SAX handler feeds them: each child
// is a scalar element of the meta-model's property, parsed, then handed to its parent's newitem.
#include "tools/aaf/DefinitionElements.h"

#include "tools/aaf/Identifiers.h"
#include "tools/aaf/ScalarElement.h"
#include "tools/aaf/TypeDefinitionElements.h"
#include "tools/aaf/tests/AafTestSupport.h"

#include <gtest/gtest.h>

#include <xercesc/sax/SAXParseException.hpp>

#include <deque>
#include <iterator>
#include <sstream>

namespace definition_tests {

using aaf_test::FakeLocator;

// The Header tests write this same identifier as the label [060e2b34.0206.0101.0d010101.01012f00];
// the two arguments are its last four bytes, 0101 and 2f00.
constexpr aaf::AUID kHeader = aafId::metaClass(0x0101, 0x2F00);
// In text this is {0A0B0C0D-1111-2222-0102-030405060708}: the last two groups together are the
// eight bytes of data4. The text given to ClassElement has to agree with it, or the lookups search
// for another class.
constexpr aaf::AUID kNewClass = {0x0A0B0C0D, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr aaf::AUID kNewProperty = {0x0A0B0C0E, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};

// Plays the SAX handler by hand: frames linked to their parents, a handler in each definition's
// frame, and finished children passed to newitem. The handlers' work shows in two places, the text
// in log_ and the dictionary of a new file that no test saves.
class AafDefinitions : public ::testing::Test {
protected:
    void SetUp() override {
        aaf::ProductIdentification id;
        aafCheck(aaf::AAFFileOpenNewModify(u"definitions.aaf", 0, &id, file_.out()));
        aafCheck(file_->GetDictionary(dictionary_.out()));
    }
    // Frames point at their parents and handlers at their frames, so a frame must not move. Adding
    // at the end of a deque leaves references to its elements valid, which a vector would not. A
    // frame without a parent has depth 1.
    aafElementFrame& Frame(aafElementFrame* parent, const char16_t* name) {
        aafElementFrame& frame = frames_.emplace_back();
        frame.parent = parent;
        frame.depth = parent ? parent->depth + 1 : 1;
        frame.name = aafName(name);
        return frame;
    }
    template <typename Handler> Handler& Definition(aafElementFrame& frame, const aaf::AUID& metaClass) {
        // The frame needs its class before the first Child call, which starts its search for the
        // property there.
        aafCheck(dictionary_->LookupClassDef(metaClass, frame.classDef.out()));
        auto* handler = pool_.make<Handler>(&frame, &locator_, file_, &log_);
        frame.element = handler;
        return *handler;
    }
    // One property element below a definition: its value is made from the text as the property's type
    // asks, then handed to the definition.
    void Child(aafElementFrame& parent, const aaf::AUID& property, const char16_t* text) {
        aafElementFrame& child = Frame(&parent, u"p");
        child.text = text;
        // Looks for the property in the definition's class, then in each class above it, because
        // Identification and Name are declared on an ancestor of ClassDefinition. The loop ends
        // when the property is found or when GetParent fails at the top.
        for (aafHolder<aaf::IAAFClassDef> owner = parent.classDef; owner;) {
            if (com::Succeeded(owner->LookupPropertyDef(property, child.propertyDef.out()))) break;
            aafHolder<aaf::IAAFClassDef> up;
            if (com::Failed(owner->GetParent(up.out()))) break;
            owner = up;
        }
        // A failed ASSERT returns from Child alone: the test is marked as failed, but its caller
        // goes on without this value.
        ASSERT_TRUE(child.propertyDef);
        aafCheck(child.propertyDef->GetTypeDef(child.typeDef.out()));
        aafCheck(child.typeDef->GetTypeCategory(&child.typeCategory));
        child.element = pool_.make<aafScalarElement>(&child, &locator_, file_, &log_);
        // The order matters: parse makes the value, end finishes the element, and the parent sees
        // the child last, so newitem finds a value it can read. The parent may make its whole
        // definition inside that newitem call.
        child.element->parse(child, child.typeCategory, child.text);
        child.element->end(child);
        parent.element->newitem(child);
    }
    // Any failed lookup counts as absent, whatever its status.
    bool HasClass(const aaf::AUID& id) {
        aafHolder<aaf::IAAFClassDef> found;
        return com::Succeeded(dictionary_->LookupClassDef(id, found.out()));
    }
    // A ClassDefinition element with its four properties and a Properties element below it.
    aafElementFrame& ClassElement(const char16_t* id, const char16_t* name) {
        aafElementFrame& frame = Frame(nullptr, u"ClassDefinition");
        Definition<aafClassDefinitionElement>(frame, aafId::kClassDefinition);
        Child(frame, aafId::kIdentification, id);
        Child(frame, aafId::kParentClass, u"InterchangeObject");
        Child(frame, aafId::kName, name);
        // This is the last of the four values a class needs, so the handler makes and announces
        // the class during this call. Callers can check the log as soon as ClassElement returns.
        Child(frame, aafId::kIsConcrete, u"True");
        return frame;
    }
    // A PropertyDefinition element inside the class element's Properties element.
    void PropertyElement(aafElementFrame& classFrame, const char16_t* type, const char16_t* optional) {
        // Properties gets no handler and no class of its own. It is there for the parent links,
        // which tie the property at depth 3 to the class at depth 1.
        aafElementFrame& properties = Frame(&classFrame, u"Properties");
        aafElementFrame& frame = Frame(&properties, u"PropertyDefinition");
        Definition<aafPropertyDefinitionElement>(frame, aafId::metaClass(0x0202, 0x0000));
        // The text of kNewProperty. It is the same on every call, so a test that needs a second
        // property on one class has to build its element itself.
        Child(frame, aafId::kIdentification, u"{0A0B0C0E-1111-2222-0102-030405060708}");
        Child(frame, aafId::kName, u"Frame Count");
        Child(frame, aafId::kType, type);
        Child(frame, aafId::kIsOptional, optional);
        // The fifth value completes the property. No end is called on its frame, so the
        // announcement in the log comes from newitem.
        Child(frame, aafId::kIsUniqueIdentifier, u"False");
    }
    aafHolder<aaf::IAAFFile> file_;
    aafHolder<aaf::IAAFDictionary> dictionary_;
    FakeLocator locator_;
    // Shared by every handler of a test, so its text adds up; the tests compare all of it, or
    // clear it first.
    std::ostringstream log_;
    std::deque<aafElementFrame> frames_;
    // Declared last and so destroyed first, while the frames, log and locator whose addresses the
    // handlers were given still exist.
    aafElementPool pool_;
};

TEST_F(AafDefinitions, ANewClassIsAnnouncedAtItsLastPropertyAndRegisteredAtItsEnd) {
    aafElementFrame& frame = ClassElement(u"{0A0B0C0D-1111-2222-0102-030405060708}", u"Clip Note");
    EXPECT_EQ(log_.str(), "<!--new class Clip Note-->");
    // Between the announcement and end the class exists but cannot be found by its identifier. The
    // property below is added in that interval.
    EXPECT_FALSE(HasClass(kNewClass));
    // A mandatory property (optional is False) is accepted here because the class is new; the next
    // test has the same setting refused on Header.
    PropertyElement(frame, u"{01010200-0000-0000-060e-2b3401040101}", u"False");
    EXPECT_EQ(log_.str(), "<!--new class Clip Note--><!--new property Frame Count-->");
    // A value after the class was made replaces nothing that counts.
    Child(frame, aafId::kName, u"Other");
    EXPECT_EQ(log_.str(), "<!--new class Clip Note--><!--new property Frame Count-->");
    frame.element->end(frame);
    ASSERT_TRUE(HasClass(kNewClass));
    aafHolder<aaf::IAAFClassDef> made;
    aafCheck(dictionary_->LookupClassDef(kNewClass, made.out()));
    aafHolder<aaf::IAAFPropertyDef> property;
    // Shows that a property added before the class was registered is still there afterwards.
    EXPECT_EQ(made->LookupPropertyDef(kNewProperty, property.out()), com::kSOk);
    // The log keeps the name as written, "Clip Note", while aafName's text has an underscore for
    // the blank. The cast selects the aafName that takes an object and reads its name.
    EXPECT_EQ(std::u16string(aafName(static_cast<aaf::IUnknown*>(made.get())).text()), u"Clip_Note");
}

TEST_F(AafDefinitions, AnExistingClassTakesOptionalPropertiesOnlyAndIsNotRegisteredAgain) {
    aafElementFrame& frame = ClassElement(u"[060e2b34.0206.0101.0d010101.01012f00]", u"Header");
    EXPECT_EQ(log_.str(), "<!--redefine class Header-->");
    PropertyElement(frame, u"{01010200-0000-0000-060e-2b3401040101}", u"True");
    EXPECT_EQ(log_.str(), "<!--redefine class Header--><!--optional Frame Count-->");
    EXPECT_NO_THROW(frame.element->end(frame));
    aafHolder<aaf::IAAFClassDef> header;
    aafCheck(dictionary_->LookupClassDef(kHeader, header.out()));
    aafHolder<aaf::IAAFPropertyDef> property;
    // The class was looked up afresh, so the optional property went into the dictionary's own
    // Header and not into a separate definition.
    EXPECT_EQ(header->LookupPropertyDef(kNewProperty, property.out()), com::kSOk);

    aafElementFrame& again = ClassElement(u"[060e2b34.0206.0101.0d010101.01012f00]", u"Header");
    try {
        aafElementFrame& properties = Frame(&again, u"Properties");
        // Built without PropertyElement, whose fixed identifier Header already has from the first
        // half. With 0A0B0C0F the property differs from an acceptable one just in being mandatory.
        aafElementFrame& mandatory = Frame(&properties, u"PropertyDefinition");
        Definition<aafPropertyDefinitionElement>(mandatory, aafId::metaClass(0x0202, 0x0000));
        Child(mandatory, aafId::kIdentification, u"{0A0B0C0F-1111-2222-0102-030405060708}");
        Child(mandatory, aafId::kName, u"Must");
        Child(mandatory, aafId::kType, u"{01010200-0000-0000-060e-2b3401040101}");
        Child(mandatory, aafId::kIsOptional, u"False");
        Child(mandatory, aafId::kIsUniqueIdentifier, u"False");
        // Reached when no Child call threw; the refusal has to come from newitem, before any end.
        FAIL();
    } catch (const xercesc::SAXParseException& error) {
        EXPECT_EQ(std::u16string(error.getMessage()),
                  u"Internal Error: Mandatory Property on pre-defined Class");
    }
}

TEST_F(AafDefinitions, AnUnknownTypeBecomesARenameOfDeletedTypeMadeOnce) {
    aafElementFrame& first = ClassElement(u"{0A0B0C0D-1111-2222-0102-030405060708}", u"Clip Note");
    // The DELETED marks go to standard output and not to the handlers' log, so they have to be
    // captured here.
    testing::internal::CaptureStdout();
    PropertyElement(first, u"{77777777-0000-0000-0000-000000000001}", u"False");
    // A second class with a second unknown type covers the case in which DeletedType was already
    // made for the first one.
    aafElementFrame& second = ClassElement(u"{0A0B0C0D-1111-2222-0102-030405060709}", u"Other Note");
    PropertyElement(second, u"{77777777-0000-0000-0000-000000000002}", u"False");
    // One mark for each unknown type, two in all. Reading the text also ends the capture.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "<!--DELETED--><!--DELETED-->");
    EXPECT_EQ(log_.str().find("DELETED"), std::string::npos);

    aafHolder<aaf::IAAFTypeDef> deleted;
    aafCheck(dictionary_->LookupTypeDef(aafId::kDeletedType, deleted.out()));
    aafHolder<aaf::IAAFTypeDefEnum> enumeration;
    aafQuery(deleted.get(), aaf::kIidIAAFTypeDefEnum, enumeration);
    aafHolder<aaf::IAAFPropertyValue> null;
    // DeletedType is an enumeration, and this succeeds only if it has an element called NULL.
    EXPECT_EQ(enumeration->CreateValueFromName(u"NULL", null.out()), com::kSOk);
    EXPECT_EQ(std::u16string(aafName(static_cast<aaf::IUnknown*>(deleted.get())).text()), u"DeletedType");

    aafHolder<aaf::IAAFTypeDef> renamed;
    aafCheck(dictionary_->LookupTypeDef({0x77777777, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}}, renamed.out()));
    int32_t category = 0;
    aafCheck(renamed->GetTypeCategory(&category));
    EXPECT_EQ(category, aaf::kCategoryRename);
    // An unknown type has no name to take, so the rename is called by its identifier's text,
    // braces included.
    EXPECT_EQ(std::u16string(aafName(static_cast<aaf::IUnknown*>(renamed.get())).text()),
              u"{77777777-0000-0000-0000-000000000002}");
}

TEST_F(AafDefinitions, ADefinitionMissingARequiredPropertyIsNotMade) {
    aafElementFrame& frame = Frame(nullptr, u"ClassDefinition");
    Definition<aafClassDefinitionElement>(frame, aafId::kClassDefinition);
    // Three of the four required values follow; ParentClass is left out.
    Child(frame, aafId::kIdentification, u"{0A0B0C0D-1111-2222-0102-030405060708}");
    Child(frame, aafId::kName, u"Clip Note");
    Child(frame, aafId::kIsConcrete, u"True");
    // This frame has neither a property definition nor a value, and newitem must pass over it
    // without an error.
    aafElementFrame& ignored = Frame(&frame, u"Description");
    frame.element->newitem(ignored);
    frame.element->end(frame);
    EXPECT_EQ(log_.str(), "");
    // An incomplete definition ends quietly: no exception, no log text, and definedClass still
    // empty.
    EXPECT_FALSE(frame.element->definedClass);
    EXPECT_FALSE(HasClass(kNewClass));
}

// One kind of type definition: how to build its element and what must come of it.
struct TypeCase {
    const char* kind;
    aaf::AUID metaClass;
    aaf::AUID referencedProperty;
    // Names a type, except in the strong reference's row, where it names a class.
    const char16_t* referenced;
    // Whether the kind also needs an ElementCount before it can be made.
    bool counted;
    // Used twice: Type chooses the handler by it, and the test expects it of the finished type.
    int32_t category;
};

// The order matters: the first row must stay the fixed array, which a test takes as kTypeCases[0],
// and row i goes with entry i of a test's four identifiers, so a fifth row needs a fifth
// identifier.
const TypeCase kTypeCases[] = {
    {"fixed", aafId::kFixedArrayTypeClass, aafId::kFixedElementType, u"UInt16", true,
     aaf::kCategoryFixedArray},
    {"rename", aafId::kRenameTypeClass, aafId::kRenamedType, u"Int32", false, aaf::kCategoryRename},
    {"strong", aafId::kStrongReferenceTypeClass, aafId::kReferencedType, u"Header", false,
     aaf::kCategoryStrongObjRef},
    {"variable", aafId::kVariableArrayTypeClass, aafId::kVariableElementType, u"UInt8", false,
     aaf::kCategoryVariableArray},
};

class AafTypeDefinitions : public AafDefinitions {
protected:
    // A type definition element with its properties, the referenced one last so that it completes
    // the type.
    aafElement& Type(const TypeCase& c, const char16_t* id, bool withCount = true) {
        aafElementFrame& frame = Frame(nullptr, u"TypeDefinition");
        // One of the four branches below must set this, since the return dereferences it; a new
        // category in the table needs its own branch.
        aafElement* handler = nullptr;
        if (c.category == aaf::kCategoryFixedArray)
            handler = &Definition<aafTypeDefinitionFixedArrayElement>(frame, c.metaClass);
        if (c.category == aaf::kCategoryRename)
            handler = &Definition<aafTypeDefinitionRenameElement>(frame, c.metaClass);
        if (c.category == aaf::kCategoryStrongObjRef)
            handler = &Definition<aafTypeDefinitionStrongObjectReferenceElement>(frame, c.metaClass);
        if (c.category == aaf::kCategoryVariableArray)
            handler = &Definition<aafTypeDefinitionVariableArrayElement>(frame, c.metaClass);
        Child(frame, aafId::kIdentification, id);
        Child(frame, aafId::kName, u"Line Map");
        // The count goes in before the referenced type. With withCount false a fixed array stays
        // incomplete even after its last child.
        if (c.counted && withCount) Child(frame, aafId::kElementCount, u"4");
        Child(frame, c.referencedProperty, c.referenced);
        return *handler;
    }
    bool HasType(const aaf::AUID& id) {
        aafHolder<aaf::IAAFTypeDef> found;
        return com::Succeeded(dictionary_->LookupTypeDef(id, found.out()));
    }
};

TEST_F(AafTypeDefinitions, ANewTypeIsAnnouncedWhenCompleteAndRegisteredAtItsEnd) {
    const char16_t* ids[] = {
        u"{5A5A5A50-0001-0002-0102-030405060708}", u"{5A5A5A51-0001-0002-0102-030405060708}",
        u"{5A5A5A52-0001-0002-0102-030405060708}", u"{5A5A5A53-0001-0002-0102-030405060708}"};
    for (size_t i = 0; i < std::size(kTypeCases); ++i) {
        const TypeCase& c = kTypeCases[i];
        SCOPED_TRACE(c.kind);
        // The same identifier as ids[i]: for row 2, 0x5A5A5A50 + 2 is 0x5A5A5A52, the first group
        // of the third text.
        const aaf::AUID id = {0x5A5A5A50u + uint32_t(i), 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
        log_.str("");
        aafElement& handler = Type(c, ids[i]);
        EXPECT_EQ(log_.str(), "<!--new type Line Map-->");
        EXPECT_FALSE(HasType(id));
        handler.end(*handler.frame);
        aafHolder<aaf::IAAFTypeDef> made;
        aafCheck(dictionary_->LookupTypeDef(id, made.out()));
        int32_t category = 0;
        aafCheck(made->GetTypeCategory(&category));
        EXPECT_EQ(category, c.category);
        EXPECT_EQ(std::u16string(aafName(static_cast<aaf::IUnknown*>(made.get())).text()), u"Line_Map");
        // Three kinds are also asked for what they refer to, which shows that the name in the
        // description was resolved to a definition. The variable array is checked by category and
        // name alone.
        if (c.category == aaf::kCategoryFixedArray) {
            aafHolder<aaf::IAAFTypeDefFixedArray> fixed;
            aafQuery(made.get(), aaf::kIidIAAFTypeDefFixedArray, fixed);
            uint32_t count = 0;
            aafCheck(fixed->GetCount(&count));
            EXPECT_EQ(count, 4u);
            aafHolder<aaf::IAAFTypeDef> element;
            aafCheck(fixed->GetType(element.out()));
            EXPECT_EQ(std::u16string(aafName(static_cast<aaf::IUnknown*>(element.get())).text()), u"UInt16");
        }
        if (c.category == aaf::kCategoryRename) {
            aafHolder<aaf::IAAFTypeDefRename> rename;
            aafQuery(made.get(), aaf::kIidIAAFTypeDefRename, rename);
            aafHolder<aaf::IAAFTypeDef> base;
            aafCheck(rename->GetBaseType(base.out()));
            EXPECT_EQ(std::u16string(aafName(static_cast<aaf::IUnknown*>(base.get())).text()), u"Int32");
        }
        if (c.category == aaf::kCategoryStrongObjRef) {
            aafHolder<aaf::IAAFTypeDefObjectRef> reference;
            aafQuery(made.get(), aaf::kIidIAAFTypeDefObjectRef, reference);
            aafHolder<aaf::IAAFClassDef> referenced;
            aafCheck(reference->GetObjectType(referenced.out()));
            EXPECT_EQ(std::u16string(aafName(static_cast<aaf::IUnknown*>(referenced.get())).text()),
                      u"Header");
        }
    }
}

TEST_F(AafTypeDefinitions, AKnownTypeIsTakenAndAFixedArrayWithoutCountIsNeverMade) {
    for (const TypeCase& c : kTypeCases) {
        SCOPED_TRACE(c.kind);
        log_.str("");
        // Rational's identifier: the type exists, whatever the description says.
        aafElement& handler = Type(c, u"{03010100-0000-0000-060e-2b3401040101}");
        // Rational is a record, none of the four kinds, yet each handler takes it: the identifier
        // decides, and neither kind nor name is compared.
        EXPECT_EQ(log_.str(), "<!--redefine type Line Map-->");
        EXPECT_TRUE(handler.redefined);
        EXPECT_NO_THROW(handler.end(*handler.frame));
    }
    log_.str("");
    aafElement& uncounted = Type(kTypeCases[0], u"{5A5A5A5A-0001-0002-0102-030405060709}", false);
    // Ending the incomplete array must not throw, log or register anything.
    uncounted.end(*uncounted.frame);
    EXPECT_EQ(log_.str(), "");
    EXPECT_FALSE(HasType({0x5A5A5A5A, 1, 2, {1, 2, 3, 4, 5, 6, 7, 9}}));
}

} // namespace definition_tests

namespace definition_tests {

// An enumerator's integer is read whole: one of 2^32 (of a 64-bit element type) is not 0.
TEST_F(AafDefinitions, AnEnumeratorsIntegerIsReadWhole) {
    aafHolder<aaf::IAAFTypeDefEnum> made;
    aafCheck(dictionary_->CreateMetaInstance(aafId::kEnumerationTypeClass, aaf::kIidIAAFTypeDefEnum,
                                             reinterpret_cast<aaf::IUnknown**>(made.out())));
    aafHolder<aaf::IAAFTypeDef> int64;
    aafCheck(dictionary_->LookupTypeDef(aafId::type(0x01010800), int64.out()));
    // Both values are lost in 32 bits: 2^32 would become 0, and -3000000000 would become
    // 1294967296. The cast comes before the shift because an int cannot be shifted by 32.
    const int64_t values[] = {int64_t(1) << 32, -3000000000LL};
    const char16_t* const names[] = {u"Far", u"Below"};
    aafCheck(made->Initialize({0x5A5A5A5E, 1, 2, {3}}, int64.get(), values, names, 2, u"Wide Kind"));
    // Reading an enumerator needs just the frame's typeDef, so this frame has no handler and no
    // parent.
    aafElementFrame& child = Frame(nullptr, u"p");
    aafQuery(made.get(), aaf::kIidIAAFTypeDef, child.typeDef);
    for (int i = 0; i < 2; ++i) {
        aafHolder<aaf::IAAFPropertyValue> value;
        aafCheck(made->CreateValueFromName(names[i], value.out()));
        EXPECT_EQ(aafReadEnumValue(child, value.get()), values[i]) << i;
    }
}

} // namespace definition_tests
