// The frame queue and its use stamps.
#include "media/player/FrameQueue.h"

#include <iterator>

namespace delvar {

// Keeps rendered frames in frame order and measures their age by use stamps drawn from one
// counter. A frame arrives with a stamp taken when its render was requested; IsQueued and
// RenumberQueue restamp frames that are still wanted, so that PruneQueue passes them over. The
// mutex is not recursive, so no method here calls another one that locks.
void FrameQueue::EmptyQueue() {
    std::map<int32_t, PlayerFrameHandle> dropped;
    {
        std::lock_guard<std::mutex> hold(lock_);
        dropped.swap(frames_);
        counter_ = 0;
        lastPlayed_ = 0;
    }
    // The frames are released outside the lock: their host buffers go back through the host's suite.
}

void FrameQueue::InsertFrame(const PlayerFrameHandle& frame) {
    // Declared before the guard and so destroyed after it: a displaced frame gives back its host
    // buffer with the lock already free.
    PlayerFrameHandle replaced;
    std::lock_guard<std::mutex> hold(lock_);
    PlayerFrameHandle& slot = frames_[frame->GetFrameNumber()];
    replaced = std::move(slot);
    slot = frame;
}

int32_t FrameQueue::FindFrame(int32_t frame, double rate, PlayerFrameHandle* found) const {
    std::lock_guard<std::mutex> hold(lock_);
    if (frames_.empty()) return kFrameNotFound;
    std::map<int32_t, PlayerFrameHandle>::const_iterator candidate;
    // With 10, 12 and 15 queued, a search for 13 finds 12 playing forward and 15 playing backward,
    // both as nearest; 9 playing forward finds nothing.
    if (rate >= 0) {
        auto after = frames_.upper_bound(frame);
        if (after == frames_.begin()) return kFrameNotFound;
        candidate = std::prev(after);
    } else {
        candidate = frames_.lower_bound(frame);
        if (candidate == frames_.end()) return kFrameNotFound;
    }
    *found = candidate->second;
    return candidate->first == frame ? kFrameExact : kFrameNearest;
}

bool FrameQueue::IsQueued(int32_t frame) {
    std::lock_guard<std::mutex> hold(lock_);
    const auto entry = frames_.find(frame);
    if (entry == frames_.end()) return false;
    PlayerFrame& queued = *entry->second;
    // With the counter at 40, stamp 39 is the newest and stays, while stamp 12 becomes 40. Without
    // the test, repeated look-ups of one frame would inflate FramesAhead.
    if (queued.GetUseStamp() + 1 != counter_) queued.SetUseStamp(counter_++);
    return true;
}

size_t FrameQueue::PruneQueue() {
    PlayerFrameHandle pruned;
    std::lock_guard<std::mutex> hold(lock_);
    if (frames_.size() > size_t(kQueuePruneAbove)) {
        for (auto entry = frames_.begin(); entry != frames_.end(); ++entry) {
            // At counter 200, stamps below 90 qualify. The loop must end after the erase, which
            // invalidates the iterator.
            if (entry->second->GetUseStamp() < counter_ - kQueuePruneAbove) {
                pruned = std::move(entry->second);
                frames_.erase(entry);
                break;
            }
        }
    }
    return frames_.size();
}

int32_t FrameQueue::RenumberQueue(int32_t f, bool forward) {
    std::lock_guard<std::mutex> hold(lock_);
    int32_t last = f;
    if (forward) {
        for (auto entry = frames_.lower_bound(f); entry != frames_.end(); ++entry) {
            entry->second->SetUseStamp(counter_++);
            last = entry->first;
        }
    } else {
        // A reverse iterator points at the element before its base, so the walk starts at the
        // greatest number not above f.
        for (auto entry = std::make_reverse_iterator(frames_.upper_bound(f)); entry != frames_.rend();
             ++entry) {
            entry->second->SetUseStamp(counter_++);
            last = entry->first;
        }
    }
    return last;
}

PlayerFrameHandle FrameQueue::TakeDeviceFrame() {
    std::lock_guard<std::mutex> hold(lock_);
    // The move leaves the member null, so a frame is handed out once.
    return std::move(deviceFrame_);
}

void FrameQueue::SetDeviceFrame(PlayerFrameHandle frame) {
    std::lock_guard<std::mutex> hold(lock_);
    // The previous frame ends up in the parameter, which outlives the guard, so it too is released
    // outside the lock.
    deviceFrame_.swap(frame);
}

int32_t FrameQueue::NextStamp() {
    std::lock_guard<std::mutex> hold(lock_);
    return counter_++;
}

int32_t FrameQueue::Counter() const {
    std::lock_guard<std::mutex> hold(lock_);
    return counter_;
}

void FrameQueue::SetCounter(int32_t counter) {
    std::lock_guard<std::mutex> hold(lock_);
    counter_ = counter;
}

void FrameQueue::SetLastPlayedStamp(int32_t stamp) {
    std::lock_guard<std::mutex> hold(lock_);
    lastPlayed_ = stamp;
}

int32_t FrameQueue::LastPlayedStamp() const {
    std::lock_guard<std::mutex> hold(lock_);
    return lastPlayed_;
}

int32_t FrameQueue::FramesAhead() const {
    std::lock_guard<std::mutex> hold(lock_);
    const int32_t ahead = counter_ - lastPlayed_;
    return ahead < 0 ? 0 : ahead;
}

size_t FrameQueue::Count() const {
    std::lock_guard<std::mutex> hold(lock_);
    return frames_.size();
}

} // namespace delvar
