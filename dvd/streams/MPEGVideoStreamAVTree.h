// The stream object of an MPEG video elementary-stream file navigated through its sorted header
// containers (sequence headers as entry points, GOP headers and pictures), built by one parse of the
// file and kept in the session's parameter data file.
#pragma once

#include <cstdint>
#include <memory>

#include "dvd/streams/MPEGVideoStream.h"
#include "dvd/streams/VideoAccessUnit.h"
#include "dvd/streams/mpeg/NavContainersEditor.h"
#include "dvd/streams/mpeg/SortedContainers.h"

class buffered_rt_stream;
class universal_file_rt_stream;

// Codes of the stream (domain 'DVer').
inline constexpr int32_t kVideoNoEntryPoint = -19004;
inline constexpr int32_t kVideoStreamNotMade = -19021;
inline constexpr int32_t kVideoNotValidMPEG = -19921;
inline constexpr int32_t kVideoDurationInvalid = -19917;
inline constexpr int32_t kVideoSizeInvalid = -19918;
inline constexpr int32_t kVideoNoOpenData = -19001;
inline constexpr int32_t kVideoShortRead = -16072;
inline constexpr int32_t kVideoInvalidFileType = -19931;

// Positions handed out (access-unit byte positions) count from the first sequence header. Times are
// converted to fields on the grid of the stream's video format. One thread at a time.
class MPEGVideoStreamAVTree : public MPEGMotionVideoStream {
public:
    MPEGVideoStreamAVTree(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID,
                          const StreamDataMaker& maker = DefaultMaker());
    ~MPEGVideoStreamAVTree() override;

    DVDBaseStream* Clone() const override;
    bool IsDataAvailable() override;
    // Puts the picture cursor on the picture that starts the entry point for the time.
    bool SeekToTime(double seconds) override;
    bool NextAccessUnit() override;
    bool PrevAccessUnit() override;
    const VideoAccessUnit* GetCurrentAccessUnit() override;
    bool SeekToTimeEx(double seconds, double& reachedSeconds) override;
    bool NextGOP() override;
    bool PrevGOP() override;
    const VideoAccessUnit* GetCurrentGOP() override;
    // Reads length bytes at the current offset + position: 0, the byte stream's error, or -16072 raised
    // for a short read.
    int64_t ReadData(void* buffer, int64_t length, int64_t position) override;
    void BuildNavigation(DVDProgressProc progress, void* userValue) override;
    // Appends the file range covering [startSeconds, endSeconds) to out (a multi_rt_stream); an end of
    // 0 or beyond the duration is the whole rest, and endSeconds becomes the duration.
    void WriteRange(rt_stream& out, double startSeconds, double& endSeconds) override;
    void CloseNavigation() override;
    void OpenData() override;
    void CloseData() override;
    void SaveSession() override;
    void SetLine21Data(int32_t field1Value, const std::string& field1Path, double field1Start,
                       int32_t field2Value, const std::string& field2Path, double field2Start) override;
    uint64_t GetSizeBetween(double startSeconds, double endSeconds, bool withLine21) override;
    uint64_t GetSize(bool withLine21) override;
    void UpdateFromSource(const FileSpec& spec) override;
    void LoadNavigation() override;

    // Bytes of line-21 data in front of the position: always 0.
    virtual uint64_t GetLine21Offset(uint64_t position);
    // kVideoFormatPAL for StreamInfo "TVSystem" 1, kVideoFormatNTSC for 2; -19007 otherwise. Cached.
    virtual uint32_t GetVideoFormat();
    // Opens the data file for reading as the raw stream (not for an "avi" file).
    virtual void OpenSource();
    // The sequence-header unit nearest the time (a tie: the earlier); -19004 when there is none.
    virtual MPVNav::SeqHeaderContainer::Iterator FindEntryPoint(double seconds);
    // The stream's navigation parameters bound to the stream file's "MPVNavContainers" node.
    virtual EncoderVideoParamsEditor& GetNavigationParams();

    uint64_t GetCurrentOffset() const noexcept { return currentOffset_; }

protected:
    MPEGVideoStreamAVTree(const MPEGVideoStreamAVTree& other);

    // The first picture whose offset is not below the offset (the picture container is in offset
    // order once navigation is loaded); the sentinel when none.
    size_t FindPictureAtOffset(uint64_t offset) const;
    // Offset of the first GOP unit whose key is not below the key (the GOP sentinel when none).
    uint64_t GOPOffsetAtKey(uint32_t key) const;
    void FillFromPicture(VideoAccessUnit& record, const MPVNav::PictureHeader& element) const;
    void RequireContainers() const;

    std::unique_ptr<universal_file_rt_stream> raw_;
    std::unique_ptr<buffered_rt_stream> buffered_;
    bool dataOpen_ = false;
    MPVNav::SeqHeaderContainer* seqs_ = nullptr;
    MPVNav::GOPHeaderContainer* gops_ = nullptr;
    MPVNav::PicHeaderContainer* pics_ = nullptr;
    size_t entry_ = 0;
    size_t picture_ = 0;
    uint64_t currentOffset_ = 0;
    uint64_t savedEntryOffset_ = 0;
    uint64_t savedPictureOffset_ = 0;
    bool cursorsSaved_ = false;
    uint32_t videoFormat_ = kVideoFormatUndetermined;
    uint64_t baseOffset_ = 0;
    VideoAccessUnit pictureRecord_;
    VideoAccessUnit gopRecord_;
    EncoderVideoParamsEditor navParams_;
};
