// The GOP grouping pass: every cell of every VOB of a domain is divided into VOBUs from its GOPs, with
// synthetic GOPs without video where the video does not cover the cell, and the VOBUs in which the
// video stops are marked.
#pragma once

#include <cstddef>
#include <cstdint>

class CVNode;
class VOBSNode;

// Synthetic GOPs of the stretches without video: 26 field periods of 525/60 video, 22 of 625/50.
inline constexpr int64_t kSyntheticGOPTicksNTSC = 11711700;
inline constexpr int64_t kSyntheticGOPTicksPAL = 11880000;

// The walk over one VOB while the pass runs: first every cell is grouped (phase 0), then every cell's
// VOBUs are checked and marked (phase 1).
struct GOPGroupingState {
    GOPGroupingState(CVNode& vob, uint32_t assetCompliance) : vob(&vob), assetCompliance(assetCompliance) {}

    CVNode* vob;
    std::size_t cell = 0; // index of the current cell
    int32_t phase = 0;    // 0 grouping, 1 checking
    uint32_t assetCompliance;
    int64_t syntheticGOPLimit = 0; // of the cell being grouped
};

// The pass over a domain's blocks: every VOB of every block in order, ten cells per step.
void VobuPlanner(VOBSNode& blocks);

// Handles up to n cells of the state's VOB and answers how many it handled; 0 when the VOB is done (at
// once for a VOB preserved from the disc being edited, which keeps its VOBUs).
//  - Grouping: "PGC <name>." when the VOB has no video list; "GOP grouper error at <context> : <text>"
//    for a runtime error of the partitioner (its KV_X errors pass unchanged); "The GOP structure in the
//    cell starting at <context> could not be broken into VOBUs." when no VOBU results.
//  - Checking: "Video is required a the cell start <context>." when a cell's first VOBU has no video.
// All are KV_X 'DVer' -1.
std::size_t StepGOPGrouping(GOPGroupingState& state, std::size_t n);
