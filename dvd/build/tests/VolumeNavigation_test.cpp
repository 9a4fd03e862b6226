// The navigation phase over small volumes: disc room by size and layers, block boundaries handed to the
// layout, the placement from sector 8192 and the finished records, progress by title set.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dvd/build/BlockLists.h"
#include "dvd/build/VIDEOTSLayout.h"
#include "dvd/build/VolumeNavigation.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/ifo/VMGI.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/planning/tests/TableBuildersVolume.h"
#include "dvd/planning/tests/TableProject.h"
#include "dvd/tree/editors/EditorErrors.h"

namespace {

TEST(VolumeNavigation, DiscRoomBySizeAndLayerCount) {
    struct Case {
        uint32_t size;
        uint32_t layers;
        uint32_t capacity;
        uint32_t layer0;
    };
    const Case cases[] = {
        {1, 1, 712890, 0},        {1, 2, 1298828, 649414},  {2, 1, 2294921, 0},
        {2, 2, 4169920, 2084960}, {0, 2, 4169920, 2084960}, {2, 0, 2294921, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.size * 10 + k.layers);
        const DiscCapacity room = DiscCapacityOf(k.size, k.layers);
        EXPECT_EQ(room.capacity, k.capacity);
        EXPECT_EQ(room.layer0, k.layer0);
    }
}

TEST(VolumeNavigation, BoundariesBeforeEveryFollowingBlockThatIsNotInterleaved) {
    struct Case {
        std::vector<std::pair<int32_t, uint32_t>> blocks; // (type, sectors)
        std::vector<uint32_t> boundaries;
    };
    const Case cases[] = {
        {{{1, 100}, {1, 200}, {1, 300}}, {100, 300}},
        {{{1, 600}}, {}},
        {{}, {}},
        {{{1, 100}, {2, 200}, {1, 300}, {3, 50}}, {300}},
    };
    for (const Case& k : cases) {
        VOBSNode vobs;
        for (const auto& [type, sectors] : k.blocks) {
            DomainContent content;
            tableproject::AddVOB(content, {27000000}, type, 0, sectors);
            vobs.AppendBlock(content.vobs.Blocks().front());
        }
        EXPECT_EQ(BlockBoundaries(vobs), k.boundaries);
    }
}

// Keeps every progress value.
class RecordedProgress : public TickleImplBase {
public:
    void Refresh() override {}
    void Progress(double value) override { values.push_back(value); }
    std::vector<double> values;
};

// The small disc of the table-builder tests on a 12 cm disc of the given layer count, mirrored into its
// volume; the title set "V1" also gets a second and third title block.
struct NavigatedDisc {
    tableproject::VideoFacts facts;
    tableproject::Project project;
    RecordedProgress progress;

    explicit NavigatedDisc(int layers)
        : project("DR = { volInfo = { discSize = 2; discLayerCount = " + std::to_string(layers) + " }; " +
                  tablesvolume::SmallDiscText().substr(7)) {
        tablesvolume::MirrorProject(project, tablesvolume::SmallDiscCells());
        DomainContent& titles = project.volume.FindTitleSetByName("V1").Title();
        tableproject::AddVOB(titles, {27000000}, 1, 0, 200);
        tableproject::AddVOB(titles, {27000000}, 1, 0, 300);
    }
    void Run(uint8_t editOnDisc) { BuildVolumeNavigation(project.volume, Tickler(&progress), editOnDisc); }
};

TEST(VolumeNavigation, TablesSizesPlacementAndFinishedRecords) {
    NavigatedDisc disc(1);
    disc.Run(0);
    CVolumeNode& volume = disc.project.volume;
    VIDEOTSLayout& layout = volume.Layout();
    EXPECT_EQ(disc.progress.values, (std::vector<double>{1.0 / 3, 2.0 / 3, 1.0}));

    // A fresh single-layer disc: the manager's IFO at the first sector, the files packed after it.
    EXPECT_EQ(layout.IsFreePlacement(), 1);
    EXPECT_EQ(layout.Manager().GetIFOSector(), kVideoTSFirstSector);
    EXPECT_EQ(layout.Manager().GetMenuVOBSize(), volume.Manager().Menu().vobs.SectorCount());
    EXPECT_GT(layout.Manager().GetIFOSize(), 0u);
    for (const CVTSNode& node : volume.TitleSets()) {
        SCOPED_TRACE(node.Name());
        VIDEOTSLayout::VTS& entry = layout.Get(node.Name());
        EXPECT_GT(entry.GetIFOSize(), 0u);
        EXPECT_EQ(entry.GetMenuVOBSize(), node.Menu().vobs.SectorCount());
        EXPECT_EQ(entry.GetTitleVOBSize(), node.Title().vobs.SectorCount());
        EXPECT_GT(entry.GetStart(), kVideoTSFirstSector);
    }
    // The manager's record was finished after the placement: its last sector is the placed extent's.
    EXPECT_EQ(volume.Manager().Info().mat.vmgEa.Get(), layout.Manager().GetExtent() - 1);
}

TEST(VolumeNavigation, TheLayerZeroCapacityIsTheLayerBreak) {
    // On an edited disc a single-layer layout leaves nothing to free placement; a dual-layer one (a break
    // between the first sector and the capacity) always does.
    NavigatedDisc single(1);
    single.Run(1);
    EXPECT_EQ(single.project.volume.Layout().IsFreePlacement(), 0);
    NavigatedDisc dual(2);
    dual.Run(1);
    EXPECT_EQ(dual.project.volume.Layout().IsFreePlacement(), 1);
    EXPECT_EQ(dual.project.volume.Layout().Manager().GetOuterStart(), kVideoTSFirstSector);
}

TEST(VolumeNavigation, AVolumeWithoutTitleSetsTakesOneStep) {
    tableproject::Project project("DR = { }");
    RecordedProgress progress;
    BuildVolumeNavigation(project.volume, Tickler(&progress), 0);
    EXPECT_EQ(progress.values, (std::vector<double>{1.0}));
    VIDEOTSLayout& layout = project.volume.Layout();
    EXPECT_EQ(layout.Count(), 0u);
    EXPECT_GT(layout.Manager().GetIFOSize(), 0u);
    EXPECT_EQ(layout.Manager().GetMenuVOBSize(), 0u);
}

TEST(VolumeNavigation, ATitleSetMissingFromTheProjectStopsTheStep) {
    tableproject::Project project("DR = { }");
    project.volume.AppendTitleSet("Ghost");
    RecordedProgress progress;
    try {
        BuildVolumeNavigation(project.volume, Tickler(&progress), 0);
        ADD_FAILURE() << "no error";
    } catch (const BadEditorExcept& e) {
        // The title-set builder's editor over the project's title set of that name is unbound.
        EXPECT_STREQ(e.what(), "Use of invalid editor : DravelCore::VTSEditorBase");
    }
    // The manager's step was counted; nothing was placed.
    EXPECT_EQ(progress.values, (std::vector<double>{0.5}));
}

} // namespace
