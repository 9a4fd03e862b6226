// The File Manager over Win32 paths and handles: volume, directory and open-file tables and the calls
// over them.
#include "foundation/toolbox/FileManager.h"

#include "foundation/file/VolumeRoot.h"
#include "foundation/frame/Strings.h"
#include "foundation/toolbox/Errors.h"
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/OSUtilities.h"
#include "foundation/toolbox/ResourceManager.h"

#include "outside/win32/AsciiCase.h"
#include "outside/win32/Clock.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/LastError.h"
#include "outside/win32/Network.h"
#include "outside/win32/Process.h"
#include "outside/win32/Sync.h"
#include "outside/win32/Threads.h"
#include "outside/win32/files/Drives.h"
#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/FileTimes.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/shell/ShellFolders.h"
#include "outside/win32/shell/ShellLink.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

constexpr int32_t kFirstDirectoryId = 3;
constexpr int32_t kNoParent = 2;
constexpr size_t kLongestPath = 259;
constexpr size_t kLongestRoot = 79;
constexpr size_t kLongestSpecName = 63;
constexpr int32_t kSlots = 64;
constexpr int16_t kFirstResourceFile = 1000;
constexpr uint64_t kIndexCacheMilliseconds = 2000;
constexpr uint16_t kMostFolderEntries = 65535;
constexpr int16_t kOnSystemDisk = -32768;
constexpr OSType kPreferencesFolder = 0x70726566; // 'pref'
constexpr OSType kApplicationType = 0x4150504C;   // 'APPL'
constexpr int8_t kDirectoryAttribute = 0x10;

constexpr OSErr kUnimpErr = -4;
constexpr OSErr kNoSuchVolume = -35;
constexpr OSErr kBadNameErr = -37;
constexpr OSErr kEndOfFile = -39;
constexpr OSErr kTooManyFilesOpen = -42;
constexpr OSErr kFnfErr = -43;
constexpr OSErr kFileParamErr = -50;
constexpr OSErr kFileNotOpen = -51;
constexpr OSErr kDirNotFoundErr = -120;

struct Directory {
    std::string path;
    int32_t id = 0;
};
struct Volume {
    std::string root;
    int16_t number = 0;
};

std::vector<Directory> g_directories;
std::vector<Volume> g_volumes;
int16_t g_defaultVolume = 0; // 0 until GetVol first asks

// One asynchronous transfer of an open file; all of it is cleared before and after each transfer.
struct Transfer {
    bool inProgress = false;
    int32_t count = 0;
    win32::Handle handle = nullptr;
    ParmBlkPtr block = nullptr;
    win32::Overlapped overlapped;
};
struct Slot {
    win32::Handle handle = nullptr;
    int16_t refNum = 0; // slot index + 1; 0 for a free slot
    std::string path;
    bool asynchronous = false;
    Transfer transfer;
};
Slot g_slots[kSlots];

// The directory search of the last indexed catalogue answer.
struct IndexCache {
    win32::Handle search = nullptr;
    int32_t directory = 0;
    int32_t index = 0;
    uint64_t time = 0;
    std::string folder;
};
IndexCache g_indexCache;

std::string TextOfName(const uint8_t* text) {
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text + 1), text[0]) : std::string();
}

// Writes text as a length-prefixed string of at most `longest` characters.
void CopyToPascal(uint8_t* out, std::string_view text, size_t longest = 255) {
    if (out == nullptr) return;
    const size_t length = std::min(text.size(), longest);
    out[0] = uint8_t(length);
    std::memcpy(out + 1, text.data(), length);
}

std::string_view WithoutTrailingBackslash(std::string_view path) {
    if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
    return path;
}

bool HasBackslash(const std::string& text) {
    return U_strchr(text.c_str(), '\\') != nullptr;
}

// The text after the last backslash (not a trail byte of a double-byte character), or all of it.
std::string LastPathComponent(const std::string& path) {
    const char* last = U_strrchr(path.c_str(), '\\');
    return last == nullptr ? path : std::string(last + 1);
}

bool IsDrivePath(std::string_view path) {
    return path.size() >= 2 && std::isalpha(uint8_t(path[0])) && path[1] == ':';
}
bool IsUncPath(std::string_view path) {
    return path.size() >= 2 && path[0] == '\\' && path[1] == '\\';
}

std::string CurrentFolderPath() {
    char buffer[win32::kMaxPath] = {};
    const uint32_t length = win32::GetFullPathNameA(".", sizeof buffer, buffer, nullptr);
    if (length == 0 || length >= sizeof buffer) return std::string();
    return std::string(WithoutTrailingBackslash(buffer));
}

// The path of (directory, name) as the location calls join it; kDirNotFoundErr for an
// unregistered directory, kBadNameErr past 259 characters.
OSErr JoinedPath(int32_t directory, const std::string& name, std::string* path) {
    path->clear();
    std::string joined;
    if (HasBackslash(name)) {
        joined = name;
    } else {
        const std::string folder = elvast::toolbox::DirectoryPath(directory);
        if (folder.empty()) return kDirNotFoundErr;
        joined = folder + "\\" + name;
    }
    if (joined.size() > kLongestPath) return kBadNameErr;
    *path = std::move(joined);
    return 0;
}

OSErr LastConverted() {
    return EMUL_ConvertError(win32::GetLastError());
}

Slot* SlotOf(int16_t refNum) {
    if (refNum < 1 || refNum > kSlots) return nullptr;
    Slot& slot = g_slots[refNum - 1];
    return slot.refNum != 0 ? &slot : nullptr;
}

// Runs the completion routines of this thread until the slot's transfer has ended.
void WaitForTransfer(const Slot& slot) {
    while (slot.transfer.inProgress) win32::SleepEx(win32::kInfinite, true);
}

// Local Toolbox seconds of a file time (0 for none).
uint32_t ToolboxSeconds(const win32::FileTime& time) {
    if (time.lowDateTime == 0 && time.highDateTime == 0) return 0;
    win32::FileTime local;
    win32::SystemTime split;
    if (!win32::FileTimeToLocalFileTime(&time, &local) || !win32::FileTimeToSystemTime(&local, &split))
        return 0;
    const DateTimeRec date{int16_t(split.year),
                           int16_t(split.month),
                           int16_t(split.day),
                           int16_t(split.hour),
                           int16_t(split.minute),
                           int16_t(split.second),
                           0};
    uint32_t seconds = 0;
    DateToSeconds(&date, &seconds);
    return seconds;
}

uint64_t TimeValue(const win32::FileTime& time) {
    return uint64_t(time.highDateTime) << 32 | time.lowDateTime;
}

// The found entry of a path itself (no wildcards); false when there is none.
bool FindEntry(const std::string& path, win32::FindDataA* data) {
    const win32::Handle search = win32::FindFirstFileA(path.c_str(), data);
    if (search == win32::kInvalidHandleValue) return false;
    win32::FindClose(search);
    return true;
}

bool IsDotEntry(const win32::FindDataA& data) {
    return std::strcmp(data.fileName, ".") == 0 || std::strcmp(data.fileName, "..") == 0;
}

// The next entry of a search other than "." and ".."; false when the search is exhausted.
bool NextEntry(win32::Handle search, win32::FindDataA* data) {
    do {
        if (!win32::FindNextFileA(search, data)) return false;
    } while (IsDotEntry(*data));
    return true;
}

void ClearIndexCache() {
    if (g_indexCache.search != nullptr) win32::FindClose(g_indexCache.search);
    g_indexCache = IndexCache{};
}

// The full path of entry `index` (from 1) of a directory, or empty when it has none.
std::string IndexedEntry(int32_t directory, int32_t index) {
    const uint64_t now = win32::GetTickCount64();
    win32::FindDataA data;
    bool found = false;
    if (g_indexCache.search != nullptr && g_indexCache.directory == directory &&
        g_indexCache.index == index - 1 && now - g_indexCache.time < kIndexCacheMilliseconds) {
        found = NextEntry(g_indexCache.search, &data);
    } else {
        ClearIndexCache();
        const std::string folder = elvast::toolbox::DirectoryPath(directory);
        if (folder.empty()) return std::string();
        const win32::Handle search = win32::FindFirstFileA((folder + "\\*").c_str(), &data);
        if (search == win32::kInvalidHandleValue) return std::string();
        g_indexCache.search = search;
        g_indexCache.folder = folder;
        found = !IsDotEntry(data) || NextEntry(search, &data);
        for (int32_t step = 1; found && step < index; ++step) found = NextEntry(search, &data);
    }
    if (!found) {
        ClearIndexCache();
        return std::string();
    }
    g_indexCache.directory = directory;
    g_indexCache.index = index;
    g_indexCache.time = now;
    return g_indexCache.folder + "\\" + data.fileName;
}

// The path a file block names by (ioDirID, ioNamePtr); on failure the code, also in ioResult.
OSErr PathOfFileBlock(HParamBlockRec* block, std::string* path) {
    if (block == nullptr) return kFileParamErr;
    HFileParam& file = block->fileParam;
    return file.ioResult = JoinedPath(file.ioDirID, TextOfName(file.ioNamePtr), path);
}

bool IsExecutable(const std::string& path) {
    uint32_t type = 0;
    return win32::GetBinaryTypeA(path.c_str(), &type);
}

// Opens an existing file into a slot (or finds it open already).
OSErr OpenIntoSlot(const std::string& path, const uint32_t (*modes)[2], int32_t tries, bool asynchronous,
                   int16_t* refNum) {
    if (refNum == nullptr) return kFileParamErr;
    if (path.empty() || path.size() > kLongestPath) return kBadNameErr;
    // Every slot is looked at: a slot freed below does not hide the path open in one above it.
    for (const Slot& slot : g_slots) {
        if (slot.refNum != 0 && win32::detail::EqualAsciiNoCase(slot.path, path)) {
            *refNum = slot.refNum;
            return 0;
        }
    }
    const uint32_t flags = win32::kFileFlagRandomAccess | (asynchronous ? win32::kFileFlagOverlapped : 0);
    win32::Handle handle = win32::kInvalidHandleValue;
    for (int32_t i = 0; i < tries && handle == win32::kInvalidHandleValue; ++i)
        handle = win32::CreateFileA(path.c_str(), modes[i][0], modes[i][1], nullptr, win32::kOpenExisting,
                                    flags, nullptr);
    if (handle == win32::kInvalidHandleValue) return LastConverted();
    Slot* free = nullptr;
    for (Slot& slot : g_slots) {
        if (slot.refNum == 0) {
            free = &slot;
            break;
        }
    }
    if (free == nullptr) {
        win32::CloseHandle(handle);
        return kTooManyFilesOpen;
    }
    *free = Slot{};
    free->handle = handle;
    free->refNum = int16_t(free - g_slots + 1);
    free->path = path;
    free->asynchronous = asynchronous;
    *refNum = free->refNum;
    return 0;
}

bool FilePosition(win32::Handle handle, int64_t* position) {
    return win32::SetFilePointerEx(handle, 0, position, win32::kFileCurrent);
}

OSErr MoveData(int16_t refNum, int32_t* count, void* buffer, bool write) {
    Slot* slot = SlotOf(refNum);
    if (slot == nullptr) return kFileNotOpen;
    if (count == nullptr) return kFileParamErr;
    const uint32_t wanted = *count < 0 ? 0 : uint32_t(*count);
    uint32_t moved = 0;
    if (!slot->asynchronous) {
        const bool done = write ? win32::WriteFile(slot->handle, buffer, wanted, &moved, nullptr)
                                : win32::ReadFile(slot->handle, buffer, wanted, &moved, nullptr);
        if (!done) {
            *count = 0;
            return LastConverted();
        }
        *count = int32_t(moved);
        return !write && moved < wanted ? kEndOfFile : 0;
    }
    // One transfer record per file: a write in flight ends first.
    WaitForTransfer(*slot);
    int64_t position = 0;
    if (!FilePosition(slot->handle, &position)) {
        *count = 0;
        return LastConverted();
    }
    const win32::Handle event = win32::CreateEvent(true, false);
    slot->transfer = Transfer{};
    slot->transfer.inProgress = true;
    slot->transfer.count = int32_t(wanted);
    slot->transfer.handle = slot->handle;
    slot->transfer.overlapped.offset = uint32_t(uint64_t(position));
    slot->transfer.overlapped.offsetHigh = uint32_t(uint64_t(position) >> 32);
    slot->transfer.overlapped.event = event;
    win32::Overlapped* overlapped = &slot->transfer.overlapped;
    bool done = write ? win32::WriteFile(slot->handle, buffer, wanted, &moved, overlapped)
                      : win32::ReadFile(slot->handle, buffer, wanted, &moved, overlapped);
    uint32_t error = done ? 0 : win32::GetLastError();
    if (!done && error == win32::kErrorIoPending) {
        done = win32::GetOverlappedResult(slot->handle, overlapped, &moved, true);
        error = done ? 0 : win32::GetLastError();
    }
    OSErr result = 0;
    if (!done) {
        moved = 0;
        result = EMUL_ConvertError(error);
    } else if (!win32::SetFilePointerEx(slot->handle, moved, nullptr, win32::kFileCurrent)) {
        result = LastConverted();
    } else if (!write && moved < wanted) {
        result = kEndOfFile;
    }
    if (event != nullptr) win32::CloseHandle(event);
    slot->transfer = Transfer{};
    *count = int32_t(moved);
    return result;
}

void WriteCompleted(uint32_t error, uint32_t written, win32::Overlapped* overlapped) {
    Slot* slot = nullptr;
    for (Slot& candidate : g_slots)
        if (candidate.transfer.inProgress && &candidate.transfer.overlapped == overlapped) slot = &candidate;
    if (slot == nullptr) return; // FSClose waits for every write: not reached
    ParmBlkPtr block = slot->transfer.block;
    OSErr result = 0;
    if (error != 0) {
        result = EMUL_ConvertError(error);
    } else {
        const int64_t end = int64_t(uint64_t(overlapped->offsetHigh) << 32 | overlapped->offset) + written;
        if (!win32::SetFilePointerEx(slot->transfer.handle, end, nullptr, win32::kFileBegin))
            result = LastConverted();
        else if (int32_t(written) < slot->transfer.count)
            result = kEndOfFile;
    }
    slot->transfer = Transfer{};
    block->ioParam.ioResult = result;
    block->ioParam.ioActCount = int32_t(written);
    if (block->ioParam.ioCompletion != nullptr) block->ioParam.ioCompletion(block);
}

// The volume number of a registered root, or 0.
int16_t NumberOfRoot(const std::string& root) {
    for (const Volume& volume : g_volumes)
        if (win32::detail::EqualAsciiNoCase(volume.root, root)) return volume.number;
    return 0;
}

std::string RootOfNumber(int16_t number) {
    for (const Volume& volume : g_volumes)
        if (volume.number == number) return volume.root;
    return std::string();
}

// Free and total bytes of a volume root; a share the system cannot measure is asked again through
// a temporary drive connection.
bool VolumeBytes(const std::string& root, uint64_t* freeBytes, uint64_t* totalBytes) {
    if (win32::GetDiskFreeSpaceExA((root + "\\").c_str(), freeBytes, totalBytes, nullptr)) return true;
    if (!IsUncPath(root)) return false;
    const uint32_t used = win32::GetLogicalDrives();
    int letter = 'C';
    while (letter <= 'Z' && (used & (1u << (letter - 'A'))) != 0) ++letter;
    if (letter > 'Z') return false;
    const char local[3] = {char(letter), ':', '\0'};
    win32::NetResourceA resource;
    resource.localName = local;
    resource.remoteName = root.c_str();
    if (win32::WNetAddConnection2A(&resource, nullptr, nullptr, 0) != 0) return false;
    const char connected[4] = {char(letter), ':', '\\', '\0'};
    const bool measured = win32::GetDiskFreeSpaceExA(connected, freeBytes, totalBytes, nullptr);
    const uint32_t error = win32::GetLastError();
    win32::WNetCancelConnection2A(local, 0, true);
    win32::SetLastError(error);
    return measured;
}

// The volume's sizes in 16-bit block counts; 0 or the converted error (not ready counts as 0).
OSErr VolumeSizes(const std::string& root, HVolumeParam* volume) {
    uint64_t freeBytes = 0;
    uint64_t totalBytes = 0;
    if (!VolumeBytes(root, &freeBytes, &totalBytes)) {
        const uint32_t error = win32::GetLastError();
        return error == win32::kErrorNotReady ? 0 : EMUL_ConvertError(error);
    }
    // Clusters of 4096-byte sectors, as many sectors a cluster as keep both counts below 2^31.
    constexpr uint64_t kSector = 4096;
    uint64_t cluster = kSector;
    while (totalBytes / cluster >= (uint64_t(1) << 31) || freeBytes / cluster >= (uint64_t(1) << 31))
        cluster *= 2;
    uint64_t total = totalBytes / cluster;
    uint64_t free = freeBytes / cluster;
    uint64_t blockSize = cluster;
    while (total > 65535 || free >= 65536) {
        total /= 2;
        free /= 2;
        blockSize *= 2;
    }
    volume->ioVNmAlBlks = uint16_t(total);
    volume->ioVFrBlk = uint16_t(free);
    volume->ioVAlBlkSiz = uint32_t(std::min<uint64_t>(blockSize, 0x7FFFFFFF));
    return 0;
}

// Makes each missing level of base + components; false when one cannot be made.
bool MakeFolders(const std::string& base, const char* const* components, size_t count) {
    std::string path = base;
    for (size_t i = 0; i < count; ++i) {
        if (path.empty() || path.back() != '\\') path += '\\';
        path += components[i];
        const uint32_t attributes = win32::GetFileAttributesA(path.c_str());
        if (attributes != win32::kInvalidFileAttributes && (attributes & win32::kFileAttributeDirectory) != 0)
            continue;
        if (!win32::CreateDirectoryA(path.c_str(), nullptr)) return false;
    }
    return true;
}

bool IsFolderPath(const std::string& path) {
    const uint32_t attributes = win32::GetFileAttributesA(path.c_str());
    return attributes != win32::kInvalidFileAttributes && (attributes & win32::kFileAttributeDirectory) != 0;
}

} // namespace

int32_t GetDirectoryID(const char* path) {
    if (path == nullptr || *path == '\0') return g_directories.empty() ? 0 : g_directories.front().id;
    const std::string_view text(path);
    if (text.size() > kLongestPath) return 0;
    const std::string_view key = WithoutTrailingBackslash(text);
    for (const Directory& directory : g_directories)
        if (win32::detail::EqualAsciiNoCase(directory.path, key)) return directory.id;
    const int32_t id = kFirstDirectoryId + int32_t(g_directories.size());
    g_directories.push_back(Directory{std::string(key), id});
    return id;
}

int32_t GetParentDirectoryID(const char* path) {
    if (path == nullptr) return kNoParent;
    const std::string_view text(path);
    if (text.size() > kLongestPath) return 0;
    const std::string copy(WithoutTrailingBackslash(text));
    char root[elvast::kVolumeRootSize];
    elvast::VolumeRootOfPath(copy.c_str(), root);
    const size_t rootLength = std::strlen(root);
    const char* last = U_strrchr(copy.c_str() + rootLength, '\\');
    if (last == nullptr) return kNoParent;
    return GetDirectoryID(copy.substr(0, size_t(last - copy.c_str())).c_str());
}

OSErr FSMakeFSSpec(int16_t volume, int32_t directory, const uint8_t* name, FSSpec* spec) {
    if (spec == nullptr) return kFileParamErr;
    const std::string text = TextOfName(name);
    if (!text.empty()) {
        if (text.size() <= kLongestSpecName) {
            spec->vRefNum = volume;
            spec->parID = directory;
            CopyToPascal(spec->name, text);
            return 0;
        }
        // Too long for the record: a whole path is kept as its parent and last component.
        const std::string last = LastPathComponent(text);
        if (!HasBackslash(text) || text.size() > kLongestPath || last.size() > kLongestSpecName) {
            spec->vRefNum = volume;
            spec->parID = directory;
            spec->name[0] = 0;
            return kBadNameErr;
        }
        spec->vRefNum = elvast::toolbox::VolumeNumberOfPath(text);
        spec->parID = GetParentDirectoryID(text.c_str());
        CopyToPascal(spec->name, last);
        return 0;
    }
    const std::string folder = elvast::toolbox::DirectoryPath(directory);
    spec->vRefNum = volume;
    spec->parID = GetParentDirectoryID(folder.c_str());
    CopyToPascal(spec->name, LastPathComponent(folder), kLongestSpecName);
    return 0;
}

OSErr EMUL_FSSpecToCPathName(const FSSpec* spec, char* path) {
    if (spec == nullptr || path == nullptr) return kFileParamErr;
    std::string joined;
    const OSErr result = JoinedPath(spec->parID, TextOfName(spec->name), &joined);
    std::memcpy(path, joined.c_str(), joined.size() + 1);
    return result;
}

OSErr FSSpecToPathName(const FSSpec* spec, uint8_t* path) {
    if (spec == nullptr || path == nullptr) return kFileParamErr;
    std::string joined;
    OSErr result = JoinedPath(spec->parID, TextOfName(spec->name), &joined);
    if (joined.size() > 255) {
        joined.clear();
        result = kBadNameErr;
    }
    CopyToPascal(path, joined);
    return result;
}

OSErr PathNameToFSSpec(const char* path, FSSpec* spec) {
    if (path == nullptr || spec == nullptr) return kFileParamErr;
    std::string text(path);
    if (!HasBackslash(text)) {
        const std::string current = CurrentFolderPath();
        if (!current.empty()) text = current + "\\" + text;
    }
    if (text.size() > kLongestPath) return kBadNameErr;
    const std::string name = LastPathComponent(text);
    uint8_t pascal[256];
    CopyToPascal(pascal, name);
    return FSMakeFSSpec(elvast::toolbox::VolumeNumberOfPath(text), GetParentDirectoryID(text.c_str()), pascal,
                        spec);
}

OSErr OpenWD(int16_t, int32_t directory, int32_t, int16_t* wdRefNum) {
    if (wdRefNum != nullptr && !elvast::toolbox::DirectoryPath(directory).empty())
        *wdRefNum = int16_t(directory);
    return 0;
}

OSErr GetWDInfo(int16_t wdRefNum, int16_t* volume, int32_t* directory, int32_t* procID) {
    const std::string path = elvast::toolbox::DirectoryPath(wdRefNum);
    if (path.empty()) return 0;
    if (directory != nullptr) *directory = wdRefNum;
    if (volume != nullptr) *volume = elvast::toolbox::VolumeNumberOfPath(path);
    if (procID != nullptr) *procID = 0;
    return 0;
}

OSErr GetVol(uint8_t* name, int16_t* volume) {
    if (g_defaultVolume == 0) g_defaultVolume = elvast::toolbox::VolumeNumberOfPath(CurrentFolderPath());
    if (name != nullptr) CopyToPascal(name, RootOfNumber(g_defaultVolume));
    if (volume != nullptr) *volume = g_defaultVolume;
    return 0;
}

OSErr EMUL_FSOpen(const uint8_t* path, int16_t, Boolean asynchronous, int16_t* refNum) {
    static const uint32_t kModes[2][2] = {{win32::kGenericRead | win32::kGenericWrite, 0},
                                          {win32::kGenericRead, win32::kFileShareRead}};
    return OpenIntoSlot(TextOfName(path), kModes, 2, asynchronous != 0, refNum);
}

OSErr EMUL_HOpen(int16_t, int32_t directory, const uint8_t* name, int8_t permission, Boolean asynchronous,
                 int16_t* refNum) {
    std::string path;
    if (const OSErr error = JoinedPath(directory, TextOfName(name), &path); error != 0) return error;
    constexpr uint32_t kRead = win32::kGenericRead;
    constexpr uint32_t kWrite = win32::kGenericWrite;
    constexpr uint32_t kShareRead = win32::kFileShareRead;
    uint32_t mode[1][2] = {{0, 0}};
    switch (uint8_t(permission)) {
    case 1:
        mode[0][0] = kRead, mode[0][1] = kShareRead;
        break;
    case 2:
        mode[0][0] = kWrite, mode[0][1] = kShareRead;
        break;
    case 4:
        mode[0][0] = kRead | kWrite, mode[0][1] = kShareRead | win32::kFileShareWrite;
        break;
    case 0:
    case 3:
        mode[0][0] = kRead | kWrite;
        break;
    default:
        break; // no access, no sharing
    }
    return OpenIntoSlot(path, mode, 1, asynchronous != 0, refNum);
}

OSErr HOpen(int16_t volume, int32_t directory, const uint8_t* name, int8_t permission, int16_t* refNum) {
    return EMUL_HOpen(volume, directory, name, permission, 0, refNum);
}

OSErr HCreate(int16_t, int32_t directory, const uint8_t* name, OSType, OSType) {
    std::string path;
    if (const OSErr error = JoinedPath(directory, TextOfName(name), &path); error != 0) return error;
    const win32::Handle handle =
        win32::CreateFileA(path.c_str(), win32::kGenericWrite, 0, nullptr, win32::kCreateNew, 0, nullptr);
    if (handle == win32::kInvalidHandleValue) return LastConverted();
    win32::CloseHandle(handle);
    return 0;
}

OSErr FSClose(int16_t refNum) {
    Slot* slot = SlotOf(refNum);
    if (slot == nullptr) return kFileNotOpen;
    // The write's completion needs the slot and its handle.
    WaitForTransfer(*slot);
    const bool closed = win32::CloseHandle(slot->handle);
    const OSErr result = closed ? 0 : LastConverted();
    *slot = Slot{};
    return result;
}

OSErr FSRead(int16_t refNum, int32_t* count, void* buffer) {
    return MoveData(refNum, count, buffer, false);
}

OSErr FSWrite(int16_t refNum, int32_t* count, const void* buffer) {
    return MoveData(refNum, count, const_cast<void*>(buffer), true);
}

OSErr PBWriteAsync(ParmBlkPtr block) {
    if (block == nullptr) return kFileParamErr;
    IOParam& io = block->ioParam;
    Slot* slot = SlotOf(io.ioRefNum);
    if (slot == nullptr || !slot->asynchronous) return io.ioResult = kFileNotOpen;
    // The slot holds one transfer record: a write still in flight ends (its routine runs) first,
    // where starting at once would overwrite its record and lose its completion.
    WaitForTransfer(*slot);
    int64_t position = 0;
    if (!FilePosition(slot->handle, &position)) return io.ioResult = LastConverted();
    slot->transfer = Transfer{};
    slot->transfer.inProgress = true;
    slot->transfer.count = io.ioReqCount;
    slot->transfer.handle = slot->handle;
    slot->transfer.block = block;
    slot->transfer.overlapped.offset = uint32_t(uint64_t(position));
    slot->transfer.overlapped.offsetHigh = uint32_t(uint64_t(position) >> 32);
    const uint32_t length = io.ioReqCount < 0 ? 0 : uint32_t(io.ioReqCount);
    if (!win32::WriteFileEx(slot->handle, io.ioBuffer, length, &slot->transfer.overlapped, WriteCompleted)) {
        slot->transfer = Transfer{};
        return io.ioResult = LastConverted();
    }
    return 0;
}

void InvokeIOCompletionUPP(ParmBlkPtr block, IOCompletionUPP routine) {
    if (routine != nullptr) routine(block);
}

OSErr GetFPos(int16_t refNum, int32_t* position) {
    Slot* slot = SlotOf(refNum);
    int64_t at = 0;
    if (slot == nullptr || !FilePosition(slot->handle, &at)) return kFileNotOpen;
    if (position != nullptr) *position = int32_t(at);
    return 0;
}

OSErr SetFPos(int16_t refNum, int16_t mode, int32_t offset) {
    Slot* slot = SlotOf(refNum);
    if (slot == nullptr) return kFileNotOpen;
    uint32_t origin = 0;
    switch (mode) {
    case 0:
        return 0;
    case 1:
        origin = win32::kFileBegin;
        break;
    case 2:
        origin = win32::kFileEnd;
        break;
    case 3:
        origin = win32::kFileCurrent;
        break;
    default:
        return kFileParamErr;
    }
    return win32::SetFilePointerEx(slot->handle, offset, nullptr, origin) ? 0 : LastConverted();
}

OSErr SetEOF(int16_t refNum, int32_t length) {
    Slot* slot = SlotOf(refNum);
    if (slot == nullptr) return kFileNotOpen;
    // A failure to end the file is answered, not reported as done.
    if (!win32::SetFilePointerEx(slot->handle, length, nullptr, win32::kFileBegin) ||
        !win32::SetEndOfFile(slot->handle)) {
        return LastConverted();
    }
    return 0;
}

void* EMUL_GetFileHandle(int16_t refNum) {
    const Slot* slot = SlotOf(refNum);
    return slot != nullptr ? static_cast<void*>(slot->handle) : nullptr;
}

OSErr PBGetFCBInfoSync(FCBPBRec* block) {
    if (block == nullptr) return kFileParamErr;
    std::string path;
    if (block->ioRefNum >= kFirstResourceFile) {
        path = elvast::toolbox::ResourceFilePath(block->ioRefNum);
    } else if (const Slot* slot = SlotOf(block->ioRefNum)) {
        path = slot->path;
    }
    if (block->ioNamePtr != nullptr) CopyToPascal(block->ioNamePtr, LastPathComponent(path));
    if (path.empty()) return block->ioResult = kFileNotOpen;
    block->ioFCBVRefNum = elvast::toolbox::VolumeNumberOfPath(path);
    block->ioFCBParID = GetParentDirectoryID(path.c_str());
    return block->ioResult = 0;
}

OSErr PBGetCatInfoSync(CInfoPBRec* block) {
    if (block == nullptr) return kFileParamErr;
    HFileInfo& file = block->hFileInfo;
    DirInfo& folder = block->dirInfo;
    std::string target;
    bool directory = false;
    if (file.ioFDirIndex < 0) {
        target = file.ioDirID == 0 ? CurrentFolderPath() : elvast::toolbox::DirectoryPath(file.ioDirID);
        if (target.empty()) return file.ioResult = kDirNotFoundErr;
        directory = true;
    } else if (file.ioFDirIndex > 0) {
        target = IndexedEntry(file.ioDirID, file.ioFDirIndex);
        if (target.empty()) return file.ioResult = kFnfErr;
    } else {
        const std::string name(WithoutTrailingBackslash(TextOfName(file.ioNamePtr)));
        if (const OSErr error = JoinedPath(file.ioDirID, name, &target); error != 0)
            return file.ioResult = error;
    }
    if (file.ioNamePtr != nullptr) CopyToPascal(file.ioNamePtr, LastPathComponent(target));
    if (!directory) {
        const uint32_t attributes = win32::GetFileAttributesA(target.c_str());
        if (attributes == win32::kInvalidFileAttributes) {
            const uint32_t error = win32::GetLastError();
            if (error != 0 && error != win32::kErrorInvalidName)
                return file.ioResult = EMUL_ConvertError(error);
        } else {
            directory = (attributes & win32::kFileAttributeDirectory) != 0;
        }
    }
    win32::FindDataA own;
    const bool found = FindEntry(target, &own);
    if (directory) {
        folder.ioFlAttrib = kDirectoryAttribute;
        folder.ioACUser = 0;
        folder.ioDrDirID = GetDirectoryID(target.c_str());
        folder.ioDrParID = GetParentDirectoryID(target.c_str());
        uint32_t entries = 0;
        win32::FileTime newest = found ? own.lastWriteTime : win32::FileTime{};
        win32::FindDataA entry;
        const win32::Handle search = win32::FindFirstFileA((target + "\\*").c_str(), &entry);
        if (search != win32::kInvalidHandleValue) {
            do {
                if (IsDotEntry(entry)) continue;
                ++entries;
                if (TimeValue(entry.lastWriteTime) > TimeValue(newest)) newest = entry.lastWriteTime;
            } while (win32::FindNextFileA(search, &entry));
            win32::FindClose(search);
        }
        folder.ioDrNmFls = uint16_t(std::min<uint32_t>(entries, kMostFolderEntries));
        folder.ioDrCrDat = found ? ToolboxSeconds(own.creationTime) : 0;
        folder.ioDrMdDat = ToolboxSeconds(newest);
        return file.ioResult = 0;
    }
    file.ioFlAttrib = 0;
    file.ioDirID = 0;
    file.ioFlParID = GetParentDirectoryID(target.c_str());
    file.ioFRefNum = 0;
    if (found) {
        file.ioFlFndrInfo.fdType = 0;
        file.ioFlFndrInfo.fdCreator = 0;
        file.ioFlRLgLen = 0;
        file.ioFlRPyLen = 0;
        file.ioFlLgLen = int32_t(own.fileSizeLow);
        file.ioFlPyLen = int32_t(own.fileSizeLow);
        file.ioFlCrDat = ToolboxSeconds(own.creationTime);
        file.ioFlMdDat = ToolboxSeconds(own.lastWriteTime);
    }
    return file.ioResult = 0;
}

OSErr PBHGetVInfoSync(HParamBlockRec* block) {
    if (block == nullptr) return kFileParamErr;
    HVolumeParam& volume = block->volumeParam;
    std::string root;
    if (volume.ioVolIndex > 0) {
        char drives[27 * 4 + 1] = {};
        const uint32_t length = win32::GetLogicalDriveStringsA(sizeof drives, drives);
        const char* entry = length < sizeof drives ? drives : "";
        for (int16_t index = 1; *entry != '\0' && index < volume.ioVolIndex; ++index)
            entry += std::strlen(entry) + 1;
        if (*entry == '\0') return volume.ioResult = kNoSuchVolume;
        root = std::string(WithoutTrailingBackslash(entry));
        volume.ioVRefNum = elvast::toolbox::VolumeNumberOfPath(root);
    } else if (volume.ioVolIndex < 0) {
        const std::string path = TextOfName(volume.ioNamePtr);
        volume.ioVRefNum = elvast::toolbox::VolumeNumberOfPath(path);
        root = RootOfNumber(volume.ioVRefNum);
    } else {
        if (volume.ioNamePtr != nullptr) volume.ioNamePtr[0] = 0;
        root = RootOfNumber(volume.ioVRefNum);
        if (root.empty()) return volume.ioResult = kNoSuchVolume;
    }
    if (volume.ioNamePtr != nullptr) CopyToPascal(volume.ioNamePtr, root);
    volume.ioVAtrb = 0;
    volume.ioVNmAlBlks = 0;
    volume.ioVFrBlk = 0;
    volume.ioVAlBlkSiz = 0;
    volume.ioVFSID = 0;
    volume.ioResult = 0;
    if (volume.ioVolIndex == 0) volume.ioResult = VolumeSizes(root, &volume);
    return volume.ioResult;
}

OSErr PBHGetFInfoSync(HParamBlockRec* block) {
    std::string path;
    if (const OSErr error = PathOfFileBlock(block, &path); error != 0) return error;
    HFileParam& file = block->fileParam;
    file.ioFlFndrInfo = FInfo{};
    file.ioFlFndrInfo.fdType = IsExecutable(path) ? kApplicationType : elvast::toolbox::FileTypeOfName(path);
    win32::FindDataA found;
    file.ioResult = FindEntry(path, &found) ? 0 : LastConverted();
    file.ioFlLgLen = file.ioResult == 0 ? int32_t(found.fileSizeLow) : 0;
    file.ioFlPyLen = file.ioFlLgLen;
    file.ioFlRLgLen = 0;
    file.ioFlRPyLen = 0;
    file.ioFRefNum = 0;
    file.ioFlCrDat = 0;
    file.ioFlMdDat = 0;
    return file.ioResult;
}

OSErr PBDirCreateSync(HParamBlockRec* block) {
    std::string path;
    if (const OSErr error = PathOfFileBlock(block, &path); error != 0) return error;
    HFileParam& file = block->fileParam;
    if (!win32::CreateDirectoryA(path.c_str(), nullptr)) return file.ioResult = LastConverted();
    file.ioDirID = GetDirectoryID(path.c_str());
    return file.ioResult = 0;
}

OSErr PBHDeleteSync(HParamBlockRec* block) {
    std::string path;
    if (const OSErr error = PathOfFileBlock(block, &path); error != 0) return error;
    HFileParam& file = block->fileParam;
    return file.ioResult = win32::DeleteFileA(path.c_str()) ? 0 : LastConverted();
}

OSErr HRename(int16_t, int32_t directory, const uint8_t* oldName, const uint8_t* newName) {
    // The new name is one name of the same folder: a separator, "." or ".." would move the item
    // elsewhere (".." to the folder above), and an empty name would name the folder itself.
    const std::string name = TextOfName(newName);
    if (name.empty() || name == "." || name == ".." || U_strchr(name.c_str(), '\\') != nullptr ||
        name.find_first_of("/:") != std::string::npos)
        return kBadNameErr;
    std::string from;
    if (const OSErr error = JoinedPath(directory, TextOfName(oldName), &from); error != 0) return error;
    const char* last = U_strrchr(from.c_str(), '\\');
    const std::string folder = last == nullptr ? std::string() : from.substr(0, size_t(last - from.c_str()));
    const std::string to = folder + "\\" + name;
    if (to.size() > kLongestPath) return kBadNameErr;
    return win32::MoveFileExA(from.c_str(), to.c_str(), 0) ? 0 : LastConverted();
}

OSErr GetFInfo(const uint8_t* name, int16_t, FInfo* info) {
    if (info == nullptr) return kFileParamErr;
    info->fdType = elvast::toolbox::FileTypeOfName(TextOfName(name));
    info->fdCreator = 0;
    info->fdFlags = 0;
    info->fdLocation.v = 0;
    return 0;
}

OSErr FSpGetFInfo(const FSSpec* spec, FInfo* info) {
    if (spec == nullptr || info == nullptr) return kFileParamErr;
    const std::string name = TextOfName(spec->name);
    *info = FInfo{};
    info->fdType = IsExecutable(name) ? kApplicationType : elvast::toolbox::FileTypeOfName(name);
    return 0;
}

OSErr FindFolder(int16_t volume, OSType folderType, Boolean createFolder, int16_t* foundVolume,
                 int32_t* foundDirectory) {
    if (volume != kOnSystemDisk || folderType != kPreferencesFolder) return kUnimpErr;
    char base[win32::kMaxPath] = {};
    if (win32::SHGetFolderPathA(nullptr, win32::kCsidlAppData | win32::kCsidlFlagCreate, nullptr, 0, base) !=
        0)
        return kDirNotFoundErr;
    static const char* const kComponents[] = {"Corvane", "Jostrum", "Prefs"};
    std::string path = base;
    for (const char* component : kComponents) {
        if (path.empty() || U_CharByte(path.c_str(), int16_t(path.size() - 1)) != 0 || path.back() != '\\')
            path += '\\';
        path += component;
    }
    if (path.size() > kLongestPath) return kDirNotFoundErr;
    if (!IsFolderPath(path)) {
        if ((createFolder & 0xFF) == 0 || !MakeFolders(base, kComponents, std::size(kComponents)))
            return kDirNotFoundErr;
    }
    if (foundDirectory != nullptr) *foundDirectory = GetDirectoryID(path.c_str());
    if (foundVolume != nullptr) *foundVolume = elvast::toolbox::VolumeNumberOfPath(path);
    return 0;
}

OSErr EMUL_ClearIndexedFileNameCache() {
    OSErr result = 0;
    if (g_indexCache.search != nullptr && !win32::FindClose(g_indexCache.search)) result = LastConverted();
    g_indexCache = IndexCache{};
    return result;
}

void EMUL_BuildAppRelativePath(const char* relative, char* path) {
    if (path == nullptr) return;
    char module[win32::kMaxPath] = {};
    const uint32_t length = win32::GetModuleFileNameA(hExeInst, module, sizeof module);
    std::string text(module, std::min<size_t>(length, sizeof module - 1));
    const char* last = U_strrchr(text.c_str(), '\\');
    text.resize(last == nullptr ? 0 : size_t(last - text.c_str()) + 1);
    if (relative != nullptr) text += relative;
    text.resize(std::min(text.size(), kLongestPath));
    U_TruncateString(int32_t(text.size()), text.data());
    std::memcpy(path, text.c_str(), std::strlen(text.c_str()) + 1);
}

int32_t ResolveLink(char* path) {
    if (path == nullptr) return 0;
    std::string lower(path);
    for (char& c : lower) c = char(std::tolower(uint8_t(c)));
    if (lower.find(".lnk") == std::string::npos) return 0;
    char16_t wide[win32::kMaxPath] = {};
    if (win32::MultiByteToWideChar(win32::kCodePageAnsi, path, -1, wide, win32::kMaxPath) == 0)
        return win32::HResultFromWin32(win32::kErrorFilenameExcedRange);
    win32::ShellLink link;
    win32::HResult result = link.Load(wide, win32::kStgmRead);
    if (win32::Failed(result)) return result;
    result = link.Resolve(win32::kSlrNoUi | win32::kSlrAnyMatch);
    if (win32::Failed(result)) return result;
    char target[win32::kMaxPath] = {};
    result = link.GetPath(target, sizeof target, 0);
    if (result == win32::kSOk) std::memcpy(path, target, std::strlen(target) + 1);
    return result;
}

OSErr FSpExchangeFiles(const FSSpec*, const FSSpec*) {
    return kUnimpErr;
}

OSErr HSetFInfo(int16_t, int32_t, const uint8_t*, const FInfo*) {
    return kUnimpErr;
}

OSErr PBCatSearchSync(void*) {
    return kUnimpErr;
}

std::string elvast::toolbox::DirectoryPath(int32_t directory) {
    for (const Directory& entry : g_directories)
        if (entry.id == directory) return entry.path;
    return {};
}

int16_t elvast::toolbox::VolumeNumberOfPath(const std::string& path) {
    std::string full = path;
    if (!IsDrivePath(path) && !IsUncPath(path)) {
        char buffer[win32::kMaxPath] = {};
        const uint32_t length =
            win32::GetFullPathNameA(path.empty() ? "." : path.c_str(), sizeof buffer, buffer, nullptr);
        if (length != 0 && length < sizeof buffer) full = buffer;
    }
    char cut[elvast::kVolumeRootSize];
    elvast::VolumeRootOfPath(full.c_str(), cut);
    std::string root(cut);
    if (root.size() > kLongestRoot) root.resize(kLongestRoot);
    if (const int16_t number = NumberOfRoot(root); number != 0) return number;
    const int16_t number = int16_t(g_volumes.size() + 1);
    g_volumes.push_back(Volume{root, number});
    return number;
}

void elvast::toolbox::ClearDirectories() {
    g_directories.clear();
    g_volumes.clear();
    g_defaultVolume = 0;
}

namespace {
// The memory shut-down forgets the directory and volume tables.
[[maybe_unused]] const bool kDirectoriesCleared =
    (elvast::toolbox::AtMemoryShutdown(elvast::toolbox::ClearDirectories), true);
} // namespace

OSType elvast::toolbox::FileTypeOfName(const std::string& name) {
    struct Row {
        const char* extension;
        OSType type;
    };
    static constexpr Row kTypes[] = {
        {"txt", 0x54455854}, // 'TEXT'
        {"ai", 0x54455854},  // 'TEXT'
        {"eps", 0x45505346}, // 'EPSF'
        {"psd", 0x33515457}, // '3QTW'
        {"tga", 0x54504943}, // 'TPIC'
        {"bmp", 0x424D5020}, // 'BMP '
        {"iff", 0x494C424D}, // 'ILBM'
        {"jpg", 0x4A504547}, // 'JPEG'
        {"avi", 0x2E415649}, // ".AVI"
        {"wav", 0x2E415649}, // ".AVI"
        {"jmp", 0x45676750}, // 'EggP'
        {"mov", 0x4D6F6F56}, // 'MooV'
    };
    const std::string last = LastPathComponent(name);
    const size_t dot = last.rfind('.');
    if (dot == std::string::npos) return 0;
    std::string extension = last.substr(dot + 1);
    for (char& c : extension) c = char(std::tolower(uint8_t(c)));
    for (const Row& row : kTypes)
        if (extension == row.extension) return row.type;
    return 0;
}
