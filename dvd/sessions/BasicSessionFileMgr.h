// The session-file manager: one opened session file, its current stream and its place in the cache.
#pragma once

#include <cstdint>

#include "dvd/platform/streams/CountedPtr.h"
#include "dvd/streams/DVDStream.h"

// Where the current stream stands after a seek: the time in seconds and the byte offset in its data
// file (0 while the stream does not report it).
struct DVDStreamPosition {
    double seconds = 0.0;
    int64_t byteOffset = 0;
};

// The session-file cache's record of one opened session file. The cache owns it; every manager
// that refers to it counts itself in `usageCount` for as long as it does.
struct SessionCacheEntry {
    int32_t usageCount = 0;
};

// Gives access to the current stream of one session file. Managers are values: copies share the
// stream (through its counted handle) and the cache entry (whose usage count they raise). This is
// the least form the multi-session accessor needs; the session file's project editor is not held
// here. Used by one thread at a time.
class BasicSessionFileMgr {
public:
    // No stream, no cache entry, time and position 0.
    BasicSessionFileMgr() noexcept = default;
    // Over `stream` (may be empty) and `cacheEntry` (may be null; its usage count is raised).
    // `time` and `position` are in 27 MHz ticks; `frameRateFlag` marks the session's film rate.
    BasicSessionFileMgr(CountedPtr<DVDStream> stream, SessionCacheEntry* cacheEntry, int64_t time = 0,
                        int64_t position = 0, bool frameRateFlag = false) noexcept;
    // Same stream handle, time, position and flag; the cache entry's usage count goes up by one.
    BasicSessionFileMgr(const BasicSessionFileMgr& other) noexcept;
    // The usage count moves from the old cache entry to the new one; stream handle, time, position
    // and flag are copied. Self-assignment changes nothing.
    BasicSessionFileMgr& operator=(const BasicSessionFileMgr& other) noexcept;
    // Releases the cache entry (usage count minus one) and the stream handle.
    virtual ~BasicSessionFileMgr();

    // Slot 5: the current stream, null when none.
    virtual DVDStream* GetCurrentStream() const;
    // Slot 14: seeks the current stream to the time in seconds; false without a stream or when the
    // stream cannot be positioned there. `reachedSeconds` (optional) receives the stream's time
    // after a successful seek.
    virtual bool SeekToSeconds(double seconds, double* reachedSeconds = nullptr);
    // Slot 17: the position reached by the last successful seek; the zero record without a stream.
    virtual DVDStreamPosition GetCurrentPosition();

    SessionCacheEntry* GetCacheEntry() const noexcept { return cacheEntry_; }
    int64_t GetTime() const noexcept { return time_; }
    int64_t GetPosition() const noexcept { return position_; }
    bool GetFrameRateFlag() const noexcept { return frameRateFlag_; }

private:
    CountedPtr<DVDStream> stream_;
    SessionCacheEntry* cacheEntry_ = nullptr; // not owned
    int64_t time_ = 0;
    int64_t position_ = 0;
    bool frameRateFlag_ = false;
    DVDStreamPosition current_;
};
