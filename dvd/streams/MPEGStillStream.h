// The stream object of an MPEG still: a small MPEG video file of one I picture ending with a sequence
// end code, with one access unit at time 0 described in the stream's StreamInfo.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dvd/streams/MPEGVideoStream.h"
#include "dvd/streams/VideoAccessUnit.h"
#include "dvd/streams/mpeg/MPEGFileParser.h"

class buffered_file_stream;
class universal_file_rt_stream;

// Shared data of a still: the picture's access-unit record (class 0x20009, every time and position
// 0 until filled) and whether it was filled from the StreamInfo.
class MPEGStillStreamData : public DVDBaseStreamData {
public:
    MPEGStillStreamData();
    bool recordFilled = false;
    VideoAccessUnit record;
};

class MPEGStillStreamDataMaker : public StreamDataMaker {
public:
    DVDBaseStreamData* Make() const override;
};

// A still picture stream. Its single access unit lies at time 0; seeking reaches it within
// kStillSeekTolerance seconds. The record leaves gopHeaderOffset 0: the GOP header lies somewhere in
// the headerBytes in front of the picture, which is all a consumer of a whole still needs. Errors are
// KV_X: 'KVer' 1 "No stream data for MPEGStillStream"; 'DVer' -19006 for a file that is not a
// single I picture ending with a sequence end code, -19902 before the still exists, -19915 for a
// proxy, -19001 without an open data stream, -19021 out of memory, and the byte streams' codes.
// One thread at a time.
class MPEGStillStream : public MPEGVideoStream {
public:
    // Size reported by a still without a source file, bytes.
    static constexpr uint64_t kUnencodedStillSize = 229376;
    // Largest |time| at which the still's access unit is found, seconds.
    static constexpr double kStillSeekTolerance = 0.008338;

    MPEGStillStream(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID);
    ~MPEGStillStream() override;

    DVDBaseStream* Clone() const override;
    // StreamInfo "Duration" when not 0; otherwise one frame (two fields; 0 when the field duration
    // cannot be had), which is stored in "Duration" and the session saved.
    double GetDuration() override;
    bool SeekToTime(double seconds) override;
    bool NextAccessUnit() override;
    bool PrevAccessUnit() override;
    const VideoAccessUnit* GetCurrentAccessUnit() override;
    bool SeekToTimeEx(double seconds, double& reachedSeconds) override;
    bool NextGOP() override;
    bool PrevGOP() override;
    const VideoAccessUnit* GetCurrentGOP() override;
    // Reads `length` bytes at `position` of the still file; 0 on success (a read past the end of the
    // file delivers what there is). A negative length or position reads nothing.
    int64_t ReadData(void* buffer, int64_t length, int64_t position) override;
    // Opens the still file when it exists; nothing when it is open already or missing.
    void OpenData() override;
    void CloseData() override;
    void CollectDataFiles(std::vector<std::string>& paths) override;
    void SetLine21Data(int32_t field1Value, const std::string& field1Path, double field1Start,
                       int32_t field2Value, const std::string& field2Path, double field2Start) override;
    // GetSize(false) whatever the times.
    uint64_t GetSizeBetween(double startSeconds, double endSeconds, bool wholeUnits) override;
    // StreamInfo "Size" with a source file, else kUnencodedStillSize.
    uint64_t GetSize(bool withOverhead) override;
    // Stores `size` as StreamInfo "Size".
    void SetAUInfoSize(uint32_t size) override;
    void RefreshFromDataFile() override;
    // Imports the file as the still: refuses anything but one I picture; on any failure the stream
    // is left without data file and the error passes on.
    void UpdateFromSource(const FileSpec& spec) override;
    // `params` is a stream file: its "StillParms" are replaced by copies of this stream's.
    void CopyEncoderParams(const EditorBase& params) override;
    void LoadNavigation() override;

    // Bytes of the still file, after checking that it ends with a sequence end code.
    virtual uint64_t GetStillFileSize();
    // Describes the picture in the record and in StreamInfo, and marks the session changed.
    virtual void SetStillInfo(const PictureHeaderInfo& picture, const PictureCodingValues& coding);

protected:
    MPEGStillStream(const MPEGStillStream& other);

private:
    // The shared data, or 'KVer' 1 "No stream data for MPEGStillStream".
    MPEGStillStreamData& StillData();
    // Fills the record from StreamInfo.
    void FillRecord(MPEGStillStreamData& data);

    bool dataOpen_ = false;
    std::unique_ptr<universal_file_rt_stream> rawFile_;
    std::unique_ptr<buffered_file_stream> buffered_;
};
