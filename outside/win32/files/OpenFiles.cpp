// Open files and volumes of the file stand-in: sharing table, volume locks and capacity check.
#include "outside/win32/files/OpenFiles.h"

#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/Metadata.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <map>
#include <tuple>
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

// A file is written this far before space is reserved ahead of it (tables and logs never pay for
// it), and each reservation reaches this far past the write that asks for it.
constexpr uint64_t kReserveFrom = 4u << 20;
constexpr uint64_t kReserveAhead = 4u << 20;

// Each host file's reservation (device, inode, stream), with how many file objects of the process
// hold the file, closed handles whose descriptors are still held included. Giving back reserved
// blocks truncates the file to its size; were another object writing meanwhile, bytes it appended
// between the size read and the truncation would be cut, so only a file's last object gives back.
using LiveKey = std::tuple<uint64_t, uint64_t, std::u16string>;
struct LiveFiles {
    std::mutex mutex; // taken before any reservation's own
    std::map<LiveKey, std::shared_ptr<FileObject::Reservation>> files;
};

LiveFiles& Live() {
    static LiveFiles* live = new LiveFiles; // kept to the end: objects may close during exit
    return *live;
}

LiveKey KeyOf(const FileIdentity& identity) {
    return {identity.device, identity.inode, identity.stream};
}

} // namespace

struct FileObject::Reservation {
    uint32_t holders = 0;     // under Live().mutex
    std::mutex mutex;         // guards the two below
    uint64_t reservedEnd = 0; // the host file's blocks are reserved up to here; 0 for none
    uint64_t writtenEnd = 0;  // where the latest write ended: the next one at it is sequential
    bool asking = true;       // false once the file system refused
};

namespace {

// Truncates fd's file to its size, which gives back every block past it, and puts back the access
// and write times the truncation stamps. Only the owner may set the times, so a file of another owner
// keeps its blocks rather than lose its times. Reservation's mutex held.
void GiveBack(int fd, FileObject::Reservation& reservation) {
    if (reservation.reservedEnd == 0) return;
    struct stat st;
    if (fstat(fd, &st) != 0 || (st.st_uid != geteuid() && geteuid() != 0)) return;
    if (reservation.reservedEnd > static_cast<uint64_t>(st.st_size)) {
        if (ftruncate(fd, st.st_size) != 0) return;
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        (void)futimens(fd, times);
    }
    reservation.reservedEnd = 0;
}

} // namespace

FileObject::FileObject(Settings settings) : settings_(std::move(settings)) {
    const FileIdentity& identity = settings_.identity;
    if (settings_.fd < 0 || (identity.device == 0 && identity.inode == 0)) return;
    LiveFiles& live = Live();
    std::lock_guard lock(live.mutex);
    std::shared_ptr<Reservation>& shared = live.files[KeyOf(identity)];
    if (!shared) shared = std::make_shared<Reservation>();
    ++shared->holders;
    reservation_ = shared;
}

FileObject::~FileObject() {
    if (reservation_) {
        LiveFiles& live = Live();
        std::lock_guard lock(live.mutex);
        if (--reservation_->holders == 0) {
            live.files.erase(KeyOf(settings_.identity));
            std::lock_guard held(reservation_->mutex);
            GiveBack(settings_.fd, *reservation_);
        }
    }
    if (settings_.fd >= 0) close(settings_.fd);
}

void FileObject::Reserve(uint64_t offset, uint64_t end) {
    if (!reservation_) return;
    Reservation& reservation = *reservation_;
    std::lock_guard lock(reservation.mutex);
    const bool sequential = offset == reservation.writtenEnd;
    reservation.writtenEnd = end;
    if (!sequential || !reservation.asking || end < kReserveFrom || end <= reservation.reservedEnd) return;
    const uint64_t from = std::max(offset, reservation.reservedEnd);
    const uint64_t to = std::max(end, from + kReserveAhead);
    if (to > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return;
    if (fallocate(settings_.fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from),
                  static_cast<off_t>(to - from)) == 0) {
        reservation.reservedEnd = to;
    } else {
        reservation.asking = false; // the writes alone decide from here on
    }
}

void FileObject::Truncated(uint64_t oldSize, uint64_t size) {
    if (!reservation_ || size >= oldSize) return; // a longer file keeps the blocks reserved past it
    std::lock_guard lock(reservation_->mutex);
    reservation_->reservedEnd = 0;
}

void FileObject::GiveBackReservedAlone() {
    if (!reservation_ || settings_.overlapped) return; // overlapped writes pass by pointerMutex
    LiveFiles& live = Live();
    std::lock_guard lock(live.mutex);
    if (reservation_->holders != 1) return;
    std::lock_guard held(reservation_->mutex);
    GiveBack(settings_.fd, *reservation_);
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
