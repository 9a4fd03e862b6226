// The reader-writer lock's acquire and release rules.
#include "title/imagecache/ReaderWriterLock.h"

#include <algorithm>

namespace imagecache {

namespace {

// Lets a thread in at once, under guard_, when it already writes or when it reads and wants to
// read again. Others queue at gate_, and the one past it sleeps on drained_ until the holders in
// its way have left. Release removes a hold and signals drained_, so that the waiter tests the
// fields again.
constexpr int32_t kWrite = 1;

int32_t Me() {
    return int32_t(morlane::SysGetCurrentThreadId());
}

void Wait(morlane::SysHandle semaphore) {
    morlane::SysWaitForObject(semaphore, morlane::kSysNoTimeLimit);
}

void Signal(morlane::SysHandle semaphore) {
    morlane::SysReleaseSemaphore(semaphore, 1, nullptr);
}

} // namespace

ReaderWriterLock::ReaderWriterLock()
    : guard_(morlane::SysCreateSemaphore(1, 1, nullptr)), gate_(morlane::SysCreateSemaphore(1, 1, nullptr)),
      drained_(morlane::SysCreateSemaphore(0, 1, nullptr)) {}

ReaderWriterLock::~ReaderWriterLock() {
    morlane::SysDestroySemaphore(guard_);
    morlane::SysDestroySemaphore(gate_);
    morlane::SysDestroySemaphore(drained_);
}

void ReaderWriterLock::Acquire(Section& section) {
    const int32_t me = Me();
    const bool write = section.Mode() == kWrite;
    Wait(guard_);
    if (me == writer_) {
        if (write)
            ++writerDepth_;
        else
            readers_.push_back(me);
        Signal(guard_);
        return;
    }
    // Waiting at the gate here could deadlock: a writer already past it may be waiting for this
    // thread's own read entry to go.
    if (!write && std::find(readers_.begin(), readers_.end(), me) != readers_.end()) {
        readers_.push_back(me);
        Signal(guard_);
        return;
    }
    size_t lifted = 0;
    if (write) {
        // A thread with 2 read entries gives up both, since it would otherwise wait for itself,
        // and gets both back once it writes. Another writer may run in between, so what was read
        // before may have changed.
        const auto kept = std::remove(readers_.begin(), readers_.end(), me);
        lifted = size_t(readers_.end() - kept);
        readers_.erase(kept, readers_.end());
        if (lifted > 0 && readers_.empty()) Signal(drained_);
    }
    Signal(guard_);
    Wait(gate_);
    // Holding the gate no newcomer enters; holders can only leave. The condition is tested under
    // guard after every wake-up, and guard stays held once it holds.
    for (;;) {
        Wait(guard_);
        const bool clear = write ? readers_.empty() && writerDepth_ == 0 : writerDepth_ == 0;
        if (clear) break;
        Signal(guard_);
        // guard_ is free during this wait because Release needs it to remove a hold. A leftover
        // signal costs only one more test.
        Wait(drained_);
    }
    readers_.insert(readers_.end(), write ? lifted : 1, me);
    if (write) {
        writer_ = me;
        ++writerDepth_;
    }
    Signal(guard_);
    Signal(gate_);
}

void ReaderWriterLock::Release(Section& section) {
    const int32_t me = Me();
    Wait(guard_);
    if (section.Mode() == kWrite) {
        if (writerDepth_ > 0 && --writerDepth_ == 0) {
            writer_ = 0;
            Signal(drained_);
        }
    } else {
        const auto found = std::find(readers_.begin(), readers_.end(), me);
        if (found != readers_.end()) readers_.erase(found);
        Signal(drained_);
    }
    Signal(guard_);
}

ReaderWriterLock::Snapshot ReaderWriterLock::Inspect() {
    Wait(guard_);
    Snapshot snapshot{readers_, writer_, writerDepth_};
    Signal(guard_);
    return snapshot;
}

} // namespace imagecache
