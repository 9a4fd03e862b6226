// The session-file manager: a cursor over one session file of a project, its current stream, the
// time and byte position in that stream, and the stream's parameter manager.
#include "dvd/sessions/BasicSessionFileMgr.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "dvd/model/TranscodeParamsEditor.h"
#include "dvd/schemas/stream/VideoEncoderParams.h"
#include "dvd/sessions/StreamParamManagers.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/StreamClassTypes.h"
#include "dvd/streams/StreamErrors.h"
#include "dvd/streams/VideoAccessUnit.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// This is 30000/1001 frames per second.
constexpr double kMgrNTSCFrameRate = 29.970029970029973;
constexpr double kMgrPALFrameRate = 25.0;
constexpr uint32_t kManagerMajorVideo = 0x10000;
constexpr uint32_t kManagerMajorStill = 0x20000;
constexpr uint32_t kManagerMajorAudio = 0x30000;
constexpr uint32_t kManagerMajorSubpicture = 0x40000;
constexpr uint32_t kManagerMajorHighlight = 0x50000;

// These classes get a CStreamParamPCM from CreateParamManager; other audio gets a
// CStreamParamAudio.
bool IsPCMManagerClass(uint32_t classType) {
    return classType == Stream::eStreamClassAudioWAV || classType == Stream::eStreamClassAudioPCM ||
           classType == Stream::eStreamClassAudioAIFF || classType == Stream::eStreamClassAudioPCMMap;
}

// The project's manager cache; one is made when it has none.
SessionFileMgrCache& ProjectCache(DREditor& project) {
    // CreateSessionFileMgrCache also stores the new cache in the project, so later managers of
    // that project find it here and share its entries.
    SessionFileMgrCache* cache = project.GetSessionFileMgrCache();
    if (cache == nullptr) cache = CreateSessionFileMgrCache(project);
    return *cache;
}

} // namespace

// ---- Construction -----------------------------------------------------------------------------------

BasicSessionFileMgr::BasicSessionFileMgr()
    : project_(std::make_unique<DREditor>()), stream_(std::make_unique<DVDStream>()) {}

// Managers for the same project and name share a cache entry and count themselves in its
// usageCount. The ID is tested as a signed number, so 0 and values from 0x80000000 up open no
// stream.
BasicSessionFileMgr::BasicSessionFileMgr(const DREditor& project, const std::string& name, uint32_t uniqueID)
    : project_(std::make_unique<DREditor>(project)), stream_(std::make_unique<DVDStream>()) {
    SessionFileMgrCache& cache = ProjectCache(*project_);
    entry_ = &cache.Acquire(*project_, name);
    // Counted last: when opening the stream throws, no destructor runs to take the count back.
    if (static_cast<int32_t>(uniqueID) > 0) entry_->OpenStream(uniqueID, *stream_, rateFlag_);
    ++entry_->usageCount;
}

BasicSessionFileMgr::BasicSessionFileMgr(const SFEditor& sessionFile, uint32_t uniqueID)
    : BasicSessionFileMgr(sessionFile.GetDREditor(), sessionFile.GetName(), uniqueID) {}

// The parameter manager is not copied, because it is bound to the other manager's stream;
// GetParamManager makes one for the copy on demand.
BasicSessionFileMgr::BasicSessionFileMgr(const BasicSessionFileMgr& other)
    : project_(std::make_unique<DREditor>(*other.project_)), currentTime_(other.currentTime_),
      stream_(std::make_unique<DVDStream>(*other.stream_)), bytePosition_(other.bytePosition_),
      rateFlag_(other.rateFlag_) {
    entry_ = other.entry_;
    // The allocations in the initialiser list are over by now, so a copy that throws there has not
    // raised the count.
    if (entry_ != nullptr) ++entry_->usageCount;
}

BasicSessionFileMgr& BasicSessionFileMgr::operator=(const BasicSessionFileMgr& other) {
    if (this == &other) return *this;
    // Everything that can fail comes first, so that a failure leaves this manager as it was.
    auto project = std::make_unique<DREditor>(*other.project_);
    auto stream = std::make_unique<DVDStream>(*other.stream_);
    // When both managers share an entry the count dips and recovers, for example 2, 1, 2. It has
    // to drop before entry_ is overwritten, or the old entry would stay counted.
    if (entry_ != nullptr) --entry_->usageCount;
    project_ = std::move(project);
    currentTime_ = other.currentTime_;
    entry_ = other.entry_;
    bytePosition_ = other.bytePosition_;
    rateFlag_ = other.rateFlag_;
    stream_ = std::move(stream);
    // The old parameter manager was built on the stream just replaced and must not outlive this
    // call.
    paramManager_.reset();
    if (entry_ != nullptr) ++entry_->usageCount;
    return *this;
}

BasicSessionFileMgr::~BasicSessionFileMgr() {
    // Only the count is given back; the entry belongs to the cache.
    if (entry_ != nullptr) --entry_->usageCount;
}

// ---- Session and streams ----------------------------------------------------------------------------

SessionFileMgrCache::CacheEntry& BasicSessionFileMgr::Entry() {
    // A default-constructed manager has no entry, so session calls on it raise an error here
    // instead of following a null pointer.
    if (entry_ == nullptr) ThrowKVErr(1);
    return *entry_;
}

DVDSession BasicSessionFileMgr::GetSession() {
    SessionFileMgrCache::CacheEntry& entry = Entry();
    // An entry without a session yields a default-constructed one, so callers get an object in
    // either case.
    return entry.session ? *entry.session : DVDSession();
}

// The stream object is refilled in place, so references handed out by GetStream stay valid but
// then show the new stream.
void BasicSessionFileMgr::OpenStream(uint32_t uniqueID, bool line21Field1, bool line21Field2) {
    Entry().OpenStream(uniqueID, *stream_, rateFlag_);
    if ((line21Field1 || line21Field2) && stream_->IsVideoOrStill() && IsReadable()) {
        // The fields asked for; no caption file is named at open: empty paths, start values 0.
        stream_->SetLine21Data(line21Field1 ? 1 : 0, std::string(), 0.0, line21Field2 ? 1 : 0, std::string(),
                               0.0);
    }
}

bool BasicSessionFileMgr::IsReady() {
    return true;
}

uint32_t BasicSessionFileMgr::GetStreamCount() {
    return GetSession().GetStreamCount();
}

DVDStream& BasicSessionFileMgr::GetStream() {
    return *stream_;
}

void BasicSessionFileMgr::OpenStreamByIndex(uint32_t index, DVDStream& out) {
    if (index >= GetStreamCount()) {
        // The output is cleared before the throw, so a caller that catches the error does not go
        // on with an earlier stream.
        out.Reset();
        ThrowStreamMessage(kStreamDoesNotExist);
    }
    Stream::StreamFileArray files = GetSession().GetStreamFiles();
    Stream::StreamFileEditor file = files.GetAt(index);
    Stream::StreamInfoEditor info;
    file.GetStreamInfo(info);
    // This goes through the manager's own stream, so the call also changes the current stream and
    // is not a mere lookup.
    OpenStream(info.GetUniqueID(), false, false);
    out = *stream_;
}

bool BasicSessionFileMgr::IsSessionFileMissing() {
    return GetSession().IsNew();
}

bool BasicSessionFileMgr::CheckSessionFileMissing() {
    return IsSessionFileMissing();
}

bool BasicSessionFileMgr::Reload(int32_t uniqueID) {
    // The parameter manager refers to the stream, so it goes first. If the entry then fails to
    // reload, the manager is left with an empty stream. An ID of 0 or less reloads the session
    // alone.
    paramManager_.reset();
    stream_->Reset();
    if (!Entry().Reload(1)) return false;
    if (uniqueID > 0) OpenStream(static_cast<uint32_t>(uniqueID), false, false);
    return true;
}

bool BasicSessionFileMgr::ReloadCurrentStream() {
    // The ID is read before Reload runs, since Reload resets the stream that holds it.
    return Reload(static_cast<int32_t>(stream_->GetUniqueID()));
}

// ---- Time -------------------------------------------------------------------------------------------

bool BasicSessionFileMgr::IsReadable() {
    return !stream_->IsProxy() && stream_->IsDataAvailable();
}

// Such a stream has no readable access units to walk, so its time is moved by frame arithmetic
// instead.
bool BasicSessionFileMgr::IsSteppedPicture() {
    return stream_->IsVideoOrStill() && !IsReadable();
}

double BasicSessionFileMgr::SnapToFrame(double seconds) const {
    const double rate = rateFlag_ ? kMgrNTSCFrameRate : kMgrPALFrameRate;
    return std::floor(seconds * rate + 0.5) / rate;
}

bool BasicSessionFileMgr::SeekToTime(double seconds, uint64_t bytePosition) {
    if (IsReadable()) {
        // A failed seek returns before the time and byte position are touched.
        if (!stream_->SeekToTime(seconds)) return false;
        const VideoAccessUnit* unit = stream_->GetCurrentAccessUnit();
        // The time becomes that of the unit reached, which can differ from the time asked for.
        if (unit != nullptr) currentTime_ = unit->presentationTime;
    } else if (stream_->IsVideoOrStill()) {
        currentTime_ = SnapToFrame(seconds);
    } else {
        currentTime_ = seconds;
    }
    bytePosition_ = bytePosition;
    return true;
}

bool BasicSessionFileMgr::NextFrame() {
    if (IsSteppedPicture()) {
        // Snapping after each step keeps the time on the frame grid, so rounding errors do not add
        // up over many steps.
        currentTime_ = SnapToFrame(currentTime_ + FrameSeconds());
        bytePosition_ = 0;
        return true;
    }
    return stream_->NextAccessUnit();
}

const VideoAccessUnit* BasicSessionFileMgr::GetCurrentAccessUnit() {
    return stream_->GetCurrentAccessUnit();
}

bool BasicSessionFileMgr::SeekToTimeEx(double seconds, double* reachedSeconds) {
    if (IsReadable()) {
        PrepareStreamData();
        // Starts at the requested time, so the caller gets a defined value even if the stream
        // leaves it alone. It is reported for a failed seek too.
        double reached = seconds;
        const bool found = stream_->SeekToTimeEx(seconds, reached);
        if (reachedSeconds != nullptr) *reachedSeconds = reached;
        if (!found) return found;
        const VideoAccessUnit* group = stream_->GetCurrentGOP();
        // Unlike SeekToTime, the time taken here is that of the group, not of the single access
        // unit.
        if (group != nullptr) currentTime_ = group->presentationTime;
        return true;
    }
    currentTime_ = stream_->IsVideoOrStill() ? SnapToFrame(seconds) : seconds;
    if (reachedSeconds != nullptr) *reachedSeconds = seconds;
    bytePosition_ = 0;
    return true;
}

bool BasicSessionFileMgr::NextGOP() {
    if (IsReadable()) {
        PrepareStreamData();
        const bool moved = stream_->NextGOP();
        const VideoAccessUnit* group = stream_->GetCurrentGOP();
        if (group != nullptr) currentTime_ = group->presentationTime;
        bytePosition_ = 0;
        return moved;
    }
    bytePosition_ = 0;
    if (!stream_->IsVideoOrStill()) return false;
    // Time stops at the stream's duration, and the result is still true there, so a loop over the
    // return value alone would not end.
    currentTime_ = std::min(SnapToFrame(currentTime_ + FrameSeconds()), stream_->GetDuration());
    return true;
}

bool BasicSessionFileMgr::PrevGOP() {
    if (IsReadable()) {
        PrepareStreamData();
        const bool moved = stream_->PrevGOP();
        const VideoAccessUnit* group = stream_->GetCurrentGOP();
        if (group != nullptr) currentTime_ = group->presentationTime;
        bytePosition_ = 0;
        return moved;
    }
    bytePosition_ = 0;
    if (!stream_->IsVideoOrStill()) return false;
    // Stepping back from the first frame stays at 0 and also returns true.
    currentTime_ = std::max(SnapToFrame(currentTime_ - FrameSeconds()), 0.0);
    return true;
}

const VideoAccessUnit* BasicSessionFileMgr::GetCurrentGOP() {
    PrepareStreamData();
    return stream_->GetCurrentGOP();
}

double BasicSessionFileMgr::GetCurrentTime() {
    return currentTime_;
}

double BasicSessionFileMgr::GetFrameDuration() {
    if (IsSteppedPicture()) return FrameSeconds();
    // With readable data the answer comes from the current group's unit, or is 0.0 when there is
    // none.
    const VideoAccessUnit* group = stream_->GetCurrentGOP();
    return group != nullptr ? group->duration : 0.0;
}

uint32_t BasicSessionFileMgr::GetStreamMajorType() {
    return stream_->GetStreamMajorType();
}

uint64_t BasicSessionFileMgr::SetBytePosition(uint64_t position) {
    bytePosition_ = position;
    return position;
}

void BasicSessionFileMgr::SetBytePosition32(uint32_t position) {
    bytePosition_ = position;
}

void BasicSessionFileMgr::ReadData(void* buffer, uint32_t length) {
    stream_->ReadData(buffer, length, static_cast<int64_t>(bytePosition_));
    // Consecutive reads continue where the last one ended: 2048 bytes from position 0 leave it at
    // 2048. If the read throws, the position stays.
    bytePosition_ += length;
}

void BasicSessionFileMgr::PrepareStreamData() {
    if (IsReadable()) stream_->PrepareData(0);
}

// ---- Parameter managers -----------------------------------------------------------------------------

CStreamParamInfoBase* BasicSessionFileMgr::GetParamManager(int64_t contextTicks) {
    const uint32_t major = stream_->GetStreamMajorType();
    switch (major) {
    case kManagerMajorVideo:
    case kManagerMajorStill:
    case kManagerMajorAudio:
        // Video, still and audio managers are kept and handed out again, so contextTicks has no
        // effect on them.
        if (!paramManager_) CreateParamManager(contextTicks);
        break;
    case kManagerMajorSubpicture:
    case kManagerMajorHighlight:
        // These are rebuilt on each call, which destroys the previous manager; a pointer from an
        // earlier call must not be used afterwards.
        CreateParamManager(contextTicks);
        break;
    default:
        break;
    }
    return paramManager_.get();
}

void BasicSessionFileMgr::CreateParamManager(int64_t contextTicks) {
    // The new manager is held here until complete, so a throwing constructor leaves the present
    // one in place.
    std::unique_ptr<CStreamParamInfoBase> made;
    const uint32_t major = stream_->GetStreamMajorType();
    if (major == kManagerMajorVideo || major == kManagerMajorStill) {
        TranscodeParamsEditor transcode = project_->GetTranscodeParams();
        made = std::make_unique<CStreamParamVideo>(*stream_, transcode);
    } else if (major == kManagerMajorAudio) {
        TranscodeParamsEditor transcode = project_->GetTranscodeParams();
        if (IsPCMManagerClass(stream_->GetStreamClassType())) {
            made = std::make_unique<CStreamParamPCM>(*stream_, transcode);
        } else {
            made = std::make_unique<CStreamParamAudio>(*stream_, transcode);
        }
    } else if (major == kManagerMajorSubpicture) {
        made = std::make_unique<CStreamParamSPU>(stream_.get());
    } else if (major == kManagerMajorHighlight) {
        // Only this kind depends on contextTicks.
        made = std::make_unique<CStreamParamHLI>(*stream_, contextTicks);
    } else {
        return;
    }
    paramManager_ = std::move(made);
}

// ---- Free functions ---------------------------------------------------------------------------------

SessionFileMgrCache* CreateSessionFileMgrCache(const DREditor& project) {
    auto* cache = new SessionFileMgrCache(project);
    // The setter is called on a local editor because the parameter is const; the cache is still
    // registered with the project itself.
    DREditor root(project);
    root.SetSessionFileMgrCache(cache);
    return cache;
}

void SaveCachedSessions(DREditor& project) {
    SessionFileMgrCache* cache = project.GetSessionFileMgrCache();
    if (cache == nullptr) return;
    for (const auto& [name, entry] : cache->GetEntries()) {
        // Entries whose session was not loaded have nothing to save.
        if (entry->session) entry->session->Save();
    }
}

void RemoveCachedSession(DREditor& project, const std::string& name) {
    SessionFileMgrCache* cache = project.GetSessionFileMgrCache();
    // A project without a cache has nothing to remove, and none is created for it.
    if (cache != nullptr) cache->RemoveSessionFromCache(name);
}

void UncacheSessionFile(const SFEditor& sessionFile) {
    // A named local is needed because RemoveCachedSession takes the project by non-const
    // reference.
    DREditor project = sessionFile.GetDREditor();
    RemoveCachedSession(project, sessionFile.GetName());
}
