// The cache's re-entrant reader-writer lock over three Morlane semaphores, and the scoped sections
// that hold it for reading or writing.
#pragma once

#include <cstdint>
#include <vector>

#include "outside/morlane/Morlane.h"

namespace imagecache {

class Section;

// Re-entrant in both modes for the thread that holds it; a thread that reads may also write (its own
// read entries are lifted while it waits for the other readers, and given back); newcomers that
// have to wait pass `gate` one at a time, while threads that already hold the lock never wait there.
// Every field is read and changed only while `guard` is held.
class ReaderWriterLock {
public:
    // Creates `guard`, then `gate`, then `drained`.
    ReaderWriterLock();
    ~ReaderWriterLock();
    ReaderWriterLock(const ReaderWriterLock&) = delete;
    ReaderWriterLock& operator=(const ReaderWriterLock&) = delete;

    // Blocks until the calling thread holds the lock in the section's mode.
    void Acquire(Section& section);
    // Ends one hold of the calling thread in the section's mode; a read release without an entry
    // of the caller changes nothing but a wake-up.
    void Release(Section& section);

    // For tests: a copy of the fields, taken under `guard`.
    struct Snapshot {
        std::vector<int32_t> readers;
        int32_t writer = 0;
        int32_t writerDepth = 0;
    };
    Snapshot Inspect();
    // For tests: the semaphore newcomers queue at.
    morlane::SysHandle GateForTesting() const { return gate_; }

private:
    std::vector<int32_t> readers_; // one entry per read hold, by thread identifier
    int32_t writer_ = 0;
    int32_t writerDepth_ = 0;
    morlane::SysHandle guard_ = 0;
    morlane::SysHandle gate_ = 0;
    morlane::SysHandle drained_ = 0; // released when a read hold or the last write hold ends
};

// Holds the lock from construction to destruction: mode 0 reads, 1 writes.
class Section {
public:
    Section(ReaderWriterLock& lock, int32_t mode) : mode_(mode), lock_(&lock) {
        lock_->Acquire(*this);
        held_ = true;
    }
    explicit Section(ReaderWriterLock& lock) : Section(lock, 0) {}
    virtual ~Section() {
        if (held_) lock_->Release(*this);
        held_ = false;
    }
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;

    int32_t Mode() const { return mode_; }

protected:
    // A section that does not hold the lock yet, for tests of the release rule.
    struct Unheld {};
    Section(ReaderWriterLock& lock, int32_t mode, Unheld) : mode_(mode), lock_(&lock) {}

private:
    int32_t mode_;
    ReaderWriterLock* lock_;
    bool held_ = false;
};

// Holds the lock for writing.
class WriterSection : public Section {
public:
    explicit WriterSection(ReaderWriterLock& lock) : Section(lock, 1) {}
    ~WriterSection() override = default;
};

} // namespace imagecache
