// The session-file manager: one opened session file, its current stream and its place in the cache.
#include "dvd/sessions/BasicSessionFileMgr.h"

#include <utility>

BasicSessionFileMgr::BasicSessionFileMgr(CountedPtr<DVDStream> stream, SessionCacheEntry* cacheEntry,
                                         int64_t time, int64_t position, bool frameRateFlag) noexcept
    : stream_(std::move(stream)), cacheEntry_(cacheEntry), time_(time), position_(position),
      frameRateFlag_(frameRateFlag) {
    if (cacheEntry_ != nullptr) ++cacheEntry_->usageCount;
}

BasicSessionFileMgr::BasicSessionFileMgr(const BasicSessionFileMgr& other) noexcept
    : stream_(other.stream_), cacheEntry_(other.cacheEntry_), time_(other.time_), position_(other.position_),
      frameRateFlag_(other.frameRateFlag_), current_(other.current_) {
    if (cacheEntry_ != nullptr) ++cacheEntry_->usageCount;
}

BasicSessionFileMgr& BasicSessionFileMgr::operator=(const BasicSessionFileMgr& other) noexcept {
    if (this == &other) return *this;
    if (other.cacheEntry_ != nullptr) ++other.cacheEntry_->usageCount;
    if (cacheEntry_ != nullptr) --cacheEntry_->usageCount;
    cacheEntry_ = other.cacheEntry_;
    stream_ = other.stream_;
    time_ = other.time_;
    position_ = other.position_;
    frameRateFlag_ = other.frameRateFlag_;
    current_ = other.current_;
    return *this;
}

BasicSessionFileMgr::~BasicSessionFileMgr() {
    if (cacheEntry_ != nullptr) --cacheEntry_->usageCount;
}

DVDStream* BasicSessionFileMgr::GetCurrentStream() const {
    return stream_.Get();
}

bool BasicSessionFileMgr::SeekToSeconds(double seconds, double* reachedSeconds) {
    DVDStream* stream = stream_.Get();
    if (stream == nullptr || stream->IsEmpty()) return false;
    double reached = seconds;
    if (!stream->SeekToTimeEx(seconds, reached)) return false;
    current_.seconds = reached;
    current_.byteOffset = 0;
    if (reachedSeconds != nullptr) *reachedSeconds = reached;
    return true;
}

DVDStreamPosition BasicSessionFileMgr::GetCurrentPosition() {
    return stream_.Get() != nullptr ? current_ : DVDStreamPosition{};
}
