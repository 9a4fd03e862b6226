// The block planner: cuts the program chains of one domain into programs, cells and per-stream pieces,
// then groups the cells into VOBs and blocks, with the placement summary and its debug dump.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>

#include "dvd/build/BlockLists.h"
#include "dvd/operations/streams/Tickler.h"

class CLUNode;
class CPGCNode;
class DREditor;
class EntryPointEditor;
class PGCEditor;
class TrackEditor;
struct DomainContent;
struct TimeRange;

// Snaps a project time (seconds) to the grid of period p (27 MHz ticks): round(t x 27,000,000) (x + 0.5
// truncated toward zero), then the nearest multiple of p, halves up.
int64_t SnapToGrid(double seconds, int64_t period);
// The nearest multiple of p to ticks, halves up (floored toward minus infinity).
int64_t NearestMultiple(int64_t ticks, int64_t period);

// Keeps the pieces of one audio track on whole frames across cells: every piece is extended to whole
// frames and the next piece starts after the frame the previous one finished.
struct AudioFrameAligner {
    int64_t period = 1;
    int64_t remainder = 0;
    uint32_t count = 0;

    void Align(TimeRange& span);
};

// Plans one domain. Created, run once and destroyed by the planner driver; the collection outlives it.
class BlockPlanner {
public:
    BlockPlanner() = default;
    BlockPlanner(const BlockPlanner&) = delete;
    BlockPlanner& operator=(const BlockPlanner&) = delete;

    // Plans every program chain of every program-chain unit of the domain into the collection (and
    // a program node per program into the domain's chain nodes), then assigns VOBs and blocks and
    // builds the placement summary; reports 1.0 at the end. The block list is not used.
    void Run(DREditor& root, DomainContent& domain, VOBSNode& blocks, BlockPlanCollection& collection,
             const Tickler& tickler);

    // Stream kind of a class family: 3 video and stills, 4 audio, 13 subpicture, 1 highlight;
    // ThrowDVDErr -19023 for any other class.
    static int32_t StreamKindOfClass(int32_t streamClass);
    // Audio frame duration of an audio class, the field period for video, subpicture and highlight
    // classes; ThrowDVDErr -19023 for any other class.
    static int64_t UnitPeriodOfClass(int32_t streamClass, int64_t fieldPeriod);

private:
    void PlanProgramChains(CLUNode& unit);
    void PlanProgramChain(PGCEditor& pgc, PGCPlan& plan, CPGCNode& node, int64_t fieldPeriod);
    // The chain time (seconds) at which a cell asked to start at `seconds` starts: a VOB's video is read
    // from the start of a group of pictures, so a boundary inside a group (which would repeat or drop that
    // group's pictures and move the sound against them) moves to the first picture shown of the group that
    // holds it. Unchanged at a segment start or a group start, where the chain's first video track has no
    // MPEG video, and when the stream cannot be read now (its open fails again, with its error, when the
    // VOB's video is planned).
    double CellStartOnVideo(PGCEditor& pgc, double seconds);
    void CutTracksAtCell(PGCEditor& pgc, int64_t cellStart, CellPlan& cell, int32_t trackType,
                         int64_t fieldPeriod);
    void CutTrack(PGCEditor& pgc, TrackEditor& track, CellPlan& cell, int64_t cellStart, int64_t cellDuration,
                  int64_t fieldPeriod);

    DREditor* root_ = nullptr;
    BlockPlanCollection* collection_ = nullptr;
    Tickler tickler_;
    double progress_ = 0.0;
    std::map<std::string, AudioFrameAligner> aligners_;
};

// Groups every program chain's cells into VOBs and blocks: a cell that does not join its predecessor
// seamlessly, or whose number of video angles differs, starts a new VOB (a multi-angle cell one VOB
// per angle, forming one angle block). "Found PG with no video." for a cell without video.
void AssignVOBsAndBlocks(BlockPlanCollection& collection);
// Per program chain and program, the placements of its cells in order.
void BuildPlacementSummary(BlockPlanCollection& collection);
// Writes the placement summary, the blocks and the program chains' cells with their pieces.
void DumpBlockPlanCollection(std::ostream& out, const BlockPlanCollection& collection);
