// The session-file manager: a cursor over one session file of a project, its current stream, the
// time and byte position in that stream, and the stream's parameter manager.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dvd/sessions/SessionFileMgrCache.h"

class CStreamParamInfoBase;
class DREditor;
class DVDSession;
class DVDStream;
class SFEditor;
struct VideoAccessUnit;

// Every stage that reads a stream of a project goes through one of these. A manager holds the
// project's cache entry of its session file (counted in the entry's usage count while it does),
// one current stream (its own handle: copies clone the stream), the current time in seconds and
// the byte position of the next ReadData. A picture stream without readable data (a proxy, or a
// stream whose data is not available) is stepped in whole frames by the manager itself: 1001/30000
// s when the rate flag is set (the 29.97 frames per second system), 1/25 s otherwise.
//
// Errors of the session and of the stream pass through unchanged; a manager without an entry
// raises KV_X ('KVer', 1) where it needs one. One thread at a time.
class BasicSessionFileMgr {
public:
    // Empty project, no entry, empty stream, time and position 0, flag false.
    BasicSessionFileMgr();
    // Over the project's session-file entry `name`: the project's cache (made when it has none)
    // gives the entry and opens its session; a `uniqueID` above 0 (read as signed) opens that
    // stream. The manager then counts in the entry. KV_X ('DVer', -19803) for an unknown name or
    // stream.
    BasicSessionFileMgr(const DREditor& project, const std::string& name, uint32_t uniqueID = 0);
    // As above, with the entry's owner project and the entry's name.
    explicit BasicSessionFileMgr(const SFEditor& sessionFile, uint32_t uniqueID = 0);
    // A second user of the same entry with a clone of the stream, the same time, position and
    // flag, and no parameter manager.
    BasicSessionFileMgr(const BasicSessionFileMgr& other);
    // Self-assignment changes nothing. Otherwise the usage count moves from the old entry to the
    // other's, the stream becomes a clone of the other's, and the parameter manager is deleted.
    BasicSessionFileMgr& operator=(const BasicSessionFileMgr& other);
    // Leaves the entry (usage count - 1); the session stays open in the cache.
    virtual ~BasicSessionFileMgr();

    // The entry's session (an empty handle when the entry holds none).
    virtual DVDSession GetSession();
    // Opens the stream file of that UniqueID as the current stream (see CacheEntry::OpenStream).
    // For a readable picture stream with `line21Field1` or `line21Field2` set, the stream is asked
    // for line-21 data of those fields (still streams ignore it; other streams raise their
    // not-supported error).
    virtual void OpenStream(uint32_t uniqueID, bool line21Field1 = false, bool line21Field2 = false);
    // Always true.
    virtual bool IsReady();
    // Stream files of the entry's session.
    virtual uint32_t GetStreamCount();
    // The current stream handle.
    virtual DVDStream& GetStream();
    // The stream at that index becomes current and is copied to `out`. An index not below
    // GetStreamCount empties `out` and raises KV_X ('DVer', -19803).
    virtual void OpenStreamByIndex(uint32_t index, DVDStream& out);
    // The session's file location is set and the file does not exist.
    virtual bool IsSessionFileMissing();
    virtual bool CheckSessionFileMissing();
    // Drops the parameter manager and the stream, then asks the entry to reload with this manager
    // as its only allowed user. On success a `uniqueID` above 0 is opened again and the answer is
    // true; otherwise false (the stream stays empty).
    virtual bool Reload(int32_t uniqueID);
    virtual bool ReloadCurrentStream();
    // Positions the stream at `seconds` (see the class comment for streams without data); on
    // success the byte position becomes `bytePosition`.
    virtual bool SeekToTime(double seconds, uint64_t bytePosition = 0);
    virtual bool NextFrame();
    virtual const VideoAccessUnit* GetCurrentAccessUnit();
    // `reachedSeconds` (may be null) receives the time the stream reached.
    virtual bool SeekToTimeEx(double seconds, double* reachedSeconds);
    virtual bool NextGOP();
    virtual bool PrevGOP();
    virtual const VideoAccessUnit* GetCurrentGOP();
    virtual double GetCurrentTime();
    // Seconds of one frame (the current group's duration for a readable or non-picture stream).
    virtual double GetFrameDuration();
    virtual uint32_t GetStreamMajorType();
    virtual uint64_t SetBytePosition(uint64_t position);
    virtual void SetBytePosition32(uint32_t position);
    // Reads `length` bytes at the byte position, then advances it by `length`.
    virtual void ReadData(void* buffer, uint32_t length);
    // For a readable stream: the stream's PrepareData(0).
    virtual void PrepareStreamData();

    // The current stream's parameter manager: video, still and audio managers are made once and
    // kept; subpicture and highlight managers are made anew on every call; other kinds answer the
    // present manager (null at first). `contextTicks` is the 27 MHz time the highlight manager
    // looks at. Errors of a failed construction leave the previous manager in place.
    CStreamParamInfoBase* GetParamManager(int64_t contextTicks = 0);
    // Makes the manager of the current stream's major kind, replacing the previous one; nothing for
    // other kinds.
    void CreateParamManager(int64_t contextTicks = 0);

    SessionFileMgrCache::CacheEntry* GetCacheEntry() const noexcept { return entry_; }
    uint64_t GetBytePosition() const noexcept { return bytePosition_; }
    // True: 29.97 frames per second; false: 25.
    bool GetRateFlag() const noexcept { return rateFlag_; }
    const DREditor& GetProject() const noexcept { return *project_; }

    // Seconds of one frame in the manager's own stepping.
    static constexpr double kNTSCFrameSeconds = 0.03336666666666666;
    static constexpr double kPALFrameSeconds = 0.04;

protected:
    // A picture stream whose data is not readable: the manager steps it in frames.
    bool IsSteppedPicture();
    // Not a proxy, and its data is available.
    bool IsReadable();
    // `seconds` on the frame grid of the rate flag.
    double SnapToFrame(double seconds) const;
    double FrameSeconds() const noexcept { return rateFlag_ ? kNTSCFrameSeconds : kPALFrameSeconds; }
    // The entry, or KV_X ('KVer', 1).
    SessionFileMgrCache::CacheEntry& Entry();

    std::unique_ptr<DREditor> project_;
    double currentTime_ = 0.0;
    SessionFileMgrCache::CacheEntry* entry_ = nullptr; // not owned; counted in its usage count
    std::unique_ptr<DVDStream> stream_;
    uint64_t bytePosition_ = 0;
    bool rateFlag_ = false;
    std::unique_ptr<CStreamParamInfoBase> paramManager_;
};

// Makes a cache for the project and gives it to the project's session-file set; returns it.
SessionFileMgrCache* CreateSessionFileMgrCache(const DREditor& project);
// Saves every open session of the project's cache (only modified sessions are written); nothing
// without a cache.
void SaveCachedSessions(DREditor& project);
// The cache's RemoveSessionFromCache(name); nothing without a cache.
void RemoveCachedSession(DREditor& project, const std::string& name);
// RemoveCachedSession(the entry's owner project, the entry's name).
void UncacheSessionFile(const SFEditor& sessionFile);
