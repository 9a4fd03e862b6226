// The stream object of an MPEG video elementary stream inside a program stream, DVD VOB set, VCD ".DAT"
// file or video elementary-stream file, navigated through its MPEG map and read by demultiplexing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dvd/schemas/stream/MapSchemas.h"
#include "dvd/streams/MPEGVideoStream.h"
#include "dvd/streams/MapSource.h"
#include "dvd/streams/VideoAccessUnit.h"

class multi_rt_stream;

// Navigation walks the map's entries (one per GOP; entries whose "VideoDuration" is 0 carry no video
// and are skipped) and rebuilds the pictures of the current entry from its "HeaderData". Unknown entry
// fields (0xFFFFFFFF: "PTS" with "PTSPictureNumber", "SPTM", "VideoDuration") are completed in the
// session tree when the entry's pictures are first built. ReadData positions count elementary-stream
// bytes from the start of the current entry; a read that does not continue the previous one
// restarts the demultiplexer at the entry's "BytePos". Times are seconds from the stream start.
// Errors: KV_X 'DVer' -19024 (no parts), -19021 (no buffer), the source's code with "error from video
// raw file stream", -16072 (the source ended early), -20501 (no demultiplexer), -19007 (no usable
// "TVSystem"), -19915 (proxy), -19010 (line-21 data).
class MPEGVideoStreamMPEGMap : public MPEGMotionVideoStream {
public:
    MPEGVideoStreamMPEGMap(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID);
    ~MPEGVideoStreamMPEGMap() override;

    DVDBaseStream* Clone() const override;
    bool SeekToTime(double seconds) override;
    bool SeekToTimeEx(double seconds, double& reachedSeconds) override;
    bool NextGOP() override;
    bool PrevGOP() override;
    bool NextAccessUnit() override;
    bool PrevAccessUnit() override;
    // std::out_of_range "invalid vector<T> subscript" when the picture index lies outside the GOP.
    const VideoAccessUnit* GetCurrentAccessUnit() override;
    const VideoAccessUnit* GetCurrentGOP() override;
    int64_t ReadData(void* buffer, int64_t length, int64_t position) override;
    // Appends the source bytes from the entry at startSeconds up to the entry at endSeconds to `out`,
    // which must be a multi_rt_stream (-19010 otherwise).
    void WriteRange(rt_stream& out, double startSeconds, double& endSeconds) override;
    // Loads the session; checks neither proxy state nor navigation data.
    void OpenNavigation() override;
    void OpenData() override;
    void CloseData() override;
    void SaveSession() override;
    void SetLine21Data(int32_t field1Value, const std::string& field1Path, double field1Start,
                       int32_t field2Value, const std::string& field2Path, double field2Start) override;
    uint64_t GetSizeBetween(double startSeconds, double endSeconds, bool withLine21) override;
    uint64_t GetSize(bool withLine21) override;
    uint64_t GetOffsetAtTime(double seconds) override;

    virtual uint64_t GetLine21Offset(uint64_t position);
    // 1 (625 lines) or 0 (525 lines) from StreamInfo "TVSystem" 1 or 2, cached.
    virtual uint32_t GetVideoFormat();
    virtual void OpenSource();

    // The entry nearest to the time (the later one at a tie; up to one second before the first
    // entry gives entry 0; after the last, the last entry with video). Sets the picture index to 0.
    uint32_t EntryAtTime(double seconds);
    // The entry itself when it carries video, else the next one with video, else the last one with
    // video before it (entry 0 at the least).
    uint32_t SnapToVideoEntry(uint32_t index);
    uint32_t GetEntryIndex() const noexcept { return entryIndex_; }
    uint32_t GetPictureIndex() const noexcept { return pictureIndex_; }
    size_t GetPictureCount() const noexcept { return pictures_.size(); }

protected:
    MPEGVideoStreamMPEGMap(const MPEGVideoStreamMPEGMap& other);
    Stream::MPEGMapEditor& Map();
    Stream::EntryArray& Entries();
    void BuildGOPPictures();
    void ResetDemux();

private:
    // The next (forward) or previous entry with video becomes the current one, its pictures not yet
    // built; false at the end of the entries that way, where the stream stays without pictures.
    bool StepToVideoEntry(bool forward);

    Stream::MPEGMapEditor map_;
    Stream::EntryArray entries_;
    bool dataOpen_ = false;
    uint32_t videoFormat_ = kVideoFormatUndetermined;
    uint32_t entryIndex_ = 0;
    uint32_t pictureIndex_ = 0;
    std::vector<VideoAccessUnit> pictures_;
    VideoAccessUnit gop_;
    MPEGMapSource source_;
    uint64_t esPosition_ = 0;
};
