// The tree scanner: disk folders and template trees into the image's directory tree, then aliases.
#include "dvd/image/TreeScanner.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dvd/files/FileError.h"
#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/PathText.h"
#include "dvd/files/api/fsapi/FsHandle.h"
#include "dvd/image/DirEntryInfo.h"
#include "dvd/image/targets/TargetMessages.h"
#include "dvd/operations/io/SimpleAlert.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/platform/io/Status.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageSchemas.h"
#include "dvd/session/streams/EngineTime.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/ImageBuilderMessages.h"
#include "dvd/vocabulary/ImagerProgressMessages.h"

namespace {

// Files between two refreshes of the status total.
constexpr int32_t kScanTotalInterval = 100;
// Volume feature bits of the file-system layer.
constexpr uint32_t kScanFinderInfo = 0x80;
// Resource fork sizes are asked for where the volume has this bit; elsewhere the resource size
// counts as 0.
constexpr uint32_t kScanResourceForks = 0x100;
// Tested before IsAlias, both while an entry is filled and in the alias pass, so files on a volume
// without aliases count as plain.
constexpr uint32_t kScanAliases = 0x20000;
// Attribute bit of a hidden file.
constexpr uint32_t kScanHiddenAttribute = 0x01;

constexpr int32_t kScanRootNotFolder = -27302;
constexpr int32_t kScanDuplicate = -27310;
constexpr int32_t kScanUnresolvedAlias = -27311;
constexpr int32_t kScanCaseClash = -27321;
constexpr int32_t kScanContinue = -27322;
constexpr int32_t kScanUserCancel = -19012;
// Found in the imager progress table, not through ScanMessage, which searches the image builder
// table.
constexpr int32_t kScanResolvingAliases = -1055;

const TesmarMessage& ScanMessage(int32_t code) {
    return targetmessages::Find(ImageBuilderMessages::kImageBuilderMessages, code);
}

// The date-time text of engine seconds.
std::string ScanDateText(uint32_t seconds) {
    char text[kDateTimeTextBytes] = {};
    // File dates arrive as int32_t and are stored as uint32_t; this cast turns them back, so a
    // date before the epoch keeps its sign.
    FormatDateTimeText(static_cast<int32_t>(seconds), text);
    return std::string(text);
}

// The file's name, wide name or full path; a failing read becomes a file error naming the file (the
// layer's getters throw without a path).
template <class Read> auto ReadOfFile(const FileSpec& file, Read read) -> decltype(read()) {
    try {
        return read();
    } catch (const FileError&) {
        throw;
    } catch (const KV_X& error) {
        // This call must not return, since the function has no value to give after the handler.
        ThrowFileError(error.GetError(), file);
    }
}

std::string ScanNameOf(const FileSpec& file) {
    return ReadOfFile(file, [&] { return file.GetName(); });
}

std::string ScanPathOf(const FileSpec& file) {
    return ReadOfFile(file, [&] { return file.GetPath(); });
}

// Every file of a disk folder in one listing (one search kept across the entries, so the folder is
// read once); a failing read throws its file error.
std::vector<FileSpec> ListDiskFolder(const FileSpec& folder) {
    std::vector<FileSpec> all;
    int32_t cursor = 0;
    // The largest count with a cursor of 0 asks for the whole listing in one call.
    int32_t count = INT32_MAX;
    folder.GetEntries(all, cursor, count);
    return all;
}

// A link to a folder is not part of the tree: following it could enter the tree again (a link to
// the folder itself or to an ancestor) and scan for ever, or bring in a tree from elsewhere.
bool IsLinkToFolder(const FileSpec& file) {
    return ReadOfFile(file, [&] { return file.IsLink() && file.IsFolder(); });
}

} // namespace

TreeScanner::TreeScanner(const Image::DirEntry& root, TesmarStatus* status, int32_t resolveAliases)
    : resolveAliases_(resolveAliases), status_(status) {
    if (!root.IsValid()) ThrowKVErr(kErrOutOfMemory);
    // The scanner relies on copies of a DirEntry addressing the same entry of the tree: what is
    // written through this copy, or through those held by the walks below, lands in the caller's
    // tree.
    root_ = std::make_unique<Image::DirEntry>(root);
}

TreeScanner::~TreeScanner() {
    // A virtual call inside a destructor runs this class's version, even when a derived class
    // overrides it.
    ClearVisitedFolders();
}

void TreeScanner::ReportTotal() {
    if (status_ != nullptr) status_->SetTotal(static_cast<int64_t>(totalBytes_));
}

// Adds one file to the counts and refreshes the status total at multiples of the interval. With
// 250 files the total is shown at 100 and 200; the last 50 appear through the ReportTotal calls
// that end a source and the scan. UncountEntry can lower the count, so the same multiple may be
// reached twice, which just repeats a refresh.
void TreeScanner::CountFile(uint64_t bytes) {
    ++fileCount_;
    totalBytes_ += bytes;
    if (fileCount_ % kScanTotalInterval == 0) ReportTotal();
    std::this_thread::yield();
}

struct TreeScanner::FolderNames {
    std::set<std::string> exact;
    std::map<std::string, std::string> folded;
};

void TreeScanner::AddFolderName(FolderNames& names, const std::string& name) {
    names.exact.insert(name);
    // emplace leaves an existing key alone, so the first spelling stays. After "Readme.txt" and
    // "README.TXT", `exact` holds both and `folded` maps "readme.txt" to "Readme.txt".
    names.folded.emplace(ToLower(name), name);
}

// Takes the names in without checking them: these entries were accepted when their own source was
// scanned. New names are then compared with them, so two sources that bring the same name into one
// folder are caught.
void TreeScanner::AddNamesOf(FolderNames& names, Image::DirEntry& folder) {
    for (const Image::DirEntry& existing : folder.GetEntries()) {
        std::string name;
        existing.GetName(&name);
        AddFolderName(names, name);
    }
}

void TreeScanner::CheckNewName(FolderNames& names, const std::string& name, const FileSpec* file,
                               const Image::DirEntry* templ) {
    // The exact test comes first because an identical name also matches in its folded form, and
    // would otherwise be put to the user as a mere case difference. Both callers check before they
    // append, so a refusal leaves no half-filled entry in the tree.
    if (names.exact.count(name) != 0) {
        if (file != nullptr) ThrowFileErrorMessage(ScanMessage(kScanDuplicate), *file);
        std::string imagePath;
        if (templ != nullptr) templ->GetPath(imagePath);
        ThrowFileErrorMessageForPath(ScanMessage(kScanDuplicate), imagePath);
    }
    // The name found here is the first one with this folded form. A third spelling therefore asks
    // again, and the question shows the first spelling, not the second.
    if (const auto found = names.folded.find(ToLower(name)); found != names.folded.end())
        ConfirmCaseClash(name, found->second);
    AddFolderName(names, name);
}

void TreeScanner::ConfirmCaseClash(const std::string& name, const std::string& existingName) {
    // The question has four lines: the clash message, the new name, the name already present, and
    // the text asking whether to continue.
    const std::string question = std::string(ScanMessage(kScanCaseClash).GetDefaultText()) + "\n" + name +
                                 "\n" + existingName + "\n" + ScanMessage(kScanContinue).GetDefaultText();
    TesmarSimpleAlert alert;
    if (!alert.ConfirmTextOrRaise(question, kAlertKindAlert, ScanMessage(kScanCaseClash))) {
        ThrowTesmarMessage(ScanMessage(kScanUserCancel));
    }
}

// All sources are merged into the one root folder, in script order. The first that counts a folder
// also fills the root entry itself; later ones just add children.
void TreeScanner::ScanSources(Image::ImageFolders& folders) {
    // The scan changes no file: each file's one lookup answers every question asked of it below.
    const FsLookupSnapshot snapshot;
    for (Image::FileDescriptor descriptor : folders) {
        if (descriptor.IsUnused() || descriptor.GetIgnoreThisEntry()) continue;
        if (descriptor.IsEmptyFolder()) {
            // Stays unset when the descriptor has no reference, and ScanFolder returns at once for
            // an unset folder.
            FileSpec folder;
            FileRef reference;
            // A folder without a reference (a project still to be formatted) names nothing.
            if (!descriptor.GetFileRef(reference).IsEmpty()) descriptor.GetFileSpec(folder, FileSpec());
            ScanFolder(folder);
        } else {
            Image::DirEntry templ;
            descriptor.GetDirEntry(templ);
            ScanTemplate(templ);
        }
    }
    // The debug dump of the root (root name + ".avt") writes nothing in this system.
    ReportTotal();
}

void TreeScanner::ScanFolder(const FileSpec& folder) {
    if (!folder.IsSet()) return;
    // A folder count of 0 means that no source has filled the root yet. Filling it from a folder
    // raises the count to 1, so later sources skip this block and the root keeps the first
    // source's name and dates.
    if (folderCount_ == 0) {
        FillEntryFromFile(*root_, folder, nullptr);
        if (!root_->GetIsDirectory()) ThrowTesmarMessage(ScanMessage(kScanRootNotFolder));
    }
    // Must precede the alias pass, which uses the visited folders to tell targets inside the scan
    // from those outside.
    AddVisitedFolder(folder);
    ScanDiskFolder(*root_, folder);
    std::string saved;
    if (status_ != nullptr) {
        saved = status_->GetMessageText();
        status_->SetMessage(
            targetmessages::Find(ImagerProgressMessages::kImagerProgressMessages, kScanResolvingAliases));
    }
    std::this_thread::yield();
    // Runs after the whole folder is in the tree, because an alias may point to a file listed
    // later than itself. The pass starts at the root, so it also covers entries of earlier
    // sources.
    ResolveAllAliases();
    if (status_ != nullptr) status_->SetMessageText(saved);
    std::this_thread::yield();
    ReportTotal();
}

void TreeScanner::ScanTemplate(const Image::DirEntry& templ) {
    if (!templ.IsValid()) return;
    std::string name;
    templ.GetName(&name);
    if (folderCount_ == 0) {
        // The root's dates must be set before CopyEntry runs: it uses them for entries whose
        // template has a date of 0, and takes the recording date of every copied entry from the
        // root's creation date.
        if (root_->GetCreationDate() == 0) root_->SetCreationDate(static_cast<uint32_t>(EngineTime::Now()));
        if (root_->GetModifiedDate() == 0) root_->SetModifiedDate(root_->GetCreationDate());
        CopyEntry(*root_, templ, name);
        if (!root_->GetIsDirectory()) ThrowTesmarMessage(ScanMessage(kScanRootNotFolder));
    }
    MergeEntries(*root_, templ, name);
    ReportTotal();
}

// Walks the folder depth first with its own stack. A subfolder's frame is finished before its
// parent's next file is taken, yet children are appended to their own folder, so the order of each
// listing is kept.
void TreeScanner::ScanDiskFolder(Image::DirEntry& destination, const FileSpec& folder) {
    // One frame per open folder: its entry, its listing and the next index.
    struct Frame {
        Image::DirEntry entry;
        std::vector<FileSpec> files;
        size_t next = 0;
        FolderNames names;
    };
    std::vector<Frame> open;
    open.push_back({destination, ListDiskFolder(folder), 0, {}});
    // The destination may hold entries of an earlier source already.
    AddNamesOf(open.back().names, destination);
    while (!open.empty()) {
        Frame& top = open.back();
        if (top.next >= top.files.size()) {
            open.pop_back();
            continue;
        }
        // The index moves on before the file is handled, so the skip of a link below cannot meet
        // the same file again.
        const FileSpec file = top.files[top.next++];
        if (status_ != nullptr) status_->CheckCancel();
        if (IsLinkToFolder(file)) {
            DebugPrintf("Passing over the link to a folder %s\n", ScanPathOf(file).c_str());
            // Passed over before the name check, so a skipped link does not reserve its name in
            // the folder.
            continue;
        }
        const std::string name = ScanNameOf(file);
        CheckNewName(top.names, name, &file, nullptr);
        Image::DirEntry added = top.entry.GetEntries().AppendNew();
        FillEntryFromFile(added, file, nullptr);
        if (added.GetIsDirectory()) {
            std::vector<FileSpec> files = ListDiskFolder(file);
            open.push_back({added, std::move(files), 0, {}}); // `top` is not used after this
        }
    }
}

// Walks the template and the destination side by side, one frame for each pair of folders. The
// base path travels with the frame and gives entries without a pathname their path.
void TreeScanner::MergeEntries(Image::DirEntry& destination, const Image::DirEntry& templ,
                               const std::string& basePath) {
    struct Frame {
        Image::DirEntry destination;
        Image::DirEntry templ;
        std::string basePath;
        uint32_t next = 0;
        FolderNames names; // of `destination`, which only this frame adds to
    };
    std::vector<Frame> open;
    open.push_back({destination, templ, basePath, 0, {}});
    // The destination may hold entries of an earlier source already.
    AddNamesOf(open.back().names, destination);
    while (!open.empty()) {
        Frame& top = open.back();
        Image::DirEntry templFolder = top.templ;
        Image::DirEntryArray entries = templFolder.GetEntries();
        if (top.next >= entries.GetChildCount()) {
            open.pop_back();
            continue;
        }
        const Image::DirEntry source = entries.GetAt(top.next++);
        // The folder and base path are copied out of the frame because a push_back on `open` may
        // move the frames and leave `top` dangling.
        Image::DirEntry folder = top.destination;
        const std::string base = top.basePath;
        std::string name;
        source.GetName(&name);
        CheckNewName(top.names, name, nullptr, &source);
        Image::DirEntry added = folder.GetEntries().AppendNew();
        const std::string pathname = source.GetPathname();
        if (!pathname.empty()) {
            const FileSpec file(pathname);
            FillEntryFromFile(added, file, &source);
            if (file.IsFolder()) {
                // An expanded folder takes its contents from the template's own entries; otherwise
                // they are read from disk. The children of an expanded folder get its pathname as
                // base path, so those without a pathname of their own are placed below it.
                if (source.GetExpanded()) {
                    open.push_back({added, source, pathname, 0, {}}); // `top` is not used after this
                } else {
                    ScanDiskFolder(added, file);
                }
            }
        } else {
            // At an empty base the name stands alone instead of being joined to nothing.
            const std::string path = base.empty() ? name : JoinPath(base, name);
            CopyEntry(added, source, path);
            if (added.GetIsDirectory()) open.push_back({added, source, path, 0, {}});
        }
    }
}

void TreeScanner::FillEntryFromFile(Image::DirEntry& entry, const FileSpec& file,
                                    const Image::DirEntry* templ) {
    std::string templName;
    if (templ != nullptr && templ->IsValid()) templ->GetName(&templName);
    // A template without a name counts as none: name and hidden flag then both come from the file.
    if (!templName.empty()) {
        entry.SetName(templName);
        const std::u16string wide = templ->GetNamew();
        entry.SetNamew(wide.empty() ? Image::AnsiToWide(templName) : wide);
        entry.SetHidden(templ->GetHidden());
    } else {
        const std::string narrow = ScanNameOf(file);
        const std::u16string wide = ReadOfFile(file, [&] { return file.GetNameW(); });
        // The image's files are opened again by their narrow path when it is written: a name the code
        // page cannot hold is refused here, with the real name.
        ReadOfFile(file, [&] { RefuseNameOutsideCodePage(file); });
        entry.SetName(narrow);
        entry.SetNamew(wide);
        entry.SetHidden((file.GetAttributes() & kScanHiddenAttribute) != 0);
    }
    const int32_t modified = file.GetModifiedDate();
    // The modified date also supplies the recording date text, whereas CopyEntry uses the root's
    // creation date for it.
    entry.SetModifiedDate(static_cast<uint32_t>(modified));
    entry.SetRecordingDate(ScanDateText(static_cast<uint32_t>(modified)));
    entry.SetCreationDate(static_cast<uint32_t>(file.GetCreationDate()));
    if (file.VolumeSupports(kScanFinderInfo)) {
        uint8_t finder[32] = {};
        file.GetFinderInfo(finder);
        Image::SetFinderInfoBytes(entry, finder);
    }
    const std::string path = ScanPathOf(file);
    entry.SetPathname(path);
    const bool folder = file.IsFolder();
    entry.SetIsDirectory(folder);
    // Folders are counted but get no sizes, so UncountEntry has just the folder count to take back
    // for them.
    if (folder) {
        ++folderCount_;
        return;
    }
    // Remembers files that need no alias lookup. An alias is left out but still counted with its
    // own sizes below; the alias pass takes these back if it replaces or drops the entry.
    if (!file.VolumeSupports(kScanAliases) || !file.IsAlias()) plainFiles_.insert(path);
    entry.SetIsStream(false);
    const uint64_t raw = file.GetSize();
    const uint64_t resource = file.VolumeSupports(kScanResourceForks) ? file.GetResourceSize() : 0;
    entry.SetRawSize(raw);
    entry.SetResourceSize(resource);
    // The sum must equal the raw and resource sizes stored in the entry, because UncountEntry
    // subtracts those stored values.
    CountFile(raw + resource);
}

void TreeScanner::CopyEntry(Image::DirEntry& entry, const Image::DirEntry& templ, const std::string& path) {
    std::string name;
    templ.GetName(&name);
    entry.SetName(name);
    entry.SetPathname(path);
    const std::u16string wide = templ.GetNamew();
    entry.SetNamew(wide.empty() ? Image::AnsiToWide(name) : wide);
    entry.SetRecordingDate(ScanDateText(root_->GetCreationDate()));
    const uint32_t created = templ.GetCreationDate();
    const uint32_t modified = templ.GetModifiedDate();
    entry.SetCreationDate(created != 0 ? created : root_->GetCreationDate());
    entry.SetModifiedDate(modified != 0 ? modified : root_->GetModifiedDate());
    entry.SetHidden(templ.GetHidden());
    const bool folder = templ.GetIsDirectory();
    entry.SetIsDirectory(folder);
    if (folder) {
        ++folderCount_;
        return;
    }
    entry.SetIsStream(true);
    entry.SetMpegMapPath(templ.GetMpegMapPath());
    entry.SetExistsOnTarget(templ.GetExistsOnTarget());
    entry.SetSkipExtent(templ.GetSkipExtent());
    entry.SetExtent(templ.GetExtent());
    Image::DirEntry source = templ;
    Stream::SessionFileEditor session;
    entry.SetSessionFile(source.GetSessionFile(session));
    // Sector headers add 6 bytes to each sector. 100 sectors of 2048 bytes give 204,800 bytes
    // without headers and 100 × 2054 = 205,400 with them. The 64-bit casts matter: 3,000,000
    // sectors of 2048 bytes exceed 32 bits.
    const uint64_t sectorBytes = uint64_t(templ.GetSectorSize()) + (templ.GetHasSectorHeaders() ? 6u : 0u);
    const uint64_t raw = uint64_t(templ.GetSectors()) * sectorBytes;
    entry.SetRawSize(raw);
    uint8_t finder[32] = {};
    const uint32_t type = templ.GetFileType();
    const uint32_t creator = templ.GetFileCreator();
    // Stores both codes with the high byte first, whatever the machine's byte order: type
    // 0x41424344 becomes 41 42 43 44 in bytes 0 to 3, and the creator fills bytes 4 to 7. The
    // other 24 bytes stay zero.
    for (int i = 0; i < 4; ++i) {
        finder[i] = static_cast<uint8_t>(type >> (24 - 8 * i));
        finder[4 + i] = static_cast<uint8_t>(creator >> (24 - 8 * i));
    }
    Image::SetFinderInfoBytes(entry, finder);
    entry.SetResourceSize(0);
    CountFile(raw);
}

// Call this while the entry still holds the sizes that were counted, so before it is refilled or
// erased. For a folder it takes back the folder alone, not what lies below it.
void TreeScanner::UncountEntry(const Image::DirEntry& entry) {
    if (entry.GetIsDirectory()) {
        --folderCount_;
        return;
    }
    --fileCount_;
    totalBytes_ -= entry.GetRawSize() + entry.GetResourceSize();
}

void TreeScanner::ResolveAllAliases() {
    // The debug dumps before and after the pass (root name + "_" + "%2d" + ".avt") write nothing
    // in this system; the counter still advances.
    ++dumpCounter_;
    ResolveAliasesIn(*root_);
    ++dumpCounter_;
}

// Walks the tree with a stack and handles aliases where they stand. The index advances once an
// entry is settled; after a replacement or a removal it stays, because a different entry is then
// at that position.
void TreeScanner::ResolveAliasesIn(Image::DirEntry& folder) {
    struct Frame {
        Image::DirEntry folder;
        uint32_t next = 0;
    };
    std::vector<Frame> open;
    open.push_back({folder, 0});
    std::this_thread::yield();
    while (!open.empty()) {
        Frame& top = open.back();
        Image::DirEntryArray entries = top.folder.GetEntries();
        if (top.next >= entries.GetChildCount()) {
            open.pop_back();
            continue;
        }
        const uint32_t index = top.next;
        Image::DirEntry entry = entries.GetAt(index);
        if (entry.GetIsDirectory()) {
            ++top.next;
            open.push_back({entry, 0}); // `top` is not used after this
            std::this_thread::yield();
            continue;
        }
        const std::string aliasPath = entry.GetPathname();
        // Saves a disk lookup for files already known to be plain. It also settles a replaced
        // alias on its second visit, since filling it from a plain target recorded the target's
        // path.
        if (plainFiles_.count(aliasPath) != 0) {
            ++top.next;
            continue;
        }
        const FileSpec alias(aliasPath);
        if (!alias.VolumeSupports(kScanAliases) || !alias.IsAlias()) {
            ++top.next;
            continue;
        }
        FileSpec target;
        try {
            target = alias.ResolveAlias();
        } catch (const KV_X&) {
            // A failed resolution becomes an unset target, so it is reported by the same check as
            // a target that no longer exists.
            target = FileSpec();
        }
        if (!target.IsSet() || !target.Exists()) {
            DebugPrintf("Unable to resolve alias %s\n", aliasPath.c_str());
            ThrowFileErrorMessage(ScanMessage(kScanUnresolvedAlias), alias);
        }
        if (IsInsideVisitedFolders(target)) {
            const std::string targetPath = ScanPathOf(target);
            // The target was scanned under its disk path, so its entry is found by that path, and
            // the alias records the entry's place in the image. The alias keeps its own entry and
            // sizes.
            Image::DirEntryInfo found = Image::FindByPathname(*root_, targetPath);
            if (!found.IsValid()) {
                DebugPrintf("Unable to resolve alias %s\n", targetPath.c_str());
                ThrowFileErrorMessageForPath(ScanMessage(kScanUnresolvedAlias), targetPath);
            }
            std::string imagePath;
            found.GetPath(imagePath);
            entry.SetAliasPathName(imagePath);
            ++top.next;
        } else if (resolveAliases_ != 0) {
            // Marks the target as visited, so a later alias to it takes the branch above. Of two
            // aliases to one outside file, the first becomes the file and the second records the
            // first's image path. This also stops an alias inside an outside folder from bringing
            // that folder in again.
            AddVisitedFolder(target);
            // The alias's sizes must be taken back first, because filling the entry overwrites
            // them and counts the target anew.
            UncountEntry(entry);
            FillEntryFromFile(entry, target, nullptr);
            if (entry.GetIsDirectory()) ScanDiskFolder(entry, target);
            // The same index again: a folder is then entered, so its own aliases are resolved.
        } else {
            UncountEntry(entry);
            // The following entry moves into this index, so advancing would skip it.
            entries.EraseChildAt(index);
        }
    }
}

// Climbs from the file through its parents and compares whole paths at each step. With /A visited,
// /A/B/c is tried as /A/B/c, /A/B and /A, and matches; /AB/c does not, although its text begins
// with /A.
bool TreeScanner::IsInsideVisitedFolders(const FileSpec& file) {
    FileSpec current = file;
    for (;;) {
        const std::string path = ScanPathOf(current);
        for (const FileSpec& visited : visitedFolders_) {
            if (ScanPathOf(visited) == path) return true;
        }
        if (current.IsFolder() && current.IsVolumeRoot()) return false;
        FileSpec parent = current.GetParent();
        // A second way out of the loop: a parent that is unset, or has the same path as the file
        // itself, means there is nothing further up.
        if (!parent.IsSet() || ScanPathOf(parent) == path) return false;
        current = parent;
    }
}

void TreeScanner::ClearVisitedFolders() {
    visitedFolders_.clear();
}

void TreeScanner::AddVisitedFolder(const FileSpec& folder) {
    // The list may also hold single files, since the alias pass adds outside targets of either
    // kind. A repeated folder does not change the answer of IsInsideVisitedFolders.
    visitedFolders_.push_back(folder);
}
