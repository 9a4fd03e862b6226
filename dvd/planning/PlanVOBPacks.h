// Cutting every stream of one VOB into packs: VOBU sizes reset, one progress part per stream and the
// pack planner of each stream's kind.
#pragma once

#include <cstdint>
#include <vector>

#include "dvd/build/VOBUIterator.h"
#include "dvd/build/VobNodes.h"
#include "dvd/operations/compilation/StreamKinds.h"
#include "dvd/operations/streams/Tickler.h"

// The pack planners of the stream kinds, as the back end provides them. Each plans every pack of one
// stream of the VOB with the stream's chunk plan, appends the packs to the stream's list in `lists`
// (registering it there), adds one sector to the VOBU of every pack and sizes the list's SCRs.
class StreamPackPlanners {
public:
    virtual ~StreamPackPlanners();
    virtual void PlanNAV(VOBPackLists& lists, CVNode& vob, const KeyIndexPair& stream,
                         const VOBUIterator& vobus) = 0;
    virtual void PlanVideo(VOBPackLists& lists, CVNode& vob, const KeyIndexPair& stream,
                           const VOBUIterator& vobus) = 0;
    virtual void PlanDIVX(VOBPackLists& lists, CVNode& vob, const KeyIndexPair& stream,
                          const VOBUIterator& vobus) = 0;
    virtual void PlanHLI(VOBPackLists& lists, CVNode& vob, const KeyIndexPair& stream,
                         const VOBUIterator& vobus) = 0;
    virtual void PlanProgramEnd(VOBPackLists& lists, CVNode& vob, const KeyIndexPair& stream,
                                const VOBUIterator& vobus) = 0;
    // The numbered streams also get their stream number.
    virtual void PlanAC3(VOBPackLists& lists, CVNode& vob, const KeyIndexPair& stream,
                         const VOBUIterator& vobus, uint32_t number) = 0;
    virtual void PlanMPA(VOBPackLists& lists, CVNode& vob, const KeyIndexPair& stream,
                         const VOBUIterator& vobus, uint32_t number) = 0;
    virtual void PlanPCM(VOBPackLists& lists, CVNode& vob, const KeyIndexPair& stream,
                         const VOBUIterator& vobus, uint32_t number) = 0;
    virtual void PlanDTS(VOBPackLists& lists, CVNode& vob, const KeyIndexPair& stream,
                         const VOBUIterator& vobus, uint32_t number) = 0;
    virtual void PlanSPU(VOBPackLists& lists, CVNode& vob, const KeyIndexPair& stream,
                         const VOBUIterator& vobus, uint32_t number) = 0;
    virtual void PlanRTI(VOBPackLists& lists, CVNode& vob, const KeyIndexPair& stream,
                         const VOBUIterator& vobus, uint32_t number) = 0;
};

// The planners of the back end: each stream's access-unit list is the VOB's list of the stream's key
// (KV_X 'KVer' 1 when the VOB has none), planned to its end by the pack planner of its kind.
class BackEndPackPlanners : public StreamPackPlanners {
public:
    void PlanNAV(VOBPackLists& lists, CVNode& vob, const KeyIndexPair& stream,
                 const VOBUIterator& vobus) override;
    void PlanVideo(VOBPackLists& lists, CVNode& vob, const KeyIndexPair& stream,
                   const VOBUIterator& vobus) override;
    void PlanDIVX(VOBPackLists& lists, CVNode& vob, const KeyIndexPair& stream,
                  const VOBUIterator& vobus) override;
    void PlanHLI(VOBPackLists& lists, CVNode& vob, const KeyIndexPair& stream,
                 const VOBUIterator& vobus) override;
    void PlanProgramEnd(VOBPackLists& lists, CVNode& vob, const KeyIndexPair& stream,
                        const VOBUIterator& vobus) override;
    void PlanAC3(VOBPackLists& lists, CVNode& vob, const KeyIndexPair& stream, const VOBUIterator& vobus,
                 uint32_t number) override;
    void PlanMPA(VOBPackLists& lists, CVNode& vob, const KeyIndexPair& stream, const VOBUIterator& vobus,
                 uint32_t number) override;
    void PlanPCM(VOBPackLists& lists, CVNode& vob, const KeyIndexPair& stream, const VOBUIterator& vobus,
                 uint32_t number) override;
    void PlanDTS(VOBPackLists& lists, CVNode& vob, const KeyIndexPair& stream, const VOBUIterator& vobus,
                 uint32_t number) override;
    void PlanSPU(VOBPackLists& lists, CVNode& vob, const KeyIndexPair& stream, const VOBUIterator& vobus,
                 uint32_t number) override;
    void PlanRTI(VOBPackLists& lists, CVNode& vob, const KeyIndexPair& stream, const VOBUIterator& vobus,
                 uint32_t number) override;
};

// Sets the size of every VOBU of the VOB to 0 sectors, then runs the planner of each stream's kind in
// the order of `streams` (NAV, video, DIVX, HLI, program end; AC-3, MPEG audio, PCM, DTS, subpicture and
// RTI with their stream number). Streams of other kinds get no packs. The progress is split into one
// equal part per stream, each reported whole when its stream is done. Planners' errors pass through.
void PlanVOBPacks(VOBPackLists& lists, const std::vector<KeyIndexPair>& streams, CVNode& vob,
                  const VOBUIterator& vobus, StreamPackPlanners& planners, const Tickler& progress);
