// Tests of the object and property handlers over the stand-in's objects: which objects are reused
// or made, reference values, properties stored as their elements end, sets extended, arrays rebuilt
// or filled by index, indirect and record values, and the trace lines.
#include "tools/aaf/ObjectElements.h"

#include "tools/aaf/Identifiers.h"
#include "tools/aaf/ScalarElement.h"
#include "tools/aaf/tests/AafTestSupport.h"

#include <gtest/gtest.h>

#include <xercesc/sax/SAXParseException.hpp>

#include <deque>
#include <sstream>
#include <string>
#include <vector>

namespace object_tests {

using aaf_test::FakeLocator;

// The parent class of the test class, which SetUp looks up in the dictionary.
constexpr aaf::AUID kRoot = aafId::metaClass(0x0101, 0x0100);
constexpr aaf::AUID kClip = {0x71717171, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
constexpr aaf::AUID kShorts = {0x71717171, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};
constexpr aaf::AUID kPair = {0x71717171, 0, 0, {0, 0, 0, 0, 0, 0, 0, 3}};
constexpr aaf::AUID kHuge = {0x71717171, 0, 0, {0, 0, 0, 0, 0, 0, 0, 4}};
constexpr aaf::AUID kStrong = aaf::kTestObjectReference;

// Properties of the test class, in the order they are registered: name, type.
struct PropertyRow {
    // Must match the name a test passes to Property exactly, as the comparison there is made on
    // the raw text.
    const char16_t* name;
    aaf::AUID type;
};
// The position of a row is also its property's id: SetUp numbers the rows from 1 as it registers
// them, and Property works the number out again from the row's index. A new row therefore needs no
// id, but its type must be registered before the class is built.
const PropertyRow kProperties[] = {
    {u"Count", aafId::type(0x01010200)},
    {u"Items", aaf::kTestObjectReferenceSet},
    {u"List", aaf::kTestObjectReferenceVector},
    {u"Marks", kShorts},
    {u"Pair", kPair},
    {u"Rate", aafId::kRationalType},
    {u"Anything", aafId::type(0x04100300)},
    {u"Child", kStrong},
    {u"Huge", kHuge},
};

// Every test gets its own file, dictionary and test class, since the tests store values in
// objects. The helpers play the part of the parser: ObjectElement and PropertyElement open an
// element by making its frame and handler and calling begin, Value opens and closes a value
// element, and End closes a property. Closing hands the frame to the parent's handler through
// newitem, so values reach the property first and the property then reaches the object.
class AafObjects : public ::testing::Test {
protected:
    void SetUp() override {
        aaf::ProductIdentification id;
        aafCheck(aaf::AAFFileOpenNewModify(u"objects.aaf", 0, &id, file_.out()));
        aafCheck(file_->GetDictionary(dictionary_.out()));
        // Adds the object reference, set and vector types that several rows of kProperties name,
        // so it must run before those rows are looked up.
        aafCheck(aaf::AddTestTypesForTesting(dictionary_.get()));
        Array(kShorts, aafId::type(0x01010600), 0);
        Array(kPair, aafId::type(0x01010800), 2);
        // 8,192 elements of 8 bytes: one byte more than a value holds.
        Array(kHuge, aafId::type(0x01010800), 8192);
        aafHolder<aaf::IAAFClassDef> root;
        aafCheck(dictionary_->LookupClassDef(kRoot, root.out()));
        aafCheck(dictionary_->CreateMetaInstance(aafId::kClassDefinition, aaf::kIidIAAFClassDef,
                                                 reinterpret_cast<aaf::IUnknown**>(clip_.out())));
        aafCheck(clip_->Initialize(kClip, root.get(), u"Clip Note", 1));
        uint8_t n = 0;
        for (const PropertyRow& row : kProperties) {
            aafHolder<aaf::IAAFTypeDef> type;
            aafCheck(dictionary_->LookupTypeDef(row.type, type.out()));
            aafHolder<aaf::IAAFPropertyDef> made;
            // The counter is raised before use, so "Count" gets id 1 and "Huge", the ninth row,
            // gets 9.
            aafCheck(clip_->RegisterNewPropertyDef({0x72727272, 0, 0, {0, 0, 0, 0, 0, 0, 0, ++n}}, row.name,
                                                   type.get(), 1, 0, made.out()));
        }
        // The class is registered once its properties are in place. Objects of it can be created
        // only after this; the test with the unregistered class shows the refusal.
        aafCheck(dictionary_->RegisterClassDef(clip_.get()));
    }
    // A count of 0 makes a variable array, any other count a fixed one of that length. kPair and
    // kHuge end up with the same name, which does not disturb the fixture because it looks types
    // up by id.
    void Array(const aaf::AUID& id, const aaf::AUID& element, uint32_t count) {
        aafHolder<aaf::IAAFTypeDef> elementType;
        aafCheck(dictionary_->LookupTypeDef(element, elementType.out()));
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
            aafCheck(variable->Initialize(id, elementType.get(), u"Shorts"));
            aafQuery(variable.get(), aaf::kIidIAAFTypeDef, made);
        }
        aafCheck(dictionary_->RegisterTypeDef(made.get()));
    }
    aafElementFrame& Frame(aafElementFrame* parent, const char16_t* name) {
        // A deque keeps its elements where they are when more are added at the end. Handlers and
        // child frames hold pointers to earlier frames, which a vector would break as it grows.
        aafElementFrame& frame = frames_.emplace_back();
        frame.parent = parent;
        // A frame without a parent starts at depth 1, and the trace lines are indented by this
        // depth.
        frame.depth = parent ? parent->depth + 1 : 1;
        // The name is stored twice: normalised for look-ups, so that "Clip Note" becomes
        // "Clip_Note", and as given in qName.
        frame.name = aafName(name);
        frame.qName = name;
        return frame;
    }
    // An object element of the class; a reference value is made when referenceType is given.
    aafObjectElement& ObjectElement(aafElementFrame* parent, const aaf::AUID& classId, const char16_t* name,
                                    const aaf::AUID* referenceType = nullptr) {
        aafElementFrame& frame = Frame(parent, name);
        aafCheck(dictionary_->LookupClassDef(classId, frame.classDef.out()));
        // Without a reference type the frame has no type, and the handler then makes an object but
        // no value for a parent to take.
        if (referenceType) aafCheck(dictionary_->LookupTypeDef(*referenceType, frame.typeDef.out()));
        auto* handler = pool_.make<aafObjectElement>(&frame, &locator_, file_, &log_);
        // The frame points to its handler because Value and End reach a parent's newitem through
        // this field. The pool owns the handler.
        frame.element = handler;
        handler->begin(frame);
        return *handler;
    }
    aafHolder<aaf::IAAFPropertyDef> Property(const char16_t* name) {
        // Turns the name into its row's index: "Rate" is at index 5 and so has id 6. An unknown
        // name gives the index past the last row and with it id 10, which SetUp gave to no
        // property.
        const size_t i =
            size_t(std::find_if(std::begin(kProperties), std::end(kProperties),
                                [&](const PropertyRow& r) { return std::u16string(r.name) == name; }) -
                   std::begin(kProperties));
        aafHolder<aaf::IAAFPropertyDef> property;
        aafCheck(clip_->LookupPropertyDef({0x72727272, 0, 0, {0, 0, 0, 0, 0, 0, 0, uint8_t(i + 1)}},
                                          property.out()));
        return property;
    }
    // A property element of the clip object handled by Handler.
    template <typename Handler>
    aafElementFrame& PropertyElement(aafElementFrame* parent, const char16_t* name) {
        aafElementFrame& frame = Frame(parent, name);
        // The type follows from the property and the category from the type, so these steps depend
        // on each other in this order, and all of them must be done before begin runs.
        frame.propertyDef = Property(name);
        aafCheck(frame.propertyDef->GetTypeDef(frame.typeDef.out()));
        aafCheck(frame.typeDef->GetTypeCategory(&frame.typeCategory));
        // Only an indirect property, here "Anything", has this second interface; for the others
        // the field stays empty.
        if (frame.typeCategory == aaf::kCategoryIndirect)
            aafQuery(frame.typeDef.get(), aaf::kIidIAAFTypeDefIndirect, frame.indirectTypeDef);
        frame.element = pool_.make<Handler>(&frame, &locator_, file_, &log_);
        // An error thrown by begin leaves this helper before the frame is returned, so a test that
        // expects one wraps the call itself.
        frame.element->begin(frame);
        return frame;
    }
    // A value element of the type below parent, parsed and handed over.
    void Value(aafElementFrame& parent, const aaf::AUID& type, const char16_t* name, const char16_t* text) {
        aafElementFrame& frame = Frame(&parent, name);
        aafCheck(dictionary_->LookupTypeDef(type, frame.typeDef.out()));
        aafCheck(frame.typeDef->GetTypeCategory(&frame.typeCategory));
        frame.element = pool_.make<aafScalarElement>(&frame, &locator_, file_, &log_);
        // The value must exist before the parent sees it: parse makes it from the text, end closes
        // the element, and newitem then lets the parent take it from the frame. A refusal by the
        // parent is thrown from that last call.
        frame.element->parse(frame, frame.typeCategory, text);
        frame.element->end(frame);
        parent.element->newitem(frame);
    }
    // Ends a property element and hands it to its object.
    void End(aafElementFrame& frame) {
        // end comes first so that the property's value is complete when the object stores it. The
        // frame needs a parent with a handler, so a property opened without an object must not be
        // passed here.
        frame.element->end(frame);
        frame.parent->element->newitem(frame);
    }
    // Reads a stored property back as raw bytes through the interface that fits its type. The
    // caller gives the exact size, for example 4 for two Int16 elements.
    std::vector<uint8_t> Bytes(aaf::IAAFObject* object, const char16_t* property, uint32_t size) {
        aafHolder<aaf::IAAFPropertyValue> value;
        aafCheck(object->GetPropertyValue(Property(property).get(), value.out()));
        aafHolder<aaf::IAAFTypeDef> type;
        aafCheck(value->GetType(type.out()));
        std::vector<uint8_t> bytes(size);
        aafHolder<aaf::IAAFTypeDefVariableArray> variable;
        aafHolder<aaf::IAAFTypeDefFixedArray> fixed;
        aafHolder<aaf::IAAFTypeDefRecord> record;
        // Asked directly because a failure is an ordinary answer here: it only means that the next
        // kind of type is tried. What is neither a variable nor a fixed array must be a record.
        if (com::Succeeded(type->QueryInterface(aaf::kIidIAAFTypeDefVariableArray,
                                                reinterpret_cast<void**>(variable.out())))) {
            aafCheck(variable->GetCArray(value.get(), bytes.data(), size));
        } else if (com::Succeeded(type->QueryInterface(aaf::kIidIAAFTypeDefFixedArray,
                                                       reinterpret_cast<void**>(fixed.out())))) {
            aafCheck(fixed->GetCArray(value.get(), bytes.data(), size));
        } else {
            aafQuery(type.get(), aaf::kIidIAAFTypeDefRecord, record);
            aafCheck(record->GetStruct(value.get(), bytes.data(), size));
        }
        return bytes;
    }
    // Members are destroyed in reverse order, so the pool with its handlers goes first, then the
    // frames, the log and the locator the handlers point to, and the file last of all. Moving
    // pool_ up would leave handlers alive after their frames.
    aafHolder<aaf::IAAFFile> file_;
    aafHolder<aaf::IAAFDictionary> dictionary_;
    aafHolder<aaf::IAAFClassDef> clip_;
    FakeLocator locator_;
    std::ostringstream log_;
    std::deque<aafElementFrame> frames_;
    aafElementPool pool_;
};

TEST_F(AafObjects, TheFilesOwnObjectsAreReusedAndOthersAreMadeWithAReferenceForTheParent) {
    aafHolder<aaf::IAAFHeader> header;
    aafCheck(file_->GetHeader(header.out()));
    aafHolder<aaf::IAAFObject> headerObject;
    // The header, the storage and the dictionary are each asked for the IAAFObject interface,
    // because object() returns that one and pointers to different interfaces of one object need
    // not be equal.
    aafQuery(header.get(), aaf::kIidIAAFObject, headerObject);
    aafHolder<aaf::IAAFContentStorage> storage;
    aafCheck(header->GetContentStorage(storage.out()));
    aafHolder<aaf::IAAFObject> storageObject;
    aafQuery(storage.get(), aaf::kIidIAAFObject, storageObject);
    aafHolder<aaf::IAAFObject> dictionaryObject;
    aafQuery(dictionary_.get(), aaf::kIidIAAFObject, dictionaryObject);

    EXPECT_EQ(ObjectElement(nullptr, aafId::metaClass(0x0101, 0x2F00), u"Header").object(),
              headerObject.get());
    EXPECT_EQ(ObjectElement(nullptr, aafId::metaClass(0x0101, 0x2200), u"Dictionary").object(),
              dictionaryObject.get());
    EXPECT_EQ(ObjectElement(nullptr, aafId::metaClass(0x0101, 0x1800), u"ContentStorage").object(),
              storageObject.get());
    // Two elements of an ordinary class must give two objects, unlike the three classes above, of
    // which the file has its own single object.
    aafObjectElement& made = ObjectElement(nullptr, kClip, u"Clip Note");
    aafObjectElement& again = ObjectElement(nullptr, kClip, u"Clip Note");
    EXPECT_NE(made.object(), nullptr);
    EXPECT_NE(made.object(), again.object());
    EXPECT_FALSE(made.value);

    aafObjectElement& referenced = ObjectElement(nullptr, kClip, u"Child", &kStrong);
    ASSERT_TRUE(referenced.value);
    aafHolder<aaf::IAAFTypeDefObjectRef> reference;
    aafQuery(referenced.frame->typeDef.get(), aaf::kIidIAAFTypeDefObjectRef, reference);
    aafHolder<aaf::IAAFObject> target;
    // The reference value is followed back to its target, which must be the very object the
    // element made and not a second one.
    aafCheck(reference->GetObject(referenced.value.get(), aaf::kIidIAAFObject,
                                  reinterpret_cast<aaf::IUnknown**>(target.out())));
    EXPECT_EQ(target.get(), referenced.object());
    // Only the first trace line is compared, which is exactly 36 characters long with its line end
    // and final blank; the lines of the later elements follow it.
    EXPECT_EQ(log_.str().substr(0, 36), "\n   aafObjectElement(Header)::begin ");

    // A class made but never registered is unknown to the dictionary's CreateInstance.
    aafElementFrame& alien = Frame(nullptr, u"Alien");
    aafCheck(dictionary_->CreateMetaInstance(aafId::kClassDefinition, aaf::kIidIAAFClassDef,
                                             reinterpret_cast<aaf::IUnknown**>(alien.classDef.out())));
    aafCheck(alien.classDef->Initialize({1, 2, 3, {4}}, nullptr, u"Alien", 1));
    aafObjectElement alienHandler(&alien, &locator_, file_, &log_);
    // Empties the log so that the comparison at the end sees only what the failing begin wrote.
    log_.str("");
    try {
        alienHandler.begin(alien);
        FAIL();
    } catch (int32_t status) {
        EXPECT_EQ(status, aaf::kEUnknownClass);
    }
    // The trace line is written before the call that failed.
    EXPECT_EQ(log_.str(), "\n   aafObjectElement(Alien)::begin ");
}

TEST_F(AafObjects, PropertiesAreStoredAsTheirElementsEndAndTraced) {
    aafObjectElement& clip = ObjectElement(nullptr, kClip, u"Clip_Note");
    // This frame is set up by hand because a scalar handler serves the property itself. Its
    // category is not filled in but given straight to parse.
    aafElementFrame& count = Frame(clip.frame, u"Count");
    count.propertyDef = Property(u"Count");
    aafCheck(count.propertyDef->GetTypeDef(count.typeDef.out()));
    count.element = pool_.make<aafScalarElement>(&count, &locator_, file_, &log_);
    count.element->parse(count, aaf::kCategoryInt, u"0x102");
    // newitem stores the value at once, which is why it can be read back below although the
    // object's end has not been called yet.
    clip.newitem(count);
    aafHolder<aaf::IAAFPropertyValue> stored;
    aafCheck(clip.object()->GetPropertyValue(Property(u"Count").get(), stored.out()));
    aafHolder<aaf::IAAFTypeDefInt> integer;
    aafQuery(count.typeDef.get(), aaf::kIidIAAFTypeDefInt, integer);
    // 0x102 in a two-byte integer is 0x02 followed by 0x01, low byte first.
    uint8_t bytes[2] = {};
    aafCheck(integer->GetInteger(stored.get(), bytes, 2));
    EXPECT_EQ(bytes[0], 0x02);
    EXPECT_EQ(bytes[1], 0x01);
    // This frame has no property definition and no value. The object's handler still writes its
    // trace line and must not throw.
    aafElementFrame& ignored = Frame(clip.frame, u"Skipped");
    clip.newitem(ignored);
    clip.end(*clip.frame);
    EXPECT_EQ(log_.str(),
              "\n   aafObjectElement(Clip_Note)::begin \n   aafObjectElement(Clip_Note)::newitem(Count)"
              "\n   aafObjectElement(Clip_Note)::newitem(Skipped)\n   aafObjectElement(Clip_Note)::end ");
}

TEST_F(AafObjects, ItemPropertiesExtendWhatThePropertyHolds) {
    aafObjectElement& clip = ObjectElement(nullptr, kClip, u"Clip_Note");
    // Each round opens a new property element on the same object. The set must hold 1 item after
    // the first and 2 after the second, so the second round adds to the stored set and does not
    // replace it.
    for (int round = 0; round < 2; ++round) {
        aafElementFrame& items = PropertyElement<aafItemPropertyElement>(clip.frame, u"Items");
        ObjectElement(&items, kClip, u"Clip_Note", &kStrong);
        // ObjectElement returns the handler, but newitem wants the frame, which is the last one in
        // the deque as long as nothing else was opened in between.
        items.element->newitem(frames_.back());
        End(items);
        aafHolder<aaf::IAAFPropertyValue> set;
        aafCheck(clip.object()->GetPropertyValue(Property(u"Items").get(), set.out()));
        aafHolder<aaf::IAAFTypeDefSet> type;
        aafQuery(items.typeDef.get(), aaf::kIidIAAFTypeDefSet, type);
        uint32_t n = 0;
        aafCheck(type->GetCount(set.get(), &n));
        EXPECT_EQ(n, uint32_t(round + 1));
    }
    // The same handler class also serves a vector of references, which is counted through the
    // variable array interface and not through the set's.
    aafElementFrame& list = PropertyElement<aafItemPropertyElement>(clip.frame, u"List");
    ObjectElement(&list, kClip, u"Clip_Note", &kStrong);
    list.element->newitem(frames_.back());
    End(list);
    aafHolder<aaf::IAAFPropertyValue> vector;
    aafCheck(clip.object()->GetPropertyValue(Property(u"List").get(), vector.out()));
    aafHolder<aaf::IAAFTypeDefVariableArray> type;
    aafQuery(list.typeDef.get(), aaf::kIidIAAFTypeDefVariableArray, type);
    uint32_t n = 0;
    aafCheck(type->GetCount(vector.get(), &n));
    EXPECT_EQ(n, 1u);
}

TEST_F(AafObjects, UnitPropertiesRebuildVariableArraysFillFixedOnesAndKeepTheLastIndirectValue) {
    const aaf::AUID int16 = aafId::type(0x01010600);
    const aaf::AUID int64 = aafId::type(0x01010800);
    aafObjectElement& clip = ObjectElement(nullptr, kClip, u"Clip_Note");
    // The property is written twice. Had the second round added to the first, the array would hold
    // 1, 2, 5, -6; only 5 and -6 are expected, and -6 is 0xFFFA, stored as FA FF.
    for (const std::vector<const char16_t*>& texts :
         {std::vector<const char16_t*>{u"1", u"2"}, {u"5", u"-6"}}) {
        aafElementFrame& marks = PropertyElement<aafUnitPropertyElement>(clip.frame, u"Marks");
        for (const char16_t* text : texts) Value(marks, int16, u"Int16", text);
        End(marks);
    }
    EXPECT_EQ(Bytes(clip.object(), u"Marks", 4), (std::vector<uint8_t>{5, 0, 0xFA, 0xFF}));

    aafElementFrame& pair = PropertyElement<aafUnitPropertyElement>(clip.frame, u"Pair");
    Value(pair, int64, u"Int64", u"-1");
    Value(pair, int64, u"Int64", u"2");
    try {
        // The first two values filled indexes 0 and 1, and the third would need index 2 of an
        // array of two. The refusal comes from newitem, after the value itself was parsed without
        // trouble.
        Value(pair, int64, u"Int64", u"3");
        FAIL();
    } catch (int32_t status) {
        EXPECT_EQ(status, aaf::kEBadIndex);
    }
    // The property can still be ended after the refusal, and the two values set before it are
    // stored.
    End(pair);
    EXPECT_EQ(Bytes(clip.object(), u"Pair", 16),
              (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 0, 0, 0, 0}));

    aafElementFrame& anything = PropertyElement<aafUnitPropertyElement>(clip.frame, u"Anything");
    // An indirect property takes a value of any type but holds just one, so the Rational given
    // second takes the place of the Int16.
    Value(anything, int16, u"Int16", u"7");
    Value(anything, aafId::kRationalType, u"Rational", u"30000, 1001");
    End(anything);
    aafHolder<aaf::IAAFPropertyValue> indirect;
    aafCheck(clip.object()->GetPropertyValue(Property(u"Anything").get(), indirect.out()));
    aafHolder<aaf::IAAFPropertyValue> actual;
    // The stored value is only a wrapper of the indirect type; the type that was given last is
    // seen on the value inside it.
    aafCheck(anything.indirectTypeDef->GetActualValue(indirect.get(), actual.out()));
    aafHolder<aaf::IAAFTypeDef> actualType;
    aafCheck(actual->GetType(actualType.out()));
    EXPECT_EQ(std::u16string(aafName(static_cast<aaf::IUnknown*>(actualType.get())).text()), u"Rational");

    // Without an object around it the property says so in the log and makes its own value.
    log_.str("");
    // A null parent means there is no object to ask for a value. The handler notes that in its
    // trace line, and the fixed array it made itself must still accept an element.
    aafElementFrame& orphan = PropertyElement<aafUnitPropertyElement>(nullptr, u"Pair");
    EXPECT_EQ(log_.str(), "\n   aafUnitPropertyElement(Pair)::begin help!\n");
    Value(orphan, int64, u"Int64", u"9");
    EXPECT_TRUE(orphan.element->value);
}

// A fixed array of more bytes than a value holds (65,535) has no value made for it, whether the SDK is
// asked for it (inside an object) or the handler would make its own (without one): refused, with the
// count and the limit, before its memory is taken.
TEST_F(AafObjects, AFixedArrayPastWhatAValueHoldsGetsNoValue) {
    aafObjectElement& clip = ObjectElement(nullptr, kClip, u"Clip_Note");
    // The two ways fail with different exceptions: inside an object a status code is thrown,
    // without one a SAXParseException with a message. The array needs 8192 times 8, or 65536
    // bytes, one over the limit.
    try {
        PropertyElement<aafUnitPropertyElement>(clip.frame, u"Huge");
        FAIL();
    } catch (int32_t status) {
        EXPECT_EQ(status, aaf::kENotStorable);
    }
    try {
        PropertyElement<aafUnitPropertyElement>(nullptr, u"Huge");
        FAIL();
    } catch (const xercesc::SAXParseException& error) {
        EXPECT_EQ(std::u16string(error.getMessage()),
                  u"Huge: a fixed array of 8192 elements of 8 bytes passes the 65535 bytes a value holds");
    }
}

TEST_F(AafObjects, RecordPropertiesSetMembersByName) {
    const aaf::AUID int32 = aafId::type(0x01010700);
    aafObjectElement& clip = ObjectElement(nullptr, kClip, u"Clip_Note");
    aafElementFrame& rate = PropertyElement<aafRecordPropertyElement>(clip.frame, u"Rate");
    // The members are given in the opposite order to the record's, so a handler that filled them
    // by position would swap the two numbers.
    Value(rate, int32, u"Denominator", u"1001");
    Value(rate, int32, u"Numerator", u"30000");
    try {
        // Member names are compared with their case, so this one names no member and is refused as
        // a bad index; the Numerator set before it keeps its 30000.
        Value(rate, int32, u"numerator", u"1");
        FAIL();
    } catch (int32_t status) {
        EXPECT_EQ(status, aaf::kEBadIndex);
    }
    End(rate);
    // The numerator comes first in the record: 30000 is 0x7530, stored as 30 75, and 1001 is
    // 0x03E9, stored as E9 03, each filled up to four bytes.
    EXPECT_EQ(Bytes(clip.object(), u"Rate", 8), (std::vector<uint8_t>{0x30, 0x75, 0, 0, 0xE9, 0x03, 0, 0}));
}

} // namespace object_tests
