// The VIDEO_TS and AUDIO_TS folder paths of a volume, formed from its output folder and sub-folder.
#pragma once

#include <string>

class CVolumeNode;

// JoinPath(JoinPath(output folder, sub-folder), name) when the sub-folder is not empty, else
// JoinPath(output folder, name): Windows paths with backslashes, current- and parent-folder steps folded.
std::string VolumeFolderPath(const std::string& outputFolder, const std::string& subFolder,
                             const std::string& name);

// The volume's output location is its base folder with its volume name as the sub-folder.
std::string VideoFolderPath(const CVolumeNode& volume); // ...\VIDEO_TS
std::string AudioFolderPath(const CVolumeNode& volume); // ...\AUDIO_TS
