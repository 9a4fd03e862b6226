// The player's queue of rendered frames, keyed by frame number, with the use stamps that age its
// entries and the frame waiting for the DV device outside playback. Every operation holds the queue
// lock for its whole run; the device delivery, the desktop step and render completions on host
// threads share it.
#pragma once

#include "media/player/PlayerFrame.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace delvar {

// A shared frame: copies share one atomic count; the last one destroys the frame (releasing its
// host buffer and DV bytes).
using PlayerFrameHandle = std::shared_ptr<PlayerFrame>;

// Entries past this count are aged out, one per prefetch step, once older than this many stamps.
inline constexpr int32_t kQueuePruneAbove = 110;

// Answers of FindFrame.
inline constexpr int32_t kFrameNotFound = 0;
inline constexpr int32_t kFrameExact = 1;
inline constexpr int32_t kFrameNearest = 2;

class FrameQueue {
public:
    // Drops every entry; the use-stamp counter and the last played stamp return to 0.
    void EmptyQueue();
    // Replaces any entry of the same frame number.
    void InsertFrame(const PlayerFrameHandle& frame);
    // With rate >= 0 the entry with the greatest number not above `frame`, else the one with the
    // smallest number not below it; 1 when its number is `frame`, 2 for another, 0 for none.
    int32_t FindFrame(int32_t frame, double rate, PlayerFrameHandle* found) const;
    // Whether `frame` is queued; a queued entry whose stamp is not the one just given gets the
    // counter's value as its stamp, and the counter advances.
    bool IsQueued(int32_t frame);
    // Above 110 entries, removes the first in frame order whose stamp is below counter - 110;
    // answers the count after.
    size_t PruneQueue();
    // Gives the entries from f on (forward: ascending, numbers >= f; backward: descending, <= f)
    // the next stamps in walking order; answers the last number walked, or f when none.
    int32_t RenumberQueue(int32_t f, bool forward);

    PlayerFrameHandle TakeDeviceFrame();
    void SetDeviceFrame(PlayerFrameHandle frame);

    // The next use stamp to give, taken and advanced at once.
    int32_t NextStamp();
    int32_t Counter() const;
    void SetCounter(int32_t counter);
    void SetLastPlayedStamp(int32_t stamp);
    int32_t LastPlayedStamp() const;
    // counter - last played stamp, 0 when that is negative.
    int32_t FramesAhead() const;
    size_t Count() const;

private:
    mutable std::mutex lock_;
    std::map<int32_t, PlayerFrameHandle> frames_;
    int32_t counter_ = 0;
    int32_t lastPlayed_ = 0;
    PlayerFrameHandle deviceFrame_;
};

} // namespace delvar
