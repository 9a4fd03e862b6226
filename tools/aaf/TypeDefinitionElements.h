// The handlers of the meta dictionary's type definitions: fixed and variable arrays, renames and
// strong references. Each collects the type's properties from its children and, once all are
// there, finds the type or makes it; a type it made is registered when its element ends.
#pragma once

#include "tools/aaf/Element.h"

#include <memory>

// The shape the four share; the derived classes choose which type they build.
class aafTypeDefinitionElementBase : public aafElement {
public:
    enum Kind { kFixedArray, kRename, kStrongReference, kVariableArray };
    aafTypeDefinitionElementBase(Kind kind, aafElementFrame* frame, const xercesc::Locator* locator,
                                 aafHolder<aaf::IAAFFile> file, std::ostream* logStream);
    void begin(aafElementFrame& frame) override;
    void parse(aafElementFrame& frame, int32_t typeCategory, const std::u16string& text) override;
    // Keeps Identification, Name, the referenced type (or class) and, for a fixed array,
    // ElementCount; with all of them, "<!--new type X-->" and the type made, or "<!--redefine type
    // X-->" and the existing one taken.
    void newitem(aafElementFrame& child) override;
    void end(aafElementFrame& frame) override;

    aafHolder<aaf::IAAFTypeDef> definedType;
    aafHolder<aaf::IAAFPropertyValue> identificationValue;
    aafHolder<aaf::IAAFPropertyValue> elementTypeValue;
    aafHolder<aaf::IAAFPropertyValue> nameValue;
    aafHolder<aaf::IAAFPropertyValue> elementCountValue; // fixed arrays only
    aaf::AUID typeId;
    aafHolder<aaf::IAAFTypeDef> elementType;      // arrays and renames
    aafHolder<aaf::IAAFClassDef> referencedClass; // strong references
    std::unique_ptr<char16_t[]> typeName;
    uint32_t elementCount = 0;
    bool done = false;

private:
    void make(aaf::IAAFDictionary* dictionary);
    Kind kind_;
};

class aafTypeDefinitionFixedArrayElement : public aafTypeDefinitionElementBase {
public:
    aafTypeDefinitionFixedArrayElement(aafElementFrame* frame, const xercesc::Locator* locator,
                                       aafHolder<aaf::IAAFFile> file, std::ostream* logStream)
        : aafTypeDefinitionElementBase(kFixedArray, frame, locator, std::move(file), logStream) {}
};
class aafTypeDefinitionRenameElement : public aafTypeDefinitionElementBase {
public:
    aafTypeDefinitionRenameElement(aafElementFrame* frame, const xercesc::Locator* locator,
                                   aafHolder<aaf::IAAFFile> file, std::ostream* logStream)
        : aafTypeDefinitionElementBase(kRename, frame, locator, std::move(file), logStream) {}
};
class aafTypeDefinitionStrongObjectReferenceElement : public aafTypeDefinitionElementBase {
public:
    aafTypeDefinitionStrongObjectReferenceElement(aafElementFrame* frame, const xercesc::Locator* locator,
                                                  aafHolder<aaf::IAAFFile> file, std::ostream* logStream)
        : aafTypeDefinitionElementBase(kStrongReference, frame, locator, std::move(file), logStream) {}
};
class aafTypeDefinitionVariableArrayElement : public aafTypeDefinitionElementBase {
public:
    aafTypeDefinitionVariableArrayElement(aafElementFrame* frame, const xercesc::Locator* locator,
                                          aafHolder<aaf::IAAFFile> file, std::ostream* logStream)
        : aafTypeDefinitionElementBase(kVariableArray, frame, locator, std::move(file), logStream) {}
};
