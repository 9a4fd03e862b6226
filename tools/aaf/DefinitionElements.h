// The handlers of the meta dictionary's class and property definitions: each collects its
// definition's properties from its children and, once all are there, finds or makes the definition.
#pragma once

#include "tools/aaf/Element.h"

#include <memory>

class aafClassDefinitionElement : public aafElement {
public:
    aafClassDefinitionElement(aafElementFrame* frame, const xercesc::Locator* locator,
                              aafHolder<aaf::IAAFFile> file, std::ostream* logStream);
    void begin(aafElementFrame& frame) override;
    void parse(aafElementFrame& frame, int32_t typeCategory, const std::u16string& text) override;
    // Keeps Identification, ParentClass, Name and IsConcrete; with all four, looks the class up and
    // makes it when it is new ("<!--new class X-->") or takes it ("<!--redefine class X-->").
    void newitem(aafElementFrame& child) override;
    // Registers a class this element made, after its property definitions were added.
    void end(aafElementFrame& frame) override;

    aafHolder<aaf::IAAFPropertyValue> identificationValue;
    aafHolder<aaf::IAAFPropertyValue> parentValue;
    aafHolder<aaf::IAAFPropertyValue> nameValue;
    aafHolder<aaf::IAAFPropertyValue> concreteValue;
    aaf::AUID classId;
    aafHolder<aaf::IAAFClassDef> parentClass;
    std::unique_ptr<char16_t[]> className;
    int32_t concrete = 0;
    bool done = false;
};

class aafPropertyDefinitionElement : public aafElement {
public:
    aafPropertyDefinitionElement(aafElementFrame* frame, const xercesc::Locator* locator,
                                 aafHolder<aaf::IAAFFile> file, std::ostream* logStream);
    void begin(aafElementFrame& frame) override;
    void parse(aafElementFrame& frame, int32_t typeCategory, const std::u16string& text) override;
    // Keeps Identification, Name, Type, IsOptional and IsUniqueIdentifier; a type the dictionary
    // lacks becomes a rename of the placeholder DeletedType. With all five, adds the property to the
    // class of the enclosing ClassDefinition element.
    void newitem(aafElementFrame& child) override;
    void end(aafElementFrame& frame) override;

    aafHolder<aaf::IAAFPropertyValue> identificationValue;
    aafHolder<aaf::IAAFPropertyValue> nameValue;
    aafHolder<aaf::IAAFPropertyValue> typeValue;
    aafHolder<aaf::IAAFPropertyValue> optionalValue;
    aafHolder<aaf::IAAFPropertyValue> uniqueValue;
    aaf::AUID propertyId;
    std::unique_ptr<char16_t[]> propertyName;
    aaf::AUID typeId;
    aafHolder<aaf::IAAFTypeDef> propertyType;
    int32_t optional = 0;
    int32_t uniqueIdentifier = 0;
    bool done = false;
};

// Helpers the definition handlers share to read a child's value through the child frame's type.
aaf::AUID aafChildProperty(const aafElementFrame& child);
aaf::AUID aafReadAuidValue(const aafElementFrame& child, aaf::IAAFPropertyValue* value);
std::unique_ptr<char16_t[]> aafReadStringValue(const aafElementFrame& child, aaf::IAAFPropertyValue* value);
// The enumerator's integer, whole (a Boolean's is 0 or 1).
int64_t aafReadEnumValue(const aafElementFrame& child, aaf::IAAFPropertyValue* value);
