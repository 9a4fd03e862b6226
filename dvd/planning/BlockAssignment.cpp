// The block planner's second half: cells grouped into VOBs and blocks, the placement summary and the
// debug dump of a block-plan collection.
#include <iomanip>
#include <ostream>

#include "dvd/planning/BlockPlanner.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

constexpr int32_t kBlockAssignVideoClass = 0x10001;

bool BlockAssignIsVideoClass(int32_t streamClass) {
    return streamClass >= 0x10000 && streamClass <= 0x2FFFF;
}

// The number of video keys (camera angles) with pieces in the cell.
uint32_t BlockAssignVideoCount(const CellPlan& cell) {
    uint32_t count = 0;
    for (const auto& entry : cell.pieces)
        if (BlockAssignIsVideoClass(entry.first.streamClass)) ++count;
    return count;
}

// Angle k of the copy gets the cell's video of track sequence k, or, when the cell has none, the video
// of the first angle.
void CopyAngleVideo(uint32_t angle, const CellPlan& cell, CellPlan& copy) {
    const StreamPieceKey key{kBlockAssignVideoClass, static_cast<int32_t>(angle), 3, 0};
    std::vector<SegmentPiece>& target = copy.pieces[key];
    const auto own = cell.pieces.find(key);
    if (own != cell.pieces.end()) {
        target.insert(target.end(), own->second.begin(), own->second.end());
        return;
    }
    const auto first = cell.pieces.find(StreamPieceKey{kBlockAssignVideoClass, 1, 3, 0});
    target = first != cell.pieces.end() ? first->second : std::vector<SegmentPiece>();
}

// Puts a copy of the cell into VOB `vob` (from 1) as cell `cellID` and records the placement.
void AssignCellToVOB(BlockPlanCollection& collection, uint32_t vob, uint32_t firstVOB, uint32_t cellID,
                     bool multi, ProgramCellPlan& cell) {
    CellPlan copy;
    copy.duration = cell.cell.duration;
    copy.seamless = cell.cell.seamless;
    copy.nextSeamless = cell.cell.nextSeamless;
    copy.name = cell.cell.name;
    copy.further = cell.cell.further;
    copy.angleCount = multi ? cell.cell.angleCount : 1;
    if (multi) {
        for (const auto& entry : cell.cell.pieces)
            if (!BlockAssignIsVideoClass(entry.first.streamClass)) copy.pieces.insert(entry);
        CopyAngleVideo(vob - firstVOB + 1, cell.cell, copy);
    } else {
        copy.pieces = cell.cell.pieces;
    }
    collection.VOBs.at(vob - 1).cells.push_back(std::move(copy));
    cell.placements.push_back(CellPlacement{cell.cell.name, vob, cellID});
}

// Assigns the cell to VOBs first..last as cell `cellID`; an angle cell of a title with more angles than
// the cell has video also points the missing angles at the block's first VOB.
void AssignCellToBlock(BlockPlanCollection& collection, const PGCPlan& pgc, uint32_t first, uint32_t count,
                       uint32_t cellID, bool multi, ProgramCellPlan& cell) {
    for (uint32_t vob = first; vob < first + count; ++vob)
        AssignCellToVOB(collection, vob, first, cellID, multi, cell);
    if (multi && pgc.angleCount > count) {
        // A title has at most 9 angles; a larger count read from a damaged project would otherwise make
        // that many placements.
        if (pgc.angleCount > kMaxAngles) ThrowDVDErrMsg(-1, "Too many angles in title.");
        for (uint32_t extra = count; extra < pgc.angleCount; ++extra)
            cell.placements.push_back(CellPlacement{cell.cell.name, first, cellID});
    }
}

void WriteBlockAssignPlacement(std::ostream& out, const CellPlacement& placement) {
    out << "VOBID = " << std::setw(4) << placement.VOBNumber << " CellID = " << std::setw(4)
        << placement.cellID;
}

const char* BlockAssignKindName(const BlockPlan& block) {
    if (block.multiAngle) return "Angle";
    if (block.interleaved) return "Interleaved";
    return "Contiguous";
}

} // namespace

void AssignVOBsAndBlocks(BlockPlanCollection& collection) {
    for (PGCPlan& pgc : collection.PGCs) {
        // The cell walk: every cell of every program, in order.
        std::vector<ProgramCellPlan*> cells;
        for (ProgramPlan& program : pgc.programs)
            for (ProgramCellPlan& cell : program.cells) cells.push_back(&cell);
        std::size_t c = 0;
        while (c < cells.size()) {
            const uint32_t videos = BlockAssignVideoCount(cells[c]->cell);
            if (videos == 0) ThrowDVDErrMsg(-1, "Found PG with no video.");
            const bool multi = videos > 1;
            const uint32_t first = static_cast<uint32_t>(collection.VOBs.size()) + 1;
            collection.VOBs.resize(collection.VOBs.size() + videos);
            uint32_t cellID = 1;
            AssignCellToBlock(collection, pgc, first, videos, cellID, multi, *cells[c]);
            for (++c; c < cells.size() && cells[c]->cell.seamless &&
                      BlockAssignVideoCount(cells[c]->cell) == videos;
                 ++c) {
                ++cellID;
                AssignCellToBlock(collection, pgc, first, videos, cellID, multi, *cells[c]);
            }
            BlockPlan block;
            block.interleaved = multi;
            block.multiAngle = multi;
            block.firstVOB = first;
            block.VOBCount = videos;
            collection.blocks.push_back(block);
        }
    }
}

void BuildPlacementSummary(BlockPlanCollection& collection) {
    for (const PGCPlan& pgc : collection.PGCs) {
        collection.summary.emplace_back();
        PlacementSummaryPGC& entry = collection.summary.back();
        entry.name = pgc.name;
        for (const ProgramPlan& program : pgc.programs) {
            entry.programs.emplace_back();
            entry.programs.back().label = program.label;
            for (const ProgramCellPlan& cell : program.cells)
                for (const CellPlacement& placement : cell.placements)
                    entry.programs.back().placements.push_back(placement);
        }
    }
}

void DumpBlockPlanCollection(std::ostream& out, const BlockPlanCollection& collection) {
    for (const PlacementSummaryPGC& pgc : collection.summary) {
        out << pgc.name << '\n';
        for (const PlacementSummaryProgram& program : pgc.programs) {
            out << '\t' << program.label << '\n';
            for (const CellPlacement& placement : program.placements) {
                out << "\t\t";
                WriteBlockAssignPlacement(out, placement);
                out << '\n';
            }
        }
    }
    out << '\n';

    for (const BlockPlan& block : collection.blocks) {
        out << BlockAssignKindName(block) << " Block."
            << "First VOB:  " << block.firstVOB << ".\tNum VOBs:  " << block.VOBCount << "." << '\n'
            << '\n';
    }
    out << '\n';

    for (const PGCPlan& pgc : collection.PGCs) {
        out << std::setw(32) << pgc.name << '\n';
        for (const ProgramPlan& program : pgc.programs) {
            out << '\t' << std::setw(32) << program.label << '\n';
            for (const ProgramCellPlan& cell : program.cells) {
                out << "\t\tVOB " << cell.summary.VOBNumber << "\tCell " << cell.summary.cellID << '\n';
                // The placements on one line, each in the form of the summary.
                out << "\t\t    ";
                for (const CellPlacement& placement : cell.placements)
                    WriteBlockAssignPlacement(out, placement);
                out << '\n';
                out << "\t\t"
                    << "Cell:  " << cell.cell.name << '\t' << (cell.cell.seamless ? "true" : "false") << ' '
                    << (cell.cell.nextSeamless ? "true" : "false") << std::setw(12) << cell.cell.duration
                    << std::setw(5) << cell.cell.angleCount << '\n';
                for (const auto& entry : cell.cell.pieces) {
                    for (const SegmentPiece& piece : entry.second) {
                        out << "\t\t\t" << std::setw(32) << piece.streamName << std::setw(12) << piece.esStart
                            << std::setw(12) << piece.offsetInCell << std::setw(32) << piece.length
                            << std::setw(12) << piece.SFRef << piece.streamID << '\n';
                    }
                }
            }
        }
    }
    out << '\n';
}
