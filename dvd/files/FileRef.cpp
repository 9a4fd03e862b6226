// File references: schema classes of "FileReference", the FileRef editor and its resolution.
#include "dvd/files/FileRef.h"

#include <iterator>

#include "dvd/files/FileError.h"
#include "dvd/files/PathText.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/editors/FieldEditor.h"
#include "dvd/vocabulary/FileReferenceKeys.h"

namespace FRK = FileReference::FileReferenceKeys;
namespace AK = FileReference::aliasKeys;
namespace EK = FileReference::entryInformationKeys;

namespace {
constexpr int32_t kUnknownVersion = -19024;
// ExistsThrough tests this code together with kDomainMFer, since a code identifies an error only
// within its domain.
constexpr int32_t kNoDiskInDrive = -16073;
constexpr uint32_t kDomainMFer = 0x4D466572; // 'MFer'

// 0xB3 is 0x80 + 0x20 + 0x10 + 0x02 + 0x01: disc check, alias and interactive are on,
// known-folders (0x08) and no-throw (0x40) are off. The bits 0x20 and 0x02 have no named constant
// in FileRef.h.
int32_t gDefaultResolveFlags = 0xB3;
FileChooser* gLocateChooser = nullptr;
// Goes to true once and is not set back, so prototypes are registered a single time per process.
// There is no lock.
bool gPrototypesRegistering = false;

using StringField = StdFieldEditor<std::string>;
using UIntField = StdFieldEditor<uint32_t>;
} // namespace

int32_t SetDefaultResolveFlags(int32_t flags) {
    const int32_t previous = gDefaultResolveFlags;
    gDefaultResolveFlags = flags;
    return previous;
}
int32_t GetDefaultResolveFlags() {
    return gDefaultResolveFlags;
}
// Only swaps the pointer: the previous chooser is not deleted here, so a caller can put it back
// later or delete it.
FileChooser* SetLocateChooser(FileChooser* chooser) {
    FileChooser* previous = gLocateChooser;
    gLocateChooser = chooser;
    return previous;
}
FileChooser* GetLocateChooser() {
    return gLocateChooser;
}

// ---- Schema classes.

namespace FileReference {

// clang-format off
namespace {
// Lists just the two subtrees. Plain fields such as "Path" and "version" are reached by key
// through SetField and GetField. Being constinit, the tables are ready before any start-up code
// runs.
constinit const SchemaChild kReferenceChildren[] = {
    {&FRK::alias, SchemaChildKind::Tree, &aliasEditorBase::kSchema, nullptr},
    {&FRK::entryInformation, SchemaChildKind::Tree, &entryInformationEditorBase::kSchema, nullptr},
};
} // namespace
constinit const SchemaClass FileReferenceEditorBase::kSchema{"FileReference::FileReferenceEditorBase", &FRK::kGroup,
                                                             std::begin(kReferenceChildren), std::end(kReferenceChildren)};
constinit const SchemaClass aliasEditorBase::kSchema{"FileReference::aliasEditorBase", &AK::kGroup, nullptr, nullptr};
constinit const SchemaClass entryInformationEditorBase::kSchema{"FileReference::entryInformationEditorBase",
                                                                &EK::kGroup, nullptr, nullptr};
// clang-format on

void aliasEditorBase::SetAlias(const std::string& v) {
    SetField<StringField>(AK::alias, v);
}
void aliasEditorBase::SetOperatingSystem(uint32_t v) {
    SetField<UIntField>(AK::OperatingSystem, v);
}
void entryInformationEditorBase::SetFileName(const std::string& v) {
    SetField<StringField>(EK::FileName, v);
}
void entryInformationEditorBase::SetOperatingSystem(uint32_t v) {
    SetField<UIntField>(EK::OperatingSystem, v);
}
void entryInformationEditorBase::SetParentDirEntry(uint32_t v) {
    SetField<UIntField>(EK::ParentDirEntry, v);
}
void entryInformationEditorBase::SetVolumeName(const std::string& v) {
    SetField<StringField>(EK::VolumeName, v);
}

// The text as stored, normally in URL form; GetFullPath gives the decoded path.
std::string FileReferenceEditorBase::GetFullPathName() const {
    return GetField<StringField>(FRK::FullPathName);
}
void FileReferenceEditorBase::SetFullPathName(const std::string& v) {
    SetField<StringField>(FRK::FullPathName, v);
}
// Also the raw URL form. Code that needs a path for the file system takes GetRelativePath.
std::string FileReferenceEditorBase::GetPath() const {
    return GetField<StringField>(FRK::Path);
}
void FileReferenceEditorBase::SetPath(const std::string& v) {
    SetField<StringField>(FRK::Path, v);
}
uint32_t FileReferenceEditorBase::GetVersion() const {
    return GetField<UIntField>(FRK::version);
}
void FileReferenceEditorBase::SetVersion(uint32_t v) {
    SetField<UIntField>(FRK::version, v);
}
std::string FileReferenceEditorBase::GetMacAlias() const {
    return GetField<StringField>(FRK::MacAlias);
}
void FileReferenceEditorBase::SetMacAlias(const std::string& v) {
    SetField<StringField>(FRK::MacAlias, v);
}
// "MacPath" has no setter here: it is read for version 0 records and not written.
std::string FileReferenceEditorBase::GetMacPath() const {
    return GetField<StringField>(FRK::MacPath);
}
// Defined here because the header's inline child getters need the key, while the header does not
// include the key declarations.
const AVTreeKey& FileReferenceEditorBase::kAliasKey() {
    return FRK::alias;
}
const AVTreeKey& FileReferenceEditorBase::kEntryKey() {
    return FRK::entryInformation;
}

} // namespace FileReference

void FileRef::AliasEditor::Clear() {
    SetAlias("");
    SetOperatingSystem(0);
}

void FileRef::EntryInformationEditor::Clear() {
    SetFileName("");
    SetVolumeName("");
    SetOperatingSystem(0);
    SetParentDirEntry(0);
}

// ---- FileRef.

void FileRef::RegisterPrototypes() {
    // The default constructor calls this method too, so making the FileRef prototype below comes
    // back here. The flag, set first, ends that nested call at once; set after the registrations,
    // it would let the calls recurse without end.
    if (gPrototypesRegistering) return;
    gPrototypesRegistering = true; // before the FileRef below is made
    FileReference::aliasEditorBase::kSchema.SetPrototype(AliasEditor());
    FileReference::FileReferenceEditorBase::kSchema.SetPrototype(FileRef());
    FileReference::entryInformationEditorBase::kSchema.SetPrototype(EntryInformationEditor());
}

FileRef::FileRef() {
    RegisterPrototypes();
}

FileRef::FileRef(const FileRef& other) : FileReferenceEditorBase(other) {
    RegisterPrototypes();
}

// Hands the locator straight to the base class and so bypasses the locator constructor: the base
// folder and resolved flag already on the node survive.
FileRef::FileRef(const EditorBase& other) : FileReferenceEditorBase(other.GetLocator()) {
    RegisterPrototypes();
}

FileRef::FileRef(const EditorLocator& locator) : FileReferenceEditorBase(locator) {
    ResetCacheForNode();
    RegisterPrototypes();
}

FileRef::FileRef(AVTreeMultiNode* node) : FileRef(EditorLocator{node, nullptr, AVUndoAccessor(), nullptr}) {}

FileRef::FileRef(const EditorLocator& locator, const FileSpec& file, const FileSpec& baseFolder)
    : FileRef(locator) {
    // The order matters. Clear empties the paths and "MacAlias", so it has to precede the writes,
    // and the base folder must be in the cache before SetFileSpec, which makes "Path" relative to
    // it.
    Clear();
    SetBaseFolder(baseFolder);
    SetResolved(false);
    SetModified(true);
    SetFileSpec(file);
    SetMacAlias(file.GetAliasData());
}

FileRef::FileRef(AVTreeMultiNode* node, const FileSpec& file, const FileSpec& baseFolder)
    : FileRef(EditorLocator{node, nullptr, AVUndoAccessor(), nullptr}, file, baseFolder) {}

FileRef::FileRef(AVTreeMultiNode* node, const std::string& path, const FileSpec& baseFolder) : FileRef(node) {
    Clear();
    SetBaseFolder(baseFolder);
    SetResolved(false);
    SetModified(true);
    // The text is stored as given, without a file lookup. "MacAlias" therefore stays empty until a
    // successful Resolve fills it, which the modified flag ensures.
    SetPathText(path);
}

FileRef::~FileRef() = default;

EditorBase* FileRef::Clone() const {
    return new FileRef(*this);
}

const char* FileRef::GetClassName() const {
    return "FileReference::FileReferenceEditorBase";
}

void FileRef::ResetCacheForNode() {
    // An editor without a valid node has no cache to reset. The modified flag is left as it was.
    if (!IsValid()) return;
    SetBaseFolder(FileSpec());
    SetResolved(false);
}

FileRefCache& FileRef::GetCache() {
    AVUndo::ClientCache* cache = EditorBase::GetCache();
    if (cache == nullptr) {
        // The nothrow form turns a failed allocation into the KV_X below instead of
        // std::bad_alloc.
        FileRefCache* made = new (std::nothrow) FileRefCache();
        if (made == nullptr) ThrowKVErr(1);
        SetCache(made);
        return *made;
    }
    // The node holds a client cache of the general type, so its class is checked before use; a
    // static cast would misread a foreign object.
    auto* own = dynamic_cast<FileRefCache*>(cache);
    if (own == nullptr) ThrowKVErr(1);
    return *own;
}

bool FileRef::IsResolved() {
    return GetCache().resolved;
}
void FileRef::SetResolved(bool on) {
    GetCache().resolved = on;
}
bool FileRef::IsModified() {
    return GetCache().modified;
}
void FileRef::SetModified(bool on) {
    GetCache().modified = on;
}
void FileRef::SetResolvedFile(const FileSpec& spec) {
    GetCache().resolvedFile = spec;
}
FileSpec FileRef::GetResolvedFile() {
    return GetCache().resolvedFile;
}

bool FileRef::IsEmpty() const {
    // Must come before GetVersion, which reads from the node.
    if (!IsValid()) return true;
    switch (GetVersion()) {
    case 0:
        return GetStoredPath().empty();
    case 1:
        return GetFullPath().empty();
    case 2:
        return GetRelativePath().empty();
    default:
        ThrowDVDErr(kUnknownVersion);
    }
}

std::string FileRef::GetFileName() const {
    return GetFileNameTruncated(GetStoredPath(), 256);
}

std::string FileRef::GetStoredPath() const {
    switch (GetVersion()) {
    case 0: {
        std::string path = GetMacPath();
        // Example: "Disk:Clips:a.mpg" becomes "Disk\Clips\a.mpg". Only the returned copy changes,
        // not the record.
        for (char& c : path) {
            if (c == ':') c = '\\';
        }
        return path;
    }
    case 1:
        return GetFullPathName();
    case 2:
        return GetRelativePath();
    default:
        ThrowDVDErr(kUnknownVersion);
    }
}

namespace {
// A spec that is set and names an existing file (not a folder); lookup errors count as no.
bool IsExistingFile(const FileSpec& spec) {
    try {
        // IsFile comes last because it throws when the entry cannot be queried, as with a missing
        // file.
        return spec.IsSet() && spec.Exists() && spec.IsFile();
    } catch (const KV_X&) {
        return false;
    }
}
// Unlike IsExistingFile, this lets lookup errors pass to the caller.
bool IsSetAndExists(const FileSpec& spec) {
    return spec.IsSet() && spec.Exists();
}
} // namespace

void FileRef::SetBaseFolder(const FileSpec& folder) {
    FileSpec chosen = IsExistingFile(folder) ? folder.GetParent() : folder;
    FileRefCache& cache = GetCache();
    // Specs compare by path, so two unset ones would count as equal. The IsSet tests make an unset
    // folder on either side count as a change, which clears the resolved flag. The stored "Path"
    // is not rewritten and is from then on read against the new folder.
    if (!cache.baseFolder.IsSet() || !chosen.IsSet() || cache.baseFolder != chosen) {
        cache.baseFolder = chosen;
        cache.resolved = false;
    }
}

FileSpec FileRef::GetBaseFolder() {
    return GetCache().baseFolder;
}

void FileRef::SetFromPath(const std::string& path, const FileSpec& base) {
    Clear();
    // An unset or missing base is ignored and the earlier base folder stays, since Clear does not
    // touch the cache. The constructors differ: they apply the folder they are given in any case.
    if (IsSetAndExists(base)) SetBaseFolder(base);
    SetPathText(path);
    // Needed even after SetBaseFolder, which leaves the flag alone when the folder is unchanged;
    // Resolve would otherwise return the previous file.
    SetResolved(false);
    SetModified(true);
}

void FileRef::SetFromSpec(const FileSpec& file, const FileSpec& base) {
    Clear();
    if (IsSetAndExists(base)) SetBaseFolder(base);
    SetFileSpec(file);
    SetResolved(false);
    // Makes the next successful Resolve write the record again, including "MacAlias", which is not
    // set here.
    SetModified(true);
}

std::string FileRef::GetNodeName() const {
    return GetName();
}

FileSpec& FileRef::Resolve(FileSpec& out, int32_t flags, FileChooser* chooser) {
    CheckValid();
    const std::string relative = GetRelativePath();
    FileRefCache& cache = GetCache();
    if (cache.resolved && IsSetAndExists(cache.resolvedFile)) {
        out = cache.resolvedFile;
        return out;
    }
    // Cleared before the search because the flag is how Locate reports success; a stale true would
    // pass for a hit.
    cache.resolved = false;
    cache.resolvedFile = FileSpec();
    if (!IsEmpty()) {
        if (GetVersion() != 2) ThrowDVDErr(kUnknownVersion);
        FileSpec found = Locate(relative, flags, chooser);
        GetCache().resolvedFile = found;
        if (IsResolved()) {
            // Example: the record says D:\Old\clip.mpg and the search finds E:\New\clip.mpg, so
            // the record is rewritten below. A file found at its stored full path, with the
            // modified flag clear, causes no write to the tree.
            if (found.GetPath() != GetFullPath()) SetModified(true);
            if (IsModified()) {
                SetMacAlias(found.GetAliasData());
                SetFileSpec(found);
                SetFullPathFromSpec(found);
                SetVersion(2);
                // Cleared last, so an exception from one of the writes leaves the flag set and a
                // later Resolve tries again.
                SetModified(false);
            }
        } else if ((flags & kResolveNoThrow) == 0) {
            ThrowFileErrorForPath(kFsFileNotFound, GetStoredPath());
        }
    } else if ((flags & kResolveNoThrow) == 0) {
        ThrowFileErrorForPath(kFsFileNotFound, GetStoredPath());
    }
    // After a failed search with kResolveNoThrow this is an unset spec.
    out = GetCache().resolvedFile;
    return out;
}

FileSpec& FileRef::ResolveFrom(FileSpec& out, const FileSpec& base, int32_t flags, FileChooser* chooser) {
    // The base folder stays in the cache after the call. Passing the same folder again keeps a
    // result already found.
    SetBaseFolder(base);
    return Resolve(out, flags, chooser);
}

namespace {
template <class Call> bool ExistsThrough(int32_t flags, Call&& call) {
    try {
        FileSpec result;
        call(result);
        return IsSetAndExists(result);
    } catch (const KV_X& error) {
        // Only the missing disc is passed on, and only on request; other KV_X errors mean "does
        // not exist".
        if ((flags & kResolveCheckDisc) != 0 && error.GetDomain() == kDomainMFer &&
            error.GetError() == kNoDiskInDrive) {
            throw;
        }
        return false;
    }
}
} // namespace

bool FileRef::ExistsFrom(const FileSpec& base, int32_t flags) {
    // The flag alone answers here: `base` is not applied and the disk is not read.
    if (IsResolved()) return true;
    return ExistsThrough(flags, [&](FileSpec& result) {
        // No-throw makes "not found" an unset spec instead of an exception. The other flags pass
        // unchanged, so with kResolveInteractive this query may open the locate dialog, and a hit
        // may rewrite the record.
        ResolveFrom(result, base, flags | kResolveNoThrow, GetLocateChooser());
    });
}

bool FileRef::Exists(int32_t flags) {
    if (IsResolved()) return true;
    return ExistsThrough(
        flags, [&](FileSpec& result) { Resolve(result, flags | kResolveNoThrow, GetLocateChooser()); });
}

bool FileRef::IsRelative() const {
    return IsRelativePath(GetStoredPath());
}

namespace {
// An existing file keeps its path, while an existing folder D:\Clips becomes D:\Clips\. The final
// backslash is what later tells a folder reference from a file, as in AskUser.
std::string PathTextOfSpec(const FileSpec& spec) {
    if (IsExistingFile(spec)) return spec.GetPath();
    // A set spec that does not exist yet keeps the form it was given.
    if (spec.IsSet() && !spec.Exists()) return spec.GetPath();
    return EnsureTrailingBackslash(spec.GetPath());
}
} // namespace

void FileRef::SetFileSpec(const FileSpec& spec) {
    SetPathText(PathTextOfSpec(spec));
}

void FileRef::SetPathText(const std::string& path) {
    // Clear comes through here. Both fields are emptied directly, without consulting the base
    // folder.
    if (path.empty()) {
        SetPath("");
        SetFullPathName("");
        return;
    }
    const std::string base = GetCache().baseFolder.GetPath();
    const std::string relative = MakeRelativePath(path, base, false);
    // Example with base folder D:\Proj and path D:\Proj\Clips\50%.mpg: "Path" becomes
    // Clips/50%25.mpg and "FullPathName" D:/Proj/Clips/50%25.mpg.
    SetPath(PathToUrlForm(relative));
    SetFullPathName(PathToUrlForm(path));
}

std::string FileRef::GetRelativePath() const {
    return UrlFormToPath(GetPath());
}

// Changes "FullPathName" alone; use SetPathText to keep "Path" in step.
void FileRef::SetFullPathText(const std::string& path) {
    SetFullPathName(PathToUrlForm(path));
}

void FileRef::SetFullPathFromSpec(const FileSpec& spec) {
    SetFullPathText(PathTextOfSpec(spec));
}

std::string FileRef::GetFullPath() const {
    return UrlFormToPath(GetFullPathName());
}

// Touches the record only. The cached base folder, flags and resolved file remain, so callers that
// store a new file reset the flags themselves.
void FileRef::Clear() {
    SetMacAlias("");
    SetPathText("");
    AliasEditor(GetAliasChild()).Clear();
    EntryInformationEditor(GetEntryInformationChild()).Clear();
    // From here on the record is read through "Path", even if it was a version 0 or 1 record
    // before.
    SetVersion(2);
}
