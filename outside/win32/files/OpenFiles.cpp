// Open files and volumes of the file stand-in: sharing table, volume locks and capacity check.
#include "outside/win32/files/OpenFiles.h"

#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/Metadata.h"

#include <unistd.h>

#include <map>
#include <vector>

namespace win32::detail {
namespace {

std::mutex& NamespaceMutex() {
    static std::mutex mutex;
    return mutex;
}

// Every open file handle, and the holder of each drive's volume lock.
struct OpenTable {
    std::vector<const FileObject*> files;
    std::map<char, const VolumeObject*> locks;
};

OpenTable& Opens() {
    static OpenTable table;
    return table;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
    return a.device == b.device && a.inode == b.inode;
}

} // namespace

FileObject::~FileObject() {
    if (settings_.fd >= 0) close(settings_.fd);
}

void FileObject::OnClose() {
    std::lock_guard lock(NamespaceMutex());
    std::vector<const FileObject*>& files = Opens().files;
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (*it == this) {
            files.erase(it);
            break;
        }
    }
}

bool FileObject::CanRead() const {
    return (settings_.access & kGenericRead) != 0;
}
bool FileObject::CanWrite() const {
    return (settings_.access & kGenericWrite) != 0;
}

void VolumeObject::OnClose() {
    std::lock_guard lock(NamespaceMutex());
    auto& locks = Opens().locks;
    const auto found = locks.find(letter_);
    if (found != locks.end() && found->second == this) locks.erase(found);
}

std::unique_lock<std::mutex> LockNamespace() {
    return std::unique_lock(NamespaceMutex());
}

uint32_t CheckOpenLocked(char letter, const FileIdentity& identity, uint32_t access, uint32_t share) {
    if (DriveLockedLocked(letter)) return kErrorAccessDenied;
    const bool reads = (access & kGenericRead) != 0;
    const bool writes = (access & kGenericWrite) != 0;
    if (!reads && !writes) return 0;
    for (const FileObject* open : Opens().files) {
        const FileObject::Settings& other = open->settings();
        if (!SameFile(other.identity, identity) || other.identity.stream != identity.stream) continue;
        const bool otherReads = (other.access & kGenericRead) != 0;
        const bool otherWrites = (other.access & kGenericWrite) != 0;
        if (!otherReads && !otherWrites) continue; // an open for attributes alone shares everything
        if ((reads && (other.share & kFileShareRead) == 0) ||
            (writes && (other.share & kFileShareWrite) == 0) ||
            (otherReads && (share & kFileShareRead) == 0) ||
            (otherWrites && (share & kFileShareWrite) == 0)) {
            return kErrorSharingViolation;
        }
    }
    return 0;
}

bool DriveLockedLocked(char letter) {
    return Opens().locks.count(letter) != 0;
}

void RegisterOpenLocked(const FileObject* file) {
    Opens().files.push_back(file);
}

bool OpenWithoutDeleteSharingLocked(uint64_t device, uint64_t inode, const std::u16string* stream) {
    for (const FileObject* open : Opens().files) {
        const FileIdentity& identity = open->settings().identity;
        if (identity.device != device || identity.inode != inode) continue;
        if (stream != nullptr && identity.stream != *stream) continue;
        if ((open->settings().share & kFileShareDelete) == 0) return true;
    }
    return false;
}

bool OpenAtAllLocked(uint64_t device, uint64_t inode) {
    for (const FileObject* open : Opens().files) {
        const FileIdentity& identity = open->settings().identity;
        if (identity.device == device && identity.inode == inode) return true;
    }
    return false;
}

uint32_t LockDriveLocked(char letter, const VolumeObject* owner) {
    OpenTable& table = Opens();
    const auto found = table.locks.find(letter);
    if (found != table.locks.end()) return found->second == owner ? 0 : kErrorAccessDenied;
    for (const FileObject* open : table.files) {
        if (open->settings().letter == letter) return kErrorAccessDenied;
    }
    table.locks.emplace(letter, owner);
    return 0;
}

uint32_t UnlockDriveLocked(char letter, const VolumeObject* owner) {
    OpenTable& table = Opens();
    const auto found = table.locks.find(letter);
    if (found == table.locks.end() || found->second != owner) return kErrorNotLocked;
    table.locks.erase(found);
    return 0;
}

uint32_t CheckCapacity(const FileObject& file, uint64_t growthBytes) {
    const FileObject::Settings& settings = file.settings();
    if (settings.capacity == 0 || growthBytes == 0) return 0;
    const uint64_t used = BytesBelow(settings.driveFolder);
    return used > settings.capacity || growthBytes > settings.capacity - used ? kErrorDiskFull : 0;
}

} // namespace win32::detail
