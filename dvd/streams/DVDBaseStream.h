// The stream object base: one stream record of a session file, its shared per-stream state, and the
// default answers of every stream operation.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/platform/base/streams/CountedPtr.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/schemas/stream/StreamFileEditors.h"

class DVDBaseSession;
class EditorBase;
class SourceList;
class rt_stream;
struct VideoAccessUnit;

// Progress of a long stream operation: fraction done in [0, 1] and the caller's value. Answering
// false asks the operation to stop.
using DVDProgressProc = bool (*)(double fraction, void* userValue);

// Progress of a subpicture encode: (done, 0, total, 0, the caller's value), done running from 0 to
// total. A non-zero answer cancels the encode.
using DVDEncodeProgressProc = int32_t (*)(int32_t done, int32_t, int32_t total, int32_t, void* userValue);

// A chapter point as the chapter operations exchange it: "Time", "ThumbnailOffset" (seconds) and
// "Type" of a "ChapterPoint" record.
struct DVDChapterPoint {
    double time = 0.0;
    double thumbnailOffset = 0.0;
    uint32_t type = 0;
};

// The state shared by every stream object of one unique ID, and by the session's table. It keeps
// the editor of the stream's StreamFile record, which the session re-attaches (Rebind) whenever it
// loads its file, so that objects made before the load see the loaded records.
class DVDStreamData {
public:
    DVDStreamData() = default;
    DVDStreamData(const DVDStreamData&) = delete;
    DVDStreamData& operator=(const DVDStreamData&) = delete;
    virtual ~DVDStreamData();
    // The StreamFile editor now views the node of `streamFile` (unbound when it is unbound).
    virtual void Rebind(const Stream::StreamFileEditor& streamFile);

    // Start stamp := the microsecond clock / navigation time += clock - start stamp (32-bit).
    void StartTiming();
    void StopTiming();

    uint32_t openCount = 0;      // stream objects attached
    uint32_t navigationTime = 0; // microseconds spent opening navigation, summed
    uint64_t startStamp = 0;     // clock value when the last open began
    Stream::StreamFileEditor streamFile;
};

// The data of every stream class: adds the cached date and specification of the data file.
class DVDBaseStreamData : public DVDStreamData {
public:
    static constexpr uint32_t kDateUnread = INT_MAX;
    uint32_t dataFileDate = kDateUnread; // modification date of the data file; kDateUnread: not read
    FileSpec dataFile;                   // unset until resolved or set
};

// Makes the shared data of a new stream; stream classes that need more state pass their own maker.
class StreamDataMaker {
public:
    virtual ~StreamDataMaker();
    // A new data object, owned by the caller.
    virtual DVDBaseStreamData* Make() const;
};

// One stream object: a view of the StreamFile record with the given unique ID in its session. It
// holds a reference on the session (which outlives it) and on the shared stream data. Operations
// that a kind of stream does not support throw KV_X ('DVer', -19010). Times are seconds; sizes and
// positions bytes. Used by one thread at a time.
class DVDBaseStream {
public:
    // Registers or joins the shared data of `uniqueID` in the session (a new one made with `maker`
    // and bound to the session's current StreamFile record of that ID). Loads nothing.
    DVDBaseStream(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID, const StreamDataMaker& maker);
    DVDBaseStream& operator=(const DVDBaseStream&) = delete;
    // Closes (errors swallowed), then lets go of the stream data and the session.
    virtual ~DVDBaseStream();

    // ---- Virtual operations, in table order.
    // A copy of the same class sharing session and data; position 0, navigation closed.
    virtual DVDBaseStream* Clone() const;
    virtual double GetDuration();
    virtual void SetDuration(double seconds);
    virtual uint32_t GetUniqueID();
    virtual bool HasSourceFile();
    virtual bool IsDataAvailable();
    virtual int64_t GetAverageBitRate();
    virtual bool SeekToTime(double seconds);
    virtual bool NextAccessUnit();
    virtual bool PrevAccessUnit();
    // The record under the cursor; valid until the next navigation call on this object.
    virtual const VideoAccessUnit* GetCurrentAccessUnit();
    virtual bool SeekToTimeEx(double seconds, double& reachedSeconds);
    virtual bool NextGOP();
    virtual bool PrevGOP();
    virtual const VideoAccessUnit* GetCurrentGOP();
    virtual int64_t ReadData(void* buffer, int64_t length, int64_t position);
    virtual void BuildNavigation(DVDProgressProc progress, void* userValue);
    virtual bool IsSessionReadOnly();
    virtual void WriteRange(rt_stream& out, double startSeconds, double& endSeconds);
    virtual void OpenNavigation();
    virtual void CloseNavigation();
    virtual void OpenData();
    virtual void CloseData();
    virtual void Open();
    virtual void Close();
    virtual bool IsProxy();
    virtual void SaveSession();
    virtual FileSpec GetSessionFileSpec();
    virtual FileSpec GetSessionFolderSpec();
    virtual void CollectDataFiles(std::vector<std::string>& paths);
    // Line-21 caption data for each field: a value, a caption file's path and a start value (no stream
    // kind reads them: stills accept the call, the video classes raise -19010, the base -19904).
    virtual void SetLine21Data(int32_t field1Value, const std::string& field1Path, double field1Start,
                               int32_t field2Value, const std::string& field2Path, double field2Start);
    virtual uint64_t GetSizeBetween(double startSeconds, double endSeconds, bool wholeUnits);
    virtual uint64_t GetSize(bool withOverhead);
    virtual void PrepareData(int64_t value);
    virtual uint32_t GetDataModDate();
    virtual EditorBase& GetEncoderParams();
    virtual std::string GetDataPath();
    virtual void SetFileRef(const FileRef& reference);
    virtual void SetDataFile(const FileSpec& spec);
    virtual bool DataFileExists(int32_t resolveFlags);
    virtual bool HasNavigationData();
    // The session's source list (owned by the session); null when the session has none.
    virtual SourceList* GetSourceList();
    virtual std::string GetDataFileExtension();
    virtual std::string GetDataFileName();
    virtual void SetAUInfoSize(uint32_t size);
    virtual void SetAudioFormat(uint32_t sampleRate, uint32_t sampleSize, uint32_t channels,
                                uint64_t fileOffset, uint32_t tcFormat, double startSeconds);
    virtual void EncodeSubpicture(const FileSpec& output, DVDEncodeProgressProc progress, void* userValue);
    virtual bool CreateTempFile();
    virtual void GetAuxiliaryFile(FileSpec& out);
    virtual bool HasAuxiliaryFile();
    virtual void SetThumbFile(const FileSpec& file);
    virtual FileSpec GetThumbFile();
    virtual bool HasThumbFile();
    virtual bool AreThumbsEncoded();
    virtual uint64_t GetOffsetAtTime(double seconds);
    virtual bool IsSourceModified();
    virtual void RefreshFromDataFile();
    virtual void UpdateFromSource(const FileSpec& spec);
    virtual double GetDataStartTime();
    virtual double GetStartTimeTolerance();
    virtual void CopyEncoderParams(const EditorBase& params);
    virtual void PrepareNavigation();
    virtual void LoadNavigation();
    // `out` becomes the "File" reference of the first system-stream part, or an unbound (empty)
    // reference when the stream has no parts.
    virtual void GetFileRef(FileRef& out);

    // ---- Non-virtual operations.
    // The session's Load (a no-op once loaded); every changing operation runs it first.
    void LoadSession();
    DVDBaseSession* GetSession() const noexcept { return session_.Get(); }
    const CountedPtr<DVDBaseSession>& GetSessionHolder() const noexcept { return session_; }
    CountedPtr<DVDStreamData> GetStreamData() const noexcept { return data_; }
    Stream::StreamFileEditor& GetStreamFile();
    // The StreamInfo editor, re-attached to the current StreamFile record first.
    Stream::StreamInfoEditor& GetStreamInfo();

    std::string GetName();
    void SetName(const std::string& name);
    double GetStartTime();
    void SetStartTime(double seconds);
    uint32_t GetDecoderIDOffset();
    uint32_t GetStreamFileType();
    uint32_t GetStreamClassType();
    uint32_t GetStreamMajorType();
    bool IsVideo();
    bool IsAudio();
    bool IsVideoOrStill();

    // The data file: the cached one, or the first part's reference resolved against the session's
    // base folder with `resolveFlags` (cached; unset when it does not resolve).
    FileSpec ResolveDataFile(int32_t resolveFlags);

    // Chapter points, matched within 5e-06 s.
    bool GetChapterPointAtTime(double seconds, DVDChapterPoint& out);
    bool GetNextChapterPoint(DVDChapterPoint& inOut);
    void AddChapterPoint(const DVDChapterPoint& point);
    void RemoveChapterPoint(double seconds);
    uint32_t GetChapterPointCount();

    // Frame-cache references ("FrameCacheRefs", entry "FRAME_<n>"); an absent entry reads empty.
    bool HasFrameCacheRef(uint32_t frame);
    std::string GetFrameCacheID(uint32_t frame);
    void SetFrameCacheID(uint32_t frame, const std::string& id);
    std::string GetThumbCacheID(uint32_t frame);
    void SetThumbCacheID(uint32_t frame, const std::string& id);

    // Tolerance of the chapter-point look-ups, seconds.
    static constexpr double kChapterTolerance = 5e-06;

protected:
    // Copy construction for Clone: same session and data (one more reference and open count each).
    DVDBaseStream(const DVDBaseStream& other);
    DVDBaseStreamData* GetBaseData() const noexcept;
    // Marks the session tree modified.
    void MarkSessionModified();

    uint32_t uniqueID_;
    CountedPtr<DVDBaseSession> session_;
    CountedPtr<DVDStreamData> data_;
    int64_t currentPosition_ = 0;
    bool navigationOpen_ = false;
    Stream::StreamInfoEditor streamInfo_;
};
