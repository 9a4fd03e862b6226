// Client handles on directory entries and file channels, the scoped enumeration hold and lookup snapshot.
#pragma once

#include <cstdint>
#include <string>

class BASE_DIR_ENTRY;
class BASE_FILE_CHANNEL;
class FsChannelHandle;
class QSE_VOLUME;
struct FsAsyncRequest;

// A counted value handle on a directory entry (one pointer; copies share the entry and add a
// reference; the last release destroys it). Every operation that reaches the entry answers
// -16033 without a report when the handle is empty; otherwise it returns the entry's result
// unchanged (BASE_DIR_ENTRY documents each operation). No lock: one thread at a time.
class FsHandle {
public:
    FsHandle() noexcept = default;
    // A new, empty entry from the flavour of the volume type; an empty handle when the type has
    // no flavour (type 0 never has one) or the flavour makes none.
    explicit FsHandle(int32_t volumeType);
    FsHandle(const FsHandle& other);
    // Wraps the entry (or none) with a reference; the volume type is not used.
    FsHandle(int32_t volumeType, BASE_DIR_ENTRY* entry);
    FsHandle& operator=(const FsHandle& other);
    ~FsHandle();

    // Releases the entry (destroying it at 0) and leaves the handle empty.
    void reset();
    // No change for the same entry; otherwise resets, then holds the new entry with a reference.
    void assign(BASE_DIR_ENTRY* entry);
    void assign(const FsHandle& other);
    BASE_DIR_ENTRY* get() const noexcept { return entry_; }
    bool empty() const noexcept { return entry_ == nullptr; }

    // The entry's checkInit with its quiet flag set for the call (restored afterwards).
    int32_t checkInit();
    // The entry's volume type; 0 when empty.
    int32_t getVolumeType() const;
    // The entry's volume, assigned into `volume`.
    int32_t getVolume(QSE_VOLUME& volume);
    // The volume's feature bits; 0 when empty.
    uint32_t getVolumeFeatures();
    // True when the volume has any bit of the mask; false when empty.
    bool hasVolumeFeature(uint32_t mask);
    int32_t getName(char* buffer, uint32_t capacity);
    int32_t getNameW(char16_t* buffer, uint32_t capacity);
    int32_t getPath(uint32_t capacity, char* buffer);
    int32_t getPathW(uint32_t capacity, char16_t* buffer);
    int32_t isDirectory(bool* directory);
    int32_t isRoot(bool* root);
    // A new empty entry of the same volume type filled by the entry's getParent; assigned into
    // `parent` also when that fails. -16033 when no new entry can be made.
    int32_t getParent(FsHandle& parent);
    int32_t getCreationDate(int32_t* date);
    int32_t setCreationDate(int32_t date);
    int32_t getModifiedDate(int32_t* date);
    int32_t setModifiedDate(int32_t date);
    int32_t getBackupDate(int32_t* date);
    int32_t setBackupDate(int32_t date);
    int32_t GetAccess(uint32_t* access);
    int32_t getAttributes(uint16_t* attributes);
    int32_t setAttributes(uint16_t attributes);
    // System (0x04), hidden (0x01) and read-only (0x20), in that order.
    int32_t getAttributeFlags(bool* system, bool* hidden, bool* readOnly);
    // A 32-byte record and a 16-byte extended record, either may be null.
    int32_t getFinderInfo(uint8_t* finderInfo, uint8_t* extendedInfo);
    int32_t setFinderInfo(const uint8_t* finderInfo, const uint8_t* extendedInfo);
    int32_t remove();
    int32_t getMediaByteLocation(uint64_t* location);
    int32_t getLogicalSize(uint64_t* size);
    int32_t getRsrcLogicalSize(uint64_t* size);
    int32_t setLogicalSize(uint64_t size);
    // Opens a channel and wraps it in a newly allocated FsChannelHandle (the caller deletes it);
    // *channel stays null when the entry gives no channel. When the handle cannot be allocated the
    // channel is closed and destroyed and the answer is -16033. A null `channel` gives -16071.
    int32_t open(uint32_t mode, FsChannelHandle** channel, uint32_t* granted);
    // Opens a channel, assigns it into `channel` and writes the granted mode back into *mode.
    int32_t open(uint32_t* mode, FsChannelHandle& channel);
    // The entry's one-argument forms: create the folder or the empty file at its own path.
    int32_t createDirectory(const char* name);
    int32_t createFile(uint32_t permissions);
    // An alias of the target in this folder; an empty target passes none.
    int32_t createAliasFile(const FsHandle& target);
    int32_t exists(bool* existsOut);
    // Moves this entry: reads its name (at most 510 characters), takes its parent and asks the
    // parent's moveEntry to move the child of that name into `destination` (null: the parent)
    // under `newName`, giving it a new empty entry to fill. The handle keeps its old entry.
    int32_t moveEntry(const FsHandle* destination, const char* newName, uint32_t flags);
    // A new empty entry of the same type filled by this folder's lookup of the name; assigned into
    // `entry` also when the lookup fails; the lookup's result.
    int32_t lookup(const char* name, FsHandle& entry, uint32_t flags);
    // Dates, finder information and attributes of the source; -16033 when either handle is empty.
    int32_t copyInfo(const FsHandle& source);
    // Fills up to *count handles of `entries` with the folder's entries from *index on, one
    // entry per attempt, advancing *index once per attempt (also for the attempt that finds no
    // more); *count becomes the number filled. A wanted count of 0 or less returns 0 at once;
    // otherwise a null array gives -16071.
    int32_t getEntries(int32_t* index, int32_t* count, FsHandle* entries);
    int32_t getEntryCount(uint32_t* count);
    int32_t getFileCount(uint32_t* count);
    int32_t getAlias(std::string* alias);
    int32_t isAlias(bool* alias);
    // The entry is a link the file system follows (BASE_DIR_ENTRY::isLink).
    int32_t isLink(bool* link);
    // The alias's target, assigned into `target`.
    int32_t resolveAlias(FsHandle& target);
    // The entry's auto-update switch: false and nothing when empty.
    bool getAutoUpdate() const;
    void setAutoUpdate(bool on);

private:
    BASE_DIR_ENTRY* entry_ = nullptr; // counted
};

// A counted value handle on a file channel, with FsHandle's rules (-16033 when empty, the last
// release destroys the channel). Operations forward to BASE_FILE_CHANNEL.
class FsChannelHandle {
public:
    FsChannelHandle() noexcept = default;
    // Wraps the channel (or none) with a reference.
    explicit FsChannelHandle(BASE_FILE_CHANNEL* channel);
    FsChannelHandle(const FsChannelHandle& other);
    FsChannelHandle& operator=(const FsChannelHandle& other);
    ~FsChannelHandle();

    void reset();
    void assign(BASE_FILE_CHANNEL* channel);
    BASE_FILE_CHANNEL* get() const noexcept { return channel_; }
    bool empty() const noexcept { return channel_ == nullptr; }

    // The open flags the channel was made with.
    int32_t getOpenFlags(uint32_t* flags);
    int32_t setPos(int64_t* position, int32_t mode);
    int32_t getPos(uint64_t* position);
    int32_t setEof(uint64_t length);
    int32_t getEof(uint64_t* length);
    int32_t read(void* buffer, uint32_t length, uint32_t* count, uint32_t reserved, FsAsyncRequest* request);
    int32_t write(const void* buffer, uint32_t length, uint32_t reserved, FsAsyncRequest* request);
    int32_t close();
    int32_t flush();
    int32_t purge();
    // Through the channel's volume; false or 0 when empty or without a volume.
    bool hasVolumeFeature(uint32_t mask);
    uint32_t getVolumeFeatures();
    // Answered trivially by every channel of the engine (0, and false).
    int32_t spareSetting(int32_t value);
    int32_t spareQuery(bool* answer);
    // 0 in the base; the Windows channels answer their open state.
    int32_t getOpenState(uint32_t* state);

private:
    BASE_FILE_CHANNEL* channel_ = nullptr; // counted
};

// For the life of the guard, sets the entry's enumeration-hold flag when it was clear, and
// clears it again at the end only if it set it. Holds the entry with a reference. Null does
// nothing.
class FsEnumerationHold {
public:
    explicit FsEnumerationHold(BASE_DIR_ENTRY* entry);
    explicit FsEnumerationHold(const FsHandle& handle);
    FsEnumerationHold(const FsEnumerationHold&) = delete;
    FsEnumerationHold& operator=(const FsEnumerationHold&) = delete;
    ~FsEnumerationHold();

private:
    BASE_DIR_ENTRY* entry_;
    bool setHere_ = false;
};

// For its life, the entries that this thread looks up on the local volumes (the local server's
// lookup and an entry's lookup of a name) keep the search record their lookup found, as the entries
// of a folder listing keep theirs, and answer the read-only queries from it (folder, link,
// attributes, access, dates, size, the name as stored): one look at a file serves every question
// asked of it. Changes made through such an entry make it ask again at once, as for a listed entry.
// What lookups kept lapses when the thread's outermost snapshot ends: from then on, and on any
// other thread, those entries ask the platform at each query again. A change made meanwhile by
// anyone else shows only after the snapshot: it is for a caller that reads many files it does not
// change meanwhile (the scan of a disc image's files). Snapshots nest; only the outermost counts.
class FsLookupSnapshot {
public:
    FsLookupSnapshot() noexcept;
    FsLookupSnapshot(const FsLookupSnapshot&) = delete;
    FsLookupSnapshot& operator=(const FsLookupSnapshot&) = delete;
    ~FsLookupSnapshot();

    // The number of the thread's outermost open snapshot, 0 when none is open; a number is never
    // given twice in a process.
    static uint64_t Current() noexcept;

private:
    bool outermost_ = false;
};
