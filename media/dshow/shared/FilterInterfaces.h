// The private interfaces of the filter libraries, as their owners call them: each answers
// QueryInterface, AddRef and Release through the filter's controlling unknown and adds its own
// operations after them. Class and interface identifiers of the filters.
#pragma once

#include "outside/dshow/FilterBase.h"
#include "outside/dshow/Graph.h"
#include "outside/gdi/Gdi.h"

#include <cstdint>

namespace media::dshow {

using com::GUID;
using com::HRESULT;

// clang-format off
inline constexpr GUID kClsidGenericRender     {0x0D756DB8, 0xE9F2, 0x4FB3, {0xBC, 0x4D, 0xDD, 0x0C, 0x55, 0x13, 0xC0, 0x2D}};
inline constexpr GUID kIidISetRenderFormat    {0x24D755E2, 0x808F, 0x472D, {0x84, 0x05, 0x56, 0xE7, 0xA0, 0x04, 0x6F, 0xC1}};
inline constexpr GUID kClsidGenericSource     {0x57671674, 0xF46B, 0x41FC, {0xA7, 0xA5, 0x73, 0xF9, 0x5F, 0x94, 0x31, 0x6F}};
inline constexpr GUID kIidISetSourceFormat    {0xAF54F0EB, 0x51E7, 0x46E6, {0xBC, 0xDE, 0x32, 0x3C, 0xBA, 0xA8, 0x7A, 0x95}};
inline constexpr GUID kClsidAvSource          {0xA71107E1, 0xECF1, 0x4326, {0xAA, 0x11, 0x85, 0xDA, 0x18, 0x78, 0xEE, 0xEE}};
inline constexpr GUID kIidIAvSource           {0xD4984171, 0xBE8C, 0x4F49, {0x88, 0x07, 0xAF, 0xC7, 0x98, 0x63, 0x13, 0x65}};
inline constexpr GUID kClsidJovrin            {0xA974F4C0, 0xE2AA, 0x47FF, {0xAE, 0x70, 0x1E, 0x72, 0x1F, 0x53, 0x4B, 0xFB}};
inline constexpr GUID kIidIJovrinControl      {0x5D8E42BA, 0xDE4D, 0x4722, {0xA7, 0xD4, 0x8B, 0x26, 0x83, 0x23, 0x9B, 0x78}};
inline constexpr GUID kClsidDvPlayTee         {0x2993E5DD, 0x6A61, 0x4776, {0xB0, 0xFC, 0xAF, 0xC4, 0xBE, 0x15, 0x2D, 0x7C}};
// clang-format on

// Called with each frame's bytes, their length, the connected type's bitmap header and the user datum;
// the answer is not read.
using RenderFrameCallback = int32_t (*)(const uint8_t* frame, int32_t length,
                                        const gdi::BitmapInfoHeader* header, void* user);

struct ISetRenderFormat : com::IUnknown {
    // count 40-byte bitmap headers and count subtype identifiers, copied; a count of 0 keeps the list.
    virtual HRESULT SetFormats(const gdi::BitmapInfoHeader* headers, const ::dshow::Guid* subtypes,
                               int32_t count) = 0;
    virtual HRESULT SetCallback(RenderFrameCallback callback, void* user) = 0;

protected:
    ~ISetRenderFormat() = default;
};

// Fills the buffer: *length holds its size on entry and the bytes written on return. 0 delivers the
// sample; any other answer ends the stream.
using SourceFrameCallback = int32_t (*)(uint8_t* buffer, int32_t* length, void* user);

struct ISetSourceFormat : com::IUnknown {
    virtual HRESULT SetFormats(const gdi::BitmapInfoHeader* headers, const ::dshow::Guid* subtypes,
                               int32_t count) = 0;
    virtual HRESULT SetCallback(SourceFrameCallback callback, void* user) = 0;

protected:
    ~ISetSourceFormat() = default;
};

// The producer an AvSource filter pulls samples from, on its streaming thread (no IUnknown).
struct IAvSourceDataReader {
    // When the streaming thread starts: 0 to proceed, anything else fails the start.
    virtual int32_t Start() = 0;
    // When it ends: 0; anything else keeps the reader attached.
    virtual int32_t Stop() = 0;
    // 0 or 2: filled (bytes and actual length set); 1: nothing yet; 0x80040209: no more samples;
    // anything else: an error that ends the stream.
    virtual int32_t FillSample(::dshow::MediaSample* sample) = 0;
    virtual int32_t Unused() = 0; // never called

protected:
    ~IAvSourceDataReader() = default;
};

struct IAvSource : com::IUnknown {
    // The output's media type (copied, format block included) and the frame size in bytes: 120,000
    // stamps NTSC frame times, any other PAL.
    virtual HRESULT SetFormat(const ::dshow::MediaType* type, int32_t frameSize) = 0;
    // Null detaches the reader.
    virtual HRESULT SetDataReader(IAvSourceDataReader* reader) = 0;
    // The filter's stream time; VFW_E_NO_CLOCK without a clock.
    virtual HRESULT GetPosition(int64_t* position) = 0;

protected:
    ~IAvSource() = default;
};

// The owner's word on each frame that passes the device-control filter: S_OK delivers it, S_FALSE
// drops it. Called on the streaming thread.
using JovrinSampleCallback = HRESULT (*)(void* user, const ::dshow::StreamSample* sample);

struct IJovrinControl : com::IUnknown {
    virtual HRESULT SetCallback(JovrinSampleCallback callback, void* user) = 0;
    // E_FAIL once the start frame was missed.
    virtual HRESULT GetFrameCounts(int32_t* passed, int32_t* dropped) = 0;
    virtual HRESULT Reset() = 0;
    // Reference clock time less the start time, 100-ns units; VFW_E_NO_CLOCK without a clock.
    virtual HRESULT GetStreamTime(int64_t* time) = 0;
    virtual HRESULT SetTimecodeStart(int32_t startFrame, int32_t dropFrame, int32_t frameLimit) = 0;
    // The input connection's allocator (a ::dshow::CMemAllocator of the upstream output, not counted);
    // VFW_E_NO_ALLOCATOR (and null) when the upstream output has none.
    virtual HRESULT GetInputAllocator(void** allocator) = 0;
    virtual HRESULT SetMode(int32_t mode, int32_t window, int32_t inFrame, int32_t outFrame,
                            int16_t dropFrame) = 0;
    // E_FAIL in mode 3.
    virtual HRESULT GetFrameInfo(int32_t* edge, int32_t* still, int32_t* frameA, int32_t* frameB) = 0;

protected:
    ~IJovrinControl() = default;
};

} // namespace media::dshow
