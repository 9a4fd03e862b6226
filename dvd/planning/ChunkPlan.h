// The plan of one 2048-byte pack of one elementary stream: its byte runs (headers, stuffing, private
// header, access-unit data, sequence end code, padding) and time stamps, and the generic filler that
// every stream kind's plan uses.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dvd/planning/AUList.h"
#include "dvd/planning/PackHeaders.h"

class ProgramStreamEntry;

// Kinds of byte runs of a pack.
enum ChunkSegmentKind : int32_t {
    kChunkHeader = 0,        // pack header and PES header
    kChunkStuffing = 1,      // stuffing bytes in the header
    kChunkPrivateHeader = 2, // substream header
    kChunkAUData = 3,        // access-unit data
    kChunkSequenceEnd = 4,   // the 4-byte sequence end code
    kChunkPESPadding = 5,    // a padding packet
    kChunkEmpty = 6,
};

// The name the dumps print for a kind; "Empty" for any value outside the table.
const char* ChunkSegmentKindName(int32_t kind);

// One byte run of a pack.
struct ChunkSegment {
    int32_t kind = kChunkEmpty; // ChunkSegmentKind
    int32_t bytes = 0;

    bool operator==(const ChunkSegment& other) const { return kind == other.kind && bytes == other.bytes; }
};

// What one stream kind asks of the filler for one pack. Built on the stack by each Plan.
struct ChunkRequest {
    // Copy of the stream's cursor at the first access-unit byte not yet packed; only this copy moves.
    AUByteCursor cursor;
    int32_t headerBytes = 0;        // pack header plus packet header
    int32_t privateHeaderBytes = 0; // substream header, 0 when none
    int32_t maxPayload = 0;         // at most this many access-unit bytes go into the pack
    // A unit whose presentation time (list start + relative PTS) is at or after this (27 MHz) is not
    // started in this pack.
    int64_t timeLimit = 0;
};

// The plan of one pack of one stream. Each stream kind derives its own plan, whose Plan chooses the
// header sizes, payload and time limit and calls Fill. Copies copy every member.
class ChunkPlan {
public:
    ChunkPlan() = default;
    ChunkPlan(const ChunkPlan&) = default;
    ChunkPlan& operator=(const ChunkPlan&) = default;
    virtual ~ChunkPlan();

    // A new plan of the same class with the same state.
    virtual std::unique_ptr<ChunkPlan> Clone() const = 0;
    // Plans the pack that belongs to the VOBU `entry` and whose access-unit data starts at `cursor`,
    // taking at most maxPayload access-unit bytes.
    virtual void Plan(const ProgramStreamEntry* entry, const AUByteCursor& cursor, int32_t maxPayload) = 0;
    virtual int64_t GetPTS() const { return pts; }
    // The DTS when the pack has one, else the PTS.
    virtual int64_t GetDTS() const { return hasDTS ? dts : pts; }
    // Places `bytes` access-unit bytes from the request's cursor position: appends an "AU Data"
    // segment, counts a unit header that starts inside them and notes the end of a unit that a sequence
    // end code follows. Overrides pick up time stamps or refuse a unit (false) before calling this.
    // KV_X 'DVer' -1 "Adding empty chunk." for 0 bytes.
    virtual bool AddAU(ChunkRequest& request, int32_t bytes);

    // Plans one 2048-byte pack: headers, as much access-unit data as the request allows (no unit after
    // one that ends a sequence), a sequence end code when the pack ends a sequence (or its last byte moved on
    // to the next pack when fewer than 4 bytes are free), then 1 to 7 free bytes as stuffing behind the
    // header or 8 and more as a padding packet at the end. The segment sizes add up to 2048 when the headers
    // leave room for the payload. Moves the request's cursor.
    void Fill(ChunkRequest& request);
    void AddSegment(int32_t kind, int32_t bytes) { segments.push_back({kind, bytes}); }
    // Inserts a "Stuffing" segment directly behind the leading "Header" segment.
    void InsertStuffing(int32_t bytes);
    // Every member zero or false, no segments.
    void Reset();

    int32_t auBytes = 0; // access-unit bytes the pack consumes
    std::vector<ChunkSegment> segments;
    bool endsSequence = false; // the pack holds the last byte of a unit that a sequence end follows
    bool hasPTS = false;
    bool hasDTS = false;
    int64_t pts = 0;      // 27 MHz
    int64_t dts = 0;      // 27 MHz
    int32_t auStarts = 0; // units whose header begins inside the pack
};

// The plan of an audio stream's pack, which carries a substream header.
class AudioChunkPlan : public ChunkPlan {
public:
    // Bytes of the audio substream header (4 for AC-3 and DTS).
    virtual int32_t PrivateHeaderSize() const = 0;
};
