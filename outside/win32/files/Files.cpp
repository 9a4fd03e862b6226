// File calls of the Windows stand-in on names: attributes, searches, folders, deletes, moves, opens.
#include "outside/win32/files/Files.h"

#include "outside/win32/files/Fail.h"
#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/Kernel.h"
#include "outside/win32/files/Metadata.h"
#include "outside/win32/files/OpenFiles.h"
#include "outside/win32/files/WinPath.h"

#include <dirent.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace win32 {
namespace detail {
namespace {

// Attribute bits a caller may set and a new file may take from its flags.
constexpr uint32_t kSettableAttributes =
    kFileAttributeReadonly | kFileAttributeHidden | kFileAttributeSystem | kFileAttributeArchive |
    kFileAttributeTemporary | kFileAttributeOffline | kFileAttributeNotContentIndexed;

// The counterpart of Fail for calls that return a handle: it sets the last error and gives the
// invalid handle in one return statement.
Handle FailHandle(uint32_t error) {
    SetLastError(error);
    return kInvalidHandleValue;
}

// Judges by the mode bits alone: 0444 is read-only, while 0644 is not, whoever the process runs
// as. For a link the status is the target's, so callers that act on the link itself must branch
// off before this test.
bool IsReadOnly(const struct stat& st) {
    return (st.st_mode & 0222) == 0;
}

FileTime Now() {
    struct timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    return ToFileTime(now);
}

// A search's snapshot of found entries.
class SearchObject : public KernelObject {
public:
    // A search is ended through FindClose, which accepts no other kind of object.
    bool ClosableByCloseHandle() const override { return false; }
    // Guards the position in the snapshot while FindNext reads and advances it. FindFirst fills
    // the object without the lock, since no handle to it exists yet.
    std::mutex mutex;
    std::vector<FindDataW> entries;
    // Index of the entry the next FindNext hands out; the size of entries means the search is used
    // up.
    size_t next = 0;
};

void CopyName(std::u16string_view name, char16_t (&out)[kMaxPath]) {
    // Longer names are cut so that the terminator still fits in the array.
    const size_t units = std::min<size_t>(name.size(), kMaxPath - 1);
    std::copy_n(name.begin(), units, out);
    out[units] = u'\0';
}

// An attribute word with a link marked as a reparse point (kFileAttributeNormal only stands alone).
uint32_t MarkLink(uint32_t attributes, bool isLink) {
    // The normal bit is dropped when the link bit joins, while other bits stay: a hidden link
    // reports hidden and reparse point together.
    if (!isLink) return attributes;
    return (attributes == kFileAttributeNormal ? 0 : attributes) | kFileAttributeReparsePoint;
}

// The attribute word of an entry.
uint32_t EntryAttributes(const std::string& hostPath, const struct stat& st, bool isLink) {
    return MarkLink(AttributesOf(hostPath, st), isLink);
}

// A found entry; st is the target's when the entry is a link.
FindDataW FoundEntry(const std::string& hostPath, const struct stat& st, std::u16string_view name,
                     bool isLink) {
    FindDataW data;
    uint32_t attributes = 0;
    AttributesAndCreationOf(hostPath, st, &attributes, &data.creationTime);
    data.fileAttributes = MarkLink(attributes, isLink);
    data.lastAccessTime = ToFileTime(st.st_atim);
    data.lastWriteTime = ToFileTime(st.st_mtim);
    // Folders report size 0. Other sizes are split into two 32-bit halves: 5 GiB, 0x140000000,
    // gives high 1 and low 0x40000000.
    const uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    data.fileSizeHigh = static_cast<uint32_t>(size >> 32);
    data.fileSizeLow = static_cast<uint32_t>(size);
    CopyName(name, data.fileName);
    return data;
}

// The A form of a found entry; false when the code page lacks a letter of its name (said on the debug
// output): a narrow caller could name no such entry, so the searches leave it out.
bool ToAnsi(const FindDataW& wide, FindDataA& data, const char* call) {
    std::string name;
    char32_t missing = 0;
    // The name is converted before data is touched, so a refused entry leaves the caller's
    // structure as it was and the A searches can go on to the next one.
    if (!WideToAnsiExact(wide.fileName, name, &missing)) {
        RefuseHostText(call, "the found name", Utf16ToUtf8(wide.fileName), missing);
        return false;
    }
    data = FindDataA{};
    data.fileAttributes = wide.fileAttributes;
    data.creationTime = wide.creationTime;
    data.lastAccessTime = wide.lastAccessTime;
    data.lastWriteTime = wide.lastWriteTime;
    data.fileSizeHigh = wide.fileSizeHigh;
    data.fileSizeLow = wide.fileSizeLow;
    const size_t bytes = std::min<size_t>(name.size(), kMaxPath - 1);
    std::memcpy(data.fileName, name.data(), bytes);
    data.fileName[bytes] = '\0';
    return true;
}

bool HasWildcards(std::u16string_view name) {
    return name.find_first_of(u"*?") != std::u16string_view::npos;
}

// '*' matches any run of units, '?' one unit, without regard to case; "*.*" matches every name.
bool MatchesPattern(std::u16string_view pattern, std::u16string_view name) {
    if (pattern == u"*.*") pattern = u"*";
    // starP remembers the latest '*' and starN where the name resumes after the run it has taken.
    // On a mismatch the star takes one unit more and matching restarts behind it. For "*ab"
    // against "aab", 'b' fails at the second 'a', so the star takes the first 'a' and the rest
    // matches. Returning to the latest star is enough, as an earlier one need not take more once
    // its following part has matched.
    size_t p = 0, n = 0, starP = std::u16string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || UpperUnit(pattern[p]) == UpperUnit(name[n]))) {
            ++p, ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::u16string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    // The name is used up here, so the pattern must be too; trailing stars were skipped because
    // they match an empty run.
    return p == pattern.size();
}

// The entries of a folder that match a pattern, in the order of their upper-case names.
uint32_t ListFolder(const HostPath& folder, std::u16string_view pattern, std::vector<FindDataW>* entries) {
    // The smart pointer closes the folder on each way out, including an exception from the vectors
    // below.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.path.c_str()), closedir);
    if (!dir) return ErrorFromErrno(errno);
    struct Found {
        std::u16string upper;
        FindDataW data;
    };
    // Entries are gathered apart from the output with their upper-case names, so the sort need not
    // convert names again at each comparison.
    std::vector<Found> found;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string hostName = entry->d_name;
        if (hostName == "." || hostName == "..") continue;
        const std::u16string name = Utf8ToUtf16(hostName);
        if (!MatchesPattern(pattern, name)) continue;
        const std::string path = JoinHost(folder.path, hostName);
        // The entry's own status, and its target's when it is a link.
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) continue; // gone meanwhile
        // This must be kept before stat replaces the link's own status with its target's.
        // FoundEntry then gets the target's size and times together with the fact that the entry
        // is a link.
        const bool isLink = S_ISLNK(st.st_mode);
        if (isLink && stat(path.c_str(), &st) != 0) continue; // a dangling link
        found.push_back(Found{UpperCase(name), FoundEntry(path, st, name, isLink)});
    }
    // readdir promises no order, so sorting makes the result independent of how the host stores
    // the folder.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.upper < b.upper; });
    // A root gets no dot entries. They go through the pattern like other names, so "*" lists them
    // and "*.txt" does not, and they enter the output ahead of the sorted entries.
    if (!folder.isRoot) {
        // "." is the folder itself and ".." its parent, first as on the disk.
        for (const std::u16string_view dots : {std::u16string_view(u"."), std::u16string_view(u"..")}) {
            if (!MatchesPattern(pattern, dots)) continue;
            const std::string path = dots == u"." ? folder.path : folder.folder;
            struct stat st;
            if (stat(path.c_str(), &st) == 0) entries->push_back(FoundEntry(path, st, dots, false));
        }
    }
    for (Found& entry : found) entries->push_back(entry.data);
    return 0;
}

// Gathers the whole result up front: a last name with wildcards lists its folder, a plain one
// resolves to a single entry or stream. The first entry goes to the caller and the rest wait in a
// SearchObject, so later changes to the folder do not alter a running search.
Handle FindFirst(std::u16string_view pattern, FindDataW* first) {
    if (first == nullptr) return FailHandle(kErrorInvalidParameter);
    ParseOptions options;
    options.wildcards = true;
    const WinPath parsed = ParseWinPath(pattern, options);
    if (parsed.error != 0) return FailHandle(parsed.error);
    if (parsed.device || parsed.names.empty()) return FailHandle(kErrorFileNotFound);
    std::vector<FindDataW> entries;
    const std::u16string& last = parsed.names.back();
    if (HasWildcards(last)) {
        if (!parsed.stream.empty()) return FailHandle(kErrorInvalidName);
        // The last name is removed from a copy, because last refers into parsed and is still
        // needed as the pattern.
        WinPath folderPath = parsed;
        folderPath.names.pop_back();
        const HostPath folder = ResolveHostPath(std::move(folderPath));
        if (folder.error != 0) return FailHandle(folder.error);
        if (!folder.IsDirectory()) return FailHandle(kErrorPathNotFound);
        if (const uint32_t error = ListFolder(folder, last, &entries); error != 0) return FailHandle(error);
    } else {
        const HostPath host = ResolveHostPath(parsed);
        if (host.error != 0) return FailHandle(host.error);
        if (!host.exists) return FailHandle(kErrorFileNotFound);
        // The name comes from the resolved host path, not from the pattern, so the caller sees the
        // spelling on the host.
        const std::string hostName = host.path.substr(host.path.find_last_of('/') + 1);
        if (parsed.stream.empty()) {
            entries.push_back(FoundEntry(host.path, host.st, Utf8ToUtf16(hostName), host.isLink));
        } else {
            if (!host.streamExists) return FailHandle(kErrorFileNotFound);
            const std::string streamName = host.streamPath.substr(host.streamPath.find_last_of('/') + 1);
            // A stream is reported as "name:stream" with the attributes and times of its file.
            // Only the size is the stream's own, so the two halves are overwritten below.
            FindDataW data = FoundEntry(host.path, host.st, Utf8ToUtf16(hostName + ":" + streamName), false);
            const uint64_t size = static_cast<uint64_t>(host.streamSt.st_size);
            data.fileSizeHigh = static_cast<uint32_t>(size >> 32);
            data.fileSizeLow = static_cast<uint32_t>(size);
            entries.push_back(data);
        }
    }
    // A folder that could be read but held no match ends here, so front() below has an entry to
    // return.
    if (entries.empty()) return FailHandle(kErrorFileNotFound);
    try {
        auto search = std::make_shared<SearchObject>();
        *first = entries.front();
        search->entries = std::move(entries);
        // Entry 0 has already gone to the caller.
        search->next = 1;
        const Handle handle = AddObject(std::move(search));
        // A null handle from AddObject falls out of the block and shares the memory error with the
        // caught exception.
        if (handle != nullptr) return handle;
    } catch (const std::bad_alloc&) {
    }
    return FailHandle(kErrorNotEnoughMemory);
}

// The shared pointer keeps the snapshot alive for this call even if another thread closes the
// search meanwhile. The lock makes reading and advancing one step, so two threads on one handle
// get different entries.
bool FindNext(Handle search, FindDataW* data) {
    const std::shared_ptr<SearchObject> object = FindObjectAs<SearchObject>(search);
    if (!object) return Fail(kErrorInvalidHandle);
    if (data == nullptr) return Fail(kErrorInvalidParameter);
    std::lock_guard lock(object->mutex);
    if (object->next >= object->entries.size()) return Fail(kErrorNoMoreFiles);
    *data = object->entries[object->next++];
    return true;
}

// For a path with a stream, both the file and the stream must exist, but the attributes returned
// are those of the file.
uint32_t AttributesAt(std::u16string_view path) {
    const HostPath host = ResolvePath(path);
    uint32_t error = host.error;
    if (error == 0 && (!host.exists || (!host.win.stream.empty() && !host.streamExists)))
        error = kErrorFileNotFound;
    if (error != 0) {
        SetLastError(error);
        return kInvalidFileAttributes;
    }
    // A stream path reaches through a link to the target, so the link mark is given only when the
    // path names the link itself.
    return EntryAttributes(host.path, host.st, host.isLink && host.win.stream.empty());
}

bool SetAttributesAt(std::u16string_view path, uint32_t attributes) {
    // Held from resolving the path to storing the attributes, so other calls here that take the
    // same lock cannot move or delete the entry in between.
    auto lock = LockNamespace();
    const HostPath host = ResolvePath(path);
    uint32_t error = host.error;
    if (error == 0 && (!host.exists || (!host.win.stream.empty() && !host.streamExists)))
        error = kErrorFileNotFound;
    if (error == 0) {
        // Normal alone, like no bit, clears them all; the folder bit and unknown bits are ignored.
        error = StoreAttributes(host.path, host.st, attributes & kSettableAttributes);
    }
    return error == 0 || Fail(error);
}

// True for exactly the current folder, not for one above it: the number of names must agree, and
// {"Work", "Sub"} equals {"work", "sub"}.
bool IsCurrentFolder(const WinPath& path) {
    const WinPath current = CurrentFolder();
    if (current.letter != path.letter || current.names.size() != path.names.size()) return false;
    for (size_t i = 0; i < path.names.size(); ++i) {
        if (!EqualNoCase(current.names[i], path.names[i])) return false;
    }
    return true;
}

bool CreateFolder(std::u16string_view path) {
    auto lock = LockNamespace();
    const HostPath host = ResolvePath(path);
    if (host.error != 0) return Fail(host.error);
    if (!host.win.stream.empty()) return Fail(kErrorInvalidName);
    if (host.isRoot) return Fail(kErrorAccessDenied);
    if (host.exists) return Fail(kErrorAlreadyExists);
    if (mkdir(host.path.c_str(), 0777) != 0) return Fail(ErrorFromErrno(errno));
    struct stat st;
    // Recording the creation time is an extra: if the status cannot be read, the folder exists all
    // the same and the call succeeds.
    if (stat(host.path.c_str(), &st) == 0) StoreCreationTime(host.path, st, Now());
    return true;
}

// Refuses in a fixed order, which decides the error when several reasons apply: a stream path, a
// missing entry, a root, then something that is no folder. Links part from real folders before the
// read-only test, so a link to a read-only folder can still go.
bool RemoveFolder(std::u16string_view path) {
    auto lock = LockNamespace();
    const HostPath host = ResolvePath(path);
    if (host.error != 0) return Fail(host.error);
    if (!host.win.stream.empty()) return Fail(kErrorInvalidName);
    if (!host.exists) return Fail(kErrorFileNotFound);
    if (host.isRoot) return Fail(kErrorAccessDenied);
    if (!host.IsDirectory()) return Fail(kErrorDirectory);
    if (host.isLink) {
        // The link goes, never the folder it points to nor what that holds.
        if (IsCurrentFolder(host.win)) return Fail(kErrorSharingViolation);
        return unlink(host.path.c_str()) == 0 || Fail(ErrorFromErrno(errno));
    }
    if (IsReadOnly(host.st)) return Fail(kErrorAccessDenied);
    if (IsCurrentFolder(host.win)) return Fail(kErrorSharingViolation);
    // rmdir itself refuses a folder that still has entries, so no listing is needed beforehand.
    // Hosts may report that as EEXIST, which elsewhere means a name is taken, hence the
    // translation here.
    if (rmdir(host.path.c_str()) != 0)
        return Fail(errno == EEXIST ? kErrorDirNotEmpty : ErrorFromErrno(errno));
    // Streams go only after the folder has gone, so a refused removal loses nothing. The status
    // read earlier still identifies them.
    RemoveStreamFolder(host.st);
    return true;
}

// Tells apart four things a path may name: a dangling link, a stream, a link and a file. Just the
// last, when its final name goes, takes its streams with it.
bool DeleteEntry(std::u16string_view path) {
    auto lock = LockNamespace();
    const HostPath host = ResolvePath(path);
    if (host.error != 0) return Fail(host.error);
    // A link whose target is gone can still be removed (and only that way: nothing else sees it).
    if (host.isDanglingLink && host.win.stream.empty())
        return unlink(host.path.c_str()) == 0 || Fail(ErrorFromErrno(errno));
    if (!host.exists) return Fail(kErrorFileNotFound);
    // Opens are looked up by device and inode, not by path, so an open made through another hard
    // link of the same file is found as well.
    const uint64_t device = static_cast<uint64_t>(host.st.st_dev);
    const uint64_t inode = static_cast<uint64_t>(host.st.st_ino);
    if (!host.win.stream.empty()) {
        if (!host.streamExists) return Fail(kErrorFileNotFound);
        if (IsReadOnly(host.st)) return Fail(kErrorAccessDenied);
        // OpenFile records stream names in upper case, so the lookup must use the same form;
        // otherwise a stream opened as "Data" would not be found as "DATA".
        const std::u16string stream = UpperCase(host.win.stream);
        if (OpenWithoutDeleteSharingLocked(device, inode, &stream)) return Fail(kErrorSharingViolation);
        return unlink(host.streamPath.c_str()) == 0 || Fail(ErrorFromErrno(errno));
    }
    if (host.IsDirectory()) return Fail(kErrorAccessDenied);
    if (host.isLink) {
        // The link goes; its target, open or not, keeps its data and streams.
        return unlink(host.path.c_str()) == 0 || Fail(ErrorFromErrno(errno));
    }
    if (IsReadOnly(host.st)) return Fail(kErrorAccessDenied);
    if (OpenWithoutDeleteSharingLocked(device, inode, nullptr)) return Fail(kErrorSharingViolation);
    if (unlink(host.path.c_str()) != 0) return Fail(ErrorFromErrno(errno));
    // The link count was read before the unlink: 1 means this was the last name. With 2, another
    // hard link still names the file and its streams must stay.
    if (host.st.st_nlink <= 1) RemoveStreamFolder(host.st);
    return true;
}

// Whether a replacing move may take the place of the existing target: 0, or the error that
// refuses it. A link is itself what gets replaced: its target stays as it is.
uint32_t CheckReplaceable(const HostPath& from, const HostPath& to) {
    // The order matters: a link passes before the read-only and open tests, since the status in to
    // belongs to its target, which the move does not touch.
    if (to.IsDirectory() || from.IsDirectory()) return kErrorAccessDenied;
    if (to.isLink) return 0;
    if (IsReadOnly(to.st)) return kErrorAccessDenied;
    if (OpenAtAllLocked(static_cast<uint64_t>(to.st.st_dev), static_cast<uint64_t>(to.st.st_ino)))
        return kErrorAccessDenied;
    return 0;
}

// Resolves both names under one lock, refuses what the rules forbid, then leaves the move to a
// single host rename. Checks made before the rename can be overtaken by other processes, so its
// flags and errors repeat the important ones.
bool MoveEntry(std::u16string_view fromPath, std::u16string_view toPath, uint32_t flags) {
    if ((flags & ~kMoveFileReplaceExisting) != 0) return Fail(kErrorInvalidParameter);
    const bool replace = (flags & kMoveFileReplaceExisting) != 0;
    auto lock = LockNamespace();
    const HostPath from = ResolvePath(fromPath);
    if (from.error != 0) return Fail(from.error);
    if (!from.exists) return Fail(kErrorFileNotFound);
    const HostPath to = ResolvePath(toPath);
    // A malformed target is reported first, then a different drive, and only then trouble in
    // finding the target. A move to another drive thus gives kErrorNotSameDevice even when the
    // target's folder is missing.
    if (to.win.error != 0) return Fail(to.win.error);
    if (from.win.letter != to.win.letter) return Fail(kErrorNotSameDevice);
    if (to.error != 0) return Fail(to.error);
    if (!from.win.stream.empty() || !to.win.stream.empty()) return Fail(kErrorInvalidParameter);
    if (from.isRoot || to.isRoot) return Fail(kErrorAccessDenied);
    // Both names can lead to one entry, as when "a.txt" becomes "A.TXT". That is a change of
    // spelling, so it needs no replace flag and must skip the tests for a replaced target.
    const bool sameEntry = to.exists && to.st.st_dev == from.st.st_dev && to.st.st_ino == from.st.st_ino;
    const bool replacing = replace && to.exists && !sameEntry;
    if (to.exists && !sameEntry && !replace) return Fail(kErrorAlreadyExists);
    if (replacing) {
        if (const uint32_t error = CheckReplaceable(from, to); error != 0) return Fail(error);
    }
    if (OpenWithoutDeleteSharingLocked(static_cast<uint64_t>(from.st.st_dev),
                                       static_cast<uint64_t>(from.st.st_ino), nullptr)) {
        return Fail(kErrorSharingViolation);
    }
    // A replaced entry is renamed over under the name it has, so that no second entry differing
    // only in case appears beside it.
    const std::string target = replacing ? to.path : JoinHost(to.folder, to.givenName);
    // Source and target are the same host path, so there is nothing left to rename and the move
    // counts as done.
    if (target == from.path) return true;
    // Without replacing, a name that appeared meanwhile is not overwritten, nor by a folder (the
    // host would rename a folder over an empty one); a file renamed over a folder that appeared
    // meanwhile is refused by the host.
    const unsigned renameFlags = sameEntry || (replace && !from.IsDirectory()) ? 0 : RENAME_NOREPLACE;
    if (renameat2(AT_FDCWD, from.path.c_str(), AT_FDCWD, target.c_str(), renameFlags) != 0) {
        // With replacing asked for, a target in the way means access was denied; without it, the
        // name is already taken.
        switch (errno) {
        case EEXIST:
        case ENOTEMPTY:
            return Fail(replace ? kErrorAccessDenied : kErrorAlreadyExists);
        case EISDIR:
        case ENOTDIR:
            return Fail(replace ? kErrorAccessDenied : ErrorFromErrno(errno));
        // The host answers this, for one, when a folder would be moved into a folder below itself.
        case EINVAL:
            return Fail(kErrorInvalidParameter);
        default:
            return Fail(ErrorFromErrno(errno));
        }
    }
    // The replaced file lost the name in to. Its streams go only if that was its last name, and
    // not for a replaced link, whose target lives on.
    if (replacing && !to.isLink && to.st.st_nlink <= 1) RemoveStreamFolder(to.st);
    MovedHostEntry(from.path, target);
    return true;
}

// Opens the host file for an open of the stand-in; -1 with errno on failure. Reads never
// touch the last-access time where the host allows it.
int OpenHost(const std::string& path, int flags, mode_t mode = 0) {
    // Linux refuses O_NOATIME with EPERM to a process that does not own the file, so the open is
    // tried again without it. If EPERM had another cause, the second try reports it. O_CLOEXEC
    // keeps the descriptor out of programs started later.
    int fd = open(path.c_str(), flags | O_CLOEXEC | O_NOATIME, mode);
    if (fd < 0 && errno == EPERM) fd = open(path.c_str(), flags | O_CLOEXEC, mode);
    return fd;
}

// Taking the drive's settings serves here as the test that the drive exists; the values are not
// used further.
Handle OpenVolume(const WinPath& path, uint32_t access) {
    DriveConfig config;
    if (!SnapshotDrive(path.letter, &config)) return FailHandle(kErrorFileNotFound);
    try {
        const Handle handle = AddObject(std::make_shared<VolumeObject>(path.letter, access));
        if (handle != nullptr) return handle;
    } catch (const std::bad_alloc&) {
    }
    return FailHandle(kErrorNotEnoughMemory);
}

// Checks the arguments, resolves the path, opens or creates the host file and wraps it in a
// FileObject behind a handle. The path may name a file's main data or one of its streams; target
// and exists stand for whichever is meant, while host.st describes the file itself.
Handle OpenFile(std::u16string_view path, uint32_t access, uint32_t share, uint32_t disposition,
                uint32_t flags) {
    const WinPath parsed = ParseWinPath(path);
    if (parsed.device) return OpenVolume(parsed, access);
    if (disposition < kCreateNew || disposition > kTruncateExisting)
        return FailHandle(kErrorInvalidParameter);
    const bool writes = (access & kGenericWrite) != 0;
    const bool truncates = disposition == kCreateAlways || disposition == kTruncateExisting;
    // Truncating an existing file needs write access, whereas kCreateAlways may empty a file for a
    // caller that asked to read only.
    if (disposition == kTruncateExisting && !writes) return FailHandle(kErrorInvalidParameter);

    // Held until the open is registered, so the sharing check, the host open and the registration
    // form one step. Without that, two conflicting opens could both pass the check.
    auto lock = LockNamespace();
    const HostPath host = ResolveHostPath(parsed);
    if (host.error != 0) return FailHandle(host.error);
    // A folder cannot be opened itself, but a stream on it can, unless the folder is a root.
    if (host.isRoot || (host.IsDirectory() && parsed.stream.empty())) return FailHandle(kErrorAccessDenied);
    // Emptying counts as writing: kCreateAlways on a read-only file is refused even with read
    // access alone.
    if (host.exists && IsReadOnly(host.st) && (writes || truncates)) return FailHandle(kErrorAccessDenied);

    const bool isStream = !parsed.stream.empty();
    const bool exists = isStream ? host.streamExists : host.exists;
    const std::string& target = isStream ? host.streamPath : host.path;
    FileObject::Settings settings;
    settings.letter = parsed.letter;
    settings.access = access & (kGenericRead | kGenericWrite);
    settings.share = share;
    settings.overlapped = (flags & kFileFlagOverlapped) != 0;
    settings.hostPath = target;
    settings.baseHostPath = host.path;
    settings.driveFolder = host.drive->hostFolder;
    settings.capacity = host.drive->capacityBytes;
    // Truncating needs a writable descriptor, as the effect of O_TRUNC with O_RDONLY is
    // unspecified. The access the caller asked for stays in settings.access.
    const int accessFlags = (writes || truncates) ? O_RDWR : O_RDONLY;
    const int syncFlags = (flags & kFileFlagWriteThrough) != 0 ? O_DSYNC : 0;
    if (exists) {
        if (disposition == kCreateNew) return FailHandle(kErrorFileExists);
        const struct stat& st = host.st;
        settings.identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                             UpperCase(parsed.stream)};
        // This must come before the host open, since O_TRUNC would empty the file before a sharing
        // conflict could refuse the call.
        if (const uint32_t error = CheckOpenLocked(parsed.letter, settings.identity, access, share);
            error != 0) {
            return FailHandle(error);
        }
        settings.fd = OpenHost(target, accessFlags | syncFlags | (truncates ? O_TRUNC : 0));
        if (settings.fd < 0) return FailHandle(ErrorFromErrno(errno));
    } else {
        if (disposition == kOpenExisting || disposition == kTruncateExisting)
            return FailHandle(kErrorFileNotFound);
        if (isStream) {
            if (const uint32_t error = MakeStreamFolder(host.path, host.st); error != 0)
                return FailHandle(error);
            // A new stream belongs to a file whose device and inode are known, so it can be
            // checked like an existing one. A new file has no inode yet, which leaves only the
            // drive's lock to ask about.
            settings.identity = {static_cast<uint64_t>(host.st.st_dev), static_cast<uint64_t>(host.st.st_ino),
                                 UpperCase(parsed.stream)};
            if (const uint32_t error = CheckOpenLocked(parsed.letter, settings.identity, access, share);
                error != 0) {
                return FailHandle(error);
            }
        } else if (DriveLockedLocked(parsed.letter)) {
            return FailHandle(kErrorAccessDenied);
        }
        // O_EXCL makes the open fail if another process created the name since it was resolved, so
        // that file is not taken for a new one.
        settings.fd = OpenHost(target, O_RDWR | O_CREAT | O_EXCL | syncFlags, 0666);
        if (settings.fd < 0) return FailHandle(ErrorFromErrno(errno));
        struct stat st;
        if (fstat(settings.fd, &st) == 0 && !isStream) {
            // The identity of a new file can be read only now that it exists. For streams it was
            // set above from the file they belong to, so this block passes them by.
            settings.identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), u""};
            StoreCreationTime(target, st, Now());
            const uint32_t attributes = flags & kSettableAttributes;
            if (attributes != 0) StoreAttributes(target, st, attributes);
        }
    }
    try {
        auto file = std::make_shared<FileObject>(settings);
        // If building the object throws, settings still holds the descriptor and the handler below
        // closes it. From here on the handler must leave it alone, or it would be closed twice.
        settings.fd = -1; // the object owns it now
        RegisterOpenLocked(file.get());
        lock.unlock();
        const Handle handle = AddObject(file);
        if (handle == nullptr) {
            // No handle will ever close this object, so the close that would follow from one is
            // done here.
            file->OnClose();
            return FailHandle(kErrorNotEnoughMemory);
        }
        // The last error is set on success too: with kCreateAlways or kOpenAlways it is how the
        // caller learns whether the file was there before.
        SetLastError(exists && (disposition == kCreateAlways || disposition == kOpenAlways)
                         ? kErrorAlreadyExists
                         : kErrorSuccess);
        return handle;
    } catch (const std::bad_alloc&) {
        if (settings.fd >= 0) close(settings.fd);
        return FailHandle(kErrorNotEnoughMemory);
    }
}

// A wide argument as a view (empty for null), without a copy.
std::u16string_view Wide(const char16_t* text) {
    // The view borrows the caller's text, so the text must stay unchanged for the length of the
    // call.
    return text == nullptr ? std::u16string_view() : std::u16string_view(text);
}

} // namespace
} // namespace detail

using namespace detail;

// The A forms convert to wide text and share one implementation with the W forms. The converted
// temporary lives until the full call expression ends, long enough for a view of it.
uint32_t GetFileAttributesA(const char* path) {
    return AttributesAt(AnsiToWide(path));
}
uint32_t GetFileAttributesW(const char16_t* path) {
    return AttributesAt(Wide(path));
}
bool SetFileAttributesA(const char* path, uint32_t attributes) {
    return SetAttributesAt(AnsiToWide(path), attributes);
}
bool SetFileAttributesW(const char16_t* path, uint32_t attributes) {
    return SetAttributesAt(Wide(path), attributes);
}

Handle FindFirstFileA(const char* pattern, FindDataA* data) {
    // Tested before the search starts, so a null argument leaves no open search behind.
    if (data == nullptr) return FailHandle(kErrorInvalidParameter);
    FindDataW wide;
    const Handle search = FindFirst(AnsiToWide(pattern), &wide);
    // When the first match has no narrow name, the search moves on to the first that has one. The
    // handle returned then continues after that entry.
    if (search == kInvalidHandleValue || ToAnsi(wide, *data, "FindFirstFileA")) return search;
    while (FindNext(search, &wide))
        if (ToAnsi(wide, *data, "FindFirstFileA")) return search;
    // Every match had a name the code page lacks: as if nothing matched.
    FindClose(search);
    return FailHandle(kErrorFileNotFound);
}

Handle FindFirstFileW(const char16_t* pattern, FindDataW* data) {
    return FindFirst(Wide(pattern), data);
}

bool FindNextFileA(Handle search, FindDataA* data) {
    if (data == nullptr) return Fail(kErrorInvalidParameter);
    FindDataW wide;
    while (FindNext(search, &wide))
        if (ToAnsi(wide, *data, "FindNextFileA")) return true;
    return false;
}

bool FindNextFileW(Handle search, FindDataW* data) {
    return FindNext(search, data);
}

bool FindClose(Handle search) {
    // The type test admits only searches, so the handle of an open file is reported as
    // kErrorInvalidHandle.
    if (TakeObjectIf(search, [](const KernelObject& object) {
            return dynamic_cast<const SearchObject*>(&object) != nullptr;
        }) == nullptr) {
        return Fail(kErrorInvalidHandle);
    }
    return true;
}

bool CreateDirectoryA(const char* path, const void*) {
    return CreateFolder(AnsiToWide(path));
}
bool CreateDirectoryW(const char16_t* path, const void*) {
    return CreateFolder(Wide(path));
}
bool RemoveDirectoryA(const char* path) {
    return RemoveFolder(AnsiToWide(path));
}
bool RemoveDirectoryW(const char16_t* path) {
    return RemoveFolder(Wide(path));
}
bool DeleteFileA(const char* path) {
    return DeleteEntry(AnsiToWide(path));
}
bool DeleteFileW(const char16_t* path) {
    return DeleteEntry(Wide(path));
}
bool MoveFileExA(const char* from, const char* to, uint32_t flags) {
    return MoveEntry(AnsiToWide(from), AnsiToWide(to), flags);
}
bool MoveFileExW(const char16_t* from, const char16_t* to, uint32_t flags) {
    return MoveEntry(Wide(from), Wide(to), flags);
}

// stamp must not be null, as it is cleared before anything is tested. After a false result it
// holds no values of an earlier call.
bool GetFolderStamp(const char* path, FolderStamp* stamp) {
    *stamp = FolderStamp{};
    if (path == nullptr) return false;
    const HostPath host = ResolvePath(AnsiToWide(path));
    if (host.error != 0 || !host.exists || !host.win.stream.empty() || !host.IsDirectory()) return false;
    // Taken after the status, as a search that follows the stamp reads the folder after it.
    struct timespec now = {};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    stamp->device = static_cast<uint64_t>(host.st.st_dev);
    stamp->inode = static_cast<uint64_t>(host.st.st_ino);
    stamp->modifiedSeconds = host.st.st_mtim.tv_sec;
    stamp->modifiedNanoseconds = host.st.st_mtim.tv_nsec;
    stamp->changedSeconds = host.st.st_ctim.tv_sec;
    stamp->changedNanoseconds = host.st.st_ctim.tv_nsec;
    stamp->settled = FolderTimesSettled(host.path, host.st, now);
    return true;
}

bool IsDanglingLink(const char* path) {
    if (path == nullptr) return false;
    const HostPath host = ResolvePath(AnsiToWide(path));
    // A path with a stream names something behind the link, not the link itself, so it does not
    // count.
    return host.error == 0 && host.isDanglingLink && host.win.stream.empty();
}

// The source is opened first, so a missing source neither creates nor empties the target. The
// target is opened without sharing while the copy runs.
bool CopyFileA(const char* from, const char* to, bool failIfExists) {
    Handle source = CreateFileA(from, kGenericRead, kFileShareRead, nullptr, kOpenExisting, 0, nullptr);
    if (source == kInvalidHandleValue) return false;
    Handle target =
        CreateFileA(to, kGenericWrite, 0, nullptr, failIfExists ? kCreateNew : kCreateAlways, 0, nullptr);
    if (target == kInvalidHandleValue) {
        CloseHandle(source);
        return false;
    }
    // The kernel's copy first; where it cannot copy between the two files the bytes come through
    // a buffer here.
    SetLastError(0);
    uint32_t high = 0;
    // A low half of 0xFFFFFFFF can be a real size or a failure, and the last error tells which. It
    // had to be cleared first, because opening an existing target with kCreateAlways leaves
    // kErrorAlreadyExists behind.
    const uint32_t low = GetFileSize(source, &high);
    if (GetLastError() == 0) {
        const uint64_t size = (static_cast<uint64_t>(high) << 32) | low;
        const bool kernel = CopyFileRange(source, 0, target, 0, size, nullptr);
        const uint32_t error = kernel ? 0 : GetLastError();
        // Only kErrorNotSupported leads on to the buffer; other failures end the copy. The error
        // was saved because closing the handles may change it.
        if (kernel || error != kErrorNotSupported) {
            CloseHandle(target);
            CloseHandle(source);
            if (!kernel) SetLastError(error);
            return kernel;
        }
        // Whatever part arrived is written again from the start.
    }
    std::vector<char> block(1 << 16);
    bool copied = true;
    for (;;) {
        uint32_t read = 0, written = 0;
        if (!ReadFile(source, block.data(), uint32_t(block.size()), &read, nullptr)) {
            copied = false;
            break;
        }
        // A read that succeeds with no bytes marks the end of the file.
        if (read == 0) break;
        if (!WriteFile(target, block.data(), read, &written, nullptr) || written != read) {
            copied = false;
            break;
        }
    }
    CloseHandle(target);
    CloseHandle(source);
    return copied;
}

Handle CreateFileA(const char* path, uint32_t access, uint32_t share, const void*,
                   uint32_t creationDisposition, uint32_t flagsAndAttributes, Handle) {
    return OpenFile(AnsiToWide(path), access, share, creationDisposition, flagsAndAttributes);
}

Handle CreateFileW(const char16_t* path, uint32_t access, uint32_t share, const void*,
                   uint32_t creationDisposition, uint32_t flagsAndAttributes, Handle) {
    return OpenFile(Wide(path), access, share, creationDisposition, flagsAndAttributes);
}

namespace {
// Starting from the process id lets processes running side by side begin at different numbers and
// so collide less often.
std::atomic<uint32_t> g_tempNameCounter{uint32_t(getpid())};

// The name for a number; false when it does not fit in 260 bytes.
bool TempFileName(const std::string& folder, const char* prefix, uint32_t number, char* buffer) {
    // At most three bytes of the prefix are used. Folder "C:\T", prefix "abcd" and number 0x1A2B
    // give "C:\T\abc1A2B.TMP".
    std::string name = folder;
    if (!name.empty() && name.back() != '\\' && name.back() != '/') name += '\\';
    name.append(prefix, strnlen(prefix, 3));
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", unsigned(number & 0xFFFF));
    name += hex;
    name += ".TMP";
    // The longest name allowed is 259 bytes, which leaves room for the terminator in the caller's
    // 260.
    if (name.size() >= 260) return false;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return true;
}
} // namespace

// Works in two ways: a number other than 0 just yields the name for its low 16 bits and creates no
// file. With 0, numbers are drawn until a file could be created under one, and that empty file
// stays, reserving the name.
uint32_t GetTempFileNameA(const char* folder, const char* prefix, uint32_t unique, char* buffer) {
    if (folder == nullptr || prefix == nullptr || buffer == nullptr) {
        detail::Fail(kErrorInvalidParameter);
        return 0;
    }
    if (unique != 0) {
        const uint32_t number = unique & 0xFFFF;
        if (!TempFileName(folder, prefix, number, buffer)) {
            detail::Fail(kErrorFilenameExcedRange);
            return 0;
        }
        return number;
    }
    for (uint32_t tries = 0; tries < 0xFFFF; ++tries) {
        // The remainder plus one skips 0, which callers read as failure: 65,534 gives 65,535 and
        // 65,535 gives 1. The atomic step gives each thread its own counter value.
        const uint32_t number = g_tempNameCounter.fetch_add(1) % 0xFFFF + 1; // 1..0xFFFF
        if (!TempFileName(folder, prefix, number, buffer)) {
            detail::Fail(kErrorFilenameExcedRange);
            return 0;
        }
        // kCreateNew tests and takes the name in one step, so two callers cannot both get it, as
        // they could by looking first and creating afterwards.
        const Handle file =
            CreateFileA(buffer, kGenericWrite, 0, nullptr, kCreateNew, kFileAttributeNormal, nullptr);
        if (file != kInvalidHandleValue) {
            CloseHandle(file);
            return number;
        }
        // Only a taken name is worth another number. Other errors, such as a missing folder, would
        // come back each time, so the call ends and leaves the error from CreateFileA in place.
        if (GetLastError() != kErrorFileExists && GetLastError() != kErrorAlreadyExists) return 0;
    }
    detail::Fail(kErrorFileExists);
    return 0;
}

} // namespace win32
