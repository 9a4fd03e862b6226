// Tests of the AAF stand-in: the preloaded dictionary, enumerations, class creation and registration,
// record members and the failures it answers.
#include "outside/aaf/Aaf.h"

#include "base/StreamRest.h"
#include "outside/win32/SystemTime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <unistd.h>

namespace aaf {
namespace {

constexpr AUID kHeader = {0x0D010101, 0x0101, 0x2F00, {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x06, 0x01, 0x01}};
constexpr AUID kClassDefinition = {
    0x0D010101, 0x0201, 0x0000, {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x06, 0x01, 0x01}};
constexpr AUID kRational = {0x03010100, 0x0000, 0x0000, {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x04, 0x01, 0x01}};
constexpr AUID kUInt8 = {0x01010100, 0x0000, 0x0000, {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x04, 0x01, 0x01}};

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

} // namespace
} // namespace aaf

namespace aaf {
namespace {

// Saving: the frozen clock's stamp in the header and the dump, definitions and the objects reached
// from the content storage, and no saving after Close.
TEST(AafFile, SaveWritesTheDumpWithTheClocksStamp) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("aaf-save-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / "out.aaf";
    win32::SystemTime frozen;
    frozen.year = 2003;
    frozen.month = 5;
    frozen.day = 2;
    frozen.hour = 19;
    frozen.minute = 4;
    frozen.second = 25;
    frozen.milliseconds = 120;
    win32::SetSystemTimeForTesting(&frozen);

    ProductIdentification id;
    IAAFFile* file = nullptr;
    const std::u16string name(path.u16string());
    ASSERT_EQ(AAFFileOpenNewModify(name.c_str(), 0, &id, &file), com::kSOk);
    IAAFDictionary* dictionary = nullptr;
    ASSERT_EQ(file->GetDictionary(&dictionary), com::kSOk);

    // A class with one property, an object of it in the content storage's set.
    IAAFClassDef* root = nullptr;
    ASSERT_EQ(dictionary->LookupClassDef(
                  {0x0D010101, 0x0101, 0x0100, {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x06, 0x01, 0x01}}, &root),
              com::kSOk);
    IAAFClassDef* clip = nullptr;
    ASSERT_EQ(dictionary->CreateMetaInstance(kClassDefinition, kIidIAAFClassDef,
                                             reinterpret_cast<IUnknown**>(&clip)),
              com::kSOk);
    const AUID clipId = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
    ASSERT_EQ(clip->Initialize(clipId, root, u"Clip \u00e9", 1), com::kSOk);
    IAAFTypeDef* uint16 = nullptr;
    ASSERT_EQ(dictionary->LookupTypeDef({0x01010200, 0, 0, {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x04, 0x01, 0x01}},
                                        &uint16),
              com::kSOk);
    IAAFPropertyDef* count = nullptr;
    ASSERT_EQ(clip->RegisterNewPropertyDef({0x12345679, 0, 0, {0}}, u"Count", uint16, 0, 0, &count),
              com::kSOk);
    ASSERT_EQ(dictionary->RegisterClassDef(clip), com::kSOk);

    IAAFObject* object = nullptr;
    ASSERT_EQ(dictionary->CreateInstance(clipId, kIidIAAFObject, reinterpret_cast<IUnknown**>(&object)),
              com::kSOk);
    IAAFTypeDefInt* integer = nullptr;
    ASSERT_EQ(uint16->QueryInterface(kIidIAAFTypeDefInt, reinterpret_cast<void**>(&integer)), com::kSOk);
    const uint8_t seven[2] = {7, 0};
    IAAFPropertyValue* value = nullptr;
    ASSERT_EQ(integer->CreateValue(seven, 2, &value), com::kSOk);
    ASSERT_EQ(object->SetPropertyValue(count, value), com::kSOk);
    EXPECT_EQ(object->SetPropertyValue(count, nullptr), com::kEPointer);

    IAAFHeader* header = nullptr;
    ASSERT_EQ(file->GetHeader(&header), com::kSOk);
    IAAFContentStorage* storage = nullptr;
    ASSERT_EQ(header->GetContentStorage(&storage), com::kSOk);
    IAAFObject* storageObject = nullptr;
    ASSERT_EQ(storage->QueryInterface(kIidIAAFObject, reinterpret_cast<void**>(&storageObject)), com::kSOk);
    IAAFClassDef* storageClass = nullptr;
    ASSERT_EQ(
        dictionary->LookupClassDef(
            {0x0D010101, 0x0101, 0x1800, {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x06, 0x01, 0x01}}, &storageClass),
        com::kSOk);
    IEnumAAFPropertyDefs* properties = nullptr;
    ASSERT_EQ(storageClass->GetPropertyDefs(&properties), com::kSOk);
    IAAFPropertyDef* mobs = nullptr;
    ASSERT_EQ(properties->NextOne(&mobs), com::kSOk);
    EXPECT_EQ(storageObject->SetPropertyValue(mobs, value), kEWrongType);
    EXPECT_EQ(object->SetPropertyValue(mobs, value), kEForeignProperty);
    IAAFPropertyValue* set = nullptr;
    ASSERT_EQ(storageObject->CreateOptionalPropertyValue(mobs, &set), com::kSOk);
    IAAFTypeDef* setType = nullptr;
    ASSERT_EQ(mobs->GetTypeDef(&setType), com::kSOk);
    IAAFTypeDefSet* setInterface = nullptr;
    ASSERT_EQ(setType->QueryInterface(kIidIAAFTypeDefSet, reinterpret_cast<void**>(&setInterface)),
              com::kSOk);
    IAAFTypeDef* strong = nullptr;
    ASSERT_EQ(setInterface->GetElementType(&strong), com::kSOk);
    IAAFTypeDefObjectRef* reference = nullptr;
    ASSERT_EQ(strong->QueryInterface(kIidIAAFTypeDefObjectRef, reinterpret_cast<void**>(&reference)),
              com::kSOk);
    IAAFPropertyValue* refersToClip = nullptr;
    ASSERT_EQ(reference->CreateValue(object, &refersToClip), com::kSOk);
    ASSERT_EQ(setInterface->AddElement(set, refersToClip), com::kSOk);
    ASSERT_EQ(storageObject->SetPropertyValue(mobs, set), com::kSOk);

    ASSERT_EQ(file->Save(), com::kSOk);
    TimeStamp stamp;
    ASSERT_EQ(header->GetLastModified(&stamp), com::kSOk);
    EXPECT_EQ(stamp.year, 2003);
    EXPECT_EQ(stamp.month, 5);
    EXPECT_EQ(stamp.day, 2);
    EXPECT_EQ(stamp.fraction, 12);
    EXPECT_EQ(file->Close(), com::kSOk);
    EXPECT_EQ(file->Save(), kEClosed);
    win32::SetSystemTimeForTesting(nullptr);

    std::ifstream in(path);
    const std::string dump = streamrest::ReadRest(in);
    EXPECT_EQ(dump.rfind("AAF stand-in dump\nfile ", 0), 0u);
    EXPECT_NE(dump.find("\nmodified 2003-05-02 19:04:25.12\n"), std::string::npos);
    EXPECT_NE(dump.find("\nclass {12345678-0001-0002-0102-030405060708} \"Clip \\u00E9\" parent "
                        "{0D010101-0101-0100-060E-2B3402060101} concrete\n"
                        "  property {12345679-0000-0000-0000-000000000000} \"Count\" type "
                        "{01010200-0000-0000-060E-2B3401040101}\n"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("\nContentStorage object \"ContentStorage\"\n"
                        "  \"Mobs\" = \"InterchangeObjectStrongReferenceSet\" -\n"
                        "    [0] = \"InterchangeObjectStrongReference\" -\n"
                        "      refers object \"Clip \\u00E9\"\n"
                        "        \"Count\" = \"UInt16\" 0700\n"
                        "Dictionary object \"Dictionary\"\n"),
              std::string::npos)
        << dump;

    for (IUnknown* held : std::initializer_list<IUnknown*>{
             refersToClip, reference,    strong,        setInterface, setType, set,        mobs,
             properties,   storageClass, storageObject, storage,      header,  value,      integer,
             object,       count,        uint16,        clip,         root,    dictionary, file})
        held->Release();
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace aaf
