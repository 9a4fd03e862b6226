// Open files and volumes of the file stand-in (internal): objects, sharing table, volume locks.
#pragma once

#include "outside/win32/files/KernelObjects.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace win32::detail {

// What an open names: a host file (device, inode) and one of its streams (upper case; empty for
// the data).
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    std::u16string stream;
};

// An open file or named stream. The host descriptor closes with the last holder; the sharing
// record goes when the handle closes.
class FileObject : public KernelObject {
public:
    struct Settings {
        int fd = -1; // owned from here on
        char letter = 0;
        FileIdentity identity;
        uint32_t access = 0; // kGenericRead / kGenericWrite
        uint32_t share = 0;
        bool overlapped = false;
        std::string hostPath;     // the host file (for a stream, the stream's store file)
        std::string baseHostPath; // the file itself (times of a stream are the file's)
        std::string driveFolder;  // the drive's host folder, for its capacity
        uint64_t capacity = 0;    // the drive's capacity, 0 for none
    };
    explicit FileObject(Settings settings);
    ~FileObject() override;
    void OnClose() override;

    const Settings& settings() const { return settings_; }
    int fd() const { return settings_.fd; }
    bool CanRead() const;
    bool CanWrite() const;

    // The file pointer, read and moved under pointerMutex (held across a read or write at the
    // pointer, so that calls on one handle from several threads do not overlap their bytes).
    std::mutex pointerMutex;
    uint64_t pointer = 0;

    // Before a write of [offset, end), from any thread. Once a file written sequentially (each write
    // where the previous one ended) reaches a few megabytes, asks the file system for the space well
    // ahead of the writes, without changing the file's size or bytes: past its end, or in the holes
    // of a file whose end was set before it was filled, so that the writes land in blocks already
    // given (on ext4 that spares the kernel a reservation per written page). Reserved blocks read
    // as zeros, as holes do. A file system that refuses is not asked again for this file. The
    // reservation belongs to the host file, shared by all its objects; the last of them to go gives
    // back what lies past the end.
    void Reserve(uint64_t offset, uint64_t end);
    // After the host truncated the file from oldSize to size: a shorter file lost every block past
    // its new end.
    void Truncated(uint64_t oldSize, uint64_t size);
    // Gives back the reserve now when this object is the file's only one and its writes are
    // serialised by pointerMutex (held by the caller): no write of the process can land between the
    // size read and the truncation to it.
    void GiveBackReservedAlone();

    struct Reservation; // one per host file, shared by its objects

private:
    const Settings settings_;
    std::shared_ptr<Reservation> reservation_; // null for a file without identity
};

// A drive's volume opened as "\\.\X:".
class VolumeObject : public KernelObject {
public:
    VolumeObject(char letter, uint32_t access) : letter_(letter), access_(access) {}
    void OnClose() override; // gives up a lock this handle holds
    char letter() const { return letter_; }
    uint32_t access() const { return access_; }

private:
    const char letter_;
    const uint32_t access_;
};

// Held across looking a name up and changing it or opening it, so that no other call of the
// stand-in slips in between (the calls below marked "locked" need it).
std::unique_lock<std::mutex> LockNamespace();

// 0 when an open with this access and sharing may join the opens of identity on drive letter;
// kErrorSharingViolation on a conflict, kErrorAccessDenied while the drive is locked. Locked.
uint32_t CheckOpenLocked(char letter, const FileIdentity& identity, uint32_t access, uint32_t share);
// True while a volume handle holds the drive's lock. Locked.
bool DriveLockedLocked(char letter);
// Records an open that passed CheckOpenLocked. Locked.
void RegisterOpenLocked(const FileObject* file);
// True when an open of the file (any of its streams when stream is null) lacks kFileShareDelete.
// Locked.
bool OpenWithoutDeleteSharingLocked(uint64_t device, uint64_t inode, const std::u16string* stream);
// True while any open of the file or of one of its streams exists, whatever its sharing. Locked.
bool OpenAtAllLocked(uint64_t device, uint64_t inode);

// Volume locks. Locked.
uint32_t LockDriveLocked(char letter, const VolumeObject* owner);
uint32_t UnlockDriveLocked(char letter, const VolumeObject* owner);

// Takes a drive's used bytes against its capacity: kErrorDiskFull when growing a file by
// growthBytes would pass it, else 0.
uint32_t CheckCapacity(const FileObject& file, uint64_t growthBytes);

} // namespace win32::detail
