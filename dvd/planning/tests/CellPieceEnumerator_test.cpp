// Cell pieces of a block for the cell address tables: one per cell of a contiguous block, one per
// interleaved unit and cell of an interleaved or multi-angle block, numbered on from the table's pieces.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dvd/build/BlockLists.h"
#include "dvd/ifo/BSPLists.h"
#include "dvd/ifo/Maps.h"
#include "dvd/planning/CellPieceEnumerator.h"

namespace {

// A VOB of the block with the ID; each cell lists its VOBUs as (start sector, sectors, unit number).
struct PieceVobu {
    uint32_t sector, size;
    uint16_t unit;
};

void PieceAddVOB(CBlockNode& block, uint32_t id, const std::vector<std::vector<PieceVobu>>& cells) {
    CVNode& vob = block.AppendVNode();
    vob.SetVOBID(id);
    uint8_t cellId = 1;
    for (const std::vector<PieceVobu>& vobus : cells) {
        CCellNode& cell = vob.AppendCell();
        cell.ID = cellId++;
        for (const PieceVobu& v : vobus) {
            CVobuNode& vobu = cell.AppendVOBU();
            vobu.LBNumber = v.sector;
            vobu.PackCount = v.size;
            vobu.ILVUNum = v.unit;
        }
    }
}

// The piece numbers stored, in order.
std::vector<uint32_t>& PieceNumbers() {
    static std::vector<uint32_t> numbers;
    return numbers;
}

// Stores a piece into a title-set cell address table.
void PieceStore(BSPMolecule& record, uint32_t piece, uint32_t vobId, uint32_t cellId, uint32_t first,
                uint32_t last) {
    auto& table = static_cast<VTS_C_ADT&>(record);
    table.pieces.emplace_back();
    VTS_CPI& entry = table.pieces.back();
    entry.Bind(nullptr, &table);
    entry.Clear();
    entry.vobId.Set(vobId);
    entry.cellId.Set(cellId);
    entry.firstSector.Set(first);
    entry.lastSector.Set(last);
    PieceNumbers().push_back(piece);
}

struct PieceRun {
    uint32_t counted = 0;
    std::vector<std::string> pieces;
};

PieceRun PieceEnumerate(const CBlockNode& block, uint32_t before) {
    PieceNumbers().clear();
    VTS_C_ADT table;
    table.Bind(nullptr, nullptr);
    table.Clear();
    CellPieceEnumerator enumerator(block, before);
    PieceRun run;
    run.counted = enumerator.CountPieces();
    enumerator.Enumerate(&PieceStore, table);
    for (std::size_t i = 0; i < table.pieces.size(); ++i) {
        VTS_CPI& p = table.pieces[i];
        run.pieces.push_back(std::to_string(PieceNumbers()[i]) + ":" + std::to_string(p.vobId.Get()) + "/" +
                             std::to_string(p.cellId.Get()) + " " + std::to_string(p.firstSector.Get()) +
                             "-" + std::to_string(p.lastSector.Get()));
    }
    EXPECT_EQ(enumerator.NextPiece(), before + 1 + table.pieces.size());
    return run;
}

using PieceTexts = std::vector<std::string>;

TEST(CellPieceEnumerator, ContiguousBlockGivesOnePiecePerCell) {
    CBlockNode block;
    block.BlockType = kBlockContiguous;
    PieceAddVOB(block, 3, {{{100, 10, 0}, {110, 5, 0}}, {{115, 20, 0}}});
    PieceAddVOB(block, 4, {{{135, 1, 0}}});
    const PieceRun run = PieceEnumerate(block, 2);
    EXPECT_EQ(run.counted, 3u);
    EXPECT_EQ(run.pieces, (PieceTexts{"3:3/1 100-114", "4:3/2 115-134", "5:4/1 135-135"}));
}

TEST(CellPieceEnumerator, InterleavedUnitsWithinCellsGiveOnePiecePerUnit) {
    CBlockNode block;
    block.BlockType = kBlockInterleaved;
    // Units 0 and 1 in cell 1, unit 2 in cell 2; the second VOB's units 0 and 1 in its one cell.
    PieceAddVOB(block, 1, {{{0, 4, 0}, {4, 4, 0}, {8, 6, 1}}, {{14, 3, 2}}});
    PieceAddVOB(block, 2, {{{17, 2, 0}, {19, 2, 1}, {21, 2, 1}}});
    const PieceRun run = PieceEnumerate(block, 0);
    EXPECT_EQ(run.counted, 5u);
    EXPECT_EQ(run.pieces,
              (PieceTexts{"1:1/1 0-7", "2:1/1 8-13", "3:1/2 14-16", "4:2/1 17-18", "5:2/1 19-22"}));
}

// The pieces of a unit that runs across cells are cut at the cells: no two pieces share a sector.
TEST(CellPieceEnumerator, UnitRunningIntoTheNextCellGivesEachCellAPieceOfItsOwnVobus) {
    CBlockNode block;
    block.BlockType = kBlockMultiAngle;
    // Unit 1 starts in cell 1 and ends in cell 2; unit 3 runs across cells 3, 4 and 5.
    PieceAddVOB(block, 5,
                {{{0, 4, 0}, {4, 4, 1}},
                 {{8, 4, 1}, {12, 4, 2}, {16, 2, 3}},
                 {{18, 3, 3}},
                 {{21, 1, 3}, {22, 4, 3}, {26, 4, 4}}});
    const PieceRun run = PieceEnumerate(block, 10);
    EXPECT_EQ(run.counted, 8u);
    EXPECT_EQ(run.pieces, (PieceTexts{"11:5/1 0-3", "12:5/1 4-7", "13:5/2 8-11", "14:5/2 12-15",
                                      "15:5/2 16-17", "16:5/3 18-20", "17:5/4 21-25", "18:5/4 26-29"}));
}

TEST(CellPieceEnumerator, InterleavedVobWhoseFirstCellHasNoVobusGivesOnePiecePerCell) {
    CBlockNode block;
    block.BlockType = kBlockInterleaved;
    PieceAddVOB(block, 1, {{{0, 4, 0}, {4, 4, 1}}});
    PieceAddVOB(block, 2, {{}, {}});
    const PieceRun run = PieceEnumerate(block, 0);
    ASSERT_EQ(run.pieces.size(), 3u);
    EXPECT_EQ(run.pieces[0], "1:1/1 0-7");
    EXPECT_EQ(run.pieces[2].substr(0, 6), "3:2/2 ");
}

} // namespace
