// FileSpec: lookups, queries forwarded to the entry, and the recursive folder operations.
#include "dvd/files/FileSpec.h"
#include "dvd/files/api/fsapi/BaseVolume.h"

#include <algorithm>
#include <cstring>

#include "base/ByteOrder.h"
#include "dvd/files/FileError.h"
#include "dvd/files/PathText.h"
#include "dvd/files/api/fsapi/BaseDirEntry.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/QseHandles.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Full paths hold at most 511 characters, names and volume names at most 255.
constexpr uint32_t kPathCapacity = 512;
// The local entries want room for the name plus two, so that a name of 255 characters fits.
constexpr uint32_t kNameCapacity = 257;
constexpr uint32_t kVolumeNameCapacity = 256;
// Batch size of the recursive operations.
constexpr int32_t kListBatch = 64;
// Volume feature: the volume keeps finder information.
// '????': type and creator of a file without finder information.
constexpr uint32_t kUnknownCode = 0x3F3F3F3F;
// Owner-write bit of the access word.
constexpr uint32_t kOwnerWrite = 0x80;

// The lookup codes that mean "does not exist" rather than an error.
bool IsMissing(int32_t rc) {
    return rc == kFsFileNotFound || rc == kFsVolumeNotFound || rc == kFsNoDiskInDrive;
}

// A plain 'MFer' error without a path.
[[noreturn]] void ThrowFileDomainError(int32_t code) {
    throw KV_X(kDomainFile, code);
}

void Check(int32_t rc, const FileSpec& spec) {
    if (rc != kFsNoError) ThrowFileError(rc, spec);
}

// Creates the folders above `path` that do not exist, outermost first. Stops at a parent that
// exists and at a text whose parent is itself (no backslash left).
void CreateFoldersAbove(const std::string& path) {
    const std::string parentPath = GetParentFolder(path);
    if (parentPath == path) return;
    FileSpec parent(parentPath);
    if (parent.Exists()) return;
    CreateFoldersAbove(parentPath);
    try {
        parent.CreateFolder();
    } catch (const KV_X&) {
        // Made by another process between the look and the make: the folder is there as asked.
        if (!FileSpec(parentPath).IsFolder()) throw;
    }
}

} // namespace

// ---- Construction and binding ----------------------------------------------------------------

FileSpec::FileSpec() = default;

FileSpec::FileSpec(const FileSpec& other) = default;

FileSpec::FileSpec(const std::string& path) {
    SetPath(path);
}

FileSpec::FileSpec(const char* path) {
    SetPath(path != nullptr ? std::string(path) : std::string());
}

FileSpec::FileSpec(const FsHandle& handle) : entry_(handle) {
    path_ = GetPathNoThrow();
}

FileSpec& FileSpec::operator=(const std::string& path) {
    SetPath(path);
    return *this;
}

FileSpec& FileSpec::Assign(const FileSpec& other) {
    if (this != &other) {
        entry_ = other.entry_;
        path_ = other.path_;
    }
    return *this;
}

void FileSpec::SetPath(const std::string& path) {
    if (path.empty()) {
        path_.clear();
        return;
    }
    QSE_SERVER server(kServerTypePlatformLocal);
    FsHandle found;
    const int32_t rc = server.lookup(path.c_str(), found, 1);
    if (rc != kFsNoError && !IsMissing(rc)) ThrowFileError(rc, *this);
    entry_ = found;
    path_ = GetPathNoThrow();
}

void FileSpec::SetEntry(const FsHandle& handle) {
    entry_ = handle;
    path_ = GetPathNoThrow();
}

FileSpec::~FileSpec() = default;

void ClearFileSpec(FileSpec& spec) {
    spec = FileSpec();
}

// ---- Comparison and identity ----------------------------------------------------------------

bool FileSpec::operator==(const FileSpec& other) const {
    return GetPath() == other.GetPath();
}

bool FileSpec::operator!=(const FileSpec& other) const {
    return !(*this == other);
}

int32_t FileSpec::Compare(const FileSpec& other) const {
    if (*this == other) return 3;
    if (GetParentPath() == other.GetParentPath()) return 2;
    if (GetVolumeName() == other.GetVolumeName()) return 1;
    return 0;
}

std::string FileSpec::GetPathString() const {
    return GetPath();
}

FsHandle& FileSpec::GetHandle() const {
    return entry_;
}

bool FileSpec::IsSet() const {
    return !entry_.empty() && entry_.checkInit() == kFsNoError;
}

bool FileSpec::IsValid() const {
    return IsSet();
}

bool FileSpec::Exists() const {
    if (!IsSet()) return false;
    bool exists = false;
    const int32_t rc = entry_.exists(&exists);
    if (rc != kFsNoError && rc != kFsVolumeNotFound && rc != kFsFileNotFound) {
        throw KV_X(kDomainFile, rc, FsErrorName(rc));
    }
    if (rc == kFsNoError && exists) return true;
    // The entry may predate the file: look the path up again. When the entry's path is the stored
    // text (as after every lookup), one lookup tells both whether the path names an entry (else this
    // object keeps its entry) and whether that exists; the object then takes the entry found, as
    // PathExists does, and a failing lookup throws what constructing from the path throws.
    const std::string path = GetPath();
    if (path != path_) {
        const FileSpec fresh(path);
        return fresh.IsSet() ? PathExists() : false;
    }
    QSE_SERVER server(kServerTypePlatformLocal);
    FsHandle found;
    const int32_t lookedUp = server.lookup(path.c_str(), found, 1);
    if (lookedUp != kFsNoError && !IsMissing(lookedUp)) ThrowFileError(lookedUp, FileSpec());
    if (found.empty() || found.checkInit() != kFsNoError) return false;
    entry_ = found;
    return lookedUp == kFsNoError;
}

bool FileSpec::PathExists() const {
    QSE_SERVER server(kServerTypePlatformLocal);
    FsHandle found;
    const int32_t rc = server.lookup(path_.c_str(), found, 1);
    if (rc != kFsNoError && !IsMissing(rc)) ThrowFileErrorForPath(rc, path_);
    entry_ = found;
    return rc == kFsNoError;
}

// ---- Paths and names ------------------------------------------------------------------------

std::string FileSpec::GetPath() const {
    if (!IsSet()) return std::string();
    char buffer[kPathCapacity] = {};
    if (const int32_t rc = entry_.getPath(kPathCapacity, buffer)) ThrowFileDomainError(rc);
    return std::string(buffer, strnlen(buffer, kPathCapacity));
}

std::u16string FileSpec::GetPathW() const {
    if (!IsSet()) return std::u16string();
    char16_t buffer[kPathCapacity] = {};
    if (const int32_t rc = entry_.getPathW(kPathCapacity, buffer)) ThrowFileDomainError(rc);
    const char16_t* end = std::find(buffer, buffer + kPathCapacity, u'\0');
    return std::u16string(static_cast<const char16_t*>(buffer), end);
}

std::string FileSpec::GetParentPath() const {
    return GetParentFolder(GetPath());
}

std::u16string FileSpec::GetParentPathW() const {
    return GetParentFolderW(GetPathW());
}

std::string FileSpec::GetName() const {
    if (!IsSet()) return std::string();
    char buffer[kNameCapacity] = {};
    if (const int32_t rc = entry_.getName(buffer, kNameCapacity)) ThrowFileDomainError(rc);
    return std::string(buffer, strnlen(buffer, kNameCapacity));
}

std::u16string FileSpec::GetNameW() const {
    if (!IsSet()) return std::u16string();
    char16_t buffer[kNameCapacity] = {};
    if (const int32_t rc = entry_.getNameW(buffer, kNameCapacity)) ThrowFileDomainError(rc);
    const char16_t* end = std::find(buffer, buffer + kNameCapacity, u'\0');
    return std::u16string(static_cast<const char16_t*>(buffer), end);
}

std::string FileSpec::GetExtension() const {
    return GetExtensionOfPath(GetName());
}

std::u16string FileSpec::GetExtensionW() const {
    return GetExtensionOfPathW(GetNameW());
}

std::string FileSpec::GetBaseName() const {
    return ::GetBaseName(GetName());
}

std::u16string FileSpec::GetBaseNameW() const {
    return ::GetBaseNameW(GetNameW());
}

std::string FileSpec::GetVolumeName() const {
    if (!IsSet()) return std::string();
    QSE_VOLUME volume;
    if (const int32_t rc = entry_.getVolume(volume)) ThrowFileDomainError(rc);
    char buffer[kVolumeNameCapacity] = {};
    if (const int32_t rc = volume.getName(buffer, kVolumeNameCapacity)) ThrowFileDomainError(rc);
    return std::string(buffer, strnlen(buffer, kVolumeNameCapacity));
}

std::u16string FileSpec::GetRootNameW() const {
    return GetRootNameOfPathW(GetPathW());
}

std::string FileSpec::GetStoredPath() const {
    return IsSet() ? path_ : std::string();
}

FileSpec FileSpec::GetLnkSibling() const {
    return FileSpec(LnkPath(GetPath()));
}
FileSpec FileSpec::GetSesSibling() const {
    return FileSpec(SesPath(GetPath()));
}
FileSpec FileSpec::GetSesDataSibling() const {
    return FileSpec(SesDataPath(GetPath()));
}
FileSpec FileSpec::GetVcdSesSibling() const {
    return FileSpec(VcdSesPath(GetPath()));
}
FileSpec FileSpec::GetSvcdSesSibling() const {
    return FileSpec(SvcdSesPath(GetPath()));
}
FileSpec FileSpec::GetPsdSesSibling() const {
    return FileSpec(PsdSesPath(GetPath()));
}
FileSpec FileSpec::GetM2vSibling() const {
    return FileSpec(M2vPath(GetPath()));
}
FileSpec FileSpec::GetMpegSibling() const {
    return FileSpec(MpegPath(GetPath()));
}
FileSpec FileSpec::GetAbsSibling() const {
    return FileSpec(AbsPath(GetPath()));
}
FileSpec FileSpec::GetBinSibling() const {
    return FileSpec(BinPath(GetPath()));
}
FileSpec FileSpec::GetWavSibling() const {
    return FileSpec(WavPath(GetPath()));
}
FileSpec FileSpec::GetAc3Sibling() const {
    return FileSpec(Ac3Path(GetPath()));
}

// ---- Kind, volume and place -----------------------------------------------------------------

bool FileSpec::IsFolder() const {
    bool folder = false;
    Check(entry_.isDirectory(&folder), *this);
    return folder;
}

bool FileSpec::IsFile() const {
    return !IsFolder();
}

bool FileSpec::IsLink() const {
    if (!IsSet()) return false;
    bool link = false;
    Check(entry_.isLink(&link), *this);
    return link;
}

bool FileSpec::VolumeSupports(uint32_t bits) const {
    if (entry_.empty()) return false;
    return (entry_.getVolumeFeatures() & bits) == bits;
}

uint32_t FileSpec::GetVolumeFeatures() const {
    return entry_.getVolumeFeatures();
}

FileSpec FileSpec::GetParent() const {
    FsHandle parent;
    const int32_t rc = entry_.getParent(parent);
    if (rc != kFsNoError && !IsMissing(rc)) ThrowFileError(rc, *this);
    return FileSpec(parent);
}

bool FileSpec::IsVolumeRoot() const {
    bool root = false;
    Check(entry_.isRoot(&root), *this);
    return root;
}

QSE_VOLUME& FileSpec::GetVolume(QSE_VOLUME& volume) const {
    Check(entry_.getVolume(volume), *this);
    return volume;
}

// ---- Dates, attributes, access, comment -----------------------------------------------------

void FileSpec::SetCreationDate(int32_t date) {
    Check(entry_.setCreationDate(date), *this);
}

int32_t FileSpec::GetCreationDate() const {
    int32_t date = 0;
    Check(entry_.getCreationDate(&date), *this);
    return date;
}

void FileSpec::SetModifiedDate(int32_t date) {
    Check(entry_.setModifiedDate(date), *this);
}

int32_t FileSpec::GetModifiedDate() const {
    int32_t date = 0;
    Check(entry_.getModifiedDate(&date), *this);
    return date;
}

void FileSpec::SetBackupDate(int32_t date) {
    Check(entry_.setBackupDate(date), *this);
}

int32_t FileSpec::GetBackupDate() const {
    int32_t date = 0;
    Check(entry_.getBackupDate(&date), *this);
    return date;
}

void FileSpec::SetAttributes(uint32_t bits) {
    // The layer's attribute word has 16 bits: a wider value is refused rather than cut.
    if (bits > 0xFFFF) ThrowFileError(kFsParameterError, *this);
    Check(entry_.setAttributes(static_cast<uint16_t>(bits)), *this);
}

uint32_t FileSpec::GetAttributes() const {
    uint16_t attributes = 0;
    Check(entry_.getAttributes(&attributes), *this);
    return attributes;
}

uint32_t FileSpec::GetAccess() const {
    uint32_t access = 0;
    Check(entry_.GetAccess(&access), *this);
    return access;
}

bool FileSpec::IsReadOnly() const {
    return (GetAccess() & kOwnerWrite) == 0;
}

void FileSpec::SetComment(const std::string&) {}

std::string FileSpec::GetComment() const {
    return std::string();
}

// ---- Sizes and information ------------------------------------------------------------------

void FileSpec::SetSize(uint64_t size) {
    Check(entry_.setLogicalSize(size), *this);
}

uint64_t FileSpec::GetSize() const {
    uint64_t size = 0;
    Check(entry_.getLogicalSize(&size), *this);
    return size;
}

uint64_t FileSpec::GetResourceSize() const {
    uint64_t size = 0;
    Check(entry_.getRsrcLogicalSize(&size), *this);
    return size;
}

int32_t FileSpec::GetEntryCount() const {
    uint32_t count = 0;
    Check(entry_.getEntryCount(&count), *this);
    return static_cast<int32_t>(count);
}

void FileSpec::CopyInfoFrom(const FileSpec& other) {
    Check(entry_.copyInfo(other.entry_), *this);
}

uint64_t FileSpec::GetMediaByteLocation() const {
    uint64_t location = 0;
    Check(entry_.getMediaByteLocation(&location), *this);
    return location;
}

void FileSpec::GetFinderInfo(uint8_t (&record)[32]) const {
    Check(entry_.getFinderInfo(record, nullptr), *this);
}

int32_t FileSpec::SetFinderInfo(const uint8_t (&record)[32]) {
    Check(entry_.setFinderInfo(record, nullptr), *this);
    return kFsNoError;
}

void FileSpec::GetExtendedFinderInfo(uint8_t (&record)[16]) const {
    Check(entry_.getFinderInfo(nullptr, record), *this);
}

int32_t FileSpec::SetExtendedFinderInfo(const uint8_t (&record)[16]) {
    Check(entry_.setFinderInfo(nullptr, record), *this);
    return kFsNoError;
}

void FileSpec::GetTypeCreator(uint32_t& type, uint32_t& creator) const {
    type = kUnknownCode;
    creator = kUnknownCode;
    if (!VolumeSupports(kVolumeFeatureFinderInfo)) return;
    uint8_t record[32] = {};
    GetFinderInfo(record);
    type = byteorder::GetBE32(record);
    creator = byteorder::GetBE32(record + 4);
}

bool FileSpec::SetTypeCreator(uint32_t type, uint32_t creator) {
    if (!VolumeSupports(kVolumeFeatureFinderInfo)) return false;
    uint8_t record[32] = {};
    GetFinderInfo(record);
    byteorder::PutBE32(record, type);
    byteorder::PutBE32(record + 4, creator);
    SetFinderInfo(record);
    return true;
}

// ---- Aliases and volumes --------------------------------------------------------------------

std::string FileSpec::GetAliasData() const {
    std::string alias;
    (void)entry_.getAlias(&alias);
    return alias;
}

bool FileSpec::IsAlias() const {
    bool alias = false;
    Check(entry_.isAlias(&alias), *this);
    return alias;
}

FileSpec FileSpec::ResolveAlias() const {
    FsHandle target;
    Check(entry_.resolveAlias(target), *this);
    return FileSpec(target);
}

bool FileSpec::IsOnRemovableVolume() const {
    QSE_VOLUME volume;
    GetVolume(volume);
    int32_t removable = 0;
    Check(volume.isRemovable(&removable), *this);
    return removable != 0;
}

bool FileSpec::IsOnRemoteVolume() const {
    QSE_VOLUME volume;
    GetVolume(volume);
    int32_t remote = 0;
    Check(volume.isRemote(&remote), *this);
    return remote != 0;
}

// ---- Creating, removing, moving -------------------------------------------------------------

void FileSpec::CreateFile() {
    Check(entry_.createFile(0), *this);
}

void FileSpec::CreateFolder() {
    Check(entry_.createDirectory(nullptr), *this);
}

void FileSpec::CreateAlias(const FileSpec& place) {
    Check(place.entry_.createAliasFile(entry_), *this);
}

int32_t FileSpec::Remove() {
    const int32_t rc = entry_.remove();
    if (rc != kFsNoError && rc != kFsFileNotFound) ThrowFileError(rc, *this);
    return rc;
}

void FileSpec::MoveTo(const FileSpec& target) {
    if (!IsSet() || !target.IsSet()) ThrowDVDErr(kFsParameterError);
    const FileSpec destination = target.GetParent();
    const std::string name = target.GetName();
    const int32_t rc = entry_.moveEntry(&destination.entry_, name.c_str(), 1);
    if (rc != kFsNoError) ThrowFileError(rc, target);
}

void MoveFileOver(const FileSpec& file, const FileSpec& target) {
    if (!file.IsSet() || !target.IsSet()) ThrowDVDErr(kFsParameterError);
    const FileSpec destination = target.GetParent();
    const std::string name = target.GetName();
    const int32_t rc =
        file.GetHandle().moveEntry(&destination.GetHandle(), name.c_str(), 1 | kFsMoveReplaceExisting);
    if (rc != kFsNoError) ThrowFileError(rc, target);
}

// ---- Folders ---------------------------------------------------------------------------------

FileSpec FileSpec::GetChild(const std::string& name) const {
    FsHandle child;
    const int32_t rc = entry_.lookup(name.c_str(), child, 0);
    if (rc != kFsNoError && rc != kFsVolumeNotFound && rc != kFsFileNotFound) ThrowFileError(rc, *this);
    return FileSpec(child);
}

std::vector<FileSpec>& FileSpec::GetEntries(std::vector<FileSpec>& entries, int32_t& cursor,
                                            int32_t& count) const {
    const int32_t wanted = count;
    count = 0;
    entries.clear();
    if (!Exists()) ThrowFileError(kFsFileNotFound, *this);
    if (!IsFolder()) ThrowFileError(kFsNotADirectory, *this);
    // Asked for in pieces, so that a large batch size costs memory only for entries found. The hold
    // lets the back end keep its search from one piece to the next instead of listing the folder
    // again and stepping over the entries already given.
    const FsEnumerationHold hold(entry_);
    while (count < wanted) {
        FsHandle handles[kListBatch];
        const int32_t piece = std::min(wanted - count, kListBatch);
        int32_t filled = piece;
        Check(entry_.getEntries(&cursor, &filled, handles), *this);
        for (int32_t i = 0; i < filled; ++i) entries.emplace_back(handles[i]);
        count += filled;
        if (filled < piece) break;
    }
    return entries;
}

FileSpec FileSpec::FindInTree(const std::string& name) const {
    if (!IsFolder()) ThrowFileError(kFsNotADirectory, *this);
    const FileSpec child = GetChild(name);
    if (child.IsSet() && child.Exists()) return child;

    const AutoUpdateScope scope(*this);
    // One search across the batches (see GetEntries), not one from the first entry per batch.
    const FsEnumerationHold held(entry_);
    std::vector<FileSpec> batch;
    int32_t cursor = 0;
    int32_t count = 0;
    do {
        count = kListBatch;
        GetEntries(batch, cursor, count);
        for (const FileSpec& entry : batch) {
            if (!entry.IsFolder() || entry.IsLink()) continue;
            const FileSpec found = entry.FindInTree(name);
            if (found.IsSet() && found.Exists()) return found;
        }
    } while (count == kListBatch);
    return FileSpec();
}

int32_t FileSpec::RemoveTree() {
    if (!Exists()) return kFsNoError;
    // A link is removed by itself (Remove): the folder it points to is not part of this tree.
    if (IsFolder() && !IsLink()) {
        // Every batch starts again at the first entry, since the entries removed are gone.
        for (;;) {
            std::vector<FileSpec> batch;
            int32_t cursor = 0;
            int32_t count = kListBatch;
            GetEntries(batch, cursor, count);
            bool removedAny = false;
            for (FileSpec& entry : batch) {
                const int32_t rc = entry.IsFolder() ? entry.RemoveTree() : entry.Remove();
                if (rc == kFsNoError) removedAny = true;
            }
            // A full batch of entries that could not be found again would come back forever:
            // stop, and let removing the folder report that it is not empty.
            if (count < kListBatch || !removedAny) break;
        }
    }
    return Remove();
}

uint64_t FileSpec::GetTotalSize(bool recursive) const {
    if (!IsFolder()) return GetSize();
    const AutoUpdateScope scope(*this);
    const FsEnumerationHold held(entry_);
    uint64_t total = 0;
    std::vector<FileSpec> batch;
    int32_t cursor = 0;
    int32_t count = 0;
    do {
        count = kListBatch;
        GetEntries(batch, cursor, count);
        for (const FileSpec& entry : batch) {
            if (entry.IsLink()) continue; // what a link points to lies outside this tree
            total += recursive ? entry.GetTotalSize(true) : entry.GetSize();
        }
    } while (count == kListBatch);
    return total;
}

uint64_t FileSpec::GetVolumeFreeSpace() const {
    QSE_VOLUME volume;
    GetVolume(volume);
    uint32_t blockSize = 0;
    uint32_t totalBlocks = 0;
    uint32_t freeBlocks = 0;
    uint32_t reserved = 0;
    Check(volume.getCapacity(&blockSize, &totalBlocks, &freeBlocks, &reserved), *this);
    return uint64_t{blockSize} * freeBlocks;
}

void FileSpec::SetAutoUpdate(bool on) {
    if (const int32_t rc = entry_.checkInit()) ThrowFileDomainError(rc);
    entry_.setAutoUpdate(on);
}

std::string FileSpec::GetPathNoThrow() const {
    if (!IsSet()) return std::string();
    char buffer[kPathCapacity] = {};
    if (entry_.getPath(kPathCapacity, buffer) != kFsNoError) return std::string();
    return std::string(buffer, strnlen(buffer, kPathCapacity));
}

void FileSpec::CreateFolderTree() {
    if (Exists()) return;
    CreateFoldersAbove(GetPath());
}

// ---- AutoUpdateScope and FolderIterator -----------------------------------------------------

AutoUpdateScope::AutoUpdateScope(const FileSpec& spec) : spec_(spec) {
    if (!spec_.GetHandle().getAutoUpdate()) {
        spec_.SetAutoUpdate(true);
        switchedOn_ = true;
    }
}

AutoUpdateScope::~AutoUpdateScope() {
    if (switchedOn_) spec_.GetHandle().setAutoUpdate(false);
}

FolderIterator::FolderIterator(const FileSpec& folder)
    : folder_(folder), scope_(folder_), held_(folder_.GetHandle()) {}

FolderIterator::~FolderIterator() = default;

bool FolderIterator::First(FileSpec& entry) {
    cursor_ = 0;
    filled_ = 0;
    next_ = 0;
    return Next(entry);
}

bool FolderIterator::Next(FileSpec& entry) {
    if (next_ >= filled_) {
        for (FsHandle& handle : batch_) handle.reset();
        int32_t count = kBatch;
        const int32_t rc = folder_.GetHandle().getEntries(&cursor_, &count, batch_);
        if (rc != kFsNoError) ThrowFileError(rc, folder_);
        filled_ = count;
        next_ = 0;
        if (filled_ == 0) return false;
    }
    entry.SetEntry(batch_[next_++]);
    return true;
}
