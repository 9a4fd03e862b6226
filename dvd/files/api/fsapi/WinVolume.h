// Local Windows volumes, one per drive letter: WIN98_VOLUME (95/98 back end) and NTFS_VOLUME (NT back end).
#pragma once

#include <cstdint>
#include <string>

#include "dvd/files/api/fsapi/BaseVolume.h"

class BASE_DIR_ENTRY;

// Feature bits the local volumes add to kVolumeFeature... (BaseVolume.h).
inline constexpr uint32_t kVolumeFeatureFinderStreams = 0x100;  // set together with 0x80 on NTFS
inline constexpr uint32_t kVolumeFeatureUnicodeNames = 0x40000; // names stored as Unicode on disk
// The feature word every local volume starts with.
inline constexpr uint32_t kWinVolumeBaseFeatures = 0x21008;

// What the two local volume classes share (they differ only in the constants of Flavour); each
// serves every local drive of its platform (FAT, FAT32, NTFS, CD and DVD file systems), and its
// feature bits tell what the drive supports. The local servers make one per drive letter when
// they scan (WinLocalServer.h) and keep them across scans. A volume is unmounted (attribute word
// 0, mounted flag clear) until init succeeds; after that it stays mounted. Nothing here throws;
// no lock: one thread at a time.
//
// The virtual operations are declared in the slot order of BASE_VOLUME.
class WIN_LOCAL_VOLUME : public BASE_VOLUME {
public:
    ~WIN_LOCAL_VOLUME() override;

    // The feature bits.
    uint32_t getFeatures() override;
    // Whether bit `bit` (modulo 32) of the attribute word is set; false when checkInit fails.
    bool checkAttrib(uint32_t bit) override;
    // The drive letter (0 when none), then checkInit (a failure is stored).
    int32_t getVolRefNum(int16_t* refNum) override;
    // init again with the stored letter.
    int32_t refresh() override;
    // On Windows NT: dismounts, then unlocks the drive (WinIOCTL, both always sent); 0 when both
    // succeeded, else the Windows error the control stored for the failure. Elsewhere nothing (0).
    // The mounted state is not changed.
    int32_t unmount() override;
    // On Windows NT: locks the drive (up to 20 tries 500 ms apart); 0 when locked, else the Windows
    // error of the last attempt. Elsewhere nothing (0).
    int32_t lockVolume() override;
    // The letter and a colon ("C:"), at most capacity - 1 bytes and always terminated (nothing for
    // a null buffer or capacity 0). Not guarded.
    int32_t getName(char* buffer, uint32_t capacity) override;
    // Whether the drive is remote (drive type 4).
    int32_t isRemote(int32_t* remote) override;
    // Whether the drive type is other than fixed (3): removable, CD-ROM and remote drives are.
    int32_t isRemovable(int32_t* removable) override;
    // Guarded (no refresh): block size = bytes per sector; total and free blocks (free to the
    // caller) in such blocks, cut to 32 bits; the fourth value 0. Failures of the free-space
    // calls are mapped, logged as "getCapacity" unless -16019, and returned.
    int32_t getCapacity(uint32_t* blockSize, uint32_t* totalBlocks, uint32_t* freeBlocks,
                        uint32_t* fourth) override;
    // Makes the entry stand for the drive's root folder: gives it this volume (counted), then runs
    // its lookup of "X:\" into itself; that lookup's result.
    int32_t getRootDir(BASE_DIR_ENTRY* entry) override;
    // The base dump, then the title and, when mounted, the label, attribute word and letter;
    // otherwise "   X : Not mounted" without an end of line.
    int32_t dump(int32_t indent, bool recurse) override;

    // Reads the drive's properties from Windows and mounts the volume. A letter 0 returns -16067
    // at once; a letter with no drive behind it (type unknown or no root) -16049; a RAM disk is
    // not implemented (-16063, stored). A failure to read the volume information is mapped
    // quietly and returned (a drive without a disc gives -16073), except that a failure without
    // a last error returns 0 and changes nothing else. Feature bits are only ever added.
    int32_t init(char driveLetter);
    // The volume serial number; checkInit first (its failure sets 0 and is stored).
    int32_t getSerialNumber(uint32_t* serialNumber);
    // The attribute word: 0 until init succeeds, then 1.
    uint32_t getVolAttrib() const noexcept { return fVolAttrib; }
    // checkAttrib without checkInit.
    bool hasVolAttrib(uint32_t bit) const noexcept;
    // The engine ran on Windows NT when the volume was constructed (the file channels ask).
    bool runsOnWindowsNT() const noexcept { return platformNT; }
    char driveLetter() const noexcept { return fVRefNum; }
    int32_t driveType() const noexcept { return winDriveType; }
    const std::string& label() const noexcept { return volumeLabel; }
    uint32_t maximumComponentLength() const noexcept { return maxComponentLength; }

    // The twins' differences.
    struct Flavour {
        int32_t volumeType;
        bool ntfsSetsFinderBits; // an "NTFS" drive gets 0x180 (only the NT twin)
        const char* title;       // dump title line
        const char* source;      // source file named in the debug-log lines
    };

protected:
    // No drive letter, not mounted, feature bits 0x21008, attribute word 0; reads the platform.
    // With `initialise`, then init with the letter (its result is not looked at: a drive that
    // cannot be read leaves the volume unmounted).
    WIN_LOCAL_VOLUME(const Flavour& flavour, char driveLetter, bool initialise);

    const Flavour& flavour;
    uint32_t fVolAttrib = 0;
    char fVRefNum = 0;
    std::string volumeLabel;
    uint32_t serialNumber = 0;
    uint32_t maxComponentLength = 0;
    int32_t winDriveType = 0;
    uint32_t features = kWinVolumeBaseFeatures;
    bool platformNT = false;
};

// The 95/98 twin: volume type 19; no file-system name sets 0x180 (a FAT32 or NTFS drive gets
// 0x1 only). Dump title "WIN98_VOLUME", debug-log source "win98_volume".
class WIN98_VOLUME final : public WIN_LOCAL_VOLUME {
public:
    // Unmounted, no letter.
    WIN98_VOLUME();
    // Initialised for the letter (see WIN_LOCAL_VOLUME).
    explicit WIN98_VOLUME(char driveLetter);
};

// The NT twin: volume type 14 (VT_NTFS); an "NTFS" drive also gets 0x180. Dump title
// "NTFS_VOLUME", debug-log source "ntfs_volume".
class NTFS_VOLUME final : public WIN_LOCAL_VOLUME {
public:
    NTFS_VOLUME();
    explicit NTFS_VOLUME(char driveLetter);
};

// The platform flag of a local Windows volume; false for null or any other kind of volume.
bool VolumeRunsOnWindowsNT(BASE_VOLUME* volume) noexcept;
