// The video manager's table builder: management table, titles, menu language units, parental and
// title-set attribute tables, the menu address tables, the driver and the finish step.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dvd/ifo/VMGI.h"
#include "dvd/ifo/VTSI.h"
#include "dvd/model/VMGEditor.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/planning/ManagerTableBuilder.h"
#include "dvd/planning/tests/TableBuilderProject.h"

namespace {

using MtbBytes = std::vector<uint8_t>;

// Two title sets: V1 with titles t1 (chains A1 -> A2 by the next link, chapters 2 + 2) and t2 (B1, one
// plain chain); V2 with titles u1, u2, u3 (one plain chain each, C1, C2 with random play, C3). Manager
// menus: one unit "en" with Ma, Mb (entries, menu identifier 2) and Mc (no entry).
const char kMtbChains[] =
    "PGC = [ FP = { domain = \"FP\"; UseGlobalPalette = false },\n"
    " Ma = { domain = \"VMGM\"; UseGlobalPalette = false; entryType = true; srpIDReference = \"m1\" },\n"
    " Mb = { domain = \"VMGM\"; UseGlobalPalette = false; entryType = true; srpIDReference = \"m2\" },\n"
    " Mc = { domain = \"VMGM\"; UseGlobalPalette = false; srpIDReference = \"m3\" },\n"
    " A1 = { domain = \"VTS\"; entryType = true; vtsIDReference = \"V1\"; ttIDReference = \"t1\";\n"
    "   srpIDReference = \"s1\"; timeInterval = 0; PTL_ID_FLD = 1; parentalGroupIDReference = \"g\";\n"
    "   PGC_NV_CTL = { srpIDReferenceNextPGCN = \"s2\" };\n"
    "   entryPoint = [ e1 = { isPTT = true }, e2 = { isPTT = true } ] },\n"
    " A2 = { domain = \"VTS\"; vtsIDReference = \"V1\"; ttIDReference = \"t1\"; srpIDReference = \"s2\";\n"
    "   PTL_ID_FLD = 4; parentalGroupIDReference = \"g\";\n"
    "   entryPoint = [ f1 = { isPTT = true }, f2 = { isPTT = true } ] },\n"
    " B1 = { domain = \"VTS\"; entryType = true; vtsIDReference = \"V1\"; ttIDReference = \"t2\";\n"
    "   srpIDReference = \"s3\"; timeInterval = 10; PTL_ID_FLD = 8 },\n"
    " C1 = { domain = \"VTS\"; entryType = true; vtsIDReference = \"V2\"; ttIDReference = \"u1\"; "
    "srpIDReference "
    "= \"r1\"; timeInterval = 10 },\n"
    " C2 = { domain = \"VTS\"; entryType = true; vtsIDReference = \"V2\"; ttIDReference = \"u2\"; "
    "srpIDReference "
    "= \"r2\"; timeInterval = 10; PGC_NV_CTL = { PGPlaybackMode = 1 } },\n"
    " C3 = { domain = \"VTS\"; entryType = true; vtsIDReference = \"V2\"; ttIDReference = \"u3\"; "
    "srpIDReference "
    "= \"r3\"; timeInterval = 10 } ];\n";

// t1's settings are traceable in its written playback byte, 0x66 or 0110 0110: bit 6 is title type
// 1, bits 5 to 2 are TT_PB_TY1 to TT_PB_TY4 (1, 0, 0, 1), bit 1 is UOP1 and bit 0 is UOP0, still 0
// at that step. The V2 titles give no AGL_Ns, and their search pointers are expected to hold 1
// angle.
const char kMtbTitleSets[] = " VTS = [ V1 = { VTSTT = [ t1 = { AGL_Ns = 1; TT_PB_TY = { TT_PB_TY1 = 1; "
                             "TT_PB_TY2 = 0; TT_PB_TY3 = 0; TT_PB_TY4 = 1; UOP1 = true } },\n"
                             "     t2 = { AGL_Ns = 2; TT_PB_TY = { UOP0 = false } } ];\n"
                             "   VTS_PGCI_SRP = [ s1 = { bpIDReference = \"A1\" }, s2 = { bpIDReference = "
                             "\"A2\" }, s3 = { bpIDReference "
                             "= \"B1\" } ] },\n"
                             "  V2 = { VTSTT = [ u1 = { TT_PB_TY = { UOP0 = true } }, u2 = { TT_PB_TY = { "
                             "TT_TY = 1 } }, u3 = { TT_PB_TY = { UOP0 = false } } ];\n"
                             "   VTS_PGCI_SRP = [ r1 = { bpIDReference = \"C1\" }, r2 = { bpIDReference = "
                             "\"C2\" }, r3 = { bpIDReference "
                             "= \"C3\" } ] } ];\n";

// The argument is the inside of the VMG dictionary, so entries are joined with ';' by the caller
// and an empty string gives a manager without settings. The first operand is turned into a
// std::string because two character arrays cannot be added.
std::string MtbProject(const std::string& vmg) {
    return std::string(kMtbChains) + kMtbTitleSets + " VMG = { " + vmg + " }";
}

// The manager's menu unit "en" of the project.
const char kMtbMenuUnit[] =
    "VMGM_LU = [ L = { LCD = 25966; LU_PGCI_SRP = [ m1 = { bpIDReference = \"Ma\"; "
    "MenuID = 2 }, m2 = { bpIDReference = \"Mb\"; MenuID = 2 }, m3 = { bpIDReference = "
    "\"Mc\"; MenuID = 3 } ] } ]";

// The volume of the project: title sets V1 and V2, the manager's menu unit with its three chains.
struct MtbVolume : tablebuild::Project {
    // The project text and the volume tree are two separate inputs of the builder, and this
    // constructor fills the tree by hand. The names must match the keys in the text. The menu unit
    // is added to the tree even when the text passed in has no VMGM_LU.
    explicit MtbVolume(const std::string& vmg) : Project(MtbProject(vmg)) {
        volume.AppendTitleSet("V1");
        volume.AppendTitleSet("V2");
        tablebuild::AddUnit(volume.Manager().Menu(), {"Ma", "Mb", "Mc"});
    }
    VMGI& Info() { return volume.Manager().Info(); }
};

} // namespace

// ---- Titles -------------------------------------------------------------------------------------------

TEST(ManagerTitles, TitleSearchPointersInTitleSetAndTitleOrder) {
    // Only the title step runs here, so the title-set numbers are the plain positions 1 and 2; the
    // finish step replaces them with those of the layout.
    MtbVolume project("");
    ManagerTableBuilder builder(project.volume);
    builder.BuildTitleSearchTable();
    const std::vector<TT_SRP>& titles = project.Info().titleSearch.titles;
    ASSERT_EQ(titles.size(), 5u);
    struct Row {
        uint32_t vtsn, vtsTtn, titleType, chapters, angles, parental;
    };
    // t1 has 4 chapters, 2 from A1 and 2 from A2 reached by the next link, and the parental field
    // 1 | 4 = 5 of both chains. t2 has no entry points, so 0 chapters, and the field 8 of B1. The
    // title type is 1 for the titles that are not one plain chain: t1 with two chains and u2 with
    // random play.
    const Row rows[] = {
        {1, 1, 1, 4, 1, 5}, {1, 2, 0, 0, 2, 8}, {2, 1, 0, 0, 1, 0}, {2, 2, 1, 0, 1, 0}, {2, 3, 0, 0, 1, 0}};
    // The ASSERT on the size above guards this loop: with fewer pointers the indexing would run
    // past the end of the vector.
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(titles[i].vtsn.Get(), rows[i].vtsn);
        EXPECT_EQ(titles[i].vtsTtn.Get(), rows[i].vtsTtn);
        EXPECT_EQ(titles[i].playbackType.titleType.Get(), rows[i].titleType);
        EXPECT_EQ(titles[i].chapters.Get(), rows[i].chapters);
        EXPECT_EQ(titles[i].angles.Get(), rows[i].angles);
        EXPECT_EQ(titles[i].parentalId.Get(), rows[i].parental);
        EXPECT_EQ(titles[i].playbackType.uop0.Get(), 0u); // set by the finish step
    }
    // The jump/link/call flags and UOP1 of t1.
    EXPECT_EQ(tablebuild::Written(project.Info().titleSearch.titles[0].playbackType), (MtbBytes{0x66}));
    // The title list runs parallel to the search pointers: entry i names the title set and the
    // title that pointer i was built from.
    const std::vector<std::pair<std::string, std::string>> list = {
        {"V1", "t1"}, {"V1", "t2"}, {"V2", "u1"}, {"V2", "u2"}, {"V2", "u3"}};
    EXPECT_EQ(builder.TitleList(), list);
}

// The table needs both inputs. The first project describes titles, but its volume tree holds no
// title set; the second has the title set in the tree, but its node lists no titles. Both end with
// an empty table instead of an error.
TEST(ManagerTitles, NoTitleSetNodeOrNoTitleBuildsNoPointer) {
    tablebuild::Project bare(MtbProject(""));
    ManagerTableBuilder builder(bare.volume);
    builder.BuildTitleSearchTable();
    EXPECT_TRUE(bare.volume.Manager().Info().titleSearch.titles.empty());

    tablebuild::Project untitled("VTS = [ V1 = { } ]");
    untitled.volume.AppendTitleSet("V1");
    ManagerTableBuilder other(untitled.volume);
    other.BuildTitleSearchTable();
    EXPECT_TRUE(untitled.volume.Manager().Info().titleSearch.titles.empty());
}

TEST(ManagerTitles, FinishSetsStartSectorPlanNumberAndUOP0) {
    MtbVolume project("");
    // The plan numbers the title sets the other way round and places V2 first.
    VIDEOTSLayout& layout = project.volume.Layout();
    // Swapping the numbers tells position and number apart: the pointers stay in project order,
    // V1's two first, while the number written into them comes from the layout.
    layout.Get("V1").SetNumber(2);
    layout.Get("V2").SetNumber(1);
    layout.Manager().SetIFOSize(3);
    layout.Manager().SetStart(3);
    layout.Get("V2").SetIFOSize(2);
    layout.Get("V2").SetTitleVOBSize(100);
    // The start set here lies behind the title set's IFO, so the pointer gets start less IFO size:
    // 8 - 2 = 6 for V2 and 112 - 4 = 108 for V1.
    layout.Get("V2").SetStart(8);
    layout.Get("V1").SetIFOSize(4);
    layout.Get("V1").SetTitleVOBSize(50);
    layout.Get("V1").SetStart(112);
    ManagerTableBuilder builder(project.volume);
    // The order matters: the finish step writes sectors, numbers and UOP0 into pointers that the
    // build step has created.
    builder.BuildAll();
    builder.Finish();
    const std::vector<TT_SRP>& titles = project.Info().titleSearch.titles;
    ASSERT_EQ(titles.size(), 5u);
    const uint32_t start[] = {108, 108, 6, 6, 6};
    const uint32_t number[] = {2, 2, 1, 1, 1};
    // t1: its first chain has no time interval; t2: interval and UOP0 false; u1: UOP0 true; u2: a title of
    // type 1; u3: interval and UOP0 false.
    const uint32_t uop0[] = {1, 0, 1, 1, 0};
    // The three expected arrays are indexed by pointer, so their first two values belong to V1 and
    // the last three to V2.
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(titles[i].vtsStartSector.Get(), start[i]);
        EXPECT_EQ(titles[i].vtsn.Get(), number[i]);
        EXPECT_EQ(titles[i].playbackType.uop0.Get(), uop0[i]);
    }
}

// ---- Menu language units ------------------------------------------------------------------------------

TEST(ManagerMenus, UnitWithTwoEntryChainsHasTheTitleMenuFlag) {
    // This volume has a menu unit in both places, in the project text and in the tree, with the
    // same three chains in the same order.
    MtbVolume project(kMtbMenuUnit);
    ManagerTableBuilder builder(project.volume);
    builder.BuildMenuUnitTable();
    ASSERT_EQ(project.Info().menus.size(), 1u);
    VMGM_PGCI_UT& table = project.Info().menus.front();
    ASSERT_EQ(table.units.size(), 1u);
    // The language code 25966 is 0x656E, the letters "en", stored high byte first. The existence
    // flag 0x80 stands for the title menu, which the entry chains with menu identifier 2 provide.
    // The start offset stays 0 until the finish step lays the table out.
    EXPECT_EQ(tablebuild::Written(table.pointers[0]),
              (MtbBytes{0x65, 0x6E, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00})); // "en", existence 0x80, start 0
    const VMGM_LU& unit = table.units[0];
    ASSERT_EQ(unit.pointers.size(), 3u);
    ASSERT_EQ(unit.chains.size(), 3u);
    // Two entry chains may share menu identifier 2: both pointers keep it, and neither replaces
    // the other.
    EXPECT_EQ(unit.pointers[0].category.entry.Get(), 1u);
    EXPECT_EQ(unit.pointers[0].category.menuId.Get(), 2u);
    EXPECT_EQ(unit.pointers[1].category.menuId.Get(), 2u);
    EXPECT_EQ(unit.pointers[2].category.entry.Get(), 0u);
    EXPECT_EQ(unit.pointers[2].category.menuId.Get(), 0u); // not an entry: whatever its MenuID
    // Each of the three search pointers adds one chain builder, including the one for the chain
    // that is not an entry.
    EXPECT_EQ(builder.ChainBuilders().size(), 3u);
}

// The project text decides whether there is a table: the tree of the first volume holds a unit
// with three chains, yet without any LU_PGCI_SRP nothing is built.
TEST(ManagerMenus, NoSearchPointerInAnyUnitBuildsNoTable) {
    MtbVolume project("VMGM_LU = [ L = { LCD = 25966 }, K = { LCD = 26226 } ]");
    ManagerTableBuilder builder(project.volume);
    builder.BuildMenuUnitTable();
    EXPECT_TRUE(project.Info().menus.empty());

    // As soon as one unit has a pointer, every unit gets an entry, the empty one included.
    MtbVolume some("VMGM_LU = [ K = { LCD = 26226 }, L = { LCD = 25966; LU_PGCI_SRP = [ m1 = { bpIDReference "
                   "= \"Mc\" } ] } ]");
    // Units of the text and of the tree are paired by position. The constructor has put Ma, Mb and
    // Mc into the first tree unit, which now stands for K and must be empty; the unit added next
    // stands for L and holds its single chain Mc.
    some.volume.Manager().Menu().nav.LUs().front().PGCs().clear();
    tablebuild::AddUnit(some.volume.Manager().Menu(), {"Mc"});
    ManagerTableBuilder other(some.volume);
    other.BuildMenuUnitTable();
    ASSERT_EQ(some.Info().menus.size(), 1u);
    EXPECT_EQ(some.Info().menus.front().units.size(), 2u);
    // The units keep the order of the text, so index 0 is the empty K and index 1 is L.
    EXPECT_TRUE(some.Info().menus.front().units[0].pointers.empty());
    EXPECT_EQ(some.Info().menus.front().units[1].pointers.size(), 1u);
}

// A chain is searched for only in the tree unit that matches its language unit. Mc still exists in
// the volume, but in a second unit, and that does not satisfy the reference of m3.
TEST(ManagerMenus, ChainMissingFromItsUnitOfTheVolumeTree) {
    MtbVolume project(kMtbMenuUnit);
    project.volume.Manager().Menu().nav.LUs().front().PGCs().pop_back(); // Mc
    tablebuild::AddUnit(project.volume.Manager().Menu(), {"Mc"});        // only in a second unit
    ManagerTableBuilder builder(project.volume);
    // The expected text ends with a line break that belongs to the message; a comparison without
    // it fails.
    EXPECT_EQ(tablebuild::ErrorOf([&] { builder.BuildMenuUnitTable(); }),
              "DVer -1 ERROR: PGC Reference 'Mc' not found.\n");
    // What was filled before stays.
    EXPECT_EQ(project.Info().menus.front().units[0].pointers[1].category.entry.Get(), 1u);
}

// Three chains of one parental group are built twice, without and with a parental country in the
// overview, to show which category fields depend on the parental table.
TEST(ManagerMenus, ParentalBlocksOnlyWithAParentalTable) {
    const std::string chains =
        "LU_PGCI_SRP = [ m1 = { bpIDReference = \"Pa\" }, m2 = { bpIDReference = \"Pb\" }, "
        "m3 = { bpIDReference = \"Pc\" } ]";
    // The flag also selects the row of expected modes below: false is row 0 and true is row 1.
    for (const bool parental : {false, true}) {
        SCOPED_TRACE(parental);
        tablebuild::Project project(
            "PGC = [ Pa = { domain = \"VMGM\"; UseGlobalPalette = false; parentalGroupIDReference = \"g\"; "
            "PTL_ID_FLD = 1 }, Pb = { "
            "domain = "
            "\"VMGM\"; UseGlobalPalette = false; parentalGroupIDReference = \"g\"; PTL_ID_FLD = 2 }, Pc = { "
            "domain = \"VMGM\"; UseGlobalPalette = false; "
            "parentalGroupIDReference = \"g\" } ]; VMG = { VMGM_LU = [ L = { LCD = 25966; " +
            chains + " } ]" + (parental ? "; overview = { parentalCountries = [ \"ZZ\" ] }" : "") + " }");
        // This test has its own chains Pa, Pb and Pc, so it uses the plain project and adds the
        // matching tree unit itself instead of taking the one of MtbVolume.
        tablebuild::AddUnit(project.volume.Manager().Menu(), {"Pa", "Pb", "Pc"});
        ManagerTableBuilder builder(project.volume);
        builder.BuildAll();
        builder.Finish();
        const VMGM_LU& unit = project.volume.Manager().Info().menus.front().units.front();
        // With the table the chains form a parental block: mode 1 is its first chain, 2 a chain
        // inside and 3 the last, with block type 1. Without it each pointer keeps mode 1 and the
        // type is 0.
        const uint32_t modes[2][3] = {{1, 1, 1}, {1, 2, 3}};
        for (std::size_t j = 0; j < 3; ++j) {
            EXPECT_EQ(unit.pointers[j].category.blockMode.Get(), modes[parental][j]);
            EXPECT_EQ(unit.pointers[j].category.blockType.Get(), parental ? 1u : 0u);
        }
        // The parental mask comes from Pb's PTL_ID_FLD and is written in both rounds; it does not
        // depend on the parental table.
        EXPECT_EQ(unit.pointers[1].category.mask.Get(), 2u);
    }
}

// ---- Management table ---------------------------------------------------------------------------------

TEST(ManagerManagementTable, IdentifierVolumeProviderAndPosition) {
    // The numbers are picked so that every byte can be recognised: POS_CD is 0x0123456789ABCDEF,
    // and the provider text has 44 characters for a field of 32, so its tail from "WXYZ" on must
    // be cut off.
    MtbVolume project("VMGI = { VolumeCount = 2; VolumeNumber = 1; POS_CD = 81985529216486895ULL; PVR_ID = "
                      "\"0123456789abcdefghijklmnopqrstuvWXYZ01234567\" }");
    project.root.GetVolInfo().SetDiscSide(static_cast<DDPMasterDefs::eDiscSide>(0));
    ManagerTableBuilder builder(project.volume);
    builder.FillManagementTable();
    VMGI_MAT& mat = project.Info().mat;
    // The table is compared as written bytes, not as fields, which also pins the offset and the
    // high-byte-first order of each value. Volume count 2 and number 1 therefore read 00 02 00 01.
    const MtbBytes bytes = tablebuild::Written(mat);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 12), "DVDVIDEO-VMG");
    EXPECT_EQ(bytes[33], 0x11); // VERN
    EXPECT_EQ(MtbBytes(bytes.begin() + 38, bytes.begin() + 42), (MtbBytes{0x00, 0x02, 0x00, 0x01}));
    EXPECT_EQ(bytes[42], 0x00);                                                          // disc side
    EXPECT_EQ(MtbBytes(bytes.begin() + 62, bytes.begin() + 64), (MtbBytes{0x00, 0x02})); // two title sets
    EXPECT_EQ(std::string(bytes.begin() + 64, bytes.begin() + 96), "0123456789abcdefghijklmnopqrstuv");
    EXPECT_EQ(MtbBytes(bytes.begin() + 96, bytes.begin() + 104),
              (MtbBytes{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}));
    // The text has no bpIDFirstPlayReference: no first-play chain is built and its node stays
    // null.
    EXPECT_TRUE(mat.firstPlay.empty());
    EXPECT_EQ(builder.FirstPlayNode(), nullptr);

    // A provider text shorter than the field is filled up with zero bytes, not blanks: 5
    // characters leave 96 - 69 = 27 of them.
    MtbVolume shortId("VMGI = { PVR_ID = \"abcde\" }");
    ManagerTableBuilder other(shortId.volume);
    other.FillManagementTable();
    const MtbBytes few = tablebuild::Written(shortId.Info().mat);
    EXPECT_EQ(std::string(few.begin() + 64, few.begin() + 69), "abcde");
    EXPECT_EQ(MtbBytes(few.begin() + 69, few.begin() + 96), MtbBytes(27, 0));
}

// The project's region flags fill the region-mask byte (byte 35) of VMG_CAT, bit i excluding region i + 1;
// the other three category bytes stay 0.
TEST(ManagerManagementTable, RegionFlagsFillTheCategoryRegionMask) {
    // Worked values: 0xFE excludes all regions but 1, 0x0A has bits 1 and 3 set and excludes
    // regions 2 and 4, and 0xC0 excludes regions 7 and 8.
    for (const uint8_t mask : {0x00, 0x01, 0xFE, 0x0A, 0xC0, 0xFF}) {
        // The cast makes the trace print a number; a uint8_t would be printed as a character.
        SCOPED_TRACE(int(mask));
        MtbVolume project("");
        project.root.GetVMG().SetRegionMask(mask);
        ManagerTableBuilder builder(project.volume);
        builder.FillManagementTable();
        const MtbBytes bytes = tablebuild::Written(project.Info().mat);
        EXPECT_EQ(MtbBytes(bytes.begin() + 34, bytes.begin() + 38), (MtbBytes{0x00, mask, 0x00, 0x00}));
    }
}

TEST(ManagerManagementTable, FirstPlayChainHasAZeroPalette) {
    MtbVolume project("bpIDFirstPlayReference = \"FP\"");
    // The chain gets a colour that is not zero, so the zeros checked below show that the project's
    // palette does not reach the first-play chain.
    project.Chain("FP").SetPaletteEntry(2, 16, 128, 240);
    ManagerTableBuilder builder(project.volume);
    builder.FillManagementTable();
    VMGI_MAT& mat = project.Info().mat;
    ASSERT_EQ(mat.firstPlay.size(), 1u);
    ASSERT_NE(builder.FirstPlayNode(), nullptr);
    EXPECT_EQ(builder.FirstPlayNode()->Ref, "FP");
    // The first-play chain is registered in the same builder list as the menu chains, so code that
    // walks that list meets it as well.
    ASSERT_EQ(builder.ChainBuilders().size(), 1u);
    for (const PGC_SP_PLT& colour : mat.firstPlay.front().general.palette) {
        EXPECT_EQ(colour.luminance.Get(), 0u);
        EXPECT_EQ(colour.cr.Get(), 0u);
        EXPECT_EQ(colour.cb.Get(), 0u);
    }
}

TEST(ManagerManagementTable, MenuVideoAttributeAndItsFailures) {
    struct Case {
        int32_t format, aspect, compression;
        uint16_t width, height;
        const char* error;    // or null
        uint8_t byte0, byte1; // VTSM_V_ATR when it passes
    };
    // Trace of the first row: 0x53 is 01 01 00 11, for compression 1, television system 1, aspect
    // 0 and display mode 3; 0x0C is resolution 1 in bits 5 to 3 plus the letterbox bit 2. The
    // second row gives 0x4D, 01 00 11 01, and 0x18, which is resolution 3 with no letterbox bit.
    // The rows with an error pair a picture size with the wrong format or use a format outside 1
    // and 2.
    const Case cases[] = {
        {1, 1, 1, 704, 576, nullptr, 0x53, 0x0C}, // PAL 4:3: MPEG-2, 625/50, modes 3; 704 -> 1, letterboxed
        {2, 2, 1, 352, 240, nullptr, 0x4D, 0x18}, // NTSC 16:9: modes from the project (1), 352 x 240 -> 3
        {2, 1, 1, 704, 576, "DVer -1 Illegal picture resolution.", 0, 0},
        {1, 1, 1, 352, 240, "DVer -1 Illegal picture resolution.", 0, 0},
        {3, 1, 1, 720, 480, "DVer -1 Unsupported video format.", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + " " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        // Each case gets the same two settings, but they take effect by aspect ratio: the 4:3 row
        // writes display mode 3 instead of the given 1, and the 16:9 row leaves the letterbox bit
        // 0 although the project sets it.
        MtbVolume project("MenuStreamAttributes = { Video = { displayMode = 1; sourceLetterboxed = 1 } }");
        // Format, aspect, compression and size come from the menu in the volume tree, not from the
        // project text, so they are set here after construction.
        VideoInfo& video = project.volume.Manager().Menu().video;
        video.VideoFormat = c.format;
        video.AspectRatio = c.aspect;
        video.Compression = c.compression;
        video.HorizontalResolution = c.width;
        video.VerticalResolution = c.height;
        ManagerTableBuilder builder(project.volume);
        const std::string error = tablebuild::ErrorOf([&] { builder.FillManagementTable(); });
        if (c.error != nullptr) {
            EXPECT_EQ(error, c.error);
            // A case that raises an error ends here: the attribute bytes are checked just for the
            // rows that pass.
            continue;
        }
        EXPECT_EQ(error, "no error");
        EXPECT_EQ(tablebuild::Written(project.Info().mat.menuVideo), (MtbBytes{c.byte0, c.byte1}));
    }
}

TEST(ManagerManagementTable, MenuAudioAttribute) {
    struct Case {
        uint32_t count;
        AudioInfo audio;
        uint32_t coding, quantization, frequency, channels;
    };
    // The numbers are translated, not copied: coding 1 becomes 0, 0 becomes 4 and 2 stays 2.
    // Quantization is 3 for AC-3, 2 for 24-bit PCM and 0 for MPEG. The third number of the record
    // becomes the frequency, 2 to 0 and 3 to 1, and the channel count is stored less one, so 6
    // becomes 5.
    const Case cases[] = {
        {1, {1, 0, 2, 6}, 0, 3, 0, 5},  // AC-3 5.1
        {1, {0, 24, 3, 2}, 4, 2, 1, 1}, // linear PCM 24 bits 96 kHz stereo
        {1, {2, 0, 2, 2}, 2, 0, 0, 1},  // MPEG audio
        {0, {1, 0, 3, 6}, 0, 0, 0, 0},  // no menu audio: zeros
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.audio.Coding);
        MtbVolume project("MenuStreamAttributes = { Audio = { streamCount = " + std::to_string(c.count) +
                          " }; Subpicture = { streamCount = 1 } }");
        // The stream count comes from the text and the record from the tree. In the last row they
        // disagree, a count of 0 beside a complete AC-3 record, and the count wins.
        project.volume.Manager().Menu().audio = {c.audio};
        ManagerTableBuilder builder(project.volume);
        builder.FillManagementTable();
        const VMGI_MAT& mat = project.Info().mat;
        EXPECT_EQ(mat.menuAudioCount.count.Get(), c.count);
        EXPECT_EQ(mat.menuAudio.coding.Get(), c.coding);
        EXPECT_EQ(mat.menuAudio.quantization.Get(), c.quantization);
        EXPECT_EQ(mat.menuAudio.frequency.Get(), c.frequency);
        EXPECT_EQ(mat.menuAudio.channelsMinus1.Get(), c.channels);
        // The subpicture count does not depend on the audio count: it is 1 in the row without
        // audio too.
        EXPECT_EQ(mat.menuSubpictureCount.count.Get(), 1u);
    }
}

// ---- Parental and attribute tables --------------------------------------------------------------------

TEST(ManagerParental, NoCountryMasksFromLevelEightDownToOne) {
    // "US" has masks of its own in the project, while "ZZ" has none and takes the built-in ones,
    // so one table shows both sources. The entries a to h stand for levels 1 to 8.
    MtbVolume project(
        "overview = { parentalCountries = [ \"US\", \"ZZ\" ] }; PTL_MAI = [ US = [ a = { "
        "PTL_ID_FLD_VMG = 1 }, b = { PTL_ID_FLD_VMG = 2 }, c = { }, d = { }, e = { }, f = { }, g = "
        "{ }, h = { PTL_ID_FLD_VMG = 128 } ] ]");
    ManagerTableBuilder builder(project.volume);
    builder.BuildParentalTable();
    ASSERT_EQ(project.Info().parental.size(), 1u);
    PTL_MAIT& table = project.Info().parental.front();
    ASSERT_EQ(table.pointers.size(), 2u);
    // The country code is the two letters, high byte first: 0x55 0x53 is "US" and 0x5A 0x5A is
    // "ZZ".
    EXPECT_EQ(table.pointers[0].country.Get(), 0x5553u);
    EXPECT_EQ(table.pointers[1].country.Get(), 0x5A5Au);
    // Each country block: 8 levels of 2 + 2 x 2 bytes.
    EXPECT_EQ(table.pointers[0].start.Get(), 24u);
    // The first block follows the 8-byte header and two 8-byte pointers, 8 + 16 = 24. It takes 8 x
    // 6 = 48 bytes, so the second starts at 72.
    EXPECT_EQ(table.pointers[1].start.Get(), 72u);
    // Index 0 is level 8, so the project's list appears reversed: h with 128 comes first and a
    // with 1 last. A level without a mask in the project gives 0.
    const uint32_t us[] = {128, 0, 0, 0, 0, 0, 2, 1};
    // The built-in mask of level n is 4 to the power n - 1: level 8 gives 16384, level 2 gives 4
    // and level 1 gives 1.
    const uint32_t zz[] = {16384, 4096, 1024, 256, 64, 16, 4, 1};
    for (std::size_t p = 0; p < 8; ++p) {
        SCOPED_TRACE(p);
        for (const auto& [country, masks] : {std::pair{0, us}, std::pair{1, zz}}) {
            const PTL_LVLI& level = table.countries[country].levels[p];
            EXPECT_EQ(level.vmgField.Get(), masks[p]);
            ASSERT_EQ(level.vts.size(), 2u);
            // The project gives a mask for the manager alone, and each title set's field repeats
            // it.
            EXPECT_EQ(level.vts[0].field.Get(), masks[p]);
            EXPECT_EQ(level.vts[1].field.Get(), masks[p]);
        }
    }
    EXPECT_EQ(table.Layout(0, &project.Info()), 8u + 16u + 2u * 48u);
    EXPECT_EQ(table.info.vtsNs.count.Get(), 2u);
}

// Without title sets a level is just the 2-byte manager field: the only block starts at 8 + 8 = 16
// and takes 8 x 2 = 16 bytes. With no country listed the table is left out altogether.
TEST(ManagerParental, OneCountryWithoutTitleSetsAndNoCountryAtAll) {
    tablebuild::Project project("VMG = { overview = { parentalCountries = [ \"ZZ\" ] } }");
    ManagerTableBuilder builder(project.volume);
    builder.BuildParentalTable();
    PTL_MAIT& table = project.volume.Manager().Info().parental.front();
    EXPECT_EQ(table.pointers[0].start.Get(), 16u);
    EXPECT_TRUE(table.countries[0].levels[0].vts.empty());
    EXPECT_EQ(table.Layout(0, nullptr), 16u + 16u);

    MtbVolume none("");
    ManagerTableBuilder other(none.volume);
    other.BuildParentalTable();
    EXPECT_TRUE(none.Info().parental.empty());
}

TEST(ManagerAttributes, SearchPointersOfThreeTitleSets) {
    MtbVolume project("");
    // V3 has no node in the project text. The attribute table counts the title sets of the volume
    // tree, so V3 gets a pointer and a record like the others.
    project.volume.AppendTitleSet("V3");
    ManagerTableBuilder builder(project.volume);
    builder.BuildAttributeTable();
    const VTS_ATRT& table = project.Info().attributes;
    ASSERT_EQ(table.pointers.size(), 3u);
    ASSERT_EQ(table.records.size(), 3u);
    // The first record follows the 8-byte header and three 4-byte pointers, 8 + 12 = 20. The
    // others follow at steps of 776 bytes, the size of one record: 796 and 1572.
    EXPECT_EQ(table.pointers[0].start.Get(), 20u);
    EXPECT_EQ(table.pointers[1].start.Get(), 796u);
    EXPECT_EQ(table.pointers[2].start.Get(), 1572u);

    tablebuild::Project bare("");
    ManagerTableBuilder other(bare.volume);
    other.BuildAttributeTable();
    EXPECT_TRUE(bare.volume.Manager().Info().attributes.pointers.empty());
}

// ---- Driver and finish --------------------------------------------------------------------------------

// The volume of MtbVolume placed: manager IFO of 3 sectors, menu VOB of `menuSectors`; V2 first.
void MtbPlace(MtbVolume& project, uint32_t menuSectors) {
    // A start is the sector behind the IFO and the menu VOB. The manager takes its IFO, the menu
    // and an IFO copy, 6 + menuSectors in all. With no menu sectors V1 has its IFO at 6 and starts
    // at 8; its own copy ends at 10, so V2 starts at 12.
    VIDEOTSLayout& layout = project.volume.Layout();
    layout.Manager().SetIFOSize(3);
    layout.Manager().SetMenuVOBSize(menuSectors);
    layout.Manager().SetStart(3 + menuSectors);
    layout.Get("V1").SetIFOSize(2);
    layout.Get("V1").SetStart(6 + menuSectors + 2);
    layout.Get("V2").SetIFOSize(2);
    layout.Get("V2").SetStart(6 + menuSectors + 6);
}

TEST(ManagerFinish, TableStartsEndAddressesAndAttributeCopy) {
    MtbVolume project(
        std::string(kMtbMenuUnit) +
        "; overview = { parentalCountries = [ \"ZZ\" ] }; MenuStreamAttributes = { Subpicture = { "
        "streamCount = 1 } }");
    // The sizes have to be in the layout before the finish step, which derives the end addresses
    // from them. Zero menu sectors selects the case in which all menu fields must end up 0.
    MtbPlace(project, 0);
    // V1's management table: 2 title audio streams with entries 3 to 8 filled, subpictures 63.
    VTSI_MAT& source = project.volume.FindTitleSetByName("V1").Info().mat;
    // The source records are filled beyond what their counts cover, so the checks can tell a copy
    // limited by the count from a copy of the whole array.
    source.category.type.Set(1);
    source.attributes.audioCount.count.Set(2);
    for (VTS_AST_ATR& entry : source.attributes.audio.entries) entry.language.Set(0x656E);
    source.attributes.subpictureCount.count.Set(63);
    for (VTS_SPST_ATR& entry : source.attributes.subpictures.entries) entry.language.Set(0x6672);
    source.attributes.menuVideo.resolution.Set(1);
    // V2's count above the 8 entries of the table.
    VTSI_MAT& second = project.volume.FindTitleSetByName("V2").Info().mat;
    // A count of 15 must not lead past the 8 entries of the array: the copy stops at the last one,
    // which is checked at the end through index 7.
    second.attributes.audioCount.count.Set(15);
    for (VTS_AST_ATR& entry : second.attributes.audio.entries) entry.channelsMinus1.Set(5);

    ManagerTableBuilder builder(project.volume);
    builder.BuildAll();
    // The build step does write the menu attributes; this check comes before the finish step
    // because that step sets them back to 0 when there is no menu VOB data.
    EXPECT_EQ(project.Info().mat.menuSubpictureCount.count.Get(), 1u);
    // The management table, the title table, the menus, the parental and the attribute tables.
    EXPECT_EQ(builder.InformationSectors(), 5u);
    builder.Finish();
    VMGI& info = project.Info();
    VMGI_MAT& mat = info.mat;
    EXPECT_EQ(mat.vmgEa.Get(), 5u); // 2 x 3 sectors
    // End addresses name the last sector, hence 3 - 1 = 2. They follow the IFO size of the layout,
    // while the table starts below follow from the tables themselves, one sector each after the
    // management table.
    EXPECT_EQ(mat.vmgiEa.Get(), 2u);
    EXPECT_EQ(mat.matEnd.Get(), 1023u);
    EXPECT_EQ(mat.titleSearchStart.Get(), 1u);
    EXPECT_EQ(mat.menuTableStart.Get(), 2u);
    EXPECT_EQ(mat.parentalStart.Get(), 3u);
    EXPECT_EQ(mat.attributesStart.Get(), 4u);
    // A start of 0 means that the table is absent; sector 0 is the management table itself, so no
    // other table can start there.
    EXPECT_EQ(mat.textStart.Get(), 0u);
    EXPECT_EQ(mat.menuCellsStart.Get(), 0u);
    EXPECT_EQ(mat.menuVobusStart.Get(), 0u);
    EXPECT_EQ(mat.menuVobsStart.Get(), 0u);
    // No menu VOB data: the menu attributes the management table step filled are 0 again.
    EXPECT_EQ(tablebuild::Written(mat.menuVideo), (MtbBytes{0x00, 0x00}));
    EXPECT_EQ(mat.menuSubpictureCount.count.Get(), 0u);
    // Table ends are the offset of the last byte, so one less than the size: an 8-byte header and
    // five 12-byte pointers give 68 - 1 = 67.
    EXPECT_EQ(info.titleSearch.info.end.Get(), 8u + 5u * 12u - 1u);
    EXPECT_EQ(info.parental.front().info.end.Get(), 8u + 8u + 8u * 6u - 1u);
    // No menu VOB data: the VMG fields of the parental levels are 0, the VTS fields stay.
    EXPECT_EQ(info.parental.front().countries[0].levels[0].vmgField.Get(), 0u);
    // 16384 is the built-in mask of level 8, the first level stored.
    EXPECT_EQ(info.parental.front().countries[0].levels[0].vts[1].field.Get(), 16384u);

    VTS_ATRT& attributes = info.attributes;
    // Header, two 4-byte pointers and two records make 8 + 8 + 1552 = 1568 bytes, so the last byte
    // is at 1567.
    EXPECT_EQ(attributes.info.end.Get(), 8u + 2u * 4u + 2u * 776u - 1u);
    const VTS_ATR& first = attributes.records[0];
    EXPECT_EQ(first.end.Get(), 775u);
    EXPECT_EQ(first.category.type.Get(), 1u);
    // V1 counts 2 audio streams: the entry at index 1 is copied, and the one at index 2 stays 0
    // although the source has a language there. The subpicture count of 63 is above the 32
    // entries, so the last of them, index 31, is still copied.
    EXPECT_EQ(first.attributes.audio.entries[1].language.Get(), 0x656Eu);
    EXPECT_EQ(first.attributes.audio.entries[2].language.Get(), 0u);
    EXPECT_EQ(first.attributes.subpictures.entries[31].language.Get(), 0x6672u);
    // Title set without menu blocks: menu attributes 0 whatever its record says.
    EXPECT_EQ(first.attributes.menuVideo.resolution.Get(), 0u);
    EXPECT_EQ(attributes.records[1].attributes.audio.entries[7].channelsMinus1.Get(), 5u);

    const VMGM_PGCI_UT& menus = info.menus.front();
    // Offsets are counted from the start of the structure that holds them. The only unit follows
    // the table's 8-byte header and one 8-byte pointer, at 16; the first chain follows the unit's
    // own header and three pointers, at 32 within the unit.
    EXPECT_EQ(menus.pointers[0].start.Get(), 16u);
    EXPECT_EQ(menus.units[0].pointers[0].start.Get(), 8u + 3u * 8u);
    EXPECT_EQ(menus.info.end.Get(), menus.Size(0) - 1);
    // After the finish step the list is the only holder of each chain builder; a count above 1
    // would mean that another reference still keeps it alive.
    for (const CountedPtr<PGCInfoBuilder>& chain : builder.ChainBuilders()) EXPECT_EQ(chain.UseCount(), 1);
}
