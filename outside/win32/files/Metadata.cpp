// What the file stand-in keeps beside host files: attributes, creation times, named streams.
#include "outside/win32/files/Metadata.h"

#include "outside/win32/Process.h"
#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/WinPath.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace win32::detail {
namespace {

// Attribute bits kept beside the file; read-only lives in the mode and the folder bit in the type.
constexpr uint32_t kStoredAttributes = kFileAttributeHidden | kFileAttributeSystem | kFileAttributeArchive |
                                       kFileAttributeTemporary | kFileAttributeOffline |
                                       kFileAttributeNotContentIndexed;

// One kept value: its extended-attribute name, and the file in the store folder that holds it
// where the host file system has no user extended attributes (stream names never hold ':').
struct KeptValue {
    const char* xattrName;
    const char* storeName;
};
constexpr KeptValue kAttributesValue{"user.corvane.attributes", ":attributes"};
constexpr KeptValue kCreationValue{"user.corvane.creation", ":creation"};
// The file in a store folder naming the file the folder was made for (IdentityOf).
constexpr const char* kIdentityName = ":identity";
constexpr size_t kIdentityLength = 64;

std::mutex g_storeMutex;
std::string g_storeFolder; // empty until first use or SetStreamStoreFolder

std::string StoreFolder() {
    std::lock_guard lock(g_storeMutex);
    if (g_storeFolder.empty()) {
        const char* fromEnvironment = std::getenv("CORVANE_WIN32_STREAMS");
        if (fromEnvironment != nullptr && fromEnvironment[0] == '/') {
            g_storeFolder = fromEnvironment;
        } else {
            g_storeFolder =
                "/tmp/corvane-win32-streams-" + std::to_string(static_cast<unsigned long>(getuid()));
        }
    }
    return g_storeFolder;
}

void PutLe(uint8_t* bytes, uint64_t value, size_t count) {
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}
uint64_t GetLe(const uint8_t* bytes, size_t count) {
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i) value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    return value;
}

std::string KeyFolderOf(const std::string& store, const struct stat& st);

// Reads a kept value of exactly count bytes; false when none is kept.
bool ReadKept(const std::string& hostPath, const struct stat& st, const KeptValue& kept, uint8_t* bytes,
              size_t count) {
    const ssize_t got = getxattr(hostPath.c_str(), kept.xattrName, bytes, count);
    if (got >= 0) return static_cast<size_t>(got) == count;
    if (errno != ENOTSUP) return false;
    const std::string folder = StreamFolderOf(hostPath, st);
    if (folder.empty()) return false;
    const int fd = open(JoinHost(folder, kept.storeName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const ssize_t read = pread(fd, bytes, count, 0);
    close(fd);
    return read >= 0 && static_cast<size_t>(read) == count;
}

uint32_t WriteKept(const std::string& hostPath, const struct stat& st, const KeptValue& kept,
                   const uint8_t* bytes, size_t count) {
    if (setxattr(hostPath.c_str(), kept.xattrName, bytes, count, 0) == 0) return 0;
    if (errno != ENOTSUP) return ErrorFromErrno(errno);
    if (const uint32_t error = MakeStreamFolder(hostPath, st); error != 0) return error;
    const std::string file = JoinHost(KeyFolderOf(StoreFolder(), st), kept.storeName);
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return ErrorFromErrno(errno);
    const ssize_t written = pwrite(fd, bytes, count, 0);
    const int savedErrno = errno;
    close(fd);
    if (written < 0) return ErrorFromErrno(savedErrno);
    return static_cast<size_t>(written) == count ? 0 : kErrorDiskFull;
}

// What tells this file from an earlier one that had the same device and inode: its birth time,
// else its inode generation; "" when the host keeps neither (then store folders go unchecked).
std::string IdentityOf(const std::string& hostPath, const struct stat& st) {
    char text[kIdentityLength];
    struct statx extended = {};
    if (statx(AT_FDCWD, hostPath.c_str(), 0, STATX_INO | STATX_BTIME, &extended) == 0 &&
        extended.stx_ino == static_cast<uint64_t>(st.st_ino) &&
        makedev(extended.stx_dev_major, extended.stx_dev_minor) == st.st_dev &&
        (extended.stx_mask & STATX_BTIME) != 0) {
        std::snprintf(text, sizeof text, "birth %" PRId64 ".%09" PRIu32,
                      static_cast<int64_t>(extended.stx_btime.tv_sec),
                      static_cast<uint32_t>(extended.stx_btime.tv_nsec));
        return text;
    }
    const int fd = open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return "";
    struct stat opened {};
    int generation = 0;
    const bool known = fstat(fd, &opened) == 0 && opened.st_ino == st.st_ino && opened.st_dev == st.st_dev &&
                       ioctl(fd, FS_IOC_GETVERSION, &generation) == 0;
    close(fd);
    if (!known) return "";
    std::snprintf(text, sizeof text, "generation %u", static_cast<unsigned>(generation));
    return text;
}

// The identity kept in a store folder; nullopt when there is none (a folder made before identities
// were kept, or one whose file has no identity).
std::optional<std::string> KeptIdentity(const std::string& folder) {
    const int fd = open(JoinHost(folder, kIdentityName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char text[kIdentityLength];
    const ssize_t got = pread(fd, text, sizeof text, 0);
    close(fd);
    if (got < 0) return std::nullopt;
    return std::string(text, static_cast<size_t>(got));
}

// Records the identity in a store folder that has none; 0 or a Windows error.
uint32_t KeepIdentity(const std::string& folder, const std::string& identity) {
    if (identity.empty()) return 0;
    const int fd = open(JoinHost(folder, kIdentityName).c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return ErrorFromErrno(errno);
    const ssize_t written = write(fd, identity.data(), identity.size());
    const int savedErrno = errno;
    close(fd);
    if (written < 0) return ErrorFromErrno(savedErrno);
    return static_cast<size_t>(written) == identity.size() ? 0 : kErrorDiskFull;
}

// The key folder of a file below the store, without any check.
std::string KeyFolderOf(const std::string& store, const struct stat& st) {
    char key[64];
    std::snprintf(key, sizeof key, "%" PRIx64 "-%" PRIx64, static_cast<uint64_t>(st.st_dev),
                  static_cast<uint64_t>(st.st_ino));
    return JoinHost(store, key);
}

// Empties and removes a key folder.
void DropKeyFolder(const std::string& folder) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) return;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    dir.reset();
    for (const std::string& name : names) unlink(JoinHost(folder, name).c_str());
    rmdir(folder.c_str());
}

// The key folders this process made, each with the host path of the file it was made for (kept up to
// date by the stand-in's own moves), so that those whose file has gone when the process ends go too: a
// file the host deleted, or moved outside the file calls, leaves its key folder otherwise for good.
struct MadeKeyFolder {
    std::string hostPath;
    dev_t device = 0;
    ino_t inode = 0;
    std::optional<std::string> identity; // as recorded in the folder
};

class MadeKeyFolders {
public:
    MadeKeyFolders() = default;
    MadeKeyFolders(const MadeKeyFolders&) = delete;
    MadeKeyFolders& operator=(const MadeKeyFolders&) = delete;

    void Add(const std::string& folder, const std::string& hostPath, const struct stat& st,
             const std::string& identity) {
        std::lock_guard lock(mutex_);
        made_[folder] = {hostPath, st.st_dev, st.st_ino,
                         identity.empty() ? std::nullopt : std::optional<std::string>(identity)};
    }
    void Forget(const std::string& folder) {
        std::lock_guard lock(mutex_);
        made_.erase(folder);
    }
    // The file or folder at host path `from` is now at `to`: so are the files below a folder.
    void Moved(const std::string& from, const std::string& to) {
        std::lock_guard lock(mutex_);
        for (auto& [folder, made] : made_) {
            const std::string& path = made.hostPath;
            if (path.compare(0, from.size(), from) == 0 &&
                (path.size() == from.size() || path[from.size()] == '/'))
                made.hostPath = to + path.substr(from.size());
        }
    }
    // Drops each key folder whose file is no longer at its path, unless another process has made the
    // folder again for a file of its own since (its recorded identity is then another).
    void Sweep() {
        std::lock_guard lock(mutex_);
        for (const auto& [folder, made] : made_) {
            struct stat st {};
            if (lstat(made.hostPath.c_str(), &st) == 0 && st.st_dev == made.device && st.st_ino == made.inode)
                continue;
            if (KeptIdentity(folder) != made.identity) continue;
            DropKeyFolder(folder);
        }
        made_.clear();
    }

private:
    std::mutex mutex_;
    std::map<std::string, MadeKeyFolder> made_; // by key folder
};

// Never destroyed: threads the process leaves running may still make folders while it ends. The sweep
// runs when the process ends (or the stand-in is unloaded).
MadeKeyFolders& Made() {
    static MadeKeyFolders* const made = [] {
        auto* folders = new MadeKeyFolders;
        std::atexit([] { Made().Sweep(); });
        return folders;
    }();
    return *made;
}

// A key folder kept for another file that had this device and inode before: its identity is
// recorded and is not this file's.
bool IsStale(const std::string& folder, const std::string& identity) {
    const std::optional<std::string> kept = KeptIdentity(folder);
    return kept.has_value() && *kept != identity;
}

} // namespace

FileTime MakeFileTime(uint64_t value) {
    return FileTime{static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32)};
}

uint64_t FileTimeValue(const FileTime& time) {
    return (static_cast<uint64_t>(time.highDateTime) << 32) | time.lowDateTime;
}

FileTime ToFileTime(const struct timespec& time) {
    const int64_t units =
        static_cast<int64_t>(time.tv_sec) * 10'000'000 + time.tv_nsec / 100 + kUnixEpochInFileTime;
    return MakeFileTime(units < 0 ? 0 : static_cast<uint64_t>(units));
}

struct timespec ToTimespec(const FileTime& time) {
    const int64_t units = static_cast<int64_t>(FileTimeValue(time) & INT64_MAX) - kUnixEpochInFileTime;
    int64_t seconds = units / 10'000'000;
    int64_t rest = units % 10'000'000;
    if (rest < 0) {
        rest += 10'000'000;
        --seconds;
    }
    struct timespec out = {};
    out.tv_sec = static_cast<time_t>(seconds);
    out.tv_nsec = static_cast<long>(rest * 100);
    return out;
}

namespace {

// The attribute word from the type, the mode and the kept bits (`kept` false: none are kept).
uint32_t AttributesFrom(const struct stat& st, bool kept, uint32_t keptBits) {
    const uint32_t stored = kept ? keptBits & kStoredAttributes : 0;
    uint32_t attributes = 0;
    if (S_ISDIR(st.st_mode)) {
        attributes = kFileAttributeDirectory | stored;
    } else {
        attributes = kept ? stored : kFileAttributeArchive;
    }
    if ((st.st_mode & 0222) == 0) attributes |= kFileAttributeReadonly;
    return attributes == 0 ? kFileAttributeNormal : attributes;
}

// The creation time of a file that keeps none: the host's birth time, else the modification time.
FileTime HostCreationTime(const std::string& hostPath, const struct stat& st) {
    struct statx extended = {};
    if (statx(AT_FDCWD, hostPath.c_str(), 0, STATX_BTIME, &extended) == 0 &&
        (extended.stx_mask & STATX_BTIME) != 0) {
        struct timespec birth = {};
        birth.tv_sec = static_cast<time_t>(extended.stx_btime.tv_sec);
        birth.tv_nsec = static_cast<long>(extended.stx_btime.tv_nsec);
        return ToFileTime(birth);
    }
    return ToFileTime(st.st_mtim);
}

} // namespace

uint32_t AttributesOf(const std::string& hostPath, const struct stat& st) {
    uint8_t bytes[4];
    const bool kept = ReadKept(hostPath, st, kAttributesValue, bytes, sizeof bytes);
    return AttributesFrom(st, kept, kept ? static_cast<uint32_t>(GetLe(bytes, 4)) : 0);
}

uint32_t StoreAttributes(const std::string& hostPath, const struct stat& st, uint32_t attributes) {
    const mode_t oldMode = st.st_mode & 07777;
    mode_t mode = oldMode;
    if ((attributes & kFileAttributeReadonly) != 0) {
        mode &= ~static_cast<mode_t>(0222);
    } else if ((mode & 0222) == 0) {
        mode |= S_IWUSR;
    }
    // Write access comes back before, and goes after, the kept bits are written: an owner
    // without privileges may change extended attributes only while the file is writable.
    const bool gainsWrite = (mode & 0222) != 0 && (oldMode & 0222) == 0;
    if (gainsWrite && chmod(hostPath.c_str(), mode) != 0) return ErrorFromErrno(errno);
    uint8_t bytes[4];
    PutLe(bytes, attributes & kStoredAttributes, 4);
    if (const uint32_t error = WriteKept(hostPath, st, kAttributesValue, bytes, sizeof bytes); error != 0) {
        return error;
    }
    if (!gainsWrite && mode != oldMode && chmod(hostPath.c_str(), mode) != 0) return ErrorFromErrno(errno);
    return 0;
}

FileTime CreationTimeOf(const std::string& hostPath, const struct stat& st) {
    uint8_t bytes[8];
    if (ReadKept(hostPath, st, kCreationValue, bytes, sizeof bytes)) return MakeFileTime(GetLe(bytes, 8));
    return HostCreationTime(hostPath, st);
}

void AttributesAndCreationOf(const std::string& hostPath, const struct stat& st, uint32_t* attributes,
                             FileTime* creation) {
    // Names of the file's extended attributes, NUL after each; a list that does not fit, or a host
    // without them, takes the way of one value at a time.
    char names[1024];
    const ssize_t length = listxattr(hostPath.c_str(), names, sizeof names);
    if (length >= 0) {
        bool keepsAny = false;
        for (ssize_t at = 0; at < length && !keepsAny;) {
            const std::string_view name(names + at, strnlen(names + at, static_cast<size_t>(length - at)));
            keepsAny = name == kAttributesValue.xattrName || name == kCreationValue.xattrName;
            at += static_cast<ssize_t>(name.size()) + 1;
        }
        if (!keepsAny) {
            *attributes = AttributesFrom(st, false, 0);
            *creation = HostCreationTime(hostPath, st);
            return;
        }
    }
    *attributes = AttributesOf(hostPath, st);
    *creation = CreationTimeOf(hostPath, st);
}

uint32_t StoreCreationTime(const std::string& hostPath, const struct stat& st, const FileTime& time) {
    uint8_t bytes[8];
    PutLe(bytes, FileTimeValue(time), 8);
    return WriteKept(hostPath, st, kCreationValue, bytes, sizeof bytes);
}

std::string StreamFolderOf(const std::string& hostPath, const struct stat& st, bool* present) {
    bool found = false;
    std::string folder;
    const std::string store = StoreFolder();
    const uint32_t error = PrivateHostFolder(store, false);
    if (error == kErrorFileNotFound || error == kErrorPathNotFound) {
        folder = KeyFolderOf(store, st);
    } else if (error == 0) {
        folder = KeyFolderOf(store, st);
        struct stat own {};
        if (lstat(folder.c_str(), &own) == 0) {
            if (!S_ISDIR(own.st_mode) || own.st_uid != getuid()) {
                folder.clear();
            } else if (IsStale(folder, IdentityOf(hostPath, st))) {
                DropKeyFolder(folder);
            } else {
                found = true;
            }
        }
    }
    if (present != nullptr) *present = found;
    return folder;
}

uint32_t MakeStreamFolder(const std::string& hostPath, const struct stat& st) {
    const std::string store = StoreFolder();
    if (const uint32_t error = PrivateHostFolder(store, true); error != 0) return error;
    const std::string folder = KeyFolderOf(store, st);
    const std::string identity = IdentityOf(hostPath, st);
    if (mkdir(folder.c_str(), 0700) == 0) {
        Made().Add(folder, hostPath, st, identity);
        return KeepIdentity(folder, identity);
    }
    if (errno != EEXIST) return ErrorFromErrno(errno);
    // Only this user writes below the private store; what is found there must still be a folder
    // of ours (no link) and made for this very file.
    struct stat found {};
    if (lstat(folder.c_str(), &found) != 0) return ErrorFromErrno(errno);
    if (!S_ISDIR(found.st_mode) || found.st_uid != getuid()) return kErrorAccessDenied;
    const std::optional<std::string> kept = KeptIdentity(folder);
    if (!kept.has_value()) return KeepIdentity(folder, identity); // made before identities were kept
    if (*kept == identity) return 0;
    DropKeyFolder(folder);
    if (mkdir(folder.c_str(), 0700) != 0) return ErrorFromErrno(errno);
    Made().Add(folder, hostPath, st, identity);
    return KeepIdentity(folder, identity);
}

void RemoveStreamFolder(const struct stat& st) {
    const std::string store = StoreFolder();
    if (PrivateHostFolder(store, false) != 0) return;
    const std::string folder = KeyFolderOf(store, st);
    struct stat found {};
    if (lstat(folder.c_str(), &found) != 0 || !S_ISDIR(found.st_mode)) return;
    DropKeyFolder(folder);
    Made().Forget(folder);
}

void MovedHostEntry(const std::string& from, const std::string& to) {
    Made().Moved(from, to);
}

uint64_t BytesBelow(const std::string& folder) {
    struct stat top;
    if (stat(folder.c_str(), &top) != 0) return 0;
    uint64_t total = 0;
    std::vector<std::string> pending{folder};
    while (!pending.empty()) {
        const std::string current = std::move(pending.back());
        pending.pop_back();
        std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(current.c_str()), closedir);
        if (!dir) continue;
        while (const dirent* entry = readdir(dir.get())) {
            const std::string_view name(entry->d_name);
            if (name == "." || name == "..") continue;
            struct stat st;
            const std::string child = JoinHost(current, std::string(name));
            if (lstat(child.c_str(), &st) != 0 || st.st_dev != top.st_dev) continue;
            if (S_ISDIR(st.st_mode)) {
                pending.push_back(child);
            } else if (S_ISREG(st.st_mode)) {
                total += static_cast<uint64_t>(st.st_size);
            }
        }
    }
    return total;
}

} // namespace win32::detail

namespace win32 {

void SetStreamStoreFolder(const std::string& hostFolder) {
    std::lock_guard lock(detail::g_storeMutex);
    detail::g_storeFolder = hostFolder;
}

bool RemoveHostTree(const std::string& hostPath) {
    // Depth first without recursion: a folder is removed once everything below it is.
    struct Pending {
        std::string path;
        bool listed = false;
    };
    std::vector<Pending> pending{{hostPath}};
    bool whole = true;
    while (!pending.empty()) {
        Pending& top = pending.back();
        struct stat st {};
        if (lstat(top.path.c_str(), &st) != 0) {
            whole = whole && errno == ENOENT;
            pending.pop_back();
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            if (S_ISREG(st.st_mode) && st.st_nlink <= 1) detail::RemoveStreamFolder(st);
            whole = (unlink(top.path.c_str()) == 0 || errno == ENOENT) && whole;
            pending.pop_back();
            continue;
        }
        if (top.listed) {
            whole = (rmdir(top.path.c_str()) == 0 || errno == ENOENT) && whole;
            pending.pop_back();
            continue;
        }
        top.listed = true;
        const std::string folder = top.path;
        std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
        if (!dir) continue;
        while (const dirent* entry = readdir(dir.get())) {
            const std::string_view name(entry->d_name);
            if (name != "." && name != "..") pending.push_back({detail::JoinHost(folder, std::string(name))});
        }
    }
    return whole;
}

} // namespace win32
