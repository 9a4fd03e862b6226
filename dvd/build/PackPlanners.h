// The pack planners of a VOB's elementary streams: each walks its stream's access units together with
// the VOB's VOBUs and records one pack per step in the stream's pack list, adding one sector to the
// VOBU the pack belongs to.
#pragma once

#include <cstdint>
#include <memory>

#include "dvd/build/VOBUIterator.h"
#include "dvd/build/VobNodes.h"
#include "dvd/planning/AUList.h"

class ChunkPlan;
class PackList;

// Payload offered to a plan for one pack; the plan's own headers and limits cut it further.
inline constexpr int32_t kPackPlannerMaxPayload = 2048;
// Packs one PlanPacks call plans when driven to the end of a stream.
inline constexpr int32_t kPackPlannerStep = 10;

// What every pack planner holds: a byte cursor in the stream's access units, a copy of the VOBU
// iterator, the stream's pack list (registered in the VOB's map under the stream's key) and a working
// copy of the list's plan. The access-unit list and the VOB must outlive the planner.
class PackPlanner {
public:
    // A byte cursor at the list's first byte, a copy of the VOBU iterator, and a pack list over the
    // access units and the VOB with the prototype and stream number, registered in the VOB's map (a
    // list already there under the key is kept and used). A null prototype throws KV_X 'KVer' 1.
    PackPlanner(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus,
                std::unique_ptr<ChunkPlan> prototype, int32_t streamNumber = 0);
    PackPlanner(const PackPlanner&) = delete;
    PackPlanner& operator=(const PackPlanner&) = delete;
    virtual ~PackPlanner();

    // Plans up to n packs and answers how many (0 once the stream is exhausted or for n 0). When the
    // stream is exhausted the list's SCRs are sized to its pack count.
    virtual int32_t PlanPacks(int32_t n) = 0;

    PackList& List() const { return *list_; }
    const AUByteCursor& Cursor() const { return cursor_; }

protected:
    // Plans one pack of at most `budget` payload bytes in the VOBU, adds one sector to the VOBU, appends
    // the pack and advances the cursor. A pack that would take no byte throws KV_X 'DVer' -1 "Adding
    // empty chunk." (rather than planning the same pack forever).
    void PlanOnePack(CVobuNode& vobu, int32_t budget = kPackPlannerMaxPayload);
    bool Exhausted() const { return cursor_.Iterator().AtEnd(); }
    // Sizes the list's SCRs once the stream is exhausted.
    void CloseIfExhausted();
    // Video, subpicture: each pack goes to the first VOBU (from the iterator on, never past the last)
    // that does not end at or before the presentation time of the unit under the cursor.
    int32_t PlanTimedPacks(int32_t n);

    AUByteCursor cursor_;
    VOBUIterator vobus_;
    PackList* list_;
    std::unique_ptr<ChunkPlan> plan_; // working copy of the list's prototype
};

// Packs of the navigation kind: every pack lies in the VOBU after the previous pack's.
class NAVPackPlanner : public PackPlanner {
public:
    // With a NAVChunkPlan.
    NAVPackPlanner(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus);
    NAVPackPlanner(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus,
                   std::unique_ptr<ChunkPlan> prototype);

    // Each pack is planned for the VOBU under the iterator (at most 2048 payload bytes), adds one sector
    // to it and is appended; then the iterator moves on. More packs than VOBUs throw the iterator's
    // KV_X 'DVer' -1 "VOBUIterator dereferenced at its end.".
    int32_t PlanPacks(int32_t n) override;
};

// Packs of the DIVX kind: a unit goes to the first VOBU (from the iterator on) that it does not start
// at or after the end of; the last VOBU takes all later units.
class DIVXPackPlanner : public NAVPackPlanner {
public:
    // With a DIVXChunkPlan.
    DIVXPackPlanner(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus);
    DIVXPackPlanner(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus,
                    std::unique_ptr<ChunkPlan> prototype);

    // As NAVPackPlanner::PlanPacks, but first moves the iterator past every VOBU that ends at or before
    // the presentation time of the unit under the cursor, and never past the last VOBU.
    int32_t PlanPacks(int32_t n) override;
};

// Video packs (VideoChunkPlan), placed as PlanTimedPacks says.
class VideoPackPlanner : public PackPlanner {
public:
    VideoPackPlanner(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus);
    int32_t PlanPacks(int32_t n) override;
};

// Subpicture packs (SPUChunkPlan) of stream `number`, placed as PlanTimedPacks says.
class SPUPackPlanner : public PackPlanner {
public:
    SPUPackPlanner(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus,
                   uint32_t number);
    int32_t PlanPacks(int32_t n) override;
};

// Budget and VOBU of one audio pack step: the payload offered in, the payload laid out and the VOBU the
// pack belongs to out.
struct AudioPackStep {
    int32_t budget = kPackPlannerMaxPayload;
    CVobuNode* vobu = nullptr;
};

// Lays out one audio pack that carries a PTS. When no unit starts in the pack at the cursor, the
// previous pack is taken back (one sector less in its VOBU, cursor and iterator back to it) and laid
// out again shorter, ending one byte before the unit under the cursor begins (rounded down to a
// multiple of groupBytes when that is not 0), so that the next pack opens with a unit start; this
// repeats while the shortened pack has no unit start either. With no previous pack, or when the
// shortening would leave it no byte, the pack is kept without a PTS. Then the cursor moves past the
// pack and the iterator to the VOBU in which the pack's last unit ends (its VOBU goes to step.vobu).
// Answers the VOBU steps moved (backward steps count -1). The caller adds the sector and appends.
int32_t PlanAudioPack(AudioPackStep& step, VOBUIterator& vobus, AUByteCursor& cursor, ChunkPlan& plan,
                      PackList& list, int32_t groupBytes = 0);

// The audio planners; AC-3 plans up to n packs a call, the others the whole stream in one call.
class AudioPackPlanner : public PackPlanner {
public:
    AudioPackPlanner(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus,
                     std::unique_ptr<ChunkPlan> prototype, uint32_t number);

protected:
    // One pack of the budget through PlanAudioPack, counted and appended.
    void PlanAudioStep(int32_t budget, int32_t groupBytes);
};

class AC3PackPlanner : public AudioPackPlanner {
public:
    AC3PackPlanner(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus,
                   uint32_t number);
    int32_t PlanPacks(int32_t n) override;
};

// MPEG audio: a pack that ends up in another VOBU than the one before and does not start at a unit
// boundary is taken back together with the pack before, which is laid out again ending at that unit's
// start, so that the next VOBU's first pack begins with a whole frame.
class MPAPackPlanner : public AudioPackPlanner {
public:
    MPAPackPlanner(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus,
                   uint32_t number);
    int32_t PlanPacks(int32_t n) override;
};

// LPCM: every pack offers the largest multiple of the sample group (bits x channels / 4 bytes) not above
// 2010 bytes. A coding mode of 0 bits or channels throws KV_X 'DVer' -1 "Illegal LPCM sample size.".
class PCMPackPlanner : public AudioPackPlanner {
public:
    PCMPackPlanner(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus,
                   uint32_t number);
    int32_t PlanPacks(int32_t n) override;
    int32_t FixedPayload() const { return payload_; }

private:
    int32_t group_;
    int32_t payload_;
};

// DTS: every pack offers the largest multiple of the frame size (the first unit's size) not above 2013
// bytes; frame sizes other than 251, 335, 503, 671, 1006 and 2013 bytes throw KV_X 'DVer' -1 "Illegal
// DTS data rate." when the planner is built.
class DTSPackPlanner : public AudioPackPlanner {
public:
    DTSPackPlanner(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus,
                   uint32_t number);
    int32_t PlanPacks(int32_t n) override;
    int32_t FixedPayload() const { return payload_; }

private:
    int32_t payload_;
};

// Each builds its planner and runs it until the stream is exhausted.
void PlanNAVPacks(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus);
void PlanVideoPacks(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus);
void PlanDIVXPacks(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus);
void PlanAC3Packs(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus,
                  uint32_t number);
void PlanMPAPacks(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus,
                  uint32_t number);
void PlanPCMPacks(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus,
                  uint32_t number);
void PlanDTSPacks(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus,
                  uint32_t number);
void PlanSPUPacks(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus,
                  uint32_t number);
// Runs a planner until PlanPacks answers 0.
void RunPackPlanner(PackPlanner& planner);

// Moves the iterator to the next VOBU unless the one under it is the VOB's last; answers whether it
// moved.
bool NextVOBUNotPastLast(VOBUIterator& vobus);
