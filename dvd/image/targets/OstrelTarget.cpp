// The recording target over the disc-recording COM module: the recorder's drive-letter text.
#include "dvd/image/targets/OstrelTarget.h"

#include "dvd/image/targets/TargetMessages.h"
#include "dvd/platform/devices/Device.h"
#include "dvd/platform/system/Clock.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/ImageBuilderMessages.h"

#include <cstdint>

namespace {
constexpr int32_t kOstrelIndexOutOfRange = -27807;
constexpr int32_t kOstrelNoDriveLetter = -1;
} // namespace

std::string GetOstrelDriveLetter(block_device::device& device) {
    int32_t letter = kOstrelNoDriveLetter;
    if (!block_device::GetModuleDriveLetter(device, letter))
        ThrowTesmarMessage(
            targetmessages::Find(ImageBuilderMessages::kRecordingDeviceErrors, kOstrelIndexOutOfRange));
    if (letter == kOstrelNoDriveLetter && !IsWindowsNT()) block_device::GetModuleDriveLetter(device, letter);
    // Letters past Z name no drive; they are not turned into other characters.
    if (letter < 0 || letter >= 26) return "UnknownDriveName";
    return std::string{char('A' + letter), ':'};
}

char DriveLetterOfName(const std::string& driveName) {
    if (driveName.size() != 2 || driveName[1] != ':') return 0;
    return driveName[0] >= 'A' && driveName[0] <= 'Z' ? driveName[0] : 0;
}
