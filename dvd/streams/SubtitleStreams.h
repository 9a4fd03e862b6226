// Subtitle picture streams: a pixmap coded into the stream's own ".spu" file, or a picture in a source shared
// by the session.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dvd/streams/DVDBaseStream.h"
#include "dvd/streams/SingleUnitFiles.h"
#include "dvd/streams/VideoAccessUnit.h"

class PIPixmap;
class buffered_file_stream;
class universal_file_rt_stream;

// One subtitle picture the engine codes itself (class 0x40002): run-length coded pixels of the whole
// pixmap without a display-command area, appended to the ".spu" data file as 00 00, (pixel size + 4)
// big-endian, the pixels. StreamInfo "AUInfoOffset" names the unit, "AUInfoSize" stays 0.
class OGTStream : public DVDBaseStream {
public:
    OGTStream(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID,
              const StreamDataMaker& maker = StreamDataMaker());
    ~OGTStream() override;

    DVDBaseStream* Clone() const override;
    double GetDuration() override { return 0.0; }
    bool IsDataAvailable() override { return true; }
    int64_t GetAverageBitRate() override { return 0; }
    EditorBase& GetEncoderParams() override;
    bool IsSourceModified() override { return false; }
    bool SeekToTime(double seconds) override;
    bool SeekToTimeEx(double seconds, double& reachedSeconds) override;
    bool NextAccessUnit() override { return false; }
    bool PrevAccessUnit() override { return false; }
    const VideoAccessUnit* GetCurrentAccessUnit() override;
    bool NextGOP() override { return NextAccessUnit(); }
    bool PrevGOP() override { return PrevAccessUnit(); }
    const VideoAccessUnit* GetCurrentGOP() override { return GetCurrentAccessUnit(); }
    void OpenData() override { OpenNavigation(); }
    void LoadNavigation() override;
    uint64_t GetSize(bool withOverhead) override;
    uint64_t GetSizeBetween(double, double, bool) override { return GetSize(false); }
    void CollectDataFiles(std::vector<std::string>& paths) override;
    std::string GetDataFileExtension() override { return "spu"; }
    // `length` bytes from the unit's offset + `position`; -19902 when the file ends before them.
    int64_t ReadData(void* buffer, int64_t length, int64_t position) override;

    // ---- Operations of subtitle picture streams.
    virtual void SetSourcePixmap(PIPixmap* pixmap);
    // Errors: -19012 when the progress answers non-zero at the start; 'KVer' 1 without a pixmap;
    // -19906 when the coder fails; -19013 when the data file cannot be opened.
    virtual void Encode(DVDEncodeProgressProc progress, void* userValue);
    virtual void DecodeToPixmap(PIPixmap* pixmap);
    // Creates the file only when it does not exist; -19013 "failed to open spu file" otherwise.
    virtual universal_file_rt_stream& OpenDataFile();
    virtual void CloseDataFile(bool final);
    // The file GetDataFileName names becomes the data file, with type 'StRM' and the session files'
    // creator where the volume keeps such codes.
    virtual void RegisterDataFile();

protected:
    OGTStream(const OGTStream& other);

    VideoAccessUnit unit_;
    PIPixmap* pixmap_ = nullptr;
    std::unique_ptr<universal_file_rt_stream> dataFile_;
};

// The record every shared subtitle picture stream of a session uses (stream-data slot 0).
class SubTitleOGTStreamData : public SharedSubtitleFiles {
public:
    ~SubTitleOGTStreamData() override;
    FileSpec folder;
};

class SubTitleOGTStreamDataMaker : public StreamDataMaker {
public:
    explicit SubTitleOGTStreamDataMaker(const FileSpec& folder) : folder_(folder) {}
    DVDBaseStreamData* Make() const override;

private:
    FileSpec folder_;
};

// One subtitle picture inside the source shared by the session's subtitle streams (class 0x40003).
// Without a data file (a proxy) its data operations raise the value error -101 "not allowed with
// missing stream"; opening the data raises -19915.
class SubTitleOGTStream : public OGTStream {
public:
    SubTitleOGTStream(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID, const std::string& name);
    ~SubTitleOGTStream() override;

    DVDBaseStream* Clone() const override;
    int64_t ReadData(void* buffer, int64_t length, int64_t position) override;
    void OpenData() override;
    void CloseData() override;
    void SaveSession() override {}
    universal_file_rt_stream& OpenDataFile() override;
    // Does nothing unless `final`; then closes the shared data file.
    void CloseDataFile(bool final) override;
    void RegisterDataFile() override;

    const std::string& GetSessionName() const noexcept { return name_; }
    SubTitleOGTStreamData& Shared() const noexcept { return *shared_; }

private:
    SubTitleOGTStream(const SubTitleOGTStream& other);
    void RefuseProxy();

    std::string name_;
    CountedPtr<DVDStreamData> sharedHolder_;
    SubTitleOGTStreamData* shared_ = nullptr;
};
