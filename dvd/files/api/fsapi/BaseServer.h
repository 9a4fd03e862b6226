// BASE_SERVER, a provider of volumes, and BASE_LOCAL_SERVER with the process's shared volume table.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/files/api/fsapi/BaseCommon.h"

class BASE_DIR_ENTRY;
class BASE_FILE_CHANNEL;
class BASE_VOLUME;

// Capacity of a server's volume table.
inline constexpr int32_t kFsMaxServerVolumes = 32;

// Conventions as for BASE_DIR_ENTRY (guarded, not implemented); the "not implemented" line names
// the source "api\fsapi\base\base_server" and the server type's name. The virtual operations are
// declared in their slot order.
class BASE_SERVER : public BASE_COMMON, public COMMON_SERVER {
public:
    explicit BASE_SERVER(int32_t serverType);

    // 0.
    int32_t checkInit() override;
    // Releases each volume of its own table (destroying those left without references); reports
    // -16052 when the server's count is not 0.
    virtual ~BASE_SERVER();
    virtual int32_t getServerType();
    // Out first false; guarded.
    virtual int32_t serverFlag(bool* answer);
    // Puts the volume (or none) into the own table at index 0..31; the same volume changes
    // nothing, otherwise the old one is released (destroyed at 0) and the new one held. An index
    // outside 0..31 gives -16071.
    virtual int32_t setVolume(int32_t index, BASE_VOLUME* volume);
    // Not implemented.
    virtual int32_t init(const char* address, uint32_t options);
    virtual int32_t init(const char16_t* address, const char* user, const char* password, uint32_t port,
                         uint32_t options, uint32_t timeout);
    virtual int32_t init(const char* address, const char* user, const char* password);
    // Not implemented (operation text "init()").
    virtual int32_t init();
    // Nothing here.
    virtual int32_t releaseVolumes();
    // Not implemented.
    virtual int32_t getAddr(char* buffer, uint32_t* address);
    virtual int32_t login(const char* user, const char* password);
    virtual int32_t logout();
    virtual int32_t setPassword(const char* user, const char* oldPassword, const char* newPassword);
    virtual int32_t getUserID(const char* user, uint32_t* userID);
    virtual int32_t getGroupID(const char* group, uint32_t* groupID);
    virtual int32_t getUserName(uint32_t userID, char* buffer, uint32_t capacity);
    virtual int32_t getGroupName(uint32_t groupID, char* buffer, uint32_t capacity);
    virtual int32_t getNumberOfVolumes(int32_t* count, bool rescan);
    // The volume count and the table (pointers without references).
    virtual int32_t getVolumes(int32_t* count, BASE_VOLUME* const** table, bool rescan);
    virtual int32_t lookupVolume(int32_t index, BASE_VOLUME** volume, bool rescan);
    // Under the shared table's lock: checkInit (a failure is returned, not stored); then the first
    // volume of getVolumes whose name (at most 31 characters) is as long as the path's volume
    // part (the text before its first backslash) and equal to it (folding letter case unless
    // `exactCase`). No match: one getVolumes with rescan (none when the caller asked for one),
    // then -16049. The volume is given without a reference: hold FsSharedTableLock until one is
    // taken.
    virtual int32_t lookupVolumeByName(BASE_VOLUME** volume, const char* path, bool rescan, bool exactCase);
    // Not implemented.
    virtual int32_t getSystemVolume(BASE_VOLUME** volume);
    // Not implemented. Back ends resolve a full path and hand out a new entry (count 0) that the
    // caller owns even when the lookup fails.
    virtual int32_t lookup(const char* path, BASE_DIR_ENTRY** entry, uint32_t flags);
    virtual int32_t lookupw(const char16_t* path, BASE_DIR_ENTRY** entry);
    virtual int32_t lookupFileChannel(const char* path, uint32_t mode, BASE_FILE_CHANNEL** channel,
                                      uint32_t* granted);
    virtual int32_t isOffLine(bool* offLine);
    // The name, at most capacity - 1 characters, zero-filled up to capacity - 1 (not guarded).
    virtual int32_t getName(char* buffer, uint32_t capacity);
    // 2147483647 and 0; no server of the engine gives them meaning.
    virtual int32_t spareValueA();
    virtual int32_t spareValueB();
    // Guarded; prints the server's lines to standard output; with `recurse` the volumes of its
    // own table too, indented by 6 more.
    virtual int32_t dump(int32_t indent, bool recurse);
    // Not implemented.
    virtual int32_t resolveAlias(BASE_DIR_ENTRY** target, const char* alias, uint32_t flags);

    // 0 when equal. With `exact` the standard byte comparison of at most `length` characters;
    // otherwise at most `length` characters compared after upper-casing, stopping after a
    // terminator in `a`, any difference giving 1.
    static int32_t compareNames(const char* a, const char* b, int32_t length, bool exact);

protected:
    // The "not implemented" line for the operation, then setRetval(-16063).
    int32_t notImplementedHere(const char* operation, int32_t line, const char* source = nullptr);

    int32_t numVols = 0;
    BASE_VOLUME* volumes[kFsMaxServerVolumes] = {}; // counted
    std::string name;                               // at most 32 characters
    int32_t serverType;
};

// Holds the lock of the process's shared volume table for its lifetime. Recursive: an operation
// under the lock may call others that take it. Servers take it around every use of the table and
// the drive scans; a caller that takes a volume from the table without a reference keeps it held
// until it has added its own (a rescan on another thread may otherwise drop the volume).
class FsSharedTableLock {
public:
    FsSharedTableLock();
    ~FsSharedTableLock();
    FsSharedTableLock(const FsSharedTableLock&) = delete;
    FsSharedTableLock& operator=(const FsSharedTableLock&) = delete;
};

// The shared volume table of the process: 32 counted pointers and their count, allocated by the
// first local server constructed with a server type (and again after releaseVolumes freed it);
// the back ends fill it when they scan the drives. Used by several threads (FileSpec objects
// are made on the build's thread and on callers' threads): every use is under FsSharedTableLock.
// Released at process exit.
class BASE_LOCAL_SERVER : public BASE_SERVER {
public:
    // Server type 0; does not touch the shared table.
    BASE_LOCAL_SERVER();
    // Allocates the shared table when none exists.
    explicit BASE_LOCAL_SERVER(int32_t serverType);

    // The same on the shared table (allocated when released before).
    int32_t setVolume(int32_t index, BASE_VOLUME* volume) override;
    // Releases every volume of the shared table (destroying those that reach 0), frees the table
    // and sets the count to 0. The next use of the table allocates a new, empty one.
    int32_t releaseVolumes() override;
    // The address out becomes 0; guarded; 0.
    int32_t getAddr(char* buffer, uint32_t* address) override;
    // Guarded; 0.
    int32_t login(const char* user, const char* password) override;
    int32_t logout() override;
    // Guarded; getVolumes with the rescan flag, giving the count.
    int32_t getNumberOfVolumes(int32_t* count, bool rescan) override;
    // Guarded; with `rescan` or an empty shared table, rescanVolumes first (its result becomes the
    // last result); gives the shared count and table and returns the last result. The table is
    // read under FsSharedTableLock.
    int32_t getVolumes(int32_t* count, BASE_VOLUME* const** table, bool rescan) override;
    // Out false; guarded; 0.
    int32_t isOffLine(bool* offLine) override;
    // An empty name; guarded; 0.
    int32_t getName(char* buffer, uint32_t capacity) override;
    // Guarded; prints the local server's lines; with `recurse` the shared volumes too.
    int32_t dump(int32_t indent, bool recurse) override;
    // Not implemented (source "api\fsapi\base\base_local_server"): back ends scan the drives.
    virtual int32_t rescanVolumes();
    virtual int32_t setWorkingDir(const char* path);

    // Count of the shared table (0 when it is not allocated).
    static int32_t sharedVolumeCount() noexcept;

protected:
    // The shared table, allocated (empty) when there is none; null only when memory runs out.
    // Back ends fill it through setVolume and set the count themselves.
    static BASE_VOLUME** sharedVolumes();
    static void setSharedVolumeCount(int32_t count) noexcept;
};
