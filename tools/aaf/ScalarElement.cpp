// Values given as text.
#include "tools/aaf/ScalarElement.h"

#include "tools/aaf/Identifiers.h"
#include "tools/aaf/LogText.h"
#include "tools/aaf/ValueText.h"

#include <vector>

namespace {

using namespace aafId;

// Used to tell record types and referenced classes apart by id, so the object passed has to answer
// IAAFMetaDefinition.
aaf::AUID auidOf(aaf::IUnknown* definition) {
    aafHolder<aaf::IAAFMetaDefinition> meta;
    aafQuery(definition, aaf::kIidIAAFMetaDefinition, meta);
    aaf::AUID id;
    aafCheck(meta->GetAUID(&id));
    return id;
}

// One kind of definition that a weak reference can name: enumerate, look up by name, fetch by AUID.
template <typename Enum, typename Definition>
bool findByName(aaf::IAAFDictionary* dictionary, const aafName& name, aafHolder<Definition>& found,
                aaf::HRESULT (aaf::IAAFDictionary::*enumerate)(Enum**),
                bool (aafName::*lookup)(Enum*, aaf::AUID*) const,
                aaf::HRESULT (aaf::IAAFDictionary::*fetch)(const aaf::AUID&, Definition**)) {
    // Works in two steps because the name lookup yields only an id, and the definition is then
    // fetched by it. False means just that the name is unknown, with found left as it was; a
    // failing enumeration or fetch goes through aafCheck instead.
    aafHolder<Enum> definitions;
    aafCheck((dictionary->*enumerate)(definitions.out()));
    aaf::AUID id;
    if (!(name.*lookup)(definitions.get(), &id)) return false;
    aafCheck((dictionary->*fetch)(id, found.out()));
    return true;
}

} // namespace

// All the work is in parse: a value given as text is known only at the end tag, and a scalar
// expects no child elements that newitem would have to take in.
void aafScalarElement::begin(aafElementFrame&) {}
void aafScalarElement::newitem(aafElementFrame&) {}
void aafScalarElement::end(aafElementFrame&) {}

// The category is the one the recogniser left in the frame. For a rename it is that of the base,
// as is own.typeDef, so each case can query the concrete interface directly. Each case that
// succeeds leaves its result in value.
void aafScalarElement::parse(aafElementFrame& own, int32_t typeCategory, const std::u16string& text) {
    switch (typeCategory) {
    case aaf::kCategoryInt:
        parseInteger(own, text);
        break;
    case aaf::kCategoryCharacter:
        // The recogniser accepts character types as scalars, so an element of such a type gets as
        // far as its end tag and ends the parse here.
        raise(u"Internal Error: UNIMPLEMENTED scalar format");
    case aaf::kCategoryWeakObjRef:
        parseWeakReference(own, text);
        break;
    case aaf::kCategoryEnum: {
        aafHolder<aaf::IAAFTypeDefEnum> type;
        aafQuery(own.typeDef.get(), aaf::kIidIAAFTypeDefEnum, type);
        // The text has to be the name of a member of the enumeration; a number is not converted.
        // It arrives already trimmed, so layout around the name does no harm.
        aafCheck(type->CreateValueFromName(text.c_str(), value.out()));
        break;
    }
    case aaf::kCategoryRecord:
        parseRecord(own, text);
        break;
    case aaf::kCategoryString: {
        aafHolder<aaf::IAAFTypeDefString> type;
        aafQuery(own.typeDef.get(), aaf::kIidIAAFTypeDefString, type);
        // The terminating zero goes with the text.
        aafCheck(type->CreateValueFromCString(text.c_str(), uint32_t((text.size() + 1) * 2), value.out()));
        break;
    }
    case aaf::kCategoryExtEnum: {
        aafHolder<aaf::IAAFTypeDefExtEnum> type;
        aafQuery(own.typeDef.get(), aaf::kIidIAAFTypeDefExtEnum, type);
        aafCheck(type->CreateValueFromName(text.c_str(), value.out()));
        break;
    }
    default:
        raise(u"Internal Error: unknown scalar format");
    }
    // Has to come after the switch: the cases build a value of the base type in own.typeDef, and
    // that value is what a rename goes around.
    wrapInRename(own);
}

void aafScalarElement::parseInteger(aafElementFrame& own, const std::u16string& text) {
    // The whole number, kept to the type's range: refused, never cut, when the type cannot hold it.
    const aafIntegerText number = aafReadInteger(text.c_str());
    // integerBytes fills this in, and CreateValue has to get the same size as the bytes were made
    // for. start and used are both offsets into the text, so with start 2 and used 5 the piece
    // passed on is the 3 characters from position 2. The rename pointer is null for a type
    // declared without one.
    uint32_t size = 0;
    const std::vector<uint8_t> bytes =
        integerBytes(own, own.typeDef.get(), own.renameTypeDef.get(),
                     text.substr(number.start, number.used - number.start), number, &size);
    aafHolder<aaf::IAAFTypeDefInt> type;
    aafQuery(own.typeDef.get(), aaf::kIidIAAFTypeDefInt, type);
    value.clear();
    aafCheck(type->CreateValue(bytes.data(), size, value.out()));
}

// Handles records written as one text. Which reader applies depends on the type's id, and the
// branches match the four ids that expectationsOfType treats as scalars; an id added there without
// a branch here ends in the message below.
void aafScalarElement::parseRecord(aafElementFrame& own, const std::u16string& text) {
    const aaf::AUID typeId = auidOf(own.typeDef.get());
    aafHolder<aaf::IAAFTypeDefRecord> type;
    aafQuery(own.typeDef.get(), aaf::kIidIAAFTypeDefRecord, type);
    // Generic because the readers return different packed types; it needs only data() and size().
    // The bytes go to CreateValueFromStruct as one block, so they must already have the layout of
    // the record.
    auto make = [&](const auto& packed) {
        value.clear();
        aafCheck(type->CreateValueFromStruct(packed.data(), uint32_t(packed.size()), value.out()));
    };
    // A number too large for its field (or a denominator of 0) is refused with the element's name.
    try {
        if (aafAuidEqual(typeId, kAuidType)) {
            // An AUID is read into its structure first and needs a separate packing step; the
            // other three readers give packed bytes directly.
            make(aafPackAuid(aafReadAuid(text)));
        } else if (aafAuidEqual(typeId, kMobIdType)) {
            make(aafReadMobId(text));
        } else if (aafAuidEqual(typeId, kRationalType)) {
            make(aafReadRational(text));
        } else if (aafAuidEqual(typeId, kTimeStampType)) {
            make(aafReadTimeStamp(text));
        } else {
            raise(u"Internal Error: unknown scalar Record format");
        }
    } catch (const aafValueRefused& refused) {
        // The readers know neither the element nor its position, so their refusal is turned into a
        // parse error here. The element's qualified name goes in front, as in "EditRate: "
        // followed by the reason.
        raise((own.qName + u": " + refused.reason).c_str());
    }
}

// The text is the name of a definition. The class the reference type points to decides in which of
// the dictionary's lists the name is looked up, so the same name can mean different things in
// references of different types.
void aafScalarElement::parseWeakReference(aafElementFrame& own, const std::u16string& text) {
    aafHolder<aaf::IAAFDictionary> dictionary;
    aafCheck(file->GetDictionary(dictionary.out()));
    aafHolder<aaf::IAAFTypeDefObjectRef> type;
    aafQuery(own.typeDef.get(), aaf::kIidIAAFTypeDefObjectRef, type);
    const aafName name(text.c_str());
    aafHolder<aaf::IAAFClassDef> referenced;
    aafCheck(type->GetObjectType(referenced.out()));
    const aaf::AUID kind = auidOf(referenced.get());

    // The definition named, or a placeholder for a class or type not defined yet; null otherwise.
    aafHolder<aaf::IUnknown> target;
    auto take = [&](auto& definition) { target.attach(definition.get()); };
    // Marks the place in the log where a placeholder was used, so that a reader can tell it from a
    // resolved name. The name is escaped because it comes from the document.
    auto forward = [&] {
        log << "<!--FORWARD REFERENCE TO ";
        xmlEscape(log, name.text());
        log << "-->";
    };
    using D = aaf::IAAFDictionary;
    if (aafAuidEqual(kind, kClassDefinition)) {
        aafHolder<aaf::IAAFClassDef> found;
        if (!findByName(dictionary.get(), name, found, &D::GetClassDefs, &aafName::lookupClass,
                        &D::LookupClassDef)) {
            forward();
            aafCheck(dictionary->LookupClassDef(kClassDefinition, found.out()));
        }
        take(found);
    } else if (aafAuidEqual(kind, kDataDefinition)) {
        // For this and the other kinds without a placeholder, an unknown name leaves target null
        // and writes nothing to the log.
        aafHolder<aaf::IAAFDataDef> found;
        if (findByName(dictionary.get(), name, found, &D::GetDataDefs, &aafName::lookupDataDef,
                       &D::LookupDataDef))
            take(found);
    } else if (aafAuidEqual(kind, kContainerDefinition)) {
        aafHolder<aaf::IAAFContainerDef> found;
        if (findByName(dictionary.get(), name, found, &D::GetContainerDefs, &aafName::lookupContainerDef,
                       &D::LookupContainerDef))
            take(found);
    } else if (aafAuidEqual(kind, kCodecDefinition)) {
        aafHolder<aaf::IAAFCodecDef> found;
        if (findByName(dictionary.get(), name, found, &D::GetCodecDefs, &aafName::lookupCodecDef,
                       &D::LookupCodecDef))
            take(found);
    } else if (aafAuidEqual(kind, kOperationDefinition)) {
        aafHolder<aaf::IAAFOperationDef> found;
        if (findByName(dictionary.get(), name, found, &D::GetOperationDefs, &aafName::lookupOperationDef,
                       &D::LookupOperationDef))
            take(found);
    } else if (aafAuidEqual(kind, kParameterDefinition)) {
        aafHolder<aaf::IAAFParameterDef> found;
        if (findByName(dictionary.get(), name, found, &D::GetParameterDefs, &aafName::lookupParameterDef,
                       &D::LookupParameterDef))
            take(found);
    } else if (aafAuidEqual(kind, kInterpolationDefinition)) {
        aafHolder<aaf::IAAFInterpolationDef> found;
        if (findByName(dictionary.get(), name, found, &D::GetInterpolationDefs,
                       &aafName::lookupInterpolationDef, &D::LookupInterpolationDef))
            take(found);
    } else if (aafAuidEqual(kind, kTypeDefinition)) {
        aafHolder<aaf::IAAFTypeDef> found;
        if (!findByName(dictionary.get(), name, found, &D::GetTypeDefs, &aafName::lookupType,
                        &D::LookupTypeDef)) {
            forward();
            aafCheck(dictionary->LookupTypeDef(kUInt8Type, found.out()));
        }
        take(found);
    }
    // Reached with null when the name is unknown or the referenced class is none of the kinds
    // above. No value is created then and value is left as it was, so code that uses it has to
    // allow for an empty one.
    if (!target) return;
    value.clear();
    aafCheck(type->CreateValue(target.get(), value.out()));
}
