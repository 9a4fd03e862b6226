// Cutting every stream of one VOB into packs with the planners of the stream kinds.
#include "dvd/planning/PlanVOBPacks.h"

StreamPackPlanners::~StreamPackPlanners() = default;

void PlanVOBPacks(VOBPackLists& lists, const std::vector<KeyIndexPair>& streams, CVNode& vob,
                  const VOBUIterator& vobus, StreamPackPlanners& planners, const Tickler& progress) {
    for (CCellNode& cell : vob.Cells())
        for (CVobuNode& vobu : cell.VOBUs()) vobu.PackCount = 0;

    const std::vector<Tickler> parts = SplitTicklerEvenly(progress, uint32_t(streams.size()));
    for (size_t i = 0; i < streams.size(); ++i) {
        const KeyIndexPair& stream = streams[i];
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
        parts[i].Tickle(1.0);
    }
}
