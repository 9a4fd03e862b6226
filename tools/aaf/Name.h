// Names of AAF definitions in the converter's normalised form (every blank an underscore), and the
// look-ups that find a definition of the dictionary by such a name.
#pragma once

#include "outside/aaf/Aaf.h"

#include <cstdint>

class aafName {
public:
    aafName() = default;
    // Copies and normalises the text (null gives a null text).
    explicit aafName(const char16_t* text);
    // The name of a class, property or type definition (asked for IAAFMetaDefinition), normalised.
    explicit aafName(aaf::IUnknown* metaDefinition);
    // The name of a definition object, normalised.
    explicit aafName(aaf::IAAFDefObject* definition);
    aafName(const aafName& other);
    aafName& operator=(const aafName& other);
    ~aafName();

    bool equals(const aafName& other) const;
    // Forgets the text without freeing it.
    void clear() { text_ = nullptr; }
    const char16_t* text() const { return text_; }

    // Each finds the first definition in enumeration order whose normalised name equals this one and
    // gives its AUID; false and the nil AUID when none does. A failing call throws its status.
    bool lookupClass(aaf::IEnumAAFClassDefs* definitions, aaf::AUID* id) const;
    bool lookupProperty(aaf::IEnumAAFPropertyDefs* definitions, aaf::AUID* id) const;
    bool lookupType(aaf::IEnumAAFTypeDefs* definitions, aaf::AUID* id) const;
    bool lookupDataDef(aaf::IEnumAAFDataDefs* definitions, aaf::AUID* id) const;
    bool lookupCodecDef(aaf::IEnumAAFCodecDefs* definitions, aaf::AUID* id) const;
    bool lookupContainerDef(aaf::IEnumAAFContainerDefs* definitions, aaf::AUID* id) const;
    bool lookupOperationDef(aaf::IEnumAAFOperationDefs* definitions, aaf::AUID* id) const;
    bool lookupParameterDef(aaf::IEnumAAFParameterDefs* definitions, aaf::AUID* id) const;
    bool lookupInterpolationDef(aaf::IEnumAAFInterpolationDefs* definitions, aaf::AUID* id) const;

    // The index of the record's member of this name (blanks in member names read as underscores);
    // false and -1 when there is none.
    bool memberIndex(aaf::IAAFTypeDefRecord* record, int32_t* index) const;

private:
    void adopt(char16_t* text);
    char16_t* text_ = nullptr;
};
