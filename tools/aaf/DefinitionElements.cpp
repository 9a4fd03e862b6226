// Class and property definitions of the meta dictionary.
#include "tools/aaf/DefinitionElements.h"

#include "tools/aaf/Identifiers.h"
#include "tools/aaf/LogText.h"

#include <iostream>

namespace {

using namespace aafId;
constexpr aaf::AUID kClassDefinitionClass = kClassDefinition;

// Only the name is escaped, so the caller's literal has to be fit for a comment as it stands and
// bring its own trailing space: "new class " with the name Foo gives <!--new class Foo-->.
void writeComment(std::ostream& log, const char* what, const char16_t* name) {
    log << "<!--" << what;
    xmlEscape(log, name);
    log << "-->";
}

} // namespace

// Asks the child's property definition for its identifier. The newitem methods choose their branch
// by this, so an element's spelling in the document plays no part in the choice.
aaf::AUID aafChildProperty(const aafElementFrame& child) {
    aafHolder<aaf::IAAFMetaDefinition> meta;
    aafQuery(child.propertyDef.get(), aaf::kIidIAAFMetaDefinition, meta);
    aaf::AUID id;
    aafCheck(meta->GetAUID(&id));
    return id;
}

// Reads the value as one 16-byte record and rebuilds the fields from single bytes, so the result
// does not depend on the host's byte order or on the padding of aaf::AUID.
aaf::AUID aafReadAuidValue(const aafElementFrame& child, aaf::IAAFPropertyValue* value) {
    aafHolder<aaf::IAAFTypeDefRecord> record;
    aafQuery(child.typeDef.get(), aaf::kIidIAAFTypeDefRecord, record);
    uint8_t bytes[16] = {};
    aafCheck(record->GetStruct(value, bytes, 16));
    aaf::AUID id;
    // The first three fields are little-endian: bytes 01 02 03 04 give data1 0x04030201. Each byte
    // is widened to uint32_t before the shift, since a byte of 0x80 or more shifted by 24 would
    // not fit a signed int.
    id.data1 =
        uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    id.data2 = uint16_t(bytes[4] | bytes[5] << 8);
    id.data3 = uint16_t(bytes[6] | bytes[7] << 8);
    // The last eight bytes are plain bytes without an order to undo.
    for (int i = 0; i < 8; ++i) id.data4[i] = bytes[8 + i];
    return id;
}

// Returns a buffer the caller owns. An empty value gives an empty string, not null.
std::unique_ptr<char16_t[]> aafReadStringValue(const aafElementFrame& child, aaf::IAAFPropertyValue* value) {
    aafHolder<aaf::IAAFTypeDefString> string;
    aafQuery(child.typeDef.get(), aaf::kIidIAAFTypeDefString, string);
    uint32_t count = 0;
    aafCheck(string->GetCount(value, &count));
    // One unit more than the value's count, so that the text is terminated even when the value
    // carries no terminator of its own. A count of 3 allocates 4 units.
    auto text = std::make_unique<char16_t[]>(size_t(count) + 1);
    // The size is passed in bytes and leaves out the extra unit: 6 for a count of 3.
    aafCheck(string->GetElements(value, text.get(), count * 2));
    text[count] = 0;
    return text;
}

int64_t aafReadEnumValue(const aafElementFrame& child, aaf::IAAFPropertyValue* value) {
    aafHolder<aaf::IAAFTypeDefEnum> enumeration;
    aafQuery(child.typeDef.get(), aaf::kIidIAAFTypeDefEnum, enumeration);
    int64_t integer = 0;
    aafCheck(enumeration->GetIntegerValue(value, &integer));
    return integer;
}

aafClassDefinitionElement::aafClassDefinitionElement(aafElementFrame* frame_,
                                                     const xercesc::Locator* locator_,
                                                     aafHolder<aaf::IAAFFile> file_, std::ostream* logStream)
    : aafElement(frame_, locator_, std::move(file_), logStream) {}

// Nothing can be done before the children are read, so the work of this handler lies in newitem
// and end.
void aafClassDefinitionElement::begin(aafElementFrame&) {}
void aafClassDefinitionElement::parse(aafElementFrame&, int32_t, const std::u16string&) {}

// Runs once for each closed child, in whatever order the four properties come. They must all have
// come before a nested property definition completes, because that one reads definedClass and
// redefined from this handler.
void aafClassDefinitionElement::newitem(aafElementFrame& child) {
    aafHolder<aaf::IAAFDictionary> dictionary;
    aafCheck(file->GetDictionary(dictionary.out()));
    // A child without a handler has no value to read, and aafChildValue would go through the null
    // pointer.
    if (!child.element) return;
    aaf::IAAFPropertyValue* got = aafChildValue(child);
    const aaf::AUID property = aafChildProperty(child);
    if (aafAuidEqual(property, kIdentification)) {
        identificationValue.attach(got);
        classId = aafReadAuidValue(child, got);
    } else if (aafAuidEqual(property, kParentClass)) {
        parentValue.attach(got);
        aafHolder<aaf::IAAFTypeDef> type;
        // The parent class is a reference, not plain data: the value's own type is asked for its
        // object reference interface, which then resolves the value to the class definition.
        aafCheck(parentValue->GetType(type.out()));
        aafHolder<aaf::IAAFTypeDefObjectRef> reference;
        aafQuery(type.get(), aaf::kIidIAAFTypeDefObjectRef, reference);
        aafCheck(reference->GetObject(got, aaf::kIidIAAFClassDef,
                                      reinterpret_cast<aaf::IUnknown**>(parentClass.out())));
    } else if (aafAuidEqual(property, kName)) {
        nameValue.attach(got);
        className = aafReadStringValue(child, got);
    } else if (aafAuidEqual(property, kIsConcrete)) {
        concreteValue.attach(got);
        // Folds the enumerator to 0 or 1 before it is kept as the flag Initialize receives.
        concrete = aafReadEnumValue(child, got) != 0;
    }
    // Tested after every child, so the definition is settled by whichever of the four comes last.
    // The done flag keeps later children, such as the one holding the property definitions, from
    // looking the class up or creating it again.
    if (done || !identificationValue || !parentValue || !nameValue || !concreteValue) return;
    done = true;
    aafHolder<aaf::IAAFClassDef> found;
    // Any failed look-up counts as a new class.
    if (com::Failed(dictionary->LookupClassDef(classId, found.out()))) {
        writeComment(log, "new class ", className.get());
        aafHolder<aaf::IAAFClassDef> made;
        aafCheck(dictionary->CreateMetaInstance(kClassDefinitionClass, aaf::kIidIAAFClassDef,
                                                reinterpret_cast<aaf::IUnknown**>(made.out())));
        aafCheck(made->Initialize(classId, parentClass.get(), className.get(), concrete));
        // The new class is kept here unregistered. Nested property definitions add to it through
        // definedClass, and end registers it afterwards.
        definedClass = made;
        redefined = false;
    } else {
        writeComment(log, "redefine class ", className.get());
        // The dictionary's definition is used as it is: the parent, name and concreteness read
        // from the document are not applied to it.
        definedClass = found;
        redefined = true;
    }
}

void aafClassDefinitionElement::end(aafElementFrame&) {
    aafHolder<aaf::IAAFDictionary> dictionary;
    aafCheck(file->GetDictionary(dictionary.out()));
    // A class found by look-up is already in the dictionary and is not registered again. When one
    // of the four properties never came, definedClass is empty and nothing is registered.
    if (definedClass && !redefined) aafCheck(dictionary->RegisterClassDef(definedClass.get()));
}

aafPropertyDefinitionElement::aafPropertyDefinitionElement(aafElementFrame* frame_,
                                                           const xercesc::Locator* locator_,
                                                           aafHolder<aaf::IAAFFile> file_,
                                                           std::ostream* logStream)
    : aafElement(frame_, locator_, std::move(file_), logStream) {}

void aafPropertyDefinitionElement::begin(aafElementFrame&) {}
void aafPropertyDefinitionElement::parse(aafElementFrame&, int32_t, const std::u16string&) {}
void aafPropertyDefinitionElement::end(aafElementFrame&) {}

// Works in two stages: each child fills its field, and the call that completes the five finds or
// adds the property on the enclosing class. An unknown type is dealt with as soon as the Type
// child arrives, so propertyType is filled before the second stage.
void aafPropertyDefinitionElement::newitem(aafElementFrame& child) {
    aafHolder<aaf::IAAFDictionary> dictionary;
    aafCheck(file->GetDictionary(dictionary.out()));
    if (!child.element) return;
    aaf::IAAFPropertyValue* got = aafChildValue(child);
    const aaf::AUID property = aafChildProperty(child);
    if (aafAuidEqual(property, kIdentification)) {
        identificationValue.attach(got);
        propertyId = aafReadAuidValue(child, got);
    } else if (aafAuidEqual(property, kName)) {
        nameValue.attach(got);
        propertyName = aafReadStringValue(child, got);
    } else if (aafAuidEqual(property, kIsOptional)) {
        optionalValue.attach(got);
        optional = aafReadEnumValue(child, got) != 0;
    } else if (aafAuidEqual(property, kIsUniqueIdentifier)) {
        uniqueValue.attach(got);
        uniqueIdentifier = aafReadEnumValue(child, got) != 0;
    } else if (aafAuidEqual(property, kType)) {
        typeValue.attach(got);
        typeId = aafReadAuidValue(child, got);
        propertyType.clear();
        // The look-up goes by identifier. A placeholder registered below is therefore found here
        // when a later property names the same unknown type, and no second one is made.
        if (com::Failed(dictionary->LookupTypeDef(typeId, propertyType.out()))) {
            // The placeholder: a rename of DeletedType under the unknown type's identifier, named by
            // the Type element's text.
            std::cout << "<!--DELETED-->";
            aafHolder<aaf::IAAFTypeDef> deleted;
            // DeletedType is shared by all placeholders: the first unknown type creates and
            // registers it, later ones find it.
            if (com::Failed(dictionary->LookupTypeDef(kDeletedType, deleted.out()))) {
                aafCheck(dictionary->CreateMetaInstance(kEnumerationTypeClass, aaf::kIidIAAFTypeDef,
                                                        reinterpret_cast<aaf::IUnknown**>(deleted.out())));
                aafHolder<aaf::IAAFTypeDef> uint8;
                aafCheck(dictionary->LookupTypeDef(kUInt8Type, uint8.out()));
                aafHolder<aaf::IAAFTypeDefEnum> enumeration;
                aafQuery(deleted.get(), aaf::kIidIAAFTypeDefEnum, enumeration);
                // The enumeration has a single member, NULL with the value 0, stored as a UInt8.
                const int64_t values[1] = {0};
                const char16_t* const names[1] = {u"NULL"};
                aafCheck(
                    enumeration->Initialize(kDeletedType, uint8.get(), values, names, 1, u"DeletedType"));
                aafCheck(dictionary->RegisterTypeDef(deleted.get()));
            }
            aafCheck(dictionary->CreateMetaInstance(kRenameTypeClass, aaf::kIidIAAFTypeDef,
                                                    reinterpret_cast<aaf::IUnknown**>(propertyType.out())));
            aafHolder<aaf::IAAFTypeDefRename> rename;
            aafQuery(propertyType.get(), aaf::kIidIAAFTypeDefRename, rename);
            // The rename takes the missing type's own identifier, which lets the property be
            // registered with the typeId the document gave.
            aafCheck(rename->Initialize(typeId, deleted.get(), child.text.c_str()));
            aafCheck(dictionary->RegisterTypeDef(propertyType.get()));
        }
    }
    // As for classes, the children may come in any order and the second stage runs once.
    if (done || !identificationValue || !nameValue || !typeValue || !optionalValue || !uniqueValue) return;
    done = true;
    // The ClassDefinition element around the Properties element around this one.
    aafElementFrame* classFrame =
        child.parent && child.parent->parent ? child.parent->parent->parent : nullptr;
    // Three steps up from the child: its parent is this definition's own frame, the next is
    // Properties, the third the class. A shorter chain, or a class frame without a handler, ends
    // here.
    if (!classFrame || !classFrame->element) throw aafHolderError("_rep");
    aafHolder<aaf::IAAFClassDef> owner;
    owner.attach(classFrame->element->definedClass.get());
    aafHolder<aaf::IAAFPropertyDef> found;
    // A property the class already knows is only logged; the type and flags read from the document
    // change nothing.
    if (com::Succeeded(owner->LookupPropertyDef(propertyId, found.out()))) {
        writeComment(log, "redefine property ", propertyName.get());
    } else if (classFrame->element->redefined) {
        // The class existed before this document, so only optional properties may be added to it.
        // A mandatory one stops the parse at the current position.
        if (!optional) raise(u"Internal Error: Mandatory Property on pre-defined Class");
        aafHolder<aaf::IAAFPropertyDef> made;
        // This call takes neither flag: optional has just been checked, and uniqueIdentifier is
        // not passed on.
        aafCheck(owner->RegisterOptionalPropertyDef(propertyId, propertyName.get(), propertyType.get(),
                                                    made.out()));
        writeComment(log, "optional ", propertyName.get());
    } else {
        aafHolder<aaf::IAAFPropertyDef> made;
        // The class was made by the enclosing element and awaits registration in its end, so
        // mandatory and unique properties are accepted too.
        aafCheck(owner->RegisterNewPropertyDef(propertyId, propertyName.get(), propertyType.get(), optional,
                                               uniqueIdentifier, made.out()));
        writeComment(log, "new property ", propertyName.get());
    }
}
