// Local Windows directory entries: WIN98_DIR_ENTRY (8-bit paths) and NTFS_DIR_ENTRY (wide, long-path form).
#pragma once

#include <cstdint>
#include <string>

#include "dvd/files/api/fsapi/BaseDirEntry.h"
#include "outside/win32/files/Files.h"

class BASE_FILE_CHANNEL;
class BASE_VOLUME;

// Open flags of the local entries' open (any other bit gives -16071; flags 0 give -16000).
inline constexpr uint32_t kWinOpenRead = 0x1;
inline constexpr uint32_t kWinOpenWrite = 0x2;
inline constexpr uint32_t kWinOpenReadExclusive = 0x10;  // read, no sharing
inline constexpr uint32_t kWinOpenWriteExclusive = 0x20; // write, no sharing
inline constexpr uint32_t kWinOpenWriteThrough = 0x100;  // write through, no buffering
inline constexpr uint32_t kWinOpenAccepted = 0x200;      // accepted, no effect on the handle
inline constexpr uint32_t kWinOpenResourceFork = 0x400;  // the ":Afp_Resource" stream
inline constexpr uint32_t kWinOpenAsync = 0x10000;       // overlapped channel on Windows NT
inline constexpr uint32_t kWinOpenKnownFlags = 0x10733;

// The named streams that keep Macintosh metadata beside a file's data.
inline constexpr const char* kFinderInfoStream = ":Afp_AfpInfo";
inline constexpr const char* kResourceForkStream = ":Afp_Resource";

// What the folder listing that filled an entry found of it, or the search of a lookup made under a
// lookup snapshot (FsLookupSnapshot, FsHandle.h). The read-only queries (folder, link, attributes,
// access, dates, size and, for the wide entry, the name as stored) answer from it instead of asking
// Windows again: the one search record serves them all. It holds until the entry is made to stand
// for a path again or is changed through itself (dates, attributes, size, removal, an opened
// channel, a child made or moved), and is not used while the auto-update flag is set; a lookup's
// record holds only on the thread of its snapshot while that snapshot is open. A change made
// meanwhile through another entry or by another program shows after that, as it does in the
// listing's own record.
struct WinListedFacts {
    bool valid = false;
    uint64_t snapshot = 0; // the lookup snapshot it was found under; 0 for a listing's record
    uint32_t attributes = 0;
    win32::FileTime creationTime;
    win32::FileTime lastAccessTime;
    win32::FileTime lastWriteTime;
    uint64_t size = 0;
    std::u16string storedName; // the wide entry only: the name with its case as stored
};

// Common rules of both classes:
// - The entry keeps nothing of the file but its full path and what a listing found of it
//   (WinListedFacts): every other query and every change asks Windows at the time of the call.
//   The full path is absolute, without a trailing backslash; a drive
//   root is kept as "X:" (Windows calls get "X:\").
// - Every operation returns a result code and, unless it says "returned", stores failures with
//   setRetval. All but init, createDirectory(self) and createFile(self) run checkInit first (no
//   volume: -16041). Windows failures are logged with checkLastError under the operation's name,
//   or only mapped where said; -16019 (not found) is never logged.
// - Text arguments are 8-bit in the ANSI code page for both classes. A composed 8-bit path that
//   does not fit 260 bytes, and a name or path of more than 1023 characters given to the wide
//   class, give -16021: no buffer is overrun.
// - Attribute bits: 0x1 hidden, 0x4 system, 0x20 read-only (kFsAttribute... of BaseDirEntry.h).
// - Dates are signed seconds from 2000-01-01 00:00:00 local time; the backup date is the
//   last-access time, the modified date the last-write time. Local times are turned into
//   calendar times with the summer-time flag left to the time-zone rules.
// - No lock: one thread at a time per entry.
//
// Operations marked [aliases] are the shortcut-alias and Macintosh-metadata operations; their
// bodies are in WinAlias.cpp. `open` makes the class's channel (WinFileChannel.h) with
// (open file handle, this entry's volume, the open flags, this entry); the channel takes the
// handle and one reference on the entry.
//
// The virtual operations are declared in the slot order of BASE_DIR_ENTRY.
class WIN98_DIR_ENTRY : public BASE_DIR_ENTRY {
public:
    // Empty path, no kept enumeration, volume type 19.
    WIN98_DIR_ENTRY();
    // Closes a kept enumeration.
    ~WIN98_DIR_ENTRY() override;

    using BASE_DIR_ENTRY::createDirectory;
    using BASE_DIR_ENTRY::createFile;

    // Stores the flag; clearing it closes a kept enumeration.
    void setEnumerationHold(bool hold) override;
    // The path is "X:" or "X:\".
    int32_t isRoot(bool* root) override;
    // Characters of the full path plus one.
    int32_t getPathLength(uint32_t* length) override;
    // The full path, cut to capacity - 1 bytes and terminated.
    int32_t getPath(uint32_t capacity, char* buffer) override;
    // Name and extension; -16021 returned (nothing written) when capacity is below their lengths
    // plus 2. A root has an empty name.
    int32_t getName(char* buffer, uint32_t capacity) override;
    // The name as stored on disk when the volume has 0x40000; else (or when it cannot be found)
    // the 8-bit name converted. -16021 returned when too small.
    int32_t getNameW(char16_t* buffer, uint32_t capacity) override;
    // The path names an existing folder (false for a missing path, with success).
    int32_t isDirectory(bool* directory) override;
    // Makes `parent` (an entry of this class) stand for the folder holding this one; a drive
    // root's parent is the root. 0, or -16019 with the parent filled but not existing.
    int32_t getParent(BASE_DIR_ENTRY* parent) override;
    int32_t getCreationDate(int32_t* date) override;
    int32_t setCreationDate(int32_t date) override;
    int32_t getBackupDate(int32_t* date) override;
    int32_t setBackupDate(int32_t date) override;
    int32_t getModifiedDate(int32_t* date) override;
    int32_t setModifiedDate(int32_t date) override;
    // 320 (0o500) for a read-only entry, else 448 (0o700).
    int32_t GetAccess(uint32_t* access) override;
    // checkInit only; changes nothing.
    int32_t setAccess(uint32_t access) override;
    int32_t getAttributes(uint16_t* attributes) override;
    // A bit outside 0x25 is not implemented (-16063); else sets or clears hidden, read-only and
    // system and keeps every other Windows attribute.
    int32_t setAttributes(uint16_t attributes) override;
    // [aliases] The ":Afp_AfpInfo" stream.
    int32_t getFinderInfo(uint8_t* finderInfo, uint8_t* extendedInfo) override;
    int32_t setFinderInfo(const uint8_t* finderInfo, const uint8_t* extendedInfo) override;
    // Deletes the file or the empty folder; the exists flag is cleared when it is gone (success,
    // or already not found).
    int32_t remove() override;
    // With the auto-update flag, refresh first; a folder gives -16062.
    int32_t getLogicalSize(uint64_t* size) override;
    // [aliases] Size of the ":Afp_Resource" stream.
    int32_t getRsrcLogicalSize(uint64_t* size) override;
    // Through a channel opened with 0x203: its setEof result.
    int32_t setLogicalSize(uint64_t size) override;
    // Opens the file (or with 0x400 its resource fork) as a new channel (count 0) for the caller.
    int32_t open(uint32_t mode, BASE_FILE_CHANNEL** channel, uint32_t* granted) override;
    // Entries of this folder other than "." and ".." / the same without folders; a file gives
    // -16039; a folder whose search cannot start counts 0.
    int32_t getEntryCount(uint32_t* count) override;
    int32_t getFileCount(uint32_t* count) override;
    // Creates the folder at the entry's own path (no checkInit); sets the exists flag on success.
    int32_t createDirectory(const char* ignored) override;
    // Creates the sub-folder `name` and looks it up into `child`; -16027 when it is there already.
    int32_t createDirectory(const char* name, int32_t reserved, BASE_DIR_ENTRY* child,
                            uint32_t lookupFlags) override;
    // Creates an empty file at the entry's own path (no checkInit), with the access that the
    // POSIX-style permission bits ask (0x2/0x10/0x80 write, 0x4/0x20/0x100 read); sets exists.
    int32_t createFile(uint32_t permissions) override;
    // Creates the empty file `name` in this folder and looks it up into `child`.
    int32_t createFile(const char* name, uint32_t permissions, BASE_DIR_ENTRY* child,
                       uint32_t lookupFlags) override;
    // [aliases] A shortcut file at this entry's path pointing to the target.
    int32_t createAliasFile(BASE_DIR_ENTRY* target) override;
    // Moves this folder's child `childName` into `destination` (an entry of this class; this
    // folder when null) under `newName` (the old name when null). On success `destination` is
    // made to stand for the moved entry. With kFsMoveReplaceExisting in `flags` a file of the new
    // name is replaced in one step (MoveFileEx with the replace flag), else an existing name
    // refuses the move; other flag bits and `moved` are not used.
    int32_t moveEntry(const char* childName, BASE_DIR_ENTRY* moved, BASE_DIR_ENTRY* destination,
                      const char* newName, uint32_t flags) override;
    // Makes `entry` (of this class; may be this one) stand for `name`: absolute when its second
    // character is ':', else inside this folder. 0 when found, -16019 (returned, entry filled as
    // missing) when not; an empty name returns -16019 and fills nothing.
    int32_t lookup(const char* name, BASE_DIR_ENTRY* entry, uint32_t flags) override;
    // Dates (creation and modified), Finder information (both volumes with 0x80) and attributes
    // of the source; the first failure is stored and returned.
    int32_t copyInfo(BASE_DIR_ENTRY* source) override;
    // Fills up to *count entries (of this class) from `index` on, in the order Windows lists
    // them without "." and ".."; *count becomes the number filled (0 past the end, with
    // success). With the enumeration-hold flag set the search is kept for the next batch when it
    // starts where this one ended; any other start searches afresh. Each entry filled keeps what
    // its search record holds (WinListedFacts).
    int32_t getEntries(int32_t index, int32_t* count, BASE_DIR_ENTRY* const* entries) override;
    int32_t dump(int32_t indent, bool recurse) override;
    // [aliases]
    int32_t getAlias(std::string* alias) override;
    int32_t isAlias(bool* alias) override;
    int32_t resolveAlias(BASE_DIR_ENTRY** target) override;
    // The path names a reparse point (a link the file system follows); false for a missing path,
    // with success.
    int32_t isLink(bool* link) override;

    // Makes the entry stand for `path` on `volume` (counted; replaces the old one) and remembers
    // `exists`. One trailing backslash is dropped from paths longer than three characters, the
    // path is made absolute (against the current folder) and "X:\" becomes "X:". Forgets a kept
    // enumeration. 0 when `exists`, else -16019 (returned). A path that cannot be made absolute
    // keeps the old path: logged as "init" and returned (-16021 when it does not fit 260 bytes).
    int32_t init(const char* path, BASE_VOLUME* volume, bool exists);
    // Sets creation and last-write times in one call (the backup date is not applied).
    int32_t setDates(int32_t creationDate, int32_t modifiedDate, int32_t backupDate);
    const std::string& fullPath() const noexcept { return mFullPath; }
    // The exists flag without checkInit.
    bool knownToExist() const noexcept { return fexists; }
    // Keeps what a lookup's search found (FindLookupFacts); after init, which forgets it.
    void keepLookupFacts(const WinListedFacts& facts) { mListed = facts; }

private:
    template <class Entry> friend struct WinEntryOps;

    std::string mFullPath;
    int32_t keptIndex = -1;
    win32::Handle keptFind = win32::kInvalidHandleValue;
    win32::FindDataA keptRecord;
    WinListedFacts mListed;
};

// The wide twin. Differences from WIN98_DIR_ENTRY: volume type 14; the full path is UTF-16,
// taken as given (never made absolute, so "C:\a\..\b" stays as it is); every Windows call gets
// the long-path form "\\?\" + full path (+ "\" for a drive root); 8-bit text arguments are
// converted from the ANSI code page.
class NTFS_DIR_ENTRY : public BASE_DIR_ENTRY {
public:
    NTFS_DIR_ENTRY();
    ~NTFS_DIR_ENTRY() override;

    using BASE_DIR_ENTRY::createDirectory;
    using BASE_DIR_ENTRY::createFile;

    void setEnumerationHold(bool hold) override;
    int32_t isRoot(bool* root) override;
    int32_t getPathLength(uint32_t* length) override;
    // The full path converted to 8-bit.
    int32_t getPath(uint32_t capacity, char* buffer) override;
    int32_t getName(char* buffer, uint32_t capacity) override;
    int32_t getNameW(char16_t* buffer, uint32_t capacity) override;
    int32_t isDirectory(bool* directory) override;
    int32_t getParent(BASE_DIR_ENTRY* parent) override;
    int32_t getCreationDate(int32_t* date) override;
    int32_t setCreationDate(int32_t date) override;
    int32_t getBackupDate(int32_t* date) override;
    int32_t setBackupDate(int32_t date) override;
    int32_t getModifiedDate(int32_t* date) override;
    int32_t setModifiedDate(int32_t date) override;
    int32_t GetAccess(uint32_t* access) override;
    int32_t setAccess(uint32_t access) override;
    int32_t getAttributes(uint16_t* attributes) override;
    int32_t setAttributes(uint16_t attributes) override;
    // [aliases]
    int32_t getFinderInfo(uint8_t* finderInfo, uint8_t* extendedInfo) override;
    int32_t setFinderInfo(const uint8_t* finderInfo, const uint8_t* extendedInfo) override;
    int32_t remove() override;
    int32_t getLogicalSize(uint64_t* size) override;
    // [aliases]
    int32_t getRsrcLogicalSize(uint64_t* size) override;
    int32_t setLogicalSize(uint64_t size) override;
    int32_t open(uint32_t mode, BASE_FILE_CHANNEL** channel, uint32_t* granted) override;
    int32_t getEntryCount(uint32_t* count) override;
    int32_t getFileCount(uint32_t* count) override;
    // Adds a trailing backslash to the path it creates.
    int32_t createDirectory(const char* ignored) override;
    int32_t createDirectory(const char* name, int32_t reserved, BASE_DIR_ENTRY* child,
                            uint32_t lookupFlags) override;
    int32_t createFile(uint32_t permissions) override;
    int32_t createFile(const char* name, uint32_t permissions, BASE_DIR_ENTRY* child,
                       uint32_t lookupFlags) override;
    // [aliases]
    int32_t createAliasFile(BASE_DIR_ENTRY* target) override;
    int32_t moveEntry(const char* childName, BASE_DIR_ENTRY* moved, BASE_DIR_ENTRY* destination,
                      const char* newName, uint32_t flags) override;
    int32_t lookup(const char* name, BASE_DIR_ENTRY* entry, uint32_t flags) override;
    int32_t copyInfo(BASE_DIR_ENTRY* source) override;
    int32_t getEntries(int32_t index, int32_t* count, BASE_DIR_ENTRY* const* entries) override;
    int32_t dump(int32_t indent, bool recurse) override;
    // [aliases]
    int32_t getAlias(std::string* alias) override;
    int32_t isAlias(bool* alias) override;
    int32_t resolveAlias(BASE_DIR_ENTRY** target) override;
    // The path names a reparse point (a link the file system follows); false for a missing path,
    // with success.
    int32_t isLink(bool* link) override;

    // As WIN98_DIR_ENTRY::init, on the wide path as given (the same trims, no absolute path).
    int32_t init(const char16_t* path, BASE_VOLUME* volume, bool exists);
    int32_t setDates(int32_t creationDate, int32_t modifiedDate, int32_t backupDate);
    const std::u16string& fullPath() const noexcept { return mFullPath; }
    // "\\?\" + the full path, with a backslash added for a drive root "X:".
    std::u16string longPath() const;
    bool knownToExist() const noexcept { return fexists; }
    void keepLookupFacts(const WinListedFacts& facts) { mListed = facts; }

private:
    template <class Entry> friend struct WinEntryOps;

    std::u16string mFullPath;
    int32_t keptIndex = -1;
    win32::Handle keptFind = win32::kInvalidHandleValue;
    win32::FindDataW keptRecord;
    WinListedFacts mListed;
};

// The search that answers a lookup of `path` under the thread's lookup snapshot (FsLookupSnapshot):
// a full path as the 8-bit or the wide entry holds it. True with the record's facts when the search
// finds the entry; the entry made for the path keeps them (keepLookupFacts). False without a
// snapshot, when the search fails, and for what a search does not stand for (a drive root, a name
// with wildcards, a named stream): the lookup then asks for the attributes as it does without a
// snapshot, with the same result and errors.
bool FindLookupFacts(const std::string& path, WinListedFacts& facts);
bool FindLookupFacts(const std::u16string& path, WinListedFacts& facts);
