// AAF stand-in: the file, dictionary and definition interfaces the converter calls, held in memory
// over the COM stand-in's IUnknown. Definitions are named by 16-byte AUIDs (com::GUID's four fields).
#pragma once

#include "outside/com/Com.h"

#include <cstdint>

namespace aaf {

using com::HRESULT;
using com::IUnknown;
using AUID = com::GUID;

// Failures of our own, all negative: what the calls below answer besides the COM stand-in's codes.
inline constexpr HRESULT kENotFound = int32_t(0x80AA0001);        // no definition with that AUID
inline constexpr HRESULT kENoMoreObjects = int32_t(0x80AA0002);   // an enumeration is over
inline constexpr HRESULT kEUnknownClass = int32_t(0x80AA0003);    // a class AUID the dictionary lacks
inline constexpr HRESULT kEForeignProperty = int32_t(0x80AA0004); // a property the class does not have
inline constexpr HRESULT kEWrongType = int32_t(0x80AA0005);       // a value of another type
inline constexpr HRESULT kEUnknownEnumerator = int32_t(0x80AA0006);
inline constexpr HRESULT kEBadIndex = int32_t(0x80AA0007);    // a member or array index past the end
inline constexpr HRESULT kESmallBuffer = int32_t(0x80AA0008); // a name buffer shorter than the name
inline constexpr HRESULT kEAlreadyInitialized = int32_t(0x80AA0009);
inline constexpr HRESULT kEDuplicate = int32_t(0x80AA000A);      // registering an AUID already known
inline constexpr HRESULT kENotInitialized = int32_t(0x80AA000B); // registering a definition never initialised
inline constexpr HRESULT kERegistered = int32_t(0x80AA000C); // a new mandatory property on a registered class
inline constexpr HRESULT kEClosed = int32_t(0x80AA000D);     // saving or closing a closed file
inline constexpr HRESULT kEWriteFailed = int32_t(0x80AA000E); // the dump could not be written

// Type categories, in the numbering the converter switches on.
inline constexpr int32_t kCategoryInt = 1;
inline constexpr int32_t kCategoryCharacter = 2;
inline constexpr int32_t kCategoryStrongObjRef = 3;
inline constexpr int32_t kCategoryWeakObjRef = 4;
inline constexpr int32_t kCategoryRename = 5;
inline constexpr int32_t kCategoryEnum = 6;
inline constexpr int32_t kCategoryFixedArray = 7;
inline constexpr int32_t kCategoryVariableArray = 8;
inline constexpr int32_t kCategorySet = 9;
inline constexpr int32_t kCategoryRecord = 10;
inline constexpr int32_t kCategoryStream = 11;
inline constexpr int32_t kCategoryString = 12;
inline constexpr int32_t kCategoryExtEnum = 13;
inline constexpr int32_t kCategoryIndirect = 14;
inline constexpr int32_t kCategoryOpaque = 15;
inline constexpr int32_t kCategoryEncoding = 16;

// Interface identifiers.
extern const com::GUID kIidIAAFObject;
extern const com::GUID kIidIAAFMetaDefinition;
extern const com::GUID kIidIAAFClassDef;
extern const com::GUID kIidIAAFDefObject;
extern const com::GUID kIidIAAFTypeDef;
extern const com::GUID kIidIAAFTypeDefInt;
extern const com::GUID kIidIAAFTypeDefRecord;
extern const com::GUID kIidIAAFTypeDefEnum;
extern const com::GUID kIidIAAFTypeDefVariableArray;
extern const com::GUID kIidIAAFTypeDefString;
extern const com::GUID kIidIAAFTypeDefRename;
extern const com::GUID kIidIAAFTypeDefObjectRef;
extern const com::GUID kIidIAAFTypeDefFixedArray;
extern const com::GUID kIidIAAFTypeDefSet;
extern const com::GUID kIidIAAFTypeDefStrongObjRef;
extern const com::GUID kIidIAAFTypeDefExtEnum;
extern const com::GUID kIidIAAFTypeDefIndirect;
// Our own identifiers for the interfaces only ever reached through the SDK's own calls.
extern const com::GUID kIidIAAFPropertyDef;
extern const com::GUID kIidIAAFDictionary;
extern const com::GUID kIidIAAFFile;
extern const com::GUID kIidIAAFHeader;
extern const com::GUID kIidIAAFContentStorage;

// The names of a meta definition (classes, properties, types). Name lengths are in bytes and count
// the terminating zero.
struct IAAFMetaDefinition : IUnknown {
    virtual HRESULT GetAUID(AUID* id) = 0;
    virtual HRESULT GetNameBufLen(uint32_t* bytes) = 0;
    virtual HRESULT GetName(char16_t* name, uint32_t bytes) = 0;
};

// The names of a definition object (data, codec, container, operation, parameter, interpolation).
struct IAAFDefObject : IUnknown {
    virtual HRESULT GetAUID(AUID* id) = 0;
    virtual HRESULT GetNameBufLen(uint32_t* bytes) = 0;
    virtual HRESULT GetName(char16_t* name, uint32_t bytes) = 0;
};

struct IAAFTypeDef : IUnknown {
    virtual HRESULT GetTypeCategory(int32_t* category) = 0;
};
struct IAAFClassDef;

// A value of one type, kept as that type's bytes (integers little-endian, records packed), or as the
// list of its elements (sets and arrays of references).
struct IAAFPropertyValue : IUnknown {
    virtual HRESULT GetType(IAAFTypeDef** type) = 0;
};

struct IAAFPropertyDef;

// An object of the file: the values of the properties of its class and the class's ancestors.
// kEForeignProperty for a property of another class, kEWrongType for a value of another type than
// the property's, kENotFound for a property not present.
struct IAAFObject : IUnknown {
    virtual HRESULT IsPropertyPresent(IAAFPropertyDef* property, int32_t* present) = 0;
    virtual HRESULT GetPropertyValue(IAAFPropertyDef* property, IAAFPropertyValue** value) = 0;
    virtual HRESULT SetPropertyValue(IAAFPropertyDef* property, IAAFPropertyValue* value) = 0;
    // A new empty value of the property's type (an empty set or array, a zero record), not yet set.
    virtual HRESULT CreateOptionalPropertyValue(IAAFPropertyDef* property, IAAFPropertyValue** value) = 0;
};

// A moment in UTC as the file records it.
struct TimeStamp {
    int16_t year = 0;
    uint8_t month = 0;
    uint8_t day = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    uint8_t fraction = 0; // hundredths of a second
};

struct IAAFContentStorage : IUnknown {};
struct IAAFHeader : IUnknown {
    virtual HRESULT GetContentStorage(IAAFContentStorage** storage) = 0;
    // When the file was last saved (when it was made, before the first save).
    virtual HRESULT GetLastModified(TimeStamp* stamp) = 0;
};

// The calls below that take a value answer kEWrongType for a value of another type, and those that
// take a size answer kEWrongType when it is not the type's own.
struct IAAFTypeDefInt : IUnknown {
    virtual HRESULT GetSize(uint32_t* bytes) = 0;
    virtual HRESULT CreateValue(const void* integer, uint32_t bytes, IAAFPropertyValue** value) = 0;
    virtual HRESULT GetInteger(IAAFPropertyValue* value, void* integer, uint32_t bytes) = 0;
};

// Enumerators by exact name; kEUnknownEnumerator for another name.
struct IAAFTypeDefEnum : IUnknown {
    // Once, on a type made by CreateMetaInstance: the integer element type and the enumerators.
    virtual HRESULT Initialize(const AUID& id, IAAFTypeDef* elementType, const int64_t* values,
                               const char16_t* const* names, uint32_t count, const char16_t* typeName) = 0;
    virtual HRESULT CreateValueFromName(const char16_t* name, IAAFPropertyValue** value) = 0;
    virtual HRESULT GetIntegerValue(IAAFPropertyValue* value, int64_t* integer) = 0;
};
struct IAAFTypeDefExtEnum : IUnknown {
    virtual HRESULT CreateValueFromName(const char16_t* name, IAAFPropertyValue** value) = 0;
};

// 16-bit text; a value keeps the units up to the first 0, and counts those.
struct IAAFTypeDefString : IUnknown {
    virtual HRESULT CreateValueFromCString(const void* text, uint32_t bytes, IAAFPropertyValue** value) = 0;
    virtual HRESULT GetCount(IAAFPropertyValue* value, uint32_t* count) = 0;
    virtual HRESULT GetElements(IAAFPropertyValue* value, void* text, uint32_t bytes) = 0;
};

// A reference to an object of the referenced class (for weak references, a definition).
struct IAAFTypeDefObjectRef : IUnknown {
    virtual HRESULT GetObjectType(IAAFClassDef** referenced) = 0;
    virtual HRESULT CreateValue(IUnknown* object, IAAFPropertyValue** value) = 0;
    virtual HRESULT GetObject(IAAFPropertyValue* value, const com::GUID& iid, IUnknown** object) = 0;
};

// A type that gives another a new name.
struct IAAFTypeDefRename : IUnknown {
    // Once, on a type made by CreateMetaInstance.
    virtual HRESULT Initialize(const AUID& id, IAAFTypeDef* base, const char16_t* name) = 0;
    virtual HRESULT GetBaseType(IAAFTypeDef** base) = 0;
    // A value of the rename carrying a value of the base type.
    virtual HRESULT CreateValue(IAAFPropertyValue* base, IAAFPropertyValue** value) = 0;
    // The value of the base type that a value of the rename carries.
    virtual HRESULT GetBaseValue(IAAFPropertyValue* value, IAAFPropertyValue** base) = 0;
};

// Arrays and strong references, as the meta dictionary makes them: each Initialize once, on a type
// made by CreateMetaInstance.
// Arrays of integers keep their elements' bytes in order: CreateValueFromCArray takes a whole number
// of elements (the fixed array exactly its count), GetCArray gives them back.
struct IAAFTypeDefFixedArray : IUnknown {
    virtual HRESULT Initialize(const AUID& id, IAAFTypeDef* elementType, uint32_t count,
                               const char16_t* name) = 0;
    virtual HRESULT GetType(IAAFTypeDef** elementType) = 0;
    virtual HRESULT GetCount(uint32_t* count) = 0;
    virtual HRESULT CreateValueFromCArray(const void* data, uint32_t bytes, IAAFPropertyValue** value) = 0;
    virtual HRESULT GetCArray(IAAFPropertyValue* value, void* data, uint32_t bytes) = 0;
    // kEBadIndex at or past the count.
    virtual HRESULT SetElementValue(IAAFPropertyValue* array, uint32_t index, IAAFPropertyValue* element) = 0;
};
struct IAAFTypeDefVariableArray : IUnknown {
    virtual HRESULT CreateEmptyValue(IAAFPropertyValue** value) = 0;
    virtual HRESULT AppendElement(IAAFPropertyValue* array, IAAFPropertyValue* element) = 0;
    virtual HRESULT Initialize(const AUID& id, IAAFTypeDef* elementType, const char16_t* name) = 0;
    virtual HRESULT GetType(IAAFTypeDef** elementType) = 0;
    virtual HRESULT CreateValueFromCArray(const void* data, uint32_t bytes, IAAFPropertyValue** value) = 0;
    virtual HRESULT GetCArray(IAAFPropertyValue* value, void* data, uint32_t bytes) = 0;
    // The number of elements of a value.
    virtual HRESULT GetCount(IAAFPropertyValue* value, uint32_t* count) = 0;
};
struct IAAFTypeDefSet : IUnknown {
    virtual HRESULT GetElementType(IAAFTypeDef** elementType) = 0;
    virtual HRESULT AddElement(IAAFPropertyValue* set, IAAFPropertyValue* element) = 0;
    virtual HRESULT GetCount(IAAFPropertyValue* set, uint32_t* count) = 0;
};
struct IAAFTypeDefStrongObjRef : IUnknown {
    virtual HRESULT Initialize(const AUID& id, IAAFClassDef* referenced, const char16_t* name) = 0;
};

// A type whose values carry their actual type with them.
struct IAAFTypeDefIndirect : IUnknown {
    virtual HRESULT CreateValueFromActualValue(IAAFPropertyValue* actual, IAAFPropertyValue** value) = 0;
    virtual HRESULT GetActualValue(IAAFPropertyValue* value, IAAFPropertyValue** actual) = 0;
};

struct IAAFPropertyDef : IUnknown {
    virtual HRESULT GetTypeDef(IAAFTypeDef** type) = 0;
};

struct IEnumAAFPropertyDefs : IUnknown {
    virtual HRESULT NextOne(IAAFPropertyDef** next) = 0;
};

struct IAAFClassDef : IUnknown {
    // Once only: a class made by IAAFDictionary::CreateMetaInstance; kEAlreadyInitialized after.
    virtual HRESULT Initialize(const AUID& id, IAAFClassDef* parent, const char16_t* name,
                               int32_t isConcrete) = 0;
    // kENotFound for the root class, which has no parent.
    virtual HRESULT GetParent(IAAFClassDef** parent) = 0;
    virtual HRESULT GetPropertyDefs(IEnumAAFPropertyDefs** properties) = 0;
    // The class's own properties only (kENotFound for one of a parent class).
    virtual HRESULT LookupPropertyDef(const AUID& id, IAAFPropertyDef** property) = 0;
    // Before the class is registered; kERegistered after, kEDuplicate for a known AUID.
    virtual HRESULT RegisterNewPropertyDef(const AUID& id, const char16_t* name, IAAFTypeDef* type,
                                           int32_t isOptional, int32_t isUniqueIdentifier,
                                           IAAFPropertyDef** property) = 0;
    // An optional property, also on a registered class.
    virtual HRESULT RegisterOptionalPropertyDef(const AUID& id, const char16_t* name, IAAFTypeDef* type,
                                                IAAFPropertyDef** property) = 0;
};

// A record type: its members by index (kEBadIndex past the last one).
struct IAAFTypeDefRecord : IUnknown {
    virtual HRESULT GetCount(uint32_t* count) = 0;
    virtual HRESULT GetMemberNameBufLen(uint32_t index, uint32_t* bytes) = 0;
    virtual HRESULT GetMemberName(uint32_t index, char16_t* name, uint32_t bytes) = 0;
    virtual HRESULT GetMemberType(uint32_t index, IAAFTypeDef** type) = 0;
    // The packed structure: 16 bytes for AUID, 32 for MobIDType, 8 for Rational and TimeStamp.
    virtual HRESULT CreateValueFromStruct(const void* data, uint32_t bytes, IAAFPropertyValue** value) = 0;
    virtual HRESULT GetStruct(IAAFPropertyValue* value, void* data, uint32_t bytes) = 0;
    // Writes the member's bytes into the record; kEBadIndex for an index past the last member.
    virtual HRESULT SetValue(IAAFPropertyValue* record, uint32_t index, IAAFPropertyValue* member) = 0;
};

// The six kinds of definition object; each answers IAAFDefObject.
struct IAAFDataDef : IUnknown {};
struct IAAFCodecDef : IUnknown {};
struct IAAFContainerDef : IUnknown {};
struct IAAFOperationDef : IUnknown {};
struct IAAFParameterDef : IUnknown {};
struct IAAFInterpolationDef : IUnknown {};

// Enumerations hand out one new reference per call and kENoMoreObjects after the last.
struct IEnumAAFClassDefs : IUnknown {
    virtual HRESULT NextOne(IAAFClassDef** next) = 0;
};
struct IEnumAAFTypeDefs : IUnknown {
    virtual HRESULT NextOne(IAAFTypeDef** next) = 0;
};
struct IEnumAAFDataDefs : IUnknown {
    virtual HRESULT NextOne(IAAFDataDef** next) = 0;
};
struct IEnumAAFCodecDefs : IUnknown {
    virtual HRESULT NextOne(IAAFCodecDef** next) = 0;
};
struct IEnumAAFContainerDefs : IUnknown {
    virtual HRESULT NextOne(IAAFContainerDef** next) = 0;
};
struct IEnumAAFOperationDefs : IUnknown {
    virtual HRESULT NextOne(IAAFOperationDef** next) = 0;
};
struct IEnumAAFParameterDefs : IUnknown {
    virtual HRESULT NextOne(IAAFParameterDef** next) = 0;
};
struct IEnumAAFInterpolationDefs : IUnknown {
    virtual HRESULT NextOne(IAAFInterpolationDef** next) = 0;
};

// The file's dictionary, preloaded with the meta-model (Dictionary.cpp lists it). Enumerations
// run in registration order, the preloaded definitions first.
struct IAAFDictionary : IUnknown {
    // A definition of the class ClassDefinition, TypeDefinitionEnumeration, TypeDefinitionRename,
    // TypeDefinitionFixedArray, TypeDefinitionVariableArray or TypeDefinitionStrongObjectReference,
    // to be initialised and registered; kEUnknownClass for another class.
    virtual HRESULT CreateMetaInstance(const AUID& classId, const com::GUID& iid, IUnknown** object) = 0;
    virtual HRESULT RegisterClassDef(IAAFClassDef* classDef) = 0;
    virtual HRESULT LookupClassDef(const AUID& id, IAAFClassDef** classDef) = 0;
    virtual HRESULT GetClassDefs(IEnumAAFClassDefs** classDefs) = 0;
    virtual HRESULT RegisterTypeDef(IAAFTypeDef* typeDef) = 0;
    // A new object of a registered class; kEUnknownClass for another AUID.
    virtual HRESULT CreateInstance(const AUID& classId, const com::GUID& iid, IUnknown** object) = 0;
    virtual HRESULT LookupTypeDef(const AUID& id, IAAFTypeDef** typeDef) = 0;
    virtual HRESULT GetTypeDefs(IEnumAAFTypeDefs** typeDefs) = 0;
    virtual HRESULT LookupDataDef(const AUID& id, IAAFDataDef** def) = 0;
    virtual HRESULT GetDataDefs(IEnumAAFDataDefs** defs) = 0;
    virtual HRESULT LookupCodecDef(const AUID& id, IAAFCodecDef** def) = 0;
    virtual HRESULT GetCodecDefs(IEnumAAFCodecDefs** defs) = 0;
    virtual HRESULT LookupContainerDef(const AUID& id, IAAFContainerDef** def) = 0;
    virtual HRESULT GetContainerDefs(IEnumAAFContainerDefs** defs) = 0;
    virtual HRESULT LookupOperationDef(const AUID& id, IAAFOperationDef** def) = 0;
    virtual HRESULT GetOperationDefs(IEnumAAFOperationDefs** defs) = 0;
    virtual HRESULT LookupParameterDef(const AUID& id, IAAFParameterDef** def) = 0;
    virtual HRESULT GetParameterDefs(IEnumAAFParameterDefs** defs) = 0;
    virtual HRESULT LookupInterpolationDef(const AUID& id, IAAFInterpolationDef** def) = 0;
    virtual HRESULT GetInterpolationDefs(IEnumAAFInterpolationDefs** defs) = 0;
};

struct IAAFFile : IUnknown {
    virtual HRESULT GetDictionary(IAAFDictionary** dictionary) = 0;
    virtual HRESULT GetHeader(IAAFHeader** header) = 0;
    // Stamps the header with the clock's time (win32::GetSystemTime, which tests can freeze) and
    // writes the file's path with a text dump of every definition, then the Header, ContentStorage
    // and Dictionary objects with their values and the objects they hold. The dump is this
    // stand-in's own text, not an AAF file. kEWriteFailed when the path cannot be written.
    virtual HRESULT Save() = 0;
    // Later Save and Close calls answer kEClosed.
    virtual HRESULT Close() = 0;
};

// The product identification a new file records; texts are 16-bit and zero-terminated.
struct ProductVersion {
    uint16_t major = 0;
    uint16_t minor = 0;
    uint16_t tertiary = 0;
    uint16_t patchLevel = 0;
    uint8_t type = 0;
};
struct ProductIdentification {
    const char16_t* companyName = nullptr;
    const char16_t* productName = nullptr;
    const char16_t* productVersionString = nullptr;
    AUID productId;
    const char16_t* platform = nullptr;
    ProductVersion productVersion;
};

// A new, empty file of that name held in memory, with its preloaded dictionary. kEPointer for a null
// name, identification or out pointer.
HRESULT AAFFileOpenNewModify(const char16_t* fileName, uint32_t modeFlags,
                             const ProductIdentification* identification, IAAFFile** file);

} // namespace aaf
