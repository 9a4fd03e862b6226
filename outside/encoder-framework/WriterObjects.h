// The objects a writer hands out beside its codecs: its format profile with one stream
// configuration per medium, its metadata object, and the property sets and value properties that
// both carry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "outside/encoder-framework/Properties.h"

namespace Tondrel {

class IVCodecInfo;

// {2CE5B5BF-D8F5-4E77-9F88-7BAF024FB7A3}: a property whose value is a wide text.
inline constexpr _VGUID kIID_IVTextProperty = {
    0x2CE5B5BF, 0xD8F5, 0x4E77, {0x9F, 0x88, 0x7B, 0xAF, 0x02, 0x4F, 0xB7, 0xA3}};
// {7A31C0E2-54B8-4F0D-9C61-2E8D4B7F1A05}: one stream configuration of a writer's profile.
inline constexpr _VGUID kIID_IVWriterStream = {
    0x7A31C0E2, 0x54B8, 0x4F0D, {0x9C, 0x61, 0x2E, 0x8D, 0x4B, 0x7F, 0x1A, 0x05}};
// {C4E90B17-6D23-4A8E-B5F0-93A1E27C6D48}: a writer's format profile.
inline constexpr _VGUID kIID_IVWriterProfile = {
    0xC4E90B17, 0x6D23, 0x4A8E, {0xB5, 0xF0, 0x93, 0xA1, 0xE2, 0x7C, 0x6D, 0x48}};
// {0E5D8A64-B19F-4C37-8A2E-71F6C3D95B20}: a writer's metadata object.
inline constexpr _VGUID kIID_IVWriterMetadata = {
    0x0E5D8A64, 0xB19F, 0x4C37, {0x8A, 0x2E, 0x71, 0xF6, 0xC3, 0xD9, 0x5B, 0x20}};

// Slots 17 and 18 after those of every property: the text (by the two-call rule of
// CopyTextTwoCall) and its replacement (null clears it). Data type kVDataText.
class IVTextProperty : public IVProperty {
public:
    virtual VResult GetText(char16_t* buffer, uint32_t* length) = 0;
    virtual VResult SetText(const char16_t* text) = 0;

protected:
    ~IVTextProperty() = default;
};
// The data type a text property reports.
inline constexpr uint32_t kVDataText = 16;

// A stream configuration: its medium (slot 3), the codec object that feeds it (slot 7, a new
// reference; kVErrNotFound when the writer has none for it) and its own settings (slot 11, a new
// reference; for the video stream of a "Windows Media" profile the frame width under key 1 and
// height under key 2, 32-bit integer properties, when the preset gives them).
class IVWriterStream : public IVUnknown {
public:
    virtual VResult GetMediaType(uint32_t* mediaType) = 0;
    virtual VResult Reserved4(void*) = 0;
    virtual VResult Reserved5(void*) = 0;
    virtual VResult Reserved6(void*) = 0;
    virtual VResult GetCodec(IVCodecInfo** codec) = 0;
    virtual VResult Reserved8(void*) = 0;
    virtual VResult Reserved9(void*) = 0;
    virtual VResult Reserved10(void*) = 0;
    virtual VResult GetProperties(IVPropertyCollection** properties) = 0;

protected:
    ~IVWriterStream() = default;
};

// The writer's format profile: its name (slot 3), its streams by index (slot 9: video first when
// the writer has video, then audio), their number (slot 10) and the stream of one medium (slot 13).
// Streams are handed out with a new reference; kVErrNotFound for an index or medium it lacks.
class IVWriterProfile : public IVUnknown {
public:
    virtual VResult GetName(char16_t* buffer, uint32_t* length) = 0;
    virtual VResult Reserved4(void*) = 0;
    virtual VResult Reserved5(void*) = 0;
    virtual VResult Reserved6(void*) = 0;
    virtual VResult Reserved7(void*) = 0;
    virtual VResult Reserved8(void*) = 0;
    virtual VResult GetStream(uint32_t index, IVWriterStream** stream) = 0;
    virtual VResult GetStreamCount(uint32_t* count) = 0;
    virtual VResult Reserved11(void*) = 0;
    virtual VResult Reserved12(void*) = 0;
    virtual VResult GetStreamOfMedia(uint32_t mediaType, IVWriterStream** stream) = 0;

protected:
    ~IVWriterProfile() = default;
};

// The output's descriptive data. Slot 3 stores a named item (name and value wide texts; index
// and type are kept as given; length counts the value's characters with its terminator, at most
// 0x10000; a name already stored is replaced); slots 4 to 6 read the items back (the texts by the
// two-call rule); slot 12 gives the metadata's properties with a new reference: text properties
// under keys 1041 (title) and 1011 (author). The writers of this framework store these in no file.
class IVWriterMetadata : public IVUnknown {
public:
    virtual VResult SetItem(const char16_t* name, uint32_t index, uint32_t type, const char16_t* value,
                            uint32_t length) = 0;
    virtual VResult GetItemCount(uint32_t* count) = 0;
    virtual VResult GetItemName(uint32_t item, char16_t* buffer, uint32_t* length) = 0;
    virtual VResult GetItemValue(uint32_t item, char16_t* buffer, uint32_t* length, uint32_t* type) = 0;
    virtual VResult Reserved7(void*) = 0;
    virtual VResult Reserved8(void*) = 0;
    virtual VResult Reserved9(void*) = 0;
    virtual VResult Reserved10(void*) = 0;
    virtual VResult Reserved11(void*) = 0;
    virtual VResult GetProperties(IVPropertyCollection** properties) = 0;

protected:
    ~IVWriterMetadata() = default;
};

// Keys of the metadata's text properties.
inline constexpr uint32_t kMetadataTitle = 1041;
inline constexpr uint32_t kMetadataAuthor = 1011;

// What a preset's "Writer" component says of the profile: its name (key "profile", text) and, for
// its video stream, the frame size (keys "width" and "height", 32-bit integers).
struct WriterProfileInfo {
    std::u16string name;
    std::optional<uint32_t> width;
    std::optional<uint32_t> height;
};

// A new profile (one reference for the caller) over the writer's codecs (either may be null; each
// stream holds a reference to its codec).
IVWriterProfile* MakeWriterProfile(const WriterProfileInfo& info, IVCodecInfo* video, IVCodecInfo* audio);
// A new, empty metadata object (one reference for the caller).
IVWriterMetadata* MakeWriterMetadata();

} // namespace Tondrel
