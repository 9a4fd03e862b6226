// Cutting every stream of one VOB into packs with the planners of the stream kinds.
#include "dvd/planning/PlanVOBPacks.h"

#include "dvd/build/PackPlanners.h"
#include "dvd/planning/AUList.h"
#include "dvd/planning/PrivatePackPlans.h"

namespace {

// Kind and number together select the list, so two streams of one kind, say numbers 0 and 1, get
// separate access units. The result refers to a list held elsewhere, so it is good only as long as
// that list stands.
const AUList& StreamAUs(const CVNode& vob, const KeyIndexPair& stream) {
    return AUListAs<AUList>(vob.AULists().Find(stream.kind, stream.number));
}

} // namespace

// Being virtual, it lets a planner object be destroyed through this interface. The definition out
// of line gives the class's virtual table a single home on platforms that place it with such a
// function.
StreamPackPlanners::~StreamPackPlanners() = default;

// The access-unit list is looked up while the arguments are evaluated, so a failed lookup throws
// before the pack planner has changed `lists` or any VOBU. The other planners here work the same
// way.
void BackEndPackPlanners::PlanNAV(VOBPackLists& lists, CVNode& vob, const KeyIndexPair& stream,
                                  const VOBUIterator& vobus) {
    PlanNAVPacks(lists, vob, StreamAUs(vob, stream), vobus);
}

void BackEndPackPlanners::PlanVideo(VOBPackLists& lists, CVNode& vob, const KeyIndexPair& stream,
                                    const VOBUIterator& vobus) {
    PlanVideoPacks(lists, vob, StreamAUs(vob, stream), vobus);
}

void BackEndPackPlanners::PlanDIVX(VOBPackLists& lists, CVNode& vob, const KeyIndexPair& stream,
                                   const VOBUIterator& vobus) {
    PlanDIVXPacks(lists, vob, StreamAUs(vob, stream), vobus);
}

void BackEndPackPlanners::PlanHLI(VOBPackLists& lists, CVNode& vob, const KeyIndexPair& stream,
                                  const VOBUIterator& vobus) {
    PlanHighlightPacks(lists, vob, StreamAUs(vob, stream), vobus);
}

void BackEndPackPlanners::PlanProgramEnd(VOBPackLists& lists, CVNode& vob, const KeyIndexPair& stream,
                                         const VOBUIterator& vobus) {
    PlanProgramEndPacks(lists, vob, StreamAUs(vob, stream), vobus);
}

// The list is found with `stream.number`, while the pack planner gets the separate `number`.
// PlanVOBPacks passes the same value for both, and any other caller has to keep them equal.
void BackEndPackPlanners::PlanAC3(VOBPackLists& lists, CVNode& vob, const KeyIndexPair& stream,
                                  const VOBUIterator& vobus, uint32_t number) {
    PlanAC3Packs(lists, vob, StreamAUs(vob, stream), vobus, number);
}

void BackEndPackPlanners::PlanMPA(VOBPackLists& lists, CVNode& vob, const KeyIndexPair& stream,
                                  const VOBUIterator& vobus, uint32_t number) {
    PlanMPAPacks(lists, vob, StreamAUs(vob, stream), vobus, number);
}

void BackEndPackPlanners::PlanPCM(VOBPackLists& lists, CVNode& vob, const KeyIndexPair& stream,
                                  const VOBUIterator& vobus, uint32_t number) {
    PlanPCMPacks(lists, vob, StreamAUs(vob, stream), vobus, number);
}

void BackEndPackPlanners::PlanDTS(VOBPackLists& lists, CVNode& vob, const KeyIndexPair& stream,
                                  const VOBUIterator& vobus, uint32_t number) {
    PlanDTSPacks(lists, vob, StreamAUs(vob, stream), vobus, number);
}

void BackEndPackPlanners::PlanSPU(VOBPackLists& lists, CVNode& vob, const KeyIndexPair& stream,
                                  const VOBUIterator& vobus, uint32_t number) {
    PlanSPUPacks(lists, vob, StreamAUs(vob, stream), vobus, number);
}

void BackEndPackPlanners::PlanRTI(VOBPackLists& lists, CVNode& vob, const KeyIndexPair& stream,
                                  const VOBUIterator& vobus, uint32_t number) {
    // The number is handed on as a signed value; numbers up to 2147483647 keep their value.
    PlanRTIPacks(lists, vob, StreamAUs(vob, stream), vobus, int32_t(number));
}

void PlanVOBPacks(VOBPackLists& lists, const std::vector<KeyIndexPair>& streams, CVNode& vob,
                  const VOBUIterator& vobus, StreamPackPlanners& planners, const Tickler& progress) {
    // The planners add to PackCount, so the reset must come before the first of them: without it,
    // a VOBU of 120 sectors planned a second time would count 240. It can't move into the stream
    // loop either, because the streams share the VOBUs and each would wipe the sectors of those
    // before it. A preserved VOB's counts come from its MPEG map and would be lost here.
    for (CCellNode& cell : vob.Cells())
        for (CVobuNode& vobu : cell.VOBUs()) vobu.PackCount = 0;

    const std::vector<Tickler> parts = SplitTicklerEvenly(progress, uint32_t(streams.size()));
    for (size_t i = 0; i < streams.size(); ++i) {
        const KeyIndexPair& stream = streams[i];
        // Streams are taken in the caller's order; nothing is sorted or merged here, and a kind
        // that occurs several times runs its planner once for each entry.
        switch (stream.kind) {
        case kStreamNAV:
            planners.PlanNAV(lists, vob, stream, vobus);
            break;
        case kStreamVideo:
            planners.PlanVideo(lists, vob, stream, vobus);
            break;
        case kStreamDIVX:
            planners.PlanDIVX(lists, vob, stream, vobus);
            break;
        case kStreamHLI:
            planners.PlanHLI(lists, vob, stream, vobus);
            break;
        case kStreamProgramEnd:
            planners.PlanProgramEnd(lists, vob, stream, vobus);
            break;
        case kStreamAC3:
            planners.PlanAC3(lists, vob, stream, vobus, stream.number);
            break;
        case kStreamMPA:
            planners.PlanMPA(lists, vob, stream, vobus, stream.number);
            break;
        case kStreamPCM:
            planners.PlanPCM(lists, vob, stream, vobus, stream.number);
            break;
        case kStreamDTS:
            planners.PlanDTS(lists, vob, stream, vobus, stream.number);
            break;
        case kStreamSPU:
            planners.PlanSPU(lists, vob, stream, vobus, stream.number);
            break;
        case kStreamRTI:
            planners.PlanRTI(lists, vob, stream, vobus, stream.number);
            break;
        default:
            break; // no packs for other kinds
        }
        // This stands after the switch so that a stream of an unplanned kind also reports its
        // part. With four streams each one brings a quarter, and the total is complete even if one
        // was skipped. A planner that throws leaves its part unreported.
        parts[i].Tickle(1.0);
    }
}
