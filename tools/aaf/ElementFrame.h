// The record the converter keeps for each open element of the description, the kinds and
// expectations it assigns, and the numbers of the g:type keywords.
#pragma once

#include "tools/aaf/AafCall.h"
#include "tools/aaf/Name.h"

#include <cstdint>
#include <string>

class aafElement;

// An element's own kind, or what its children must be.
enum aafExpectation : int32_t {
    kUnknown = 0,
    kNone = 1,
    kIgnore = 2,
    kRoot = 3,
    kMetaObject = 4,
    kMember = 5,
    kItem = 6,
    kObject = 7,
    kUnit = 8,
    kScalar = 9,
    kList = 10,
    kProperty = 11,
    kItemProperty = 12,
    kRecordProperty = 13,
    kDetermining = 14,
    kRogue = 15,
};

// The name written into the log as g:cat or g:nest; "" for a value outside the table.
const char* kindName(int32_t kind);

// "Rename" 2, "Object" 3, ... "Record" 16, compared exactly; any other text (the empty one too) 1.
int32_t typeKeywordOf(const std::u16string& text);

struct aafElementFrame {
    int32_t depth = 0; // 0 for the document frame, the parent's + 1 otherwise
    aafElementFrame* parent = nullptr;
    std::u16string uri;
    std::u16string localName;
    std::u16string qName;
    aafName name; // localName normalised, for look-ups
    aaf::AUID auid;
    aafHolder<aaf::IAAFClassDef> classDef;
    aafHolder<aaf::IAAFPropertyDef> propertyDef;
    aafHolder<aaf::IAAFTypeDef> typeDef;     // the value's type, renames resolved
    aafHolder<aaf::IAAFTypeDef> elementType; // item type of a multiple, actual type of an indirect value
    aafHolder<aaf::IAAFTypeDefRename> renameTypeDef;
    aafHolder<aaf::IAAFTypeDefIndirect> indirectTypeDef;
    aafElement* element = nullptr; // not owned: the conversion's pool keeps every handler
    int32_t typeCategory = 0;
    std::u16string gType;
    std::u16string gSuper;
    std::u16string gFmt;
    std::u16string gCount;
    std::u16string gIndex;
    std::u16string gUid;
    std::u16string gOpaqueAuid;
    std::u16string text;
    int32_t typeKeyword = 1;
    aafName typeName;
    bool isList = false;
    aafExpectation ownKind = kUnknown;
    aafExpectation expectation = kRoot;
};
