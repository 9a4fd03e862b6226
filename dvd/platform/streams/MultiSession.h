// Several session files as consecutive windows on one timeline: byte counts and seeking by time.
#pragma once

#include <cstdint>
#include <deque>

#include "dvd/sessions/BasicSessionFileMgr.h"

// Ticks of the 27 MHz clock per second: the unit of every time of the accessor.
inline constexpr int64_t kMultiSessionTicksPerSecond = 27000000;

// Error codes of the accessor (domain 'DVer').
inline constexpr int32_t kMultiSessionNoEntries = -19891;   // seek with no entries
inline constexpr int32_t kMultiSessionSeekOutside = -19892; // seek before 0 or after the end
inline constexpr int32_t kMultiSessionBeforeFirst = -19893; // seek before the first window
inline constexpr int32_t kMultiSessionEmptyWindow = -19894; // a window over 1.2 s yields no bytes
inline constexpr int32_t kMultiSessionOverlap = -19895;     // a window starts before the last ends
inline constexpr int32_t kMultiSessionNotStored = -19896;   // an entry could not be stored
inline constexpr int32_t kMultiSessionEndOfStream = -19901; // "End of stream has been reached"

// Presents session files as windows on one timeline, in the order added. Each window maps
// [start, start + length) of the combined timeline to the session file's own times from
// `position` on. The accessor keeps its own copies of the managers. One thread at a time.
class MultiSessionFileAccessor {
public:
    // One window: the session file, the time inside it where the window starts, and the window's
    // start and length on the combined timeline (27 MHz ticks).
    struct Entry {
        BasicSessionFileMgr manager;
        int64_t position = 0;
        int64_t start = 0;
        int64_t length = 0;
    };

    MultiSessionFileAccessor() = default;
    MultiSessionFileAccessor(const MultiSessionFileAccessor& other) = default;

    // Slot 0: destroys the entries.
    virtual ~MultiSessionFileAccessor();
    // Slot 1: appends a copy of the window. A window that starts before the last one ends stores
    // -19895 and answers it without storing; a copy that cannot be made answers -19896. Otherwise
    // the end grows to start + length when that is later, and the stored error is answered (0
    // unless an earlier call set one).
    virtual int32_t AddSession(const BasicSessionFileMgr& manager, int64_t position, int64_t start,
                               int64_t length);
    // Slot 2: the last error code.
    virtual int32_t GetError() const;
    // Slot 3: the end of the combined timeline (the latest start + length added; 0 when none).
    virtual int64_t GetEnd() const;
    // Slot 4: seeks the session file of the last window starting at or before `time` to the
    // matching time inside it, and makes that window current. Raises KV_X 'DVer' -19891 without
    // windows, -19892 for a negative time or one after the end, -19893 before the first window (the
    // code is stored first). A session file that cannot seek there stores -19901 and answers false.
    virtual bool SeekTime(int64_t time);
    // Slot 5: the current group of pictures of the current window's stream (the manager's
    // GetCurrentGOP); the zero record without windows or when the stream gives none.
    virtual VideoAccessUnit CurrentPosition();
    // Slot 6: SizeBetween(0, end).
    virtual int64_t TotalSize();
    // Slot 7: the data bytes of every window's stream (proxies count 0) inside [t0, t1). A window
    // of more than 1.2 s (32,400,000 ticks) that yields no bytes stores -19894; the sum is still
    // answered.
    virtual int64_t SizeBetween(int64_t t0, int64_t t1);
    // Slot 8: copies entries, error, end and current window.
    virtual MultiSessionFileAccessor& operator=(const MultiSessionFileAccessor& other);
    // Slot 9: stores the code and answers it.
    virtual int32_t SetError(int32_t code);

    int32_t GetEntryCount() const noexcept { return static_cast<int32_t>(entries_.size()); }
    int32_t GetCurrentIndex() const noexcept { return current_; }

private:
    std::deque<Entry> entries_;
    int32_t error_ = 0;
    int64_t end_ = 0;
    int32_t current_ = 0;
};
