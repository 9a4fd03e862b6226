// Drive letters of the Windows file stand-in: drive table, current folder, volume and full-path calls.
#include "outside/win32/files/Drives.h"

#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/Metadata.h"
#include "outside/win32/files/WinPath.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace win32 {
namespace detail {
namespace {

// Keeps one process-wide table that maps drive letters and network shares to host folders, and
// answers the drive, volume, disk-space and path calls from it. Shares live in the same map as
// drives, under small key values instead of letters, so one lookup serves both. Each accessor
// takes the table's mutex itself and returns a copy or a shared pointer, so the public calls do
// their host file-system work without holding it. Since the mutex isn't recursive, code that
// already holds it must not call those accessors.
constexpr char kSystemDirectory[] = "C:\\WINDOWS\\system32";

struct DriveTable;
void ResetLocked(DriveTable& table);

struct DriveTable {
    // Runs without the mutex: the only table is the static one in Drives(), and no other thread
    // can reach it until its construction ends.
    DriveTable() { ResetLocked(*this); }
    std::mutex mutex;
    // By letter, or by share key. A mapping is replaced, never changed: a lookup shares the
    // settings it found instead of copying them.
    std::map<char, std::shared_ptr<const DriveConfig>> drives;
    std::map<char, std::u16string> shares; // share key -> "\\server\share" as mapped
    WinPath current;
};

// Keys 1 to 32 lie below 'A' (65), so they can't collide with a letter in the drives map, and 0
// stays free to mean "none".
constexpr char kFirstShareKey = 1;
constexpr char kLastShareKey = 32;

// The caller holds the table's mutex, except during construction. Drive C: becomes the host root,
// and all other drives and shares are dropped.
void ResetLocked(DriveTable& table) {
    table.drives.clear();
    table.shares.clear();
    DriveConfig system;
    system.hostFolder = "/";
    table.drives.emplace('C', std::make_shared<const DriveConfig>(std::move(system)));
    table.current = WinPath();
    table.current.letter = 'C';
    // A process starts in the folder it was started from: the host process's working folder, as seen
    // on drive C: (the host root). A relative path then lands where the host process runs, never in
    // the host root.
    std::vector<char> cwd(4096);
    while (getcwd(cwd.data(), cwd.size()) == nullptr && errno == ERANGE) cwd.resize(cwd.size() * 2);
    if (cwd[0] != '/') return; // no working folder: the root of C:
    std::string_view rest(cwd.data() + 1);
    // Splits the host path at its slashes: "/home/user" gives the names "home" and "user". Empty
    // pieces, as from a doubled slash, are skipped, and a host folder of "/" leaves no names at
    // all.
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string_view name = rest.substr(0, slash);
        if (!name.empty()) table.current.names.push_back(Utf8ToUtf16(name));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
}

DriveTable& Drives() {
    static DriveTable table;
    return table;
}

// Upper-cases a drive letter and gives 0 for anything else. No drive is stored under 0, so a
// lookup with that result simply finds nothing.
char DriveLetter(char letter) {
    if (letter >= 'a' && letter <= 'z') return static_cast<char>(letter - 'a' + 'A');
    return letter >= 'A' && letter <= 'Z' ? letter : 0;
}

// The letter of a root text: "X:\", "X:" (when bareAllowed) or null for the current drive; 0 for
// any other text.
char RootLetter(const char* root, bool bareAllowed) {
    // The current folder may lie on a share, so this can return a share key rather than a letter.
    // SnapshotDrive accepts both.
    if (root == nullptr) return CurrentFolder().letter;
    const size_t length = std::strlen(root);
    // Only the root itself passes: "c:/" gives 'C', while "C:\dir" is longer than three characters
    // and gives 0.
    if (length < 2 || root[1] != ':' || DriveLetter(root[0]) == 0) return 0;
    if (length == 2 && bareAllowed) return DriveLetter(root[0]);
    if (length == 3 && (root[2] == '\\' || root[2] == '/')) return DriveLetter(root[0]);
    return 0;
}

// The drive of an existing folder (or the current drive for null); false with the last error.
bool DriveOfFolder(const char* path, DriveConfig* config) {
    HostPath host;
    if (path == nullptr) {
        host = ResolveHostPath(CurrentFolder());
    } else {
        host = ResolvePath(AnsiToWide(path));
    }
    // An existing path that is a file is refused as well, because the disk-space calls take
    // folders only.
    if (host.error == 0 && !host.IsDirectory()) host.error = kErrorPathNotFound;
    if (host.error != 0) {
        SetLastError(host.error);
        return false;
    }
    *config = *host.drive;
    return true;
}

struct DiskBytes {
    uint64_t freeToCaller = 0;
    uint64_t total = 0;
    uint64_t totalFree = 0;
};

// Finds the sizes in one of two ways: a drive with a set capacity is measured by the bytes stored
// below its host folder, any other drive reports the host file system's own figures. Sets the last
// error on failure.
bool DiskBytesOf(const DriveConfig& drive, DiskBytes* bytes) {
    if (!drive.sizesKnown) {
        SetLastError(kErrorNotSupported);
        return false;
    }
    if (drive.capacityBytes != 0) {
        const uint64_t used = BytesBelow(drive.hostFolder);
        bytes->total = drive.capacityBytes;
        // Clamped at 0, since the subtraction is unsigned: with a capacity of 1000 and 1200 bytes
        // used it would otherwise wrap to a huge free size.
        bytes->freeToCaller = bytes->totalFree = used >= drive.capacityBytes ? 0 : drive.capacityBytes - used;
        return true;
    }
    struct statvfs sizes;
    if (statvfs(drive.hostFolder.c_str(), &sizes) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return false;
    }
    // The block counts are in units of f_frsize, and the cast widens them before multiplying so
    // that a large volume can't overflow a narrower type. f_bavail counts what an unprivileged
    // caller may use, f_bfree all free blocks.
    bytes->total = static_cast<uint64_t>(sizes.f_blocks) * sizes.f_frsize;
    bytes->freeToCaller = static_cast<uint64_t>(sizes.f_bavail) * sizes.f_frsize;
    bytes->totalFree = static_cast<uint64_t>(sizes.f_bfree) * sizes.f_frsize;
    return true;
}

// Copies text with its terminator into buffer of size bytes; false when it does not fit.
bool CopyOut(const std::string& text, char* buffer, uint32_t size) {
    // A null buffer means the caller doesn't want this text, which counts as success.
    if (buffer == nullptr) return true;
    if (text.size() + 1 > size) return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

} // namespace

bool IsShareKey(char key) {
    return key >= kFirstShareKey && key <= kLastShareKey;
}

// Finds the key a share is mapped under, ignoring case, or 0 when it isn't mapped. Takes the
// table's mutex, so call it without holding that.
char ShareKey(std::u16string_view root) {
    DriveTable& table = Drives();
    std::lock_guard lock(table.mutex);
    for (const auto& [key, text] : table.shares)
        if (EqualNoCase(text, root)) return key;
    return 0;
}

std::u16string ShareRoot(char key) {
    DriveTable& table = Drives();
    std::lock_guard lock(table.mutex);
    const auto found = table.shares.find(key);
    return found == table.shares.end() ? std::u16string() : found->second;
}

bool SnapshotDrive(char letter, DriveConfig* config) {
    DriveTable& table = Drives();
    std::lock_guard lock(table.mutex);
    // A share key must go in unchanged, because DriveLetter would turn it into 0.
    const auto found = table.drives.find(IsShareKey(letter) ? letter : DriveLetter(letter));
    if (found == table.drives.end()) return false;
    *config = *found->second;
    return true;
}

// Avoids the copy SnapshotDrive makes. The settings stay valid for the holder after the drive is
// remapped or unmapped, since that only drops the table's own reference.
std::shared_ptr<const DriveConfig> SharedDrive(char letter) {
    DriveTable& table = Drives();
    std::lock_guard lock(table.mutex);
    const auto found = table.drives.find(IsShareKey(letter) ? letter : DriveLetter(letter));
    return found == table.drives.end() ? nullptr : found->second;
}

WinPath CurrentFolder() {
    DriveTable& table = Drives();
    std::lock_guard lock(table.mutex);
    return table.current;
}

void SetCurrentFolder(const WinPath& folder) {
    DriveTable& table = Drives();
    std::lock_guard lock(table.mutex);
    table.current = folder;
    // The stored folder is only a place to start from, so a stream name or trailing separator left
    // over from the path that set it is dropped.
    table.current.stream.clear();
    table.current.trailingSeparator = false;
}

} // namespace detail

using namespace detail;

bool MapDrive(char letter, const DriveConfig& config) {
    const char drive = DriveLetter(letter);
    // The host folder must be an absolute path; whether it exists isn't checked here.
    if (drive == 0 || config.hostFolder.empty() || config.hostFolder[0] != '/') return false;
    auto shared = std::make_shared<const DriveConfig>(config);
    DriveTable& table = Drives();
    std::lock_guard lock(table.mutex);
    table.drives[drive] = std::move(shared);
    return true;
}

bool UnmapDrive(char letter) {
    DriveTable& table = Drives();
    std::lock_guard lock(table.mutex);
    // A share key passed as letter becomes 0 and erases nothing, so shares can only be removed
    // through UnmapShare.
    return table.drives.erase(DriveLetter(letter)) != 0;
}

bool MapShare(const char* share, const DriveConfig& config) {
    if (share == nullptr || config.hostFolder.empty() || config.hostFolder[0] != '/') return false;
    const std::u16string root = AnsiToWide(share);
    const size_t serverEnd =
        root.size() > 2 && root[0] == u'\\' && root[1] == u'\\' ? root.find(u'\\', 2) : 0;
    // Accepts exactly a server and a share name. In "\\srv\data" serverEnd is 5 and no backslash
    // follows it. Refused are "\\srv" (no share), "\\srv\" (empty share), "\\\data" (empty
    // server), "\\srv\data\x" (a deeper path) and any forward slash.
    if (serverEnd == 0 || serverEnd == std::u16string::npos || serverEnd == 2 ||
        serverEnd + 1 == root.size() || root.find(u'\\', serverEnd + 1) != std::u16string::npos ||
        root.find(u'/') != std::u16string::npos) {
        return false;
    }
    // Looked up before the lock below, because ShareKey takes the same mutex and would deadlock
    // under it.
    const char existing = ShareKey(root);
    auto shared = std::make_shared<const DriveConfig>(config);
    DriveTable& table = Drives();
    std::lock_guard lock(table.mutex);
    char key = existing;
    // A share that is already mapped keeps its key and the loop doesn't run. A new one gets the
    // lowest free key, and with all 32 in use the mapping fails.
    for (char candidate = kFirstShareKey; key == 0 && candidate <= kLastShareKey; ++candidate)
        if (table.shares.count(candidate) == 0) key = candidate;
    if (key == 0) return false;
    table.shares[key] = root;
    table.drives[key] = std::move(shared);
    return true;
}

bool UnmapShare(const char* share) {
    const char key = share == nullptr ? 0 : ShareKey(AnsiToWide(share));
    if (key == 0) return false;
    DriveTable& table = Drives();
    std::lock_guard lock(table.mutex);
    // Both maps must lose the key together: MapShare judges a key free by shares alone, while
    // lookups go through drives.
    table.shares.erase(key);
    return table.drives.erase(key) != 0;
}

void ResetDrives() {
    DriveTable& table = Drives();
    std::lock_guard lock(table.mutex);
    // Also reads the host's working folder again, so the current folder follows any change made to
    // it since the last reset.
    ResetLocked(table);
}

uint32_t GetLogicalDrives() {
    DriveTable& table = Drives();
    std::lock_guard lock(table.mutex);
    uint32_t mask = 0;
    for (const auto& [letter, config] : table.drives)
        if (!IsShareKey(letter)) mask |= 1u << (letter - 'A');
    return mask;
}

uint32_t GetLogicalDriveStringsA(uint32_t size, char* buffer) {
    const uint32_t mask = GetLogicalDrives();
    std::string list;
    for (int letter = 0; letter < 26; ++letter) {
        if ((mask & (1u << letter)) == 0) continue;
        list.push_back(static_cast<char>('A' + letter));
        list.append(":\\");
        list.push_back('\0');
    }
    const uint32_t length = static_cast<uint32_t>(list.size());
    // Each drive takes four bytes with its terminator, and one more zero ends the list. With only
    // C: mapped, success returns 4, while a buffer under 5 bytes gets the needed size 5 and stays
    // untouched.
    if (buffer == nullptr || size < length + 1) return length + 1;
    std::memcpy(buffer, list.data(), length);
    buffer[length] = '\0';
    return length;
}

uint32_t GetDriveTypeA(const char* rootPath) {
    const char letter = RootLetter(rootPath, true);
    DriveConfig config;
    if (letter == 0 || !SnapshotDrive(letter, &config)) return kDriveNoRootDir;
    return config.driveType;
}

bool GetVolumeInformationA(const char* rootPath, char* labelBuffer, uint32_t labelSize,
                           uint32_t* serialNumber, uint32_t* maximumComponentLength,
                           uint32_t* fileSystemFlags, char* fileSystemNameBuffer,
                           uint32_t fileSystemNameSize) {
    // Unlike GetDriveTypeA, this needs the closing separator: "C:" is an invalid name, "C:\" is
    // accepted.
    const char letter = RootLetter(rootPath, false);
    if (letter == 0) {
        SetLastError(kErrorInvalidName);
        return false;
    }
    DriveConfig config;
    if (!SnapshotDrive(letter, &config)) {
        SetLastError(kErrorPathNotFound);
        return false;
    }
    if (!config.mediumPresent) {
        SetLastError(kErrorNotReady);
        return false;
    }
    // The label may already be written when the file system's name doesn't fit; the numeric
    // outputs are stored only after both texts fit.
    if (!CopyOut(config.label, labelBuffer, labelSize) ||
        !CopyOut(config.fileSystemName, fileSystemNameBuffer, fileSystemNameSize)) {
        SetLastError(kErrorBadLength);
        return false;
    }
    if (serialNumber != nullptr) *serialNumber = config.serialNumber;
    if (maximumComponentLength != nullptr) *maximumComponentLength = config.maximumComponentLength;
    if (fileSystemFlags != nullptr) *fileSystemFlags = config.fileSystemFlags;
    return true;
}

bool GetDiskFreeSpaceExA(const char* path, uint64_t* freeBytesToCaller, uint64_t* totalBytes,
                         uint64_t* totalFreeBytes) {
    DriveConfig config;
    DiskBytes bytes;
    // The order matters: DriveOfFolder fills the config that DiskBytesOf reads. Nothing is stored
    // for the caller unless both succeed.
    if (!DriveOfFolder(path, &config) || !DiskBytesOf(config, &bytes)) return false;
    if (freeBytesToCaller != nullptr) *freeBytesToCaller = bytes.freeToCaller;
    if (totalBytes != nullptr) *totalBytes = bytes.total;
    if (totalFreeBytes != nullptr) *totalFreeBytes = bytes.totalFree;
    return true;
}

bool GetDiskFreeSpaceA(const char* path, uint32_t* sectorsPerCluster, uint32_t* bytesPerSector,
                       uint32_t* freeClusters, uint32_t* totalClusters) {
    DriveConfig config;
    DiskBytes bytes;
    if (!DriveOfFolder(path, &config) || !DiskBytesOf(config, &bytes)) return false;
    const uint32_t sector = config.bytesPerSector == 0 ? 512 : config.bytesPerSector;
    // Aims at clusters of 4096 bytes: 512-byte sectors give 8 per cluster, 2048-byte ones 2, and
    // sectors of 4096 bytes or more give 1.
    const uint32_t sectors = sector >= 4096 ? 1 : 4096 / sector;
    const uint64_t cluster = static_cast<uint64_t>(sector) * sectors;
    const auto clusters = [cluster](uint64_t count) {
        // Part clusters are rounded down, and counts too large for 32 bits stick at the maximum;
        // with 4096-byte clusters that begins at 16 TiB.
        return static_cast<uint32_t>(std::min<uint64_t>(count / cluster, 0xFFFFFFFFu));
    };
    if (sectorsPerCluster != nullptr) *sectorsPerCluster = sectors;
    if (bytesPerSector != nullptr) *bytesPerSector = sector;
    if (freeClusters != nullptr) *freeClusters = clusters(bytes.freeToCaller);
    if (totalClusters != nullptr) *totalClusters = clusters(bytes.total);
    return true;
}

uint32_t GetSystemDirectoryA(char* buffer, uint32_t size) {
    const uint32_t length = sizeof kSystemDirectory - 1;
    // The path has 19 characters, so a buffer of 20 is needed. Success returns 19, a missing or
    // short buffer 20.
    if (buffer == nullptr || size < length + 1) return length + 1;
    std::memcpy(buffer, kSystemDirectory, length + 1);
    return length;
}

bool SetCurrentDirectoryA(const char* path) {
    if (path == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    const HostPath host = ResolvePath(AnsiToWide(path));
    uint32_t error = host.error;
    // Each check runs only while no error is set, so the first reason found is reported. A file
    // that exists gets kErrorDirectory, a missing path kErrorFileNotFound.
    if (error == 0 && !host.win.stream.empty()) error = kErrorInvalidName;
    if (error == 0 && !host.exists) error = kErrorFileNotFound;
    if (error == 0 && !host.IsDirectory()) error = kErrorDirectory;
    if (error != 0) {
        SetLastError(error);
        return false;
    }
    SetCurrentFolder(host.win);
    return true;
}

uint32_t GetFullPathNameA(const char* path, uint32_t size, char* buffer, char** filePart) {
    if (path == nullptr || *path == '\0') {
        SetLastError(kErrorInvalidName);
        return 0;
    }
    std::string full;
    // Text starting with "\\?\" is copied as it stands, with no parsing and no current folder
    // added.
    if (std::strncmp(path, "\\\\?\\", 4) == 0) {
        full = path;
    } else {
        ParseOptions options;
        options.validate = false;
        const WinPath parsed = ParseWinPath(AnsiToWide(path), options);
        if (parsed.error != 0 || parsed.device) {
            SetLastError(parsed.error != 0 ? parsed.error : kErrorInvalidName);
            return 0;
        }
        // The current folder comes from the host and may hold a letter the code page lacks.
        char32_t missing = 0;
        if (!WideToAnsiExact(parsed.Text(), full, &missing)) {
            RefuseHostText("GetFullPathNameA", "the path", Utf16ToUtf8(parsed.Text()), missing);
            return 0;
        }
        if (parsed.trailingSeparator && !parsed.names.empty()) full.push_back('\\');
    }
    // A return value above size tells the caller how much room is needed, terminator included;
    // buffer and filePart are then left alone. On success the terminator isn't counted.
    if (buffer == nullptr || full.size() + 1 > size) return static_cast<uint32_t>(full.size() + 1);
    std::memcpy(buffer, full.c_str(), full.size() + 1);
    if (filePart != nullptr) {
        // Points filePart into the caller's buffer just after the last backslash: for
        // "C:\dir\a.txt" that is offset 7, "a.txt". A path ending in a backslash has no file part
        // and gives null.
        const size_t slash = full.find_last_of('\\');
        *filePart = slash == std::string::npos || slash + 1 == full.size() ? nullptr : buffer + slash + 1;
    }
    return static_cast<uint32_t>(full.size());
}

} // namespace win32
