// The navigation phase of a DVD build: table builders, layout sizes, placement and finishing.
#include "dvd/build/VolumeNavigation.h"

#include <cstddef>
#include <memory>
#include <vector>

#include "dvd/build/BlockLists.h"
#include "dvd/build/VIDEOTSLayout.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/planning/ManagerTableBuilder.h"
#include "dvd/planning/TitleSetTableBuilder.h"
#include "dvd/vocabulary/VolumeLayoutNames.h"

DiscCapacity DiscCapacityOf(uint32_t discSize, uint32_t layerCount) {
    const bool small = discSize == 1;
    DiscCapacity room;
    if (layerCount == 2) {
        room.layer0 = uint32_t(small ? VolumeLayoutNames::DualLayerSectors8cm
                                     : VolumeLayoutNames::DualLayerSectors12cm);
        room.capacity = 2 * room.layer0;
    } else {
        room.capacity = uint32_t(small ? VolumeLayoutNames::SingleLayerSectors8cm
                                       : VolumeLayoutNames::SingleLayerSectors12cm);
    }
    return room;
}

std::vector<uint32_t> BlockBoundaries(const VOBSNode& vobs) {
    std::vector<uint32_t> boundaries;
    const std::vector<CBlockNode>& blocks = vobs.Blocks();
    uint64_t before = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i > 0 && blocks[i].BlockType == kBlockContiguous) boundaries.push_back(uint32_t(before));
        before += blocks[i].SectorCount();
    }
    return boundaries;
}

void BuildVolumeNavigation(CVolumeNode& volume, const Tickler& progress, uint8_t editOnDisc) {
    const uint8_t titleSetSteps = static_cast<uint8_t>(volume.TitleSetCount());
    CountingTickler steps(progress, int32_t(titleSetSteps) + 1, 1);

    ManagerTableBuilder manager(volume);
    manager.BuildAll();
    steps.Step();

    std::vector<std::unique_ptr<TitleSetTableBuilder>> titleSets;
    titleSets.reserve(volume.TitleSetCount());
    for (CVTSNode& node : volume.TitleSets()) {
        titleSets.push_back(std::make_unique<TitleSetTableBuilder>(volume, node.Name()));
        titleSets.back()->Build();
        steps.Step();
    }

    VIDEOTSLayout& layout = volume.Layout();
    layout.Manager().SetIFOSize(manager.InformationSectors());
    layout.Manager().SetMenuVOBSize(uint32_t(volume.Manager().Menu().vobs.SectorCount()));
    for (const std::unique_ptr<TitleSetTableBuilder>& builder : titleSets) {
        VIDEOTSLayout::VTS& entry = layout.Get(builder->Name());
        const CVTSNode& node = builder->Node();
        entry.SetIFOSize(builder->InformationSectors());
        entry.SetMenuVOBSize(uint32_t(node.Menu().vobs.SectorCount()));
        for (uint32_t offset : BlockBoundaries(node.Menu().vobs)) entry.AddMenuCellOffset(offset);
        entry.SetTitleVOBSize(uint32_t(node.Title().vobs.SectorCount()));
        for (uint32_t offset : BlockBoundaries(node.Title().vobs)) entry.AddTitleCellOffset(offset);
    }

    VolInfoEditor info = volume.ProjectTree().GetVolInfo();
    const DiscCapacity room = DiscCapacityOf(static_cast<uint32_t>(info.GetDiscSize()),
                                             static_cast<uint32_t>(info.GetDiscLayerCount()));
    layout.Compute(kVideoTSFirstSector, room.capacity, editOnDisc != 0, room.layer0);

    for (const std::unique_ptr<TitleSetTableBuilder>& builder : titleSets) builder->Finish();
    manager.Finish();
}
