// The cell tables, command table, program map, time map and cell address table built from a least-form
// volume tree, written as a title set and read back by libdvdread's ifoOpen field by field.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dvd/build/BlockLists.h"
#include "dvd/ifo/BSPLists.h"
#include "dvd/ifo/PGCTables.h"
#include "dvd/ifo/tests/IfoOutsideDisc.h"
#include "dvd/ifo/tests/VideoTsCheck.h"
#include "dvd/planning/CellPieceEnumerator.h"
#include "dvd/planning/PGCInfoBuilder.h"
#include "dvd/planning/TimeMapBuilder.h"
#include "dvd/planning/tests/CellTablesVolume.h"

extern "C" {
#include <dvdread/ifo_types.h>
}

namespace {

using celltables::Vobu;

constexpr int64_t kCellsOutsideHalfSecond = 13500000;

using videots::ByValue;

void CellsOutsidePiece(BSPMolecule& record, uint32_t, uint32_t vobId, uint32_t cellId, uint32_t first,
                       uint32_t last) {
    auto& table = static_cast<VTS_C_ADT&>(record);
    table.pieces.emplace_back();
    VTS_CPI& piece = table.pieces.back();
    piece.Bind(nullptr, &table);
    piece.Clear();
    piece.vobId.Set(vobId);
    piece.cellId.Set(cellId);
    piece.firstSector.Set(first);
    piece.lastSector.Set(last);
}

// The title domain: a contiguous VOB of two cells (4 VOBUs of 10 sectors, half a second each), then a
// two-angle block of two VOBs of one cell each, whose VOBUs form interleaved units 0 and 1. The chain
// plays cell 1 (program 1, cell command 1), then cell 2 and the angle cells (program 2). PAL.
struct CellsOutsideTitle {
    CellsOutsideTitle() : volume(2) {
        volume.AddBlock(kBlockContiguous);
        volume.AddBlock(kBlockMultiAngle);
        std::vector<CBlockNode>& blocks = volume.Titles().vobs.Blocks();
        const int64_t h = kCellsOutsideHalfSecond;
        celltables::Volume::AddVOB(blocks[0], 1,
                                   {{{0, 10, 0, h}, {10, 10, 0, h}}, {{20, 10, 0, h}, {30, 10, 0, h}}});
        celltables::Volume::AddVOB(blocks[1], 2, {{{40, 5, 0, h}, {45, 5, 0, h}, {50, 6, 1, h}}});
        celltables::Volume::AddVOB(blocks[1], 3, {{{56, 5, 0, h}, {61, 5, 0, h}, {66, 6, 1, h}}});
        volume.AddProgram({{1, 1}}).Cells()[0].CellCommandNumber = 1;
        volume.AddProgram({{1, 2}, {2, 1}, {3, 1}});
        for (CVNode* vob : {blocks[1].VOBs()[0].get(), blocks[1].VOBs()[1].get()})
            vob->Cells()[0].AngleCount = 2;
    }
    celltables::Volume volume;
};

TEST(CellTablesOutsideRead, LibdvdreadReadsTheBuiltTablesFieldByField) {
    CellsOutsideTitle title;
    ifodisc::MinimalDisc disc({}, {});
    VTSI& vtsi = disc.vtsi;

    // The title chain's record, built from the tree: first pass, then the finish step.
    PGCI pgci;
    pgci.Bind(nullptr, nullptr);
    pgci.Clear();
    pgci.general.time.seconds.SetBCD(2);
    PGCInfoBuilder builder(title.volume.project.volume, pgci, title.volume.Chain(), false,
                           PGCInfoBuilder::kTitleSetFile);
    builder.Run();
    builder.Finish();
    vtsi.titleChains.chains[0].CopyFrom(pgci);

    // The time map of chain 1 (unit 1 s), one AddCell per cell and per angle group.
    BSPResizeCleared(vtsi.timeMaps, 1, &vtsi);
    VTS_TMAPT& maps = vtsi.timeMaps[0];
    BSPResizeCleared(maps.pointers, 1, &maps);
    BSPResizeCleared(maps.maps, 1, &maps);
    maps.maps[0].timeUnit.Set(1);
    std::vector<CBlockNode>& blocks = title.volume.Titles().vobs.Blocks();
    TimeMapBuilder timeMap(vtsi);
    timeMap.Start(1, 5 * kCellsOutsideHalfSecond + 1, false);
    timeMap.AddCell(blocks[0].VOB(0).Cells()[0]);
    timeMap.AddCell(blocks[0].VOB(0).Cells()[1]);
    timeMap.AddCell(blocks[1].VOB(0).Cells()[0]);
    timeMap.End();

    // The cell address table: the pieces of both blocks; the VOBU address map: every VOBU.
    vtsi.cells.pieces.clear();
    uint32_t pieces = 0;
    for (const CBlockNode& block : blocks) {
        CellPieceEnumerator enumerator(block, pieces);
        pieces += enumerator.CountPieces();
        enumerator.Enumerate(&CellsOutsidePiece, vtsi.cells);
    }
    vtsi.cells.info.vobs.Set(3);
    std::vector<uint32_t> starts;
    for (const CBlockNode& block : blocks)
        for (const auto& vob : block.VOBs())
            for (const CCellNode& cell : vob->Cells())
                for (const CVobuNode& vobu : cell.VOBUs()) starts.push_back(vobu.LBNumber);
    BSPResizeCleared(vtsi.vobus.vobus, starts.size(), &vtsi.vobus);
    for (std::size_t i = 0; i < starts.size(); ++i) vtsi.vobus.vobus[i].sector.Set(starts[i]);

    // Lay the title set out again and store what the finish step stores.
    const uint32_t size = vtsi.Layout(0, nullptr);
    VTSI_MAT& mat = vtsi.mat;
    FinishPGCTable(vtsi.titleChains);
    maps.pointers[0].start.Set(8 + 4);
    maps.info.end.Set(maps.Size(0) - 1);
    const uint32_t sectors = ifodisc::Sectors(size);
    for (BSPAtom* start :
         {&mat.chapterSearchStart, &mat.titleChainsStart, &mat.menuTableStart, &mat.timeMapsStart,
          &mat.menuCellsStart, &mat.menuVobusStart, &mat.cellsStart, &mat.vobusStart})
        ifodisc::ToSector(*start);
    mat.titleVobsStart.Set(sectors);
    mat.vtsiEa.Set(sectors - 1);
    mat.vtsEa.Set(2 * sectors + 72 - 1);

    ifodisc::TempFolder folder;
    disc.WriteTo(folder.Path());
    EXPECT_EQ(videots::TableProblems(folder.Path()), "");
    // The reader outlives the information file handle.
    videots::Reader reader(folder.Path());
    ASSERT_NE(reader.dvd, nullptr) << reader.log;
    videots::Reader::Ifo ifo = reader.Open(1);
    ASSERT_NE(ifo, nullptr) << reader.log;
    EXPECT_EQ(reader.log.find("CHECK_VALUE failed"), std::string::npos) << reader.log;

    ASSERT_NE(ifo->vts_pgcit, nullptr);
    const pgc_t* pgc = ifo->vts_pgcit->pgci_srp[0].pgc;
    ASSERT_NE(pgc, nullptr);
    EXPECT_EQ(ByValue(pgc->nr_of_programs), 2u);
    ASSERT_EQ(ByValue(pgc->nr_of_cells), 4u);
    // Pointer members of libdvdread's packed structures are copied out before use (they may be misaligned).
    const pgc_program_map_t* programMap = pgc->program_map;
    const cell_playback_t* playback = pgc->cell_playback;
    const cell_position_t* positions = pgc->cell_position;
    const pgc_command_tbl_t* commands = pgc->command_tbl;
    ASSERT_NE(programMap, nullptr);
    EXPECT_EQ(ByValue(programMap[0]), 1u);
    EXPECT_EQ(ByValue(programMap[1]), 2u);

    // Cell playback: block mode and type, interleaving, sectors and the cell command number.
    struct Cell {
        uint64_t mode, type, interleaved, first, ilvuEnd, lastVobu, last, command, vob, id;
    };
    const Cell expected[4] = {{0, 0, 0, 0, 0, 10, 19, 1, 1, 1},
                              {0, 0, 0, 20, 0, 30, 39, 0, 1, 2},
                              {1, 1, 1, 40, 49, 50, 55, 0, 2, 1},
                              {3, 1, 1, 56, 65, 66, 71, 0, 3, 1}};
    for (int k = 0; k < 4; ++k) {
        const cell_playback_t& cell = playback[k];
        EXPECT_EQ(ByValue(cell.block_mode), expected[k].mode) << k;
        EXPECT_EQ(ByValue(cell.block_type), expected[k].type) << k;
        EXPECT_EQ(ByValue(cell.interleaved), expected[k].interleaved) << k;
        EXPECT_EQ(ByValue(cell.seamless_angle), 1u) << k;
        EXPECT_EQ(ByValue(cell.first_sector), expected[k].first) << k;
        EXPECT_EQ(ByValue(cell.first_ilvu_end_sector), expected[k].ilvuEnd) << k;
        EXPECT_EQ(ByValue(cell.last_vobu_start_sector), expected[k].lastVobu) << k;
        EXPECT_EQ(ByValue(cell.last_sector), expected[k].last) << k;
        EXPECT_EQ(ByValue(cell.cell_cmd_nr), expected[k].command) << k;
        EXPECT_EQ(ByValue(positions[k].vob_id_nr), expected[k].vob) << k;
        EXPECT_EQ(ByValue(positions[k].cell_nr), expected[k].id) << k;
    }
    // One second at 25 frames a second: 00:00:01 frame 0, rate 1.
    EXPECT_EQ(ByValue(playback[0].playback_time.second), 0x01u);
    EXPECT_EQ(ByValue(playback[0].playback_time.frame_u), 0x40u);

    // The commands: goto 3 and goto 4 before, goto 5 as cell command 1.
    ASSERT_NE(commands, nullptr);
    ASSERT_EQ(ByValue(commands->nr_of_pre), 2u);
    EXPECT_EQ(ByValue(commands->nr_of_post), 0u);
    ASSERT_EQ(ByValue(commands->nr_of_cell), 1u);
    EXPECT_EQ(ByValue(commands->pre_cmds[1].bytes[7]), 4u);
    EXPECT_EQ(ByValue(commands->cell_cmds[0].bytes[1]), 1u);
    EXPECT_EQ(ByValue(commands->cell_cmds[0].bytes[7]), 5u);

    // Time map: 2.5 s in units of 1 s, entries at 1 s (second cell's first VOBU) and 2 s (the angle
    // block's first VOBU), each the last entry of its cell.
    ASSERT_NE(ifo->vts_tmapt, nullptr);
    ASSERT_EQ(ByValue(ifo->vts_tmapt->nr_of_tmaps), 1u);
    const vts_tmap_t* tmaps = ifo->vts_tmapt->tmap;
    EXPECT_EQ(ByValue(tmaps[0].tmu), 1u);
    ASSERT_EQ(ByValue(tmaps[0].nr_of_entries), 2u);
    const map_ent_t* entries = tmaps[0].map_ent;
    EXPECT_EQ(ByValue(entries[0]), 0x80000000u | 20u);
    EXPECT_EQ(ByValue(entries[1]), 0x80000000u | 40u);

    // Cell addresses: one piece per cell of the contiguous VOB and per unit of each angle VOB.
    ASSERT_NE(ifo->vts_c_adt, nullptr);
    EXPECT_EQ(ByValue(ifo->vts_c_adt->nr_of_vobs), 3u);
    ASSERT_EQ(pieces, 6u);
    const cell_adr_t* adr = ifo->vts_c_adt->cell_adr_table;
    EXPECT_EQ(ByValue(adr[0].last_sector), 19u);
    EXPECT_EQ(ByValue(adr[2].start_sector), 40u);
    EXPECT_EQ(ByValue(adr[2].last_sector), 49u);
    EXPECT_EQ(ByValue(adr[5].vob_id), 3u);
    EXPECT_EQ(ByValue(adr[5].start_sector), 66u);
    EXPECT_EQ(ByValue(adr[5].last_sector), 71u);
}

} // namespace
