// BASE_FILE_CHANNEL: an open file read and written at a 64-bit position, with default answers.
#pragma once

#include <cstdint>

#include "dvd/files/api/fsapi/BaseCommon.h"

class BASE_DIR_ENTRY;
class BASE_VOLUME;
struct FsAsyncRequest;

// Open flag asking for threaded I/O.
inline constexpr uint32_t kFsOpenThreaded = 0x4000;

// Conventions as for BASE_DIR_ENTRY (guarded, not implemented); the "not implemented" line names
// the source "api\fsapi\base\base_filechan" and the channel's volume type. The virtual
// operations are declared in their slot order.
class BASE_FILE_CHANNEL : public BASE_COMMON, public COMMON_FILE_CHANNEL {
public:
    // Holds the volume (may be null) with a reference. Position 0, priority 300, retry interval
    // 3000 ms, 10 retries, reservation 0, threaded when the flags have 0x4000, close flag and
    // open state set.
    BASE_FILE_CHANNEL(int32_t volumeType, BASE_VOLUME* volume, int32_t fileID, uint32_t openFlags);

    // 0.
    int32_t checkInit() override;
    // Drops the volume's reference (destroying it at 0); reports -16052 when the channel's own
    // count is not 0.
    virtual ~BASE_FILE_CHANNEL();
    // Guarded; the open state.
    virtual int32_t isOpen(bool* open);
    // 0; no channel class gives it meaning (callers pass 1).
    virtual int32_t spareSetting(int32_t value);
    // False; 0.
    virtual int32_t spareQuery(bool* answer);
    // The volume, no reference added.
    virtual BASE_VOLUME* getVolumePtr();
    // The volume, no reference added; 0.
    virtual int32_t getVolume(BASE_VOLUME** volume);
    // Guarded; fills nothing and returns 0 (back ends make the entry stand for the channel's file).
    virtual int32_t getFileEntry(BASE_DIR_ENTRY* entry);
    // Guarded; the position.
    virtual int32_t getPos(uint64_t* position);
    // Guarded. A requested value whose high 32 bits are not 0 (every negative value too) needs
    // takesLargePositions, else not implemented. Mode 0: the position becomes the value; 1: the
    // value is added; 2: end of file (getEof, whose failure is returned) plus the value; any
    // other mode leaves the position. The position is written back into `position`.
    virtual int32_t setPos(int64_t* position, int32_t mode);
    // Guarded; not implemented.
    virtual int32_t setEof(uint64_t length);
    virtual int32_t getEof(uint64_t* length);
    // Guarded; not implemented. `reserved` is 0 from every caller; `request` null for a
    // synchronous transfer.
    virtual int32_t read(void* buffer, uint32_t length, uint32_t* count, uint32_t reserved,
                         FsAsyncRequest* request);
    // Forwards to read.
    virtual int32_t readAgain(void* buffer, uint32_t length, uint32_t* count, uint32_t reserved,
                              FsAsyncRequest* request);
    // Guarded; not implemented.
    virtual int32_t write(const void* buffer, uint32_t length, uint32_t reserved, FsAsyncRequest* request);
    // Forwards to write.
    virtual int32_t writeAgain(const void* buffer, uint32_t length, uint32_t reserved,
                               FsAsyncRequest* request);
    // Guarded; not implemented.
    virtual int32_t flush();
    virtual int32_t purge();
    virtual int32_t close();
    // Guarded; prints the channel's lines to standard output; with `recurse` the volume's too
    // (same indent; its failure ends the dump). The indent is capped at 263 spaces.
    virtual int32_t dump(int32_t indent, bool recurse);
    // Out first 0; guarded. Back ends answer their open state.
    virtual int32_t getOpenState(uint32_t* state);

    // No change for the same volume; else the old one's reference is dropped and the new one held.
    void SetVolume(BASE_VOLUME* volume);
    // Guarded; the open flags.
    int32_t getOpenFlags(uint32_t* flags);
    int32_t getVolumeType() const noexcept { return volumeType; }

protected:
    // Whether setPos takes positions of 4 GiB and more: by default when the volume has feature 0x01;
    // a channel over a file that may be that large answers true itself.
    virtual bool takesLargePositions() const;
    // The "not implemented" line for the operation, then setRetval(-16063).
    int32_t notImplementedHere(const char* operation, int32_t line);

    int32_t volumeType;
    uint32_t flags;                // open flags
    BASE_VOLUME* volume = nullptr; // counted
    int32_t dirid;                 // file identifier
    uint64_t fPos = 0;
    uint32_t priority = 300;
    uint32_t retry_interval_ms = 3000;
    uint32_t num_retries = 10;
    uint32_t reservation = 0;
    bool fThreading;
    bool fCloseFlag = true;
    bool fOpen = true; // open state
};
