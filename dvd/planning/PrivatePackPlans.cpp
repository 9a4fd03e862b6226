// Program-end, RTI and highlight pack plans and planners.
#include "dvd/planning/PrivatePackPlans.h"

#include <algorithm>
#include <limits>

#include "dvd/build/PackList.h"
#include "dvd/build/VOBUIterator.h"

namespace {

// Plans the packs of three private streams by turning a position in an access-unit list into
// header sizes, a payload limit and a time limit, which Fill turns into one pack's plan.
// Program-end and highlight packs come from planners that are stepped until a step plans nothing.
// RTI packs have a loop of their own, which walks the units and the VOBUs side by side and appends
// each pack to a list. In that loop the plan's auBytes carries the result, as it moves the cursor
// and sizes the appended pack.
constexpr int32_t kProgramEndHeaderBytes = 23;
constexpr int32_t kHLIHeaderBytes = 41;
constexpr int32_t kHLIPrivateHeaderBytes = 1;
constexpr int32_t kRTIHeaderBytes = 23;
constexpr int32_t kRTIFirstUnitHeaderBytes = 26;
constexpr int32_t kRTIPTSBytes = 5;
constexpr int32_t kRTIPrivateHeaderBytes = 5;
// Room of an RTI pack for its header and payload beside the private header.
constexpr int32_t kRTIPackRoom = 2043;
// Packs planned per planner step.
constexpr int32_t kPrivatePacksPerStep = 10;

// Size of the unit under the cursor; 0 at the end of the list.
int32_t PrivatePackUnitSize(const AUByteCursor& cursor) {
    // The end check comes first because the iterator has no unit to dereference there; the 0 then
    // makes the payload limit 0 as well.
    return cursor.Iterator().AtEnd() ? 0 : int32_t(cursor.Iterator()->Size());
}

// The payload of a pack of these headers: at most what the plan allows and never more than the pack
// leaves beside its headers, so that the pack stays 2048 bytes.
int32_t PrivatePackPayload(int32_t allowed, int32_t unitSize, int32_t headers) {
    // With 23 header bytes a 3000-byte unit is held to 2048 - 23 = 2025 bytes, while a 500-byte
    // unit gives 500.
    return std::min({allowed, unitSize, int32_t(kPackBytes) - headers});
}

} // namespace

std::unique_ptr<ChunkPlan> ProgramEndChunkPlan::Clone() const {
    return std::make_unique<ProgramEndChunkPlan>(*this);
}

void ProgramEndChunkPlan::Plan(const ProgramStreamEntry*, const AUByteCursor& cursor, int32_t maxPayload) {
    ChunkRequest request{cursor, kProgramEndHeaderBytes, 0,
                         PrivatePackPayload(maxPayload, PrivatePackUnitSize(cursor), kProgramEndHeaderBytes),
                         std::numeric_limits<int64_t>::max()};
    Fill(request);
}

std::unique_ptr<ChunkPlan> HLIChunkPlan::Clone() const {
    return std::make_unique<HLIChunkPlan>(*this);
}

void HLIChunkPlan::Plan(const ProgramStreamEntry* entry, const AUByteCursor& cursor, int32_t maxPayload) {
    // Without an entry there is no VOBU end to respect, so the largest time stands for no limit.
    const int64_t limit = entry != nullptr ? entry->StopTime() : std::numeric_limits<int64_t>::max();
    ChunkRequest request{
        cursor, kHLIHeaderBytes, kHLIPrivateHeaderBytes,
        PrivatePackPayload(maxPayload, PrivatePackUnitSize(cursor), kHLIHeaderBytes + kHLIPrivateHeaderBytes),
        limit};
    Fill(request);
}

std::unique_ptr<ChunkPlan> RTIChunkPlan::Clone() const {
    return std::make_unique<RTIChunkPlan>(*this);
}

void RTIChunkPlan::Plan(const ProgramStreamEntry*, const AUByteCursor& cursor, int32_t maxPayload) {
    const AUList::Iterator& unit = cursor.Iterator();
    const bool startsUnit = !unit.AtEnd() && cursor.Offset() == 0;
    const int64_t unitPTS = unit.AtEnd() ? 0 : unit.AbsolutePTS();
    // The time limit is exclusive, so PTS + 1 still admits units of this PTS and stops at any
    // later one. The payload stays 0 until the header size is settled below.
    ChunkRequest request{cursor, kRTIHeaderBytes, kRTIPrivateHeaderBytes, 0, unitPTS + 1};
    if (startsUnit)
        request.headerBytes = (unit.Index() == 0 ? kRTIFirstUnitHeaderBytes : kRTIHeaderBytes) + kRTIPTSBytes;
    // The room already lacks the 5 private header bytes (2048 - 5). A pack starting the list's
    // first unit has 31 header bytes and 2012 for payload, one starting a later unit 28 and 2015,
    // and one continuing a unit 23 and 2020.
    request.maxPayload = std::min(maxPayload, kRTIPackRoom - request.headerBytes);
    Fill(request);
    // Runs after Fill so that a PTS already present in the plan is kept.
    if (startsUnit && !hasPTS) {
        hasPTS = true;
        pts = unitPTS;
    }
}

ProgramEndPackPlanner::ProgramEndPackPlanner(VOBPackLists& lists, CVNode& vob, const AUList& aus,
                                             const VOBUIterator& vobus)
    : DIVXPackPlanner(lists, vob, aus, vobus, std::make_unique<ProgramEndChunkPlan>()) {}

HLIPackPlanner::HLIPackPlanner(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus)
    : NAVPackPlanner(lists, vob, aus, vobus, std::make_unique<HLIChunkPlan>()) {}

void PlanProgramEndPacks(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus) {
    ProgramEndPackPlanner planner(lists, vob, aus, vobus);
    // The call in the condition does all the work; a step that returns 0 ends the stream.
    while (planner.PlanPacks(kPrivatePacksPerStep) != 0) {
    }
}

void PlanHighlightPacks(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus) {
    HLIPackPlanner planner(lists, vob, aus, vobus);
    while (planner.PlanPacks(kPrivatePacksPerStep) != 0) {
    }
}

void PlanRTIPacks(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus,
                  int32_t streamNumber) {
    auto fresh = std::make_unique<PackList>(aus, &vob, std::make_unique<RTIChunkPlan>());
    fresh->SetStreamNumber(streamNumber);
    // AddList may answer with a list registered earlier, and `fresh` is empty after the move, so
    // from here on only the returned reference is used.
    PackList& list = PackList::AddList(lists, std::move(fresh));
    std::unique_ptr<ChunkPlan> plan = list.Prototype().Clone();
    AUByteCursor cursor(aus.Begin());
    VOBUIterator at = vobus;
    while (!cursor.Iterator().AtEnd()) {
        const int64_t pts = cursor.Iterator().AbsolutePTS();
        // The VOBU iterator only moves forward, so a unit with an earlier PTS than the one before
        // it stays in the VOBU already reached.
        while (pts >= at.Current().StopTime() && NextVOBUNotPastLast(at)) {
        }
        CVobuNode& vobu = at.Current();
        ++vobu.PackCount;
        // The full pack size is passed as the allowance; Plan itself takes off the headers.
        plan->Plan(&vobu, cursor, int32_t(kPackBytes));
        cursor.Advance(plan->auBytes);
        list.AppendPack(plan->auBytes, &vobu);
    }
    // Waits for the end of the loop, when the number of packs is final.
    list.ResizeSCRs(uint32_t(list.PackCount()));
}
