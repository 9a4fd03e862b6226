// The table builders driven as the back end drives them: the manager's tables first, then every title set's
// in volume order, the information sizes fed to the volume plan, the volume placed, every title set's
// finish and the manager's last; then the records are written without laying them out again.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/ifo/VMGI.h"
#include "dvd/ifo/VTSI.h"
#include "dvd/planning/ManagerTableBuilder.h"
#include "dvd/planning/TitleSetTableBuilder.h"
#include "dvd/planning/tests/TableBuilderProject.h"
#include "dvd/platform/streams/CountedPtr.h"

namespace {

constexpr int64_t kBedSecond = tableproject::kTicksPerSecond;

// Two title sets: V1 with a root menu (M1) and title t1 of P1 (two chapters), V2 with title u1 of Q1. The
// manager has a title menu (G1), a first-play chain, a text data manager and the parental country "ZZ".
std::string BedProject() {
    const std::string plain = "UseGlobalPalette = false; ";
    return "PGC = [ FP = { domain = \"FP\"; " + plain +
           "},\n"
           " G1 = { domain = \"VMGM\"; entryType = true; " +
           plain +
           "},\n"
           " M1 = { domain = \"VTSM\"; vtsIDReference = \"V1\"; entryType = true; " +
           plain +
           "},\n"
           " P1 = { domain = \"VTS\"; vtsIDReference = \"V1\"; entryType = true; ttIDReference = \"t1\"; "
           "srpIDReference = \"s1\"; timeInterval = 1; " +
           plain +
           "entryPoint = [ e1 = { isPTT = true; bPointType = \"PGENTRY\" }, e2 = { isPTT = true; bPointType "
           "= "
           "\"PGENTRY\" } ] },\n"
           " Q1 = { domain = \"VTS\"; vtsIDReference = \"V2\"; entryType = true; ttIDReference = \"u1\"; "
           "srpIDReference = \"r1\"; " +
           plain +
           "entryPoint = [ f1 = { isPTT = true } ] } ];\n"
           " VMG = { bpIDFirstPlayReference = \"FP\"; hasTextDataManager = true; id = \"DISC\";\n"
           "   TXTDT_LU = [ td = { TXTDT_LCD = 25966; TXTDT_LU_SRP = [ a = { IDCD = 48; ByteText = \"Disc\" "
           "} ] } "
           "];\n"
           "   overview = { parentalCountries = [ \"ZZ\" ] };\n"
           "   VMGM_LU = [ L = { LCD = 25966; LU_PGCI_SRP = [ g = { bpIDReference = \"G1\"; MenuID = 2 } ] } "
           "] "
           "};\n"
           " VTS = [ V1 = { VTSTT = [ t1 = { } ]; VTS_PGCI_SRP = [ s1 = { bpIDReference = \"P1\" } ];\n"
           "     VTSM = { VTSM_LU = [ L = { LCD = 25966; LU_PGCI_SRP = [ m = { bpIDReference = \"M1\"; "
           "MenuID = 3 "
           "} ] } ] } },\n"
           "   V2 = { VTSTT = [ u1 = { } ]; VTS_PGCI_SRP = [ r1 = { bpIDReference = \"Q1\" } ] } ]";
}

// 32-bit big-endian word of the bytes at the offset.
uint32_t BedWord(const std::vector<uint8_t>& bytes, std::size_t at) {
    return (uint32_t{bytes.at(at)} << 24) | (uint32_t{bytes.at(at + 1)} << 16) |
           (uint32_t{bytes.at(at + 2)} << 8) | bytes.at(at + 3);
}

std::vector<uint8_t> BedFile(BSPMolecule& record) {
    std::ostringstream out;
    record.Write(out, false);
    const std::string text = out.str();
    return std::vector<uint8_t>(text.begin(), text.end());
}

} // namespace

TEST(BackEndDrive, ManagerFirstTitleSetsInOrderFinishesLast) {
    tablebuild::Project project(BedProject());
    tableproject::VideoFacts facts;
    CVolumeNode& volume = project.volume;
    tableproject::AddChain(volume.Manager().Menu(), "G1",
                           tableproject::AddVOB(volume.Manager().Menu(), {kBedSecond}, 1, 0, 4));
    CVTSNode& v1 = volume.AppendTitleSet("V1");
    tableproject::AddChain(v1.Menu(), "M1", tableproject::AddVOB(v1.Menu(), {kBedSecond}, 1, 0, 3));
    tableproject::AddChain(v1.Title(), "P1",
                           tableproject::AddVOB(v1.Title(), {5 * kBedSecond, 5 * kBedSecond}, 1, 0, 10));
    CVTSNode& v2 = volume.AppendTitleSet("V2");
    tableproject::AddChain(v2.Title(), "Q1", tableproject::AddVOB(v2.Title(), {3 * kBedSecond}, 1, 0, 6));

    ManagerTableBuilder manager(volume);
    manager.BuildAll();
    std::vector<CountedPtr<TitleSetTableBuilder>> titleSets;
    for (CVTSNode& node : volume.TitleSets()) {
        titleSets.emplace_back(new TitleSetTableBuilder(volume, node.Name()));
        titleSets.back()->Build();
    }

    // Sizes into the plan, then the files packed from sector 0: IFO, menu VOB, title VOBs, BUP.
    VIDEOTSLayout& layout = volume.Layout();
    uint32_t at = 0;
    const auto place = [&at](VIDEOTSLayout::VTS& entry, uint32_t ifo, uint64_t menus, uint64_t titles) {
        entry.SetIFOSize(ifo);
        entry.SetMenuVOBSize(static_cast<uint32_t>(menus));
        entry.SetTitleVOBSize(static_cast<uint32_t>(titles));
        entry.SetStart(at + ifo + static_cast<uint32_t>(menus));
        at += entry.GetExtent();
    };
    place(layout.Manager(), manager.InformationSectors(), volume.Manager().Menu().vobs.SectorCount(), 0);
    for (const CountedPtr<TitleSetTableBuilder>& builder : titleSets)
        place(layout.Get(builder->Name()), builder->InformationSectors(),
              builder->Node().Menu().vobs.SectorCount(), builder->Node().Title().vobs.SectorCount());
    for (const CountedPtr<TitleSetTableBuilder>& builder : titleSets) builder->Finish();
    manager.Finish();

    // The manager: information of 8 sectors (management table with the first-play chain, titles, menus,
    // parental, attributes, text, menu cells, menu VOBUs: eight tables, each from a sector boundary).
    VMGI& vmgi = volume.Manager().Info();
    const uint32_t vmgSectors = manager.InformationSectors();
    EXPECT_EQ(vmgSectors, 8u);
    const std::vector<uint8_t> vmg = BedFile(vmgi);
    ASSERT_EQ(vmg.size(), vmgSectors * 2048u);
    EXPECT_EQ(std::string(vmg.begin(), vmg.begin() + 12), "DVDVIDEO-VMG");
    EXPECT_EQ(BedWord(vmg, 12), 2 * vmgSectors + 4 - 1); // last sector of the manager (IFO, VOB, BUP)
    EXPECT_EQ(BedWord(vmg, 28), vmgSectors - 1);         // last sector of its information
    EXPECT_EQ(BedWord(vmg, 0xC0), vmgSectors);           // menu VOB start, after the IFO
    // The table starts, as sector numbers, in the order of the tables.
    for (std::size_t field = 0; field < 7; ++field) EXPECT_EQ(BedWord(vmg, 0xC4 + 4 * field), field + 1);
    EXPECT_EQ(vmgi.titleSearch.info.end.Get(), 8u + 2u * 12u - 1u);
    EXPECT_NE(vmgi.menus.front().info.end.Get(), 0u);
    EXPECT_EQ(vmgi.parental.front().info.end.Get(), 8u + 8u + 8u * (2u + 2u * 2u) - 1u);
    EXPECT_EQ(vmgi.attributes.info.end.Get(), 8u + 2u * 4u + 2u * 776u - 1u);
    EXPECT_EQ(vmgi.text.front().info.end.Get(), 20u + 8u + 208u + 4u + 5u - 1u);
    // Title starts relative to the manager, plan numbers, chapters.
    const std::vector<TT_SRP>& titles = vmgi.titleSearch.titles;
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0].vtsStartSector.Get(), layout.Get("V1").GetIFOSector());
    EXPECT_EQ(titles[1].vtsStartSector.Get(), layout.Get("V2").GetIFOSector());
    EXPECT_EQ(titles[0].chapters.Get(), 2u);
    EXPECT_EQ(titles[1].vtsn.Get(), 2u);
    // The first title set's attributes copied; its menu attributes stay (it has menus), the second's are 0.
    EXPECT_EQ(vmgi.attributes.records[0].attributes.menuVideo.coding.Get(), 1u);
    EXPECT_EQ(vmgi.attributes.records[1].attributes.menuVideo.coding.Get(), 0u);

    // Every title set: last sectors, table starts in sectors, end addresses, written without a new layout.
    for (const CountedPtr<TitleSetTableBuilder>& builder : titleSets) {
        SCOPED_TRACE(builder->Name());
        VTSI& vtsi = builder->Info();
        const VIDEOTSLayout::VTS& plan = layout.Get(builder->Name());
        const std::vector<uint8_t> vts = BedFile(vtsi);
        ASSERT_EQ(vts.size(), builder->InformationSectors() * 2048u);
        EXPECT_EQ(BedWord(vts, 12), plan.GetExtent() - 1);
        EXPECT_EQ(BedWord(vts, 28), plan.GetIFOSize() - 1);
        EXPECT_EQ(BedWord(vts, 0xC4), plan.GetStart() - plan.GetIFOSector()); // title VOBs start
        EXPECT_EQ(BedWord(vts, 0xC8), 1u);                                    // chapter search table
        for (std::size_t field = 0; field < 8; ++field) EXPECT_LT(BedWord(vts, 0xC8 + 4 * field), 16u);
        EXPECT_EQ(vtsi.chapterSearch.info.end.Get(), vtsi.chapterSearch.Size(0) - 1);
        EXPECT_EQ(vtsi.titleChains.info.end.Get(), vtsi.titleChains.Size(0) - 1);
    }
    // Writing twice gives the same bytes (IFO and BUP).
    EXPECT_EQ(BedFile(vmgi), vmg);
}
