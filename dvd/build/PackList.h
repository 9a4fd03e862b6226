// The packs of one stream in one VOB, stored as run-length lists of access-unit bytes and VOBUs with
// one SCR per pack, and the cursors that walk them, re-planning each pack's segments on demand.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "dvd/build/VobNodes.h"
#include "dvd/operations/compilation/StreamKinds.h"
#include "dvd/planning/AUList.h"
#include "dvd/planning/ChunkPlan.h"

class PackCursor;

// The packs of one stream in one VOB. Per pack only the access-unit bytes it consumes, its VOBU and,
// once multiplexed, its SCR are stored; cursors re-plan the segments with a clone of the prototype.
// The access-unit list and the owner are not owned and must outlive the list.
class PackList {
public:
    // A position in a run-length list: the run and the index inside it.
    struct RunPosition {
        uint32_t run = 0;
        int32_t index = 0;
    };

    // Takes the prototype (which must not be null: KV_X 'KVer' 1).
    PackList(const AUList& auList, CVNode* owner, std::unique_ptr<ChunkPlan> prototype);
    // Copies every member and clones the prototype; when the source holds packs, throws KV_X 'DVer' -1
    // "You just copied a PackList... did you mean to?" once the copy is complete.
    PackList(const PackList& other);
    PackList& operator=(const PackList&) = delete;
    ~PackList();

    // Appends a pack of auBytes access-unit bytes in the VOBU `entry`.
    void AppendPack(int32_t auBytes, ProgramStreamEntry* entry);
    // Takes the last pack back and answers its access-unit bytes and VOBU; (0, null) when the list is
    // empty (nothing changes).
    std::pair<int32_t, ProgramStreamEntry*> RemoveLastPack();
    // Grows scrs to n entries (new entries 0); never shrinks.
    void ResizeSCRs(uint32_t n);

    // A cursor at pack 0 and one at pack PackCount().
    PackCursor Begin();
    PackCursor End();
    // (stream type of the access-unit list, stream number).
    KeyIndexPair Key() const;
    // Stores a copy of `list` (made while it holds no packs) under its key in a VOB's map of pack lists
    // unless the key has a list already; `list` is destroyed either way and the stored list of the key is
    // answered.
    static PackList& AddList(VOBPackLists& map, std::unique_ptr<PackList> list);

    int32_t PackCount() const { return packCount_; }
    int32_t StreamNumber() const { return streamNumber_; }
    void SetStreamNumber(int32_t number) { streamNumber_ = number; }
    const AUList& AUs() const { return *auList_; }
    // The stream's base time: the access-unit list's start time (27 MHz).
    int64_t BaseTime() const { return auList_->StartTime(); }
    CVNode* Owner() const { return owner_; }
    const ChunkPlan& Prototype() const { return *prototype_; }
    // One SCR per pack, relative to the base time; 0 until the muxer sets it.
    std::vector<int64_t>& SCRs() { return scrs_; }
    const std::vector<int64_t>& SCRs() const { return scrs_; }
    const std::vector<std::pair<int32_t, int32_t>>& AUByteRuns() const { return auByteRuns_; }
    const std::vector<std::pair<int32_t, ProgramStreamEntry*>>& EntryRuns() const { return entryRuns_; }

private:
    std::vector<int64_t> scrs_;
    int32_t streamNumber_ = 0;
    const AUList* auList_;
    CVNode* owner_;
    int32_t packCount_ = 0;
    std::vector<std::pair<int32_t, int32_t>> auByteRuns_;            // (repeat, bytes)
    std::vector<std::pair<int32_t, ProgramStreamEntry*>> entryRuns_; // (repeat, VOBU)
    std::unique_ptr<ChunkPlan> prototype_;
};

class SegmentCursor;

// A position in a pack list: a pack index from 0 to PackCount(), the access-unit cursor at the pack's
// first byte and an owned clone of the prototype, planned the first time the pack's segments or time
// stamps are asked for. The list must outlive the cursor.
class PackCursor {
public:
    PackCursor(PackList& list, uint32_t index, AUByteCursor au, PackList::RunPosition byteRun,
               PackList::RunPosition entryRun);
    PackCursor(const PackCursor& other);
    PackCursor& operator=(const PackCursor& other);
    PackCursor(PackCursor&&) noexcept = default;
    PackCursor& operator=(PackCursor&&) noexcept = default;
    ~PackCursor();

    // To the next pack; nothing at PackCount().
    void Next();
    // To the previous pack; nothing at pack 0.
    void Prev();
    // Re-plans the pack with its recorded byte count unless planned since the last move. At
    // PackCount() the plan is left empty.
    void EnsurePlanned();
    // The pack's plan (planned first).
    const ChunkPlan& Plan();

    uint32_t Index() const { return index_; }
    bool AtEnd() const { return index_ >= uint32_t(list_->PackCount()); }
    PackList& List() const { return *list_; }
    const AUByteCursor& AUCursor() const { return au_; }
    // The pack's VOBU; null at PackCount().
    ProgramStreamEntry* Entry() const;
    // The pack's access-unit bytes; 0 at PackCount().
    int32_t AUBytes() const;
    // Stores scr (absolute, 27 MHz) minus the base time for this pack; std::out_of_range beyond scrs.
    void SetSCR(int64_t scr);
    // The pack's absolute SCR; std::out_of_range beyond scrs.
    int64_t SCR() const;

    SegmentCursor FirstSegment();
    SegmentCursor EndSegment();

    // Writes the pack's key, index, VOBU start, SCR and time stamps, then one line per segment.
    // std::out_of_range beyond scrs.
    void DumpPack(std::ostream& out);

    // Queries of the data packer. The first and the last pack of the list (false at PackCount()).
    bool IsFirstPack() const { return index_ == 0 && list_->PackCount() > 0; }
    bool IsLastPack() const { return int64_t(index_) == int64_t(list_->PackCount()) - 1; }
    // The number (from 0) of the first unit that starts in the pack: the unit under the cursor, or the
    // one after it when the pack begins inside a unit.
    uint32_t CurrentUnitNumber() const;
    // CurrentUnitNumber() mod 20: the frame number an LPCM pack header carries.
    uint32_t LpcmFrameNumber() const { return CurrentUnitNumber() % 20; }
    // Units whose start lies in the pack (planned first); 0 at PackCount().
    int32_t UnitCount();
    // Bytes of the pack before its first data run that begins at a unit's first byte: the headers, the
    // stuffing, the private header and the tail of a unit begun in an earlier pack (planned first). 0
    // when no unit begins in the pack.
    int32_t FirstUnitOffset();

    // The highlight kind, start time and duration of the access unit under the cursor (0 at the end).
    // The start is on the presentation clock of the VOB (the list's start time added), as the NAV pack
    // stores it beside the VOBU's own start.
    uint32_t HLIKind() const;
    int64_t HLIPTS() const;
    int64_t HLIDuration() const;

private:
    PackList* list_;
    uint32_t index_;
    AUByteCursor au_;
    PackList::RunPosition byteRun_;
    PackList::RunPosition entryRun_;
    std::unique_ptr<ChunkPlan> plan_;
    bool planned_ = false;
};

// A position in the segments of the pack under a pack cursor, with the access-unit cursor at the
// segment's first byte. The pack cursor must outlive it and stay on the same pack.
class SegmentCursor {
public:
    SegmentCursor(PackCursor& pack, uint32_t index, AUByteCursor au);

    // To the next segment (past "AU Data" the access-unit cursor moves by its bytes); nothing at the end.
    void Next();
    // To the previous segment; nothing at segment 0.
    void Prev();

    uint32_t Index() const { return index_; }
    uint32_t Count() const;
    bool AtEnd() const { return index_ >= Count(); }
    // The current segment; an "Empty" segment of 0 bytes at the end.
    ChunkSegment Segment() const;
    const AUByteCursor& AUCursor() const { return au_; }
    PackCursor& Pack() const { return *pack_; }
    void Rebind(PackCursor& pack) { pack_ = &pack; }

    // Private header, data and sequence end always; stuffing only for stream types 8, 9 and 14.
    bool EntersBuffer() const;
    // Headers, stuffing, private header, data and empty runs: the decoding (presentation) time of the
    // unit under the cursor; runs after the data: that of the unit before it (the cursor's own at unit 0).
    int64_t DTS() const;
    int64_t PTS() const;
    // Writes "Chunk #" index "; " and the segment's description.
    void DumpSegment(std::ostream& out, uint32_t index) const;

private:
    // The unit whose times the current segment takes (see DTS).
    AUList::Iterator TimedUnit(bool& own) const;

    PackCursor* pack_;
    uint32_t index_;
    AUByteCursor au_;
};

// A pack cursor with a segment cursor over it, for walks across packs.
class PackSegmentCursor {
public:
    // On the first segment of the pack, or past its last segment when atEnd.
    PackSegmentCursor(const PackCursor& pack, bool atEnd);
    // Past the last segment of the list's last pack (at pack 0 of an empty list).
    static PackSegmentCursor AtListEnd(PackList& list);
    PackSegmentCursor(const PackSegmentCursor& other);
    PackSegmentCursor& operator=(const PackSegmentCursor& other);

    // Nothing at segment 0; otherwise one segment back, and when that is segment 0 of a pack after
    // pack 0, onto the last segment of the pack before.
    void Prev();

    PackCursor& Pack() { return pack_; }
    SegmentCursor& Segment() { return segment_; }
    const SegmentCursor& Segment() const { return segment_; }

private:
    PackCursor pack_;
    SegmentCursor segment_;
};
