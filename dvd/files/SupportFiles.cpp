// Support files beside the host program, folder helpers, and temporary and unique file names.
#include "dvd/files/SupportFiles.h"

#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "dvd/files/FileError.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/PathText.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/platform/base/system/Clock.h"
#include "dvd/platform/base/system/Locks.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/win32/LastError.h"
#include "outside/win32/Process.h"
#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/Files.h"

namespace {

// Longest path the platform calls here answer, in characters.
constexpr uint32_t kMaxPath = 260;
// Names in a row that MakeUniqueFileSpec finds held by others before it gives up.
constexpr int kMaxTakenNames = 1000;

const char kSupportFolder[] = "Tesmar Solutions";

// The host program's full path; throws the system error in 'MFer' (with the layer's text when
// asked for).
std::string HostProgramPath(bool withText) {
    char buffer[kMaxPath + 1] = {};
    const uint32_t n = win32::GetModuleFileNameA(nullptr, buffer, kMaxPath + 1);
    if (n == 0 || n > kMaxPath) {
        // A cut path would name the wrong file: treat it as a failure too.
        const int32_t code =
            static_cast<int32_t>(n == 0 ? win32::GetLastError() : win32::kErrorInsufficientBuffer);
        if (withText) throw KV_X(kDomainFile, code, FsErrorName(code));
        throw KV_X(kDomainFile, code);
    }
    return std::string(buffer, n);
}

std::mutex g_appSpecMutex;
std::unique_ptr<FileSpec> g_appSpec; // guarded by g_appSpecMutex

int32_t g_uniqueNameLock = 0; // WinSpinLock word of MakeUniqueFileSpec

} // namespace

FileSpec ResolvedShortcut(const FileSpec& spec) {
    if (spec.IsSet() && spec.Exists() && spec.IsAlias()) return spec.ResolveAlias();
    return spec;
}

FileSpec FindSupportFile(const std::string& name) {
    const std::string folder = FileSpec(HostProgramPath(false)).GetParentPath();
    const FileSpec beside = ResolvedShortcut(FileSpec(JoinPath(folder, name)));
    if (beside.Exists()) return beside;
    return ResolvedShortcut(FileSpec(JoinPath(JoinPath(folder, kSupportFolder), name)));
}

namespace {

// The stamps of a folder and of its support folder, as far as they can tell a change.
struct FolderStamps {
    bool folderExists = false;
    bool supportExists = false;
    win32::FolderStamp folder;
    win32::FolderStamp support;

    explicit FolderStamps(const std::string& path) {
        folderExists = win32::GetFolderStamp(path.c_str(), &folder);
        if (folderExists)
            supportExists = win32::GetFolderStamp(JoinPath(path, kSupportFolder).c_str(), &support);
    }
    bool Settled() const { return folderExists && folder.settled && (!supportExists || support.settled); }
    bool operator==(const FolderStamps&) const = default;
};

// By folder, the keys whose last search found nothing, with the stamps taken before those searches.
// Few folders are ever asked about (the program's, as each caller names it); past kMostFolders the
// oldest is forgotten.
struct KnownMissing {
    struct Folder {
        std::string path;
        FolderStamps stamps;
        std::set<std::string> keys;
    };
    static constexpr size_t kMostFolders = 8;
    std::mutex mutex;
    std::vector<Folder> folders;

    Folder* Find(const std::string& path) {
        for (Folder& folder : folders)
            if (folder.path == path) return &folder;
        return nullptr;
    }
};

KnownMissing& Missing() {
    static KnownMissing missing;
    return missing;
}

} // namespace

bool SearchUnlessKnownMissing(const std::string& folder, const std::string& key,
                              const std::function<bool()>& search) {
    return SearchUnlessKnownMissing(
        folder, key, [&search] { return search() ? SearchAnswer::kFound : SearchAnswer::kMissing; });
}

bool SearchUnlessKnownMissing(const std::string& folder, const std::string& key,
                              const std::function<SearchAnswer()>& search) {
    const FolderStamps before(folder);
    KnownMissing& missing = Missing();
    if (before.Settled()) {
        std::lock_guard lock(missing.mutex);
        const KnownMissing::Folder* known = missing.Find(folder);
        if (known != nullptr && known->stamps == before && known->keys.count(key) != 0) return false;
    }
    const SearchAnswer answer = search();
    const bool found = answer == SearchAnswer::kFound;
    if (!before.Settled()) return found;
    std::lock_guard lock(missing.mutex);
    KnownMissing::Folder* known = missing.Find(folder);
    if (known == nullptr) {
        if (missing.folders.size() >= KnownMissing::kMostFolders)
            missing.folders.erase(missing.folders.begin());
        known = &missing.folders.emplace_back(KnownMissing::Folder{folder, before, {}});
    } else if (known->stamps != before) {
        known->stamps = before;
        known->keys.clear();
    }
    if (answer != SearchAnswer::kMissing) {
        known->keys.erase(key);
    } else {
        known->keys.insert(key);
    }
    return found;
}

bool SupportFileExists(const std::string& name) {
    try {
        const std::string folder = GetParentFolder(HostProgramPath(false));
        return SearchUnlessKnownMissing(folder, "support file " + name, [&] {
            const FileSpec spec = FindSupportFile(name);
            if (spec.IsSet() && spec.Exists()) return SearchAnswer::kFound;
            // A link whose target is missing looks like no entry, but its target may come elsewhere.
            const std::string beside = JoinPath(folder, name);
            const std::string inSupport = JoinPath(JoinPath(folder, kSupportFolder), name);
            return win32::IsDanglingLink(beside.c_str()) || win32::IsDanglingLink(inSupport.c_str())
                       ? SearchAnswer::kMissingForNow
                       : SearchAnswer::kMissing;
        });
    } catch (const KV_X&) {
        return false;
    }
}

FileSpec& GetAppSpec() {
    std::lock_guard lock(g_appSpecMutex);
    if (!g_appSpec) {
        const std::string path = HostProgramPath(true);
        try {
            g_appSpec = std::make_unique<FileSpec>(path);
        } catch (const std::bad_alloc&) {
            ThrowKVErr(kErrOutOfMemory);
        }
    }
    return *g_appSpec;
}

void ReleaseAppSpec() {
    std::lock_guard lock(g_appSpecMutex);
    g_appSpec.reset();
}

void GetAppRelativeSpec(const std::string& name, FileSpec& out) {
    out = FileSpec(JoinPath(GetAppSpec().GetParentPath(), name));
}

uint64_t GetVolumeSpaceOfPath(const std::string& path) {
    return FileSpec(path).GetVolumeFreeSpace();
}

FileSpec GetTempFolderSpec() {
    char buffer[kMaxPath + 1] = {};
    const uint32_t n = win32::GetTempPathA(kMaxPath + 1, buffer);
    if (n == 0 || n > kMaxPath) throw KV_X(kDomainFile, kFsFileNotFound);
    return FileSpec(std::string(buffer, n));
}

void CreateFolderIfMissing(const std::string& path) {
    FileSpec folder(path);
    if (folder.Exists()) return;
    try {
        folder.CreateFolder();
    } catch (const KV_X&) {
        // Another process (or thread) may have made it between the look and the make: a folder that
        // is there now is what was asked for; anything else keeps the error.
        if (!FileSpec(path).IsFolder()) throw;
    }
}

void CreateFolderTree(const std::string& path) {
    const std::string parent = GetParentFolder(path);
    if (parent.size() != 1 && parent != path) CreateFolderTree(parent);
    CreateFolderIfMissing(path);
}

void RemoveTreeOf(FileSpec& spec) {
    (void)spec.RemoveTree();
}

void RemoveFolderIfEmpty(const std::string& path) noexcept {
    try {
        FileSpec folder(path);
        if (!folder.Exists() || !folder.IsFolder()) return;
        std::vector<FileSpec> entries;
        int32_t cursor = 0;
        int32_t count = 1;
        folder.GetEntries(entries, cursor, count);
        if (count == 0) (void)folder.Remove();
    } catch (...) {
        // what cannot be looked at or removed stays
    }
}

void EmptyFolder(FileSpec& folder) {
    if (!folder.IsFolder() || folder.IsLink()) return;
    // Collect first: removing entries while the layer walks the folder would shift its indexes.
    std::vector<FileSpec> entries;
    {
        FolderIterator walk(folder);
        FileSpec entry;
        for (bool more = walk.First(entry); more; more = walk.Next(entry)) entries.push_back(entry);
    }
    for (FileSpec& entry : entries) (void)entry.RemoveTree();
}

void SetFileTypeCreator(const char* path, uint32_t type, uint32_t creator) {
    FileSpec file(path != nullptr ? path : "");
    if (file.VolumeSupports(0x80)) (void)file.SetTypeCreator(type, creator);
}

void SetFileTypeCreator(const std::string& path, uint32_t type, uint32_t creator) {
    SetFileTypeCreator(path.c_str(), type, creator);
}

void MakeUniqueFileSpec(const FileSpec& folder, FileSpec& out, const char* prefix, const char* extension) {
    WinSpinLock guard(&g_uniqueNameLock);
    std::string stem = EnsureTrailingBackslash(folder.GetPath());
    if (prefix != nullptr) stem += prefix;
    stem += "-" + std::to_string(static_cast<uint32_t>(GetMilliseconds()) / 100u);
    const auto nameOf = [extension](const std::string& base) {
        return extension != nullptr ? base + "." + extension : base;
    };
    for (int taken = 0;; ++taken) {
        FileSpec candidate(nameOf(stem));
        if (!candidate.Exists()) {
            try {
                // Exclusive creation: fails on anything already there, a dangling link included.
                candidate.CreateFile();
                out = candidate;
                return;
            } catch (const FileError& error) {
                if (error.GetError() != kFsNameExists || taken + 1 >= kMaxTakenNames) throw;
            }
        } else if (taken + 1 >= kMaxTakenNames) {
            ThrowFileError(kFsNameExists, candidate);
        }
        NextNumberedName(stem);
    }
}
