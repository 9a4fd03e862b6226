// Pack plans of three private streams of a VOB: the program end (stream type 17), the real-time
// information (RTI, 14) and the highlight information (HLI, 2), with the planners that cut their
// access-unit lists into packs.
#pragma once

#include <cstdint>
#include <memory>

#include "dvd/build/PackPlanners.h"
#include "dvd/build/VobNodes.h"
#include "dvd/planning/ChunkPlan.h"

class AUList;
class VOBUIterator;

// Program end: 23 header bytes, no private header, at most the current unit, no time limit.
class ProgramEndChunkPlan : public ChunkPlan {
public:
    std::unique_ptr<ChunkPlan> Clone() const override;
    void Plan(const ProgramStreamEntry* entry, const AUByteCursor& cursor, int32_t maxPayload) override;
};

// RTI: 23 header bytes and a 5-byte private header; a pack that starts a unit carries its PTS (5 more
// header bytes, and 3 more for the list's first unit). Only units of the same PTS share a pack.
class RTIChunkPlan : public ChunkPlan {
public:
    std::unique_ptr<ChunkPlan> Clone() const override;
    void Plan(const ProgramStreamEntry* entry, const AUByteCursor& cursor, int32_t maxPayload) override;
};

// Highlight: 41 header bytes and a 1-byte private header, at most the current unit's size; no unit is
// started at or after the end of the pack's VOBU.
class HLIChunkPlan : public ChunkPlan {
public:
    std::unique_ptr<ChunkPlan> Clone() const override;
    void Plan(const ProgramStreamEntry* entry, const AUByteCursor& cursor, int32_t maxPayload) override;
};

// The program-end stream's planner: the DIVX step with a ProgramEndChunkPlan.
class ProgramEndPackPlanner : public DIVXPackPlanner {
public:
    ProgramEndPackPlanner(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus);
};

// The highlight stream's planner: the navigation step with an HLIChunkPlan.
class HLIPackPlanner : public NAVPackPlanner {
public:
    HLIPackPlanner(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus);
};

// Each plans every pack of its stream into the stream's list in `lists` (registering it there, or
// adding to a list already registered under its key) and adds one sector to the VOBU of every pack.
void PlanProgramEndPacks(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus);
void PlanHighlightPacks(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus);
// A unit goes to the first VOBU (from the iterator on) that it does not start at or after the end of;
// the last VOBU takes all later units.
void PlanRTIPacks(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus,
                  int32_t streamNumber);
