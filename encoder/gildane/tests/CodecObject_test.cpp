// Tests of the codec object's slots and its extras tear-off: formats and names, input properties,
// format selection, output and index paths, the framework's queries, re-encode range, user data,
// settings file extension and DVD compliance; every block of the Memory Service comes back.
#include "encoder/gildane/codec/CodecObject.h"
#include "encoder/gildane/codec/CodecTexts.h"
#include "encoder/gildane/properties/ChoiceProperties.h"
#include "encoder/gildane/properties/PropertyCollection.h"
#include "encoder/gildane/tests/GildaneTestServices.h"
#include "outside/win32/Environment.h"
#include "outside/win32/Process.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ios>
#include <string>
#include <utility>
#include <vector>

namespace gildane {
namespace {

using namespace Tondrel;
using namespace testing_services;

// Each test starts with an initialised codec that has one reference. TearDown expects its Release
// to reach 0, so a test that keeps a reference on codec_ fails there.
class CodecObjectTest : public GildaneTest {
protected:
    void SetUp() override {
        GildaneTest::SetUp();
        // The encoder library is found through "Path", as beside the codec in a codecs folder.
        savedPath_ = win32::EnvironmentValue("Path");
        const std::string folder =
            win32::HostPathToDriveC(std::filesystem::path(MPGVOUT_FILE).parent_path().string());
        // The folder goes in front of the old value, so it is searched before the other entries,
        // and the old value is kept in savedPath_ for TearDown.
        win32::SetEnvironmentVariableA("Path", (folder + ";" + savedPath_).c_str());
        codec_ = NewObject<CCodecObject>(services_, nullptr);
        ASSERT_NE(codec_, nullptr);
        ASSERT_EQ(codec_->Initialise(), kVOk);
    }
    void TearDown() override {
        // TearDown also runs when a failed check ended SetUp early, and codec_ may then still be
        // null.
        if (codec_ != nullptr) {
            EXPECT_EQ(codec_->Release(), 0u);
        }
        // The variable belongs to the whole process, so a later test would otherwise inherit the
        // longer path.
        win32::SetEnvironmentVariableA("Path", savedPath_.c_str());
        // The base class comes last: the codec has to be freed by the time the fixture checks that
        // the Memory Service has its blocks back.
        GildaneTest::TearDown();
    }
    IVCodecExtras* Extras() {
        // The pointer carries a reference that the caller has to release. It stays null if the
        // query fails, and the expectation does not stop the test.
        void* out = nullptr;
        EXPECT_EQ(codec_->QueryInterface(kIID_IVCodecExtras, &out), kVOk);
        return static_cast<IVCodecExtras*>(out);
    }
    template <typename Get> static std::u16string Text(Get get) {
        // Reads a text in two calls, first for its length and then for its characters. The length
        // must include the terminator, which the last resize takes off: "DVD" reports 4 and ends
        // as three characters. An empty text reports 0 and returns early, since length - 1 would
        // wrap around. GetName does not fit here, because its length leaves the terminator out and
        // the last letter would be lost.
        uint32_t length = 0;
        EXPECT_EQ(get(nullptr, &length), kVOk);
        std::u16string text(length, u'\0');
        if (length == 0) return text;
        EXPECT_EQ(get(text.data(), &length), kVOk);
        text.resize(length - 1);
        return text;
    }
    std::u16string OutputPath() {
        return Text([this](char16_t* b, uint32_t* l) { return codec_->GetOutputPath(b, l); });
    }

    CCodecObject* codec_ = nullptr;
    std::string savedPath_;
};

TEST_F(CodecObjectTest, FormatsNamesAndTag) {
    uint32_t value = 0;
    EXPECT_EQ(codec_->GetFormatCount(&value), kVOk);
    EXPECT_EQ(value, 5u);
    const char16_t* kNames[] = {u"MPEG1", u"VCD", u"MPEG2", u"SVCD", u"DVD"};
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(Text([&](char16_t* b, uint32_t* l) { return codec_->GetFormatName(i, b, l); }), kNames[i]);
    uint32_t length = 0;
    // Three letters and the terminator make 4 for the last format; index 5 equals the count and is
    // refused.
    EXPECT_EQ(codec_->GetFormatName(4, nullptr, &length), kVOk);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(codec_->GetFormatName(5, nullptr, &length), kVErrOutOfRange);
    // The name's length comes without its terminator.
    EXPECT_EQ(codec_->GetName(nullptr, &length), kVOk);
    EXPECT_EQ(length, 22u);
    EXPECT_EQ(codec_->GetName(nullptr, nullptr), kVErrNullPointer);
    // The description answers only into a buffer.
    length = 77;
    EXPECT_EQ(codec_->GetDescription(nullptr, &length), kVOk);
    EXPECT_EQ(length, 77u);
    // The array is not cleared, so the comparison below also depends on GetDescription writing the
    // terminator.
    char16_t text[32];
    length = 32;
    EXPECT_EQ(codec_->GetDescription(text, &length), kVOk);
    EXPECT_EQ(std::u16string(text), u"ViveZudadev MPEG Video");
    EXPECT_EQ(codec_->GetFourCC(&value), kVOk);
    EXPECT_EQ(value, 0x4D435664u);
    EXPECT_EQ(codec_->ConfigureDialog(nullptr), kVNotSupported);
    char16_t extension[8] = {};
    length = 8;
    EXPECT_EQ(codec_->GetSettingsFileExtension(extension, &length), kVOk);
    EXPECT_EQ(std::u16string(extension), u"ini");
    EXPECT_EQ(codec_->GetSettingsFileExtension(nullptr, &length), kVOk);
    // The extension's length leaves out the terminator, as the name's does; format names include
    // it.
    EXPECT_EQ(length, 3u);
}

TEST_F(CodecObjectTest, OneVideoInputWithItsProperties) {
    uint32_t count = 0;
    EXPECT_EQ(codec_->GetInputCount(1, 0, &count), kVOk);
    EXPECT_EQ(count, 1u);
    // Changing either of the first two arguments from the accepted pair 1 and 0 is refused, and
    // GetInputProps below refuses a first argument of 0 as well.
    EXPECT_EQ(codec_->GetInputCount(0, 0, &count), kVErrOutOfRange);
    EXPECT_EQ(codec_->GetInputCount(1, 1, &count), kVErrOutOfRange);
    IVInputProps* props = nullptr;
    EXPECT_EQ(codec_->GetInputProps(0, 0, &props), kVErrOutOfRange);
    ASSERT_EQ(codec_->GetInputProps(1, 0, &props), kVOk);
    ASSERT_NE(props, nullptr);
    uint32_t colour = 0;
    EXPECT_EQ(props->GetColorSpace(&colour), kVOk);
    EXPECT_EQ(colour, 128u);
    props->Release();
}

TEST_F(CodecObjectTest, SelectFormatSetsTheVideoTypeAndFixesIt) {
    IVUnknown* root = nullptr;
    ASSERT_EQ(codec_->GetSettingsRoot(&root), kVOk);
    // Both casts go down the class hierarchy without a check at run time, so they hold only as
    // long as the root really is a CPropertyCollection.
    auto* tree = static_cast<CPropertyCollection*>(static_cast<IVPropertyCollection*>(root));
    IVProperty* found = nullptr;
    ASSERT_EQ(tree->FindByKey(406, &found), kVOk);
    void* out = nullptr;
    ASSERT_EQ(found->QueryInterface(kIID_IVListProperty, &out), kVOk);
    // The query gave the list interface a reference of its own, so the one from FindByKey can go
    // at once.
    found->Release();
    auto* type = static_cast<IVListProperty*>(out);
    EXPECT_EQ(codec_->SelectFormat(2), kVOk);
    uint32_t value = 0, flags = 0;
    type->GetSelectedValue(&value);
    type->GetFlags(&flags);
    EXPECT_EQ(value, 2u);
    // A newly created list reports the flags 9; 13 is that value with 4 added.
    EXPECT_EQ(flags, 13u);
    // -1 asks for a key the tree lacks: nothing changes.
    EXPECT_NE(codec_->SelectFormat(-1), kVOk);
    type->GetSelectedValue(&value);
    EXPECT_EQ(value, 2u);
    type->Release();
    root->Release();
}

TEST_F(CodecObjectTest, InitialisationBuildsTheTreeOfTheStartingSettings) {
    IVUnknown* root = nullptr;
    ASSERT_EQ(codec_->GetSettingsRoot(&root), kVOk);
    auto* tree = static_cast<IVPropertyCollection*>(root);
    uint32_t count = 0;
    tree->GetCount(&count);
    // The four parts add up to 120 properties, so adding or removing one in the tree means
    // changing this sum.
    EXPECT_EQ(count, 23u + 63u + 28u + 6u);
    // Key, value shown: DVD, Quality 3.5 (offline, level 16), NTSC, 29.97 fps, N 15, two passes.
    IVProperty* found = nullptr;
    ASSERT_EQ(tree->FindByKey(5, &found), kVOk);
    double quality = 0;
    // The interface is cast without a query, so the key has to be known to hold a real number. The
    // same goes for the lists in the loop and the enumeration under key 410.
    static_cast<IVRealProperty*>(found)->GetValue(&quality);
    EXPECT_FLOAT_EQ(float(quality), 3.5f);
    found->Release();
    const std::pair<uint32_t, uint32_t> lists[] = {{406, 4}, {32, 0}, {3, 4}, {27, 2}};
    for (const auto& [key, expected] : lists) {
        ASSERT_EQ(tree->FindByKey(key, &found), kVOk) << key;
        // A list without a selection answers kVOk and writes nothing; 99 would then remain and
        // fail the comparison.
        uint32_t value = 99;
        static_cast<IVListProperty*>(found)->GetSelectedValue(&value);
        EXPECT_EQ(value, expected) << key;
        found->Release();
    }
    ASSERT_EQ(tree->FindByKey(410, &found), kVOk);
    uint32_t n = 0;
    static_cast<IVEnumProperty*>(found)->GetSelectedValue(&n);
    EXPECT_EQ(n, 15u);
    found->Release();
    root->Release();
}

TEST_F(CodecObjectTest, OutputPathsNeedTheirCapability) {
    EXPECT_EQ(codec_->SetOutputPath(u"C:\\out\\a.m2v"), kVOk);
    EXPECT_EQ(OutputPath(), u"C:\\out\\a.m2v");
    EXPECT_EQ(codec_->SetOutputPath(nullptr), kVErrNullPointer);
    // One bit is taken out of the starting set. Both the output path and the alternate path are
    // refused without it, and the path stored earlier is kept and can still be read.
    codec_->SetCapabilities(kInitialCapabilities & ~kCapabilityOutputPath);
    EXPECT_EQ(codec_->SetOutputPath(u"C:\\out\\b.m2v"), kVNotSupported);
    EXPECT_EQ(codec_->SetAlternateOutputPath(u"C:\\out\\b.m2v"), kVNotSupported);
    EXPECT_EQ(OutputPath(), u"C:\\out\\a.m2v");
    // The index path has no capability check, and null clears it.
    EXPECT_EQ(codec_->SetIndexPath(u"C:\\out\\a.idx"), kVOk);
    EXPECT_EQ(Text([this](char16_t* b, uint32_t* l) { return codec_->GetIndexPath(b, l); }),
              u"C:\\out\\a.idx");
    // Null means no path here, whereas SetOutputPath refuses it. The length then comes back as 0,
    // without even a terminator, and the preset 9 shows that it was written.
    EXPECT_EQ(codec_->SetIndexPath(nullptr), kVOk);
    uint32_t length = 9;
    EXPECT_EQ(codec_->GetIndexPath(nullptr, &length), kVOk);
    EXPECT_EQ(length, 0u);
    // With both pointers null these getters answer 1 and not kVErrNullPointer, which GetName gives
    // for the same arguments.
    EXPECT_EQ(codec_->GetOutputPath(nullptr, nullptr), 1u);
    EXPECT_EQ(codec_->GetAlternateOutputPath(nullptr, nullptr), 1u);
}

TEST_F(CodecObjectTest, EachExtrasQueryGivesItsOwnTearOffOnTheSameCodec) {
    IVCodecExtras* first = Extras();
    IVCodecExtras* second = Extras();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // The path set through one tear-off is read through the other, so it is kept in the codec they
    // share and not in the tear-off.
    EXPECT_EQ(first->SetAlternateOutputPath(u"C:\\alt.m2v"), kVOk);
    EXPECT_EQ(Text([&](char16_t* b, uint32_t* l) { return second->GetAlternateOutputPath(b, l); }),
              u"C:\\alt.m2v");
    void* self = nullptr;
    // Asking a tear-off for its own interface gives back the same object with another reference,
    // not a third tear-off. That is why first needs two releases and second one.
    EXPECT_EQ(first->QueryInterface(kIID_IVCodecExtras, &self), kVOk);
    EXPECT_EQ(self, first);
    first->Release();
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_EQ(second->Release(), 0u);
}

TEST_F(CodecObjectTest, ExtrasAnswerTheFrameworksQueries) {
    IVCodecExtras* extras = Extras();
    uint32_t size = 0;
    // Without a buffer the query gives the size in bytes, which the vector has to hold before the
    // second call fills it.
    EXPECT_EQ(extras->Query(1, nullptr, nullptr, &size), kVOk);
    EXPECT_EQ(size, 40u);
    std::vector<uint8_t> keys(40);
    EXPECT_EQ(extras->Query(1, nullptr, keys.data(), &size), kVOk);
    const std::vector<uint8_t> kKeys = {9,    0, 0,  0, 31,   0, 0,  0, 30,   0, 0,    0, 9, 0,
                                        0,    0, 10, 0, 0,    0, 11, 0, 0,    0, 0x9A, 1, 0, 0,
                                        0x9B, 1, 0,  0, 0x98, 1, 0,  0, 0xDC, 1, 0,    0};
    EXPECT_EQ(keys, kKeys);
    const struct {
        uint32_t kind;
        uint32_t size;
        uint8_t byte;
    } kCases[] = {{2, 1, 1}, {8, 1, 1}, {4, 1, 0}, {3, 77, 0xEE}, {0, 77, 0xEE}};
    for (const auto& c : kCases) {
        // Byte and size are set again for each kind. Kinds 3 and 0 answer kVOk without touching
        // either, so 77 and 0xEE must survive, and a caller can't tell from the status that
        // nothing was answered.
        uint8_t byte = 0xEE;
        size = 77;
        EXPECT_EQ(extras->Query(c.kind, nullptr, &byte, &size), kVOk);
        EXPECT_EQ(size, c.size) << c.kind;
        EXPECT_EQ(byte, c.byte) << c.kind;
    }
    EXPECT_EQ(extras->Query(1, nullptr, nullptr, nullptr), kVErrNullPointer);
    // Compliance: 1 for a null pointer; the starting tree is a legal DVD, MPEG-2 is no DVD.
    EXPECT_EQ(extras->GetDvdCompliance(nullptr), 1u);
    uint8_t compliant = 7;
    EXPECT_EQ(extras->GetDvdCompliance(&compliant), kVOk);
    EXPECT_EQ(compliant, 1);
    // The answer changes from 1 to 0 on the same tear-off, so compliance is worked out from the
    // present settings and not remembered from the first call.
    ASSERT_EQ(codec_->SelectFormat(2), kVOk);
    EXPECT_EQ(extras->GetDvdCompliance(&compliant), kVOk);
    EXPECT_EQ(compliant, 0);
    EXPECT_EQ(extras->Release(), 0u);
}

TEST_F(CodecObjectTest, ReencodeRangeNeedsFrameFormAndAZeroSecondValue) {
    // The first time code may hold a value, here 250, but the second must be all zero: a 5 in its
    // first field is refused. Both must have form 3, and form 1 is refused on either side.
    TonvelTimeCode first{3, 0, {250, 0, 0, 0}};
    TonvelTimeCode second{3, 0, {0, 0, 0, 0}};
    EXPECT_EQ(codec_->SetReencodeRange(first, second, nullptr, 1), kVOk);
    TonvelTimeCode other = second;
    other.values[0] = 5;
    EXPECT_EQ(codec_->SetReencodeRange(first, other, nullptr, 1), kVRangeNotAccepted);
    other = first;
    other.form = 1;
    EXPECT_EQ(codec_->SetReencodeRange(other, second, nullptr, 1), kVRangeNotAccepted);
    // The values are zero here, so the form 1 of the second time code is the sole reason for the
    // refusal.
    EXPECT_EQ(codec_->SetReencodeRange(first, TonvelTimeCode{1, 0, {0}}, nullptr, 1), kVRangeNotAccepted);
    EXPECT_EQ(codec_->ClearReencodeRange(), kVOk);
}

TEST_F(CodecObjectTest, UserDataIsCopiedListedAndRemoved) {
    IVCodecExtras* extras = Extras();
    const uint8_t a[] = {1, 2, 3};
    const uint8_t b[] = {9};
    // One block goes in through the tear-off and one through the codec, and the count of 2 shows
    // that both reach the same list. The refused null block adds nothing to it.
    EXPECT_EQ(extras->AddUserData(a, 3, 0x10), kVOk);
    EXPECT_EQ(codec_->AddUserData(b, 1, 0x20), kVOk);
    EXPECT_EQ(codec_->AddUserData(nullptr, 1, 0), kVErrNullPointer);
    uint32_t count = 0;
    EXPECT_EQ(extras->GetUserDataCount(&count), kVOk);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(codec_->RemoveUserData(2), kVErrOutOfRange);
    // Removing index 0 moves the later block down: the one with the flags 0x20 goes from index 1
    // to 0. Indices kept from before a removal are therefore stale.
    EXPECT_EQ(codec_->RemoveUserData(0), kVOk);
    uint8_t out[4] = {};
    // The size goes in as 0 and the byte is still copied, so it is not taken as the buffer's
    // capacity.
    uint32_t size = 0, flags = 0;
    EXPECT_EQ(extras->GetUserData(0, out, &size, &flags), kVOk);
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(flags, 0x20u);
    EXPECT_EQ(out[0], 9);
    EXPECT_EQ(codec_->GetUserData(1, out, &size, &flags), kVErrOutOfRange);
    EXPECT_EQ(codec_->GetUserData(0, out, nullptr, &flags), kVErrNullPointer);
    EXPECT_EQ(extras->Release(), 0u);
    // The copy still held is freed with the codec (the fixture checks the Memory Service).
}

TEST_F(CodecObjectTest, InitialisationStartsFromTheLibrarysDvdSettings) {
    // The 4 here and the 15 below are the same values that the property tree shows under the keys
    // 406 and 410.
    EXPECT_EQ(codec_->Settings().U32(0), 4u);
    EXPECT_EQ(codec_->Settings().U32(552), 90u);
    EXPECT_EQ(codec_->Settings().U32(12), 15u);
    // The reserved slots answer that they are not supported.
    EXPECT_EQ(codec_->Reserved16(nullptr, nullptr, nullptr, nullptr, nullptr), kVNotSupported);
    EXPECT_EQ(codec_->Reserved19(nullptr, nullptr), kVNotSupported);
}

TEST_F(CodecObjectTest, InitialisationGivesTheCapabilities) {
    EXPECT_EQ(codec_->Capabilities(), 0x003C4000u);
}

TEST_F(CodecObjectTest, InitialisationNeedsServicesAndACodecsFolder) {
    // The object can be made without services; the lack shows up in Initialise. An object whose
    // initialisation failed still holds its reference and has to be released.
    CCodecObject* alone = NewObject<CCodecObject>(nullptr, nullptr);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->Initialise(), 0x40040003u);
    EXPECT_EQ(alone->Release(), 0u);
    g_testCodecsFolder.clear();
    CCodecObject* noFolder = NewObject<CCodecObject>(services_, nullptr);
    ASSERT_NE(noFolder, nullptr);
    EXPECT_EQ(noFolder->Initialise(), 0xc00c0009u);
    // The marker 1 shows that the slot is written: without a tree the call answers kVOk with a
    // null root, so callers must test the pointer too.
    IVUnknown* root = reinterpret_cast<IVUnknown*>(uintptr_t{1});
    EXPECT_EQ(noFolder->GetSettingsRoot(&root), kVOk);
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(noFolder->Release(), 0u);
}

TEST_F(CodecObjectTest, ShortMemoryDuringInitialisationLeavesNothingBehind) {
    for (int allowed : {1, 2, 3, 4, 5, 6, 7, 40, 300}) {
        // The object is made before the limit is set, so the allowed number covers the allocations
        // of Initialise alone.
        CCodecObject* codec = NewObject<CCodecObject>(services_, nullptr);
        ASSERT_NE(codec, nullptr);
        FailAllocationsAfter(allowed);
        const VResult status = codec->Initialise();
        // The limit is lifted before the next round, which has to allocate a new object.
        FailAllocationsAfter(-1);
        // Success and shortage are both accepted, because the test does not fix how many
        // allocations Initialise needs. It checks that no other status appears and that the
        // release reaches 0.
        EXPECT_TRUE(status == kVOk || status == kVErrNoMemory) << allowed << " " << status;
        EXPECT_EQ(codec->Release(), 0u);
    }
}

TEST_F(CodecObjectTest, TextsComeFromTheLanguageFileOfTheHostsLanguage) {
    // The process id in the name keeps test runs at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("gildane-language-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the codec reads it. One line ends in CR LF and the other in LF, and
        // neither ending may show up in the texts.
        std::ofstream(folder / "Gildane.spanish", std::ios::binary)
            << "1=Video MPEG ViveZudadev\r\n2=Codificador\n";
        // This second file would supply the name if the language were ignored.
        std::ofstream(folder / "Gildane.jyx", std::ios::binary) << "1=Not this one\n";
    }
    g_testCodecsFolder = std::u16string(u"C:");
    // The host path becomes a drive path with backslashes: /tmp/a turns into C:\tmp\a\. The
    // closing backslash matters, since the file name is appended directly to the folder.
    for (char c : folder.string()) g_testCodecsFolder += c == '/' ? u'\\' : char16_t(c);
    g_testCodecsFolder += u'\\';
    // The code 2 picks the file ending in .spanish and has to be set before Initialise, where the
    // texts are read.
    g_testLanguage = 2;
    CCodecObject* codec = NewObject<CCodecObject>(services_, nullptr);
    ASSERT_NE(codec, nullptr);
    ASSERT_EQ(codec->Initialise(), kVOk);
    char16_t text[64] = {};
    uint32_t length = 64;
    EXPECT_EQ(codec->GetName(text, &length), kVOk);
    EXPECT_EQ(std::u16string(text), u"Video MPEG ViveZudadev");
    length = 64;
    EXPECT_EQ(codec->GetDescription(text, &length), kVOk);
    EXPECT_EQ(std::u16string(text), u"Codificador");
    EXPECT_EQ(codec->Release(), 0u);
    std::filesystem::remove_all(folder);
}

TEST(CodecTexts, LanguageFileFollowsTheHostsLanguageCode) {
    const struct {
        uint32_t code;
        const char* path;
    } kCases[] = {
        {0, "C:\\Enc\\Codecs\\Gildane.jyx"},      {1, "C:\\Enc\\Codecs\\Gildane.german"},
        {2, "C:\\Enc\\Codecs\\Gildane.spanish"},  {3, "C:\\Enc\\Codecs\\Gildane.french"},
        {4, "C:\\Enc\\Codecs\\Gildane.japanese"}, {5, "C:\\Enc\\Codecs\\Gildane.italian"},
        {6, "C:\\Enc\\Codecs\\Gildane.jyx"},      {0xFFFFFFFF, "C:\\Enc\\Codecs\\Gildane.jyx"},
    };
    // Codes 1 to 5 have an ending of their own; 0, 6 and the largest 32-bit value fall back to
    // .jyx.
    for (const auto& c : kCases) EXPECT_EQ(LanguageFilePath("C:\\Enc\\Codecs\\", c.code), c.path) << c.code;
    // A long folder keeps its whole name.
    const std::string folder = "C:\\" + std::string(200, 'f') + "\\";
    EXPECT_EQ(LanguageFilePath(folder, 3), folder + "Gildane.french");
}

TEST(CodecTexts, DefaultsHold333TextsClosedByTheEndMark) {
    const char* const* texts = DefaultTexts();
    EXPECT_STREQ(texts[0], "English");
    EXPECT_STREQ(texts[1], "ViveZudadev MPEG Video");
    EXPECT_STREQ(texts[2], "ViveZudadev MPEG Video");
    // This is the four-letter word and not a null pointer. The empty strings below are real texts
    // as well, so neither may be taken for the end of the table.
    EXPECT_STREQ(texts[47], "NULL");
    EXPECT_STREQ(texts[153], "NULL");
    EXPECT_STREQ(texts[317], "");
    EXPECT_STREQ(texts[331], "");
    EXPECT_STREQ(texts[328], "%s codec not found.");
    // Searching backwards from position 0 can match at the start alone, so this tests the
    // beginning of the text.
    EXPECT_EQ(std::string(texts[332]).rfind("Transcoding cannot progress", 0), 0u);
    // The end mark is recognised by its address, not by its content, so a loop over the texts has
    // to compare pointers.
    EXPECT_EQ(texts[333], StringArrayEnd());
    for (uint32_t i = 0; i < 333; ++i) EXPECT_NE(texts[i], nullptr) << i;
}

} // namespace
} // namespace gildane
