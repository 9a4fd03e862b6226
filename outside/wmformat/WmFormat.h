// The Windows Media Format stand-in: synchronous readers of ASF files (WMV, WMA) over libavformat's ASF
// demuxer and libavcodec, which deliver a stream's samples compressed as stored or uncompressed (video as
// bottom-up 32- or 24-bit RGB through libswscale, audio as PCM through libswresample), the profile's
// streams with their bit rates, the outputs' media types and settings, header attributes, and the
// pixel-aspect extension of samples.
#pragma once

#include "outside/com/Com.h"

#include <cstdint>

namespace wmformat {

using com::GUID;
using com::HRESULT;
using com::IUnknown;

// Results beyond the COM stand-in's.
inline constexpr HRESULT kNsENoMoreSamples = HRESULT(0xC00D0BCF);
inline constexpr HRESULT kNsEInvalidRequest = HRESULT(0xC00D002B);
inline constexpr HRESULT kNsEInvalidInputFormat = HRESULT(0xC00D0BB8);
inline constexpr HRESULT kNsEInvalidOutputFormat = HRESULT(0xC00D0B69);
inline constexpr HRESULT kNsEUnsupportedProperty = HRESULT(0xC00D1247);
inline constexpr HRESULT kNsENotConfigured = HRESULT(0xC00D0029);
inline constexpr HRESULT kAsfENotFound = HRESULT(0xC00D07F0);
inline constexpr HRESULT kAsfEBufferTooSmall = HRESULT(0xC00D07D1);

// clang-format off
inline constexpr GUID kMediaTypeVideo      {0x73646976, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline constexpr GUID kMediaTypeAudio      {0x73647561, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline constexpr GUID kMediaSubtypeRgb32   {0xE436EB7E, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID kMediaSubtypeRgb24   {0xE436EB7D, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID kMediaSubtypePcm     {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline constexpr GUID kFormatVideoInfo     {0x05589F80, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
inline constexpr GUID kFormatWaveFormatEx  {0x05589F81, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
inline constexpr GUID kSampleExtensionPixelAspectRatio
                                           {0x1B1EE554, 0xF9EA, 0x4BC8, {0x82, 0x1A, 0x37, 0x6B, 0x74, 0xE4, 0xC4, 0xB8}};
inline constexpr GUID kIidIWMSyncReader    {0x9397F121, 0x7705, 0x4DC9, {0xB0, 0x49, 0x98, 0xB6, 0x98, 0x18, 0x84, 0x14}};
inline constexpr GUID kIidIWMProfile       {0x96406BDB, 0x2B2B, 0x11D3, {0xB3, 0x6B, 0x00, 0xC0, 0x4F, 0x61, 0x08, 0xFF}};
inline constexpr GUID kIidIWMStreamConfig  {0x96406BDC, 0x2B2B, 0x11D3, {0xB3, 0x6B, 0x00, 0xC0, 0x4F, 0x61, 0x08, 0xFF}};
inline constexpr GUID kIidIWMMediaProps    {0x96406BCE, 0x2B2B, 0x11D3, {0xB3, 0x6B, 0x00, 0xC0, 0x4F, 0x61, 0x08, 0xFF}};
inline constexpr GUID kIidIWMOutputMediaProps
                                           {0x96406BD7, 0x2B2B, 0x11D3, {0xB3, 0x6B, 0x00, 0xC0, 0x4F, 0x61, 0x08, 0xFF}};
inline constexpr GUID kIidIWMHeaderInfo    {0x96406BDA, 0x2B2B, 0x11D3, {0xB3, 0x6B, 0x00, 0xC0, 0x4F, 0x61, 0x08, 0xFF}};
inline constexpr GUID kIidINSSBuffer       {0xE1CD3524, 0x03D7, 0x11D2, {0x9E, 0xED, 0x00, 0x60, 0x97, 0xD2, 0xD7, 0xCF}};
inline constexpr GUID kIidINSSBuffer3      {0xC87CEAAF, 0x75BE, 0x4BC4, {0x84, 0xEB, 0xAC, 0x27, 0x98, 0x50, 0x76, 0x72}};
// clang-format on

// Attribute and setting types.
enum WMT_ATTR_DATATYPE : int32_t {
    WMT_TYPE_DWORD = 0,
    WMT_TYPE_STRING = 1,
    WMT_TYPE_BINARY = 2,
    WMT_TYPE_BOOL = 3,
    WMT_TYPE_QWORD = 4,
    WMT_TYPE_WORD = 5,
    WMT_TYPE_GUID = 6,
};

// A media type; the format block is bytes (a video info header or a wave format, WaveFormat.h), laid
// out right after the record when a call fills a caller's memory.
struct WM_MEDIA_TYPE {
    GUID majortype;
    GUID subtype;
    int32_t bFixedSizeSamples = 0;
    int32_t bTemporalCompression = 0;
    uint32_t lSampleSize = 0;
    GUID formattype;
    IUnknown* pUnk = nullptr;
    uint32_t cbFormat = 0;
    uint8_t* pbFormat = nullptr;
};

// The video info header of a kFormatVideoInfo block: source and target rectangles, bit rates, average time
// per frame (100-ns units), then the 40-byte bitmap header; little-endian.
inline constexpr uint32_t kVideoInfoBytes = 88;
inline constexpr uint32_t kVideoInfoAvgTimePerFrame = 40;
inline constexpr uint32_t kVideoInfoBitmapHeader = 48;

struct INSSBuffer : IUnknown {
    virtual HRESULT GetLength(uint32_t* length) = 0;
    virtual HRESULT SetLength(uint32_t length) = 0;
    virtual HRESULT GetMaxLength(uint32_t* length) = 0;
    virtual HRESULT GetBuffer(uint8_t** buffer) = 0;
    virtual HRESULT GetBufferAndLength(uint8_t** buffer, uint32_t* length) = 0;

protected:
    ~INSSBuffer() = default;
};

// Sample properties: kSampleExtensionPixelAspectRatio gives two bytes, x then y (only where the stream
// names its pixel aspect); *size holds the room on entry and the property's size on return.
struct INSSBuffer3 : INSSBuffer {
    virtual HRESULT GetProperty(const GUID& id, void* value, uint32_t* size) = 0;

protected:
    ~INSSBuffer3() = default;
};

struct IWMMediaProps : IUnknown {
    virtual HRESULT GetType(GUID* type) = 0;
    // With type null (or *size too small) *size receives the bytes the type and its format block need.
    virtual HRESULT GetMediaType(WM_MEDIA_TYPE* type, uint32_t* size) = 0;
    virtual HRESULT SetMediaType(const WM_MEDIA_TYPE* type) = 0;

protected:
    ~IWMMediaProps() = default;
};

struct IWMOutputMediaProps : IWMMediaProps {
protected:
    ~IWMOutputMediaProps() = default;
};

// A stream of the profile; it also answers IWMMediaProps with the stream's stored type (video: a video info
// block whose bitmap header names the compression; audio: the stored wave format).
struct IWMStreamConfig : IUnknown {
    virtual HRESULT GetStreamType(GUID* type) = 0;
    virtual HRESULT GetStreamNumber(uint16_t* number) = 0;
    // Bits per second: the stream's own, or measured over its stored samples when the file names none.
    virtual HRESULT GetBitrate(uint32_t* bitrate) = 0;

protected:
    ~IWMStreamConfig() = default;
};

struct IWMProfile : IUnknown {
    virtual HRESULT GetStreamCount(uint32_t* count) = 0;
    virtual HRESULT GetStream(uint32_t index, IWMStreamConfig** config) = 0;

protected:
    ~IWMProfile() = default;
};

// "Duration" (stream 0, a QWORD of 100-ns units), "AspectRatioX" and "AspectRatioY" (a stream's DWORDs,
// only where the stream names its pixel aspect); kAsfENotFound for others. With value null, or *length too
// small (kAsfEBufferTooSmall), *length receives the size.
struct IWMHeaderInfo : IUnknown {
    virtual HRESULT GetAttributeByName(uint16_t* stream, const char16_t* name, WMT_ATTR_DATATYPE* type,
                                       uint8_t* value, uint16_t* length) = 0;

protected:
    ~IWMHeaderInfo() = default;
};

// A synchronous reader; also answers IWMProfile and IWMHeaderInfo. Stream numbers are the file's (from 1);
// outputs are numbered from 0 in stream order, one per stream. One thread at a time.
struct IWMSyncReader : IUnknown {
    // A Windows path (drive letters as the kernel stand-in maps them); kNsEInvalidInputFormat for a file
    // that is no ASF file, a file error otherwise.
    virtual HRESULT Open(const char16_t* file) = 0;
    virtual HRESULT Close() = 0;
    // Reads from start (100-ns units) on; the first sample of each stream afterwards is the one that
    // shows at start (stored samples: from the key frame before it). duration 0: to the end.
    virtual HRESULT SetRange(uint64_t start, int64_t duration) = 0;
    // The next sample of the stream (kNsENoMoreSamples at the end); time and duration in 100-ns units.
    // Samples of other streams are passed over.
    virtual HRESULT GetNextSample(uint16_t stream, INSSBuffer** sample, uint64_t* time, uint64_t* duration,
                                  uint32_t* flags, uint32_t* output, uint16_t* streamNumber) = 0;
    // Stored (compressed) samples instead of decoded ones.
    virtual HRESULT SetReadStreamSamples(uint16_t stream, int32_t compressed) = 0;
    virtual HRESULT GetOutputCount(uint32_t* count) = 0;
    virtual HRESULT GetOutputNumberForStream(uint16_t stream, uint32_t* output) = 0;
    // The output's current media type; SetOutputProps applies another (video: RGB32 or RGB24 of any size;
    // audio: PCM, plain or extensible, of 8 or 16 bits), kNsEInvalidOutputFormat for one it cannot give.
    virtual HRESULT GetOutputProps(uint32_t output, IWMOutputMediaProps** props) = 0;
    virtual HRESULT SetOutputProps(uint32_t output, IWMOutputMediaProps* props) = 0;
    // The formats the output offers, best first (audio of more than two channels: the stream's own
    // channels, extensible with its channel mask, only with "EnableDiscreteOutput" set; else stereo).
    virtual HRESULT GetOutputFormatCount(uint32_t output, uint32_t* count) = 0;
    virtual HRESULT GetOutputFormat(uint32_t output, uint32_t format, IWMOutputMediaProps** props) = 0;
    // Output settings: "EnableDiscreteOutput" (BOOL) and "SpeakerConfig" (DWORD) are kept; others refused.
    virtual HRESULT SetOutputSetting(uint32_t output, const char16_t* name, WMT_ATTR_DATATYPE type,
                                     const uint8_t* value, uint16_t length) = 0;

protected:
    ~IWMSyncReader() = default;
};

// A new reader (one reference for the caller); reserved must be null.
HRESULT WMCreateSyncReader(IUnknown* reserved, uint32_t rights, IWMSyncReader** reader);
// Makes the next reader creations fail with kEOutOfMemory (0 ends it), for tests.
void FailNextReaderCreationsForTesting(int32_t count);
// Readers alive, for tests of their release.
int32_t LiveReadersForTesting();
// Samples handed out by GetNextSample over the process, for tests of what a caller decodes.
int64_t SamplesDeliveredForTesting();
// Ranges set (SetRange calls) over the process, for tests of how often a caller seeks.
int64_t RangesSetForTesting();

} // namespace wmformat
