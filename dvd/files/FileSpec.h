// FileSpec: the engine's name of a file or folder, bound to an entry of the file-system access layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dvd/files/api/fsapi/FsHandle.h"

class FileChannel;
class QSE_VOLUME;

// A value type: copies share the entry object (the handle is counted), destruction releases this
// spec's reference. A spec whose handle holds no entry, or an entry bound to no volume, is unset.
// Besides the entry it keeps the path text it was last given, replaced by the entry's own full
// path after every successful lookup (GetStoredPath); GetPath always asks the entry.
//
// Paths are narrow texts in the ANSI code page with backslash separators (PathText.h); full paths
// read back from an entry hold at most 511 characters, names at most 255.
//
// Errors: lookups (SetPath, PathExists, GetChild, GetParent) treat the missing-entry codes -16019,
// -16049 and -16073 as "does not exist" and leave a spec that is set but does not exist, so that
// the caller can create it next. The path and name getters throw a plain KV_X in the 'MFer' domain
// without a path; every other failing operation throws FileError with the layer's code and this
// spec (position 0). Remove returns -16019 instead of throwing.
//
// No lock: a spec is used by one thread at a time; separate copies may be used on separate
// threads (the entry's reference count has the layer's own guard). The handle is mutable because
// the entry refreshes its own state while it answers queries.
//
// The operations are virtual and stand in their fixed order. CopyFrom is defined with the copy
// routines (FileCopy.cpp), Open with the file channel (FileChannel.cpp).
class FileSpec {
public:
    // Unset, empty text.
    FileSpec();
    FileSpec(const FileSpec& other);
    // SetPath on an unset spec.
    explicit FileSpec(const std::string& path);
    explicit FileSpec(const char* path);
    // Shares the handle's entry; the text becomes GetPathNoThrow.
    explicit FileSpec(const FsHandle& handle);
    FileSpec& operator=(const FileSpec& other) { return Assign(other); }
    FileSpec& operator=(const std::string& path);

    // Shares the other's entry (releasing the old one) and copies its text.
    FileSpec& Assign(const FileSpec& other);
    // A non-empty text is looked up through the local server (flag 1) and the result replaces the
    // entry; results 0, -16073, -16049 and -16019 are accepted and the text becomes the entry's
    // full path ("" when the server gave no entry, as for a text without a drive). Any other
    // result throws FileError with that code (a UNC text -16074, two backslashes in a row
    // -16071). An empty text only clears the stored text: the entry stays.
    void SetPath(const std::string& path);
    // Shares the handle's entry; the text becomes GetPathNoThrow.
    void SetEntry(const FsHandle& handle);
    // The entry is a link that the file system follows to another file or folder (a reparse
    // point); false when unset or missing. Links are not part of a folder tree: RemoveTree removes
    // a link itself, and FindInTree, GetTotalSize and the folder copy pass over the links they
    // meet. Other failures throw FileError for this spec.
    bool IsLink() const;

    virtual ~FileSpec();
    // GetPath of both are equal, byte for byte.
    virtual bool operator==(const FileSpec& other) const;
    virtual bool operator!=(const FileSpec& other) const;
    // 3 for equal paths, else 2 for equal parent paths, else 1 for equal volume names, else 0.
    virtual int32_t Compare(const FileSpec& other) const;
    // GetPath.
    virtual std::string GetPathString() const;
    virtual FsHandle& GetHandle() const;
    // The handle holds an entry whose self-check finds it bound to a volume (checked quietly).
    virtual bool IsSet() const;
    virtual bool IsValid() const;
    // False for an unset spec. Asks the entry; when it says no, looks the path up again through
    // PathExists and rebinds to what it finds, so a spec made before its file was created sees
    // the file. Entry answers other than 0, -16049 and -16019 throw a 'MFer' KV_X with the
    // code's text.
    virtual bool Exists() const;
    // Looks the stored text up again (flag 1) and rebinds this spec to the result: true for 0,
    // false for -16073, -16049 and -16019; any other code throws FileError for the stored text.
    virtual bool PathExists() const;
    // "" when unset; the entry's full path (at most 511 characters).
    virtual std::string GetPath() const;
    virtual std::u16string GetPathW() const;
    // Up to and including the last backslash of the full path (GetParentFolder).
    virtual std::string GetParentPath() const;
    virtual std::u16string GetParentPathW() const;
    // "" when unset; the entry's name (at most 255 characters).
    virtual std::string GetName() const;
    virtual std::u16string GetNameW() const;
    // The text after the last '.' of the name, "" when there is none.
    virtual std::string GetExtension() const;
    virtual std::u16string GetExtensionW() const;
    // The name without its last '.' and what follows.
    virtual std::string GetBaseName() const;
    virtual std::u16string GetBaseNameW() const;
    // "" when unset; the name of the entry's volume (at most 255 characters).
    virtual std::string GetVolumeName() const;
    // The first component of GetPathW, a lower-case first letter raised ("c:" gives "C:").
    virtual std::u16string GetRootNameW() const;
    // The stored text when set; "" when unset.
    virtual std::string GetStoredPath() const;
    // Specs of files beside this one: its base name with a fixed suffix (SiblingPathWithSuffix).
    virtual FileSpec GetLnkSibling() const;     // ".lnk"
    virtual FileSpec GetSesSibling() const;     // ".ses"
    virtual FileSpec GetSesDataSibling() const; // "_ses"
    virtual FileSpec GetVcdSesSibling() const;  // "_vcd_ses"
    virtual FileSpec GetSvcdSesSibling() const; // "_svcd_ses"
    virtual FileSpec GetPsdSesSibling() const;  // "_psd_ses"
    virtual FileSpec GetM2vSibling() const;     // ".m2v"
    virtual FileSpec GetMpegSibling() const;    // ".mpeg"
    virtual FileSpec GetAbsSibling() const;     // ".abs"
    virtual FileSpec GetBinSibling() const;     // ".bin"
    virtual FileSpec GetWavSibling() const;     // ".wav"
    virtual FileSpec GetAc3Sibling() const;     // ".ac3"
    virtual bool IsFolder() const;
    virtual bool IsFile() const;
    // All the given feature bits are features of the volume (0x80 finder information, 0x100
    // resource parts, 0x1000 information CopyInfoFrom can carry). False when unset; never throws.
    virtual bool VolumeSupports(uint32_t bits) const;
    // 0 when unset; never throws.
    virtual uint32_t GetVolumeFeatures() const;
    // The folder holding the entry; the missing-entry codes give a spec of what the layer handed
    // out (unset when there is no parent).
    virtual FileSpec GetParent() const;
    virtual bool IsVolumeRoot() const;
    virtual QSE_VOLUME& GetVolume(QSE_VOLUME& volume) const;
    // Dates in the layer's own scale (signed seconds from 2000-01-01, local time).
    virtual void SetCreationDate(int32_t date);
    virtual int32_t GetCreationDate() const;
    virtual void SetModifiedDate(int32_t date);
    virtual int32_t GetModifiedDate() const;
    virtual void SetBackupDate(int32_t date);
    virtual int32_t GetBackupDate() const;
    // Attribute bits (0x01 hidden, 0x04 system, 0x20 read-only). A value above 0xFFFF throws
    // FileError -16071.
    virtual void SetAttributes(uint32_t bits);
    virtual uint32_t GetAttributes() const;
    // Octal owner/group/other bits: 448 writable, 320 read-only.
    virtual uint32_t GetAccess() const;
    // Bit 0x80 (owner write) of GetAccess is clear.
    virtual bool IsReadOnly() const;
    // The volumes of this platform keep no comments: accepted and ignored, and read as "".
    virtual void SetComment(const std::string& comment);
    virtual std::string GetComment() const;
    // Truncates or extends the data.
    virtual void SetSize(uint64_t size);
    // Size of the data; a folder throws FileError -16062.
    virtual uint64_t GetSize() const;
    virtual uint64_t GetResourceSize() const;
    // Entries of a folder, "." and ".." not counted; a file throws FileError -16039.
    virtual int32_t GetEntryCount() const;
    // Dates, finder information and attributes of the other entry.
    virtual void CopyInfoFrom(const FileSpec& other);
    virtual uint64_t GetMediaByteLocation() const;
    // The 32-byte finder record: type in bytes 0-3, creator in 4-7, each big-endian.
    virtual void GetFinderInfo(uint8_t (&record)[32]) const;
    // 0 (failures throw).
    virtual int32_t SetFinderInfo(const uint8_t (&record)[32]);
    // The 16-byte extended finder record.
    virtual void GetExtendedFinderInfo(uint8_t (&record)[16]) const;
    virtual int32_t SetExtendedFinderInfo(const uint8_t (&record)[16]);
    // Both '????' (0x3F3F3F3F) unless the volume keeps finder information.
    virtual void GetTypeCreator(uint32_t& type, uint32_t& creator) const;
    // False, with nothing changed, when the volume keeps no finder information; otherwise writes
    // type and creator into bytes 0-7 of the finder record (the rest kept) and answers true.
    virtual bool SetTypeCreator(uint32_t type, uint32_t creator);
    // The entry's alias record as text; "" when it has none or cannot tell. Never throws.
    virtual std::string GetAliasData() const;
    virtual bool IsAlias() const;
    virtual FileSpec ResolveAlias() const;
    virtual bool IsOnRemovableVolume() const;
    virtual bool IsOnRemoteVolume() const;
    // Creates the entry as an empty file or a folder.
    virtual void CreateFile();
    virtual void CreateFolder();
    // Creates a shortcut file at `place` pointing to this entry; an unset place throws FileError
    // -16033, as does any failure (for this spec).
    virtual void CreateAlias(const FileSpec& place);
    // 0, or -16019 when there was nothing to remove.
    virtual int32_t Remove();
    // Moves or renames this entry so that it becomes `target` (which need not exist). Either spec
    // unset throws KV_X ('DVer', -16071); a failure of the move throws FileError for the target.
    // This spec keeps naming the old place.
    virtual void MoveTo(const FileSpec& target);
    // Copies the source file, or folder tree, here through 64 KiB chunks of a heap buffer,
    // checking free space first, without a status (CopyFile / CopyFolder, FileCopy.h). A failed
    // allocation throws KV_X ('KVer', 1).
    virtual void CopyFrom(const FileSpec& source);
    // The child of that name, or of that relative path (backslashes reach deeper), below this
    // folder; -16049 and -16019 give a spec that does not exist.
    virtual FileSpec GetChild(const std::string& name) const;
    // Opens the file with the mode (kFileOpen..., FileChannel.h: 1 read, 2 write, 0x201/0x202 the
    // data part, 0x401/0x402 the resource part) and hands the channel to `channel`, replacing the
    // one it held. A failure throws FileError for this spec.
    virtual FileChannel& Open(FileChannel& channel, int32_t mode) const;
    // One batch of the folder's entries: at most `count` (64 everywhere in the engine) from
    // `cursor` on, which advances past every index tried; `count` becomes the number filled,
    // below the batch size only at the end of the folder. `entries` is replaced and returned.
    // A spec that does not exist throws FileError -16019, a file -16039.
    virtual std::vector<FileSpec>& GetEntries(std::vector<FileSpec>& entries, int32_t& cursor,
                                              int32_t& count) const;
    // Depth first, direct children before grandchildren: the first existing entry of that name
    // (or relative path) below this folder, or an unset spec; linked folders are not searched.
    // A file throws FileError -16039.
    virtual FileSpec FindInTree(const std::string& name) const;
    // Removes the folder with everything in it, or the file; 0 for a spec that does not exist.
    // A link (IsLink), this one or one met below, is removed itself: what it points to stays.
    // The result is that of removing this entry (0 or -16019).
    virtual int32_t RemoveTree();
    // A file's size, or the sum over a folder: sizes of sub-folders' contents when recursive,
    // else GetSize of each entry, so that a sub-folder throws FileError -16062. Links in the
    // folder count for nothing.
    virtual uint64_t GetTotalSize(bool recursive) const;
    // Bytes free on the volume: block size times free blocks.
    virtual uint64_t GetVolumeFreeSpace() const;
    // An unset spec throws a 'MFer' KV_X with the self-check's code.
    virtual void SetAutoUpdate(bool on);
    // As GetPath, but "" instead of an error.
    virtual std::string GetPathNoThrow() const;
    // When the entry does not exist, creates every missing folder above it, outermost first; the
    // entry itself is left for the caller to create. A path on a missing drive ends with the
    // error of creating its first folder.
    virtual void CreateFolderTree();

private:
    mutable FsHandle entry_;
    std::string path_;
};

// Makes the file specification unset.
void ClearFileSpec(FileSpec& spec);

// As FileSpec::MoveTo, but a file may take the place of an existing file `target` in one step:
// whoever opens the target meanwhile finds the old file or the moved one, never neither. The
// platform refuses to replace a folder, a read-only file or a file open elsewhere (on the local
// volumes FileError -16000 for the target), and a move to another volume; nothing changes then.
// Either FileSpec unset throws KV_X ('DVer', -16071). `file` keeps naming the old place.
void MoveFileOver(const FileSpec& file, const FileSpec& target);

// For its life, the file specification's entry has its auto-update switch on: switched on when it was off,
// and off again at the end only then. The engine holds one while it lists a folder. Construction on an unset
// spec throws as FileSpec::SetAutoUpdate does. The scope shares the file specification's entry.
class AutoUpdateScope {
public:
    explicit AutoUpdateScope(const FileSpec& spec);
    AutoUpdateScope(const AutoUpdateScope&) = delete;
    AutoUpdateScope& operator=(const AutoUpdateScope&) = delete;
    ~AutoUpdateScope();

private:
    FileSpec spec_;
    bool switchedOn_ = false;
};

// Walks a folder's entries, asking the layer for 8 at a time, under an AutoUpdateScope on the
// folder and with its enumeration held for the walk's life, so that the batches continue one search
// instead of each listing the folder again. The folder spec is copied (its entry shared).
class FolderIterator {
public:
    explicit FolderIterator(const FileSpec& folder);
    FolderIterator(const FolderIterator&) = delete;
    FolderIterator& operator=(const FolderIterator&) = delete;
    ~FolderIterator();

    // From the first entry: binds `entry` to it and answers true, or false for an empty folder.
    bool First(FileSpec& entry);
    // The next entry, or false at the end. A failure of the layer throws FileError for the folder.
    bool Next(FileSpec& entry);

private:
    static constexpr int32_t kBatch = 8;

    FileSpec folder_;
    AutoUpdateScope scope_;
    FsEnumerationHold held_;
    FsHandle batch_[kBatch];
    int32_t cursor_ = 0;
    int32_t filled_ = 0;
    int32_t next_ = 0;
};
