// Local Windows volumes: drive properties, feature bits, capacity, root folder, lock and dismount, dump.
#include "dvd/files/api/fsapi/WinVolume.h"

#include <cstdio>
#include <cstring>

#include "dvd/files/api/fsapi/BaseDirEntry.h"
#include "dvd/files/api/fsapi/FsDump.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/platform/base/system/Clock.h"
#include "dvd/platform/base/system/WinIOCTL.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "outside/win32/LastError.h"
#include "outside/win32/files/Drives.h"

namespace {

// GetVolumeInformationA's buffers for the label and the file-system name.
constexpr uint32_t kVolumeTextBuffer = 256;

const WIN_LOCAL_VOLUME::Flavour kWin98Flavour = {kVolumeTypeWin98, false, "%sWIN98_VOLUME\n", "win98_volume"};
const WIN_LOCAL_VOLUME::Flavour kNtfsFlavour = {kVolumeTypeNtfs, true, "%sNTFS_VOLUME\n", "ntfs_volume"};

// "X:\" for the letter.
struct RootPath {
    explicit RootPath(char letter) : text{letter, ':', '\\', '\0'} {}
    char text[4];
};

} // namespace

WIN_LOCAL_VOLUME::WIN_LOCAL_VOLUME(const Flavour& kind, char driveLetter, bool initialise)
    : BASE_VOLUME(kind.volumeType), flavour(kind), platformNT(IsWindowsNT()) {
    if (initialise) (void)init(driveLetter);
}

WIN_LOCAL_VOLUME::~WIN_LOCAL_VOLUME() = default;

WIN98_VOLUME::WIN98_VOLUME() : WIN_LOCAL_VOLUME(kWin98Flavour, 0, false) {}

WIN98_VOLUME::WIN98_VOLUME(char driveLetter) : WIN_LOCAL_VOLUME(kWin98Flavour, driveLetter, true) {}

NTFS_VOLUME::NTFS_VOLUME() : WIN_LOCAL_VOLUME(kNtfsFlavour, 0, false) {}

NTFS_VOLUME::NTFS_VOLUME(char driveLetter) : WIN_LOCAL_VOLUME(kNtfsFlavour, driveLetter, true) {}

int32_t WIN_LOCAL_VOLUME::init(char letter) {
    if (letter == 0) return kFsBadAddress;
    fVRefNum = letter;
    const RootPath root(letter);

    const uint32_t type = win32::GetDriveTypeA(root.text);
    if (type == win32::kDriveUnknown || type == win32::kDriveNoRootDir) return kFsVolumeNotFound;
    if (type == win32::kDriveRamdisk) {
        notImplemented("init", flavour.source, __LINE__, __DATE__, __TIME__, VolumeTypeName(volumeType));
        return setRetval(kFsNotImplemented, false);
    }
    winDriveType = static_cast<int32_t>(type);

    char labelText[kVolumeTextBuffer] = {};
    char fileSystemName[kVolumeTextBuffer] = {};
    uint32_t serial = 0;
    uint32_t maxComponent = 0;
    uint32_t fileSystemFlags = 0;
    win32::SetLastError(0);
    if (!win32::GetVolumeInformationA(root.text, labelText, kVolumeTextBuffer, &serial, &maxComponent,
                                      &fileSystemFlags, fileSystemName, kVolumeTextBuffer)) {
        const uint32_t error = win32::GetLastError();
        if (error == 0) return kFsNoError;
        // A drive without a disc is an ordinary state, never a report.
        return mapOSError(error, true);
    }
    labelText[kVolumeTextBuffer - 1] = '\0';
    fileSystemName[kVolumeTextBuffer - 1] = '\0';
    serialNumber = serial;
    maxComponentLength = maxComponent;

    const bool ntfs = std::strcmp(fileSystemName, "NTFS") == 0;
    const bool fat32 = std::strcmp(fileSystemName, "FAT32") == 0;
    if (ntfs || fat32) features |= kVolumeFeatureLargeFiles;
    if (ntfs && flavour.ntfsSetsFinderBits)
        features |= kVolumeFeatureFinderInfo | kVolumeFeatureFinderStreams;
    if ((fileSystemFlags & win32::kFileUnicodeOnDisk) != 0) features |= kVolumeFeatureUnicodeNames;

    volumeLabel = labelText;
    fVolAttrib = 1;
    mounted = 1;
    return kFsNoError;
}

uint32_t WIN_LOCAL_VOLUME::getFeatures() {
    return features;
}

bool WIN_LOCAL_VOLUME::hasVolAttrib(uint32_t bit) const noexcept {
    return ((fVolAttrib >> (bit % 32)) & 1u) != 0;
}

bool WIN_LOCAL_VOLUME::checkAttrib(uint32_t bit) {
    if (guard() != kFsNoError) return false;
    return hasVolAttrib(bit);
}

int32_t WIN_LOCAL_VOLUME::getVolRefNum(int16_t* refNum) {
    if (refNum == nullptr) return setRetval(kFsParameterError, false);
    *refNum = static_cast<int16_t>(static_cast<unsigned char>(fVRefNum));
    return guard();
}

int32_t WIN_LOCAL_VOLUME::refresh() {
    return init(fVRefNum);
}

int32_t WIN_LOCAL_VOLUME::unmount() {
    if (!IsWindowsNT()) return kFsNoError;
    WinIOCTL control(fVRefNum);
    // Both requests are always sent; a failure of either reports the error the control stored.
    const bool dismounted = control.DismountVolume();
    const bool unlocked = control.UnlockVolume();
    return dismounted && unlocked ? kFsNoError : control.Error();
}

int32_t WIN_LOCAL_VOLUME::lockVolume() {
    if (!IsWindowsNT()) return kFsNoError;
    WinIOCTL control(fVRefNum);
    return control.LockVolume() ? kFsNoError : control.Error();
}

int32_t WIN_LOCAL_VOLUME::getName(char* buffer, uint32_t capacity) {
    if (buffer == nullptr || capacity == 0) return kFsNoError;
    const char text[3] = {fVRefNum, ':', '\0'};
    std::strncpy(buffer, text, capacity);
    // The bounded copy leaves a short buffer unterminated: the last byte is always the end.
    buffer[capacity - 1] = '\0';
    return kFsNoError;
}

int32_t WIN_LOCAL_VOLUME::isRemote(int32_t* remote) {
    if (remote == nullptr) return setRetval(kFsParameterError, false);
    *remote = winDriveType == static_cast<int32_t>(win32::kDriveRemote) ? 1 : 0;
    return kFsNoError;
}

int32_t WIN_LOCAL_VOLUME::isRemovable(int32_t* isRemovableOut) {
    if (isRemovableOut == nullptr) return setRetval(kFsParameterError, false);
    *isRemovableOut = winDriveType != static_cast<int32_t>(win32::kDriveFixed) ? 1 : 0;
    return kFsNoError;
}

int32_t WIN_LOCAL_VOLUME::getCapacity(uint32_t* blockSizeOut, uint32_t* totalOut, uint32_t* freeOut,
                                      uint32_t* fourthOut) {
    if (blockSizeOut == nullptr || totalOut == nullptr || freeOut == nullptr || fourthOut == nullptr) {
        return setRetval(kFsParameterError, false);
    }
    if (const int32_t rc = guard()) return rc;
    const RootPath root(fVRefNum);

    uint64_t freeToCaller = 0;
    uint64_t totalBytes = 0;
    win32::SetLastError(0);
    if (!win32::GetDiskFreeSpaceExA(root.text, &freeToCaller, &totalBytes, nullptr)) {
        const int32_t rc = checkLastError("getCapacity", flavour.source, __LINE__, false);
        if (rc != kFsNoError) return rc;
    }
    uint32_t sectorsPerCluster = 0;
    uint32_t bytesPerSector = 0;
    uint32_t freeClusters = 0;
    uint32_t totalClusters = 0;
    win32::SetLastError(0);
    if (!win32::GetDiskFreeSpaceA(root.text, &sectorsPerCluster, &bytesPerSector, &freeClusters,
                                  &totalClusters)) {
        const int32_t rc = checkLastError("getCapacity", flavour.source, __LINE__, false);
        if (rc != kFsNoError) return rc;
    }
    *blockSizeOut = bytesPerSector;
    // No sector size (a failure without an error) gives no blocks rather than a division by 0.
    *totalOut = bytesPerSector != 0 ? static_cast<uint32_t>(totalBytes / bytesPerSector) : 0;
    *freeOut = bytesPerSector != 0 ? static_cast<uint32_t>(freeToCaller / bytesPerSector) : 0;
    *fourthOut = 0;
    return kFsNoError;
}

int32_t WIN_LOCAL_VOLUME::getRootDir(BASE_DIR_ENTRY* entry) {
    if (entry == nullptr) return setRetval(kFsParameterError, false);
    entry->SetVolume(this);
    const RootPath root(fVRefNum);
    return entry->lookup(root.text, entry, 0);
}

int32_t WIN_LOCAL_VOLUME::dump(int32_t indent, bool) {
    if (const int32_t rc = BASE_VOLUME::dump(indent, true)) return rc;
    const FsDumpIndent pad(indent);
    const char* s = pad.text();
    DebugPrintf(flavour.title, s);
    if (mounted != 0) {
        DebugPrintf("%s   Name:               %s\n", s, volumeLabel.c_str());
        DebugPrintf("%s   fVolAttrib:         0x%08x\n", s, fVolAttrib);
        DebugPrintf("%s   fVRefNum:           0x%08x\n\n", s,
                    static_cast<uint32_t>(static_cast<unsigned char>(fVRefNum)));
    } else {
        DebugPrintf("%s   %c : Not mounted", s, fVRefNum);
    }
    return kFsNoError;
}

int32_t WIN_LOCAL_VOLUME::getSerialNumber(uint32_t* serial) {
    if (serial == nullptr) return setRetval(kFsParameterError, false);
    *serial = 0;
    if (const int32_t rc = guard()) return rc;
    *serial = serialNumber;
    return kFsNoError;
}

bool VolumeRunsOnWindowsNT(BASE_VOLUME* volume) noexcept {
    const auto* local = dynamic_cast<WIN_LOCAL_VOLUME*>(volume);
    return local != nullptr && local->runsOnWindowsNT();
}
