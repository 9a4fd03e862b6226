// Drive letters of the Windows file stand-in: letters mapped to host folders, and the volume calls.
#pragma once

#include <cstdint>
#include <string>

namespace win32 {

// Drive types.
inline constexpr uint32_t kDriveUnknown = 0;
inline constexpr uint32_t kDriveNoRootDir = 1;
inline constexpr uint32_t kDriveRemovable = 2;
inline constexpr uint32_t kDriveFixed = 3;
inline constexpr uint32_t kDriveRemote = 4;
inline constexpr uint32_t kDriveCdrom = 5;
inline constexpr uint32_t kDriveRamdisk = 6;

// File-system flags of GetVolumeInformationA.
inline constexpr uint32_t kFileCaseSensitiveSearch = 0x00000001;
inline constexpr uint32_t kFileCasePreservedNames = 0x00000002;
inline constexpr uint32_t kFileUnicodeOnDisk = 0x00000004;
inline constexpr uint32_t kFilePersistentAcls = 0x00000008;
inline constexpr uint32_t kFileNamedStreams = 0x00040000;

// What one drive letter stands for. The defaults describe an NTFS fixed disk.
struct DriveConfig {
    std::string hostFolder; // absolute host folder holding the drive's root
    uint32_t driveType = kDriveFixed;
    std::string label; // volume label, 8-bit
    uint32_t serialNumber = 0x2A5C1F00;
    std::string fileSystemName = "NTFS";
    // kFileNamedStreams makes "path:stream" names work on the drive.
    uint32_t fileSystemFlags =
        kFileCasePreservedNames | kFileUnicodeOnDisk | kFilePersistentAcls | kFileNamedStreams;
    uint32_t maximumComponentLength = 255; // longest name, in 16-bit units
    uint32_t bytesPerSector = 512;
    bool mediumPresent = true; // false: a removable or CD drive without a disc
    // Total size in bytes; 0 takes the host file system's sizes. With a capacity, writes that
    // would make the files below the host folder larger than it fail with kErrorDiskFull.
    uint64_t capacityBytes = 0;
    // false: the volume does not report its sizes; the free-space calls fail with kErrorNotSupported.
    bool sizesKnown = true;
};

// Maps a letter (either case) to a drive, replacing an earlier mapping. False for a letter
// outside A..Z or a host folder that is not absolute. Process-wide; meant for set-up and tests.
bool MapDrive(char letter, const DriveConfig& config);
// Removes a letter's mapping; false when it had none.
bool UnmapDrive(char letter);
// Maps a network share "\\server\share" (both names compared without regard to case) to a host
// folder as MapDrive maps a letter, replacing an earlier mapping of the share: paths below the share
// then reach the folder's files, and the volume calls that take a folder answer for it. False for a
// text of another form, a host folder that is not absolute, or when 32 shares are mapped already.
// Paths on a share that is not mapped fail with kErrorBadNetPath.
bool MapShare(const char* share, const DriveConfig& config);
// Removes a share's mapping; false when it had none.
bool UnmapShare(const char* share);
// Back to the start state (no shares): only C: mapped, to "/", and the current folder the host process's
// working folder on C: (C:\ when it has none).
void ResetDrives();

// Host folder below which named streams (and, where the host file system has no extended
// attributes, the hidden and system attributes and creation times) are kept, one sub-folder per
// (device, inode) of the file they belong to. Default: $CORVANE_WIN32_STREAMS, else
// /tmp/corvane-win32-streams-<uid>. Tests point it at a temporary folder. The folder is made with
// mode 0700 when missing and must be a real folder of the user closed to group and others: any
// other is refused (streams then cannot be opened or made: kErrorAccessDenied).
void SetStreamStoreFolder(const std::string& hostFolder);
// Removes a host file, link or folder with everything below it (links are removed, never followed), and
// the named streams and kept values of its files with them, which a removal by the host leaves in the
// store for good. For a program's own clean-up of what it made through the file calls. False when
// something could not be removed (the rest is).
bool RemoveHostTree(const std::string& hostPath);

// Bit n set for each mapped letter 'A' + n.
uint32_t GetLogicalDrives();

// Writes the roots of the mapped letters, in letter order, as "A:\\" texts each ended by a NUL and
// the list by a second NUL, when that fits in size bytes; answers the length without the final NUL
// (4 bytes a drive), or the size needed (final NUL included) when it does not fit, writing nothing.
uint32_t GetLogicalDriveStringsA(uint32_t size, char* buffer);

// The type of the drive of root ("X:\", "X:", or null for the current drive); kDriveNoRootDir
// for an unmapped letter or a text that is not a drive root.
uint32_t GetDriveTypeA(const char* rootPath);

// Label, serial number, longest name, file-system flags and name of the drive of root ("X:\" or
// null for the current drive). Any out argument may be null (a null buffer is not written). Fails
// with kErrorInvalidName for another text, kErrorPathNotFound for an unmapped letter,
// kErrorNotReady without a medium, kErrorBadLength when a text does not fit its buffer.
bool GetVolumeInformationA(const char* rootPath, char* labelBuffer, uint32_t labelSize,
                           uint32_t* serialNumber, uint32_t* maximumComponentLength,
                           uint32_t* fileSystemFlags, char* fileSystemNameBuffer,
                           uint32_t fileSystemNameSize);

// Bytes free to the caller, total bytes and total free bytes of the drive that holds path (any
// folder of the drive, or null for the current drive); out arguments may be null.
bool GetDiskFreeSpaceExA(const char* path, uint64_t* freeBytesToCaller, uint64_t* totalBytes,
                         uint64_t* totalFreeBytes);

// The same in clusters of the drive's sector size (4096-byte clusters, or one sector when
// sectors are larger); cluster counts above 32 bits are cut to 0xFFFFFFFF.
bool GetDiskFreeSpaceA(const char* path, uint32_t* sectorsPerCluster, uint32_t* bytesPerSector,
                       uint32_t* freeClusters, uint32_t* totalClusters);

// Writes the system folder "C:\WINDOWS\system32" and answers its length, or answers the size
// needed (terminator included) without writing when size is too small.
uint32_t GetSystemDirectoryA(char* buffer, uint32_t size);

// Sets the process's current folder, against which relative paths resolve. The folder must
// exist; the host process's own working folder is not changed.
bool SetCurrentDirectoryA(const char* path);

// Makes path absolute against the current folder ("x", "\x" and "C:x" forms), turns '/' into
// '\', removes "." and ".." (never above the drive root) and the trailing dots and spaces of the
// last name; a trailing backslash stays. Does not look at the disk. Answers the length written,
// or the size needed (terminator included) when size is too small; 0 with the last error on a
// bad path, and with kErrorNoUnicodeTranslation for a path whose current folder (from the host) holds a
// letter the ANSI code page lacks (said on the debug output). filePart (may be null) receives the address of
// the last name in buffer, or null when the path ends with a backslash. Paths with the "\\?\" prefix come
// back unchanged.
uint32_t GetFullPathNameA(const char* path, uint32_t size, char* buffer, char** filePart);

} // namespace win32
