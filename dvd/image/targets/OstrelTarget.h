// The recording target over the disc-recording COM module: so far the recorder's drive-letter text,
// which the device lock and the imager read through a short-lived target of this kind.
#pragma once

#include <string>

namespace block_device {
class device;
} // namespace block_device

// The text of the target's drive letter: "UnknownDriveName", or the letter 'A' + lDriveLetter of the
// device's entry in the module's device list followed by ":" when the module knows it (not -1). On a
// system outside the NT family an unknown letter is read once more. A device without an entry in
// the list raises -27807 "Index out of Range" ('DVer'), as making the target does.
std::string GetOstrelDriveLetter(block_device::device& device);

// The drive letter of a text GetOstrelDriveLetter gave when it names one ("X:", X from A to Z);
// 0 for "UnknownDriveName" and any other text.
char DriveLetterOfName(const std::string& driveName);
