// The demultiplexing byte source of a stream that lies inside a multiplexed file: the file parts of its
// stream file as one byte stream, a read buffer over them, and a demultiplexer that writes the chosen
// elementary stream into a ring.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/platform/base/streams/CountedPtr.h"
#include "dvd/schemas/stream/StreamFileEditors.h"

class buffered_rt_stream;
class multi_rt_stream;
class ring_rt_stream;
class rt_stream;
class DemuxMPEGStreamParser;

// Size of the read buffer over the source and of the ring of demultiplexed bytes.
inline constexpr int32_t kMapSourceBuffer = 0x20000;

// Owned by one stream object, used by one thread. Errors throw KV_X 'DVer': -19024 for a stream file
// without "SystemStreamParts", the source's own code with the caller's text, -19021 when a buffer cannot
// be made, -20501 when the demultiplexer cannot be made.
class MPEGMapSource {
public:
    MPEGMapSource();
    ~MPEGMapSource();
    MPEGMapSource(const MPEGMapSource&) = delete;
    MPEGMapSource& operator=(const MPEGMapSource&) = delete;

    // Makes the ring of demultiplexed bytes when there is none (-19021 when it cannot be made).
    void EnsureRing();
    // Concatenates the parts (each "File" resolved against `folder` with `resolveFlags`, bytes
    // ["From", "To")); a lone VCD ".DAT" part is read as its sector payload. Makes the buffer and the
    // ring. Replaces a source opened before.
    void Open(Stream::StreamFileEditor& streamFile, const FileSpec& folder, int32_t resolveFlags,
              const char* errorText);
    bool IsOpen() const noexcept { return buffer_.Get() != nullptr; }
    // Drops the source and the buffer; the ring and the demultiplexer stay.
    void CloseSource();
    // Moves the buffer to the source position (when there is a buffer) and empties the ring.
    void Rewind(uint64_t position);
    // Rewind, then a new demultiplexer routes (streamId, substreamId) into the ring.
    void RestartDemux(uint64_t position, uint8_t streamId, uint8_t substreamId);
    // Drops the demultiplexer; the next EnsureDemux makes a new one.
    void DropDemux();
    bool HasDemux() const noexcept { return demux_ != nullptr; }
    // A demultiplexer routing (streamId, substreamId) into the ring, when there is none.
    void EnsureDemux(uint8_t streamId, uint8_t substreamId);
    // Feeds blocks of at least 2048 bytes of the source through the demultiplexer until the ring holds
    // `wanted` bytes (at most 65536) or the source ends. A read error of the source other than its end
    // throws its code.
    void FillRing(uint32_t wanted);
    // Bytes waiting in the ring.
    uint32_t Available() const noexcept;
    // Drops n bytes of the ring (at most what it holds).
    void Skip(uint32_t n);
    // Copies up to n bytes out of the ring; the count read. *error: the ring's error code.
    uint32_t Read(void* buffer, uint32_t n, int32_t* error);

    multi_rt_stream* GetSource() const noexcept { return source_.Get(); }
    rt_stream* GetRingStream() const noexcept { return ringHolder_.Get(); }

private:
    CountedPtr<multi_rt_stream> source_;
    CountedPtr<buffered_rt_stream> buffer_;
    CountedPtr<rt_stream> ringHolder_;
    ring_rt_stream* ring_ = nullptr;                     // the object ringHolder_ holds
    std::vector<std::unique_ptr<rt_stream>> vcdStreams_; // file, offset and sector streams of a ".DAT"
    std::unique_ptr<DemuxMPEGStreamParser> demux_;
};
