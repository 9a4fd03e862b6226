// Builds the directory tree of a disc image from the folders an image script names, on disk or as
// ready-made entry trees, counting files, folders and bytes and resolving aliases afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class FileSpec;
class TesmarStatus;

namespace Image {
class DirEntry;
class ImageFolders;
} // namespace Image

// One scanner serves one image preparation on the build's thread. Every entry it makes is appended
// to the folder entry it belongs to, in the order the disk or the template lists them. Deep folder
// trees are walked with explicit lists, never by recursion, so a tree of any depth that a disk or
// a script holds cannot exhaust the stack.
//
// Errors: a name already present in the same folder (exact) throws FileError 'MFer' -27310
// "Duplicate File found" naming the file; a name that differs only in letter case asks the user
// (OK keeps both, Cancel throws KV_X 'DVer' -19012 "User cancel", nobody answering -27321 with the
// question; TesmarSimpleAlert::ConfirmTextOrRaise); the status object's cancel
// check runs before every disk entry. A folder listing that fails throws the file error of the
// listing: no part of a folder is left out silently. Names and paths are kept whole.
class TreeScanner {
public:
    // Copies the root editor (must be bound, else KV_X 'KVer' 1). The status object (not owned;
    // may be null, then nothing is reported) gets the byte total. resolveAliases non-zero: an alias
    // whose target lies outside the scanned folders is replaced by its target; zero: it is dropped.
    TreeScanner(const Image::DirEntry& root, TesmarStatus* status, int32_t resolveAliases);
    TreeScanner(const TreeScanner&) = delete;
    TreeScanner& operator=(const TreeScanner&) = delete;
    virtual ~TreeScanner();

    // Appends the template folder's entries to the destination folder: an entry with a "pathname"
    // is filled from that file or folder (a folder is merged further when "expanded", else scanned
    // on disk); any other entry is copied from the template, its path being basePath joined with
    // its name.
    virtual void MergeEntries(Image::DirEntry& destination, const Image::DirEntry& templ,
                              const std::string& basePath);
    // Appends one entry per file and folder of the disk folder, the whole tree below it.
    virtual void ScanDiskFolder(Image::DirEntry& destination, const FileSpec& folder);
    // Fills a generated entry from a template entry (a file "IsStream", its size from its sectors).
    virtual void CopyEntry(Image::DirEntry& entry, const Image::DirEntry& templ, const std::string& path);
    // Fills the entry from the file or folder; templ (may be null or unbound) gives name and
    // hidden flag. A file's sizes are counted.
    virtual void FillEntryFromFile(Image::DirEntry& entry, const FileSpec& file,
                                   const Image::DirEntry* templ);
    // Takes the entry's counts back (a folder; a file with its sizes).
    virtual void UncountEntry(const Image::DirEntry& entry);
    // Resolves every alias below the folder: one inside the scanned folders records its target's
    // path in the image ("AliasPathName"), one outside is replaced or removed. An alias that cannot
    // be resolved prints "Unable to resolve alias <path>" and throws FileError 'MFer' -27311.
    virtual void ResolveAliasesIn(Image::DirEntry& folder);
    virtual void ResolveAllAliases();
    // True when the file or one of the folders above it is a visited folder (exact path).
    virtual bool IsInsideVisitedFolders(const FileSpec& file);
    virtual void ClearVisitedFolders();
    virtual void AddVisitedFolder(const FileSpec& folder);

    // The imager's entry: every used source folder in order (ScanFolder for one without entries,
    // ScanTemplate otherwise); then the status total := the byte total. The files are read under a
    // lookup snapshot (FsLookupSnapshot): each file is looked at once for all its entry's fields.
    void ScanSources(Image::ImageFolders& folders);
    // One disk folder as a source; the first fills the root entry itself ("purported root directory
    // isn't a directory", KV_X 'DVer' -27302, when it is a file). Nothing for an unset FileSpec.
    void ScanFolder(const FileSpec& folder);
    // One template tree as a source (nothing when unbound).
    void ScanTemplate(const Image::DirEntry& templ);

    uint64_t GetTotalBytes() const noexcept { return totalBytes_; }
    int32_t GetFileCount() const noexcept { return fileCount_; }
    int32_t GetFolderCount() const noexcept { return folderCount_; }

private:
    // The names of one destination folder, exactly and folded to ASCII lower case (the first name of
    // each folded form), so that a folder of n files is checked in n look-ups of a set rather than n
    // walks of the folder.
    struct FolderNames;
    static void AddFolderName(FolderNames& names, const std::string& name);
    // The names of the entries `folder` holds already join `names`.
    static void AddNamesOf(FolderNames& names, Image::DirEntry& folder);
    // The duplicate and case checks of a new name against the destination folder's names; a
    // duplicate names the disk file when `file` is given, else the template entry's path in the
    // image. The name then joins the folder's names.
    void CheckNewName(FolderNames& names, const std::string& name, const FileSpec* file,
                      const Image::DirEntry* templ);
    // Asks whether two names that differ only in case may both stay; a refusal throws "User cancel".
    void ConfirmCaseClash(const std::string& name, const std::string& existingName);
    // A file entry's sizes join the total; every 100th file refreshes the status total.
    void CountFile(uint64_t bytes);
    void ReportTotal();

    std::unique_ptr<Image::DirEntry> root_;
    int32_t resolveAliases_;
    uint64_t totalBytes_ = 0;
    int32_t fileCount_ = 0;
    int32_t folderCount_ = 0;
    int32_t dumpCounter_ = 0;
    std::vector<FileSpec> visitedFolders_;
    // Paths of the disk files filled into the tree that are not aliases (known while each was
    // filled, from its own listing entry), so that the alias pass looks up only the others.
    std::unordered_set<std::string> plainFiles_;
    TesmarStatus* status_;
};
