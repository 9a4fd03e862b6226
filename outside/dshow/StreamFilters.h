// The engine maker's byte-stream filters and the recording filters of the video graph stand-in: the
// stream sink with its private interface, the recording source over any file FFmpeg reads and the
// decrypter/detagger that passes a recording's samples on.
#pragma once

#include "outside/dshow/Graph.h"

#include <cstdint>

namespace dshow {

// The engine's byte stream as the maker's stream filters use it; the engine hands them an adapter.
// Called on streaming threads.
class ByteStreamAccess {
public:
    virtual ~ByteStreamAccess() = default;
    // Writes count bytes at the write position; 0, or the stream's negative code.
    virtual int32_t Write(const uint8_t* data, int32_t count) = 0;
    // Reads up to count bytes at pos into buffer, *got set; 0, or the stream's negative code. A
    // stream only written into answers -1.
    virtual int32_t ReadAt(int64_t pos, uint8_t* buffer, int32_t count, int32_t* got) {
        (void)pos;
        (void)buffer;
        (void)count;
        *got = 0;
        return -1;
    }
    // The bytes the stream holds, or -1 when that is not known.
    virtual int64_t Size() { return -1; }
};

// The stream source's private interface: its first method takes the source (here the engine's
// ByteStreamAccess, not owned) and the type of the "Output" pin (null: a byte stream of no
// particular kind). The second is the stand-in's own, for the splitters that read the source.
struct IRTStreamSource : IUnknown {
    virtual HRESULT SetSource(void* source, const MediaType* type) = 0;
    virtual HRESULT GetSource(ByteStreamAccess** source) = 0;

protected:
    ~IRTStreamSource() = default;
};

// The stream sink's private interface: what it writes into, which kind of stream it takes, and the
// time stamps (100-ns units) of the first and last data it received (0 and 0 before any).
struct IRTStreamSink : IUnknown {
    virtual HRESULT SetStream(ByteStreamAccess* stream) = 0;
    virtual HRESULT SetVideo() = 0;
    virtual HRESULT SetAudio() = 0;
    virtual HRESULT GetTimes(int64_t* first, int64_t* last) = 0;

protected:
    ~IRTStreamSink() = default;
};

// clang-format off
inline constexpr GUID kIidIRTStreamSink          {0xA9A9C76F, 0x3338, 0x403C, {0x81, 0x9B, 0x98, 0x9D, 0x8D, 0x9B, 0xAE, 0x70}};
inline constexpr GUID kClsidRTStreamSink         {0x429075DD, 0x2586, 0x4B9B, {0xA7, 0x52, 0xF5, 0xE6, 0x06, 0x6A, 0x96, 0x59}};
inline constexpr GUID kClsidStreamBufferSource   {0xC9F5FE02, 0xF851, 0x4EB5, {0x99, 0xEE, 0xAD, 0x60, 0x2A, 0xF1, 0xE6, 0x19}};
inline constexpr GUID kIidIRTStreamSource         {0x82F01A5F, 0xDCAE, 0x426A, {0xA8, 0x7D, 0x54, 0xB1, 0x7D, 0x10, 0x68, 0x1A}};
inline constexpr GUID kClsidRTStreamSource       {0x5687A7E0, 0x8416, 0x43BA, {0x9D, 0x6B, 0xBD, 0xA2, 0x3C, 0x2A, 0x6A, 0xC0}};
inline constexpr GUID kClsidDecryptTag           {0xC4C4C4F2, 0x0049, 0x4E2B, {0x98, 0xFB, 0x95, 0x37, 0xF6, 0xCE, 0x51, 0x6D}};
// clang-format on

// The recording source's event when reading fails; the first parameter is the negative error.
inline constexpr int32_t kStreamBufferEcReadFailure = 811;

// A recording source whose video is tagged (its type carries the plain video format, not the
// MPEG-2 one), for tests that register it under kClsidStreamBufferSource.
HRESULT CreateTaggedRecordingSource(const GUID& iid, void** object);

// Registers the sink, the recording source and the decrypter/detagger (RegisterSystemClasses does).
void RegisterStreamFilters();

} // namespace dshow
