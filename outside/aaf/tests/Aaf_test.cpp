// Tests of the AAF stand-in: the preloaded dictionary, enumerations, class creation and registration,
// record members and the failures it answers; the AAF file it saves (its compound file's bytes, what
// pyaaf2 and `file` make of it, what its own reader takes back) and the broken files its reader refuses.
#include "outside/aaf/Aaf.h"
#include "outside/aaf/CompoundFile.h"
#include "outside/aaf/tests/ContentDump.h"
#include "outside/aaf/tests/Pyaaf2Judge.h"

#include "base/StreamRest.h"
#include "outside/win32/DebuggerOutput.h"
#include "outside/win32/SystemTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <ios>
#include <iterator>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace aaf {
namespace {

constexpr AUID kHeader = {0x0D010101, 0x0101, 0x2F00, {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x06, 0x01, 0x01}};
constexpr AUID kClassDefinition = {
    0x0D010101, 0x0201, 0x0000, {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x06, 0x01, 0x01}};
constexpr AUID kRational = {0x03010100, 0x0000, 0x0000, {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x04, 0x01, 0x01}};
constexpr AUID kUInt8 = {0x01010100, 0x0000, 0x0000, {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x04, 0x01, 0x01}};
constexpr AUID kUInt32 = {0x01010300, 0x0000, 0x0000, {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x04, 0x01, 0x01}};
constexpr AUID kFixedArrayClass = {
    0x0D010101, 0x0208, 0x0000, {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x06, 0x01, 0x01}};

std::u16string NameOf(IUnknown* definition) {
    IAAFMetaDefinition* meta = nullptr;
    EXPECT_EQ(definition->QueryInterface(kIidIAAFMetaDefinition, reinterpret_cast<void**>(&meta)), com::kSOk);
    uint32_t bytes = 0;
    EXPECT_EQ(meta->GetNameBufLen(&bytes), com::kSOk);
    std::u16string name(bytes / 2, u'\0');
    EXPECT_EQ(meta->GetName(name.data(), bytes), com::kSOk);
    EXPECT_EQ(meta->GetName(name.data(), bytes - 2), kESmallBuffer);
    meta->Release();
    name.pop_back();
    return name;
}

class AafDictionary : public ::testing::Test {
protected:
    void SetUp() override {
        ProductIdentification id;
        ASSERT_EQ(AAFFileOpenNewModify(u"x.aaf", 0, &id, &file_), com::kSOk);
        ASSERT_EQ(file_->GetDictionary(&dictionary_), com::kSOk);
    }
    void TearDown() override {
        dictionary_->Release();
        file_->Release();
    }
    IAAFFile* file_ = nullptr;
    IAAFDictionary* dictionary_ = nullptr;
};

TEST_F(AafDictionary, FindsThePreloadedModelByIdAndWalksToTheRoot) {
    IAAFClassDef* header = nullptr;
    ASSERT_EQ(dictionary_->LookupClassDef(kHeader, &header), com::kSOk);
    EXPECT_EQ(NameOf(header), u"Header");
    IAAFClassDef* root = nullptr;
    ASSERT_EQ(header->GetParent(&root), com::kSOk);
    EXPECT_EQ(NameOf(root), u"InterchangeObject");
    IAAFClassDef* none = header;
    EXPECT_EQ(root->GetParent(&none), kENotFound);
    EXPECT_EQ(none, nullptr);
    root->Release();
    header->Release();

    IAAFTypeDef* rational = nullptr;
    ASSERT_EQ(dictionary_->LookupTypeDef(kRational, &rational), com::kSOk);
    int32_t category = 0;
    EXPECT_EQ(rational->GetTypeCategory(&category), com::kSOk);
    EXPECT_EQ(category, kCategoryRecord);
    IAAFTypeDefRecord* record = nullptr;
    ASSERT_EQ(rational->QueryInterface(kIidIAAFTypeDefRecord, reinterpret_cast<void**>(&record)), com::kSOk);
    uint32_t count = 0;
    EXPECT_EQ(record->GetCount(&count), com::kSOk);
    EXPECT_EQ(count, 2u);
    uint32_t bytes = 0;
    EXPECT_EQ(record->GetMemberNameBufLen(2, &bytes), kEBadIndex);
    record->Release();
    rational->Release();

    IAAFTypeDef* uint8 = nullptr;
    ASSERT_EQ(dictionary_->LookupTypeDef(kUInt8, &uint8), com::kSOk);
    void* notRecord = nullptr;
    EXPECT_EQ(uint8->QueryInterface(kIidIAAFTypeDefRecord, &notRecord), com::kENoInterface);
    uint8->Release();

    IAAFTypeDef* missing = nullptr;
    EXPECT_EQ(dictionary_->LookupTypeDef(AUID{}, &missing), kENotFound);
    EXPECT_EQ(missing, nullptr);
}

TEST_F(AafDictionary, RegistersAnInitialisedClassOnceAtTheEndOfTheEnumeration) {
    IAAFClassDef* made = nullptr;
    ASSERT_EQ(dictionary_->CreateMetaInstance(kClassDefinition, kIidIAAFClassDef,
                                              reinterpret_cast<IUnknown**>(&made)),
              com::kSOk);
    EXPECT_EQ(dictionary_->RegisterClassDef(made), kENotInitialized);
    IAAFClassDef* header = nullptr;
    ASSERT_EQ(dictionary_->LookupClassDef(kHeader, &header), com::kSOk);
    const AUID id = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
    ASSERT_EQ(made->Initialize(id, header, u"My Class", 1), com::kSOk);
    EXPECT_EQ(made->Initialize(id, header, u"Again", 1), kEAlreadyInitialized);
    ASSERT_EQ(dictionary_->RegisterClassDef(made), com::kSOk);
    EXPECT_EQ(dictionary_->RegisterClassDef(made), kEDuplicate);

    IEnumAAFClassDefs* classes = nullptr;
    ASSERT_EQ(dictionary_->GetClassDefs(&classes), com::kSOk);
    IAAFClassDef* next = nullptr;
    std::u16string first;
    std::u16string last;
    while (classes->NextOne(&next) == com::kSOk) {
        if (first.empty()) first = NameOf(next);
        last = NameOf(next);
        next->Release();
    }
    EXPECT_EQ(classes->NextOne(&next), kENoMoreObjects);
    classes->Release();
    EXPECT_EQ(first, u"InterchangeObject");
    EXPECT_EQ(last, u"My Class");

    IUnknown* other = nullptr;
    EXPECT_EQ(dictionary_->CreateMetaInstance(kHeader, kIidIAAFClassDef, &other), kEUnknownClass);
    header->Release();
    made->Release();
}

// The references a definition holds: one more than the count before this call.
uint32_t References(IUnknown* definition) {
    definition->AddRef();
    return definition->Release();
}

// An enumeration walks the dictionary's own lists: making one takes no reference to each definition
// (it copies nothing, so its cost does not grow with the dictionary), and it hands out what is
// registered after it began.
TEST_F(AafDictionary, EnumerationsCopyNothingAndSeeLaterRegistrations) {
    IAAFClassDef* header = nullptr;
    ASSERT_EQ(dictionary_->LookupClassDef(kHeader, &header), com::kSOk);
    IAAFTypeDef* uint8 = nullptr;
    ASSERT_EQ(dictionary_->LookupTypeDef(kUInt8, &uint8), com::kSOk);
    const uint32_t classReferences = References(header);
    const uint32_t typeReferences = References(uint8);
    IEnumAAFClassDefs* classes = nullptr;
    ASSERT_EQ(dictionary_->GetClassDefs(&classes), com::kSOk);
    IEnumAAFTypeDefs* types = nullptr;
    ASSERT_EQ(dictionary_->GetTypeDefs(&types), com::kSOk);
    IEnumAAFPropertyDefs* properties = nullptr;
    ASSERT_EQ(header->GetPropertyDefs(&properties), com::kSOk);
    EXPECT_EQ(References(header), classReferences + 1) << "the property enumeration keeps its class";
    EXPECT_EQ(References(uint8), typeReferences);

    IAAFClassDef* made = nullptr;
    ASSERT_EQ(dictionary_->CreateMetaInstance(kClassDefinition, kIidIAAFClassDef,
                                              reinterpret_cast<IUnknown**>(&made)),
              com::kSOk);
    const AUID id = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 9}};
    ASSERT_EQ(made->Initialize(id, header, u"Later", 1), com::kSOk);
    ASSERT_EQ(dictionary_->RegisterClassDef(made), com::kSOk);
    IAAFClassDef* next = nullptr;
    std::u16string last;
    while (classes->NextOne(&next) == com::kSOk) {
        last = NameOf(next);
        next->Release();
    }
    EXPECT_EQ(last, u"Later");
    for (IUnknown* held : std::initializer_list<IUnknown*>{properties, types, classes, made, uint8, header})
        held->Release();
}

// A new fixed array, not yet initialised, in `fixed`; the 32-bit unsigned integer type in `uint32`.
void CreateFixedArray(IAAFDictionary* dictionary, aaf_dump::Held<IAAFTypeDef>& uint32,
                      aaf_dump::Held<IAAFTypeDefFixedArray>& fixed) {
    EXPECT_EQ(dictionary->LookupTypeDef(kUInt32, uint32.out()), com::kSOk);
    ASSERT_EQ(dictionary->CreateMetaInstance(kFixedArrayClass, kIidIAAFTypeDefFixedArray,
                                             reinterpret_cast<IUnknown**>(fixed.out())),
              com::kSOk);
}

// Makes and registers a fixed array of `count` 32-bit unsigned integers; `fixed` and `type` hold it.
void RegisterUInt32Array(IAAFDictionary* dictionary, const AUID& id, uint32_t count,
                         aaf_dump::Held<IAAFTypeDefFixedArray>& fixed, aaf_dump::Held<IAAFTypeDef>& type) {
    aaf_dump::Held<IAAFTypeDef> uint32;
    CreateFixedArray(dictionary, uint32, fixed);
    EXPECT_EQ(fixed->Initialize(id, uint32.get(), count, u"Array"), com::kSOk);
    aaf_dump::Query(fixed.get(), kIidIAAFTypeDef, type, "IAAFTypeDef");
    EXPECT_EQ(dictionary->RegisterTypeDef(type.get()), com::kSOk);
}

// A fixed array whose elements' bytes would pass 32 bits (0x40000000 or more elements of 4 bytes) is
// a bad argument to Initialize, which leaves the type uninitialised (GetCount 0, not registrable);
// the largest count that fits is taken.
TEST_F(AafDictionary, AFixedArrayWhoseBytesPass32BitsIsABadArgument) {
    aaf_dump::Held<IAAFTypeDef> uint32;
    aaf_dump::Held<IAAFTypeDefFixedArray> fixed;
    CreateFixedArray(dictionary_, uint32, fixed);
    for (const uint32_t count : {0x40000000u, 0x40000001u, 0xFFFFFFFFu}) {
        EXPECT_EQ(fixed->Initialize({0x55555557, 0, 0, {2}}, uint32.get(), count, u"Huge"), com::kEInvalidArg)
            << count;
        uint32_t got = 1;
        EXPECT_EQ(fixed->GetCount(&got), com::kSOk);
        EXPECT_EQ(got, 0u) << count;
    }
    aaf_dump::Held<IAAFTypeDef> type;
    aaf_dump::Query(fixed.get(), kIidIAAFTypeDef, type, "IAAFTypeDef");
    EXPECT_EQ(dictionary_->RegisterTypeDef(type.get()), kENotInitialized);
    EXPECT_EQ(fixed->Initialize({0x55555557, 0, 0, {2}}, uint32.get(), 0x3FFFFFFF, u"Huge"), com::kSOk);
    uint32_t got = 0;
    EXPECT_EQ(fixed->GetCount(&got), com::kSOk);
    EXPECT_EQ(got, 0x3FFFFFFFu);
}

// A fixed array's value is its elements' bytes: elements whose values vary in size (a string, a
// variable array) are a bad argument to Initialize, which leaves the type uninitialised; a fixed array
// of a fixed array is taken.
TEST_F(AafDictionary, AFixedArrayOfElementsWithoutAFixedSizeIsABadArgument) {
    constexpr AUID kString = {0x01100200, 0, 0, {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x04, 0x01, 0x01}};
    constexpr AUID kUInt8Array = {0x04010100, 0, 0, {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x04, 0x01, 0x01}};
    for (const AUID& element : {kString, kUInt8Array}) {
        aaf_dump::Held<IAAFTypeDef> uint32, varying;
        aaf_dump::Held<IAAFTypeDefFixedArray> fixed;
        CreateFixedArray(dictionary_, uint32, fixed);
        ASSERT_EQ(dictionary_->LookupTypeDef(element, varying.out()), com::kSOk);
        EXPECT_EQ(fixed->Initialize({0x55555558, 0, 0, {2}}, varying.get(), 3, u"Varying"),
                  com::kEInvalidArg);
        uint32_t got = 1;
        EXPECT_EQ(fixed->GetCount(&got), com::kSOk);
        EXPECT_EQ(got, 0u);
        aaf_dump::Held<IAAFTypeDef> type;
        aaf_dump::Query(fixed.get(), kIidIAAFTypeDef, type, "IAAFTypeDef");
        EXPECT_EQ(dictionary_->RegisterTypeDef(type.get()), kENotInitialized);
    }
    aaf_dump::Held<IAAFTypeDefFixedArray> inner, outer;
    aaf_dump::Held<IAAFTypeDef> innerType, uint32;
    RegisterUInt32Array(dictionary_, {0x55555559, 0, 0, {2}}, 2, inner, innerType);
    CreateFixedArray(dictionary_, uint32, outer);
    EXPECT_EQ(outer->Initialize({0x5555555A, 0, 0, {2}}, innerType.get(), 3, u"Pairs"), com::kSOk);
}

// An element of a fixed array is set only inside its count: one past it is a bad index rather than a
// write past the value.
TEST_F(AafDictionary, AFixedArraySetsNoElementPastItsCount) {
    constexpr AUID kStorage = {0x0D010101, 0x0101, 0x1800, {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x06, 0x01, 0x01}};
    aaf_dump::Held<IAAFTypeDefFixedArray> fixed;
    aaf_dump::Held<IAAFTypeDef> type;
    RegisterUInt32Array(dictionary_, {0x55555555, 0, 0, {2}}, 2, fixed, type);
    aaf_dump::Held<IAAFTypeDef> uint32;
    ASSERT_EQ(dictionary_->LookupTypeDef(kUInt32, uint32.out()), com::kSOk);
    aaf_dump::Held<IAAFClassDef> storageClass;
    ASSERT_EQ(dictionary_->LookupClassDef(kStorage, storageClass.out()), com::kSOk);
    aaf_dump::Held<IAAFPropertyDef> property;
    ASSERT_EQ(storageClass->RegisterOptionalPropertyDef({0x55555556, 0, 0, {2}}, u"Huge", type.get(),
                                                        property.out()),
              com::kSOk);
    aaf_dump::Held<IAAFHeader> header;
    ASSERT_EQ(file_->GetHeader(header.out()), com::kSOk);
    aaf_dump::Held<IAAFContentStorage> storage;
    ASSERT_EQ(header->GetContentStorage(storage.out()), com::kSOk);
    aaf_dump::Held<IAAFObject> object;
    aaf_dump::Query(storage.get(), kIidIAAFObject, object, "IAAFObject");
    aaf_dump::Held<IAAFPropertyValue> value;
    ASSERT_EQ(object->CreateOptionalPropertyValue(property.get(), value.out()), com::kSOk);
    aaf_dump::Held<IAAFTypeDefInt> integer;
    aaf_dump::Query(uint32.get(), kIidIAAFTypeDefInt, integer, "IAAFTypeDefInt");
    const uint8_t seven[4] = {7, 0, 0, 0};
    aaf_dump::Held<IAAFPropertyValue> element;
    ASSERT_EQ(integer->CreateValue(seven, 4, element.out()), com::kSOk);
    for (const uint32_t index : {2u, 1000u, 0x40000000u})
        EXPECT_EQ(fixed->SetElementValue(value.get(), index, element.get()), kEBadIndex) << index;
    EXPECT_EQ(fixed->SetElementValue(value.get(), 1, element.get()), com::kSOk);
    uint8_t back[8] = {};
    EXPECT_EQ(fixed->GetCArray(value.get(), back, 8), com::kSOk);
    EXPECT_EQ(back[0], 0);
    EXPECT_EQ(back[4], 7);
}

} // namespace
} // namespace aaf

namespace aaf {
namespace {

constexpr AUID kMasterMob = {0x0D010101, 0x0101, 0x3600, {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x06, 0x01, 0x01}};
constexpr AUID kUInt16 = {0x01010200, 0, 0, {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x04, 0x01, 0x01}};
constexpr AUID kClip = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr AUID kCount = {0x12345679, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
// A mob identifier: a UMID label, length 0x13, no instance, and a material AUID.
const uint8_t kMobId[32] = {0x06, 0x0A, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x0F,
                            0x00, 0x13, 0x00, 0x00, 0x00, 0x10, 0x0F, 0x0E, 0x0D, 0x12, 0x11,
                            0x14, 0x13, 0x15, 0x16, 0x17, 0x18, 0x19, 0x20, 0x21, 0x22};

// A saved file of the stand-in: a class of our own (a master mob with a 16-bit count) and one object
// of it in the content storage, under a frozen clock and a full product identification.
class AafSaved : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("aaf-save-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        win32::SystemTime frozen;
        frozen.year = 2003;
        frozen.month = 5;
        frozen.day = 2;
        frozen.hour = 19;
        frozen.minute = 4;
        frozen.second = 25;
        frozen.milliseconds = 120;
        win32::SetSystemTimeForTesting(&frozen);
    }
    void TearDown() override {
        win32::SetSystemTimeForTesting(nullptr);
        std::filesystem::remove_all(folder_);
    }
    std::filesystem::path Path(const char* name) const { return folder_ / name; }

    // Makes, fills and saves the file; the HRESULT of Save.
    HRESULT Save(const std::filesystem::path& path) {
        ProductIdentification id;
        id.companyName = u"Grivane Corporation";
        id.productName = u"Hobrin";
        id.productVersionString = u"Test";
        id.productId = {0x3DAF7D89, 0xE931, 0x427E, {0x88, 0xB4, 0x21, 0xC8, 0x09, 0x1C, 0xAA, 0xFA}};
        id.platform = u"Win32";
        id.productVersion = {1, 2, 3, 4, 2};
        IAAFFile* file = nullptr;
        const std::u16string name(path.u16string());
        EXPECT_EQ(AAFFileOpenNewModify(name.c_str(), 0, &id, &file), com::kSOk);
        IAAFDictionary* dictionary = nullptr;
        EXPECT_EQ(file->GetDictionary(&dictionary), com::kSOk);
        IAAFClassDef* master = nullptr;
        EXPECT_EQ(dictionary->LookupClassDef(kMasterMob, &master), com::kSOk);
        IAAFClassDef* clip = nullptr;
        EXPECT_EQ(dictionary->CreateMetaInstance(kClassDefinition, kIidIAAFClassDef,
                                                 reinterpret_cast<IUnknown**>(&clip)),
                  com::kSOk);
        EXPECT_EQ(clip->Initialize(kClip, master, u"Clip \u00e9", 1), com::kSOk);
        IAAFTypeDef* uint16 = nullptr;
        EXPECT_EQ(dictionary->LookupTypeDef(kUInt16, &uint16), com::kSOk);
        IAAFPropertyDef* count = nullptr;
        EXPECT_EQ(clip->RegisterNewPropertyDef(kCount, u"Count", uint16, 1, 0, &count), com::kSOk);
        EXPECT_EQ(dictionary->RegisterClassDef(clip), com::kSOk);

        IAAFObject* object = nullptr;
        EXPECT_EQ(dictionary->CreateInstance(kClip, kIidIAAFObject, reinterpret_cast<IUnknown**>(&object)),
                  com::kSOk);
        IAAFTypeDefInt* integer = nullptr;
        EXPECT_EQ(uint16->QueryInterface(kIidIAAFTypeDefInt, reinterpret_cast<void**>(&integer)), com::kSOk);
        const uint8_t seven[2] = {7, 0};
        IAAFPropertyValue* value = nullptr;
        EXPECT_EQ(integer->CreateValue(seven, 2, &value), com::kSOk);
        EXPECT_EQ(object->SetPropertyValue(count, value), com::kSOk);
        EXPECT_EQ(object->SetPropertyValue(count, nullptr), com::kEPointer);
        IAAFPropertyDef* mobId = nullptr;
        IEnumAAFPropertyDefs* own = nullptr;
        IAAFClassDef* mob = nullptr;
        EXPECT_EQ(master->GetParent(&mob), com::kSOk);
        EXPECT_EQ(mob->GetPropertyDefs(&own), com::kSOk);
        EXPECT_EQ(own->NextOne(&mobId), com::kSOk); // MobID comes first
        IAAFTypeDef* mobIdType = nullptr;
        EXPECT_EQ(mobId->GetTypeDef(&mobIdType), com::kSOk);
        IAAFTypeDefRecord* record = nullptr;
        EXPECT_EQ(mobIdType->QueryInterface(kIidIAAFTypeDefRecord, reinterpret_cast<void**>(&record)),
                  com::kSOk);
        IAAFPropertyValue* idValue = nullptr;
        EXPECT_EQ(record->CreateValueFromStruct(kMobId, 32, &idValue), com::kSOk);
        EXPECT_EQ(object->SetPropertyValue(mobId, idValue), com::kSOk);

        IAAFHeader* header = nullptr;
        EXPECT_EQ(file->GetHeader(&header), com::kSOk);
        IAAFContentStorage* storage = nullptr;
        EXPECT_EQ(header->GetContentStorage(&storage), com::kSOk);
        IAAFObject* storageObject = nullptr;
        EXPECT_EQ(storage->QueryInterface(kIidIAAFObject, reinterpret_cast<void**>(&storageObject)),
                  com::kSOk);
        IAAFClassDef* storageClass = nullptr;
        EXPECT_EQ(storageObject->GetDefinition(&storageClass), com::kSOk);
        IEnumAAFPropertyDefs* properties = nullptr;
        EXPECT_EQ(storageClass->GetPropertyDefs(&properties), com::kSOk);
        IAAFPropertyDef* mobs = nullptr;
        EXPECT_EQ(properties->NextOne(&mobs), com::kSOk);
        EXPECT_EQ(storageObject->SetPropertyValue(mobs, value), kEWrongType);
        EXPECT_EQ(object->SetPropertyValue(mobs, value), kEForeignProperty);
        IAAFPropertyValue* set = nullptr;
        EXPECT_EQ(storageObject->CreateOptionalPropertyValue(mobs, &set), com::kSOk);
        IAAFTypeDef* setType = nullptr;
        EXPECT_EQ(mobs->GetTypeDef(&setType), com::kSOk);
        IAAFTypeDefSet* setInterface = nullptr;
        EXPECT_EQ(setType->QueryInterface(kIidIAAFTypeDefSet, reinterpret_cast<void**>(&setInterface)),
                  com::kSOk);
        IAAFTypeDef* strong = nullptr;
        EXPECT_EQ(setInterface->GetElementType(&strong), com::kSOk);
        IAAFTypeDefObjectRef* reference = nullptr;
        EXPECT_EQ(strong->QueryInterface(kIidIAAFTypeDefObjectRef, reinterpret_cast<void**>(&reference)),
                  com::kSOk);
        IAAFPropertyValue* refersToClip = nullptr;
        EXPECT_EQ(reference->CreateValue(object, &refersToClip), com::kSOk);
        EXPECT_EQ(setInterface->AddElement(set, refersToClip), com::kSOk);
        EXPECT_EQ(storageObject->SetPropertyValue(mobs, set), com::kSOk);

        const HRESULT saved = file->Save();
        TimeStamp stamp;
        EXPECT_EQ(header->GetLastModified(&stamp), com::kSOk);
        EXPECT_EQ(stamp.year, 2003);
        EXPECT_EQ(stamp.month, 5);
        EXPECT_EQ(stamp.fraction, 12);
        EXPECT_EQ(file->Close(), com::kSOk);
        EXPECT_EQ(file->Save(), kEClosed);
        for (IUnknown* held : std::initializer_list<IUnknown*>{
                 refersToClip, reference,    strong,        setInterface, setType,    set,     mobs,
                 properties,   storageClass, storageObject, storage,      header,     idValue, record,
                 mobIdType,    own,          mob,           mobId,        value,      integer, object,
                 count,        uint16,       clip,          master,       dictionary, file})
            held->Release();
        return saved;
    }

    std::filesystem::path folder_;
};

// The bytes of the compound file's header and root entry, from the structured-storage format: the
// signature, version 4 with 4096-byte sectors and 64-byte mini sectors, the 4096-byte mini-stream
// cutoff, and the AAF signature for 4096-byte sectors as the root's class. `file` names it a
// composite document.
TEST_F(AafSaved, SaveWritesACompoundFileOf4096ByteSectors) {
    const std::filesystem::path path = Path("out.aaf");
    ASSERT_EQ(Save(path), com::kSOk);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes = streamrest::ReadRest(in);
    ASSERT_GE(bytes.size(), 3 * 4096u);
    EXPECT_EQ(bytes.size() % 4096, 0u);
    const auto at = [&bytes](size_t offset, size_t count) { return bytes.substr(offset, count); };
    EXPECT_EQ(at(0, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    EXPECT_EQ(at(0x18, 8), std::string("\x3E\x00\x04\x00\xFE\xFF\x0C\x00", 8));
    EXPECT_EQ(at(0x20, 2), std::string("\x06\x00", 2));
    EXPECT_EQ(at(0x38, 4), std::string("\x00\x10\x00\x00", 4));
    EXPECT_EQ(at(4096 + 0, 0), "");
    // The root entry is the directory's first: "Root Entry", type 5, the AAF signature as its class.
    const uint32_t directory = uint8_t(bytes[0x30]) | uint8_t(bytes[0x31]) << 8 | uint8_t(bytes[0x32]) << 16;
    const size_t root = size_t(directory + 1) * 4096;
    EXPECT_EQ(at(root, 20), std::string("R\0o\0o\0t\0 \0E\0n\0t\0r\0y\0", 20));
    EXPECT_EQ(bytes[root + 0x42], 5);
    EXPECT_EQ(at(root + 0x50, 16),
              std::string("\x01\x02\x01\x0D\x00\x02\x00\x00\x06\x0E\x2B\x34\x03\x02\x01\x01", 16));
    int status = 0;
    const std::string type = aaf_judge::Run("file -b '" + path.string() + "'", &status);
    EXPECT_EQ(status, 0) << "file is needed";
    EXPECT_EQ(type.rfind("Composite Document File V2 Document", 0), 0u) << type;
    aaf_judge::Listed(path);
}

// A file that cannot be made or written fails its save with kEWriteFailed, and says on the debugger
// output which file and the system's reason, for a program to show.
TEST_F(AafSaved, ASaveThatCannotWriteItsFileSaysWhichAndWhy) {
    std::string said;
    win32::SetDebugOutputSink([&said](const std::string& text) { said += text; });
    const std::filesystem::path path = Path("missing folder") / "out.aaf";
    EXPECT_EQ(Save(path), kEWriteFailed);
    win32::SetDebugOutputSink({});
    EXPECT_EQ(said, "AAF: cannot make " + path.string() + ": The path could not be found.\r\n");
    EXPECT_FALSE(std::filesystem::exists(path));
}

// pyaaf2 reads every object and value of the file, and finds the header's byte order, versions and
// stamp, the product identification, the dictionary's data definitions, our class with its property
// in the meta-dictionary, and the mob of that class with its values.
TEST_F(AafSaved, Pyaaf2ReadsTheHeaderTheDefinitionsAndTheObjects) {
    const std::string path = Path("out.aaf").string();
    ASSERT_EQ(Save(path), com::kSOk);
    const std::string read =
        aaf_judge::Ask("walk '" + path + "' -- header '" + path + "' -- definitions '" + path +
                       "' 'Clip \u00e9' UInt16 -- mobvalues '" + path + "' Count");
    EXPECT_EQ(read,
              "walked " + path +
                  "\n"
                  "ByteOrder=18761 Version={major=1,minor=1} ObjectModelVersion=1 LastModified=2003-05-02 "
                  "19:04:25.12\n"
                  "identification CompanyName=Grivane Corporation ProductName=Hobrin "
                  "ProductVersion={major=1,minor=2,tertiary=3,patchLevel=4,type=VersionDebug} "
                  "ProductVersionString=Test ProductID=3daf7d89-e931-427e-88b4-21c8091caafa Platform=Win32\n"
                  "datadef 6f3c8ce1-6cef-11d2-807d-006008143e6f Picture\n"
                  "datadef 78e1ebe1-6cef-11d2-807d-006008143e6f Sound\n"
                  "class Clip \u00e9 12345678-0001-0002-0102-030405060708 parent=MasterMob concrete=True\n"
                  "  property Count 12345679-0000-0000-0000-000000000001 type=UInt16 optional=True\n"
                  "type UInt16 01010200-0000-0000-060e-2b3401040101 TypeDefInt\n"
                  "urn:smpte:umid:060a2b34.01010101.01010f00.13000000.0d0e0f10.11121314.15161718.19202122 "
                  "Count=7\n");
}

// The stand-in's reader takes back what it wrote: the stamp, our class with its property, the mob of
// that class with its values, the identification; a file opened for reading is not saved again.
TEST_F(AafSaved, TheReaderTakesBackWhatWasSaved) {
    const std::filesystem::path path = Path("out.aaf");
    ASSERT_EQ(Save(path), com::kSOk);
    aaf_dump::Held<IAAFFile> file;
    const std::u16string name(path.u16string());
    ASSERT_EQ(AAFFileOpenExistingRead(name.c_str(), 0, file.out()), com::kSOk);
    aaf_dump::Held<IAAFHeader> header;
    ASSERT_EQ(file->GetHeader(header.out()), com::kSOk);
    TimeStamp stamp;
    ASSERT_EQ(header->GetLastModified(&stamp), com::kSOk);
    EXPECT_EQ(stamp.year, 2003);
    EXPECT_EQ(stamp.day, 2);
    EXPECT_EQ(stamp.second, 25);
    EXPECT_EQ(stamp.fraction, 12);

    aaf_dump::Held<IAAFDictionary> dictionary;
    ASSERT_EQ(file->GetDictionary(dictionary.out()), com::kSOk);
    aaf_dump::Held<IAAFClassDef> clip;
    ASSERT_EQ(dictionary->LookupClassDef(kClip, clip.out()), com::kSOk);
    EXPECT_EQ(aaf_dump::NameOf(clip.get()), "Clip ?");
    aaf_dump::Held<IAAFClassDef> parent;
    ASSERT_EQ(clip->GetParent(parent.out()), com::kSOk);
    EXPECT_EQ(aaf_dump::NameOf(parent.get()), "MasterMob");
    aaf_dump::Held<IAAFPropertyDef> count;
    ASSERT_EQ(clip->LookupPropertyDef(kCount, count.out()), com::kSOk);
    EXPECT_EQ(aaf_dump::NameOf(count.get()), "Count");

    aaf_dump::Held<IAAFContentStorage> storage;
    ASSERT_EQ(header->GetContentStorage(storage.out()), com::kSOk);
    aaf_dump::Held<IAAFObject> storageObject;
    aaf_dump::Query(storage.get(), kIidIAAFObject, storageObject, "IAAFObject");
    const std::vector<aaf_dump::Owned> mobs = aaf_dump::Objects(storageObject.get(), u"Mobs");
    ASSERT_EQ(mobs.size(), 1u);
    EXPECT_EQ(aaf_dump::ClassName(mobs[0].get()), "Clip ?");
    EXPECT_EQ(aaf_dump::Integer(mobs[0].get(), u"Count"), "7");
    EXPECT_EQ(aaf_dump::Record(mobs[0].get(), u"MobID", 32), std::vector<uint8_t>(kMobId, kMobId + 32));

    aaf_dump::Held<IAAFObject> headerObject;
    aaf_dump::Query(header.get(), kIidIAAFObject, headerObject, "IAAFObject");
    const std::vector<aaf_dump::Owned> identification =
        aaf_dump::Objects(headerObject.get(), u"IdentificationList");
    ASSERT_EQ(identification.size(), 1u);
    EXPECT_EQ(aaf_dump::String(identification[0].get(), u"CompanyName"), "Grivane Corporation");
    EXPECT_EQ(aaf_dump::String(identification[0].get(), u"Platform"), "Win32");
    EXPECT_EQ(aaf_dump::Integer(headerObject.get(), u"ByteOrder"), "18761");
    EXPECT_EQ(file->Save(), kEReadOnly);
}

// A chain of objects deeper than a stack could follow by recursion (the content storage's class holds
// a strong reference to any object, each object the next): made, saved, read back and released, each
// step without running out of stack.
TEST_F(AafSaved, AChainOfObjectsDeeperThanTheStackIsSavedReadAndReleased) {
    constexpr int kDepth = 8000;
    aaf_dump::Held<IAAFFile> file;
    ProductIdentification id;
    const std::u16string name = Path("deep.aaf").u16string();
    ASSERT_EQ(AAFFileOpenNewModify(name.c_str(), 0, &id, file.out()), com::kSOk);
    aaf_dump::Held<IAAFDictionary> dictionary;
    ASSERT_EQ(file->GetDictionary(dictionary.out()), com::kSOk);
    ASSERT_EQ(AddTestTypesForTesting(dictionary.get()), com::kSOk);
    aaf_dump::Held<IAAFClassDef> storageClass;
    constexpr AUID kStorage = {0x0D010101, 0x0101, 0x1800, {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x06, 0x01, 0x01}};
    ASSERT_EQ(dictionary->LookupClassDef(kStorage, storageClass.out()), com::kSOk);
    aaf_dump::Held<IAAFTypeDef> type;
    ASSERT_EQ(dictionary->LookupTypeDef(kTestObjectReference, type.out()), com::kSOk);
    aaf_dump::Held<IAAFPropertyDef> next;
    ASSERT_EQ(
        storageClass->RegisterOptionalPropertyDef({0x77777777, 0, 0, {1}}, u"Next", type.get(), next.out()),
        com::kSOk);
    aaf_dump::Held<IAAFTypeDefObjectRef> reference;
    aaf_dump::Query(type.get(), kIidIAAFTypeDefObjectRef, reference, "IAAFTypeDefObjectRef");
    {
        aaf_dump::Held<IAAFHeader> header;
        ASSERT_EQ(file->GetHeader(header.out()), com::kSOk);
        aaf_dump::Held<IAAFContentStorage> storage;
        ASSERT_EQ(header->GetContentStorage(storage.out()), com::kSOk);
        aaf_dump::Held<IAAFObject> at;
        aaf_dump::Query(storage.get(), kIidIAAFObject, at, "IAAFObject");
        for (int i = 0; i < kDepth; ++i) {
            aaf_dump::Held<IUnknown> made;
            ASSERT_EQ(dictionary->CreateInstance(kStorage, kIidIAAFObject, made.out()), com::kSOk);
            aaf_dump::Held<IAAFPropertyValue> value;
            ASSERT_EQ(reference->CreateValue(made.get(), value.out()), com::kSOk);
            ASSERT_EQ(at->SetPropertyValue(next.get(), value.get()), com::kSOk);
            aaf_dump::Held<IAAFObject> below;
            aaf_dump::Query(made.get(), kIidIAAFObject, below, "IAAFObject");
            at.swap(below);
        }
    }
    ASSERT_EQ(file->Save(), com::kSOk);
    aaf_judge::Listed(Path("deep.aaf"));
    aaf_dump::Held<IAAFFile> back;
    ASSERT_EQ(AAFFileOpenExistingRead(name.c_str(), 0, back.out()), com::kSOk);
}

// Where things are in a file the stand-in wrote (whose sectors of one kind follow one another, as its
// writer lays them out): directory entries, the allocation table and the mini stream, so that a test
// can break one field of a valid file.
class FileImage {
public:
    explicit FileImage(std::string bytes) : bytes(std::move(bytes)) {
        directory_ = (size_t(U32(0x30)) + 1) * 4096;
        fat_ = (size_t(U32(0x4C)) + 1) * 4096;
        mini_ = (size_t(U32(directory_ + 0x74)) + 1) * 4096;
    }
    uint32_t U32(size_t at) const {
        return uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8 | uint8_t(bytes[at + 2]) << 16 |
               uint32_t(uint8_t(bytes[at + 3])) << 24;
    }
    void Put16(size_t at, uint16_t value) {
        bytes[at] = char(value & 0xFF);
        bytes[at + 1] = char(value >> 8);
    }
    void Put32(size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(value >> (8 * i));
    }
    size_t Entry(uint32_t index) const { return directory_ + 128 * size_t(index); }
    std::u16string Name(uint32_t index) const {
        std::u16string name;
        for (size_t at = Entry(index); bytes[at] || bytes[at + 1]; at += 2)
            name.push_back(char16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8));
        return name;
    }
    // The entry of that name below a storage: a walk of its children's tree.
    uint32_t Child(uint32_t storage, const std::u16string& name) const {
        std::vector<uint32_t> pending = {U32(Entry(storage) + 0x4C)};
        while (!pending.empty()) {
            const uint32_t at = pending.back();
            pending.pop_back();
            if (at == 0xFFFFFFFF) continue;
            if (Name(at) == name) return at;
            pending.push_back(U32(Entry(at) + 0x44));
            pending.push_back(U32(Entry(at) + 0x48));
        }
        ADD_FAILURE() << "no entry of that name";
        return 0;
    }
    uint32_t Path(std::initializer_list<const char16_t*> names) const {
        uint32_t at = 0;
        for (const char16_t* name : names) at = Child(at, name);
        return at;
    }
    // The offset of a stream's bytes (one of the mini stream's: shorter than 4096 bytes).
    size_t Stream(uint32_t entry) const { return mini_ + 64 * size_t(U32(Entry(entry) + 0x74)); }
    // The offset of the value of a property in a properties stream.
    size_t Value(uint32_t stream, uint16_t pid) const {
        const size_t at = Stream(stream);
        const uint16_t count = uint16_t(uint8_t(bytes[at + 2]) | uint8_t(bytes[at + 3]) << 8);
        size_t value = at + 4 + 6 * size_t(count);
        for (uint16_t i = 0; i < count; ++i) {
            const size_t entry = at + 4 + 6 * size_t(i);
            if (uint16_t(uint8_t(bytes[entry]) | uint8_t(bytes[entry + 1]) << 8) == pid) return value;
            value += uint16_t(uint8_t(bytes[entry + 4]) | uint8_t(bytes[entry + 5]) << 8);
        }
        ADD_FAILURE() << "no property " << pid;
        return 0;
    }
    size_t Fat(uint32_t sector) const { return fat_ + 4 * size_t(sector); }
    // The mini table's entry of a mini sector (the table's sectors follow one another).
    size_t MiniFat(uint32_t sector) const { return (size_t(U32(0x3C)) + 1) * 4096 + 4 * size_t(sector); }
    // The last sector of a chain in the allocation table (`fat` at) or the mini table.
    uint32_t LastOf(uint32_t first, bool mini) const {
        uint32_t at = first;
        for (uint32_t next; (next = U32(mini ? MiniFat(at) : Fat(at))) != 0xFFFFFFFE;) at = next;
        return at;
    }
    uint32_t DirectorySector() const { return U32(0x30); }
    uint32_t MiniStreamSector() const { return U32(directory_ + 0x74); }
    std::string bytes;

private:
    size_t directory_, fat_, mini_;
};

// The reader refuses each kind of broken file with its own status, and nothing is made of it: not a
// compound file, not an AAF one, truncated, sector chains and the directory's tree that loop or point
// past the end, chains longer or shorter than their stream, property and index streams whose counts and
// lengths lie, references to storages and classes that are not there, a byte order it does not read.
TEST_F(AafSaved, TheReaderRefusesBrokenFilesWithTheirStatus) {
    const std::filesystem::path path = Path("out.aaf");
    ASSERT_EQ(Save(path), com::kSOk);
    std::ifstream in(path, std::ios::binary);
    const FileImage valid(streamrest::ReadRest(in));
    const uint32_t header = valid.Path({u"Header-2", u"properties"});
    struct Row {
        const char* what;
        std::function<void(FileImage&)> breaks;
        HRESULT status;
    };
    const Row rows[] = {
        {"not a compound file", [](FileImage& f) { f.bytes = "this is not an AAF file"; }, kENotAafFile},
        {"empty", [](FileImage& f) { f.bytes.clear(); }, kENotAafFile},
        {"no AAF root", [&](FileImage& f) { f.bytes[f.Entry(f.Child(0, u"properties"))] = 'q'; },
         kENotAafFile},
        {"truncated", [](FileImage& f) { f.bytes.resize(f.bytes.size() / 2); }, kEBadFile},
        // The allocation table's sector cut by the end of the file (a fuzzer's find: it was read whole).
        {"an allocation table cut short", [](FileImage& f) { f.bytes.resize(f.Fat(0) + 100); }, kEBadFile},
        {"a directory chain that loops",
         [](FileImage& f) { f.Put32(f.Fat(f.DirectorySector()), f.DirectorySector()); }, kEBadFile},
        {"a stream chain that loops",
         [](FileImage& f) { f.Put32(f.Fat(f.MiniStreamSector()), f.MiniStreamSector()); }, kEBadFile},
        {"a chain past the end", [](FileImage& f) { f.Put32(f.Fat(f.MiniStreamSector()), 0x0FFFFFFF); },
         kEBadFile},
        // Chains read for a size end right after it: one that goes on, or ends before, lies.
        {"a stream chain longer than its size",
         [](FileImage& f) { f.Put32(f.Fat(f.LastOf(f.MiniStreamSector(), false)), f.DirectorySector()); },
         kEBadFile},
        {"a stream chain that ends before its size",
         [](FileImage& f) { f.Put32(f.Fat(f.MiniStreamSector()), 0xFFFFFFFE); }, kEBadFile},
        {"a mini stream chain longer than its size",
         [&](FileImage& f) {
             const uint32_t first = f.U32(f.Entry(header) + 0x74);
             f.Put32(f.MiniFat(f.LastOf(first, true)), f.U32(f.Entry(f.Child(0, u"properties")) + 0x74));
         },
         kEBadFile},
        {"a directory tree that loops",
         [](FileImage& f) { f.Put32(f.Entry(f.U32(f.Entry(0) + 0x4C)) + 0x44, f.U32(f.Entry(0) + 0x4C)); },
         kEBadFile},
        {"a property length that lies", [&](FileImage& f) { f.Put16(f.Stream(header) + 8, 0xFFFF); },
         kEBadFile},
        {"a property count that lies", [&](FileImage& f) { f.Put16(f.Stream(header) + 2, 0xFFFF); },
         kEBadFile},
        {"an index count that lies",
         [](FileImage& f) {
             f.Put32(f.Stream(f.Path({u"Header-2", u"Content-3b03", u"Mobs-1901 index"})), 0x7FFFFFFF);
         },
         kEBadFile},
        {"a strong reference to a storage not there",
         [&](FileImage& f) { f.Put16(f.Value(header, 0x3B03) + 2 * 11, u'5'); }, kEMissingObject},
        {"a weak reference to a class not there",
         [](FileImage& f) {
             // Our class, the last of the meta-dictionary's: its parent's key made one no class has.
             const uint32_t index = f.Path({u"MetaDictionary-1", u"ClassDefinitions-3 index"});
             char last[32];
             std::snprintf(last, sizeof last, "ClassDefinitions-3{%x}", f.U32(f.Stream(index)) - 1);
             const std::u16string name(last, last + std::strlen(last));
             const uint32_t clip = f.Path({u"MetaDictionary-1", name.c_str(), u"properties"});
             f.bytes[f.Value(clip, 0x0008) + 5] ^= 0x55;
         },
         kEMissingObject},
        {"big-endian properties", [&](FileImage& f) { f.bytes[f.Stream(header)] = 'B'; }, kEUnsupported},
    };
    for (const Row& row : rows) {
        FileImage broken = valid;
        row.breaks(broken);
        IAAFFile* file = reinterpret_cast<IAAFFile*>(this);
        EXPECT_EQ(OpenBytesForTesting(reinterpret_cast<const uint8_t*>(broken.bytes.data()),
                                      broken.bytes.size(), &file),
                  row.status)
            << row.what;
        EXPECT_EQ(file, nullptr) << row.what;
    }
    IAAFFile* file = nullptr;
    ASSERT_EQ(
        OpenBytesForTesting(reinterpret_cast<const uint8_t*>(valid.bytes.data()), valid.bytes.size(), &file),
        com::kSOk);
    file->Release();
}

// The image of a new file saved with the definitions `define` adds to its dictionary.
FileImage SavedWith(const std::filesystem::path& path, const std::function<void(IAAFDictionary*)>& define) {
    const std::u16string name = path.u16string();
    {
        ProductIdentification id;
        aaf_dump::Held<IAAFFile> file;
        EXPECT_EQ(AAFFileOpenNewModify(name.c_str(), 0, &id, file.out()), com::kSOk);
        aaf_dump::Held<IAAFDictionary> dictionary;
        EXPECT_EQ(file->GetDictionary(dictionary.out()), com::kSOk);
        define(dictionary.get());
        EXPECT_EQ(file->Save(), com::kSOk);
        EXPECT_EQ(file->Close(), com::kSOk);
    }
    aaf_judge::Listed(path);
    std::ifstream in(path, std::ios::binary);
    return FileImage(streamrest::ReadRest(in));
}

// The properties stream of the type registered last: the last element of the set of types.
uint32_t LastTypeProperties(const FileImage& image) {
    const uint32_t index = image.Path({u"MetaDictionary-1", u"TypeDefinitions-4 index"});
    char last[32];
    std::snprintf(last, sizeof last, "TypeDefinitions-4{%x}", image.U32(image.Stream(index)) - 1);
    const std::u16string storage(last, last + std::strlen(last));
    return image.Path({u"MetaDictionary-1", storage.c_str(), u"properties"});
}

// A record made of a record the file defines is read whatever the order of the two in the file's set
// of type definitions (the set has no order a writer must keep): here the outer record comes first.
TEST_F(AafSaved, ARecordOfARecordIsReadWhicheverTheFileListsFirst) {
    constexpr AUID kInner = {0x66666661, 0, 0, {3}};
    constexpr AUID kOuter = {0x66666662, 0, 0, {3}};
    FileImage image = SavedWith(Path("records.aaf"), [&](IAAFDictionary* dictionary) {
        const RecordMemberForTesting inner[] = {{u"Low", kUInt16}, {u"High", kUInt8}};
        EXPECT_EQ(AddRecordTypeForTesting(dictionary, kInner, u"Inner", inner, 2), com::kSOk);
        const RecordMemberForTesting outer[] = {{u"Part", kInner}, {u"Tail", kUInt8}};
        EXPECT_EQ(AddRecordTypeForTesting(dictionary, kOuter, u"Outer", outer, 2), com::kSOk);
    });
    // The set's index: a 15-byte header, then per element its local key, reference count and AUID key.
    const size_t index = image.Stream(image.Path({u"MetaDictionary-1", u"TypeDefinitions-4 index"}));
    const uint32_t count = image.U32(index);
    ASSERT_GE(count, 2u);
    const size_t last = index + 15 + 24 * size_t(count - 1);
    // The two records were registered last: swapping their entries lists the outer one first.
    ASSERT_EQ(image.U32(last + 8), kOuter.data1);
    ASSERT_EQ(image.U32(last - 24 + 8), kInner.data1);
    std::swap_ranges(image.bytes.begin() + ptrdiff_t(last - 24), image.bytes.begin() + ptrdiff_t(last),
                     image.bytes.begin() + ptrdiff_t(last));
    aaf_dump::Held<IAAFFile> back;
    ASSERT_EQ(OpenBytesForTesting(reinterpret_cast<const uint8_t*>(image.bytes.data()), image.bytes.size(),
                                  back.out()),
              com::kSOk);
    aaf_dump::Held<IAAFDictionary> dictionary;
    ASSERT_EQ(back->GetDictionary(dictionary.out()), com::kSOk);
    aaf_dump::Held<IAAFTypeDef> type;
    ASSERT_EQ(dictionary->LookupTypeDef(kOuter, type.out()), com::kSOk);
    aaf_dump::Held<IAAFTypeDefRecord> record;
    aaf_dump::Query(type.get(), kIidIAAFTypeDefRecord, record, "IAAFTypeDefRecord");
    const uint8_t packed[4] = {1, 2, 3, 4};
    aaf_dump::Held<IAAFPropertyValue> value;
    EXPECT_EQ(record->CreateValueFromStruct(packed, 4, value.out()), com::kSOk);
}

// An enumeration whose element type the file makes a record (Rational) is refused; of an integer it is
// read.
TEST_F(AafSaved, AnEnumerationOfNoIntegerIsRefused) {
    constexpr AUID kEnumerationClass = {
        0x0D010101, 0x0207, 0x0000, {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x06, 0x01, 0x01}};
    const FileImage valid = SavedWith(Path("enum.aaf"), [&](IAAFDictionary* dictionary) {
        aaf_dump::Held<IAAFTypeDef> uint8;
        EXPECT_EQ(dictionary->LookupTypeDef(kUInt8, uint8.out()), com::kSOk);
        aaf_dump::Held<IAAFTypeDefEnum> enumeration;
        ASSERT_EQ(dictionary->CreateMetaInstance(kEnumerationClass, kIidIAAFTypeDefEnum,
                                                 reinterpret_cast<IUnknown**>(enumeration.out())),
                  com::kSOk);
        const int64_t values[] = {1};
        const char16_t* const names[] = {u"One"};
        EXPECT_EQ(enumeration->Initialize({0x66666664, 0, 0, {3}}, uint8.get(), values, names, 1, u"Small"),
                  com::kSOk);
        aaf_dump::Held<IAAFTypeDef> type;
        aaf_dump::Query(enumeration.get(), kIidIAAFTypeDef, type, "IAAFTypeDef");
        EXPECT_EQ(dictionary->RegisterTypeDef(type.get()), com::kSOk);
    });
    // The element type's weak reference: tag, key's property, key size, then the AUID as stored.
    const size_t key = valid.Value(LastTypeProperties(valid), 0x0014) + 5;
    ASSERT_EQ(valid.U32(key), kUInt8.data1);
    FileImage broken = valid;
    broken.Put32(key, kRational.data1);
    for (const auto& [image, status] : {std::pair{&valid, com::kSOk}, {&broken, kEBadFile}}) {
        IAAFFile* file = nullptr;
        EXPECT_EQ(OpenBytesForTesting(reinterpret_cast<const uint8_t*>(image->bytes.data()),
                                      image->bytes.size(), &file),
                  status);
        if (file) file->Release();
    }
}

// A fixed array whose count the file gives is refused when its values would pass 32 bits of bytes
// (0x40000001 elements of 4 bytes), and read at a count whose values fit.
TEST_F(AafSaved, AFixedArrayWhoseValuesPass32BitsIsRefused) {
    constexpr AUID kPair = {0x66666663, 0, 0, {3}};
    const FileImage valid = SavedWith(Path("fixed.aaf"), [&](IAAFDictionary* dictionary) {
        aaf_dump::Held<IAAFTypeDefFixedArray> fixed;
        aaf_dump::Held<IAAFTypeDef> type;
        RegisterUInt32Array(dictionary, kPair, 2, fixed, type);
    });
    const size_t count = valid.Value(LastTypeProperties(valid), 0x0018);
    ASSERT_EQ(valid.U32(count), 2u);
    for (const auto& [elements, status] : {std::pair{0x3FFFFFFFu, com::kSOk},
                                           {0x40000000u, kEBadFile},
                                           {0x40000001u, kEBadFile},
                                           {0xFFFFFFFFu, kEBadFile}}) {
        FileImage image = valid;
        image.Put32(count, elements);
        IAAFFile* file = nullptr;
        EXPECT_EQ(OpenBytesForTesting(reinterpret_cast<const uint8_t*>(image.bytes.data()),
                                      image.bytes.size(), &file),
                  status)
            << elements;
        if (file) file->Release();
    }
}

// Lists of elements of a fixed size that are not references, as a file holds them: a variable array of
// an enumeration over UInt8 (one byte an element), one of a rename of that enumeration, and an AUID set
// (records of 16 bytes).
struct FixedSizeLists {
    aaf_dump::Held<IAAFTypeDefEnum> small;
    aaf_dump::Held<IAAFTypeDefRename> alias;
    aaf_dump::Held<IAAFTypeDefVariableArray> smalls, aliases, bytes;
    aaf_dump::Held<IAAFTypeDefSet> ids;
    aaf_dump::Held<IAAFTypeDefRecord> auid;
};

constexpr AUID kSmall = {0x66666671, 0, 0, {4}};
constexpr AUID kAlias = {0x66666672, 0, 0, {4}};
constexpr AUID kSmalls = {0x66666673, 0, 0, {4}};
constexpr AUID kAliases = {0x66666674, 0, 0, {4}};
constexpr AUID kUInt8Array = {0x04010100, 0, 0, {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x04, 0x01, 0x01}};
constexpr AUID kAuidSet = {0x04030100, 0, 0, {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x04, 0x01, 0x01}};
constexpr AUID kAuid = {0x01030100, 0, 0, {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x04, 0x01, 0x01}};
// The header's properties of the four lists, in the order FillLists gives their values.
struct ListProperty {
    const char16_t* name;
    AUID type, property;
};
const ListProperty kListProperties[] = {{u"Smalls", kSmalls, {0x66666681, 0, 0, {4}}},
                                        {u"Aliases", kAliases, {0x66666682, 0, 0, {4}}},
                                        {u"Bytes", kUInt8Array, {0x66666683, 0, 0, {4}}},
                                        {u"Ids", kAuidSet, {0x66666684, 0, 0, {4}}}};
// The elements the lists hold: the enumeration's values, and two AUIDs as a file stores them.
const int64_t kSmallValues[] = {2, 1, 3, 2};
const uint8_t kIds[2][16] = {
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
    {0xF0, 0xE1, 0xD2, 0xC3, 0xB4, 0xA5, 0x96, 0x87, 0x78, 0x69, 0x5A, 0x4B, 0x3C, 0x2D, 0x1E, 0x0F}};

// The list types of a dictionary where the file registered them.
void FindLists(IAAFDictionary* dictionary, FixedSizeLists& lists) {
    const auto find = [dictionary](const AUID& id, const com::GUID& iid, auto& into) {
        aaf_dump::Held<IAAFTypeDef> type;
        ASSERT_EQ(dictionary->LookupTypeDef(id, type.out()), com::kSOk);
        aaf_dump::Query(type.get(), iid, into, "a list type's interface");
    };
    find(kSmall, kIidIAAFTypeDefEnum, lists.small);
    find(kAlias, kIidIAAFTypeDefRename, lists.alias);
    find(kSmalls, kIidIAAFTypeDefVariableArray, lists.smalls);
    find(kAliases, kIidIAAFTypeDefVariableArray, lists.aliases);
    find(kUInt8Array, kIidIAAFTypeDefVariableArray, lists.bytes);
    find(kAuidSet, kIidIAAFTypeDefSet, lists.ids);
    find(kAuid, kIidIAAFTypeDefRecord, lists.auid);
}

// Makes and registers the enumeration, its rename and their variable arrays, and the header's
// optional properties "Smalls", "Aliases", "Bytes" and "Ids" of the four lists.
void DefineLists(IAAFDictionary* dictionary) {
    constexpr AUID kEnumerationClass = {
        0x0D010101, 0x0207, 0x0000, {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x06, 0x01, 0x01}};
    constexpr AUID kVariableArrayClass = {
        0x0D010101, 0x0209, 0x0000, {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x06, 0x01, 0x01}};
    constexpr AUID kRenameClass = {
        0x0D010101, 0x020E, 0x0000, {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x06, 0x01, 0x01}};
    const auto make = [dictionary](const AUID& metaClass, const com::GUID& iid, auto& into) {
        ASSERT_EQ(dictionary->CreateMetaInstance(metaClass, iid, reinterpret_cast<IUnknown**>(into.out())),
                  com::kSOk);
    };
    const auto type = [](IUnknown* made) {
        IAAFTypeDef* type = nullptr;
        EXPECT_EQ(made->QueryInterface(kIidIAAFTypeDef, reinterpret_cast<void**>(&type)), com::kSOk);
        type->Release(); // the made object holds it
        return type;
    };
    aaf_dump::Held<IAAFTypeDef> uint8;
    ASSERT_EQ(dictionary->LookupTypeDef(kUInt8, uint8.out()), com::kSOk);
    FixedSizeLists made;
    make(kEnumerationClass, kIidIAAFTypeDefEnum, made.small);
    const int64_t values[] = {1, 2, 3};
    const char16_t* const names[] = {u"One", u"Two", u"Three"};
    ASSERT_EQ(made.small->Initialize(kSmall, uint8.get(), values, names, 3, u"Small"), com::kSOk);
    ASSERT_EQ(dictionary->RegisterTypeDef(type(made.small.get())), com::kSOk);
    make(kRenameClass, kIidIAAFTypeDefRename, made.alias);
    ASSERT_EQ(made.alias->Initialize(kAlias, type(made.small.get()), u"SmallAlias"), com::kSOk);
    ASSERT_EQ(dictionary->RegisterTypeDef(type(made.alias.get())), com::kSOk);
    make(kVariableArrayClass, kIidIAAFTypeDefVariableArray, made.smalls);
    ASSERT_EQ(made.smalls->Initialize(kSmalls, type(made.small.get()), u"SmallArray"), com::kSOk);
    ASSERT_EQ(dictionary->RegisterTypeDef(type(made.smalls.get())), com::kSOk);
    make(kVariableArrayClass, kIidIAAFTypeDefVariableArray, made.aliases);
    ASSERT_EQ(made.aliases->Initialize(kAliases, type(made.alias.get()), u"SmallAliasArray"), com::kSOk);
    ASSERT_EQ(dictionary->RegisterTypeDef(type(made.aliases.get())), com::kSOk);

    aaf_dump::Held<IAAFClassDef> header;
    ASSERT_EQ(dictionary->LookupClassDef(kHeader, header.out()), com::kSOk);
    for (const ListProperty& row : kListProperties) {
        aaf_dump::Held<IAAFTypeDef> list;
        ASSERT_EQ(dictionary->LookupTypeDef(row.type, list.out()), com::kSOk);
        aaf_dump::Held<IAAFPropertyDef> property;
        ASSERT_EQ(header->RegisterOptionalPropertyDef(row.property, row.name, list.get(), property.out()),
                  com::kSOk);
    }
}

// Fills the header's four lists: the enumeration's values in both arrays, three bytes, the two AUIDs.
void FillLists(IAAFDictionary* dictionary, IAAFObject* header) {
    FixedSizeLists lists;
    FindLists(dictionary, lists);
    aaf_dump::Held<IAAFPropertyValue> smalls, aliases, bytes, ids;
    ASSERT_EQ(lists.smalls->CreateEmptyValue(smalls.out()), com::kSOk);
    ASSERT_EQ(lists.aliases->CreateEmptyValue(aliases.out()), com::kSOk);
    for (const int64_t value : kSmallValues) {
        aaf_dump::Held<IAAFPropertyValue> element, renamed;
        ASSERT_EQ(lists.small->CreateValueFromName(value == 1   ? u"One"
                                                   : value == 2 ? u"Two"
                                                                : u"Three",
                                                   element.out()),
                  com::kSOk);
        EXPECT_EQ(lists.smalls->AppendElement(smalls.get(), element.get()), com::kSOk);
        ASSERT_EQ(lists.alias->CreateValue(element.get(), renamed.out()), com::kSOk);
        EXPECT_EQ(lists.aliases->AppendElement(aliases.get(), renamed.get()), com::kSOk);
        // An element of another type joins neither.
        EXPECT_EQ(lists.smalls->AppendElement(smalls.get(), renamed.get()), kEWrongType);
        EXPECT_EQ(lists.aliases->AppendElement(aliases.get(), element.get()), kEWrongType);
    }
    const uint8_t three[] = {7, 8, 9};
    ASSERT_EQ(lists.bytes->CreateValueFromCArray(three, 3, bytes.out()), com::kSOk);
    aaf_dump::Held<IAAFClassDef> headerClass;
    ASSERT_EQ(header->GetDefinition(headerClass.out()), com::kSOk);
    aaf_dump::Held<IAAFPropertyDef> idsProperty;
    ASSERT_EQ(headerClass->LookupPropertyDef(kListProperties[3].property, idsProperty.out()), com::kSOk);
    ASSERT_EQ(header->CreateOptionalPropertyValue(idsProperty.get(), ids.out()), com::kSOk);
    for (const auto& id : kIds) {
        aaf_dump::Held<IAAFPropertyValue> element;
        ASSERT_EQ(lists.auid->CreateValueFromStruct(id, 16, element.out()), com::kSOk);
        EXPECT_EQ(lists.ids->AddElement(ids.get(), element.get()), com::kSOk);
    }
    const IAAFPropertyValue* const values[] = {smalls.get(), aliases.get(), bytes.get(), ids.get()};
    for (size_t i = 0; i < std::size(values); ++i) {
        aaf_dump::Held<IAAFPropertyDef> property;
        ASSERT_EQ(headerClass->LookupPropertyDef(kListProperties[i].property, property.out()), com::kSOk);
        EXPECT_EQ(header->SetPropertyValue(property.get(), const_cast<IAAFPropertyValue*>(values[i])),
                  com::kSOk);
    }
}

// What the header's four lists hold, element by element, through the list types' own calls; no
// element past the last.
void CheckLists(IAAFDictionary* dictionary, IAAFObject* header) {
    FixedSizeLists lists;
    FindLists(dictionary, lists);
    aaf_dump::Held<IAAFPropertyValue> smalls, aliases, bytes, ids;
    ASSERT_TRUE(aaf_dump::Value(header, u"Smalls", smalls));
    ASSERT_TRUE(aaf_dump::Value(header, u"Aliases", aliases));
    ASSERT_TRUE(aaf_dump::Value(header, u"Bytes", bytes));
    ASSERT_TRUE(aaf_dump::Value(header, u"Ids", ids));
    for (const auto& [array, list] :
         {std::pair{lists.smalls.get(), smalls.get()}, {lists.aliases.get(), aliases.get()}}) {
        uint32_t count = 0;
        ASSERT_EQ(array->GetCount(list, &count), com::kSOk);
        ASSERT_EQ(count, std::size(kSmallValues));
        for (uint32_t i = 0; i < count; ++i) {
            aaf_dump::Held<IAAFPropertyValue> element;
            ASSERT_EQ(array->GetElementValue(list, i, element.out()), com::kSOk);
            if (array == lists.aliases.get()) {
                aaf_dump::Held<IAAFPropertyValue> base;
                ASSERT_EQ(lists.alias->GetBaseValue(element.get(), base.out()), com::kSOk);
                element.swap(base);
            }
            int64_t value = 0;
            EXPECT_EQ(lists.small->GetIntegerValue(element.get(), &value), com::kSOk);
            EXPECT_EQ(value, kSmallValues[i]) << i;
        }
        aaf_dump::Held<IAAFPropertyValue> none;
        for (const uint32_t past : {count, 0xFFFFFFFFu})
            EXPECT_EQ(array->GetElementValue(list, past, none.out()), kEBadIndex) << past;
    }
    aaf_dump::Held<IAAFPropertyValue> none;
    for (const uint32_t past : {3u, 0xFFFFFFFFu})
        EXPECT_EQ(lists.bytes->GetElementValue(bytes.get(), past, none.out()), kEBadIndex) << past;
    uint32_t count = 0;
    ASSERT_EQ(lists.ids->GetCount(ids.get(), &count), com::kSOk);
    EXPECT_EQ(count, 2u);
    aaf_dump::Held<IEnumAAFPropertyValues> elements;
    ASSERT_EQ(lists.ids->GetElements(ids.get(), elements.out()), com::kSOk);
    for (const auto& id : kIds) {
        aaf_dump::Held<IAAFPropertyValue> element;
        ASSERT_EQ(elements->NextOne(element.out()), com::kSOk);
        uint8_t got[16] = {};
        EXPECT_EQ(lists.auid->GetStruct(element.get(), got, 16), com::kSOk);
        EXPECT_TRUE(std::equal(got, got + 16, id));
    }
    EXPECT_EQ(elements->NextOne(none.out()), kENoMoreObjects);
}

// Lists of elements of a fixed size (here of one byte, and of 16) keep every element, in order, as
// they are made, saved and read back, by the stand-in and by pyaaf2 (which reads no array of renamed
// elements); no index past the last (nor one
// that would wrap past 32 bits) reaches an element.
TEST_F(AafSaved, ListsOfFixedSizeElementsKeepEveryElementThroughSaveAndRead) {
    const std::filesystem::path path = Path("lists.aaf");
    const std::u16string name = path.u16string();
    {
        ProductIdentification id;
        aaf_dump::Held<IAAFFile> file;
        ASSERT_EQ(AAFFileOpenNewModify(name.c_str(), 0, &id, file.out()), com::kSOk);
        aaf_dump::Held<IAAFDictionary> dictionary;
        ASSERT_EQ(file->GetDictionary(dictionary.out()), com::kSOk);
        DefineLists(dictionary.get());
        aaf_dump::Held<IAAFHeader> header;
        ASSERT_EQ(file->GetHeader(header.out()), com::kSOk);
        aaf_dump::Held<IAAFObject> object;
        aaf_dump::Query(header.get(), kIidIAAFObject, object, "IAAFObject");
        FillLists(dictionary.get(), object.get());
        SCOPED_TRACE("made");
        CheckLists(dictionary.get(), object.get());
        ASSERT_EQ(file->Save(), com::kSOk);
        ASSERT_EQ(file->Close(), com::kSOk);
    }
    {
        aaf_dump::Held<IAAFFile> file;
        ASSERT_EQ(AAFFileOpenExistingRead(name.c_str(), 0, file.out()), com::kSOk);
        aaf_dump::Held<IAAFDictionary> dictionary;
        ASSERT_EQ(file->GetDictionary(dictionary.out()), com::kSOk);
        aaf_dump::Held<IAAFHeader> header;
        ASSERT_EQ(file->GetHeader(header.out()), com::kSOk);
        aaf_dump::Held<IAAFObject> object;
        aaf_dump::Query(header.get(), kIidIAAFObject, object, "IAAFObject");
        SCOPED_TRACE("read");
        CheckLists(dictionary.get(), object.get());
    }
    // (pyaaf2 reads no array of renamed elements, and prints a set in an order of its own.)
    const std::string read = aaf_judge::Ask("values " + aaf_judge::Quoted(path) + " Smalls Bytes Ids");
    EXPECT_EQ(read.substr(0, read.find("Ids=")), "Smalls=[Two,One,Three,Two]\nBytes=[7,8,9]\n");
    const std::string ids = read.substr(std::min(read.find("Ids="), read.size()));
    EXPECT_EQ(ids.size(), std::string("Ids={, }\n").size() + 2 * 36) << ids;
    for (const char* id : {"04030201-0605-0807-090a-0b0c0d0e0f10", "c3d2e1f0-a5b4-8796-7869-5a4b3c2d1e0f"})
        EXPECT_NE(ids.find(id), std::string::npos) << id;
}

// The format compares names without regard to letter case: two siblings whose names differ in case
// only (ASCII and Latin-1 letters, which the directory's order folds) are one name twice, which the
// writer refuses to make and the reader refuses as a broken file; names that differ otherwise, and one
// name below two storages, are kept.
TEST(CompoundFile, SiblingNamesThatDifferInCaseOnlyAreOneName) {
    struct Row {
        std::u16string first, second;
        bool same;
    };
    const Row rows[] = {
        {u"Ab", u"Ab", true},           {u"Ab", u"AB", true},  {u"\u00C4.txt", u"\u00E4.txt", true},
        {u"x\u00DE", u"X\u00FE", true}, {u"Ab", u"Ac", false}, {u"\u00C4.txt", u"A.txt", false},
        {u"\u00F7", u"\u00D7", false}, // division and multiplication signs: no letters
    };
    for (const Row& row : rows) {
        const auto what = &row - rows; // the row, in a failure
        cfb::Writer refused;
        refused.AddStream(0, row.first, {1});
        if (row.same)
            EXPECT_THROW(refused.AddStream(0, row.second, {2}), cfb::Error) << what;
        else
            EXPECT_NO_THROW(refused.AddStream(0, row.second, {2})) << what;

        // The pair in a file: written under a stand-in name of the second's length, then renamed.
        const std::u16string standIn(row.second.size(), u'Z');
        cfb::Writer writer;
        writer.AddStream(0, row.first, {1});
        writer.AddStream(0, standIn, {2});
        const uint32_t storage = writer.AddStorage(0, u"S", {});
        writer.AddStream(storage, row.first, {3});
        std::vector<uint8_t> bytes = writer.Finish();
        std::vector<uint8_t> from, to;
        for (size_t k = 0; k < standIn.size(); ++k) {
            from.insert(from.end(), {uint8_t(standIn[k]), uint8_t(standIn[k] >> 8)});
            to.insert(to.end(), {uint8_t(row.second[k]), uint8_t(row.second[k] >> 8)});
        }
        const auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
        ASSERT_NE(at, bytes.end());
        std::copy(to.begin(), to.end(), at);
        if (row.same) {
            EXPECT_THROW(cfb::Reader{bytes}, cfb::Error) << what;
        } else {
            const cfb::Reader reader(bytes);
            EXPECT_EQ(reader.Stream(reader.Child(0, row.second)), std::vector<uint8_t>{2}) << what;
            EXPECT_EQ(reader.Stream(reader.Child(reader.Child(0, u"S"), row.first)), std::vector<uint8_t>{3});
        }
    }
}

} // namespace
} // namespace aaf
