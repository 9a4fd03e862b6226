// Shortcut aliases and Macintosh metadata streams of the local Windows directory entries.
#include "dvd/files/api/fsapi/WinDirEntry.h"

#include <cstring>
#include <string>

#include "base/ByteOrder.h"
#include "dvd/files/PathText.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/FsHandle.h"
#include "dvd/files/api/fsapi/QseHandles.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/shell/ShellLink.h"

namespace {

// The Finder-information stream ":Afp_AfpInfo", little-endian: a 16-byte header, 16 bytes of
// Finder information, then (when written) 16 bytes of extended Finder information. Readers skip
// the header without checking it.
constexpr uint32_t kAfpSignature = 0x00504641; // "AFP" and a zero byte
constexpr uint32_t kAfpVersion = 0x00010000;
constexpr uint32_t kAfpThirdWord = 0x00012353;  // bytes 53 23 01 00
constexpr uint32_t kAfpBackupTime = 0x80000000; // the backup time "never"
constexpr uint32_t kAfpHeaderBytes = 16;
constexpr uint32_t kAfpFieldBytes = 16;

void AfpHeader(uint8_t (&header)[kAfpHeaderBytes]) {
    byteorder::PutLE32(header + 0, kAfpSignature);
    byteorder::PutLE32(header + 4, kAfpVersion);
    byteorder::PutLE32(header + 8, kAfpThirdWord);
    byteorder::PutLE32(header + 12, kAfpBackupTime);
}

// The shortcut extension and the description of the shortcuts made here.
constexpr const char* kShortcutExtension = "lnk";
constexpr const char* kShortcutDescription = "Shortcut file";
// Capacities of the shell link's paths: 8-bit target paths and wide shortcut paths (units).
constexpr int32_t kShortPathCapacity = 260;
constexpr int32_t kLongPathCapacity = 1024;

// The entry of `path` + `stream` through a local server of the default type; the server's
// result (the handle holds the entry also when it is missing).
int32_t LookupStream(const WIN98_DIR_ENTRY& entry, const char* stream, FsHandle& found) {
    QSE_SERVER server(kServerTypePlatformLocal);
    return server.lookup((entry.fullPath() + stream).c_str(), found, 0);
}

int32_t LookupStream(const NTFS_DIR_ENTRY& entry, const char* stream, FsHandle& found) {
    QSE_SERVER server(kServerTypePlatformLocal);
    return server.lookupw((entry.fullPath() + NarrowToWide(stream)).c_str(), found);
}

// Reads the Finder-information stream into the cleared buffers; every failure leaves them as
// they are. A stream shorter than a field fills that field partly.
template <class Entry> void ReadFinderStream(const Entry& entry, uint8_t* finder, uint8_t* extended) {
    FsHandle stream;
    if (LookupStream(entry, kFinderInfoStream, stream) != kFsNoError) return;
    uint32_t mode = kWinOpenRead;
    FsChannelHandle channel;
    if (stream.open(&mode, channel) != kFsNoError || channel.empty()) return;
    uint8_t header[kAfpHeaderBytes];
    uint32_t count = 0;
    if (channel.read(header, kAfpHeaderBytes, &count, 0, nullptr) == kFsNoError) {
        uint8_t field[kAfpFieldBytes] = {};
        const int32_t rc = channel.read(field, kAfpFieldBytes, &count, 0, nullptr);
        if (finder != nullptr) std::memcpy(finder, field, kAfpFieldBytes);
        if (rc == kFsNoError && extended != nullptr) {
            (void)channel.read(extended, kAfpFieldBytes, &count, 0, nullptr);
        }
    }
    (void)channel.close();
}

// Writes the header and the fields at the start of the Finder-information stream, creating the
// stream when it is missing; bytes after the last field written stay. Every failure is ignored.
template <class Entry>
void WriteFinderStream(const Entry& entry, const uint8_t* finder, const uint8_t* extended) {
    FsHandle stream;
    int32_t rc = LookupStream(entry, kFinderInfoStream, stream);
    if (rc == kFsFileNotFound && !stream.empty()) rc = stream.createFile(0);
    if (rc != kFsNoError) return;
    uint32_t mode = kWinOpenWrite;
    FsChannelHandle channel;
    if (stream.open(&mode, channel) != kFsNoError || channel.empty()) return;
    uint8_t header[kAfpHeaderBytes];
    AfpHeader(header);
    if (channel.write(header, kAfpHeaderBytes, 0, nullptr) == kFsNoError &&
        channel.write(finder, kAfpFieldBytes, 0, nullptr) == kFsNoError && extended != nullptr) {
        (void)channel.write(extended, kAfpFieldBytes, 0, nullptr);
    }
    (void)channel.close();
}

// The shortcut file's path as the shell link takes it.
bool ShortcutFilePath(const WIN98_DIR_ENTRY& entry, std::u16string& path) {
    char16_t wide[kShortPathCapacity];
    const int32_t units = win32::MultiByteToWideChar(win32::kCodePageAnsi, entry.fullPath().c_str(), -1, wide,
                                                     kShortPathCapacity);
    if (units <= 0) return false;
    path.assign(wide);
    return true;
}

bool ShortcutFilePath(const NTFS_DIR_ENTRY& entry, std::u16string& path) {
    path = entry.fullPath();
    return true;
}

// Loads and resolves the shortcut at `shortcut` and reads its target path (8-bit, at most
// capacity - 1 bytes). The last shell result: kSOk, a failing one, or kSFalse for a shortcut
// without a target path.
win32::HResult ResolveShortcut(const std::u16string& shortcut, std::string& target, int32_t capacity) {
    win32::ShellLink link;
    win32::HResult result = link.Load(shortcut.c_str(), win32::kStgmRead);
    if (win32::Failed(result)) return result;
    result = link.Resolve(win32::kSlrAnyMatch);
    if (win32::Failed(result)) return result;
    std::string buffer(static_cast<size_t>(capacity), '\0');
    result = link.GetPath(buffer.data(), capacity, win32::kSlgpUncPriority);
    if (result == win32::kSOk) target.assign(buffer.c_str());
    return result;
}

// The target entry of a resolved target path through a local server of the default type.
int32_t LookupTarget(const WIN98_DIR_ENTRY&, const std::string& target, FsHandle& found) {
    QSE_SERVER server(kServerTypePlatformLocal);
    return server.lookup(target.c_str(), found, 0);
}

int32_t LookupTarget(const NTFS_DIR_ENTRY&, const std::string& target, FsHandle& found) {
    std::u16string wide;
    if (!MultiByteToWideString(target, wide, win32::kCodePageAnsi)) return kFsFileNotFound;
    QSE_SERVER server(kServerTypePlatformLocal);
    return server.lookupw(wide.c_str(), found);
}

constexpr int32_t TargetCapacity(const WIN98_DIR_ENTRY*) {
    return kShortPathCapacity;
}
constexpr int32_t TargetCapacity(const NTFS_DIR_ENTRY*) {
    return kLongPathCapacity;
}

// Shared bodies of the two entry classes; each runs after the entry's own checkInit.
struct WinAliasOps {
    template <class Entry> static int32_t resolve(Entry& entry, BASE_DIR_ENTRY** target) {
        bool alias = false;
        if (const int32_t rc = entry.isAlias(&alias)) return rc;
        if (!alias) return kFsFileNotFound; // not stored
        std::u16string shortcut;
        if (!ShortcutFilePath(entry, shortcut)) return entry.setRetval(kFsNameTooLong, false);
        std::string targetPath;
        const win32::HResult result =
            ResolveShortcut(shortcut, targetPath, TargetCapacity(static_cast<const Entry*>(nullptr)));
        if (result != win32::kSOk) return entry.mapOSError(static_cast<uint32_t>(result), false);
        FsHandle found;
        if (const int32_t rc = LookupTarget(entry, targetPath, found)) return entry.setRetval(rc, false);
        if (found.empty()) return entry.setRetval(kFsOutOfMemory, false);
        *target = found.get();
        (*target)->addReference(); // the caller's
        return kFsNoError;
    }

    template <class Entry>
    static int32_t createAlias(Entry& entry, bool entryExists, BASE_DIR_ENTRY* target) {
        if (target == nullptr) return entry.setRetval(kFsParameterError, false);
        (void)target->checkInit();
        bool targetExists = false;
        if (target->exists(&targetExists) != kFsNoError || !targetExists) {
            return entry.setRetval(kFsFileNotFound, false);
        }
        if (entryExists) return entry.setRetval(kFsNameExists, false);
        if (dynamic_cast<Entry*>(target) == nullptr) return entry.setRetval(kFsParameterError, false);
        // Read with room to spare: a path cut to 259 bytes would make a shortcut to another place.
        char targetPath[kLongPathCapacity] = {};
        if (const int32_t rc = target->getPath(sizeof targetPath, targetPath))
            return entry.setRetval(rc, false);
        if (std::strlen(targetPath) >= static_cast<size_t>(kShortPathCapacity)) {
            return entry.setRetval(kFsNameTooLong, false);
        }
        std::u16string shortcut;
        if (!ShortcutFilePath(entry, shortcut)) return entry.setRetval(kFsNameTooLong, false);
        win32::ShellLink link;
        win32::HResult result = link.SetPath(targetPath);
        if (!win32::Failed(result)) result = link.SetDescription(kShortcutDescription);
        if (!win32::Failed(result)) result = link.Save(shortcut.c_str(), true);
        if (win32::Failed(result)) return entry.setRetval(result, false);
        return kFsNoError;
    }

    template <class Entry> static int32_t resourceForkSize(Entry& entry, uint64_t* size) {
        bool folder = false;
        if (const int32_t rc = entry.isDirectory(&folder)) return rc;
        if (folder) return entry.setRetval(kFsNotAFile, false);
        uint32_t high = 0;
        uint32_t low = 0;
        if (findStream(entry, &high, &low)) *size = (static_cast<uint64_t>(high) << 32) | low;
        return kFsNoError;
    }

    static bool findStream(const WIN98_DIR_ENTRY& entry, uint32_t* high, uint32_t* low) {
        win32::FindDataA found;
        const win32::Handle search =
            win32::FindFirstFileA((entry.fullPath() + kResourceForkStream).c_str(), &found);
        if (search == win32::kInvalidHandleValue) return false;
        win32::FindClose(search);
        *high = found.fileSizeHigh;
        *low = found.fileSizeLow;
        return true;
    }

    static bool findStream(const NTFS_DIR_ENTRY& entry, uint32_t* high, uint32_t* low) {
        win32::FindDataW found;
        const std::u16string path = entry.longPath() + NarrowToWide(kResourceForkStream);
        const win32::Handle search = win32::FindFirstFileW(path.c_str(), &found);
        if (search == win32::kInvalidHandleValue) return false;
        win32::FindClose(search);
        *high = found.fileSizeHigh;
        *low = found.fileSizeLow;
        return true;
    }
};

} // namespace

// ---- WIN98_DIR_ENTRY

int32_t WIN98_DIR_ENTRY::isAlias(bool* alias) {
    *alias = false;
    if (const int32_t rc = guard()) return rc;
    *alias = ToLower(GetExtensionOfPath(mFullPath)) == kShortcutExtension;
    return kFsNoError;
}

int32_t WIN98_DIR_ENTRY::getAlias(std::string* alias) {
    alias->clear();
    return kFsNoError;
}

int32_t WIN98_DIR_ENTRY::resolveAlias(BASE_DIR_ENTRY** target) {
    *target = nullptr;
    if (const int32_t rc = guard()) return rc;
    return WinAliasOps::resolve(*this, target);
}

int32_t WIN98_DIR_ENTRY::createAliasFile(BASE_DIR_ENTRY* target) {
    if (const int32_t rc = guard()) return rc;
    return WinAliasOps::createAlias(*this, fexists, target);
}

int32_t WIN98_DIR_ENTRY::getFinderInfo(uint8_t* finder, uint8_t* extended) {
    if (finder != nullptr) std::memset(finder, 0, kFinderInfoBytes);
    if (extended != nullptr) std::memset(extended, 0, kExtendedFinderInfoBytes);
    if (const int32_t rc = guard()) return rc;
    ReadFinderStream(*this, finder, extended);
    return kFsNoError;
}

int32_t WIN98_DIR_ENTRY::setFinderInfo(const uint8_t* finder, const uint8_t* extended) {
    if (const int32_t rc = guard()) return rc;
    if (finder != nullptr) WriteFinderStream(*this, finder, extended);
    return kFsNoError;
}

int32_t WIN98_DIR_ENTRY::getRsrcLogicalSize(uint64_t* size) {
    *size = 0;
    if (const int32_t rc = guard()) return rc;
    return WinAliasOps::resourceForkSize(*this, size);
}

// ---- NTFS_DIR_ENTRY

int32_t NTFS_DIR_ENTRY::isAlias(bool* alias) {
    *alias = false;
    if (const int32_t rc = guard()) return rc;
    const std::u16string extension = GetExtensionOfPathW(mFullPath);
    *alias = extension == u"lnk" || extension == u"LNK";
    return kFsNoError;
}

int32_t NTFS_DIR_ENTRY::getAlias(std::string* alias) {
    alias->clear();
    return kFsNoError;
}

int32_t NTFS_DIR_ENTRY::resolveAlias(BASE_DIR_ENTRY** target) {
    *target = nullptr;
    if (const int32_t rc = guard()) return rc;
    return WinAliasOps::resolve(*this, target);
}

int32_t NTFS_DIR_ENTRY::createAliasFile(BASE_DIR_ENTRY* target) {
    if (const int32_t rc = guard()) return rc;
    return WinAliasOps::createAlias(*this, fexists, target);
}

int32_t NTFS_DIR_ENTRY::getFinderInfo(uint8_t* finder, uint8_t* extended) {
    if (finder != nullptr) std::memset(finder, 0, kFinderInfoBytes);
    if (extended != nullptr) std::memset(extended, 0, kExtendedFinderInfoBytes);
    if (const int32_t rc = guard()) return rc;
    ReadFinderStream(*this, finder, extended);
    return kFsNoError;
}

int32_t NTFS_DIR_ENTRY::setFinderInfo(const uint8_t* finder, const uint8_t* extended) {
    if (const int32_t rc = guard()) return rc;
    if (finder != nullptr) WriteFinderStream(*this, finder, extended);
    return kFsNoError;
}

int32_t NTFS_DIR_ENTRY::getRsrcLogicalSize(uint64_t* size) {
    *size = 0;
    if (const int32_t rc = guard()) return rc;
    return WinAliasOps::resourceForkSize(*this, size);
}
