// The program-chain information builder over a least-form volume tree: cell playback and position
// entries (block type and mode, flags, playback time, sectors), the cell limit, and the run and finish
// steps with the command table and program map.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/build/BlockLists.h"
#include "dvd/ifo/PGCInfo.h"
#include "dvd/operations/compilation/PGCError.h"
#include "dvd/planning/PGCInfoBuilder.h"
#include "dvd/planning/tests/CellTablesVolume.h"

namespace {

using celltables::Vobu;

// Ticks of a 27 MHz clock: 27,000,000 * 1001 / 30000 = 900,900 for an NTSC frame and 27,000,000 /
// 25 = 1,080,000 for a PAL frame.
constexpr int64_t kPgcBuildNtscFrame = 900900;
constexpr int64_t kPgcBuildPalFrame = 1080000;

// Serialises the record and prints its bytes as upper-case hex pairs parted by blanks, so a whole
// entry can be compared with one string and a mismatch shows which byte differs.
std::string PgcBuildHex(BSPMolecule& record) {
    std::ostringstream out;
    record.Write(out, false);
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    for (const char c : out.str()) {
        // A plain char may be signed; without the cast a byte such as 0xC1 would be negative and
        // index outside the digits.
        const auto b = static_cast<uint8_t>(c);
        if (!text.empty()) text += ' ';
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// A record in its own storage, and a builder over it for the volume's title chain.
struct PgcBuild {
    // The record is bound and cleared before the builder gets it. The builder goes on writing into
    // this same record, so pgci has to outlive it; being declared first, it is destroyed last.
    explicit PgcBuild(celltables::Volume& volume, bool ntsc = true) {
        pgci.Bind(nullptr, nullptr);
        pgci.Clear();
        builder = std::make_unique<PGCInfoBuilder>(volume.project.volume, pgci, volume.Chain(), ntsc,
                                                   PGCInfoBuilder::kTitleSetFile);
    }
    // The playback and position tables are lists that stay empty for a chain without cells, so
    // at(0) also checks that the table was built.
    C_PBI& Cell(std::size_t k) { return pgci.cellPlayback.at(0).cells.at(k); }
    C_POSI& Position(std::size_t k) { return pgci.cellPositions.at(0).cells.at(k); }

    PGCI pgci;
    std::unique_ptr<PGCInfoBuilder> builder;
};

TEST(PGCInfoBuilderCells, InterleavedCellWithItsFlagsTimeAndSectors) {
    celltables::Volume volume;
    CBlockNode& block = volume.AddBlock(kBlockInterleaved);
    // Each VOBU gives first sector, sector count, interleaved unit and duration. The durations add
    // up to 31 frames, which is 1 second and 1 frame. The first unit covers the VOBUs at 100 and
    // 110 and ends at 110 + 5 - 1 = 114; the cell ends at 115 + 20 - 1 = 134.
    CVNode& vob = celltables::Volume::AddVOB(block, 7,
                                             {{{100, 10, 0, 10 * kPgcBuildNtscFrame},
                                               {110, 5, 0, 10 * kPgcBuildNtscFrame},
                                               {115, 20, 1, 11 * kPgcBuildNtscFrame}}});
    vob.Cells()[0].Discon = true;
    // The pair names the VOB by its place in the title, counted from 1, and then the cell. The
    // position entry below shows the VOB's own ID, 7, instead.
    CellRef& entry = volume.AddProgram({{1, 1}}).Cells()[0];
    entry.Seamless = 1;
    entry.AccessRestriction = 1;
    entry.StillTime = 0x0A;
    entry.VOBUStill = 1;
    entry.CellCommandNumber = 2;

    PgcBuild build(volume);
    build.builder->BuildCellTables();
    // Asserted because the entry is read next.
    ASSERT_EQ(build.pgci.cellPlayback.at(0).cells.size(), 1u);
    // Category 0F 60 0A 02 (seamless, interleaved, STC discontinuity, seamless angle change; VOBU still,
    // restricted; still 10 s; cell command 2); 00:00:01 frame 1 at 30 frames; first VOBU 100; the first
    // interleaved unit ends at 114; last VOBU 115; last sector 134.
    EXPECT_EQ(PgcBuildHex(build.Cell(0)),
              "0F 60 0A 02 00 00 01 C1 00 00 00 64 00 00 00 72 00 00 00 73 00 00 00 86");
    EXPECT_EQ(PgcBuildHex(build.Position(0)), "00 07 00 01");
}

TEST(PGCInfoBuilderCells, PlaybackTimesOfNtscAndPalCells) {
    struct Case {
        bool ntsc;
        int64_t duration;
        const char* time;
    };
    // Time digits are stored as decimal pairs, with the frame rate in the top two bits of the last
    // byte: 0xC0 + 0x01 for NTSC, 0x40 + 0x01 for PAL, 0xC0 + 0x29 = 0xE9 for frame 29. An NTSC
    // second counts as 30 whole frames, so the third case is 5025 * 30 + 29 frames.
    for (const Case c : {Case{true, 31 * kPgcBuildNtscFrame, "00 00 01 C1"},
                         Case{false, 26 * kPgcBuildPalFrame, "00 00 01 41"},
                         Case{true, (3600 + 23 * 60 + 45) * 30 * kPgcBuildNtscFrame + 29 * kPgcBuildNtscFrame,
                              "01 23 45 E9"}}) {
        celltables::Volume volume;
        CBlockNode& block = volume.AddBlock(kBlockContiguous);
        // A single VOBU of 4 sectors from sector 0: first and last VOBU both start at 0, the last
        // sector is 3, and the interleaved unit end stays 0 because the block is contiguous.
        celltables::Volume::AddVOB(block, 1, {{{0, 4, 0, c.duration}}});
        volume.AddProgram({{1, 1}});
        PgcBuild build(volume, c.ntsc);
        build.builder->BuildCellTables();
        EXPECT_EQ(PgcBuildHex(build.Cell(0)),
                  std::string("01 00 00 00 ") + c.time + " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 03");
    }
}

TEST(PGCInfoBuilderCells, CellWithoutVobusHasNoSectors) {
    celltables::Volume volume;
    CBlockNode& block = volume.AddBlock(kBlockMultiAngle);
    // One cell with an empty VOBU list. The time is zero but keeps the NTSC rate bits (C0), and
    // the last sector must be 0 rather than a wrapped 0 - 1. The leading 55 still marks the cell
    // as interleaved and as the first of an angle block.
    celltables::Volume::AddVOB(block, 2, {{}});
    volume.AddProgram({{1, 1}});
    PgcBuild build(volume);
    build.builder->BuildCellTables();
    EXPECT_EQ(PgcBuildHex(build.Cell(0)),
              "55 00 00 00 00 00 00 C0 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
}

// Block modes and types of every cell entry of a title whose angle count is given; the chain plays a
// multi-angle block of `cells` VOBs (one cell each), then a contiguous block.
std::vector<std::pair<uint32_t, uint32_t>> PgcBuildBlockModes(uint32_t angles, uint32_t cells) {
    celltables::Volume volume(angles);
    volume.AddBlock(kBlockMultiAngle);
    CBlockNode& plain = volume.AddBlock(kBlockContiguous);
    // Taken only after both blocks exist: the blocks sit in a vector, and adding the second may
    // move the first, which would leave an earlier reference dangling.
    CBlockNode& angleBlock = volume.Titles().vobs.Blocks()[0];
    std::vector<std::pair<uint16_t, uint8_t>> played;
    for (uint32_t i = 0; i < cells; ++i) {
        celltables::Volume::AddVOB(angleBlock, i + 1, {{{10 * i, 10, 0, kPgcBuildNtscFrame}}});
        played.emplace_back(static_cast<uint16_t>(i + 1), 1);
    }
    celltables::Volume::AddVOB(plain, 99, {{{500, 10, 0, kPgcBuildNtscFrame}}});
    // The angle VOBs come first in the title, so this one is number cells + 1 in play order
    // although its ID is 99.
    played.emplace_back(static_cast<uint16_t>(cells + 1), 1);
    volume.AddProgram(played);
    PgcBuild build(volume);
    build.builder->BuildCellTables();
    std::vector<std::pair<uint32_t, uint32_t>> modes;
    // Runs to k == cells inclusive, to take in the contiguous cell after the angle cells.
    for (std::size_t k = 0; k <= cells; ++k) {
        modes.emplace_back(build.Cell(k).category.blockMode.Get(), build.Cell(k).category.blockType.Get());
        EXPECT_EQ(build.Cell(k).category.interleaved.Get(), k < cells ? 1u : 0u);
    }
    return modes;
}

TEST(PGCInfoBuilderCells, AngleBlockModesFollowTheTitlesAngles) {
    using Modes = std::vector<std::pair<uint32_t, uint32_t>>;
    // Mode 1 opens a group, 2 is inside it and 3 closes it, with the title's angle count as the
    // group length. Four cells at 2 angles therefore make two groups, three cells at 3 angles make
    // one with a middle entry, and the contiguous cell gets 0, 0.
    EXPECT_EQ(PgcBuildBlockModes(2, 4), (Modes{{1, 1}, {3, 1}, {1, 1}, {3, 1}, {0, 0}}));
    EXPECT_EQ(PgcBuildBlockModes(3, 3), (Modes{{1, 1}, {2, 1}, {3, 1}, {0, 0}}));
    // A title that gives 0 angles counts as one angle: every cell begins a group.
    EXPECT_EQ(PgcBuildBlockModes(0, 2), (Modes{{1, 1}, {1, 1}, {0, 0}}));
}

TEST(PGCInfoBuilderCells, CellCommandNumberOfEachEntryAsPlannedAngleEntriesSharingOne) {
    celltables::Volume volume(2);
    volume.AddBlock(kBlockContiguous);
    volume.AddBlock(kBlockMultiAngle);
    // Fetched after both AddBlock calls, since adding a block may move the earlier ones.
    std::vector<CBlockNode>& blocks = volume.Titles().vobs.Blocks();
    celltables::Volume::AddVOB(blocks[0], 1, {{{0, 2, 0, kPgcBuildNtscFrame}}});
    celltables::Volume::AddVOB(blocks[1], 2, {{{2, 2, 0, kPgcBuildNtscFrame}}});
    celltables::Volume::AddVOB(blocks[1], 3, {{{4, 2, 0, kPgcBuildNtscFrame}}});
    CPGNode& program = volume.AddProgram({{1, 1}, {2, 1}, {3, 1}});
    // The planner numbered the entry point of the plain cell 1 and that of the angle cell 2, whose
    // two angle entries share it.
    program.Cells()[0].CellCommandNumber = 1;
    program.Cells()[1].CellCommandNumber = 2;
    program.Cells()[2].CellCommandNumber = 2;
    PgcBuild build(volume);
    build.builder->BuildCellTables();
    // The builder copies the planned numbers as they are: it neither renumbers them nor gives the
    // second angle entry one of its own.
    EXPECT_EQ(build.Cell(0).category.command.Get(), 1u);
    EXPECT_EQ(build.Cell(1).category.command.Get(), 2u);
    EXPECT_EQ(build.Cell(2).category.command.Get(), 2u);
    EXPECT_EQ(build.Cell(1).category.blockMode.Get(), 1u);
    EXPECT_EQ(build.Cell(2).category.blockMode.Get(), 3u);
}

TEST(PGCInfoBuilderCells, AtMost255Cells) {
    for (const uint32_t count : {255u, 256u}) {
        celltables::Volume volume;
        CBlockNode& block = volume.AddBlock(kBlockContiguous);
        celltables::Volume::AddVOB(block, 1, {{{0, 1, 0, kPgcBuildNtscFrame}}});
        // One cell played over and over is enough, because the limit counts the entries of the
        // chain and not distinct cells.
        volume.AddProgram(std::vector<std::pair<uint16_t, uint8_t>>(count, {1, 1}));
        PgcBuild build(volume);
        if (count == 255) {
            build.builder->BuildCellTables();
            EXPECT_EQ(build.pgci.cellPlayback.at(0).cells.size(), 255u);
            EXPECT_EQ(build.pgci.cellPositions.at(0).cells.size(), 255u);
            continue;
        }
        // Building the fixture succeeds even with 256 cells; the limit is checked when the tables
        // are built. Another exception type would not be caught here and would fail the test.
        try {
            build.builder->BuildCellTables();
            FAIL() << "no error";
        } catch (const pgc_error& error) {
            EXPECT_EQ(error.GetError(), kPGCErrorDefaultCode);
            EXPECT_NE(std::string(error.what()).find("More than 255 cells in PGC."), std::string::npos);
            EXPECT_EQ(error.Info().reference, "Pa");
        }
        // The check comes before any table is added, so the failed call leaves no half-built
        // playback table behind.
        EXPECT_TRUE(build.pgci.cellPlayback.empty());
    }
}

TEST(PGCInfoBuilderRun, TablesOfTheChainThenTheCompiledCommandsAtFinish) {
    celltables::Volume volume;
    CBlockNode& block = volume.AddBlock(kBlockContiguous);
    // Cell 1 takes sectors 0 to 7 and cell 2 sectors 8 to 11. Each is played by its own program,
    // so the program map has a second entry that starts at cell 2.
    celltables::Volume::AddVOB(block, 1, {{{0, 8, 0, kPgcBuildNtscFrame}}, {{8, 4, 0, kPgcBuildNtscFrame}}});
    volume.AddProgram({{1, 1}}).Cells()[0].CellCommandNumber = 1;
    volume.AddProgram({{1, 2}});
    PgcBuild build(volume);
    build.builder->Run();

    ASSERT_EQ(build.pgci.commands.size(), 1u);
    // The end is the offset of the last byte: an 8-byte table head and three 8-byte commands (two
    // pre-commands, one cell command) fill 32 bytes, so it is 31.
    EXPECT_EQ(build.pgci.commands[0].info.end.Get(), 8u * 3 + 7);
    ASSERT_EQ(build.pgci.programMap.size(), 1u);
    EXPECT_EQ(build.pgci.programMap[0].entries.at(1).cell.Get(), 2u);
    EXPECT_EQ(build.pgci.cellPlayback.at(0).cells.size(), 2u);
    EXPECT_EQ(build.Cell(1).firstVobuStart.Get(), 8u);
    EXPECT_EQ(build.Cell(0).category.command.Get(), 1u);
    EXPECT_EQ(build.Position(1).cellId.Get(), 2u);
    EXPECT_EQ(build.pgci.commands[0].preCommands[0].command.Get64(), 0u); // compiled only at Finish

    // Set between Run and Finish, so that a Finish that wiped the palette of a chain with cells
    // would show.
    build.pgci.general.palette[3].luminance.Set(0x55);
    build.builder->Finish();
    EXPECT_EQ(build.pgci.commands[0].preCommands[0].command.Get64(), 0x0001000000000003ull);
    EXPECT_EQ(build.pgci.commands[0].preCommands[1].command.Get64(), 0x0001000000000004ull);
    EXPECT_EQ(build.pgci.commands[0].cellCommands[0].command.Get64(), 0x0001000000000005ull);
    // The chain has cells: the palette stays.
    EXPECT_EQ(build.pgci.general.palette[3].luminance.Get(), 0x55u);

    // Laid out, the general part numbers 2 programs and 2 cells.
    build.pgci.Layout(0, nullptr);
    // Read after Layout, which fills in these counts from the tables.
    EXPECT_EQ(build.pgci.general.count.programs.Get(), 2u);
    EXPECT_EQ(build.pgci.general.count.cells.Get(), 2u);
}

TEST(PGCInfoBuilderRun, ChainWithoutCellsHasNoCellTablesAndABlackPalette) {
    celltables::Volume volume;
    volume.Chain();
    PgcBuild build(volume);
    // Given non-zero values first; otherwise the zeros expected after Finish could be left over
    // from the constructor's Clear.
    for (PGC_SP_PLT& entry : build.pgci.general.palette) {
        entry.luminance.Set(0x10);
        entry.cr.Set(0x80);
        entry.cb.Set(0x80);
    }
    build.builder->BuildCellTables();
    EXPECT_TRUE(build.pgci.cellPlayback.empty());
    EXPECT_TRUE(build.pgci.cellPositions.empty());
    build.builder->Finish();
    for (PGC_SP_PLT& entry : build.pgci.general.palette) {
        // The OR is zero only when all three components are zero.
        EXPECT_EQ(entry.luminance.Get() | entry.cr.Get() | entry.cb.Get(), 0u);
    }
}

TEST(PGCInfoBuilderRun, EditorBoundToTheProjectChainOfTheNodesName) {
    celltables::Volume volume;
    PgcBuild build(volume);
    EXPECT_TRUE(build.builder->Chain().IsValid());
    EXPECT_EQ(build.builder->Chain().GetName(), "Pa");
    EXPECT_TRUE(build.builder->IsNTSC());
    EXPECT_EQ(build.builder->FileKind(), PGCInfoBuilder::kTitleSetFile);

    // Renamed before the second builder is made, because the builder looks up the project chain by
    // the node's Ref. A name without a match does not make the constructor throw; it leaves an
    // invalid editor, which callers can test with IsValid.
    volume.Chain().Ref = "Nobody";
    PgcBuild unbound(volume);
    EXPECT_FALSE(unbound.builder->Chain().IsValid());
}

} // namespace
