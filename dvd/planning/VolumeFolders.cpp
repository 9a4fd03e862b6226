// The VIDEO_TS and AUDIO_TS folder paths of a volume.
#include "dvd/planning/VolumeFolders.h"

#include "dvd/build/VolumeTree.h"
#include "dvd/files/PathText.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/VolumeLayoutNames.h"

namespace {

// True when the sub-folder leaves the output folder: a step that climbs to a parent folder, a rooted
// name ("\\x", "/x") or a drive-qualified one ("C:x"). The volume name comes from the project and must
// never place the disc folders outside the output folder.
bool VolumeFolderClimbs(const std::string& subFolder) {
    if (!subFolder.empty() && (subFolder[0] == '\\' || subFolder[0] == '/')) return true;
    if (subFolder.find(':') != std::string::npos) return true;
    std::size_t start = 0;
    while (start <= subFolder.size()) {
        std::size_t end = subFolder.find_first_of("\\/", start);
        if (end == std::string::npos) end = subFolder.size();
        if (subFolder.compare(start, end - start, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

} // namespace

std::string VolumeFolderPath(const std::string& outputFolder, const std::string& subFolder,
                             const std::string& name) {
    if (VolumeFolderClimbs(subFolder)) ThrowDVDErrMsg(-1, "Volume folder outside the output folder.");
    if (!subFolder.empty()) return JoinPath(JoinPath(outputFolder, subFolder), name);
    return JoinPath(outputFolder, name);
}

std::string VideoFolderPath(const CVolumeNode& volume) {
    return VolumeFolderPath(volume.BaseFolder(), volume.VolumeName(), VolumeLayoutNames::kVideoFolder);
}

std::string AudioFolderPath(const CVolumeNode& volume) {
    return VolumeFolderPath(volume.BaseFolder(), volume.VolumeName(), VolumeLayoutNames::kAudioFolder);
}
