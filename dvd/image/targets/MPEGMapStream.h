// A stream filter that lets an MPEG map builder see every byte read or written through it, so that a
// media file's map is made in the same pass as its copy.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dvd/platform/base/streams/CountedPtr.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/schemas/stream/SessionFileEditor.h"

class MPEGMapBuilder;

// What a map stream is made from, beside its inner stream.
struct MPEGMapStreamSetup {
    // The session file the map's stream files go into (must be bound).
    Stream::SessionFileEditor session;
    // The media files the map describes and the byte length of each, in the same order; the map
    // records each as one part from byte 0 with its length.
    std::vector<std::string> fileNames;
    std::vector<uint64_t> lengths;
    // The date-clock value recorded as the files' date; 0 takes the first file's modification date.
    int32_t dateStamp = 0;
    // Both must be 0: no other value is implemented.
    int32_t optionA = 0;
    int32_t optionB = 0;
    // Bytes per unit of the passing data (callers pass 2048).
    int32_t unitSize = 2048;
};

// Reads and writes pass through to the inner stream unchanged; what they carried is offered to the
// builder. The positioned and copying transfers (ReadAt, SkipRead, CopyTo, WriteAt, CopyFrom) answer
// -19010 ("Unimplemented") and leave the inner stream alone, since the builder must see the bytes in
// order. A writer that fills the inner stream's memory directly (GetWriteSpan, then SkipWrite) is
// followed too. The stream operations never throw: a failure of the builder on bad stream data is
// answered with its code (or -1). When the filter is destroyed the builder finishes and writes the
// map; a failure there is swallowed. One thread at a time.
class MPEG_map_rt_stream : public filter_rt_stream {
public:
    // Holds the source for the filter's lifetime; its stream is the inner stream. A session that is
    // not bound throws KV_X 'KVer' 1; option A or B not 0 throws 'DVer' -19010 "Unimplemented".
    MPEG_map_rt_stream(CountedPtr<rt_stream> source, const MPEGMapStreamSetup& setup);
    // The same over a stream that is not held (null: every transfer answers -1).
    MPEG_map_rt_stream(rt_stream* inner, const MPEGMapStreamSetup& setup);
    ~MPEG_map_rt_stream() override;

    // Replaces the lengths handed to the map at the end.
    void SetPieces(const std::vector<uint64_t>& lengths);

    int32_t ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) override;
    int32_t SkipRead(int64_t n) override;
    int32_t Read(void* buf, uint32_t n, uint32_t* got) override;
    int32_t CopyTo(rt_stream* dst, uint32_t n, uint32_t* copied) override;
    int32_t WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) override;
    // When GetWriteSpan gave an address, the n bytes there are offered first; then forwarded.
    int32_t SkipWrite(int64_t n) override;
    int32_t Write(const void* buf, uint32_t n, uint32_t* written) override;
    int32_t CopyFrom(rt_stream* src, uint32_t n, uint32_t* copied) override;
    // Forwarded; the address given is kept for the next SkipWrite.
    int32_t GetWriteSpan(uint32_t* n, void** p) override;

    MPEGMapBuilder& GetBuilder() const noexcept { return *builder_; }

private:
    void Setup(const MPEGMapStreamSetup& setup);
    // Offers n bytes to the builder; 0, or the code of the builder's failure.
    int32_t Offer(const void* data, uint64_t n);

    CountedPtr<rt_stream> source_;
    std::unique_ptr<MPEGMapBuilder> builder_;
    std::vector<std::string> fileNames_;
    std::vector<uint64_t> lengths_;
    int32_t dateStamp_ = 0;
    int32_t unitSize_ = 2048;
    void* peekBase_ = nullptr; // the span GetWriteSpan granted, until the next SkipWrite
    uint32_t peekBytes_ = 0;
};
