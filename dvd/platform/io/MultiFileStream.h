// One continuous stream over a sequence of segments, each a byte range of a stream or a named file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dvd/platform/base/streams/CountedPtr.h"
#include "dvd/platform/base/streams/rt_stream.h"

// Presents an ordered list of segments as one stream with one logical position. In read mode it
// reads a movie split across several files (or parts of files); in write mode each segment's bytes
// land in its own stream or file, so that one continuous disc image can be written with every
// file's extent in a file of its own. Where one segment ends and the next begins is the caller's
// plan; this stream only follows it.
//
// Segments are added before any transfer. The streams given with AddSegment/AddStream are not
// owned and must outlive their segments; the files this stream opens itself (read-mode AddFile,
// write-mode named segments opened on reaching them) are held through CountedPtr holders and
// closed by Clear or destruction. Read-mode operations on a write-mode stream and the reverse
// answer -1. One thread at a time.
class multi_rt_stream : public rt_stream {
public:
    explicit multi_rt_stream(bool writeMode);
    ~multi_rt_stream() override;

    // The last result; reading it clears it.
    int32_t GetError() override;
    // Read mode: Seek, its result kept as the error. Write mode: -1.
    int32_t SetReadPos(int64_t pos) override;
    // The logical position; clears the error.
    int64_t GetReadPos() override;
    // SetReadPos(pos), then Read: the read position moves.
    int32_t ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) override;
    // Read mode: Skip(n). Write mode: -1.
    int32_t SkipRead(int64_t n) override;
    // Reads up to n bytes across segment boundaries. A request that runs past the last segment
    // delivers what there is and answers -16072; errors of a segment's stream pass through with
    // the count reached.
    int32_t Read(void* buf, uint32_t n, uint32_t* got) override;
    int32_t CopyTo(rt_stream* dst, uint32_t n, uint32_t* copied) override;
    // Write mode: a position at or before the current one is a Seek; a forward move goes through
    // SkipWrite and so answers -1. Read mode: -1.
    int32_t SetWritePos(int64_t pos) override;
    // Write mode: the logical position; read mode: 0. Clears the error.
    int64_t GetWritePos() override;
    // SetWritePos(pos), then Write: the write position moves.
    int32_t WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) override;
    // -1 in both modes: skipping runs only in read mode.
    int32_t SkipWrite(int64_t n) override;
    int32_t Write(const void* buf, uint32_t n, uint32_t* written) override;
    int32_t CopyFrom(rt_stream* src, uint32_t n, uint32_t* copied) override;
    // Through the segments' own WriteZeros, like Write.
    int32_t WriteZeros(uint32_t n, uint32_t* written) override;
    // Back to the first segment at its start; position and error 0.
    void ResetPositions() override;
    // Write mode: total length minus the position; read mode: 0.
    int64_t GetMaxSize() override;
    // Read mode: total length minus the position; write mode: the position.
    int64_t GetReadRemaining() override;
    // kStreamKindOther.
    int32_t GetKind() override;

    // AddFile with end 0 (to the end of the file).
    virtual int32_t AddFile(const char* name, int64_t start);
    // Read mode: opens the file for reading (a missing file answers -16019 and is not created;
    // open errors pass through) and adds [start, end) of it, *end 0 (or a null end) meaning the
    // end of the file and a larger *end being cut to the file's size; *end is set to the end used.
    // A start beyond the end answers -1. Write mode: nothing is opened; the named segment's file
    // is created when the writing reaches it, and *end is taken as given.
    virtual int32_t AddFile(const char* name, int64_t start, int64_t* end);
    // Why the last read-mode AddFile that failed could not open its file: the file named and what
    // failed ("<path> cannot be found", "<path> cannot be opened for reading"); empty before any such
    // failure. The caller raises it with the code.
    const std::string& GetOpenFailure() const noexcept { return openFailure_; }
    // Appends [start, end) of stream (not owned) as the next segment; name is the file the bytes
    // belong to ("" for none). A null stream is allowed only in write mode with a name (the file
    // is opened when reached). end < start, a negative start, or a null stream otherwise: -1.
    virtual int32_t AddSegment(rt_stream* stream, int64_t start, int64_t end, const std::string& name);
    // The same as AddSegment.
    virtual int32_t AddNamedSegment(rt_stream* stream, int64_t start, int64_t end, const std::string& name);
    // AddSegment without a name.
    virtual int32_t AddStream(rt_stream* stream, int64_t start, int64_t end);
    // Appends the parts of other's segments inside [from, to) of other's logical positions, with
    // their streams and names; the files other holds are held by this stream too, so they stay
    // open after other is gone. Answers the first failing add, else 0. other may be this stream.
    virtual int32_t AppendRange(const multi_rt_stream* other, int64_t from, int64_t to);
    // Drops every segment and holder; length, position and error 0.
    virtual int32_t Clear();
    // Sum of the segment lengths.
    virtual int64_t GetTotalSize();
    // Read mode: bytes left in the current segment; write mode: the current segment's position in
    // its stream. -16072 (kept as the error) without a current segment.
    virtual int64_t GetSegmentRemaining();
    // Read mode: moves the position n bytes forward across segments without transferring;
    // 0 when all n were skipped, else -16072. Write mode: -1.
    [[nodiscard]] virtual int32_t Skip(int64_t n);
    // Leaves the current segment for the next one. A named write-mode file left short of its
    // planned end is first extended to it. In read mode a segment stream that the next two
    // segments do not use has its read cache dropped. In write mode a named segment without a
    // stream has its file created and opened now. The position moves to the next segment's
    // start (the total length after the last). -16072 when there is no current segment.
    [[nodiscard]] virtual int32_t NextSegment();
    // Makes the segment holding pos current and positions its stream there. Past the end: the
    // position becomes the total length, no segment is current, -16072. A negative pos: -1 with
    // nothing changed.
    [[nodiscard]] virtual int32_t Seek(int64_t pos);

private:
    struct Segment {
        rt_stream* stream;    // null for a write-mode file not opened yet
        int64_t start;        // first byte in stream
        int64_t end;          // end in stream, exclusive
        int64_t current;      // next byte to transfer in stream
        int64_t logicalStart; // position of start in this stream
        std::string name;     // file name, "" for a plain stream segment
        bool settled;         // came with a stream, or its file has its planned size
    };
    enum class Op { Read, CopyTo, Write, CopyFrom, WriteZeros };

    static constexpr size_t kNone = static_cast<size_t>(-1);

    int32_t Transfer(Op op, void* data, uint32_t n, uint32_t* count);
    // Creates and opens a write-mode segment's file; the result is also kept as the error.
    int32_t OpenSegmentFile(Segment& segment);
    bool Holds(const rt_stream* stream) const;

    bool writeMode_;
    std::vector<Segment> segments_;
    size_t current_ = kNone;
    int64_t totalLength_ = 0;
    int64_t position_ = 0;
    int32_t error_ = 0;
    std::string openFailure_;
    std::vector<CountedPtr<rt_stream>> holders_;
};
