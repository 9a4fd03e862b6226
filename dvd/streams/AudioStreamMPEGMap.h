// Stream objects of audio elementary streams inside a program stream or DVD VOB set (linear PCM, MPEG
// audio, AC-3), navigated as a run of equal frames and read by demultiplexing the source.
#pragma once

#include <cstdint>
#include <memory>

#include "dvd/operations/streams/AudioFrameSizePredictor.h"
#include "dvd/schemas/stream/MapSchemas.h"
#include "dvd/streams/DVDBaseStream.h"
#include "dvd/streams/MapSource.h"
#include "dvd/streams/VideoAccessUnit.h"

class dvd_audio_stream;

// Unit n is frame n of the elementary stream; the record's bytePosition is unit size x n, its
// secondPosition the frame's offset in the elementary stream. ReadData positions count elementary-
// stream bytes from the current unit's first byte; after a seek or step the demultiplexer restarts at
// the map entry holding the unit, contiguous reads continue. Errors: KV_X 'DVer' -19001 without a
// parser, -19923 for a sample rate other than 44100, 48000 or 96000, -16072 for a source that ends
// early, the setter codes of the parser with their texts, 'KVer' 1 for set-up without a parser.
class AudioStreamMPEGMap : public DVDBaseStream {
public:
    AudioStreamMPEGMap(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID);
    ~AudioStreamMPEGMap() override;

    bool IsDataAvailable() override;
    int64_t GetAverageBitRate() override;
    bool SeekToTime(double seconds) override;
    bool NextAccessUnit() override;
    bool PrevAccessUnit() override;
    const VideoAccessUnit* GetCurrentAccessUnit() override;
    bool SeekToTimeEx(double seconds, double& reachedSeconds) override;
    bool NextGOP() override;
    bool PrevGOP() override;
    const VideoAccessUnit* GetCurrentGOP() override;
    uint64_t GetSizeBetween(double startSeconds, double endSeconds, bool wholeUnits) override;
    int64_t ReadData(void* buffer, int64_t length, int64_t position) override;
    void OpenData() override;
    void CloseData() override;
    void CollectDataFiles(std::vector<std::string>& paths) override;
    EditorBase& GetEncoderParams() override;
    std::string GetDataFileExtension() override;
    void SetAudioFormat(uint32_t sampleRate, uint32_t sampleSize, uint32_t channels, uint64_t fileOffset,
                        uint32_t tcFormat, double startSeconds) override;
    void UpdateFromSource(const FileSpec& spec) override;
    double GetDataStartTime() override;
    double GetStartTimeTolerance() override;
    void CopyEncoderParams(const EditorBase& streamFile) override;
    void PrepareNavigation() override;
    void LoadNavigation() override;

    // ---- Operations of the map audio streams.
    virtual Stream::AudioEncParamsEditor& GetAudioEncParams();
    // Data start time := the parser's; SetFormat with the parser's rate (rounded), sample size,
    // channels, bit rate and time-code format. 'KVer' 1 without a parser.
    virtual void SetupInfoFromLowerStream();
    // StreamInfo "Duration", "Size" (GetSizeBetween over the duration), "AssetModDate"; marks the
    // session changed. 'KVer' 1 without a parser, -19001 before the duration is known.
    virtual void StoreStreamInfo();
    // "NumChannels" first; then for 44100, 48000 or 96000 Hz "SampleRate", "SampleSize", "TCFormat",
    // "BitRate"; any other rate raises -19923 (the channel count stays written).
    virtual void SetFormat(uint32_t sampleRate, uint32_t sampleSize, uint32_t channels, uint32_t bitRate,
                           uint32_t tcFormat);
    // A parser of the class's kind over `input`, configured from StreamInfo (owned by the caller).
    virtual dvd_audio_stream* MakeElementaryParser(rt_stream* input) = 0;

    // The map entry whose PTS is nearest at or before the time (within 750 ticks after it).
    uint32_t EntryAtTime(double seconds);

    uint32_t GetFrameCount() const noexcept { return frameCount_; }
    uint32_t GetFrameIndex() const noexcept { return frameIndex_; }
    bool Is44k() const noexcept { return is44k_; }

protected:
    AudioStreamMPEGMap(const AudioStreamMPEGMap& other);
    Stream::MPEGMapEditor& Map();
    void RequireParser();
    // Places the demultiplexer before the current unit: it continues when the unit lies at or a
    // little after the place it has reached, else it restarts at the map entry holding the unit.
    void PositionDemux();
    void ReadPositioned(void* buffer, int64_t length, int64_t position);
    // Sets a parser value; a non-zero result raises that code with `what`.
    static void CheckParserSetting(int32_t rc, const char* what);
    void SetUnitFromIndex();
    bool EndOfStream();

    std::unique_ptr<dvd_audio_stream> parser_;
    VideoAccessUnit unit_;
    uint32_t frameCount_ = 0;
    uint32_t firstFrame_ = 0;
    uint32_t frameIndex_ = 0;
    bool is44k_ = false;
    bool dataOpen_ = false;
    double streamDuration_ = 0.0;
    double dataStartTime_ = 0.0;
    uint32_t parserFrameSize_ = 0;
    bool positioned_ = false;
    MPEGMapSource source_;
    int64_t readPosition_ = 0;
    int64_t unitBase_ = 0;     // elementary-stream offset of the unit readPosition_ counts from
    bool continuable_ = false; // the demultiplexer's place is unitBase_ + readPosition_
    uint32_t entryIndex_ = 0;
    Stream::MPEGMapEditor map_;
    Stream::AudioEncParamsEditor encParams_;
};

class PCMAudioStreamMPEGMap : public AudioStreamMPEGMap {
public:
    using AudioStreamMPEGMap::AudioStreamMPEGMap;
    DVDBaseStream* Clone() const override;
    dvd_audio_stream* MakeElementaryParser(rt_stream* input) override;

private:
    PCMAudioStreamMPEGMap(const PCMAudioStreamMPEGMap& other) = default;
};

class AC3AudioStreamMPEGMap : public AudioStreamMPEGMap {
public:
    using AudioStreamMPEGMap::AudioStreamMPEGMap;
    DVDBaseStream* Clone() const override;
    dvd_audio_stream* MakeElementaryParser(rt_stream* input) override;

private:
    AC3AudioStreamMPEGMap(const AC3AudioStreamMPEGMap& other) = default;
};

// MPEG audio: frames differ by the padding byte; the unit size follows the frame-size sequence the map
// recorded ("AudioFramesizes"). At 44.1 kHz (1152-sample frames of 34,560,000 / 1,323,000,000 s)
// positions come from the sum of the frame sizes.
class MPEGAudioStreamMPEGMap : public AudioStreamMPEGMap {
public:
    MPEGAudioStreamMPEGMap(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID);
    ~MPEGAudioStreamMPEGMap() override;
    DVDBaseStream* Clone() const override;
    dvd_audio_stream* MakeElementaryParser(rt_stream* input) override;
    bool SeekToTime(double seconds) override;
    bool SeekToTimeEx(double seconds, double& reachedSeconds) override;
    bool NextAccessUnit() override;
    bool PrevAccessUnit() override;
    bool NextGOP() override;
    bool PrevGOP() override;
    uint64_t GetSizeBetween(double startSeconds, double endSeconds, bool wholeUnits) override;

private:
    MPEGAudioStreamMPEGMap(const MPEGAudioStreamMPEGMap& other);
    // Builds the frame-size sequence on first use, moves its cursor to the current frame and takes
    // the unit size from it.
    void SyncFrameSize();
    // One unit forward or back through the map, then the frame size of the new unit and, at
    // 44.1 kHz, its byte position after the padded frames before it.
    bool StepFrame(bool forward);
    void MakeSizes();
    uint32_t NearestFrame(double seconds);
    // Bytes of the frames before frame `frame` (clamped to the frame count).
    uint64_t BytesBefore(uint32_t frame);

    std::unique_ptr<AudioFrameSizePredictor> sizes_;
    std::unique_ptr<AudioFrameSizePredictor::Cursor> cursor_;    // at the current frame
    std::unique_ptr<AudioFrameSizePredictor::Cursor> sumCursor_; // at the frame sumBytes_ ends at
    uint64_t sumBytes_ = 0;
};
