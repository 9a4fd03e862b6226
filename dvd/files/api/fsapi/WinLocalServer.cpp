// Local Windows servers: the drive-letter scan, path checks and lookup, working folder and system volume.
#include "dvd/files/api/fsapi/WinLocalServer.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "dvd/files/PathText.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/WinDirEntry.h"
#include "dvd/files/api/fsapi/WinVolume.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/LastError.h"
#include "outside/win32/files/Drives.h"
#include "outside/win32/files/Files.h"

namespace {

constexpr const char* kWin98Source = "win98_local_server";
constexpr const char* kNtSource = "nt_local_server";
// Buffers of the 8-bit server (GetFullPathNameA, GetSystemDirectoryA) and of the wide one's
// conversions and system folder.
constexpr uint32_t kNarrowPathBuffer = win32::kMaxPath;
constexpr uint32_t kWidePathBuffer = 1024;
constexpr int32_t kLetterCount = 26;

// Scans made by each class in the process; under the volume table's lock, like the table.
int32_t gWin98Scans = 0;
int32_t gNtScans = 0;

// The result of one scan: the count of volumes put into the table and the scan's result.
struct ScanResult {
    int32_t count = 0;
    int32_t result = kFsNoError;
};

// Rebuilds the shared table (`table`, 32 slots) from the drive mask, under the table's lock.
// `server.setVolume` holds each volume put back; the old volumes that are not put back are
// unmounted when somebody else still holds them, and deleted when nobody does. The table's
// reference on each old volume is kept until the volume is dealt with: entries on other threads
// drop theirs meanwhile, and a count that reached 0 there would destroy a volume still in use here.
template <class Volume>
ScanResult ScanDrives(BASE_LOCAL_SERVER& server, BASE_VOLUME** table, int32_t scansSoFar) {
    ScanResult scan;
    std::vector<BASE_VOLUME*> old; // each with one reference of the table
    for (int32_t i = 0; i < kFsMaxServerVolumes; ++i) {
        BASE_VOLUME* volume = table[i];
        if (volume == nullptr) continue;
        table[i] = nullptr;
        if (std::find(old.begin(), old.end(), volume) == old.end())
            old.push_back(volume);
        else
            volume->release(); // a second slot's reference; the first one is still kept
    }

    const uint32_t mask = win32::GetLogicalDrives();
    // The first scan of a class leaves out A: and B: (floppy drives that would spin up).
    const int32_t first = scansSoFar == 0 ? 2 : 0;
    for (int32_t n = first; n < kLetterCount && scan.count < kFsMaxServerVolumes; ++n) {
        if ((mask & (1u << n)) == 0) continue;
        const char letter = static_cast<char>('A' + n);
        BASE_VOLUME* volume = nullptr;
        bool kept = false;
        for (auto it = old.begin(); it != old.end(); ++it) {
            int16_t refNum = 0;
            (void)(*it)->getVolRefNum(&refNum);
            if (refNum == letter || refNum == letter + ('a' - 'A')) {
                volume = *it;
                kept = true;
                old.erase(it);
                break;
            }
        }
        if (volume == nullptr) {
            volume = new (std::nothrow) Volume(letter);
            if (volume == nullptr) {
                DebugPrintf("getVolumes:  Out of memory\n");
                scan.result = kFsOutOfMemory;
                break;
            }
        }
        (void)server.setVolume(scan.count++, volume);
        if (kept) volume->release(); // the old slot's reference, now that the new slot holds one
    }

    for (BASE_VOLUME* volume : old) {
        // Unmounted while the table's reference keeps it alive; then that reference goes.
        if (volume->getReferenceCount() > 1) (void)volume->unmount();
        FsReleaseObject(volume);
    }
    return scan;
}

// The checks both servers make before anything else: -16074 and -16049 are returned without
// being stored; -16071 is stored by the caller. 0 when the path may be looked up.
template <class String> int32_t CheckPath(const String& path) {
    if (IsUNCPath(path)) return kFsNetworkPath;
    if (!HasDrive(path)) return kFsVolumeNotFound;
    if (ContainsDoubleBackslash(path)) return kFsParameterError;
    return kFsNoError;
}

// "\\?\" + path; a bare drive "X:" has its backslash already (AddRootBackslashW).
std::u16string LongPathOf(const std::u16string& rooted) {
    constexpr std::u16string_view kPrefix = u"\\\\?\\";
    std::u16string path;
    path.reserve(kPrefix.size() + rooted.size());
    path.append(kPrefix).append(rooted);
    return path;
}

// Converts an 8-bit path of the ANSI code page; false when it has more than `maxUnits` - 1
// characters.
bool ToWide(const char* text, uint32_t maxUnits, std::u16string& wide) {
    const int32_t needed = win32::MultiByteToWideChar(win32::kCodePageAnsi, text, -1, nullptr, 0);
    if (needed <= 0) {
        wide.clear();
        return text[0] == '\0';
    }
    if (static_cast<uint32_t>(needed) > maxUnits) return false;
    // Converted in place; the text ends at its first NUL (the terminator written).
    wide.assign(static_cast<std::size_t>(needed), u'\0');
    win32::MultiByteToWideChar(win32::kCodePageAnsi, text, -1, wide.data(), needed);
    wide.resize(std::char_traits<char16_t>::length(wide.c_str()));
    return true;
}

// Converts a wide path to the ANSI code page; false when it needs more than `maxBytes` bytes.
bool ToNarrow(const std::u16string& text, uint32_t maxBytes, std::string& narrow) {
    const int32_t needed = win32::WideCharToMultiByte(win32::kCodePageAnsi, text.c_str(), -1, nullptr, 0);
    if (needed <= 0) {
        narrow.clear();
        return text.empty();
    }
    if (static_cast<uint32_t>(needed) > maxBytes) return false;
    // Converted in place; the text ends at its first NUL (the terminator written).
    narrow.assign(static_cast<std::size_t>(needed), '\0');
    win32::WideCharToMultiByte(win32::kCodePageAnsi, text.c_str(), -1, narrow.data(), needed);
    narrow.resize(std::char_traits<char>::length(narrow.c_str()));
    return true;
}

} // namespace

// ---- WIN98_LOCAL_SERVER

WIN98_LOCAL_SERVER::WIN98_LOCAL_SERVER() : BASE_LOCAL_SERVER(kServerTypeNtLocal) {}

int32_t WIN98_LOCAL_SERVER::getSystemVolume(BASE_VOLUME** volume) {
    if (const int32_t rc = checkInit()) return rc;
    if (volume == nullptr) return setRetval(kFsParameterError, false);
    char folder[kNarrowPathBuffer] = {};
    win32::SetLastError(0);
    const uint32_t length = win32::GetSystemDirectoryA(folder, kNarrowPathBuffer);
    if (length == 0) {
        const int32_t rc = checkLastError("getSystemVolume", kWin98Source, __LINE__, false);
        return rc != kFsNoError ? rc : setRetval(kFsVolumeNotFound, false);
    }
    if (length >= kNarrowPathBuffer) return setRetval(kFsNameTooLong, false);
    return lookupVolumeByName(volume, folder, false, true);
}

int32_t WIN98_LOCAL_SERVER::lookup(const char* path, BASE_DIR_ENTRY** entryOut, uint32_t) {
    if (entryOut == nullptr || path == nullptr) return setRetval(kFsParameterError, false);
    *entryOut = nullptr;
    std::string text = path;
    if (const int32_t rc = CheckPath(text)) {
        return rc == kFsParameterError ? setRetval(rc, false) : rc;
    }
    // A bare drive stands for its root ("C:" alone would name the drive's current folder).
    text = AddRootBackslash(text);
    if (text.size() >= kNarrowPathBuffer) return setRetval(kFsNameTooLong, false);

    WinListedFacts facts;
    const bool found = FindLookupFacts(text, facts);
    win32::SetLastError(0);
    const bool exists = found || win32::GetFileAttributesA(text.c_str()) != win32::kInvalidFileAttributes;
    if (!exists) {
        const uint32_t error = win32::GetLastError();
        if (error != 0 && MapWindowsError(error).code != kFsFileNotFound) {
            if (const int32_t rc = checkLastError("lookup", kWin98Source, __LINE__, false)) return rc;
        }
    }

    char absolute[kNarrowPathBuffer] = {};
    win32::SetLastError(0);
    const uint32_t length = win32::GetFullPathNameA(text.c_str(), kNarrowPathBuffer, absolute, nullptr);
    if (length == 0) {
        const int32_t rc = checkLastError("lookup", kWin98Source, __LINE__, false);
        return rc != kFsNoError ? rc : setRetval(kFsParameterError, false);
    }
    if (length >= kNarrowPathBuffer) return setRetval(kFsNameTooLong, false);

    auto* entry = new (std::nothrow) WIN98_DIR_ENTRY();
    *entryOut = entry; // the caller's from here on
    if (entry == nullptr) return setRetval(kFsOutOfMemory, false);

    // The entry takes its reference on the volume before a rescan elsewhere may drop it.
    const FsSharedTableLock held;
    BASE_VOLUME* volume = nullptr;
    if (const int32_t rc = lookupVolumeByName(&volume, absolute, false, false)) return setRetval(rc, false);
    if (volume == nullptr) return setRetval(kFsOutOfMemory, false);
    const int32_t rc = entry->init(absolute, volume, exists);
    if (found) entry->keepLookupFacts(facts);
    return setRetval(rc, false);
}

int32_t WIN98_LOCAL_SERVER::rescanVolumes() {
    if (const int32_t rc = checkInit()) return setRetval(rc, false);
    const FsSharedTableLock held;
    BASE_VOLUME** table = sharedVolumes();
    if (table == nullptr) return setRetval(kFsOutOfMemory, false);
    setSharedVolumeCount(0);
    const ScanResult scan = ScanDrives<WIN98_VOLUME>(*this, table, gWin98Scans);
    setSharedVolumeCount(scan.count);
    ++gWin98Scans;
    retval = scan.result;
    return retval;
}

int32_t WIN98_LOCAL_SERVER::setWorkingDir(const char* path) {
    if (path == nullptr) return setRetval(kFsParameterError, false);
    win32::SetLastError(0);
    if (win32::SetCurrentDirectoryA(path)) return kFsNoError;
    return checkLastError("setWorkingDir", kWin98Source, __LINE__, false);
}

int32_t WIN98_LOCAL_SERVER::scanCount() noexcept {
    const FsSharedTableLock held;
    return gWin98Scans;
}

void WIN98_LOCAL_SERVER::resetScanCountForTesting() noexcept {
    const FsSharedTableLock held;
    gWin98Scans = 0;
}

// ---- NT_LOCAL_SERVER

NT_LOCAL_SERVER::NT_LOCAL_SERVER() : BASE_LOCAL_SERVER(kServerTypeNtLocal) {}

int32_t NT_LOCAL_SERVER::getSystemVolume(BASE_VOLUME** volume) {
    if (const int32_t rc = checkInit()) return rc;
    if (volume == nullptr) return setRetval(kFsParameterError, false);
    char folder[kWidePathBuffer] = {};
    win32::SetLastError(0);
    const uint32_t length = win32::GetSystemDirectoryA(folder, kWidePathBuffer);
    if (length == 0) {
        const int32_t rc = checkLastError("getSystemVolume", kNtSource, __LINE__, false);
        return rc != kFsNoError ? rc : setRetval(kFsVolumeNotFound, false);
    }
    if (length >= kWidePathBuffer) return setRetval(kFsNameTooLong, false);
    return lookupVolumeByName(volume, folder, false, true);
}

int32_t NT_LOCAL_SERVER::lookup(const char* path, BASE_DIR_ENTRY** entryOut, uint32_t) {
    if (entryOut == nullptr || path == nullptr) return setRetval(kFsParameterError, false);
    *entryOut = nullptr;
    std::u16string wide;
    if (!ToWide(path, kWidePathBuffer, wide)) return setRetval(kFsNameTooLong, false);
    return lookupw(wide.c_str(), entryOut);
}

int32_t NT_LOCAL_SERVER::lookupw(const char16_t* path, BASE_DIR_ENTRY** entryOut) {
    if (entryOut == nullptr || path == nullptr) return setRetval(kFsParameterError, false);
    *entryOut = nullptr;
    std::u16string text = path;
    if (const int32_t rc = CheckPath(text)) {
        return rc == kFsParameterError ? setRetval(rc, false) : rc;
    }

    text = AddRootBackslashW(text);

    WinListedFacts facts;
    const bool found = FindLookupFacts(text, facts);
    win32::SetLastError(0);
    const bool exists =
        found || win32::GetFileAttributesW(LongPathOf(text).c_str()) != win32::kInvalidFileAttributes;
    if (!exists) {
        const uint32_t error = win32::GetLastError();
        if (error != 0 && MapWindowsError(error).code != kFsFileNotFound) {
            if (const int32_t rc = checkLastError("lookupw", kNtSource, __LINE__, false)) return rc;
        }
    }

    auto* entry = new (std::nothrow) NTFS_DIR_ENTRY();
    *entryOut = entry; // the caller's from here on
    if (entry == nullptr) return setRetval(kFsOutOfMemory, false);

    std::string narrow;
    if (!ToNarrow(text, kWidePathBuffer, narrow)) return setRetval(kFsNameTooLong, false);
    // The entry takes its reference on the volume before a rescan elsewhere may drop it.
    const FsSharedTableLock held;
    BASE_VOLUME* volume = nullptr;
    if (const int32_t rc = lookupVolumeByName(&volume, narrow.c_str(), false, false)) {
        return setRetval(rc, false);
    }
    if (volume == nullptr) return setRetval(kFsOutOfMemory, false);
    const int32_t rc = entry->init(text.c_str(), volume, exists);
    if (found) entry->keepLookupFacts(facts);
    return setRetval(rc, false);
}

int32_t NT_LOCAL_SERVER::rescanVolumes() {
    if (const int32_t rc = checkInit()) return setRetval(rc, false);
    const FsSharedTableLock held;
    BASE_VOLUME** table = sharedVolumes();
    if (table == nullptr) return setRetval(kFsOutOfMemory, false);
    setSharedVolumeCount(0);
    const ScanResult scan = ScanDrives<NTFS_VOLUME>(*this, table, gNtScans);
    setSharedVolumeCount(scan.count);
    ++gNtScans;
    retval = scan.result;
    return retval;
}

int32_t NT_LOCAL_SERVER::setWorkingDir(const char* path) {
    if (path == nullptr) return setRetval(kFsParameterError, false);
    win32::SetLastError(0);
    if (win32::SetCurrentDirectoryA(path)) return kFsNoError;
    return checkLastError("setWorkingDir", kNtSource, __LINE__, false);
}

int32_t NT_LOCAL_SERVER::scanCount() noexcept {
    const FsSharedTableLock held;
    return gNtScans;
}

void NT_LOCAL_SERVER::resetScanCountForTesting() noexcept {
    const FsSharedTableLock held;
    gNtScans = 0;
}

BASE_SERVER* MakeWin98LocalServer() {
    return new (std::nothrow) WIN98_LOCAL_SERVER();
}

BASE_SERVER* MakeNtLocalServer() {
    return new (std::nothrow) NT_LOCAL_SERVER();
}
