// Type definitions of the meta dictionary.
#include "tools/aaf/TypeDefinitionElements.h"

#include "tools/aaf/DefinitionElements.h"
#include "tools/aaf/Identifiers.h"
#include "tools/aaf/LogText.h"

namespace {

// The referenced property and the class of the new definition, by kind.
struct KindRow {
    aaf::AUID referencedProperty;
    aaf::AUID definitionClass;
};
const KindRow kKinds[] = {
    {aafId::kFixedElementType, aafId::kFixedArrayTypeClass},
    {aafId::kRenamedType, aafId::kRenameTypeClass},
    {aafId::kReferencedType, aafId::kStrongReferenceTypeClass},
    {aafId::kVariableElementType, aafId::kVariableArrayTypeClass},
};

} // namespace

aafTypeDefinitionElementBase::aafTypeDefinitionElementBase(Kind kind, aafElementFrame* frame_,
                                                           const xercesc::Locator* locator_,
                                                           aafHolder<aaf::IAAFFile> file_,
                                                           std::ostream* logStream)
    : aafElement(frame_, locator_, std::move(file_), logStream), kind_(kind) {}

void aafTypeDefinitionElementBase::begin(aafElementFrame&) {}
void aafTypeDefinitionElementBase::parse(aafElementFrame&, int32_t, const std::u16string&) {}

void aafTypeDefinitionElementBase::newitem(aafElementFrame& child) {
    aafHolder<aaf::IAAFDictionary> dictionary;
    aafCheck(file->GetDictionary(dictionary.out()));
    if (!child.element) return;
    aaf::IAAFPropertyValue* got = aafChildValue(child);
    const aaf::AUID property = aafChildProperty(child);
    if (aafAuidEqual(property, aafId::kIdentification)) {
        identificationValue.attach(got);
        typeId = aafReadAuidValue(child, got);
    } else if (aafAuidEqual(property, aafId::kName)) {
        nameValue.attach(got);
        typeName = aafReadStringValue(child, got);
    } else if (aafAuidEqual(property, kKinds[kind_].referencedProperty)) {
        elementTypeValue.attach(got);
        aafHolder<aaf::IAAFTypeDef> type;
        aafCheck(elementTypeValue->GetType(type.out()));
        aafHolder<aaf::IAAFTypeDefObjectRef> reference;
        aafQuery(type.get(), aaf::kIidIAAFTypeDefObjectRef, reference);
        if (kind_ == kStrongReference) {
            aafCheck(reference->GetObject(got, aaf::kIidIAAFClassDef,
                                          reinterpret_cast<aaf::IUnknown**>(referencedClass.out())));
        } else {
            aafCheck(reference->GetObject(got, aaf::kIidIAAFTypeDef,
                                          reinterpret_cast<aaf::IUnknown**>(elementType.out())));
        }
    } else if (kind_ == kFixedArray && aafAuidEqual(property, aafId::kElementCount)) {
        elementCountValue.attach(got);
        aafHolder<aaf::IAAFTypeDef> type;
        aafCheck(elementCountValue->GetType(type.out()));
        aafHolder<aaf::IAAFTypeDefInt> integer;
        aafQuery(type.get(), aaf::kIidIAAFTypeDefInt, integer);
        uint8_t bytes[4] = {};
        aafCheck(integer->GetInteger(got, bytes, 4));
        elementCount = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                       uint32_t(bytes[3]) << 24;
    }
    if (done || !identificationValue || !nameValue || !elementTypeValue) return;
    if (kind_ == kFixedArray && !elementCountValue) return;
    done = true;
    make(dictionary.get());
}

void aafTypeDefinitionElementBase::make(aaf::IAAFDictionary* dictionary) {
    aafHolder<aaf::IAAFTypeDef> found;
    if (com::Succeeded(dictionary->LookupTypeDef(typeId, found.out()))) {
        log << "<!--redefine type ";
        xmlEscape(log, typeName.get());
        log << "-->";
        definedType = found;
        redefined = true;
        return;
    }
    log << "<!--new type ";
    xmlEscape(log, typeName.get());
    log << "-->";
    const aaf::AUID& definitionClass = kKinds[kind_].definitionClass;
    aaf::IUnknown** made = nullptr;
    switch (kind_) {
    case kFixedArray: {
        aafHolder<aaf::IAAFTypeDefFixedArray> type;
        made = reinterpret_cast<aaf::IUnknown**>(type.out());
        aafCheck(dictionary->CreateMetaInstance(definitionClass, aaf::kIidIAAFTypeDefFixedArray, made));
        aafCheck(type->Initialize(typeId, elementType.get(), elementCount, typeName.get()));
        aafQuery(type.get(), aaf::kIidIAAFTypeDef, definedType);
        break;
    }
    case kRename: {
        aafHolder<aaf::IAAFTypeDefRename> type;
        made = reinterpret_cast<aaf::IUnknown**>(type.out());
        aafCheck(dictionary->CreateMetaInstance(definitionClass, aaf::kIidIAAFTypeDefRename, made));
        aafCheck(type->Initialize(typeId, elementType.get(), typeName.get()));
        aafQuery(type.get(), aaf::kIidIAAFTypeDef, definedType);
        break;
    }
    case kStrongReference: {
        aafHolder<aaf::IAAFTypeDefStrongObjRef> type;
        made = reinterpret_cast<aaf::IUnknown**>(type.out());
        aafCheck(dictionary->CreateMetaInstance(definitionClass, aaf::kIidIAAFTypeDefStrongObjRef, made));
        aafCheck(type->Initialize(typeId, referencedClass.get(), typeName.get()));
        aafQuery(type.get(), aaf::kIidIAAFTypeDef, definedType);
        break;
    }
    case kVariableArray: {
        aafHolder<aaf::IAAFTypeDefVariableArray> type;
        made = reinterpret_cast<aaf::IUnknown**>(type.out());
        aafCheck(dictionary->CreateMetaInstance(definitionClass, aaf::kIidIAAFTypeDefVariableArray, made));
        aafCheck(type->Initialize(typeId, elementType.get(), typeName.get()));
        aafQuery(type.get(), aaf::kIidIAAFTypeDef, definedType);
        break;
    }
    }
    redefined = false;
}

void aafTypeDefinitionElementBase::end(aafElementFrame&) {
    aafHolder<aaf::IAAFDictionary> dictionary;
    aafCheck(file->GetDictionary(dictionary.out()));
    if (definedType && !redefined) aafCheck(dictionary->RegisterTypeDef(definedType.get()));
}
