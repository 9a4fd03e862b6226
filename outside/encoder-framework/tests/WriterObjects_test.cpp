// Tests of the objects a writer hands out: the slots the export plug-ins call them by, the format
// profile's streams with their settings, and the metadata's items and text properties.
#include "outside/encoder-framework/WriterObjects.h"

#include <gtest/gtest.h>

#include <string>

#include "outside/encoder-framework/AudioCodec.h"
#include "outside/encoder-framework/Codecs.h"
#include "outside/encoder-framework/Writer.h"
#include "outside/encoder-framework/tests/VirtualSlots.h"

namespace Tondrel {
namespace {

// Holds the writer's objects to their contract: table slots first, then the streams of a profile,
// then the metadata. The tests reach the objects as a plug-in does, from the writer to a plain
// IVUnknown and through QueryInterface to the interface wanted. Each object handed out carries a
// reference, which the test releases once it is done with it. The slot numbers are a binary
// contract, so a virtual operation added, removed or moved ahead of a listed one breaks this test.
TEST(WriterObjects, OperationsKeepTheSlotsThePlugInsCall) {
    ExpectSlots({
        {"writer metadata", SlotOf(&IVWriter::GetMetadata), 13},
        {"writer profile", SlotOf(&IVWriter::GetProfile), 14},
        {"profile stream by index", SlotOf(&IVWriterProfile::GetStream), 9},
        {"profile stream of a medium", SlotOf(&IVWriterProfile::GetStreamOfMedia), 13},
        {"stream codec", SlotOf(&IVWriterStream::GetCodec), 7},
        {"stream settings", SlotOf(&IVWriterStream::GetProperties), 11},
        {"set by key", SlotOf(&IVPropertyCollection::FindByKey), 5},
        {"integer value", SlotOf(&IVIntegerProperty::GetValue), 19},
        {"text value", SlotOf(&IVTextProperty::SetText), 18},
        {"metadata item", SlotOf(&IVWriterMetadata::SetItem), 3},
        {"metadata properties", SlotOf(&IVWriterMetadata::GetProperties), 12},
        {"codec four-character code", SlotOf(&IVCodecInfo::GetFourCC), 8},
        {"codec settings", SlotOf(&IVCodecInfo::GetSettingsRoot), 12},
    });
}

// The caller must release the result. A failed query is recorded and gives null; EXPECT is used
// because ASSERT can't return from a function that has a value to give.
template <typename T> T* Query(IVUnknown* object, const _VGUID& iid) {
    void* out = nullptr;
    EXPECT_EQ(object->QueryInterface(iid, &out), kVOk);
    return static_cast<T*>(out);
}

// GetProfile's own reference is dropped once the query has added one for the typed pointer, so the
// caller has just one to release.
IVWriterProfile* ProfileOf(IVWriter* writer) {
    IVUnknown* object = nullptr;
    EXPECT_EQ(writer->GetProfile(&object), kVOk);
    auto* profile = Query<IVWriterProfile>(object, kIID_IVWriterProfile);
    object->Release();
    return profile;
}

IVWriterMetadata* MetadataOf(IVWriter* writer) {
    IVUnknown* object = nullptr;
    EXPECT_EQ(writer->GetMetadata(&object), kVOk);
    auto* metadata = Query<IVWriterMetadata>(object, kIID_IVWriterMetadata);
    object->Release();
    return metadata;
}

// Asks twice: with a null buffer for the length, then for the text itself. Trailing zeros are cut
// off, so a length that counts the terminator still compares equal to a plain literal.
std::u16string TextOf(IVTextProperty* property) {
    uint32_t length = 0;
    EXPECT_EQ(property->GetText(nullptr, &length), kVOk);
    std::u16string text(length, u'\0');
    EXPECT_EQ(property->GetText(text.data(), &length), kVOk);
    while (!text.empty() && text.back() == u'\0') text.pop_back();
    return text;
}

TEST(WriterObjects, TheProfileListsOneStreamPerCodecWithTheVideoSizeInItsSettings) {
    IVCodecInfo* video = new CAudioCodec(kAudioTagPcm, 0); // any codec object serves as the video feed
    IVCodecInfo* audio = new CAudioCodec(kAudioTagMpeg, 0);
    WriterProfileInfo info{u"Windows Media", 320, 176};
    IVWriter* writer = new CMuxWriter(0, u"C:\\out.wmv", video, audio, info);
    // From here on the codecs live by the writer's references alone; GetCodec below must still
    // find the video one.
    video->Release();
    audio->Release();

    IVUnknown* object = nullptr;
    ASSERT_EQ(writer->GetProfile(&object), kVOk);
    IVUnknown* again = nullptr;
    ASSERT_EQ(writer->GetProfile(&again), kVOk);
    EXPECT_EQ(object, again); // one profile for the writer's life
    again->Release();
    auto* profile = Query<IVWriterProfile>(object, kIID_IVWriterProfile);
    object->Release();
    uint32_t count = 0;
    ASSERT_EQ(profile->GetStreamCount(&count), kVOk);
    EXPECT_EQ(count, 2u);

    IVWriterStream* first = nullptr;
    ASSERT_EQ(profile->GetStream(0, &first), kVOk);
    uint32_t medium = 9;
    EXPECT_EQ(first->GetMediaType(&medium), kVOk);
    EXPECT_EQ(medium, kMediaVideo);
    IVCodecInfo* fed = nullptr;
    ASSERT_EQ(first->GetCodec(&fed), kVOk);
    EXPECT_EQ(fed, video);
    fed->Release();
    IVPropertyCollection* settings = nullptr;
    ASSERT_EQ(first->GetProperties(&settings), kVOk);
    // Key 1 holds the width and key 2 the height, the 320 and 176 given in info.
    for (const auto& [key, want] : {std::pair{1u, 320u}, std::pair{2u, 176u}}) {
        IVProperty* property = nullptr;
        ASSERT_EQ(settings->FindByKey(key, &property), kVOk);
        auto* integer = Query<IVIntegerProperty>(property, kIID_IVIntegerProperty);
        uint32_t value = 0;
        EXPECT_EQ(integer->GetValue(&value), kVOk);
        EXPECT_EQ(value, want);
        integer->Release();
        property->Release();
    }
    // Starts as a pointer that is not null, so the check below proves that a failed lookup clears
    // the output.
    IVProperty* missing = reinterpret_cast<IVProperty*>(1);
    EXPECT_EQ(settings->FindByKey(3, &missing), kVErrEncoderLibrary);
    EXPECT_EQ(missing, nullptr);
    settings->Release();
    first->Release();

    IVWriterStream* sound = nullptr;
    ASSERT_EQ(profile->GetStreamOfMedia(kMediaAudio, &sound), kVOk);
    ASSERT_EQ(sound->GetProperties(&settings), kVOk);
    ASSERT_EQ(settings->GetCount(&count), kVOk);
    EXPECT_EQ(count, 0u); // only the video stream carries the size
    settings->Release();
    sound->Release();
    IVWriterStream* none = nullptr;
    // The two streams have indexes 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(profile->GetStream(2, &none), kVErrNotFound);
    EXPECT_EQ(none, nullptr);
    profile->Release();
    writer->Release();
}

TEST(WriterObjects, AWriterWithoutCodecsOrSizeHasAnEmptyProfile) {
    IVWriter* writer = new CMuxWriter(0, u"C:\\out.mpg", nullptr, nullptr);
    IVWriterProfile* profile = ProfileOf(writer);
    // Starts away from the expected 0, so a count that is never written fails the test. The length
    // below starts at 9 for the same reason.
    uint32_t count = 5;
    EXPECT_EQ(profile->GetStreamCount(&count), kVOk);
    EXPECT_EQ(count, 0u);
    IVWriterStream* stream = nullptr;
    EXPECT_EQ(profile->GetStreamOfMedia(kMediaVideo, &stream), kVErrNotFound);
    uint32_t length = 9;
    EXPECT_EQ(profile->GetName(nullptr, &length), kVOk);
    EXPECT_EQ(length, 0u); // no text
    profile->Release();
    writer->Release();
}

TEST(WriterObjects, MetadataKeepsItsItemsAndTextPropertiesForTheWritersLife) {
    IVWriter* writer = new CMuxWriter(0, u"C:\\out.mpg", nullptr, nullptr);
    IVWriterMetadata* metadata = MetadataOf(writer);

    const char16_t value[] = u"#1# #A#";
    // The length counts the terminator: seven characters and a zero make 8.
    EXPECT_EQ(metadata->SetItem(u"Creator", 0, 16, value, 8), kVOk);
    EXPECT_EQ(metadata->SetItem(u"Creator", 0, 16, u"#2#", 4), kVOk); // replaces, not adds
    // The array holds only 8 characters, so this length of 65537 has to be refused before the
    // value is read.
    EXPECT_EQ(metadata->SetItem(u"Other", 0, 16, value, 0x10001), kVErrOutOfRange);
    EXPECT_EQ(metadata->SetItem(nullptr, 0, 16, value, 8), kVErrNullPointer);
    uint32_t count = 0, type = 0, length = 0;
    ASSERT_EQ(metadata->GetItemCount(&count), kVOk);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(metadata->GetItemValue(0, nullptr, &length, &type), kVOk);
    std::u16string stored(length, u'\0');
    ASSERT_EQ(metadata->GetItemValue(0, stored.data(), &length, &type), kVOk);
    // The explicit 4 keeps the terminator in the expected string. Without it the string would stop
    // at three characters and differ from what was stored.
    EXPECT_EQ(stored, std::u16string(u"#2#", 4));
    EXPECT_EQ(type, 16u);
    // The second SetItem replaced the first and the two refused calls added nothing, so index 1 is
    // already past the end.
    EXPECT_EQ(metadata->GetItemValue(1, nullptr, &length, &type), kVErrOutOfRange);

    IVPropertyCollection* properties = nullptr;
    ASSERT_EQ(metadata->GetProperties(&properties), kVOk);
    IVProperty* title = nullptr;
    ASSERT_EQ(properties->FindByKey(kMetadataTitle, &title), kVOk);
    auto* text = Query<IVTextProperty>(title, kIID_IVTextProperty);
    EXPECT_EQ(text->SetText(u"My movie"), kVOk);
    text->Release();
    title->Release();
    properties->Release();
    metadata->Release();

    // Asked again, the writer gives the same metadata with what was set.
    metadata = MetadataOf(writer);
    ASSERT_EQ(metadata->GetProperties(&properties), kVOk);
    ASSERT_EQ(properties->FindByKey(kMetadataTitle, &title), kVOk);
    text = Query<IVTextProperty>(title, kIID_IVTextProperty);
    // Every reference to the metadata and its title was released in between, so the text can only
    // have been kept by the writer.
    EXPECT_EQ(TextOf(text), u"My movie");
    text->Release();
    title->Release();
    IVProperty* author = nullptr;
    // The author was never set, yet its property is found: the text properties exist from the
    // start.
    EXPECT_EQ(properties->FindByKey(kMetadataAuthor, &author), kVOk);
    author->Release();
    properties->Release();
    metadata->Release();
    writer->Release();
}

} // namespace
} // namespace Tondrel
