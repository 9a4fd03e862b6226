// Media samples of the video graph stand-in: the sample over memory, and the allocator pool of counted
// samples.
#include "outside/dshow/MediaSample.h"
#include "outside/dshow/FilterBase.h"

#include <cstddef>

namespace dshow {

// Pools media buffers and tracks their times and flags. An allocator sizes its pool in
// SetProperties, builds the samples in Commit and hands them out one at a time from GetBuffer. A
// sample counts its references, and the Release that reaches zero clears it, puts it back on the
// free list and wakes waiting threads. ToStream turns a sample into a stream record whose holder
// owns one of those references. The pool's mutex guards the free list, the properties and the
// committed flag, but not a sample's own fields.
MediaSample::~MediaSample() = default;

// A size of zero or below gives an empty buffer, as a negative number turned into size_t would ask
// for a huge one.
MemoryMediaSample::MemoryMediaSample(int32_t size) : buffer_(size > 0 ? size_t(size) : 0) {}

MemoryMediaSample::~MemoryMediaSample() = default;

int32_t MemoryMediaSample::GetPointer(uint8_t** buffer) {
    if (!buffer) return kErrorPointer;
    *buffer = buffer_.data();
    return kOk;
}

int32_t MemoryMediaSample::GetSize() {
    return int32_t(buffer_.size());
}

int32_t MemoryMediaSample::SetActualDataLength(int32_t length) {
    if (length < 0 || size_t(length) > buffer_.size()) return kErrorBufferOverflow;
    actualLength_ = length;
    return kOk;
}

int32_t MemoryMediaSample::GetActualDataLength() {
    return actualLength_;
}

} // namespace dshow

namespace dshow {

// The buffers of one allocator. Shared by the allocator and every sample's downstream holder, so
// that it lives until the last of them lets go.
struct SamplePool {
    std::mutex mutex;
    std::condition_variable returned;
    AllocatorProperties properties;
    bool committed = false;
    std::vector<std::unique_ptr<CMediaSample>> samples;
    // Points into samples, which owns them. A sample is out exactly when it is missing from this
    // list, so equal sizes mean that none is out.
    std::vector<CMediaSample*> free;
    // Weak because a strong pointer here would make the pool own itself and never be freed.
    std::weak_ptr<SamplePool> self; // for the holders of handed-out samples

    void GiveBack(CMediaSample* sample) {
        // Cleared before it joins the free list: from then on another thread may take it and start
        // filling it.
        sample->Clear();
        std::lock_guard hold(mutex);
        free.push_back(sample);
        returned.notify_all();
    }
};

CMediaSample::CMediaSample(SamplePool& pool, int32_t size) : MemoryMediaSample(size), pool_(pool) {}

CMediaSample::~CMediaSample() = default;

uint32_t CMediaSample::AddRef() {
    return ++references_;
}

uint32_t CMediaSample::Release() {
    // The decrement is atomic, so just one caller sees zero and the sample goes back once. After
    // that it may already belong to someone else, hence the result comes from the local copy.
    const uint32_t left = --references_;
    if (left == 0) pool_.GiveBack(this);
    return left;
}

void CMediaSample::Clear() {
    SetActualDataLength(0);
    hasTime_ = hasStop_ = hasMediaTime_ = false;
    start_ = stop_ = mediaStart_ = mediaStop_ = 0;
    syncPoint_ = discontinuity_ = preroll_ = false;
}

int32_t CMediaSample::GetTime(int64_t* start, int64_t* stop) {
    if (!start || !stop) return kErrorPointer;
    if (!hasTime_) return kErrorSampleTimeNotSet;
    *start = start_;
    *stop = hasStop_ ? stop_ : start_ + 1;
    return hasStop_ ? kOk : kNoStopTime;
}

int32_t CMediaSample::SetTime(const int64_t* start, const int64_t* stop) {
    hasTime_ = start != nullptr;
    // A stop time counts only together with a start, so a null start drops the stop as well.
    hasStop_ = hasTime_ && stop != nullptr;
    start_ = hasTime_ ? *start : 0;
    stop_ = hasStop_ ? *stop : 0;
    return kOk;
}

int32_t CMediaSample::GetMediaTime(int64_t* start, int64_t* stop) {
    if (!start || !stop) return kErrorPointer;
    if (!hasMediaTime_) return kErrorSampleTimeNotSet;
    *start = mediaStart_;
    *stop = mediaStop_;
    return kOk;
}

int32_t CMediaSample::SetMediaTime(const int64_t* start, const int64_t* stop) {
    hasMediaTime_ = start != nullptr;
    mediaStart_ = hasMediaTime_ ? *start : 0;
    // Without a stop the media range is empty: a start of 40 alone is stored as 40 to 40.
    mediaStop_ = hasMediaTime_ && stop != nullptr ? *stop : mediaStart_;
    return kOk;
}

StreamSample CMediaSample::ToStream() {
    StreamSample stream;
    stream.data = Bytes().data();
    stream.size = GetActualDataLength();
    stream.hasTimes = hasTime_;
    stream.time = hasTime_ ? start_ : 0;
    // Same rule as GetTime: a start of 500 with no stop streams as 500 to 501.
    stream.stop = hasTime_ ? (hasStop_ ? stop_ : start_ + 1) : 0;
    stream.mediaStart = hasMediaTime_ ? mediaStart_ : -1;
    stream.mediaStop = hasMediaTime_ ? mediaStop_ : -1;
    stream.syncPoint = syncPoint_;
    stream.discontinuity = discontinuity_;
    stream.preroll = preroll_;
    // This reference belongs to the holder, whose deleter gives it up when the last copy goes. The
    // caller keeps its own and still has to release it.
    AddRef();
    // The deleter captures this strong pointer, so the pool, and the sample inside it, outlives
    // the Release call even when the allocator is already gone.
    std::shared_ptr<SamplePool> pool = pool_.self.lock();
    stream.holder = std::shared_ptr<const void>(static_cast<const void*>(this), [pool](const void* held) {
        const_cast<CMediaSample*>(static_cast<const CMediaSample*>(held))->Release();
    });
    return stream;
}

CMemAllocator::CMemAllocator() : pool_(std::make_shared<SamplePool>()) {
    pool_->self = pool_;
}

CMemAllocator::~CMemAllocator() {
    Decommit();
}

int32_t CMemAllocator::SetProperties(const AllocatorProperties& request, AllocatorProperties* actual) {
    if (request.buffers < 0 || request.bufferSize < 0 || request.align < 1) return kErrorInvalidArgument;
    std::lock_guard hold(pool_->mutex);
    if (pool_->committed) return kErrorAlreadyCommitted;
    if (pool_->free.size() != pool_->samples.size()) return kErrorBuffersOutstanding;
    // Alignment and prefix are fixed whatever was asked: a request of 3, 4096, 16, 8 is granted as
    // 3, 4096, 1, 0. No buffer is made until Commit.
    pool_->properties = {request.buffers, request.bufferSize, 1, 0};
    if (actual) *actual = pool_->properties;
    return kOk;
}

int32_t CMemAllocator::GetProperties(AllocatorProperties* actual) {
    if (!actual) return kErrorPointer;
    std::lock_guard hold(pool_->mutex);
    *actual = pool_->properties;
    return kOk;
}

int32_t CMemAllocator::Commit() {
    std::lock_guard hold(pool_->mutex);
    if (pool_->committed) return kOk;
    if (pool_->properties.buffers <= 0) return kErrorSizeNotSet;
    const AllocatorProperties& wanted = pool_->properties;
    // Buffers of an earlier commit are kept when they still fit and none is out.
    const bool fits = pool_->samples.size() == size_t(wanted.buffers) &&
                      (pool_->samples.empty() || pool_->samples[0]->GetSize() == wanted.bufferSize);
    if (!fits && pool_->free.size() == pool_->samples.size()) {
        // The free list goes first, as its pointers would dangle once the samples are destroyed.
        pool_->free.clear();
        pool_->samples.clear();
        for (int32_t i = 0; i < wanted.buffers; ++i) {
            pool_->samples.push_back(std::make_unique<CMediaSample>(*pool_, wanted.bufferSize));
            pool_->free.push_back(pool_->samples.back().get());
        }
    }
    pool_->committed = true;
    return kOk;
}

int32_t CMemAllocator::Decommit() {
    std::lock_guard hold(pool_->mutex);
    pool_->committed = false;
    // Waiters in GetBuffer recheck the flag and leave with an error. Samples already out stay
    // valid and can still be returned.
    pool_->returned.notify_all();
    return kOk;
}

int32_t CMemAllocator::GetBuffer(CMediaSample** sample) {
    if (!sample) return kErrorPointer;
    *sample = nullptr;
    std::unique_lock hold(pool_->mutex);
    // The wait releases the mutex, which lets GiveBack add a sample. The flag is checked again
    // afterwards because a decommit ends the wait even when buffers are free.
    pool_->returned.wait(hold, [&] { return !pool_->committed || !pool_->free.empty(); });
    if (!pool_->committed) return kErrorNotCommitted;
    *sample = pool_->free.back();
    pool_->free.pop_back();
    (*sample)->references_ = 1;
    return kOk;
}

int32_t CMemAllocator::Outstanding() {
    std::lock_guard hold(pool_->mutex);
    return int32_t(pool_->samples.size() - pool_->free.size());
}

} // namespace dshow
