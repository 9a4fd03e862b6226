// Subpicture, subtitle-subpicture and highlight streams: one encoded or stored unit each, in a data file
// beside the session.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dvd/schemas/stream/HighlightTracks.h"
#include "dvd/schemas/stream/SubpictureParams.h"
#include "dvd/streams/DVDBaseStream.h"
#include "dvd/streams/SingleUnitFiles.h"
#include "dvd/streams/VideoAccessUnit.h"

class PIPixmap;
class buffered_file_stream;
class universal_file_rt_stream;

// A work buffer of the encoders: capacity and an owned array, freed with the buffer.
template <class T> class TempBuf {
public:
    explicit TempBuf(std::size_t capacity) : capacity_(capacity), data_(new T[capacity]()) {}
    T* Get() const noexcept { return data_.get(); }
    std::size_t Capacity() const noexcept { return capacity_; }

private:
    std::size_t capacity_;
    std::unique_ptr<T[]> data_;
};

// Bytes of the encoders' pixel buffer and the largest display-command area of a unit.
inline constexpr uint32_t kSubpictureEncodeBuffer = 64000;
inline constexpr int32_t kSubpictureMaxCommandArea = 26610;
// Bytes of a highlight record file.
inline constexpr uint32_t kHighlightRecordSize = 694;
// Code and text of the value error the subtitle streams raise for a stream whose data is missing.
inline constexpr int32_t kMissingStreamValue = -101;

// One subpicture unit encoded by the engine from a pixmap (class 0x40000). Its data file (".spu")
// collects units: each encode appends one and points StreamInfo "AUInfoOffset"/"AUInfoSize" at it.
// One access unit at time 0, duration 0. The pixmap is not owned and must outlive the encode.
class SPUStream : public DVDBaseStream {
public:
    SPUStream(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID,
              const StreamDataMaker& maker = StreamDataMaker());
    ~SPUStream() override;

    DVDBaseStream* Clone() const override;
    double GetDuration() override { return 0.0; }
    bool IsDataAvailable() override { return true; }
    int64_t GetAverageBitRate() override { return 0; }
    bool IsSourceModified() override { return false; }
    // Opens navigation; true exactly for time 0.0.
    bool SeekToTime(double seconds) override;
    bool SeekToTimeEx(double seconds, double& reachedSeconds) override;
    bool NextAccessUnit() override { return false; }
    bool PrevAccessUnit() override { return false; }
    const VideoAccessUnit* GetCurrentAccessUnit() override;
    bool NextGOP() override { return NextAccessUnit(); }
    bool PrevGOP() override { return PrevAccessUnit(); }
    const VideoAccessUnit* GetCurrentGOP() override { return GetCurrentAccessUnit(); }
    // `length` bytes from `position` within the current unit; bytes past the unit's end are not
    // read (answers the count read). -19902 when the stream has no unit or the file ends inside it.
    int64_t ReadData(void* buffer, int64_t length, int64_t position) override;
    void OpenData() override { OpenNavigation(); }
    void LoadNavigation() override;
    // StreamInfo "AUInfoSize"; 0 when it cannot be read.
    uint64_t GetSize(bool withOverhead) override;
    uint64_t GetSizeBetween(double, double, bool) override { return GetSize(false); }
    EditorBase& GetEncoderParams() override { return GetSPUParams(); }
    void CollectDataFiles(std::vector<std::string>& paths) override;
    std::string GetDataFileExtension() override { return "spu"; }
    // Codes the pixmap rectangle and the display entries of "SPUParams" into a new unit appended to
    // the data file (`output`, when set, becomes the data file first). Errors: -19012 when the
    // progress answers non-zero at the start; 'KVer' 1 without a pixmap; -19906 "Encode failed"
    // (contexts: the coder's text, "command storage overflow", "subpicture unit too large"); -19013
    // when the data file cannot be opened. Nothing is written on any of these.
    void EncodeSubpicture(const FileSpec& output, DVDEncodeProgressProc progress, void* userValue) override;

    // ---- Operations of subpicture streams.
    virtual Stream::SPUParamsEditor& GetSPUParams();
    // Height or width 0: to the pixmap's bottom or right edge.
    virtual void SetSourcePixmap(PIPixmap* pixmap, int32_t top, int32_t left, int32_t height, int32_t width);
    // Paints the current unit into the pixmap.
    virtual void DecodeToPixmap(PIPixmap* pixmap);
    // The open data file: the stream's own when it has one, else the file GetDataFileName names,
    // created only when it does not exist (an existing file that cannot be opened is -19013 and is
    // left as it was).
    virtual universal_file_rt_stream& OpenDataFile(const FileSpec& spec);
    virtual void CloseDataFile(bool final);

protected:
    SPUStream(const SPUStream& other);
    // Opens the data-file stream into an empty `slot` for reading and writing: the stream's data
    // file when it has navigation data, else the file GetDataFileName names (then registered as
    // the data file when `registerNew`). A failure raises -19013 with `failText`.
    void OpenDataFileInto(std::unique_ptr<universal_file_rt_stream>& slot, const char* failText,
                          bool registerNew);

    VideoAccessUnit unit_;
    PIPixmap* pixmap_ = nullptr;
    int32_t top_ = 0;
    int32_t left_ = 0;
    int32_t height_ = 0;
    int32_t width_ = 0;
    std::unique_ptr<universal_file_rt_stream> dataFile_;
    std::unique_ptr<Stream::SPUParamsEditor> params_;
};

// The record that every subtitle subpicture stream of a session shares (stream-data slot 0): the
// session's first stream file, whose first part is the source, and the open files.
class SubTitleSPUStreamData : public SharedSubtitleFiles {
public:
    ~SubTitleSPUStreamData() override;
    Stream::StreamFileEditor source;
};

class SubTitleSPUStreamDataMaker : public StreamDataMaker {
public:
    explicit SubTitleSPUStreamDataMaker(const Stream::StreamFileEditor& first) : first_(first) {}
    DVDBaseStreamData* Make() const override;

private:
    Stream::StreamFileEditor first_;
};

// One subpicture unit inside the source shared by the session's subtitle streams (class 0x40001).
// While the session's own file is named but missing the data operations refuse: -19915, or the
// value error -101 "not allowed with missing stream".
class SubTitleSPUStream : public SPUStream {
public:
    SubTitleSPUStream(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID, const std::string& name,
                      const Stream::StreamFileEditor& first);
    ~SubTitleSPUStream() override;

    DVDBaseStream* Clone() const override;
    int64_t ReadData(void* buffer, int64_t length, int64_t position) override;
    void OpenData() override;
    void CloseData() override;
    void SaveSession() override {}
    void GetFileRef(FileRef& out) override;
    universal_file_rt_stream& OpenDataFile(const FileSpec& spec) override;
    void CloseDataFile(bool final) override;

    const std::string& GetSessionName() const noexcept { return name_; }

private:
    SubTitleSPUStream(const SubTitleSPUStream& other);
    bool SessionFileMissing();

    std::string name_;
    CountedPtr<DVDStreamData> sharedHolder_;
    SubTitleSPUStreamData* shared_ = nullptr;
};

// One highlight-information record of exactly 694 bytes in the stream's ".hli" data file (class
// 0x50000). The record is written by the caller; this stream opens, measures and reads it.
class HLIStream : public DVDBaseStream {
public:
    HLIStream(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID,
              const StreamDataMaker& maker = StreamDataMaker());
    ~HLIStream() override;

    DVDBaseStream* Clone() const override;
    double GetDuration() override { return 0.0; }
    bool IsDataAvailable() override { return true; }
    int64_t GetAverageBitRate() override { return 0; }
    bool IsSourceModified() override { return false; }
    bool SeekToTime(double seconds) override;
    bool SeekToTimeEx(double seconds, double& reachedSeconds) override;
    bool NextAccessUnit() override { return false; }
    bool PrevAccessUnit() override { return false; }
    const VideoAccessUnit* GetCurrentAccessUnit() override;
    bool NextGOP() override { return NextAccessUnit(); }
    bool PrevGOP() override { return PrevAccessUnit(); }
    const VideoAccessUnit* GetCurrentGOP() override { return GetCurrentAccessUnit(); }
    // -19902 ".hli file not 694 bytes long." unless the file holds exactly 694 bytes; reads only
    // within them.
    int64_t ReadData(void* buffer, int64_t length, int64_t position) override;
    void OpenData() override { OpenNavigation(); }
    void LoadNavigation() override;
    uint64_t GetSize(bool) override { return kHighlightRecordSize; }
    uint64_t GetSizeBetween(double, double, bool) override { return GetSize(false); }
    EditorBase& GetEncoderParams() override { return GetHLIParams(); }
    void CollectDataFiles(std::vector<std::string>& paths) override;
    std::string GetDataFileExtension() override { return "hli"; }
    void SetAUInfoSize(uint32_t size) override;

    virtual Stream::HLIParamsEditor& GetHLIParams();
    // Creates the file only when it does not exist; -19013 "failed to open hli file" otherwise.
    virtual universal_file_rt_stream& OpenDataFile();
    virtual void CloseDataFile();

private:
    HLIStream(const HLIStream& other);

    VideoAccessUnit unit_;
    std::unique_ptr<universal_file_rt_stream> dataFile_;
    std::unique_ptr<Stream::HLIParamsEditor> params_;
};
