// The manager builder's first step: the management table VMGI_MAT from the project and the menu stream
// attributes the planning passes fixed, and the first-play chain; and the chain steps of the manager.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "dvd/build/BlockLists.h"
#include "dvd/build/NavNodes.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/ifo/BSPLists.h"
#include "dvd/ifo/VMGI.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/VMGEditor.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/planning/AttributeCodes.h"
#include "dvd/planning/CellPieceEnumerator.h"
#include "dvd/planning/ManagerTableBuilder.h"
#include "dvd/planning/PGCInfoBuilder.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Copies the project's manager settings and the menus' stream facts into info_.mat, then sets up
// the first-play chain and the menu cell table. Two helpers turn the video and audio facts into
// field codes, and FillManagementTable calls them with data from both the project editors and
// menu_. AddChainBuilder runs each chain at once and keeps its builder in chains_, where Finish
// picks it up after placement. The cell table is built in two passes, counting before storing.
constexpr char kMgtIdentifier[] = "DVDVIDEO-VMG";
constexpr uint32_t kMgtVersion = 0x11;
constexpr std::size_t kMgtProviderBytes = 32;
// The menu video attribute from the menu's video record and the project's menu video settings.
void MgtFillMenuVideo(VTSM_V_ATR& target, const VideoInfo& video, VideoAttributeEditor& project,
                      bool caption1, bool caption2) {
    const bool mpeg2 = video.Compression != 0;
    target.coding.Set(mpeg2 ? 1 : 0);
    // The system code runs opposite to VideoFormat: 2 gives 0 and 1 gives 1. Any other format
    // throws, so later lines may rely on one of these two.
    if (video.VideoFormat == 2)
        target.system.Set(0);
    else if (video.VideoFormat == 1)
        target.system.Set(1);
    else
        ThrowDVDErrMsg(-1, "Unsupported video format.");
    const int32_t aspect = video.AspectRatio;
    if (aspect == 1) target.aspect.Set(0);
    if (aspect == 2) target.aspect.Set(3);
    if (mpeg2) {
        // Code 3 is fixed for aspect 1; only an MPEG-2 picture of aspect 2 takes the project's
        // display mode. Combinations not listed leave the field as it was.
        if (aspect == 1) target.displayModes.Set(3);
        if (aspect == 2) target.displayModes.Set(project.GetDisplayMode());
    } else if (aspect == 7 || aspect == 11 || aspect == 1) {
        target.displayModes.Set(3);
    }
    target.caption1.Set(caption1 ? 1 : 0);
    target.caption2.Set(caption2 ? 1 : 0);
    target.resolution.Set(VideoResolutionCode(video.HorizontalResolution, video.VerticalResolution,
                                              static_cast<uint32_t>(video.VideoFormat), 0));
    // A 4:3 frame can carry a letterboxed source, which only the project knows; a 16:9 frame is
    // stored as not letterboxed.
    if (aspect == 1) target.letterboxed.Set(project.GetSourceLetterboxed());
    if (aspect == 2) target.letterboxed.Set(0);
}

// The menu audio attribute from the menu's first audio slot.
void MgtFillMenuAudio(VTSM_AST_ATR& target, const AudioInfo& audio) {
    // The input numbering differs from the record's: 0 becomes 4 (LPCM), 1 becomes 0 (AC-3), 2
    // stays 2 and 4 becomes 6 (DTS). An unlisted value keeps the coding already in the record.
    switch (audio.Coding) {
    case 0:
        target.coding.Set(4);
        break;
    case 1:
        target.coding.Set(0);
        break;
    case 2:
        target.coding.Set(2);
        break;
    case 4:
        target.coding.Set(6);
        break;
    default:
        break;
    }
    // Read back from the record, so the quantization rules also hold when the switch stored
    // nothing. For 16-bit LPCM the field is 4 and the depth decides the code; coding 6 leaves
    // quantization alone.
    const uint32_t coding = target.coding.Get();
    if (coding == 0) target.quantization.Set(3);
    if (coding == 2 || coding == 3) target.quantization.Set(0);
    if (coding == 4 && (audio.Quantization == 16 || audio.Quantization == 20 || audio.Quantization == 24))
        target.quantization.Set(AudioQuantizationCode(audio.Quantization));
    target.frequency.Set(audio.SamplingRate == 3 ? 1 : 0);
    // Stored one lower than the real count: 2 channels give 1, 6 give 5.
    target.channelsMinus1.Set(static_cast<uint32_t>(audio.Channels) - 1);
}

} // namespace

void ManagerTableBuilder::FillManagementTable() {
    VMGI_MAT& mat = info_.mat;
    // The field's length drives the loop, so it must not exceed the literal's 12 letters and
    // closing zero.
    for (std::size_t p = 0; p < mat.id.size(); ++p) mat.id[p].Set(static_cast<uint8_t>(kMgtIdentifier[p]));
    mat.vern.version.Set(kMgtVersion);
    VMGIEditor settings = manager_->GetVMGI();
    mat.volumes.volumes.Set(settings.GetVolumeCount());
    mat.volumes.number.Set(settings.GetVolumeNumber());
    mat.volumes.side.Set(static_cast<uint32_t>(project_->GetVolInfo().GetDiscSide()));
    mat.vtsNs.count.Set(static_cast<uint32_t>(context_.TitleSetCount()));
    const std::string provider = settings.GetPVR_ID();
    // A longer name is cut at 32 bytes; a shorter one leaves the remaining bytes untouched.
    for (std::size_t p = 0; p < std::min(kMgtProviderBytes, provider.size()); ++p)
        mat.provider[p].Set(static_cast<uint8_t>(provider[p]));
    mat.positionCode.Set64(settings.GetPOS_CD());
    // The project's region flags become the region-mask byte of the category: bit i set excludes region
    // i + 1. The record's flags run from the byte's most significant bit, so flag 7 - i holds bit i. A mask
    // excluding every region is written as stored; the image-script setup refuses such a build.
    uint8_t regions = 0;
    (void)manager_->GetRegionMask(regions);
    // With regions = 0x05, bits 0 and 2 land in flags 7 and 5, which excludes regions 1 and 3.
    for (std::size_t bit = 0; bit < mat.category.regions.size(); ++bit)
        mat.category.regions[mat.category.regions.size() - 1 - bit].Set((regions >> bit) & 1u);

    StreamAttributesEditor attributes = manager_->GetMenuStreamAttributes();
    VideoAttributeEditor video = attributes.GetVideo();
    const PGCArray pgcs = project_->GetPGCArray();
    MgtFillMenuVideo(mat.menuVideo, menu_.video, video, manager_->MenusHaveLine21Data(1, pgcs),
                     manager_->MenusHaveLine21Data(2, pgcs));

    mat.menuAudioCount.count.Set(attributes.GetAudio().GetStreamCount());
    if (mat.menuAudioCount.count.Get() != 0) {
        // The count comes from the project but the format from the menus, so a counted stream
        // without a menu slot falls back to a default AudioInfo.
        MgtFillMenuAudio(mat.menuAudio, menu_.audio.empty() ? AudioInfo() : menu_.audio.front());
    } else {
        mat.menuAudio.coding.Set(0);
        mat.menuAudio.quantization.Set(0);
        mat.menuAudio.frequency.Set(0);
        mat.menuAudio.channelsMinus1.Set(0);
    }
    mat.menuSubpictureCount.count.Set(attributes.GetSubpicture().GetStreamCount());
    mat.menuSubpicture.coding.Set(0);

    const std::string firstPlay = manager_->GetBpIDFirstPlayReference();
    // Leaves the method early, so steps that every volume needs must stand above this line.
    if (firstPlay.empty()) return;
    BSPResizeCleared(mat.firstPlay, 1, &mat);
    // The builder owns this node and hands it to the chain by reference, so it must outlive the
    // entry in chains_.
    firstPlay_ = std::make_unique<CPGCNode>();
    firstPlay_->Ref = firstPlay;
    PGCI& chain = mat.firstPlay.front();
    AddChainBuilder(chain, *firstPlay_);
    // Runs after the chain's builder, so these zeros replace any colours its Run stored.
    for (PGC_SP_PLT& colour : chain.general.palette) {
        colour.luminance.Set(0);
        colour.cr.Set(0);
        colour.cb.Set(0);
    }
}

void ManagerTableBuilder::AddChainBuilder(PGCI& record, CPGCNode& node) {
    CountedPtr<PGCInfoBuilder> builder(
        new PGCInfoBuilder(context_, record, node, ntsc_, PGCInfoBuilder::kManagerFile));
    builder->Run();
    // Reached only if Run did not throw, so Finish never meets a chain that failed halfway.
    chains_.push_back(builder);
}

void ManagerTableBuilder::BuildMenuCellAddressTable() {
    if (menu_.vobs.SectorCount() == 0) return;
    BSPResizeCleared(info_.menuCells, 1, &info_);
    VMGM_C_ADT& table = info_.menuCells.front();
    table.info.vobs.Set(static_cast<uint32_t>(menu_.vobs.VOBCount()));
    // The piece list holds every block's pieces before the first is stored.
    uint32_t pieces = 0;
    // The running total is also the base of the next block: blocks of 3 and 2 pieces get bases 0
    // and 3, and the total ends at 5.
    for (const CBlockNode& block : menu_.vobs.Blocks())
        pieces += CellPieceEnumerator(block, pieces).CountPieces();
    BSPResizeCleared(table.pieces, pieces, &table);
    uint32_t before = 0;
    for (const CBlockNode& block : menu_.vobs.Blocks()) {
        // Constructed with the total before this block, then the total is raised for the next one;
        // both passes must use the same bases.
        CellPieceEnumerator enumerator(block, before);
        before += enumerator.CountPieces();
        enumerator.Enumerate(&ManagerTableBuilder::StoreMenuCell, info_);
    }
}
