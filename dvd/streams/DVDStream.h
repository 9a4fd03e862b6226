// The value handles through which the engine reaches streams and sessions: DVDStream owns one stream
// object (copies clone it), DVDSession shares one session object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/platform/base/streams/CountedPtr.h"
#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/streams/DVDBaseStream.h"

class DVDBaseSession;
class PIPixmap;
class multi_rt_stream;
class Tickler;

// A handle owning one stream object. Every operation but the constructors, assignment, the
// destructor, GetName, GetStartTime and GetStreamInfo throws KV_X ('DVer', -19926 "Stream wrapper
// not initialized") on an empty handle, and otherwise forwards to the stream object.
class DVDStream {
public:
    DVDStream() noexcept = default;
    // Takes ownership of the object (null: empty handle).
    explicit DVDStream(DVDBaseStream* stream) noexcept : stream_(stream) {}
    // Attaches a clone of the other's object; a clone that yields nothing throws 'KVer' 1.
    DVDStream(const DVDStream& other);
    DVDStream(DVDStream&& other) noexcept : stream_(other.stream_) { other.stream_ = nullptr; }
    // Self-assignment changes nothing; otherwise the own object is deleted and a clone of the
    // other's attached (the handle is left empty when the clone fails with 'KVer' 1).
    DVDStream& operator=(const DVDStream& other);
    DVDStream& operator=(DVDStream&& other) noexcept;
    virtual ~DVDStream();

    // Deletes the own object and takes `stream` (null: empty).
    void Reset(DVDBaseStream* stream = nullptr) noexcept;
    // The stream object, null for an empty handle (still owned by the handle).
    DVDBaseStream* Get() const noexcept { return stream_; }
    bool IsEmpty() const noexcept { return stream_ == nullptr; }

    virtual const VideoAccessUnit* GetCurrentAccessUnit();
    virtual bool SeekToTimeEx(double seconds, double& reachedSeconds);

    std::string GetName() const; // empty for an empty handle
    void SetName(const std::string& name);
    double GetStartTime() const; // 0.0 for an empty handle
    void SetStartTime(double seconds);
    uint32_t GetStreamMajorType() const;
    uint32_t GetStreamClassType() const;
    uint32_t GetStreamFileType() const;
    double GetDuration() const;
    uint32_t GetUniqueID() const;
    uint32_t GetDecoderIDOffset() const;
    uint64_t GetSize(bool withOverhead) const;
    bool SeekToTime(double seconds);
    bool NextAccessUnit();
    bool PrevAccessUnit();
    bool NextGOP();
    bool PrevGOP();
    const VideoAccessUnit* GetCurrentGOP();
    int64_t ReadData(void* buffer, int64_t length, int64_t position);
    void BuildNavigation(DVDProgressProc progress, void* userValue);
    void WriteRange(rt_stream& out, double startSeconds, double& endSeconds);
    bool HasSourceFile() const;
    bool IsDataAvailable() const;
    bool IsProxy() const;
    void Close();
    void SaveSession();
    void SetLine21Data(int32_t field1Value, const std::string& field1Path, double field1Start,
                       int32_t field2Value, const std::string& field2Path, double field2Start);
    uint64_t GetSizeBetween(double startSeconds, double endSeconds, bool wholeUnits) const;
    void PrepareData(int64_t value);
    EditorBase& GetEncoderParams();
    // Subpicture streams only; any other stream throws 'DVer' -19010.
    void SetSourcePixmap(PIPixmap* pixmap, int32_t top, int32_t left, int32_t height, int32_t width);
    void EncodeSubpicture(const FileSpec& output, DVDEncodeProgressProc progress, void* userValue);
    bool IsVideo() const;
    bool IsAudio() const;
    bool IsVideoOrStill() const;
    std::string GetDataPath() const;
    bool DataFileExists(int32_t resolveFlags) const;
    FileSpec GetDataFileSpec(int32_t resolveFlags) const;
    // Appends the stream file's system-stream parts to `joined`, in order, each with its byte range
    // ("To" 0: to the end of the file), resolved against the session folder without asking the
    // user. A part that cannot be opened raises its stream error (KV_X 'KVer', naming the file and what
    // failed); the parts before it stay added.
    void OpenSystemStreamParts(multi_rt_stream& joined) const;
    void SetAUInfoSize(uint32_t size);
    void SetAudioFormat(uint32_t sampleRate, uint32_t sampleSize, uint32_t channels, uint64_t fileOffset,
                        uint32_t tcFormat, double startSeconds);
    void UpdateFromSource(const FileSpec& spec);
    FileSpec GetSessionFileSpec() const;
    bool GetChapterPointAtTime(double seconds, DVDChapterPoint& out);
    bool GetNextChapterPoint(DVDChapterPoint& inOut);
    void AddChapterPoint(const DVDChapterPoint& point);
    void RemoveChapterPoint(double seconds);
    uint32_t GetChapterPointCount() const;
    void CopyEncoderParams(const EditorBase& params);
    bool HasFrameCacheRef(uint32_t frame) const;
    std::string GetFrameCacheID(uint32_t frame) const;
    void SetFrameCacheID(uint32_t frame, const std::string& id);
    std::string GetThumbCacheID(uint32_t frame) const;
    void SetThumbCacheID(uint32_t frame, const std::string& id);
    // A copy of the stream's StreamInfo editor; unbound for an empty handle.
    Stream::StreamInfoEditor GetStreamInfo() const;

private:
    // The object, or KV_X ('DVer', -19926) for an empty handle.
    DVDBaseStream& Checked() const;

    DVDBaseStream* stream_ = nullptr;
};

// A handle sharing one session object. Every operation but the constructors, the destructor,
// GetStreamFiles, GetStreamCount, GetSessionFile and GetSessionFileSpec throws KV_X ('DVer',
// -19811 "Session Wrapper Not Initialized") without a session, and otherwise forwards to it.
class DVDSession {
public:
    // No session. (Made in DVDStream.cpp with the other constructors: an inline one would delete the
    // incomplete session class from every file that includes this header.)
    DVDSession() noexcept;
    // A new session object over the project's session-file record and the project file; the
    // session's errors pass through.
    DVDSession(const Stream::SessionFileEditor& summary, const FileSpec& projectFile);
    // Over an existing session (an empty holder gives an empty handle).
    // The session holder's members are made where the session class is complete (DVDStream.cpp),
    // so that code holding only this header never instantiates the session's deletion.
    explicit DVDSession(const CountedPtr<DVDBaseSession>& session) noexcept;
    DVDSession(const DVDSession& other) noexcept;
    DVDSession& operator=(const DVDSession& other) noexcept;
    virtual ~DVDSession();

    virtual bool IsReadOnly() const;

    const CountedPtr<DVDBaseSession>& GetHolder() const noexcept { return session_; }
    DVDBaseSession* Get() const noexcept { return session_.Get(); }

    Stream::StreamFileArray GetStreamFiles() const;   // unbound without a session
    uint32_t GetStreamCount() const;                  // 0 without a session
    Stream::SessionFileEditor GetSessionFile() const; // loads; unbound without a session
    FileSpec GetSessionFileSpec() const;              // empty without a session
    void GetStreamByUniqueID(uint32_t uniqueID, DVDStream& out) const;
    bool HasStream(uint32_t uniqueID) const;
    void Save() const;
    void MarkModified() const;
    void AddStream(uint32_t streamFileType, uint32_t classType, DVDStream& out) const;
    void ImportFile(const FileSpec& media, uint32_t streamFileType, uint32_t classType,
                    std::vector<DVDStream>& out, const Tickler& tickler) const;
    void ImportFromStreamInfo(const FileSpec& media,
                              const std::vector<Stream::StreamInfoEditor>& descriptions,
                              std::vector<DVDStream>& out, const Tickler& tickler) const;
    bool IsNew() const;
    void Open(const FileSpec& file) const;
    void SyncSummary() const;
    void SetProjectFile(const FileSpec& projectFile) const;

private:
    DVDBaseSession& Checked() const;

    CountedPtr<DVDBaseSession> session_;
};

// Whether every stream of the session that has a source file still describes that file: its date and
// the length of each file it mapped whole are those the session noted (DVDBaseStream::IsSourceModified).
// A source replaced under its name since makes the session stale. Errors of the streams pass on.
bool DescribesItsSources(const DVDSession& session);
