// The VIDEO_TS and AUDIO_TS folder paths of a volume.
#include "dvd/build/VolumeFolders.h"

#include "dvd/build/VolumeTree.h"
#include "dvd/files/PathText.h"
#include "dvd/vocabulary/VolumeLayoutNames.h"

std::string VolumeFolderPath(const std::string& outputFolder, const std::string& subFolder,
                             const std::string& name) {
    if (PathClimbsOutOfFolder(subFolder)) ThrowVolumeFolderOutside();
    if (!subFolder.empty()) return JoinPath(JoinPath(outputFolder, subFolder), name);
    return JoinPath(outputFolder, name);
}

std::string VideoFolderPath(const CVolumeNode& volume) {
    return VolumeFolderPath(volume.BaseFolder(), volume.VolumeName(), VolumeLayoutNames::kVideoFolder);
}

std::string AudioFolderPath(const CVolumeNode& volume) {
    return VolumeFolderPath(volume.BaseFolder(), volume.VolumeName(), VolumeLayoutNames::kAudioFolder);
}
