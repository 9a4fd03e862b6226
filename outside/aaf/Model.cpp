// The AAF stand-in's meta-model: the classes, properties and types of the AAF object model that the
// file's layout and the converter name, with their standard identifiers and local identifications;
// the header of a new file; the types tests add.
#include "outside/aaf/Model.h"

#include "outside/win32/SystemTime.h"

#include <initializer_list>
#include <iterator>
#include <type_traits>

namespace aaf::detail {

namespace {

// A class of the model: its label's second and third fields, its parent's (the root's are its own).
struct ClassRow {
    // Together these two fields pick the class identifier through ClassId. Preload finds the
    // parent by the same pair, so the two fields have to be unique in the table.
    uint16_t data2, data3;
    const char16_t* name;
    // A row that names itself as parent is the root of the hierarchy; Preload then passes a null
    // parent instead of looking one up.
    uint16_t parent2, parent3;
    // False for the classes that only serve as parents here, such as Component or Mob; it is
    // handed on to ClassDefinition as it stands.
    bool concrete;
};
// Only the second field of a label, not a whole identifier: it is shared by the rows from
// InterchangeObject to SourceClip that are not part of the meta-model, and needs a third field
// beside it.
constexpr uint16_t kModelObject = 0x0101;
// A parent has to stand above its children, because Preload looks it up among the classes already
// adopted. Component, Segment, Sequence is such a run; with Segment below Sequence, the lookup for
// Sequence would come too early.
constexpr ClassRow kModelClasses[] = {
    {0x0101, 0x0100, u"InterchangeObject", 0x0101, 0x0100, false},
    {0x0101, 0x2F00, u"Header", kModelObject, 0x0100, true},
    {0x0101, 0x3000, u"Identification", kModelObject, 0x0100, true},
    {0x0101, 0x1800, u"ContentStorage", kModelObject, 0x0100, true},
    {0x0101, 0x2200, u"Dictionary", kModelObject, 0x0100, true},
    {0x0225, 0x0000, u"MetaDictionary", kModelObject, 0x0100, true},
    {0x0101, 0x1A00, u"DefinitionObject", kModelObject, 0x0100, false},
    {0x0101, 0x1B00, u"DataDefinition", kModelObject, 0x1A00, true},
    {0x0101, 0x1C00, u"OperationDefinition", kModelObject, 0x1A00, true},
    {0x0101, 0x1D00, u"ParameterDefinition", kModelObject, 0x1A00, true},
    {0x0101, 0x1F00, u"CodecDefinition", kModelObject, 0x1A00, true},
    {0x0101, 0x2000, u"ContainerDefinition", kModelObject, 0x1A00, true},
    {0x0101, 0x2100, u"InterpolationDefinition", kModelObject, 0x1A00, true},
    {0x0224, 0x0000, u"MetaDefinition", kModelObject, 0x0100, false},
    {0x0201, 0x0000, u"ClassDefinition", 0x0224, 0x0000, true},
    {0x0202, 0x0000, u"PropertyDefinition", 0x0224, 0x0000, true},
    {0x0203, 0x0000, u"TypeDefinition", 0x0224, 0x0000, false},
    {0x0204, 0x0000, u"TypeDefinitionInteger", 0x0203, 0x0000, true},
    {0x0205, 0x0000, u"TypeDefinitionStrongObjectReference", 0x0203, 0x0000, true},
    {0x0206, 0x0000, u"TypeDefinitionWeakObjectReference", 0x0203, 0x0000, true},
    {0x0207, 0x0000, u"TypeDefinitionEnumeration", 0x0203, 0x0000, true},
    {0x0208, 0x0000, u"TypeDefinitionFixedArray", 0x0203, 0x0000, true},
    {0x0209, 0x0000, u"TypeDefinitionVariableArray", 0x0203, 0x0000, true},
    {0x020A, 0x0000, u"TypeDefinitionSet", 0x0203, 0x0000, true},
    {0x020B, 0x0000, u"TypeDefinitionString", 0x0203, 0x0000, true},
    {0x020C, 0x0000, u"TypeDefinitionStream", 0x0203, 0x0000, true},
    {0x020D, 0x0000, u"TypeDefinitionRecord", 0x0203, 0x0000, true},
    {0x020E, 0x0000, u"TypeDefinitionRename", 0x0203, 0x0000, true},
    {0x0220, 0x0000, u"TypeDefinitionExtendibleEnumeration", 0x0203, 0x0000, true},
    {0x0221, 0x0000, u"TypeDefinitionIndirect", 0x0203, 0x0000, true},
    {0x0222, 0x0000, u"TypeDefinitionOpaque", 0x0203, 0x0000, true},
    {0x0223, 0x0000, u"TypeDefinitionCharacter", 0x0203, 0x0000, true},
    {0x0101, 0x3400, u"Mob", kModelObject, 0x0100, false},
    {0x0101, 0x3500, u"CompositionMob", kModelObject, 0x3400, true},
    {0x0101, 0x3600, u"MasterMob", kModelObject, 0x3400, true},
    {0x0101, 0x3700, u"SourceMob", kModelObject, 0x3400, true},
    {0x0101, 0x3800, u"MobSlot", kModelObject, 0x0100, false},
    {0x0101, 0x3B00, u"TimelineMobSlot", kModelObject, 0x3800, true},
    {0x0101, 0x0200, u"Component", kModelObject, 0x0100, false},
    {0x0101, 0x0300, u"Segment", kModelObject, 0x0200, false},
    {0x0101, 0x0F00, u"Sequence", kModelObject, 0x0300, true},
    {0x0101, 0x0900, u"Filler", kModelObject, 0x0300, true},
    {0x0101, 0x1000, u"SourceReference", kModelObject, 0x0300, false},
    {0x0101, 0x1100, u"SourceClip", kModelObject, 0x1000, true},
};

// Types by the first field of their label.
struct IntegerRow {
    // TypeId makes the full identifier from this one field, so it is the key by which the other
    // tables name the type.
    uint32_t data1;
    const char16_t* name;
    // Bytes in the stored value. Preload gives sizes for integers, characters and records; the
    // other types are added with size 0.
    uint8_t size;
    bool isSigned;
};
constexpr IntegerRow kModelIntegers[] = {
    {0x01010100, u"UInt8", 1, false},  {0x01010200, u"UInt16", 2, false}, {0x01010300, u"UInt32", 4, false},
    {0x01010400, u"UInt64", 8, false}, {0x01010500, u"Int8", 1, true},    {0x01010600, u"Int16", 2, true},
    {0x01010700, u"Int32", 4, true},   {0x01010800, u"Int64", 8, true},
};

// References: the type's label, name and category, and the referenced class's label fields.
struct ReferenceRow {
    uint32_t data1;
    const char16_t* name;
    // Weak for the 0x0501 rows and strong for the 0x0502 ones. A class that is both owned and
    // pointed to, such as DataDefinition, has a row of each sort.
    int32_t category;
    // The class referred to, which must be in kModelClasses: Preload resolves it with Find and
    // passes the result on without a check.
    uint16_t class2, class3;
};
// These rows are loaded after the classes and before the composed types, because the sets and
// vectors below take them as elements.
constexpr ReferenceRow kModelReferences[] = {
    {0x05010100, u"ClassDefinitionWeakReference", kCategoryWeakObjRef, 0x0201, 0x0000},
    {0x05010200, u"ContainerDefinitionWeakReference", kCategoryWeakObjRef, 0x0101, 0x2000},
    {0x05010300, u"DataDefinitionWeakReference", kCategoryWeakObjRef, 0x0101, 0x1B00},
    {0x05010500, u"InterpolationDefinitionWeakReference", kCategoryWeakObjRef, 0x0101, 0x2100},
    {0x05010700, u"OperationDefinitionWeakReference", kCategoryWeakObjRef, 0x0101, 0x1C00},
    {0x05010800, u"ParameterDefinitionWeakReference", kCategoryWeakObjRef, 0x0101, 0x1D00},
    {0x05010900, u"TypeDefinitionWeakReference", kCategoryWeakObjRef, 0x0203, 0x0000},
    {0x05010B00, u"CodecDefinitionWeakReference", kCategoryWeakObjRef, 0x0101, 0x1F00},
    {0x05020100, u"ContentStorageStrongReference", kCategoryStrongObjRef, 0x0101, 0x1800},
    {0x05020200, u"DictionaryStrongReference", kCategoryStrongObjRef, 0x0101, 0x2200},
    {0x05020600, u"SegmentStrongReference", kCategoryStrongObjRef, 0x0101, 0x0300},
    {0x05020900, u"ClassDefinitionStrongReference", kCategoryStrongObjRef, 0x0201, 0x0000},
    {0x05020A00, u"CodecDefinitionStrongReference", kCategoryStrongObjRef, 0x0101, 0x1F00},
    {0x05020B00, u"ComponentStrongReference", kCategoryStrongObjRef, 0x0101, 0x0200},
    {0x05020C00, u"ContainerDefinitionStrongReference", kCategoryStrongObjRef, 0x0101, 0x2000},
    {0x05020E00, u"DataDefinitionStrongReference", kCategoryStrongObjRef, 0x0101, 0x1B00},
    {0x05021000, u"IdentificationStrongReference", kCategoryStrongObjRef, 0x0101, 0x3000},
    {0x05021100, u"InterpolationDefinitionStrongReference", kCategoryStrongObjRef, 0x0101, 0x2100},
    {0x05021300, u"MobStrongReference", kCategoryStrongObjRef, 0x0101, 0x3400},
    {0x05021400, u"MobSlotStrongReference", kCategoryStrongObjRef, 0x0101, 0x3800},
    {0x05021500, u"OperationDefinitionStrongReference", kCategoryStrongObjRef, 0x0101, 0x1C00},
    {0x05021700, u"ParameterDefinitionStrongReference", kCategoryStrongObjRef, 0x0101, 0x1D00},
    {0x05021900, u"PropertyDefinitionStrongReference", kCategoryStrongObjRef, 0x0202, 0x0000},
    {0x05021B00, u"TypeDefinitionStrongReference", kCategoryStrongObjRef, 0x0203, 0x0000},
};

// Types made of one other type (arrays, sets, strings, renames, enumerations): the element type's
// label; a fixed array's count.
struct ComposedRow {
    uint32_t data1;
    const char16_t* name;
    int32_t category;
    // The label of a type that is registered before this row is reached: an integer, the character
    // type, or a reference.
    uint32_t element;
    // Set for the two fixed arrays only, 12 and 8 elements; the other rows carry 0, which is
    // passed to SetCount all the same.
    uint32_t count;
};
constexpr ComposedRow kModelComposed[] = {
    {0x01100200, u"String", kCategoryString, 0x01100100, 0},
    {0x01012001, u"PositionType", kCategoryRename, 0x01010800, 0},
    {0x01012002, u"LengthType", kCategoryRename, 0x01010800, 0},
    {0x04010100, u"UInt8Array", kCategoryVariableArray, 0x01010100, 0},
    {0x04010200, u"UInt8Array12", kCategoryFixedArray, 0x01010100, 12},
    {0x04010800, u"UInt8Array8", kCategoryFixedArray, 0x01010100, 8},
    {0x04010400, u"Int64Array", kCategoryVariableArray, 0x01010800, 0},
    {0x04010500, u"StringArray", kCategoryVariableArray, 0x01100100, 0},
    {0x05050100, u"ClassDefinitionStrongReferenceSet", kCategorySet, 0x05020900, 0},
    {0x05050200, u"CodecDefinitionStrongReferenceSet", kCategorySet, 0x05020A00, 0},
    {0x05050300, u"ContainerDefinitionStrongReferenceSet", kCategorySet, 0x05020C00, 0},
    {0x05050400, u"DataDefinitionStrongReferenceSet", kCategorySet, 0x05020E00, 0},
    {0x05050600, u"InterpolationDefinitionStrongReferenceSet", kCategorySet, 0x05021100, 0},
    {0x05050700, u"MobStrongReferenceSet", kCategorySet, 0x05021300, 0},
    {0x05050800, u"OperationDefinitionStrongReferenceSet", kCategorySet, 0x05021500, 0},
    {0x05050900, u"ParameterDefinitionStrongReferenceSet", kCategorySet, 0x05021700, 0},
    {0x05050B00, u"PropertyDefinitionStrongReferenceSet", kCategorySet, 0x05021900, 0},
    {0x05050C00, u"TypeDefinitionStrongReferenceSet", kCategorySet, 0x05021B00, 0},
    {0x05060100, u"ComponentStrongReferenceVector", kCategoryVariableArray, 0x05020B00, 0},
    {0x05060300, u"IdentificationStrongReferenceVector", kCategoryVariableArray, 0x05021000, 0},
    {0x05060500, u"MobSlotStrongReferenceVector", kCategoryVariableArray, 0x05021400, 0},
    {0x05040200, u"TypeDefinitionWeakReferenceVector", kCategoryVariableArray, 0x05010900, 0},
};

// Records: members by name and the first field of their type's label.
struct MemberRow {
    const char16_t* name;
    // Must name a type that exists when its record is loaded, since Preload calls StoredSize on
    // the result of Find at once.
    uint32_t type;
};
struct RecordRow {
    uint32_t data1;
    const char16_t* name;
    // The order of the members is the order of their bytes: PackedStamp and the version bytes in
    // NewHeader are laid out by hand to match it. The array behind the list lives as long as this
    // namespace-scope table, so the list stays valid.
    std::initializer_list<MemberRow> members;
};
// A record used inside another comes first: DateStruct and TimeStruct before TimeStamp, AUID
// before MobIDType. Their sizes are summed while the table is read, so a later row cannot be used
// by an earlier one.
const RecordRow kModelRecords[] = {
    {0x01030100,
     u"AUID",
     {{u"Data1", 0x01010300}, {u"Data2", 0x01010200}, {u"Data3", 0x01010200}, {u"Data4", 0x04010800}}},
    {0x03010100, u"Rational", {{u"Numerator", 0x01010700}, {u"Denominator", 0x01010700}}},
    {0x03010300, u"VersionType", {{u"major", 0x01010500}, {u"minor", 0x01010500}}},
    {0x03010500, u"DateStruct", {{u"year", 0x01010600}, {u"month", 0x01010100}, {u"day", 0x01010100}}},
    {0x03010600,
     u"TimeStruct",
     {{u"hour", 0x01010100}, {u"minute", 0x01010100}, {u"second", 0x01010100}, {u"fraction", 0x01010100}}},
    {0x03010700, u"TimeStamp", {{u"date", 0x03010500}, {u"time", 0x03010600}}},
    {0x01030200,
     u"MobIDType",
     {{u"SMPTELabel", 0x04010200},
      {u"length", 0x01010100},
      {u"instanceHigh", 0x01010100},
      {u"instanceMid", 0x01010100},
      {u"instanceLow", 0x01010100},
      {u"material", 0x01030100}}},
    {0x03010200,
     u"ProductVersion",
     {{u"major", 0x01010200},
      {u"minor", 0x01010200},
      {u"tertiary", 0x01010200},
      {u"patchLevel", 0x01010200},
      {u"type", 0x02010101}}},
};

// Properties of the model's classes: the class, the property's label fields (and its version
// byte), its name, local identification and type, and whether it is optional or the class's
// unique identifier.
struct PropertyRow {
    // The class that declares the property, not each class that has it: Mob's rows stand once,
    // under 0x3400, and not again for CompositionMob, MasterMob and SourceMob.
    uint16_t class2, class3;
    uint32_t data1;
    uint16_t data2;
    // Part of the property's identifier, so a lookup has to give the same value. It is 1 for
    // ByteOrder, MobID and Mob's Name and 2 in the other rows, which is why NewHeader passes a 1
    // for ByteOrder.
    uint8_t version;
    const char16_t* name;
    // The number that stands for the property in the file. Those of the meta-model, 0x0003 to
    // 0x0020, are repeated as constants in Layout.h, as are 0x3B04, 0x1B01 and 0x1B02, so a change
    // has to be made in both places.
    uint16_t pid;
    uint32_t type;
    bool optional;
    // True in three rows: the Identification of DefinitionObject, MobID, and the Identification of
    // MetaDefinition. Subclasses have no row of their own for it.
    bool unique;
};
// The first field of a type's label for the properties' types.
constexpr uint32_t kModelAuid = 0x01030100, kModelString = 0x01100200, kModelBoolean = 0x01040100,
                   kModelUInt8 = 0x01010100, kModelUInt16 = 0x01010200, kModelUInt32 = 0x01010300,
                   kModelInt16 = 0x01010600, kModelTimeStamp = 0x03010700, kModelMobId = 0x01030200,
                   kModelTypeReference = 0x05010900, kModelClassReference = 0x05010100;
// Loaded last of the model's tables but the definitions: each row needs its class and its type to
// be registered. The names alone do not tell rows apart, as ElementType appears for several
// classes; the label fields and the local identification do.
constexpr PropertyRow kModelProperties[] = {
    {kModelObject, 0x2F00, 0x03010201, 0x0200, 1, u"ByteOrder", 0x3B01, kModelInt16, false, false},
    {kModelObject, 0x2F00, 0x07020110, 0x0204, 2, u"LastModified", 0x3B02, kModelTimeStamp, false, false},
    {kModelObject, 0x2F00, 0x06010104, 0x0201, 2, u"Content", 0x3B03, 0x05020100, false, false},
    {kModelObject, 0x2F00, 0x06010104, 0x0202, 2, u"Dictionary", 0x3B04, 0x05020200, false, false},
    {kModelObject, 0x2F00, 0x03010201, 0x0500, 2, u"Version", 0x3B05, 0x03010300, false, false},
    {kModelObject, 0x2F00, 0x06010104, 0x0604, 2, u"IdentificationList", 0x3B06, 0x05060300, false, false},
    {kModelObject, 0x2F00, 0x03010201, 0x0400, 2, u"ObjectModelVersion", 0x3B07, kModelUInt32, true, false},
    {kModelObject, 0x3000, 0x05200701, 0x0201, 2, u"CompanyName", 0x3C01, kModelString, false, false},
    {kModelObject, 0x3000, 0x05200701, 0x0301, 2, u"ProductName", 0x3C02, kModelString, false, false},
    {kModelObject, 0x3000, 0x05200701, 0x0400, 2, u"ProductVersion", 0x3C03, 0x03010200, true, false},
    {kModelObject, 0x3000, 0x05200701, 0x0501, 2, u"ProductVersionString", 0x3C04, kModelString, false,
     false},
    {kModelObject, 0x3000, 0x05200701, 0x0700, 2, u"ProductID", 0x3C05, kModelAuid, false, false},
    {kModelObject, 0x3000, 0x07020110, 0x0203, 2, u"Date", 0x3C06, kModelTimeStamp, false, false},
    {kModelObject, 0x3000, 0x05200701, 0x0A00, 2, u"ToolkitVersion", 0x3C07, 0x03010200, true, false},
    {kModelObject, 0x3000, 0x05200701, 0x0601, 2, u"Platform", 0x3C08, kModelString, true, false},
    {kModelObject, 0x3000, 0x05200701, 0x0100, 2, u"GenerationAUID", 0x3C09, kModelAuid, false, false},
    {kModelObject, 0x1800, 0x06010104, 0x0501, 2, u"Mobs", 0x1901, 0x05050700, false, false},
    {kModelObject, 0x2200, 0x06010104, 0x0503, 2, u"OperationDefinitions", 0x2603, 0x05050800, true, false},
    {kModelObject, 0x2200, 0x06010104, 0x0504, 2, u"ParameterDefinitions", 0x2604, 0x05050900, true, false},
    {kModelObject, 0x2200, 0x06010104, 0x0505, 2, u"DataDefinitions", 0x2605, 0x05050400, true, false},
    {kModelObject, 0x2200, 0x06010104, 0x0507, 2, u"CodecDefinitions", 0x2607, 0x05050200, true, false},
    {kModelObject, 0x2200, 0x06010104, 0x0508, 2, u"ContainerDefinitions", 0x2608, 0x05050300, true, false},
    {kModelObject, 0x2200, 0x06010104, 0x0509, 2, u"InterpolationDefinitions", 0x2609, 0x05050600, true,
     false},
    {kModelObject, 0x1A00, 0x01011503, 0x0000, 2, u"Identification", 0x1B01, kModelAuid, false, true},
    {kModelObject, 0x1A00, 0x01070102, 0x0301, 2, u"Name", 0x1B02, kModelString, false, false},
    {kModelObject, 0x1A00, 0x03020301, 0x0201, 2, u"Description", 0x1B03, kModelString, true, false},
    {kModelObject, 0x3400, 0x01011510, 0x0000, 1, u"MobID", 0x4401, kModelMobId, false, true},
    {kModelObject, 0x3400, 0x01030302, 0x0100, 1, u"Name", 0x4402, kModelString, true, false},
    {kModelObject, 0x3400, 0x06010104, 0x0605, 2, u"Slots", 0x4403, 0x05060500, false, false},
    {kModelObject, 0x3400, 0x07020110, 0x0205, 2, u"LastModified", 0x4404, kModelTimeStamp, false, false},
    {kModelObject, 0x3400, 0x07020110, 0x0103, 2, u"CreationTime", 0x4405, kModelTimeStamp, false, false},
    {kModelObject, 0x3800, 0x01070101, 0x0000, 2, u"SlotID", 0x4801, kModelUInt32, false, false},
    {kModelObject, 0x3800, 0x01070102, 0x0100, 2, u"SlotName", 0x4802, kModelString, true, false},
    {kModelObject, 0x3800, 0x06010104, 0x0204, 2, u"Segment", 0x4803, 0x05020600, false, false},
    {kModelObject, 0x3800, 0x01040103, 0x0000, 2, u"PhysicalTrackNumber", 0x4804, kModelUInt32, true, false},
    {kModelObject, 0x3B00, 0x05300405, 0x0000, 2, u"EditRate", 0x4B01, 0x03010100, false, false},
    {kModelObject, 0x3B00, 0x07020103, 0x0103, 2, u"Origin", 0x4B02, 0x01012001, false, false},
    {kModelObject, 0x0200, 0x04070100, 0x0000, 2, u"DataDefinition", 0x0201, 0x05010300, false, false},
    {kModelObject, 0x0200, 0x07020201, 0x0103, 2, u"Length", 0x0202, 0x01012002, true, false},
    {kModelObject, 0x0F00, 0x06010104, 0x0609, 2, u"Components", 0x1001, 0x05060100, false, false},
    {kModelObject, 0x1000, 0x06010103, 0x0100, 2, u"SourceID", 0x1101, kModelMobId, true, false},
    {kModelObject, 0x1000, 0x06010103, 0x0200, 2, u"SourceMobSlotID", 0x1102, kModelUInt32, false, false},
    {kModelObject, 0x1100, 0x07020103, 0x0104, 2, u"StartTime", 0x1201, 0x01012001, true, false},
    {0x0225, 0x0000, 0x06010107, 0x0700, 2, u"ClassDefinitions", 0x0003, 0x05050100, true, false},
    {0x0225, 0x0000, 0x06010107, 0x0800, 2, u"TypeDefinitions", 0x0004, 0x05050C00, true, false},
    {0x0224, 0x0000, 0x06010107, 0x1300, 2, u"Identification", 0x0005, kModelAuid, false, true},
    {0x0224, 0x0000, 0x03020401, 0x0201, 2, u"Name", 0x0006, kModelString, false, false},
    {0x0224, 0x0000, 0x06010107, 0x1401, 2, u"Description", 0x0007, kModelString, true, false},
    {0x0201, 0x0000, 0x06010107, 0x0100, 2, u"ParentClass", 0x0008, kModelClassReference, false, false},
    {0x0201, 0x0000, 0x06010107, 0x0200, 2, u"Properties", 0x0009, 0x05050B00, true, false},
    {0x0201, 0x0000, 0x06010107, 0x0300, 2, u"IsConcrete", 0x000A, kModelBoolean, false, false},
    {0x0202, 0x0000, 0x06010107, 0x0400, 2, u"Type", 0x000B, kModelAuid, false, false},
    {0x0202, 0x0000, 0x03010202, 0x0100, 2, u"IsOptional", 0x000C, kModelBoolean, false, false},
    {0x0202, 0x0000, 0x06010107, 0x0500, 2, u"LocalIdentification", 0x000D, kModelUInt16, false, false},
    {0x0202, 0x0000, 0x06010107, 0x0600, 2, u"IsUniqueIdentifier", 0x000E, kModelBoolean, true, false},
    {0x0204, 0x0000, 0x03010203, 0x0100, 2, u"Size", 0x000F, kModelUInt8, false, false},
    {0x0204, 0x0000, 0x03010203, 0x0200, 2, u"IsSigned", 0x0010, kModelBoolean, false, false},
    {0x0205, 0x0000, 0x06010107, 0x0900, 2, u"ReferencedType", 0x0011, kModelClassReference, false, false},
    {0x0206, 0x0000, 0x06010107, 0x0A00, 2, u"ReferencedType", 0x0012, kModelClassReference, false, false},
    {0x0207, 0x0000, 0x06010107, 0x0B00, 2, u"ElementType", 0x0014, kModelTypeReference, false, false},
    {0x0207, 0x0000, 0x03010203, 0x0400, 2, u"ElementNames", 0x0015, 0x04010500, false, false},
    {0x0207, 0x0000, 0x03010203, 0x0500, 2, u"ElementValues", 0x0016, 0x04010400, false, false},
    {0x0208, 0x0000, 0x06010107, 0x0C00, 2, u"ElementType", 0x0017, kModelTypeReference, false, false},
    {0x0208, 0x0000, 0x03010203, 0x0300, 2, u"ElementCount", 0x0018, kModelUInt32, false, false},
    {0x0209, 0x0000, 0x06010107, 0x0D00, 2, u"ElementType", 0x0019, kModelTypeReference, false, false},
    {0x020A, 0x0000, 0x06010107, 0x0E00, 2, u"ElementType", 0x001A, kModelTypeReference, false, false},
    {0x020B, 0x0000, 0x06010107, 0x0F00, 2, u"ElementType", 0x001B, kModelTypeReference, false, false},
    {0x020D, 0x0000, 0x06010107, 0x1100, 2, u"MemberTypes", 0x001C, 0x05040200, false, false},
    {0x020D, 0x0000, 0x03010203, 0x0600, 2, u"MemberNames", 0x001D, 0x04010500, false, false},
    {0x020E, 0x0000, 0x06010107, 0x1200, 2, u"RenamedType", 0x001E, kModelTypeReference, false, false},
    {0x0220, 0x0000, 0x03010203, 0x0700, 2, u"ElementNames", 0x001F, 0x04010500, false, false},
    {0x0220, 0x0000, 0x03010203, 0x0800, 2, u"ElementValues", 0x0020, 0x04010600, false, false},
};

// The dictionary's preloaded definition objects: the data kinds of pictures and of sound.
struct DefinitionRow {
    // Selects the registry that AddDefinition puts the object in; identifiers are compared only
    // within that registry.
    DefinitionKind kind;
    AUID id;
    const char16_t* name;
};
const DefinitionRow kModelDefinitions[] = {
    {DefinitionKind::kData,
     {0x6F3C8CE1, 0x6CEF, 0x11D2, {0x80, 0x7D, 0x00, 0x60, 0x08, 0x14, 0x3E, 0x6F}},
     u"Picture"},
    {DefinitionKind::kData,
     {0x78E1EBE1, 0x6CEF, 0x11D2, {0x80, 0x7D, 0x00, 0x60, 0x08, 0x14, 0x3E, 0x6F}},
     u"Sound"},
};

// Each kind's class and the local identification of the dictionary's set of them.
struct KindRow {
    DefinitionKind kind;
    // The third field of the class label, whose second field is 0x0101 for each of the kinds;
    // DefinitionClass puts the two together.
    uint16_t data3;
    uint16_t pid;
};
// Repeats numbers from the tables above: the classes from kModelClasses, and the local
// identifications of Dictionary's six sets from kModelProperties. DataDefinitions, for instance,
// is 0x2605 in both places, and the two must stay equal.
constexpr KindRow kModelKinds[] = {
    {DefinitionKind::kOperation, 0x1C00, 0x2603}, {DefinitionKind::kParameter, 0x1D00, 0x2604},
    {DefinitionKind::kData, 0x1B00, 0x2605},      {DefinitionKind::kCodec, 0x1F00, 0x2607},
    {DefinitionKind::kContainer, 0x2000, 0x2608}, {DefinitionKind::kInterpolation, 0x2100, 0x2609},
};

// Each type category's class of type definitions.
constexpr uint16_t kModelTypeClasses[] = {
    0,      0x0204, 0x0223, 0x0205, 0x0206, 0x020E, 0x0207, 0x0208, 0x0209,
    0x020A, 0x020D, 0x020C, 0x020B, 0x0220, 0x0221, 0x0222, 0,
};

// A value of a type of fixed size: the bytes given.
PropertyValue* Value(TypeDefinition* type, std::vector<uint8_t> bytes) {
    // The caller owns the new value's reference. In NewHeader the values go straight to `set`,
    // which gives it back.
    return new PropertyValue(type, std::move(bytes));
}

// Writes the low byte first and leaves out the terminating zero: u"A" becomes 41 00. A null
// pointer gives the same empty result as an empty text, so the callers need not test for it.
std::vector<uint8_t> Utf16(const char16_t* text) {
    std::vector<uint8_t> bytes;
    for (; text && *text; ++text) bytes.insert(bytes.end(), {uint8_t(*text & 0xFF), uint8_t(*text >> 8)});
    return bytes;
}

// Eight bytes in the member order of TimeStamp, that is DateStruct and then TimeStruct. The year
// is little-endian: 2024 is 0x07E8 and is written as E8 07. A changed order here would have to be
// matched in kModelRecords.
std::vector<uint8_t> PackedStamp(const TimeStamp& t) {
    return {uint8_t(t.year & 0xFF),
            uint8_t(uint16_t(t.year) >> 8),
            t.month,
            t.day,
            t.hour,
            t.minute,
            t.second,
            t.fraction};
}

} // namespace

// Searches the short table by kind: kData gives ClassId(0x0101, 0x1B00). A kind without a row
// gives an identifier of zeros rather than an error.
AUID DefinitionClass(DefinitionKind kind) {
    for (const KindRow& row : kModelKinds)
        if (row.kind == kind) return ClassId(0x0101, row.data3);
    return {};
}

// The counterpart of DefinitionClass for the dictionary's property that holds the set; 0 means
// that the kind has no row.
uint16_t DefinitionSetPid(DefinitionKind kind) {
    for (const KindRow& row : kModelKinds)
        if (row.kind == kind) return row.pid;
    return 0;
}

AUID TypeDefinitionClass(int32_t category) {
    // The category indexes the table directly, so the range is tested first and the entry after
    // it. The slots that hold 0, the first and the last, are categories without a class and give
    // the same empty identifier as a number out of range. Category 3, for example, yields
    // ClassId(0x0205, 0).
    if (category < 0 || category >= int32_t(std::size(kModelTypeClasses)) || !kModelTypeClasses[category])
        return {};
    return ClassId(kModelTypeClasses[category], 0x0000);
}

// Builds the model in an order that resolves its circular references: classes first, without
// properties; then types, which may refer to classes; then properties, which need both. The
// results of Find are used without a check, so a table row that names something not yet loaded
// breaks this at start-up.
void Dictionary::Preload() {
    for (const ClassRow& row : kModelClasses) {
        // InterchangeObject names itself and must not be looked up: it is not in the registry
        // until the end of this pass.
        ClassDefinition* parent = (row.parent2 == row.data2 && row.parent3 == row.data3)
                                      ? nullptr
                                      : classes_.Find(ClassId(row.parent2, row.parent3));
        auto* made = new ClassDefinition(ClassId(row.data2, row.data3), row.name, parent, row.concrete);
        // AdoptClass marks its classes in the same way before they enter the registry, so a
        // preloaded class and one added later are in the same state.
        made->SetRegistered();
        classes_.Adopt(made);
    }
    // Finds only what has been adopted so far, so its answer depends on where in this function it
    // is called.
    const auto type = [this](uint32_t data1) { return types_.Find(TypeId(data1)); };
    // Adopts at once and returns the pointer for further set-up. The registry takes over the
    // reference, so the steps that follow must not release it.
    const auto add = [this](uint32_t data1, const char16_t* name, int32_t category, uint32_t size = 0,
                            bool isSigned = false) {
        auto* made = new TypeDefinition(TypeId(data1), name, category, size, isSigned);
        types_.Adopt(made);
        return made;
    };
    for (const IntegerRow& row : kModelIntegers)
        add(row.data1, row.name, kCategoryInt, row.size, row.isSigned);
    // Comes before the composed types, since String and StringArray have 0x01100100 as their
    // element.
    add(0x01100100, u"Character", kCategoryCharacter, 2);
    TypeDefinition* boolean = add(0x01040100, u"Boolean", kCategoryEnum);
    // Stored as UInt8, so a Boolean takes the form of the integer 0 or 1; the integers must be
    // loaded by now.
    boolean->SetBase(type(0x01010100));
    boolean->AddEnumerator(u"False", 0);
    boolean->AddEnumerator(u"True", 1);
    TypeDefinition* release = add(0x02010101, u"ProductReleaseType", kCategoryEnum);
    release->SetBase(type(0x01010100));
    // Each name gets the number of enumerators present before it: VersionUnknown 0,
    // VersionReleased 1, and so on to VersionPrivateBuild 5. The order of the names therefore
    // fixes the values in files.
    for (const char16_t* name : {u"VersionUnknown", u"VersionReleased", u"VersionDebug", u"VersionPatched",
                                 u"VersionBeta", u"VersionPrivateBuild"})
        release->AddEnumerator(name, int64_t(release->Enumerators().size()));
    for (const ReferenceRow& row : kModelReferences)
        add(row.data1, row.name, row.category)->SetReferenced(classes_.Find(ClassId(row.class2, row.class3)));
    for (const ComposedRow& row : kModelComposed) {
        TypeDefinition* made = add(row.data1, row.name, row.category);
        made->SetBase(type(row.element));
        made->SetCount(row.count);
    }
    for (const RecordRow& row : kModelRecords) {
        // The size is needed by the constructor, so the members are gone through twice: once to
        // add up their stored sizes, and again to attach them when the record exists. A record
        // takes the plain sum, with no padding between members.
        uint32_t size = 0;
        for (const MemberRow& member : row.members) size += type(member.type)->StoredSize();
        TypeDefinition* made = add(row.data1, row.name, kCategoryRecord, size);
        for (const MemberRow& member : row.members) made->AddMember(member.name, type(member.type));
    }
    // These two cannot be rows of kModelComposed, because their element AUID is a record, and the
    // records are loaded after that table.
    add(0x04010600, u"AUIDArray", kCategoryVariableArray)->SetBase(type(kModelAuid));
    add(0x04030100, u"AUIDSet", kCategorySet)->SetBase(type(kModelAuid));
    add(0x04100300, u"Indirect", kCategoryIndirect);

    // Find is dereferenced directly, so each row's class has to be in kModelClasses. The result of
    // Preload is dropped: a refused row would go unnoticed here.
    for (const PropertyRow& row : kModelProperties)
        (void)classes_.Find(ClassId(row.class2, row.class3))
            ->Preload(PropertyId(row.data1, row.data2, row.version), row.name, type(row.type), row.optional,
                      row.unique, row.pid);

    // Goes through the same AddDefinition as later additions, so adding Picture or Sound again
    // under kData finds it there and returns false.
    for (const DefinitionRow& row : kModelDefinitions) AddDefinition(row.kind, row.id, row.name);
}

// Adds a record made of registered types whose size is fixed. Nothing is allocated until all the
// members are resolved, so the early returns have nothing to release and leave the dictionary
// unchanged.
HRESULT Dictionary::AddRecord(const AUID& id, const char16_t* name, const RecordMemberForTesting* members,
                              uint32_t count) {
    if (types_.Find(id)) return kEDuplicate;
    std::vector<TypeDefinition*> found;
    uint32_t size = 0;
    for (uint32_t i = 0; i < count; ++i) {
        TypeDefinition* type = types_.Find(members[i].type);
        // An unknown member type and one with a stored size of 0 get the same answer: without a
        // size for each member the record's total would be wrong.
        if (!type || !type->StoredSize()) return kENotFound;
        found.push_back(type);
        size += type->StoredSize();
    }
    auto* record = new TypeDefinition(id, name, kCategoryRecord, size);
    for (uint32_t i = 0; i < count; ++i) record->AddMember(members[i].name, found[i]);
    // AdoptType takes over the reference, so `record` must not be used after this if the answer is
    // a failure.
    return AdoptType(record);
}

HRESULT Dictionary::AddTestTypes() {
    // One identifier stands for the whole group, so a second call changes nothing and reports the
    // duplicate.
    if (types_.Find(kTestObjectReference)) return kEDuplicate;
    const auto add = [this](const AUID& id, const char16_t* name, int32_t category, uint32_t size = 0) {
        auto* made = new TypeDefinition(id, name, category, size);
        types_.Adopt(made);
        return made;
    };
    // Kept in a variable because the set and the vector below have this same reference as their
    // element type.
    TypeDefinition* strong =
        add(kTestObjectReference, u"InterchangeObjectStrongReference", kCategoryStrongObjRef);
    strong->SetReferenced(classes_.Find(kInterchangeObjectClass));
    add(kTestObjectReferenceSet, u"InterchangeObjectStrongReferenceSet", kCategorySet)->SetBase(strong);
    add(kTestObjectReferenceVector, u"InterchangeObjectStrongReferenceVector", kCategoryVariableArray)
        ->SetBase(strong);
    TypeDefinition* int16 = types_.Find(TypeId(0x01010600));
    // The size is given by hand: two Int16 members of 2 bytes each make 4. Another member would
    // need a new total.
    TypeDefinition* frame = add(kTestFrameLayout, u"Frame Layout", kCategoryRecord, 4);
    frame->AddMember(u"Field Count", int16);
    frame->AddMember(u"Line Count", int16);
    TypeDefinition* fade = add(kTestFade, u"Fade Kind", kCategoryEnum);
    // The base is the signed Int32, as one of the values below is negative.
    fade->SetBase(types_.Find(TypeId(0x01010700)));
    fade->AddEnumerator(u"None", 0);
    fade->AddEnumerator(u"Linear Amp", 1);
    fade->AddEnumerator(u"Linear Power", -2);
    // Elements of this enumeration are known by a 16-byte identifier rather than a number, hence
    // the size of 16 and the identifier given with the name. The integer 0 passed beside it only
    // fills the parameter.
    TypeDefinition* usage = add(kTestUsage, u"Usage Kind", kCategoryExtEnum, 16);
    usage->AddEnumerator(u"Usage_SubClip", 0,
                         {0x0D010102, 0x0101, 0x0100, {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x05}});
    add(kTestMetaDictionaryReference, u"MetaDictionaryWeakReference", kCategoryWeakObjRef)
        ->SetReferenced(classes_.Find(kMetaDictionaryClass));
    return com::kSOk;
}

// Takes over the caller's reference whatever the outcome: a duplicate is released here, a new
// class goes to the registry. After kEDuplicate the caller's pointer may be dangling, so the
// identifier to look up has to be kept elsewhere.
HRESULT Dictionary::AdoptClass(ClassDefinition* made) {
    if (classes_.Find(made->Id())) {
        made->Release();
        return kEDuplicate;
    }
    made->SetRegistered();
    classes_.Adopt(made);
    return com::kSOk;
}

HRESULT Dictionary::AdoptType(TypeDefinition* made) {
    // The same rule of ownership as in AdoptClass. Preload and AddTestTypes skip this test and
    // adopt directly, so their identifiers have to be unique by themselves.
    if (types_.Find(made->Id())) {
        made->Release();
        return kEDuplicate;
    }
    types_.Adopt(made);
    return com::kSOk;
}

// Gathers one registry's objects as pointers to their common base. The vector is a copy, so
// definitions added later do not show up in it, and no reference is taken here for the caller.
std::vector<DefinitionNamed*> Dictionary::Definitions(DefinitionKind kind) const {
    std::vector<DefinitionNamed*> out;
    // Generic because each kind has a registry of its own type; pushing into `out` converts each
    // pointer to the base.
    const auto take = [&out](const auto& registry) {
        for (auto* item : registry.Items()) out.push_back(item);
    };
    switch (kind) {
    case DefinitionKind::kData:
        take(data_);
        break;
    case DefinitionKind::kCodec:
        take(codecs_);
        break;
    case DefinitionKind::kContainer:
        take(containers_);
        break;
    case DefinitionKind::kOperation:
        take(operations_);
        break;
    case DefinitionKind::kParameter:
        take(parameters_);
        break;
    case DefinitionKind::kInterpolation:
        take(interpolations_);
        break;
    }
    return out;
}

// Looks in the registry of the given kind only, so an identifier registered under another kind is
// not found. The pointer comes without a reference added here, and null means there is no such
// definition.
DefinitionNamed* Dictionary::FindDefinition(DefinitionKind kind, const AUID& id) const {
    switch (kind) {
    case DefinitionKind::kData:
        return data_.Find(id);
    case DefinitionKind::kCodec:
        return codecs_.Find(id);
    case DefinitionKind::kContainer:
        return containers_.Find(id);
    case DefinitionKind::kOperation:
        return operations_.Find(id);
    case DefinitionKind::kParameter:
        return parameters_.Find(id);
    case DefinitionKind::kInterpolation:
        return interpolations_.Find(id);
    }
    return nullptr;
}

IUnknown* Dictionary::DefinitionUnknown(DefinitionNamed* definition) const {
    // Through each kind's own interface: an object of two interfaces has two IUnknowns.
    const auto as = [definition](auto* role) -> IUnknown* {
        using Role = std::remove_pointer_t<decltype(role)>;
        // First down to the object made for this interface, then up to the interface, which has
        // one IUnknown. The first cast is unchecked and is right only if Kind() matches the type
        // the object was created with; AddDefinition sees to that by using one switch for both.
        return static_cast<Role*>(static_cast<DefinitionObject<Role>*>(definition));
    };
    // The definition must not be null. The null pointers passed below are never read: they only
    // carry the interface type into the generic lambda.
    switch (definition->Kind()) {
    case DefinitionKind::kData:
        return as(static_cast<IAAFDataDef*>(nullptr));
    case DefinitionKind::kCodec:
        return as(static_cast<IAAFCodecDef*>(nullptr));
    case DefinitionKind::kContainer:
        return as(static_cast<IAAFContainerDef*>(nullptr));
    case DefinitionKind::kOperation:
        return as(static_cast<IAAFOperationDef*>(nullptr));
    case DefinitionKind::kParameter:
        return as(static_cast<IAAFParameterDef*>(nullptr));
    case DefinitionKind::kInterpolation:
        return as(static_cast<IAAFInterpolationDef*>(nullptr));
    }
    return nullptr;
}

// Returns false, with nothing created, when the kind already has the identifier; the name plays no
// part in that test.
bool Dictionary::AddDefinition(DefinitionKind kind, const AUID& id, const char16_t* name) {
    if (FindDefinition(kind, id)) return false;
    // The class to create is deduced from the registry's element type, so kind and class are tied
    // together by the switch below. The new object's reference goes to the registry.
    const auto adopt = [&](auto& registry) {
        using Concrete = std::remove_pointer_t<typename std::decay_t<decltype(registry.Items())>::value_type>;
        registry.Adopt(new Concrete(kind, id, name));
    };
    switch (kind) {
    case DefinitionKind::kData:
        adopt(data_);
        break;
    case DefinitionKind::kCodec:
        adopt(codecs_);
        break;
    case DefinitionKind::kContainer:
        adopt(containers_);
        break;
    case DefinitionKind::kOperation:
        adopt(operations_);
        break;
    case DefinitionKind::kParameter:
        adopt(parameters_);
        break;
    case DefinitionKind::kInterpolation:
        adopt(interpolations_);
        break;
    }
    return true;
}

// Makes a header in one of two states: bare, with its classes and the modification time bound, or
// filled with the values of a new file. The caller gets the reference. Properties are looked up by
// identifier, so Preload must have run before this.
HeaderObject* Dictionary::NewHeader(const ProductIdentification* identification) {
    auto* header = new HeaderObject(classes_.Find(kHeaderClass), classes_.Find(kContentStorageClass));
    ClassDefinition* headerClass = classes_.Find(kHeaderClass);
    const auto property = [headerClass](uint32_t data1, uint16_t data2, uint8_t version = 2) {
        return headerClass->FindProperty(PropertyId(data1, data2, version));
    };
    const auto type = [this](uint32_t data1) { return types_.Find(TypeId(data1)); };
    // Done ahead of the early return, so a header without identification can store its
    // modification time as well.
    header->BindLastModified(property(0x07020110, 0x0204), type(kModelTimeStamp));
    if (!identification) return header;

    // The values a new file starts with, set as the converter would set them.
    const auto set = [](StoreOwner* object, PropertyDefinition* definition, PropertyValue* value) {
        (void)object->MutableProperties().Set(definition, value);
        // Gives back the reference that came with the new value, whatever Set answered. The calls
        // below create values in the argument itself, so nobody else could release them; a value
        // passed here must not be used afterwards.
        value->Release();
    };
    // A reference value has no bytes of its own, only the target object, passed as the IUnknown of
    // the interface chosen by the cast at the call.
    const auto reference = [&](uint32_t data1, IUnknown* target) {
        return new PropertyValue(type(data1), {}, target);
    };
    // Comes before the identification is built, because its Date is taken from header->Modified().
    // One reading of the clock then serves for both.
    header->Stamp();
    set(header, property(0x03010201, 0x0200, 1), Value(type(kModelInt16), {0x49, 0x49}));
    set(header, property(0x06010104, 0x0201),
        reference(0x05020100, static_cast<IAAFObject*>(header->Storage())));
    set(header, property(0x06010104, 0x0202), reference(0x05020200, static_cast<IAAFDictionary*>(this)));
    set(header, property(0x03010201, 0x0500), Value(type(0x03010300), {1, 1}));
    set(header, property(0x03010201, 0x0400), Value(type(kModelUInt32), {1, 0, 0, 0}));

    // One identification: who made the file, and when.
    ClassDefinition* identificationClass = classes_.Find(kIdentificationClass);
    auto* made = new InstanceObject(identificationClass);
    // Covers the identification's properties that share the first label field 0x05200701. Date has
    // another one, 0x07020110, and is therefore looked up in full below.
    const auto field = [identificationClass](uint16_t data2) {
        return identificationClass->FindProperty(PropertyId(0x05200701, data2));
    };
    const ProductVersion& v = identification->productVersion;
    // Nine bytes in the member order of the ProductVersion record: four little-endian 16-bit
    // numbers, then the type. A major version of 258, which is 0x0102, is written as 02 01.
    const std::vector<uint8_t> version = {
        uint8_t(v.major),      uint8_t(v.major >> 8),      uint8_t(v.minor),
        uint8_t(v.minor >> 8), uint8_t(v.tertiary),        uint8_t(v.tertiary >> 8),
        uint8_t(v.patchLevel), uint8_t(v.patchLevel >> 8), v.type};
    set(made, field(0x0201), Value(type(kModelString), Utf16(identification->companyName)));
    set(made, field(0x0301), Value(type(kModelString), Utf16(identification->productName)));
    set(made, field(0x0400), Value(type(0x03010200), version));
    set(made, field(0x0501), Value(type(kModelString), Utf16(identification->productVersionString)));
    set(made, field(0x0700), Value(type(kModelAuid), PackedAuid(identification->productId)));
    set(made, identificationClass->FindProperty(PropertyId(0x07020110, 0x0203)),
        Value(type(kModelTimeStamp), PackedStamp(header->Modified())));
    // Platform is optional in the model, so a null pointer leaves the property out. The other
    // texts are required there, and for a null one Utf16 supplies an empty value instead.
    if (identification->platform)
        set(made, field(0x0601), Value(type(kModelString), Utf16(identification->platform)));
    // Made anew for each header, so two files from the same product have different
    // GenerationAUIDs.
    com::GUID generation{};
    (void)com::CoCreateGuid(&generation);
    set(made, field(0x0100), Value(type(kModelAuid), PackedAuid(generation)));
    // The list is filled first and handed to the header last, since `set` gives up the reference
    // to it.
    PropertyValue* list = type(0x05060300)->EmptyValue();
    PropertyValue* item = reference(0x05021000, static_cast<IAAFObject*>(made));
    (void)list->type_->AppendElement(list, item);
    // The item and the object are released only after the item has been appended; from here on the
    // list has to keep them alive. An earlier release could destroy the object while it is still
    // being used.
    item->Release();
    made->Release();
    set(header, property(0x06010104, 0x0604), list);
    return header;
}

TimeStamp HeaderObject::Now() {
    win32::SystemTime now;
    win32::GetSystemTime(&now);
    TimeStamp stamp;
    stamp.year = int16_t(now.year);
    stamp.month = uint8_t(now.month);
    stamp.day = uint8_t(now.day);
    stamp.hour = uint8_t(now.hour);
    stamp.minute = uint8_t(now.minute);
    stamp.second = uint8_t(now.second);
    // Hundredths of a second, because up to 999 milliseconds would not fit in a byte: 987 becomes
    // 98.
    stamp.fraction = uint8_t(now.milliseconds / 10);
    return stamp;
}

void HeaderObject::SetModified(const TimeStamp& stamp) {
    // The member is set before the test below, so GetLastModified answers correctly even for a
    // header whose property is not bound.
    modified_ = stamp;
    // Without both the property and its type there is nothing to store, and only the member
    // changes.
    if (!lastModified_ || !stampType_) return;
    auto* value = new PropertyValue(stampType_, PackedStamp(stamp));
    (void)Store().Set(lastModified_, value);
    // Pairs with the `new` above: the local reference is dropped whether or not the store took the
    // value.
    value->Release();
}

HRESULT HeaderObject::GetLastModified(TimeStamp* stamp) {
    // Asked before the pointer is tested, so a failure set up for this call is reported even when
    // `stamp` is null. Any result other than zero is returned as it is.
    if (const HRESULT failure = TakeFailure(FailingCall::kGetLastModified)) return failure;
    if (!stamp) return com::kEPointer;
    *stamp = modified_;
    return com::kSOk;
}

} // namespace aaf::detail
