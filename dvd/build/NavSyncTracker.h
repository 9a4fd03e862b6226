// The addresses a NAV pack names ahead of itself (the ends of its VOBU's first three reference pictures,
// and per audio and subpicture stream the pack to pick the stream up from), collected by a look-ahead
// walk over the planned packs of the VOB; and the choice of the packs marked for scrambling.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>

class PackCursor;
class ProgramStreamEntry;
class ProgramStreamPackIterator;

// Audio and subpicture streams a NAV pack has sync addresses for; reference pictures it names.
inline constexpr uint32_t kSyncAudioStreams = 8;
inline constexpr uint32_t kSyncSubpictureStreams = 32;
inline constexpr uint32_t kSyncReferencePictures = 3;

// One per VOB, owned by its VOB node. LBNs are 32-bit sector addresses in the writer's numbering; -1
// means none. Times are 27 MHz ticks.
class NavSyncTracker {
public:
    explicit NavSyncTracker(uint32_t vobId = 0);
    NavSyncTracker(const NavSyncTracker&) = delete;
    NavSyncTracker& operator=(const NavSyncTracker&) = delete;
    ~NavSyncTracker();

    // Empties the tracker for a new walk over its VOB: times, results and tables of every slot to their
    // start values, no current VOBU, no look-ahead, offset 0. The subpicture present flags stay: they
    // are set once by the planning, and clearing them would make every subpicture sync address 0.
    void Reset();
    void SetVOBID(uint32_t id) { vobId_ = id; }
    uint32_t VOBID() const { return vobId_; }
    // Sets stream n's present flag; numbers of 32 and more are ignored.
    void MarkSubpicturePresent(uint32_t n, uint8_t flag);
    bool SubpicturePresent(uint32_t n) const { return n < kSyncSubpictureStreams && spu_[n].present != 0; }

    // Called for the pack the writer is about to write at writerLbn (the writer's iterator is on it).
    // Does nothing unless it is a NAV pack of this VOB. At the first such pack the look-ahead starts as
    // a copy of the writer's iterator. Then the look-ahead runs to the end of the NAV pack's VOBU and the
    // results for that VOBU are taken from the tables. KV_X 'DVer' -1 "Internal error in reference frame
    // calculation." when a reference picture ends at or before the NAV pack.
    void OnNavPack(ProgramStreamPackIterator& writer, uint32_t writerLbn);
    // Walks the look-ahead over the packs of this VOB up to the first whose SCR exceeds timeLimit; with
    // `through` given, at least past the NAV pack that follows that VOBU's own (or to the end), so that
    // the VOBU's reference ends are known when its NAV pack is written.
    void AdvanceLookahead(int64_t timeLimit, const ProgramStreamEntry* through = nullptr);
    // The access-unit numbers of the next three reference pictures from the look-ahead's video pack.
    void FindReferencePictures();
    // Records the known reference ends for the current VOBU and clears the slots.
    void FlushReferenceEnds();

    // Relative addresses for the NAV pack being written (n out of range: 0).
    uint32_t ReferenceEndAddress(uint32_t n) const;
    uint16_t AudioSyncAddress(uint32_t n) const;
    uint32_t SubpictureSyncAddress(uint32_t n) const;
    // The NAV pack's own LBN.
    int64_t NavLBN() const { return navLbn_; }

private:
    using VOBUTable = std::map<const ProgramStreamEntry*, int64_t>;
    struct AudioSlot {
        int64_t lastStart = -1;
        int64_t result = -1;
        VOBUTable table;
    };
    struct SubpictureSlot {
        int64_t displayStart = -1;
        int64_t displayEnd = -1;
        const ProgramStreamEntry* unitVOBU = nullptr;
        int64_t lastStart = -1;
        int64_t result = -1;
        VOBUTable table;
        uint8_t present = 0;
    };
    struct ReferenceSlot {
        int64_t unit = -1;
        int64_t end = -1;
        int64_t result = -1;
        VOBUTable table;
    };

    void OnLookaheadPack(PackCursor& pack, int64_t lbn);
    static int64_t TakeResult(VOBUTable& table, const ProgramStreamEntry* vobu);

    std::array<AudioSlot, kSyncAudioStreams> audio_;
    std::array<SubpictureSlot, kSyncSubpictureStreams> spu_;
    std::array<ReferenceSlot, kSyncReferencePictures> refs_;
    const ProgramStreamEntry* current_ = nullptr;
    uint32_t vobId_;
    std::unique_ptr<ProgramStreamPackIterator> lookahead_;
    uint32_t refIndex_ = 0;
    uint8_t findReferences_ = 1;
    int64_t navLbn_ = -1;
    int64_t lbnOffset_ = 0;
};

// Feeds the tracker of each pack's VOB from the writer's pack loop.
class NavSyncObserver {
public:
    // For the pack under the writer's iterator, written at writerLbn: resets the VOB's tracker at the
    // VOB's first pack, then hands the pack to NavSyncTracker::OnNavPack.
    static void OnPack(ProgramStreamPackIterator& writer, uint32_t writerLbn);
};

// Chooses the packs of a VOBU that are marked for scrambling: up to 150 per second of the VOBU, at most
// half of its data packs and never the NAV pack, spread evenly; none outside a CSS domain.
class SectorMarkPlanner {
public:
    void Reset();
    // Whether the pack is marked.
    bool NextPack(PackCursor& pack);

    uint32_t PacksLeft() const { return packsLeft_; }
    uint32_t MarksLeft() const { return marksLeft_; }

private:
    uint32_t packsLeft_ = 0;
    uint32_t marksLeft_ = 0;
    double ratio_ = 0.0;
};
