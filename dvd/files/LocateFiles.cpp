// The search for referenced files that moved, with its disc prompt, locate dialog and search-folder list.
#include "dvd/files/LocateFiles.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dvd/files/FileChoosers.h"
#include "dvd/files/FileError.h"
#include "dvd/files/FileFlavors.h"
#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/PathText.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/FsHandle.h"
#include "dvd/files/api/fsapi/QseHandles.h"
#include "dvd/operations/io/SimpleAlert.h"
#include "dvd/tree/diagnostics/ErrorText.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

constexpr uint32_t kDomainFiles = 0x4D466572; // 'MFer'
constexpr uint32_t kLookupFlags = 1;
constexpr int32_t kMaxLocateName = 256;

// Codes of the high-level message texts of the prompts, with the engine's default texts.
constexpr int32_t kMsgLocateFile = -708;
constexpr int32_t kMsgLocateFolder = -709;
constexpr int32_t kMsgInsertDisc = -710;
constexpr int32_t kMsgIntoDrive = -711;

// The search-folder list; see LocateFiles.h.
std::vector<FileSpec>& SearchFolders() {
    static std::vector<FileSpec> folders;
    return folders;
}

// Runs a query on specs; an error of the file layer (domain 'MFer': odd paths such as a UNC text
// below a drive, entries that cannot be read) counts as "nothing there" so that the search goes
// on with its next step. Other errors (memory, programming) pass through.
template <class Query> bool Quietly(Query&& query) {
    try {
        return query();
    } catch (const KV_X& error) {
        if (error.GetDomain() != kDomainFiles) throw;
        return false;
    }
}

bool ExistsQuietly(const FileSpec& spec) {
    return Quietly([&] { return spec.IsSet() && spec.Exists(); });
}

// The file specification of a full path when it exists; otherwise unset.
FileSpec ExistingSpecOfPath(const std::string& path) {
    FileSpec spec;
    if (path.empty()) return spec;
    if (!Quietly([&] {
            spec = FileSpec(path);
            return spec.IsSet() && spec.Exists();
        })) {
        return FileSpec();
    }
    return spec;
}

// How a relative text is tried below one folder.
struct ChildSearch {
    FileSpec found;
    bool shortened = false; // found by a form shorter than the text given
};

// `text`, then the text without its first component, and so on, as children of `folder`: the
// first child that is set and exists. With `skipBareNames` a form without a backslash is not
// tried.
ChildSearch FindBelow(const FileSpec& folder, const std::string& text, bool skipBareNames) {
    ChildSearch result;
    bool first = true;
    for (std::string t = text; !t.empty(); t = GetPathWithoutDrive(t), first = false) {
        if (skipBareNames && t.find(PathSeparator()) == std::string::npos) continue;
        FileSpec child;
        if (Quietly([&] {
                child = folder.GetChild(t);
                return child.IsSet() && child.Exists();
            })) {
            result.found = child;
            result.shortened = !first;
            return result;
        }
    }
    return result;
}

bool IsVolumeRootQuietly(const FileSpec& folder) {
    return Quietly([&] { return folder.IsVolumeRoot(); });
}

// The parent of a folder, unset when there is none or it cannot be read.
FileSpec ParentQuietly(const FileSpec& folder) {
    FileSpec parent;
    if (!Quietly([&] {
            parent = folder.GetParent();
            return parent.IsSet();
        })) {
        return FileSpec();
    }
    return parent;
}

// Lookup through the local server; `out` receives the entry on success.
int32_t LookUp(const std::string& path, FileSpec& out) {
    QSE_SERVER server(0);
    FsHandle entry;
    const int32_t rc = server.lookup(path.c_str(), entry, kLookupFlags);
    if (rc == kFsNoError) out = FileSpec(entry);
    return rc;
}

// Puts the chooser's prompt back when the dialog ends, however it ends.
class PromptRestorer {
public:
    PromptRestorer(FileChooser& chooser, const std::string& prompt) : chooser_(chooser), prompt_(prompt) {}
    PromptRestorer(const PromptRestorer&) = delete;
    PromptRestorer& operator=(const PromptRestorer&) = delete;
    ~PromptRestorer() { chooser_.SetTitle(prompt_); }

private:
    FileChooser& chooser_;
    std::string prompt_;
};

} // namespace

void AddSearchFolder(const FileSpec& spec) {
    SearchFolders().push_back(spec);
}

void ClearSearchFolders() {
    SearchFolders().clear();
}

void ShutdownFileSystem() {
    ReleaseAppSpec();
    ClearSearchFolders();
    delete SetLocateChooser(nullptr);
    (void)QSE_SERVER(0).releaseVolumes();
}

// ---- The reference as the locate dialog's filter.

bool FileRef::Accept(const FileSpec& entry) {
    if (Quietly([&] { return entry.IsFolder(); })) return true;
    std::string name;
    if (!Quietly([&] {
            name = entry.GetName();
            return true;
        })) {
        return false;
    }
    return name == GetFileName();
}

bool FileRef::IsActive() {
    return true;
}

// ---- The search.

FileSpec FileRef::Locate(const std::string& relative, int32_t flags, FileChooser* chooser) {
    const bool isRelative = IsRelativePath(relative);
    FileSpec found = isRelative ? ResolveRelative(relative, flags) : ResolveAbsolute(relative, flags);
    if (found.IsSet()) return found;

    // Whatever is found from here on differs from the stored record.
    SetModified(true);
    if (!isRelative) {
        if (EnsureVolumePresent(relative, flags & ~kResolveInteractive) != 0) {
            return AskUser(relative, flags, chooser);
        }
    } else {
        const std::string full = GetFullPath();
        if (!full.empty()) {
            found = ResolveAbsolute(full, flags);
            if (found.IsSet()) return found;
        }
    }
    found = ResolveAliasRecord(flags);
    if (found.IsSet()) return found;
    found = SearchUpwards(relative);
    if (found.IsSet()) return found;
    found = SearchKnownFolders(relative, flags);
    if (found.IsSet()) return found;
    return AskUser(relative, flags, chooser);
}

FileSpec FileRef::ResolveRelative(const std::string& relative, int32_t flags) {
    FileSpec base = GetBaseFolder();
    if (!base.IsSet()) return FileSpec();
    std::string basePath;
    if (!Quietly([&] {
            basePath = base.GetPath();
            return true;
        })) {
        return FileSpec();
    }

    FileSpec found = ExistingSpecOfPath(FoldParentSteps(JoinPath(basePath, relative)));
    if (found.IsSet()) {
        SetResolved(true);
        return found;
    }

    if (!ExistsQuietly(base)) {
        (void)EnsureVolumePresent(basePath, flags);
        FileSpec fresh;
        Quietly([&] {
            fresh = FileSpec(basePath);
            return true;
        });
        SetBaseFolder(fresh);
        base = GetBaseFolder();
        if (!ExistsQuietly(base)) return FileSpec();
    }

    const ChildSearch child = FindBelow(base, relative, false);
    if (!child.found.IsSet()) return FileSpec();
    if (child.shortened) SetModified(true);
    SetResolved(true);
    return child.found;
}

FileSpec FileRef::ResolveAbsolute(const std::string& path, int32_t flags) {
    if (path.empty()) return FileSpec();
    FileSpec found;
    if (LookUp(path, found) != kFsNoError) {
        (void)EnsureVolumePresent(path, flags);
        if (LookUp(path, found) != kFsNoError) return FileSpec();
    }
    SetResolved(true);
    return found;
}

FileSpec FileRef::ResolveAliasRecord(int32_t flags) {
    if ((flags & kResolveAlias) == 0) return FileSpec();
    const std::string record = GetMacAlias();
    if (record.empty()) return FileSpec();
    QSE_SERVER server(0);
    FsHandle entry;
    // The server's interface has no way to hand back a rewritten record, so the stored one is
    // kept as it is.
    if (server.resolveAlias(entry, record.c_str(), 0) != kFsNoError) return FileSpec();
    FileSpec found(entry);
    if (!ExistsQuietly(found)) return FileSpec();
    SetResolved(true);
    return found;
}

FileSpec FileRef::SearchUpwards(const std::string& relative) {
    FileSpec folder = GetBaseFolder();
    if (relative.empty() || !ExistsQuietly(folder)) return FileSpec();
    while (!IsVolumeRootQuietly(folder)) {
        folder = ParentQuietly(folder);
        if (!folder.IsSet()) break;
        const ChildSearch child = FindBelow(folder, relative, false);
        if (child.found.IsSet()) {
            SetResolved(true);
            return child.found;
        }
    }
    return FileSpec();
}

FileSpec FileRef::SearchKnownFolders(const std::string& relative, int32_t flags) {
    const bool skipBareNames = (flags & kResolveKnownFolders) != 0;
    // A copy: the list may grow while a dialog runs elsewhere in the same thread's call chain.
    const std::vector<FileSpec> folders = SearchFolders();
    for (const FileSpec& spec : folders) {
        FileSpec folder = Quietly([&] { return spec.IsFolder(); }) ? spec : ParentQuietly(spec);
        while (folder.IsSet() && !IsVolumeRootQuietly(folder)) {
            const ChildSearch child = FindBelow(folder, relative, skipBareNames);
            if (child.found.IsSet()) {
                SetResolved(true);
                return child.found;
            }
            folder = ParentQuietly(folder);
        }
    }
    return FileSpec();
}

FileSpec FileRef::AskUser(const std::string& relative, int32_t flags, FileChooser* chooser) {
    if ((flags & kResolveInteractive) == 0) return FileSpec();
    const std::string name = GetFileNameTruncated(relative, kMaxLocateName);
    const FileFlavor flavor(name, 0, "");
    const bool wantsFolder = EndsWithBackslash(relative);

    std::unique_ptr<FileChooser> own;
    if (chooser == nullptr) {
        CErrorMessageFinder finder;
        const std::string title = wantsFolder ? finder.GetHighLevelMessage(kMsgLocateFolder, "Locate Folder:")
                                              : finder.GetHighLevelMessage(kMsgLocateFile, "Locate File:");
        own = std::make_unique<FileChooser>(title + " %", nullptr);
        chooser = own.get();
    }

    FileSpec chosen;
    bool confirmed = false;
    {
        const std::string prompt = chooser->GetTitle();
        const size_t percent = prompt.rfind('%');
        std::optional<PromptRestorer> restorer;
        if (percent != std::string::npos) {
            restorer.emplace(*chooser, prompt);
            if ((flags & kResolveKnownFolders) != 0) {
                chooser->SetTitle(GetAncestorName(relative, -1) + PathSeparator() + name);
            } else {
                chooser->SetTitle(prompt.substr(0, percent) + name);
            }
        }
        // The chooser's dialogs take no filter; this reference is the filter they would apply.
        confirmed =
            wantsFolder ? chooser->ChooseFolder(chosen) : chooser->OpenFileOfFlavor(flavor, chosen, 0);
    }
    if (!confirmed || !ExistsQuietly(chosen)) return FileSpec();
    AddSearchFolder(chosen);
    SetResolved(true);
    return chosen;
}

int32_t FileRef::EnsureVolumePresent(const std::string& path, int32_t flags) {
    if ((flags & kResolveCheckDisc) == 0) return kFsNoError;
    const std::string drive = GetRootNameOfPath(path);
    FileSpec root;
    int32_t rc = LookUp(drive, root);
    for (;;) {
        switch (rc) {
        case kFsNoError:
        case kFsFileNotFound:
        case kFsVolumeNotFound:
            return rc;
        case kFsNoDiskInDrive:
            break;
        default:
            ThrowFileErrorForPath(rc, GetStoredPath());
        }
        if ((flags & kResolveInteractive) == 0) return rc;
        CErrorMessageFinder finder;
        const std::string text =
            finder.GetHighLevelMessage(kMsgInsertDisc, "Please insert the disc containing") + " " + path +
            " " + finder.GetHighLevelMessage(kMsgIntoDrive, "into drive") + " " + drive;
        TesmarSimpleAlert alert;
        if (!alert.ConfirmText(text, kAlertKindAlert)) return rc;
        rc = LookUp(drive, root);
    }
}
