// Tests of the title-set table builder: its step order, title chain table, time maps, cell address tables,
// VOBU maps, stream attributes and finish step.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/build/VIDEOTSLayout.h"
#include "dvd/ifo/BSPLists.h"
#include "dvd/ifo/VTSI.h"
#include "dvd/model/StreamAttributeEditors.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/planning/PGCInfoBuilder.h"
#include "dvd/planning/TitleSetTableBuilder.h"
#include "dvd/planning/tests/TableProject.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

using tableproject::kTicksPerSecond;

// Title set V1 with title t1 and search pointers s1 to s3 naming P1 to P3 (PAL 4:3 video of the given
// lengths in seconds, the given time intervals); `extra` holds further keys of every chain.
std::string TstbProject(const std::vector<double>& seconds, const std::vector<uint32_t>& intervals,
                        const std::string& extra = "") {
    std::string text = "DR = { PGC = [ ";
    std::string pointers;
    for (std::size_t i = 0; i < seconds.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        if (i != 0) {
            text += ",\n ";
            pointers += ", ";
        }
        text +=
            "P" + n +
            " = { domain = \"VTS\"; vtsIDReference = \"V1\"; ttIDReference = \"t1\"; srpIDReference = \"s" +
            n + "\"; entryType = " + (i == 0 ? "true" : "false") +
            "; UseGlobalPalette = false; timeInterval = " + std::to_string(intervals.at(i)) + "; " + extra +
            " track = [ " + tableproject::VideoTrack("pal43", seconds[i]) + " ] }";
        pointers += "s" + n + " = { bpIDReference = \"P" + n + "\" }";
    }
    text += " ];\n VTS = [ V1 = { VTSTT = [ t1 = { } ]; VTS_PGCI_SRP = [ " + pointers + " ] } ] }";
    return text;
}

// The project, its title set V1 in the volume with PAL titles and menus.
struct TstbFixture {
    tableproject::VideoFacts facts;
    tableproject::Project project;
    CVTSNode& vts;

    explicit TstbFixture(const std::string& text) : project(text), vts(project.volume.AppendTitleSet("V1")) {
        for (DomainContent* part : {&vts.Title(), &vts.Menu()}) {
            part->video.VideoFormat = 1;
            part->video.HorizontalResolution = 720;
            part->video.VerticalResolution = 576;
        }
    }
    // A title chain of the title part whose one program plays one cell of the given ticks.
    void AddTitleChain(const std::string& ref, int64_t ticks, uint32_t firstSector = 0) {
        tableproject::AddChain(vts.Title(), ref, tableproject::AddVOB(vts.Title(), {ticks}, 1, firstSector));
    }
};

// ---- Set-up and steps -----------------------------------------------------------------------------------

TEST(TitleSetTableBuilder, UnknownTitleSetFailsAtConstruction) {
    TstbFixture f(TstbProject({10.0}, {0}));
    EXPECT_EQ(tableproject::ErrorText([&] { TitleSetTableBuilder builder(f.project.volume, "V9"); }),
              "VTS V9 not found.");
}

TEST(TitleSetTableBuilder, WithoutTitleUnitNoChainsAndNoTimeMaps) {
    TstbFixture f(TstbProject({10.0}, {1}));
    TitleSetTableBuilder builder(f.project.volume, "V1");
    builder.Build();
    EXPECT_TRUE(f.vts.Info().titleChains.chains.empty());
    EXPECT_TRUE(f.vts.Info().titleChains.pointers.empty());
    EXPECT_TRUE(f.vts.Info().timeMaps.empty());
    EXPECT_TRUE(builder.ChainBuilders().empty());
}

TEST(TitleSetTableBuilder, TitleChainsInUnitOrderWithTheirCategories) {
    std::string text = TstbProject({10.0, 10.0}, {0, 0}, "PTL_ID_FLD = 4660;");
    text.replace(text.find("P2 = { "), 7, "P2 = { parentalGroupIDReference = \"grp\"; ");
    TstbFixture f(text);
    f.AddTitleChain("P1", 10 * kTicksPerSecond);
    f.AddTitleChain("P2", 10 * kTicksPerSecond);
    f.vts.Title().nav.LUs()[0].PGCs()[0].TitleNum = 1;
    f.vts.Title().nav.LUs()[0].PGCs()[1].TitleNum = 129; // keeps its low 7 bits
    TitleSetTableBuilder builder(f.project.volume, "V1");
    builder.Build();
    const VTS_PGCIT& table = f.vts.Info().titleChains;
    ASSERT_EQ(table.pointers.size(), 2u);
    ASSERT_EQ(table.chains.size(), 2u);
    EXPECT_EQ(table.pointers[0].category.entry.Get(), 1u);
    EXPECT_EQ(table.pointers[0].category.title.Get(), 1u);
    EXPECT_EQ(table.pointers[0].category.blockMode.Get(), 0u);
    EXPECT_EQ(table.pointers[0].category.mask.Get(), 4660u);
    EXPECT_EQ(table.pointers[1].category.entry.Get(), 0u);
    EXPECT_EQ(table.pointers[1].category.title.Get(), 1u);
    EXPECT_EQ(table.pointers[1].category.blockMode.Get(), 1u);
    // One chain builder per chain, run at once: PAL 10 s in the general part.
    ASSERT_EQ(builder.ChainBuilders().size(), 2u);
    EXPECT_EQ(&builder.ChainBuilders()[1]->Record(), &table.chains[1]);
    EXPECT_EQ(table.chains[1].general.time.seconds.GetBCD(), 10u);
}

TEST(TitleSetTableBuilder, TimeIntervalIsCheckedBeforeTheTimeMapsAreBuilt) {
    // 59 s with interval 60: the chain's builder clears the interval, so its map gets time unit 0.
    TstbFixture f(TstbProject({59.0}, {60}));
    f.AddTitleChain("P1", 59 * kTicksPerSecond);
    TitleSetTableBuilder builder(f.project.volume, "V1");
    builder.Build();
    ASSERT_EQ(f.vts.Info().timeMaps.size(), 1u);
    const VTS_TMAP& map = f.vts.Info().timeMaps[0].maps.at(0);
    EXPECT_EQ(map.timeUnit.Get(), 0u);
    EXPECT_EQ(map.entryCount.Get(), 0u);
}

TEST(TitleSetTableBuilder, AttributeErrorStopsBeforeAnyTable) {
    TstbFixture f(TstbProject({10.0}, {0}));
    f.AddTitleChain("P1", 10 * kTicksPerSecond);
    f.vts.Title().video.HorizontalResolution = 640;
    TitleSetTableBuilder builder(f.project.volume, "V1");
    EXPECT_EQ(tableproject::ErrorText([&] { builder.Build(); }), "Illegal picture resolution.");
    EXPECT_TRUE(f.vts.Info().titleChains.chains.empty());
    EXPECT_EQ(builder.InformationSectors(), 0u);
}

TEST(TitleSetTableBuilder, TimeIntervalWidenedUntilTheMapHoldsIt) {
    struct Case {
        double seconds;
        uint32_t interval;
        uint32_t expected;
    };
    for (const Case& c : {Case{5000.0, 1, 3}, Case{2048.0, 1, 1}, Case{100.0, 0, 0}}) {
        SCOPED_TRACE(c.seconds);
        TstbFixture f(TstbProject({c.seconds}, {c.interval}));
        f.AddTitleChain("P1", static_cast<int64_t>(c.seconds) * kTicksPerSecond, 100);
        TitleSetTableBuilder builder(f.project.volume, "V1");
        builder.Build();
        EXPECT_EQ(f.project.Chain("P1").GetTimeInterval(), c.expected);
        const VTS_TMAP& map = f.vts.Info().timeMaps.at(0).maps.at(0);
        EXPECT_EQ(map.timeUnit.Get(), c.expected);
        const std::size_t entries =
            c.expected == 0 ? 0 : (static_cast<std::size_t>(c.seconds) - 1) / c.expected;
        EXPECT_EQ(map.entryCount.Get(), entries);
        if (entries != 0) {
            // Every time falls in the cell's one VOBU, the last entry flagged.
            auto& list = const_cast<VTS_TMAP&>(map).Entries().entries;
            EXPECT_EQ(list.front().sector.Get(), 100u);
            EXPECT_EQ(list.back().flag.Get(), 1u);
        }
    }
}

TEST(TitleSetTableBuilder, AngleGroupRunningPastItsProgramIsRefused) {
    TstbFixture f(TstbProject({10.0}, {1}));
    f.AddTitleChain("P1", 10 * kTicksPerSecond);
    f.vts.Title().vobs.Blocks()[0].VOB(0).Cells()[0].AngleCount = 2;
    TitleSetTableBuilder builder(f.project.volume, "V1");
    EXPECT_EQ(tableproject::ErrorText([&] { builder.Build(); }),
              "Error while processing navigation information.");
}

// ---- Address tables -------------------------------------------------------------------------------------

TEST(TitleSetTableBuilder, NoMenuVOBDataNoMenuAddressTables) {
    TstbFixture f(TstbProject({10.0}, {0}));
    TitleSetTableBuilder builder(f.project.volume, "V1");
    builder.Build();
    const VTSI& info = f.vts.Info();
    EXPECT_TRUE(info.menuCells.empty());
    EXPECT_TRUE(info.menuVobus.empty());
    // The title tables are there even without a title VOB.
    EXPECT_EQ(info.cells.info.vobs.Get(), 0u);
    EXPECT_TRUE(info.cells.pieces.empty());
    EXPECT_TRUE(info.vobus.vobus.empty());
    EXPECT_EQ(info.mat.cellsStart.Get(), 6144u);
    EXPECT_EQ(info.mat.vobusStart.Get(), 8192u);
}

TEST(TitleSetTableBuilder, CellPiecesAndVOBUsOfMenusAndTitles) {
    TstbFixture f(TstbProject({10.0}, {0}));
    tableproject::AddVOB(f.vts.Menu(), {kTicksPerSecond, kTicksPerSecond}, 1, 50, 2);
    tableproject::AddVOB(f.vts.Title(), {kTicksPerSecond}, 1, 200, 3);
    tableproject::AddVOB(f.vts.Title(), {kTicksPerSecond, kTicksPerSecond}, 1, 300, 4);
    f.vts.Title().vobs.Blocks()[0].VOB(0).SetVOBID(1);
    f.vts.Title().vobs.Blocks()[1].VOB(0).SetVOBID(2);
    f.vts.Menu().vobs.Blocks()[0].VOB(0).SetVOBID(1);
    TitleSetTableBuilder builder(f.project.volume, "V1");
    builder.Build();
    const VTSI& info = f.vts.Info();
    ASSERT_EQ(info.menuCells.size(), 1u);
    ASSERT_EQ(info.menuCells[0].pieces.size(), 2u);
    EXPECT_EQ(info.menuCells[0].info.vobs.Get(), 1u);
    EXPECT_EQ(info.menuCells[0].pieces[1].cellId.Get(), 2u);
    EXPECT_EQ(info.menuCells[0].pieces[1].firstSector.Get(), 52u);
    EXPECT_EQ(info.menuCells[0].pieces[1].lastSector.Get(), 53u);
    ASSERT_EQ(info.menuVobus.size(), 1u);
    ASSERT_EQ(info.menuVobus[0].vobus.size(), 2u);
    EXPECT_EQ(info.menuVobus[0].vobus[1].sector.Get(), 52u);

    EXPECT_EQ(info.cells.info.vobs.Get(), 2u);
    ASSERT_EQ(info.cells.pieces.size(), 3u);
    const std::vector<std::vector<uint32_t>> expected{{1, 1, 200, 202}, {2, 1, 300, 303}, {2, 2, 304, 307}};
    for (std::size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(k);
        const VTS_CPI& piece = info.cells.pieces[k];
        EXPECT_EQ((std::vector<uint32_t>{piece.vobId.Get(), piece.cellId.Get(), piece.firstSector.Get(),
                                         piece.lastSector.Get()}),
                  expected[k]);
    }
    ASSERT_EQ(info.vobus.vobus.size(), 3u);
    EXPECT_EQ(info.vobus.vobus[2].sector.Get(), 304u);
}

// A block of the kind with two VOBs whose VOBUs lie at 10, 30 and 20, 40: the walk visits 10, 30, 20, 40.
void TstbAngleBlock(DomainContent& titles, int32_t kind) {
    CBlockNode& block = titles.vobs.AppendBlock();
    block.BlockType = kind;
    for (uint32_t first : {10u, 20u}) {
        CVNode& vob = block.AppendVNode();
        CCellNode& cell = vob.AppendCell();
        cell.ID = 1;
        cell.AngleCount = 1;
        for (uint32_t sector : {first, first + 20}) {
            CVobuNode& vobu = cell.AppendVOBU();
            vobu.LBNumber = sector;
            vobu.PackCount = 1;
        }
    }
}

// The VOBUs of interleaved VOBs, angles or directors-cut branches, are listed in disc order.
TEST(TitleSetTableBuilder, TitleVOBUMapSortedWithAnInterleavedOrMultiAngleBlock) {
    for (int32_t kind : {kBlockInterleaved, kBlockMultiAngle}) {
        SCOPED_TRACE(kind);
        TstbFixture f(TstbProject({10.0}, {0}));
        TstbAngleBlock(f.vts.Title(), kind);
        TitleSetTableBuilder builder(f.project.volume, "V1");
        builder.Build();
        std::vector<uint32_t> sectors;
        for (const VTS_VOBU_AD& entry : f.vts.Info().vobus.vobus) sectors.push_back(entry.sector.Get());
        EXPECT_EQ(sectors, (std::vector<uint32_t>{10, 20, 30, 40}));
    }
}

TEST(TitleSetTableBuilder, InformationSectorsOfTheLaidOutSize) {
    EXPECT_EQ(TitleSetTableBuilder::InformationSectorsOfSize(0), 1u);
    EXPECT_EQ(TitleSetTableBuilder::InformationSectorsOfSize(2048), 1u);
    EXPECT_EQ(TitleSetTableBuilder::InformationSectorsOfSize(2049), 2u);
    EXPECT_EQ(TitleSetTableBuilder::InformationSectorsOfSize(4096), 2u);
    EXPECT_EQ(TitleSetTableBuilder::InformationSectorsOfSize(4097), 3u);

    TstbFixture f(TstbProject({10.0}, {0}));
    TitleSetTableBuilder builder(f.project.volume, "V1");
    builder.Build();
    // Management table, chapter search, title chains, cell addresses and VOBU map: one sector each.
    EXPECT_EQ(builder.InformationSectors(), 5u);
    EXPECT_EQ(f.vts.Info().mat.vtsiEa.Get(), 5u * 2048 - 1);
}

} // namespace
