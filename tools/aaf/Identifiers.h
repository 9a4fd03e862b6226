// The fixed AUIDs of the meta-model that the element handlers test and use.
#pragma once

#include "outside/aaf/Aaf.h"

namespace aafId {

// Types: Data1 then the type label.
constexpr aaf::AUID type(uint32_t data1) {
    // Only data1 varies, so two type ids differ in their first field alone. metaClass and property
    // end in other eight-byte labels, so an id made by one of these functions can never equal an
    // id made by another.
    return {data1, 0x0000, 0x0000, {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x04, 0x01, 0x01}};
}
// Classes: the class label with the second and third fields.
constexpr aaf::AUID metaClass(uint16_t data2, uint16_t data3) {
    // Here the first field is fixed and the class is told by data2 and data3 together.
    // kDataDefinition and kOperationDefinition share data2 0x0101 and differ only in data3, 0x1B00
    // against 0x1C00.
    return {0x0D010101, data2, data3, {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x06, 0x01, 0x01}};
}
// Properties of the meta definitions.
constexpr aaf::AUID property(uint32_t data1, uint16_t data2) {
    // Both arguments count: kIsConcrete and kType share data1 0x06010107 and are told apart by
    // 0x0300 and 0x0400.
    return {data1, data2, 0x0000, {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x02}};
}

// The constants are inline, so each is one object however many sources include this header, and
// constexpr, so they need no start-up code.
inline constexpr aaf::AUID kAuidType = type(0x01030100);
inline constexpr aaf::AUID kMobIdType = type(0x01030200);
inline constexpr aaf::AUID kRationalType = type(0x03010100);
inline constexpr aaf::AUID kTimeStampType = type(0x03010700);
inline constexpr aaf::AUID kUInt8Type = type(0x01010100);
// The converter's own placeholder for property types the dictionary lacks.
inline constexpr aaf::AUID kDeletedType = {
    0x96282A82, 0xC05C, 0x49E5, {0x86, 0x09, 0x38, 0x4F, 0x75, 0x43, 0xE8, 0xB1}};

inline constexpr aaf::AUID kClassDefinition = metaClass(0x0201, 0x0000);
// aafObjectElement::begin compares with this id to take the file's own Header instead of creating
// an object.
inline constexpr aaf::AUID kHeaderClass = metaClass(0x0101, 0x2F00);
inline constexpr aaf::AUID kMetaDictionaryClass = metaClass(0x0225, 0x0000);
inline constexpr aaf::AUID kPropertyDefinitionClass = metaClass(0x0202, 0x0000);
// The meta-dictionary's lists of definitions and a class definition's properties.
inline constexpr aaf::AUID kClassDefinitionsProperty = property(0x06010107, 0x0700);
inline constexpr aaf::AUID kTypeDefinitionsProperty = property(0x06010107, 0x0800);
inline constexpr aaf::AUID kPropertiesProperty = property(0x06010107, 0x0200);
inline constexpr aaf::AUID kTypeDefinition = metaClass(0x0203, 0x0000);
// An enumeration and a rename are kinds of type definition with class ids of their own, so a test
// against kTypeDefinition alone does not match them.
inline constexpr aaf::AUID kEnumerationTypeClass = metaClass(0x0207, 0x0000);
inline constexpr aaf::AUID kRenameTypeClass = metaClass(0x020E, 0x0000);
inline constexpr aaf::AUID kDataDefinition = metaClass(0x0101, 0x1B00);
inline constexpr aaf::AUID kOperationDefinition = metaClass(0x0101, 0x1C00);
inline constexpr aaf::AUID kParameterDefinition = metaClass(0x0101, 0x1D00);
inline constexpr aaf::AUID kCodecDefinition = metaClass(0x0101, 0x1F00);
inline constexpr aaf::AUID kContainerDefinition = metaClass(0x0101, 0x2000);
inline constexpr aaf::AUID kInterpolationDefinition = metaClass(0x0101, 0x2100);

inline constexpr aaf::AUID kFixedArrayTypeClass = metaClass(0x0208, 0x0000);
inline constexpr aaf::AUID kVariableArrayTypeClass = metaClass(0x0209, 0x0000);
inline constexpr aaf::AUID kStrongReferenceTypeClass = metaClass(0x0205, 0x0000);

// Fixed and variable arrays name their element type through different properties, 0x0C00 here and
// 0x0D00 in kVariableElementType, so the array's class decides which one applies.
inline constexpr aaf::AUID kFixedElementType = property(0x06010107, 0x0C00);
// Its first field differs from that of the element type properties, so the id cannot be derived
// from theirs.
inline constexpr aaf::AUID kElementCount = property(0x03010203, 0x0300);
inline constexpr aaf::AUID kRenamedType = property(0x06010107, 0x1200);
inline constexpr aaf::AUID kReferencedType = property(0x06010107, 0x0900);
inline constexpr aaf::AUID kVariableElementType = property(0x06010107, 0x0D00);
inline constexpr aaf::AUID kIdentification = property(0x06010107, 0x1300);
inline constexpr aaf::AUID kName = property(0x03020401, 0x0201);
inline constexpr aaf::AUID kParentClass = property(0x06010107, 0x0100);
inline constexpr aaf::AUID kIsConcrete = property(0x06010107, 0x0300);
inline constexpr aaf::AUID kType = property(0x06010107, 0x0400);
inline constexpr aaf::AUID kIsOptional = property(0x03010202, 0x0100);
inline constexpr aaf::AUID kIsUniqueIdentifier = property(0x06010107, 0x0600);

} // namespace aafId
