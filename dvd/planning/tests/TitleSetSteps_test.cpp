// The title-set builder's chapter search table and menu language units: title unit starts, chapters found
// along the next-chain links, chain numbers in search-pointer order, existence flags and menu identifiers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dvd/ifo/VTSI.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/planning/PGCInfoBuilder.h"
#include "dvd/planning/TitleSetTableBuilder.h"
#include "dvd/planning/tests/TableBuilderProject.h"

namespace {

using TssBytes = std::vector<uint8_t>;

// Title set V1: title t1 of the chains P1 (entry; chapters e1, e2; next chain P3), P2 (no chapter) and P3
// (a program entry x, then chapter g1); title t2 of Q1 (entry, no chapter). Title search pointers s1 to s4
// name P1, P2, P3, Q1 in that order. Menu unit "en" with the given search pointers; chains M3, M7, M2 are
// menu entries, N0 is not; Gone is a menu chain the volume does not plan.
std::string TssProject(const std::string& menuPointers) {
    const std::string chain = " = { domain = \"VTS\"; vtsIDReference = \"V1\"; UseGlobalPalette = false; ";
    const std::string menu = " = { domain = \"VTSM\"; vtsIDReference = \"V1\"; UseGlobalPalette = false; ";
    return "PGC = [ P1" + chain +
           "entryType = true; ttIDReference = \"t1\"; srpIDReference = \"s1\";"
           " PGC_NV_CTL = { srpIDReferenceNextPGCN = \"P3\" };"
           " entryPoint = [ e1 = { isPTT = true; bPointType = \"PGENTRY\" }, e2 = { isPTT = true; bPointType "
           "= "
           "\"PGENTRY\" } ] },\n"
           " P2" +
           chain + "ttIDReference = \"t1\"; srpIDReference = \"s2\" },\n P3" + chain +
           "ttIDReference = \"t1\"; srpIDReference = \"s3\";"
           " entryPoint = [ x = { bPointType = \"PGENTRY\" }, g1 = { isPTT = true; bPointType = \"PGENTRY\" "
           "} ] "
           "},\n Q1" +
           chain + "entryType = true; ttIDReference = \"t2\"; srpIDReference = \"s4\" },\n M3" + menu +
           "entryType = true; parentalGroupIDReference = \"g\"; PTL_ID_FLD = 6 },\n M7" + menu +
           "entryType = true },\n M2" + menu + "entryType = true },\n N0" + menu +
           "PTL_ID_FLD = 2 },\n Gone" + menu +
           "} ];\n"
           " VTS = [ V1 = { VTSTT = [ t1 = { }, t2 = { } ];\n"
           "   VTS_PGCI_SRP = [ s1 = { bpIDReference = \"P1\" }, s2 = { bpIDReference = \"P2\" }, s3 = { "
           "bpIDReference = \"P3\" }, s4 = { bpIDReference = \"Q1\" } ];\n"
           "   VTSM = { VTSM_LU = [ " +
           menuPointers + " ] } } ]";
}

// The project with V1 in the volume: its title chains planned in search-pointer order (one cell each), its
// menu chains in one unit.
struct TssVolume : tablebuild::Project {
    tableproject::VideoFacts facts;
    CVTSNode* node;
    explicit TssVolume(const std::string& menuPointers) : Project(TssProject(menuPointers)) {
        node = &volume.AppendTitleSet("V1");
        for (const char* name : {"P1", "P2", "P3", "Q1"})
            tableproject::AddChain(node->Title(), name,
                                   tableproject::AddVOB(node->Title(), {tableproject::kTicksPerSecond}));
        tablebuild::AddUnit(node->Menu(), {"M3", "M7", "M2", "N0"});
    }
    VTSI& Info() { return node->Info(); }
};

const char kTssMenus[] =
    "L = { LCD = 25966; LU_PGCI_SRP = [ a = { bpIDReference = \"M3\"; MenuID = 3 }, b = { "
    "bpIDReference = \"N0\"; MenuID = 7 }, c = { bpIDReference = \"M7\"; MenuID = 7 } ] }, "
    "K = { LCD = 26226; LU_PGCI_SRP = [ d = { bpIDReference = \"M2\"; MenuID = 2 } ] }";

} // namespace

TEST(TitleSetChapters, UnitStartsAndChaptersAlongTheNextLink) {
    TssVolume project(kTssMenus);
    TitleSetTableBuilder builder(project.volume, "V1");
    builder.BuildPTTSearchTable();
    VTS_PTT_SRPT& table = project.Info().chapterSearch;
    ASSERT_EQ(table.pointers.size(), 2u);
    EXPECT_EQ(table.pointers[0].start.Get(), 16u);
    EXPECT_EQ(table.pointers[1].start.Get(), 28u);
    ASSERT_EQ(table.units[0].chapters.size(), 3u);
    EXPECT_TRUE(table.units[1].chapters.empty());
    // Chapters 1 and 2 in P1 (search pointer 1), chapter 3 the first chapter of P3 (search pointer 3),
    // which follows P1 by its next link although P2 comes first among the search pointers.
    const uint32_t pgcn[] = {1, 1, 3};
    const uint32_t pgn[] = {1, 2, 2};
    for (std::size_t j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(table.units[0].chapters[j].pgcn.Get(), pgcn[j]);
        EXPECT_EQ(table.units[0].chapters[j].pgn.Get(), pgn[j]);
    }
    EXPECT_EQ(table.Layout(0, &project.Info()), 28u);
    EXPECT_EQ(tablebuild::Written(table),
              (TssBytes{0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1B, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00,
                        0x00, 0x1C, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x02}));
}

TEST(TitleSetChapters, NoTitleKeepsNoUnit) {
    tablebuild::Project project("VTS = [ V1 = { } ]");
    project.volume.AppendTitleSet("V1");
    TitleSetTableBuilder builder(project.volume, "V1");
    builder.BuildPTTSearchTable();
    EXPECT_TRUE(project.volume.FindTitleSetByName("V1").Info().chapterSearch.units.empty());
}

TEST(TitleSetChapters, ChainNumbersFollowTheTitleChainTable) {
    TssVolume project(kTssMenus);
    TitleSetTableBuilder builder(project.volume, "V1");
    builder.Build();
    const VTSI& info = project.Info();
    // The title chains of the table, in the order their builders were made: the search pointers' order.
    ASSERT_EQ(info.titleChains.chains.size(), 4u);
    VTSEditor vts = project.root.GetVTSByName("V1");
    for (const TTU& unit : info.chapterSearch.units)
        for (const PTT_SRP& chapter : unit.chapters) {
            const uint32_t pgcn = chapter.pgcn.Get();
            ASSERT_GE(pgcn, 1u);
            ASSERT_LE(pgcn, 4u);
            const PGCInfoBuilder& chain = *builder.ChainBuilders().at(pgcn - 1);
            EXPECT_EQ(&chain.Record(), &info.titleChains.chains[pgcn - 1]);
            EXPECT_EQ(chain.Node().Ref, vts.GetTitleSRPAt(pgcn - 1).GetBpIDReference());
        }
}

TEST(TitleSetMenus, ExistenceFlagsAndMenuIdentifiers) {
    TssVolume project(kTssMenus);
    TitleSetTableBuilder builder(project.volume, "V1");
    builder.BuildMenuUnitTable();
    ASSERT_EQ(project.Info().menus.size(), 1u);
    VTSM_PGCI_UT& table = project.Info().menus.front();
    ASSERT_EQ(table.units.size(), 2u);
    // Root (3) and chapter (7) menus: 0x88; the non-entry chain with MenuID 7 sets nothing.
    EXPECT_EQ(tablebuild::Written(table.pointers[0]),
              (TssBytes{0x65, 0x6E, 0x00, 0x88, 0x00, 0x00, 0x00, 0x00}));
    // Identifier 2 is stored and sets no flag.
    EXPECT_EQ(tablebuild::Written(table.pointers[1]),
              (TssBytes{0x66, 0x72, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    VTSM_LU& first = table.units[0];
    ASSERT_EQ(first.pointers.size(), 3u);
    ASSERT_EQ(first.chains.size(), 3u);
    // Entry, menu 3, block mark 1, mask 6 | not an entry: identifier 0, mask 2.
    EXPECT_EQ(tablebuild::Written(first.pointers[0].category), (TssBytes{0x83, 0x40, 0x00, 0x06}));
    EXPECT_EQ(tablebuild::Written(first.pointers[1].category), (TssBytes{0x00, 0x00, 0x00, 0x02}));
    EXPECT_EQ(tablebuild::Written(first.pointers[2].category), (TssBytes{0x87, 0x00, 0x00, 0x00}));
    EXPECT_EQ(tablebuild::Written(table.units[1].pointers[0].category), (TssBytes{0x82, 0x00, 0x00, 0x00}));
    EXPECT_EQ(builder.ChainBuilders().size(), 4u);
}

TEST(TitleSetMenus, NoUnitNoTableAndAnEmptyUnit) {
    TssVolume none("");
    TitleSetTableBuilder builder(none.volume, "V1");
    builder.BuildMenuUnitTable();
    EXPECT_TRUE(none.Info().menus.empty());

    TssVolume empty("L = { LCD = 25966 }");
    TitleSetTableBuilder other(empty.volume, "V1");
    other.BuildMenuUnitTable();
    ASSERT_EQ(empty.Info().menus.size(), 1u);
    ASSERT_EQ(empty.Info().menus.front().units.size(), 1u);
    EXPECT_TRUE(empty.Info().menus.front().units[0].pointers.empty());
}

TEST(TitleSetMenus, ChainTheVolumeDoesNotHold) {
    TssVolume project("L = { LCD = 25966; LU_PGCI_SRP = [ a = { bpIDReference = \"M3\"; MenuID = 3 }, b = { "
                      "bpIDReference = \"Gone\" } ] }");
    TitleSetTableBuilder builder(project.volume, "V1");
    EXPECT_EQ(tablebuild::ErrorOf([&] { builder.BuildMenuUnitTable(); }),
              "DVer -1 ERROR: PGC Reference 'Gone' not found.\n");
    EXPECT_EQ(project.Info().menus.front().units[0].pointers[0].category.menuId.Get(), 3u);
}

TEST(TitleSetChapters, ChainWhoseSearchPointerTheTitleSetLacks) {
    tablebuild::Project project(
        "PGC = [ P1 = { domain = \"VTS\"; vtsIDReference = \"V1\"; entryType = true; ttIDReference = \"t1\"; "
        "srpIDReference = \"gone\"; entryPoint = [ e1 = { isPTT = true } ] } ];"
        " VTS = [ V1 = { VTSTT = [ t1 = { } ]; VTS_PGCI_SRP = [ s1 = { bpIDReference = \"P1\" } ] } ]");
    project.volume.AppendTitleSet("V1");
    TitleSetTableBuilder builder(project.volume, "V1");
    EXPECT_EQ(
        tablebuild::ErrorOf([&] { builder.BuildPTTSearchTable(); }).rfind("runtime Use of invalid editor", 0),
        0u);
}
