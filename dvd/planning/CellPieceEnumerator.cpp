// Cell pieces of a block for the cell address tables.
#include "dvd/planning/CellPieceEnumerator.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "dvd/build/BlockLists.h"
#include "dvd/build/VobNodes.h"

namespace {

bool CellPieceInterleaved(const CBlockNode& block) {
    return block.BlockType == kBlockInterleaved || block.BlockType == kBlockMultiAngle;
}

uint32_t CellPieceLastSector(const CVobuNode& vobu) {
    return vobu.LBNumber + vobu.PackCount - 1;
}

} // namespace

CellPieceEnumerator::CellPieceEnumerator(const CBlockNode& block, uint32_t piecesBefore)
    : block_(block), next_(piecesBefore + 1) {}

uint32_t CellPieceEnumerator::CountPieces() const {
    if (!CellPieceInterleaved(block_)) return static_cast<uint32_t>(block_.CellCount());
    uint32_t count = 0;
    for (const std::shared_ptr<CVNode>& vob : block_.VOBs()) {
        const std::vector<CCellNode>& cells = vob->Cells();
        if (cells.empty() || cells.back().VOBUs().empty()) {
            count += static_cast<uint32_t>(cells.size());
            continue;
        }
        count += cells.back().VOBUs().back().ILVUNum + 1u;
        // A unit that runs on into the next cell gives that cell a piece of its own.
        for (std::size_t i = 0; i + 1 < cells.size(); ++i) {
            const std::vector<CVobuNode>& earlier = cells[i].VOBUs();
            const std::vector<CVobuNode>& later = cells[i + 1].VOBUs();
            if (!earlier.empty() && !later.empty() && earlier.back().ILVUNum == later.front().ILVUNum)
                ++count;
        }
    }
    return count;
}

void CellPieceEnumerator::Enumerate(CellPieceStore store, BSPMolecule& record) {
    bool perCell = !CellPieceInterleaved(block_);
    for (const std::shared_ptr<CVNode>& vob : block_.VOBs()) {
        if (!vob->Cells().empty() && vob->Cells().front().VOBUs().empty()) perCell = true;
    }
    if (perCell) {
        for (const std::shared_ptr<CVNode>& vob : block_.VOBs()) {
            for (const CCellNode& cell : vob->Cells()) {
                const uint32_t first = cell.GetLBN();
                store(record, next_++, vob->VOBID(), cell.ID, first,
                      first + static_cast<uint32_t>(cell.PackCount()) - 1);
            }
        }
        return;
    }

    // One piece per interleaved unit and cell: a unit is a run of VOBUs with one unit number, walked
    // across the VOB's cells.
    struct Placed {
        const CVobuNode* vobu;
        uint8_t cellId;
    };
    for (const std::shared_ptr<CVNode>& vob : block_.VOBs()) {
        std::vector<Placed> walk;
        for (const CCellNode& cell : vob->Cells()) {
            for (const CVobuNode& vobu : cell.VOBUs()) walk.push_back({&vobu, cell.ID});
        }
        std::size_t at = 0;
        while (at < walk.size()) {
            const std::size_t start = at;
            while (at < walk.size() && walk[at].vobu->ILVUNum == walk[start].vobu->ILVUNum) ++at;
            const Placed& first = walk[start];
            const Placed& last = walk[at - 1];
            // A unit that runs across cells gives each cell a piece of its own VOBUs only, so that no two
            // pieces claim the same sectors; a cell of the range without VOBUs in the unit gets the unit.
            for (uint32_t id = first.cellId; id <= last.cellId; ++id) {
                uint32_t from = first.vobu->LBNumber, to = CellPieceLastSector(*last.vobu);
                bool own = false;
                for (std::size_t k = start; k < at; ++k) {
                    if (walk[k].cellId != id) continue;
                    if (!own) from = walk[k].vobu->LBNumber;
                    to = CellPieceLastSector(*walk[k].vobu);
                    own = true;
                }
                store(record, next_++, vob->VOBID(), id, from, to);
            }
        }
    }
}
