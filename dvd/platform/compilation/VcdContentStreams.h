// Content streams of the files of a VCD or SVCD image: generated MPEG tracks and control files.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/platform/base/streams/CountedPtr.h"
#include "dvd/platform/base/streams/rt_stream.h"

class CSVCDFormatter;
class SVCDVolumePlan;
class SVCDTrackSectorWriter;
namespace Image {
class DirEntry;
}

// The content stream of one directory entry of an (S)VCD image, by the name of the folder holding
// it: "MPEG2", "MPEGAV" or "SEGMENT" give a track stream over the formatter's track sector writer
// for the entry's name (CSVCDFormatter::OpenTrackFile, whose errors pass through); "EXT", "SVCD" or "VCD" a
// control-file stream over the formatter's volume plan's control-file writers; any other folder an empty
// holder (no generated content). Names compare exactly. Raises KV_X 'DVer' -19024 ("Internal Software Error")
// for a true `flag`, and 'KVer' 1 for a null formatter or a handle that holds no writer.
CountedPtr<rt_stream> MakeSVCDContentStream(CSVCDFormatter* formatter, Image::DirEntry& entry, bool flag);

// A read-only stream over a track sector writer: sectors are fetched one at a time (the writer's
// sector size) and delivered in order; the writer's errors (KV_X) pass through Read and CopyTo. Not
// positionable: SetReadPos and SkipRead answer -19010, every write operation -1. One thread at a time.
class SVCD_writer_rt_stream : public rt_stream {
public:
    // Takes one reference of the holder. Raises KV_X 'KVer' 1 for a holder without writer or when
    // the sector buffer cannot be allocated; fetches the first sector.
    explicit SVCD_writer_rt_stream(CountedPtr<SVCDTrackSectorWriter> writer);
    ~SVCD_writer_rt_stream() override;

    // 0.
    int32_t GetError() override;
    // -19010.
    int32_t SetReadPos(int64_t pos) override;
    // The writer's sector size (2,324) plus the offset in the current sector: not a byte position in
    // the file.
    int64_t GetReadPos() override;
    // -19010.
    int32_t SkipRead(int64_t n) override;
    // Up to n bytes; a short count with 0 at the end of the track.
    int32_t Read(void* buf, uint32_t n, uint32_t* got) override;
    // Writes up to n bytes into dst with dst's Write. A failing Write ends the copy with its code; a
    // Write that takes nothing ends it with 0 and the short count (a full destination).
    int32_t CopyTo(rt_stream* dst, uint32_t n, uint32_t* copied) override;
    int32_t GetKind() override;

private:
    void Fetch();

    CountedPtr<SVCDTrackSectorWriter> writer_;
    uint8_t* chunk_ = nullptr; // owned
    int32_t chunkSize_ = 2324;
    uint32_t count_ = 0;  // bytes in the chunk
    uint32_t offset_ = 0; // next byte to deliver
    bool atEnd_ = false;
};

// A control file of the disc ("INFO.SVD", "PSD.VCD", "SEARCH.DAT", ...) serialised once into memory
// and padded with zeros to a whole number of 2,048-byte sectors; every operation forwards to that
// in-memory ring (filter_rt_stream). A name the plan has no writer for leaves the stream without
// inner stream: every operation then answers -1 (0 for positions and sizes).
class SVCD_nav_writer_rt_stream : public filter_rt_stream {
public:
    // Raises KV_X 'KVer' 1 when the ring cannot be allocated. `plan` may be null (no writer).
    SVCD_nav_writer_rt_stream(SVCDVolumePlan* plan, const std::string& fileName);
    ~SVCD_nav_writer_rt_stream() override;

private:
    CountedPtr<rt_stream> ring_;
};
