// The table builders of a whole small volume driven as the back end drives them (manager first, title sets
// in volume order, sizes into the plan, finishes last): afterwards every table start is the sector of the
// table's byte offset, every end address and start byte is filled, and the files the back end writes are
// the records as they stand, without laying them out again.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/planning/tests/TableBuilderProject.h"
#include "dvd/planning/tests/TableBuildersVolume.h"

namespace {

using tablesvolume::SmallDisc;

// The bytes of the record written with or without a new layout (a copy is laid out, never the record).
template <class R> std::string DriveBytes(const R& record, bool layOutFirst) {
    R copy(record);
    std::ostringstream out;
    copy.Write(out, layOutFirst);
    return out.str();
}

// Each start the finish step stored against the byte offset a fresh layout gives: a whole sector, and the
// start is its number; an absent table keeps 0.
void DriveExpectSectors(const std::vector<BSPAtom*>& finished, const std::vector<BSPAtom*>& laidOut,
                        const std::vector<bool>& present) {
    ASSERT_EQ(finished.size(), laidOut.size());
    for (std::size_t i = 0; i < finished.size(); ++i) {
        SCOPED_TRACE("table " + std::to_string(i));
        const uint32_t bytes = laidOut[i]->Get();
        EXPECT_EQ(bytes % 2048, 0u);
        EXPECT_EQ(finished[i]->Get(), bytes / 2048);
        EXPECT_EQ(finished[i]->Get() != 0, present[i]);
    }
}

template <class T> void DriveExpectEnd(const T& table) {
    EXPECT_EQ(table.info.end.Get(), table.Size(0) - 1);
}

// PGCI start bytes of a unit or table: 8 + 8 n, then each chain after the one before.
template <class T> void DriveExpectChainStarts(const T& table) {
    uint32_t at = 8 + 8 * static_cast<uint32_t>(table.pointers.size());
    for (std::size_t k = 0; k < table.pointers.size(); ++k) {
        EXPECT_EQ(table.pointers[k].start.Get(), at) << "chain " << k;
        at += table.chains[k].Size(0);
    }
}

TEST(TableBuildersDrive, ManagerStartsEndsAndWrittenBytes) {
    SmallDisc disc;
    CVolumeNode& volume = disc.project.volume;
    VMGI& vmgi = volume.Manager().Info();
    VMGI laid(vmgi);
    laid.Layout(0, &laid);
    VMGI_MAT& mat = vmgi.mat;
    DriveExpectSectors({&mat.titleSearchStart, &mat.menuTableStart, &mat.parentalStart, &mat.attributesStart,
                        &mat.textStart, &mat.menuCellsStart, &mat.menuVobusStart},
                       {&laid.mat.titleSearchStart, &laid.mat.menuTableStart, &laid.mat.parentalStart,
                        &laid.mat.attributesStart, &laid.mat.textStart, &laid.mat.menuCellsStart,
                        &laid.mat.menuVobusStart},
                       {true, true, true, true, true, true, true});
    // The first-play chain stays a byte offset, right after the 1024-byte management table.
    EXPECT_EQ(mat.firstPlayStart.Get(), 1024u);
    EXPECT_EQ(mat.matEnd.Get(), 1023u + vmgi.mat.firstPlay.front().Size(0));
    const VIDEOTSLayout::VTS& plan = volume.Layout().Manager();
    EXPECT_EQ(mat.vmgiEa.Get(), disc.builders->manager.InformationSectors() - 1);
    EXPECT_EQ(mat.vmgEa.Get(), plan.GetExtent() - 1);
    EXPECT_EQ(mat.menuVobsStart.Get(), plan.GetMenuVOBSector() - plan.GetIFOSector());

    DriveExpectEnd(vmgi.titleSearch);
    DriveExpectEnd(vmgi.menus.front());
    DriveExpectEnd(vmgi.parental.front());
    DriveExpectEnd(vmgi.attributes);
    DriveExpectEnd(vmgi.text.front());
    DriveExpectEnd(vmgi.menuCells.front());
    DriveExpectEnd(vmgi.menuVobus.front());
    for (const VTS_ATR& record : vmgi.attributes.records) EXPECT_EQ(record.end.Get(), 775u);
    // Menu unit: its start after the header and one unit pointer, its chain after one chain pointer.
    const VMGM_PGCI_UT& menus = vmgi.menus.front();
    ASSERT_EQ(menus.units.size(), 1u);
    EXPECT_EQ(menus.pointers[0].start.Get(), 16u);
    DriveExpectEnd(menus.units[0]);
    DriveExpectChainStarts(menus.units[0]);
    // Titles: t1 and t2 of V1, u1 of V2, each from its title set's first sector relative to the manager.
    ASSERT_EQ(vmgi.titleSearch.titles.size(), 3u);
    const uint32_t starts[] = {volume.Layout().Get("V1").GetIFOSector(),
                               volume.Layout().Get("V1").GetIFOSector(),
                               volume.Layout().Get("V2").GetIFOSector()};
    for (std::size_t t = 0; t < 3; ++t)
        EXPECT_EQ(vmgi.titleSearch.titles[t].vtsStartSector.Get(), starts[t] - plan.GetIFOSector()) << t;

    // The back end writes the record as it stands, IFO and BUP alike; a new layout would have put the byte
    // offsets back.
    const std::string written = tablesvolume::ServedFile(volume, "VIDEO_TS.IFO");
    EXPECT_EQ(written, DriveBytes(vmgi, false));
    EXPECT_EQ(tablesvolume::ServedFile(volume, "VIDEO_TS.BUP"), written);
    EXPECT_NE(written, DriveBytes(vmgi, true));
    EXPECT_EQ(written.size(), 2048u * disc.builders->manager.InformationSectors());
}

TEST(TableBuildersDrive, TitleSetStartsEndsAndWrittenBytes) {
    SmallDisc disc;
    CVolumeNode& volume = disc.project.volume;
    ASSERT_EQ(disc.builders->titleSets.size(), 2u);
    for (const CountedPtr<TitleSetTableBuilder>& builder : disc.builders->titleSets) {
        SCOPED_TRACE(builder->Name());
        const bool menus = builder->Name() == "V1";
        VTSI& vtsi = builder->Info();
        VTSI laid(vtsi);
        laid.Layout(0, &laid);
        VTSI_MAT& mat = vtsi.mat;
        VTSI_MAT& bytes = laid.mat;
        DriveExpectSectors(
            {&mat.chapterSearchStart, &mat.titleChainsStart, &mat.menuTableStart, &mat.timeMapsStart,
             &mat.menuCellsStart, &mat.menuVobusStart, &mat.cellsStart, &mat.vobusStart},
            {&bytes.chapterSearchStart, &bytes.titleChainsStart, &bytes.menuTableStart, &bytes.timeMapsStart,
             &bytes.menuCellsStart, &bytes.menuVobusStart, &bytes.cellsStart, &bytes.vobusStart},
            {true, true, menus, true, menus, menus, true, true});
        const VIDEOTSLayout::VTS& plan = volume.Layout().Get(builder->Name());
        EXPECT_EQ(mat.vtsEa.Get(), plan.GetExtent() - 1);
        EXPECT_EQ(mat.vtsiEa.Get(), builder->InformationSectors() - 1);
        EXPECT_EQ(mat.matEnd.Get(), 2047u);
        EXPECT_EQ(mat.titleVobsStart.Get(), plan.GetStart() - plan.GetIFOSector());
        EXPECT_EQ(mat.menuVobsStart.Get(), menus ? plan.GetMenuVOBSector() - plan.GetIFOSector() : 0u);

        DriveExpectEnd(vtsi.chapterSearch);
        DriveExpectEnd(vtsi.titleChains);
        DriveExpectChainStarts(vtsi.titleChains);
        DriveExpectEnd(vtsi.cells);
        DriveExpectEnd(vtsi.vobus);
        ASSERT_EQ(vtsi.timeMaps.size(), 1u);
        const VTS_TMAPT& maps = vtsi.timeMaps.front();
        DriveExpectEnd(maps);
        uint32_t at = 8 + 4 * static_cast<uint32_t>(maps.maps.size());
        for (std::size_t k = 0; k < maps.maps.size(); ++k) {
            EXPECT_EQ(maps.pointers[k].start.Get(), at) << "map " << k;
            at += maps.maps[k].Size(0);
        }
        if (menus) {
            ASSERT_EQ(vtsi.menus.size(), 1u);
            DriveExpectEnd(vtsi.menus.front());
            EXPECT_EQ(vtsi.menus.front().pointers[0].start.Get(), 16u);
            DriveExpectEnd(vtsi.menus.front().units[0]);
            DriveExpectChainStarts(vtsi.menus.front().units[0]);
            DriveExpectEnd(vtsi.menuCells.front());
            DriveExpectEnd(vtsi.menuVobus.front());
        } else {
            EXPECT_TRUE(vtsi.menus.empty());
            EXPECT_TRUE(vtsi.menuCells.empty());
            EXPECT_EQ(mat.attributes.menuVideo.coding.Get(), 0u);
        }

        const std::string written = tablesvolume::ServedFile(volume, builder->Node().IFOFileName());
        EXPECT_EQ(written, DriveBytes(vtsi, false));
        EXPECT_EQ(tablesvolume::ServedFile(volume, builder->Node().BUPFileName()), written);
        EXPECT_NE(written, DriveBytes(vtsi, true));
        EXPECT_EQ(written.size(), 2048u * builder->InformationSectors());
    }
}

// A menu search pointer whose chain the volume does not hold (in the manager's unit, in a title set's
// units) stops the drive with the reference error; the builders made so far are released cleanly.
TEST(TableBuildersDrive, AMenuChainMissingFromTheVolumeStopsTheDrive) {
    struct Case {
        const char* chain;
        bool manager;
    };
    for (const Case& c : {Case{"G1", true}, Case{"M2", false}}) {
        SCOPED_TRACE(c.chain);
        tableproject::VideoFacts facts;
        tableproject::Project project(tablesvolume::SmallDiscText());
        tablesvolume::MirrorProject(project, tablesvolume::SmallDiscCells());
        DomainContent& menus =
            c.manager ? project.volume.Manager().Menu() : project.volume.TitleSets().front().Menu();
        std::vector<CPGCNode>& chains = menus.nav.LUs().front().PGCs();
        ASSERT_EQ(chains.back().Ref, c.chain);
        chains.pop_back();
        EXPECT_EQ(tablebuild::ErrorOf([&] { tablesvolume::DrivenBuilders builders(project.volume); }),
                  std::string("DVer -1 ERROR: PGC Reference '") + c.chain + "' not found.\n");
    }
}

} // namespace
