// The VIDEO_TS and AUDIO_TS folder paths of a volume, formed from its output folder and sub-folder.
#pragma once

#include <string>

class CVolumeNode;

// JoinPath(JoinPath(output folder, sub-folder), name) when the sub-folder is not empty, else
// JoinPath(output folder, name): Windows paths with backslashes. A sub-folder with a parent-folder step
// (".."), a rooted one ("\\x", "/x") or one with a drive or stream colon ("C:x") raises KV_X 'DVer' -1
// "Volume folder outside the output folder.": the name comes from the project and must not move the
// disc folders out of the output folder.
std::string VolumeFolderPath(const std::string& outputFolder, const std::string& subFolder,
                             const std::string& name);

// The volume's output location is its base folder with its volume name as the sub-folder.
std::string VideoFolderPath(const CVolumeNode& volume); // ...\VIDEO_TS
std::string AudioFolderPath(const CVolumeNode& volume); // ...\AUDIO_TS
