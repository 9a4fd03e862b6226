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
inline constexpr HRESULT kEWriteFailed = int32_t(0x80AA000E); // the file could not be written
// What reading a file answers for what it refuses.
inline constexpr HRESULT kENotAafFile = int32_t(0x80AA000F);    // not a compound file, or not an AAF one
inline constexpr HRESULT kEBadFile = int32_t(0x80AA0010);       // a compound file or AAF layout that lies
inline constexpr HRESULT kEUnsupported = int32_t(0x80AA0011);   // a form this reader does not read
inline constexpr HRESULT kEMissingObject = int32_t(0x80AA0012); // a reference to an object not there
inline constexpr HRESULT kEReadFailed = int32_t(0x80AA0013);    // the file could not be read
inline constexpr HRESULT kEReadOnly = int32_t(0x80AA0014);      // saving a file opened for reading
// What saving answers for what the file's layout cannot hold.
inline constexpr HRESULT kENotStorable = int32_t(0x80AA0015);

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
inline constexpr com::GUID kIidIAAFObject = {
    0xB1A213AB, 0x1A7D, 0x11D2, {0xBF, 0x78, 0x00, 0x10, 0x4B, 0xC9, 0x15, 0x6D}};
inline constexpr com::GUID kIidIAAFMetaDefinition = {
    0xCEE32174, 0x0C10, 0x11D4, {0x80, 0x14, 0x00, 0x10, 0x4B, 0xC9, 0x15, 0x6D}};
inline constexpr com::GUID kIidIAAFClassDef = {
    0xDFBD6525, 0x1D81, 0x11D2, {0xBF, 0x96, 0x00, 0x60, 0x97, 0x11, 0x62, 0x12}};
inline constexpr com::GUID kIidIAAFDefObject = {
    0xDFBD6527, 0x1D81, 0x11D2, {0xBF, 0x96, 0x00, 0x60, 0x97, 0x11, 0x62, 0x12}};
inline constexpr com::GUID kIidIAAFTypeDef = {
    0xDFBD6523, 0x1D81, 0x11D2, {0xBF, 0x96, 0x00, 0x60, 0x97, 0x11, 0x62, 0x12}};
inline constexpr com::GUID kIidIAAFTypeDefInt = {
    0x809C8CA2, 0x9884, 0x11D2, {0x84, 0x1F, 0x00, 0x60, 0x08, 0x32, 0xAC, 0xB8}};
inline constexpr com::GUID kIidIAAFTypeDefRecord = {
    0x809C8CA6, 0x9884, 0x11D2, {0x84, 0x1F, 0x00, 0x60, 0x08, 0x32, 0xAC, 0xB8}};
inline constexpr com::GUID kIidIAAFTypeDefEnum = {
    0x307E9E64, 0xDCB2, 0x11D2, {0x84, 0x29, 0x00, 0x60, 0x08, 0x32, 0xAC, 0xB8}};
inline constexpr com::GUID kIidIAAFTypeDefVariableArray = {
    0x307E9E66, 0xDCB2, 0x11D2, {0x84, 0x29, 0x00, 0x60, 0x08, 0x32, 0xAC, 0xB8}};
inline constexpr com::GUID kIidIAAFTypeDefString = {
    0x307E9E68, 0xDCB2, 0x11D2, {0x84, 0x29, 0x00, 0x60, 0x08, 0x32, 0xAC, 0xB8}};
inline constexpr com::GUID kIidIAAFTypeDefRename = {
    0x307E9E6A, 0xDCB2, 0x11D2, {0x84, 0x29, 0x00, 0x60, 0x08, 0x32, 0xAC, 0xB8}};
inline constexpr com::GUID kIidIAAFTypeDefObjectRef = {
    0xC3274644, 0x9467, 0x11D2, {0x84, 0x1F, 0x00, 0x60, 0x08, 0x32, 0xAC, 0xB8}};
inline constexpr com::GUID kIidIAAFTypeDefFixedArray = {
    0xC3274646, 0x9467, 0x11D2, {0x84, 0x1F, 0x00, 0x60, 0x08, 0x32, 0xAC, 0xB8}};
inline constexpr com::GUID kIidIAAFTypeDefSet = {
    0x381E1F22, 0xE7BB, 0x11D2, {0x84, 0x2A, 0x00, 0x60, 0x08, 0x32, 0xAC, 0xB8}};
inline constexpr com::GUID kIidIAAFTypeDefStrongObjRef = {
    0x381E1F26, 0xE7BB, 0x11D2, {0x84, 0x2A, 0x00, 0x60, 0x08, 0x32, 0xAC, 0xB8}};
inline constexpr com::GUID kIidIAAFTypeDefExtEnum = {
    0xA5456F01, 0x0EF2, 0x11D3, {0x84, 0x2E, 0x00, 0x60, 0x08, 0x32, 0xAC, 0xB8}};
inline constexpr com::GUID kIidIAAFTypeDefIndirect = {
    0xFE717CA8, 0xF04C, 0x11D3, {0x80, 0x0B, 0x00, 0x10, 0x4B, 0xC9, 0x15, 0x6D}};
// Our own identifiers for the interfaces only ever reached through the SDK's own calls.
inline constexpr com::GUID kIidIAAFPropertyDef = {
    0x4A7A0001, 0xAAF0, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
inline constexpr com::GUID kIidIAAFDictionary = {
    0x4A7A0001, 0xAAF0, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}};
inline constexpr com::GUID kIidIAAFFile = {
    0x4A7A0001, 0xAAF0, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03}};
inline constexpr com::GUID kIidIAAFHeader = {
    0x4A7A0001, 0xAAF0, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04}};
inline constexpr com::GUID kIidIAAFContentStorage = {
    0x4A7A0001, 0xAAF0, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05}};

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
    // The object's class.
    virtual HRESULT GetDefinition(IAAFClassDef** classDef) = 0;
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
    // Non-zero for a signed integer type (two's complement), 0 for an unsigned one.
    virtual HRESULT IsSigned(int32_t* isSigned) = 0;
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
    // com::kEInvalidArg for an element type whose values vary in size, or a count whose elements'
    // bytes pass 32 bits.
    virtual HRESULT Initialize(const AUID& id, IAAFTypeDef* elementType, uint32_t count,
                               const char16_t* name) = 0;
    virtual HRESULT GetType(IAAFTypeDef** elementType) = 0;
    virtual HRESULT GetCount(uint32_t* count) = 0;
    virtual HRESULT CreateValueFromCArray(const void* data, uint32_t bytes, IAAFPropertyValue** value) = 0;
    virtual HRESULT GetCArray(IAAFPropertyValue* value, void* data, uint32_t bytes) = 0;
    // kEBadIndex at or past the count, or past the value's bytes.
    virtual HRESULT SetElementValue(IAAFPropertyValue* array, uint32_t index, IAAFPropertyValue* element) = 0;
};
// The elements of a set, one new reference per call, kENoMoreObjects after the last.
struct IEnumAAFPropertyValues : IUnknown {
    virtual HRESULT NextOne(IAAFPropertyValue** next) = 0;
};

// Lists (variable arrays and sets) hold an element of a fixed size that is no object reference (an
// integer, enumeration, record, fixed array, or a rename of one) as a copy of its bytes at the time it
// is added, and hand it out as a new value each time; other elements are held as they are.
struct IAAFTypeDefVariableArray : IUnknown {
    virtual HRESULT CreateEmptyValue(IAAFPropertyValue** value) = 0;
    virtual HRESULT AppendElement(IAAFPropertyValue* array, IAAFPropertyValue* element) = 0;
    virtual HRESULT Initialize(const AUID& id, IAAFTypeDef* elementType, const char16_t* name) = 0;
    virtual HRESULT GetType(IAAFTypeDef** elementType) = 0;
    virtual HRESULT CreateValueFromCArray(const void* data, uint32_t bytes, IAAFPropertyValue** value) = 0;
    virtual HRESULT GetCArray(IAAFPropertyValue* value, void* data, uint32_t bytes) = 0;
    // The number of elements of a value.
    virtual HRESULT GetCount(IAAFPropertyValue* value, uint32_t* count) = 0;
    // Element `index` of a value (kEBadIndex past the last).
    virtual HRESULT GetElementValue(IAAFPropertyValue* array, uint32_t index,
                                    IAAFPropertyValue** element) = 0;
};
struct IAAFTypeDefSet : IUnknown {
    virtual HRESULT GetElementType(IAAFTypeDef** elementType) = 0;
    virtual HRESULT AddElement(IAAFPropertyValue* set, IAAFPropertyValue* element) = 0;
    virtual HRESULT GetCount(IAAFPropertyValue* set, uint32_t* count) = 0;
    virtual HRESULT GetElements(IAAFPropertyValue* set, IEnumAAFPropertyValues** elements) = 0;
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

// The file's dictionary, preloaded with the meta-model (Model.cpp lists it): the classes, properties
// and types of the AAF object model that the file's layout and the converter name, with their
// standard identifiers. Enumerations run in registration order, the preloaded definitions first; an
// enumeration hands out definitions registered after it began as well.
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
    // writes the file's path as an AAF file: a compound file of 4096-byte sectors holding the
    // meta-dictionary of every class, property and type the dictionary holds and the header's tree of
    // objects (the content storage, the dictionary's definitions, the identification). kEWriteFailed
    // when the path cannot be written, kENotStorable (or kEDuplicate for two objects of one key in a
    // set) when the objects cannot be laid out; kEReadOnly for a file opened for reading.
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
// An AAF file read whole into memory: its definitions join a preloaded dictionary, its objects the
// header. kEReadFailed when the file cannot be read; kENotAafFile, kEBadFile, kEUnsupported or
// kEMissingObject for what the reader refuses (a file that is not a compound file, a truncated one,
// sector chains that loop or point past the end, property streams whose lengths lie, references to
// objects that are not there), in time and memory bounded by the file's size.
HRESULT AAFFileOpenExistingRead(const char16_t* fileName, uint32_t modeFlags, IAAFFile** file);
// The same over bytes in memory (copied), for tests and the fuzz target.
HRESULT OpenBytesForTesting(const uint8_t* bytes, size_t size, IAAFFile** file);

// The plug-in manager: registering the shared plug-ins has nothing to find here and succeeds.
struct IAAFPluginManager : IUnknown {
    virtual HRESULT RegisterSharedPlugins() = 0;
};
HRESULT AAFGetPluginManager(IAAFPluginManager** manager);

// The calls a test can make fail with a status of its choosing, once each: the next such call
// answers it (and does nothing) and the later ones work again.
enum class FailingCall : int32_t {
    kGetPluginManager,
    kRegisterSharedPlugins,
    kOpenNewModify,
    kSave,
    kGetHeader,
    kGetLastModified,
};
void FailNextCallForTesting(FailingCall call, HRESULT status);
// Forgets every failure asked for and not yet answered.
void ResetFailuresForTesting();

// Registers a record type of the members' types (looked up by AUID, in this order) in the file's
// dictionary, for tests of records the meta-model does not hold. kENotFound for an unknown member
// type, kEDuplicate for a known AUID.
struct RecordMemberForTesting {
    const char16_t* name;
    AUID type;
};
HRESULT AddRecordTypeForTesting(IAAFDictionary* dictionary, const AUID& id, const char16_t* name,
                                const RecordMemberForTesting* members, uint32_t count);

// Types of the stand-in's own that tests register (AddTestTypesForTesting) in a file's dictionary,
// under AUIDs of their own: a strong reference to any object, with its set and vector; a record of two
// 16-bit members "Field Count" and "Line Count"; an enumeration over Int32 "None" 0, "Linear Amp" 1,
// "Linear Power" -2; an extendible one with "Usage_SubClip"; a weak reference to the meta-dictionary.
// kEDuplicate when they are there already.
inline constexpr AUID kTestObjectReference = {0x5A5A0001, 0xAAF0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr AUID kTestObjectReferenceSet = {0x5A5A0002, 0xAAF0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr AUID kTestObjectReferenceVector = {0x5A5A0003, 0xAAF0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr AUID kTestFrameLayout = {0x5A5A0004, 0xAAF0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr AUID kTestFade = {0x5A5A0005, 0xAAF0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr AUID kTestUsage = {0x5A5A0006, 0xAAF0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr AUID kTestMetaDictionaryReference = {
    0x5A5A0007, 0xAAF0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0}};
HRESULT AddTestTypesForTesting(IAAFDictionary* dictionary);

// The entry points a caller binds by name when it loads the module ("AAFCOAPI.dll") at run time.
using AAFFileOpenNewModifyProc = HRESULT (*)(const char16_t*, uint32_t, const ProductIdentification*,
                                             IAAFFile**);
using AAFGetPluginManagerProc = HRESULT (*)(IAAFPluginManager**);
using AAFFileOpenExistingReadProc = HRESULT (*)(const char16_t*, uint32_t, IAAFFile**);

} // namespace aaf
