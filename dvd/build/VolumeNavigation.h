// The navigation phase of a DVD build: the navigation tables of the manager and every title set, the
// sizes and block boundaries handed to the VIDEO_TS layout, the placement on the disc and the final
// addresses in the information records.
#pragma once

#include <cstdint>
#include <vector>

class CVolumeNode;
class Tickler;
class VOBSNode;

// A disc's room in 2048-byte sectors: its whole capacity and the capacity of layer 0 (0 on a
// single-layer disc, where there is no layer break).
struct DiscCapacity {
    uint32_t capacity = 0;
    uint32_t layer0 = 0;
};

// The room of a disc by the project's "discSize" (1: 8 cm; any other value: 12 cm) and
// "discLayerCount" (2: two layers; any other value: one). Two layers give twice the layer-0 capacity.
DiscCapacity DiscCapacityOf(uint32_t discSize, uint32_t layerCount);

// The sectors before each block of a VOB set that follows another and is not an interleaved block
// (seamless branching or angles): the file offsets where such a block begins. None for one block.
std::vector<uint32_t> BlockBoundaries(const VOBSNode& vobs);

// The first sector of the VIDEO_TS files on a disc.
inline constexpr uint32_t kVideoTSFirstSector = 8192;

// Builds every table, sizes and places the files with the layout (from sector 8192 to the disc's
// capacity, layer 0 as the layer break; `editOnDisc` non-zero for an edited disc) and finishes the
// records: the title sets in order, then the manager. Progress: one step for the manager and one per
// title set (the count taken as a byte), each reported. Errors of the builders and of the layout stop
// the step; the layout keeps the sizes set so far.
void BuildVolumeNavigation(CVolumeNode& volume, const Tickler& progress, uint8_t editOnDisc);
