// The codec object's side of the framework contract: the codec interface that a codec iterator's
// create-codec slot makes, its extras tear-off, the video input properties it hands out, and the
// framework's writer that holds the codec objects of one output.
#pragma once

#include <cstdint>

#include "outside/encoder-framework/Services.h"

namespace Tondrel {

// The framework's 24-byte time code: form 3 holds a frame number in values[0], form 1 a 64-bit
// count of 100-nanosecond units in values[0] (low) and values[1] (high); form 0 milliseconds in
// values[0], form 2 hours, minutes, seconds and milliseconds.
struct TonvelTimeCode {
    uint32_t form = 0;
    uint32_t spare = 0;
    uint32_t values[4] = {};
};
static_assert(sizeof(TonvelTimeCode) == 24);

inline constexpr uint32_t kMediaAudio = 0;
inline constexpr uint32_t kMediaVideo = 1;

// {D689F0B4-5AB3-48A8-AC75-3A27F8185F0C}
inline constexpr _VGUID kIID_IVCodecInfo = {
    0xD689F0B4, 0x5AB3, 0x48A8, {0xAC, 0x75, 0x3A, 0x27, 0xF8, 0x18, 0x5F, 0x0C}};
// {B6221CA4-FAFD-427D-9638-B17A232460C2}
inline constexpr _VGUID kIID_IVCodecExtras = {
    0xB6221CA4, 0xFAFD, 0x427D, {0x96, 0x38, 0xB1, 0x7A, 0x23, 0x24, 0x60, 0xC2}};
// {2CA11B19-5553-4486-9CE7-90D3CEEFD2E3}
inline constexpr _VGUID kIID_IVInputProps = {
    0x2CA11B19, 0x5553, 0x4486, {0x9C, 0xE7, 0x90, 0xD3, 0xCE, 0xEF, 0xD2, 0xE3}};
// {4E1F6A83-92C7-4B5D-8D20-6C3A71E5B9F4}: the framework's writer.
inline constexpr _VGUID kIID_IVWriter = {
    0x4E1F6A83, 0x92C7, 0x4B5D, {0x8D, 0x20, 0x6C, 0x3A, 0x71, 0xE5, 0xB9, 0xF4}};

// Colour-space codes of the input properties and the codec's capability answers.
inline constexpr uint32_t kColourBgr24 = 32;   // packed 24-bit BGR
inline constexpr uint32_t kColourBgra32 = 128; // packed 32-bit BGRA
inline constexpr uint32_t kColourI420 = 2048;  // planar YUV 4:2:0
inline constexpr uint32_t kColourYv12 = 8192;  // planar YUV 4:2:0, V before U

// The codec's own capability codes (slot 26).
inline constexpr uint32_t kCodecCapsInputs = 0x400;       // 4 bytes: the number of inputs
inline constexpr uint32_t kCodecCapsColourSpaces = 0x800; // 4 bytes: colour-space bits; preferred one
inline constexpr uint32_t kCodecCapsFrameRate = 0x1000;   // 8 bytes: lowest, highest float; preferred
inline constexpr uint32_t kCodecCapsFrameSize = 0x2000;   // 12 bytes: 1, width, height

// The input properties a codec hands out for one of its inputs (codec slot 11). Setters answer 0
// or refuse a value (kVErrNotFound, the previous value stays); getters refuse null pointers with
// kVErrNullPointer; operations of a media type the object does not serve answer kVNotSupported.
// Frame size is width first; the frame rate is in frames per second.
class IVInputProps : public IVUnknown {
public:
    virtual VResult GetMediaType(uint32_t* type) = 0;
    virtual VResult SetVideoFrameSize(uint32_t width, uint32_t height) = 0;
    virtual VResult GetVideoFrameSize(uint32_t* width, uint32_t* height) = 0;
    virtual VResult SetColorSpace(uint32_t code) = 0;
    virtual VResult GetColorSpace(uint32_t* code) = 0;
    virtual VResult SetVideoFrameRate(float rate) = 0;
    virtual VResult GetVideoFrameRate(float* rate) = 0;
    virtual VResult SetVideoInputType(uint32_t type) = 0;
    virtual VResult GetVideoInputType(uint32_t* type) = 0;
    virtual VResult SetVideoDuration(TonvelTimeCode duration) = 0;
    virtual VResult GetVideoDuration(TonvelTimeCode* duration) = 0;
    virtual VResult SetVideoTopFieldFirst(uint8_t topFirst) = 0;
    virtual VResult GetVideoTopFieldFirst(uint8_t* topFirst) = 0;
    virtual VResult SetAudioFrequency(uint32_t hertz) = 0;
    virtual VResult GetAudioFrequency(uint32_t* hertz) = 0;
    virtual VResult SetAudioSampleSize(uint32_t bits) = 0;
    virtual VResult GetAudioSampleSize(uint32_t* bits) = 0;
    virtual VResult SetNumAudioChannels(uint32_t channels) = 0;
    virtual VResult GetNumAudioChannels(uint32_t* channels) = 0;
    virtual VResult SetAudioChannel(uint32_t mask) = 0;
    virtual VResult GetAudioChannel(uint32_t* mask) = 0;
    virtual VResult SetAudioChunkSize(uint32_t frames) = 0;
    virtual VResult GetAudioChunkSize(uint32_t* frames) = 0;
    virtual VResult SetAudioInterleaving(uint32_t interleaved) = 0;
    virtual VResult GetAudioInterleaving(uint32_t* interleaved) = 0;
    virtual VResult SetAudioDuration(TonvelTimeCode duration) = 0;
    virtual VResult GetAudioDuration(TonvelTimeCode* duration) = 0;
    virtual VResult ReservedAudio30(void* argument) = 0;
    virtual VResult ReservedAudio31(void* argument) = 0;
    virtual VResult GetExtraValue(uint32_t* value) = 0;
    virtual void Destroy(uint32_t flags) = 0;
    virtual VResult SetExtraValue(uint32_t value) = 0;

protected:
    ~IVInputProps() = default;
};

// A codec object, in slot order after the three of IVUnknown. Text getters take (buffer or null,
// length): the length with the terminator is stored, the text copied only into a buffer. Paths
// are wide Windows paths. Release at zero destroys the object (slot 27). The framework calls
// slot 28 once right after the iterator made the object (the iterator does so, not the caller).
class IVCodecInfo : public IVUnknown {
public:
    virtual VResult GetFormatCount(uint32_t* count) = 0;
    virtual VResult GetFormatName(uint32_t index, char16_t* buffer, uint32_t* length) = 0;
    virtual VResult SelectFormat(int32_t index) = 0;
    virtual VResult GetName(char16_t* buffer, uint32_t* length) = 0;
    virtual VResult GetDescription(char16_t* buffer, uint32_t* length) = 0;
    // The codec's four-character tag as a 32-bit value ('MCVd' is 0x4D435664).
    virtual VResult GetFourCC(uint32_t* tag) = 0;
    virtual VResult ConfigureDialog(void* window) = 0;
    virtual VResult GetInputCount(uint32_t mediaType, uint32_t index, uint32_t* count) = 0;
    // One new reference for the caller.
    virtual VResult GetInputProps(uint32_t mediaType, uint32_t index, IVInputProps** props) = 0;
    virtual VResult GetSettingsRoot(IVUnknown** root) = 0;
    // Pass numbers start at 1; every pass writes the output file anew.
    virtual VResult BeginPass(uint32_t pass) = 0;
    virtual VResult EndPass(void* spare) = 0;
    // One frame (video) or one chunk (audio): data[0] points at the first byte handed over,
    // sizes[0] is its size in bytes (video codecs need not read it), pitch[0] the signed step
    // from one row (or sample frame) to the next; bit 0 of flags marks a chapter point.
    virtual VResult WriteSample(uint32_t mediaType, uint32_t stream, const void* const* data,
                                const uint32_t* sizes, const int32_t* pitch, uint32_t flags,
                                TonvelTimeCode time) = 0;
    virtual VResult Reserved16(void*, void*, void*, void*, void*) = 0;
    virtual VResult Reserved17() = 0;
    virtual VResult Reserved18(void*) = 0;
    virtual VResult Reserved19(void*, void*) = 0;
    virtual VResult Reserved20(void*, void*) = 0;
    virtual VResult SetOutputPath(const char16_t* path) = 0;
    // The file the codec writes (or wrote); up to 260 characters with the terminator.
    virtual VResult GetOutputPath(char16_t* buffer, uint32_t* length) = 0;
    // The codec's own marker list (the framework adds the timeline's markers to it) and preview
    // frame-format object, each with a new reference for the caller.
    virtual VResult GetMarkerList(IVUnknown** markers) = 0;
    virtual VResult GetFrameFormat(IVUnknown** format) = 0;
    virtual VResult LoadPreset(IVUnknown* reader) = 0;
    // (code of the table above, spare, output or null, output size in bytes, preferred value or
    // null, its size or null): the size is always stored, the output only into a buffer;
    // kVCapabilityUnknown for a code the codec does not know (the size is then untouched).
    virtual VResult GetInputCaps(uint32_t code, void* spare, void* buffer, uint32_t* size, void* preferred,
                                 uint32_t* preferredSize) = 0;
    virtual void Destroy(uint32_t flags) = 0;
    virtual VResult Initialise() = 0;
    virtual VResult SetIndexPath(const char16_t* path) = 0;
    virtual VResult GetIndexPath(char16_t* buffer, uint32_t* length) = 0;
    virtual VResult SetAlternateOutputPath(const char16_t* path) = 0;
    virtual VResult GetAlternateOutputPath(char16_t* buffer, uint32_t* length) = 0;
    virtual VResult GetDvdCompliance(uint8_t* compliant) = 0;
    virtual VResult SetReencodeRange(TonvelTimeCode first, TonvelTimeCode second, void* spare,
                                     uint8_t option) = 0;
    virtual VResult ClearReencodeRange() = 0;
    virtual VResult AddUserData(const void* buffer, uint32_t size, uint32_t flags) = 0;
    virtual VResult RemoveUserData(uint32_t index) = 0;
    virtual VResult GetUserDataCount(uint32_t* count) = 0;
    virtual VResult GetUserData(uint32_t index, void* buffer, uint32_t* size, uint32_t* flags) = 0;
    virtual VResult GetSettingsFileExtension(char16_t* buffer, uint32_t* length) = 0;
    virtual VResult LoadSettingsFile(const char16_t* path) = 0;

protected:
    ~IVCodecInfo() = default;
};

// The codec's extras tear-off: slots 3 to 9 and 11 to 16 forward to codec slots 29 to 35 and 36
// to 41; slot 10 answers the framework's queries by kind (output into a buffer of *size bytes).
class IVCodecExtras : public IVUnknown {
public:
    virtual VResult SetIndexPath(const char16_t* path) = 0;
    virtual VResult GetIndexPath(char16_t* buffer, uint32_t* length) = 0;
    virtual VResult SetAlternateOutputPath(const char16_t* path) = 0;
    virtual VResult GetAlternateOutputPath(char16_t* buffer, uint32_t* length) = 0;
    virtual VResult GetDvdCompliance(uint8_t* compliant) = 0;
    virtual VResult SetReencodeRange(TonvelTimeCode first, TonvelTimeCode second, void* spare,
                                     uint8_t option) = 0;
    virtual VResult ClearReencodeRange() = 0;
    virtual VResult Query(uint32_t kind, void* spare, void* buffer, uint32_t* size) = 0;
    virtual VResult AddUserData(const void* buffer, uint32_t size, uint32_t flags) = 0;
    virtual VResult RemoveUserData(uint32_t index) = 0;
    virtual VResult GetUserDataCount(uint32_t* count) = 0;
    virtual VResult GetUserData(uint32_t index, void* buffer, uint32_t* size, uint32_t* flags) = 0;
    virtual VResult GetSettingsFileExtension(char16_t* buffer, uint32_t* length) = 0;
    virtual VResult LoadSettingsFile(const char16_t* path) = 0;
    virtual void Destroy(uint32_t flags) = 0;

protected:
    ~IVCodecExtras() = default;
};

// The framework's writer of one output: the codec objects it takes streams from, the writer mode
// (7: the codecs' own files are the output) and the output's file extension. Slots 7 to 12 answer
// kVNotSupported; slots 13 and 14 give the writer's metadata object (IVWriterMetadata) and its
// format profile (IVWriterProfile) with a new reference, the same objects for the writer's life
// (WriterObjects.h).
class IVWriter : public IVUnknown {
public:
    // The codec object of a media type, with a new reference; kVErrNotFound when it has none.
    virtual VResult GetCodec(uint32_t mediaType, IVCodecInfo** codec) = 0;
    virtual VResult GetMode(int32_t* mode) = 0;
    // The output file (wide Windows path), by the two-call rule.
    virtual VResult GetOutputPath(char16_t* buffer, uint32_t* length) = 0;
    // The output's extension without its dot, by the two-call rule.
    virtual VResult GetFileExtension(uint32_t spare, char16_t* buffer, uint32_t* length) = 0;
    virtual VResult Reserved7(void*) = 0;
    virtual VResult Reserved8(void*) = 0;
    virtual VResult Reserved9(void*) = 0;
    virtual VResult Reserved10(void*) = 0;
    virtual VResult Reserved11(void*) = 0;
    virtual VResult Reserved12(void*) = 0;
    virtual VResult GetMetadata(IVUnknown** metadata) = 0;
    virtual VResult GetProfile(IVUnknown** profile) = 0;

protected:
    ~IVWriter() = default;
};

} // namespace Tondrel
