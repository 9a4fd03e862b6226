// Tests of the AAF stand-in: the preloaded dictionary, enumerations, class creation and registration,
// record members and the failures it answers.
#include "outside/aaf/Aaf.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace
} // namespace aaf
