// The set-up of a disc-image script from a project's volume information.
#include <string>

#include "dvd/files/FileSpec.h"
#include "dvd/model/AudioZoneEditors.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/VMGEditor.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageInfoEditors.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/schemas/image/MasterOptions.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/vocabulary/DirEntryKeys.h"
#include "dvd/vocabulary/VolumeInfoKeys.h"

namespace {

// The volume name a project keeps until the user names the volume.
constexpr char16_t kSetupDefaultVolumeName[] = u"DVDVolume";
// The name of the ISO 9660 descriptor element of the volume's "ISO9660" set.
constexpr char kSetupPrimaryDescriptorName[] = "PrimaryVolumeDescriptor";
// Bytes of a sector that carries a 6-byte header.
constexpr uint64_t kSetupHeaderSectorBytes = 2054;
constexpr uint32_t kSetupPlainSectorBytes = 2048;

std::string SetupPublisherIdentifier(VolInfoEditor& volume) {
    const PrimaryVolumeDescriptorEditor descriptor =
        volume.GetISO9660Set().FindByName(kSetupPrimaryDescriptorName);
    return descriptor.IsValid() ? descriptor.GetPublisherIdentifier() : std::string();
}

// The playable-region mask of the master: the video manager's region flags, or 0 for a project whose
// audio zone holds audio title sets.
uint32_t SetupRegionMask(DREditor& project) {
    AOSEditor audioZone = project.GetAudioZone();
    if (audioZone.IsValid() && audioZone.GetATSCount() > 0) return 0;
    uint8_t mask = 0;
    if (!project.GetVMG().GetRegionMask(mask)) ThrowTesmarMessage(Image::kInvalidRegionCodes);
    return mask;
}

// The volume name: the stored one, or while it is the default, a name from the first folder in use.
std::u16string SetupVolumeName(DREditor& project, VolInfoEditor& volume, Image::ImageSource& source) {
    std::u16string name = volume.GetDisk_name();
    if (name != kSetupDefaultVolumeName) return name;
    Image::ImageFolders folders;
    source.GetFolders(folders);
    const uint32_t count = folders.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        Image::FileDescriptor folder = folders.GetAt(i);
        if (folder.IsUnused() || folder.GetIgnoreThisEntry()) continue;
        if (folder.GetIsAuthoringScript()) name = project.GetProjectFile().GetBaseNameW();
        if (folder.IsEmptyFolder()) {
            FileSpec file;
            name = folder.GetFileSpec(file, FileSpec()).GetNameW();
        }
        break;
    }
    return name;
}

} // namespace

namespace Image {

void ImageScript::SetFromProject(DREditor& project, uint64_t imageSize) {
    if (!project.IsValid()) return;
    VolInfoEditor volume = project.GetVolInfo();
    ImageOptions options;
    GetOptions(options);
    MasterOptions master;
    options.GetMaster(master);

    options.SetPublisherId(AnsiToWide(SetupPublisherIdentifier(volume)));

    const eProjectType type = volume.GetProjectType();
    SetProjectType(type);
    if (type != eProjectType(0)) {
        options.SetBuildJoliet(false);
        options.SetBuildUdf(false);
        options.SetUseLongFileNames(true);
    } else {
        options.SetBuildUdf(volume.GetBuildUDF());
    }

    master.SetSideCount(volume.GetDiscSideCount());
    master.SetDiscSize(volume.GetDiscSize());
    master.SetDiscSide(volume.GetDiscSide());

    master.SetPlayableRegions(SetupRegionMask(project));

    master.SetProtocolVersion(volume.GetTapeDDVVersion());
    master.SetMasterId(volume.GetDiscMasterIDLayer1());
    master.SetLayerCount(static_cast<uint32_t>(volume.GetDiscLayerCount()));
    if (master.GetLayerCount() > 1) {
        LayerOptions layers;
        master.GetLayers(layers);
        layers.SetIsOppositeTrackPath(volume.GetDiscLayer1Direction() ==
                                      DDPMasterDefs::eDiscLayerDirection(0));
        std::string breakFile;
        uint32_t breakBlock = 0;
        volume.GetLayerBreakLocation(breakFile, breakBlock);
        layers.SetLayerBreakFileName(breakFile);
        layers.SetLayerBreakLogicalBlock(breakBlock);
    }
    master.SetHasT5Text(false);

    ImageSource source;
    GetSource(source);
    const std::string romPath = volume.GetDvdROMPath();
    if (!romPath.empty()) {
        const FileSpec romFolder(romPath);
        if (!romFolder.IsSet() || !romFolder.Exists()) ThrowTesmarMessage(kRomDataFolderMissing);
        ImageFolders folders;
        FileDescriptor added = source.GetFolders(folders).AppendNew();
        added.SetFileRef(romFolder, FileSpec());
    }

    options.SetApplicationName(volume.GetApplication_name());

    const std::u16string volumeName = SetupVolumeName(project, volume, source);
    options.SetVolumeId(volumeName);
    options.SetVolumeSetId(volumeName);

    try {
        (void)volume.GetImageSize();
    } catch (...) {
        // A stored size that cannot be read as a number: the caller's size stands in, with the
        // sector size it is a whole multiple of. The three stored values are dropped first (logged):
        // a setter compares with the stored value and would fail on the same conversion.
        AVUndoAccessor* log = const_cast<AVUndoAccessor*>(&volume.GetAccessor());
        for (const AVTreeKey* key :
             {&DravelCore::VolInfoKeys::imageSize, &DravelCore::VolInfoKeys::layer1StartByte,
              &DravelCore::VolInfoKeys::sectorSize}) {
            FieldKey::Reset(*key, volume.AsTree(), log);
        }
        volume.SetImageSize(imageSize);
        volume.SetLayer1StartByte(0);
        volume.SetSectorSize(imageSize % kSetupHeaderSectorBytes == 0 ? uint32_t(kSetupHeaderSectorBytes)
                                                                      : kSetupPlainSectorBytes);
    }

    ImageInfo info;
    GetInfo(info);
    info.SetTransferByteCount(volume.GetImageSize());
    const uint32_t sectorSize = volume.GetSectorSize();
    info.SetSectorSize(sectorSize);
    // A stored sector size of 0 would divide by zero: no sector count then.
    info.SetFirstLayerSectorCount(
        sectorSize == 0 ? 0u : static_cast<uint32_t>(volume.GetLayer1StartByte() / sectorSize));
}

} // namespace Image
