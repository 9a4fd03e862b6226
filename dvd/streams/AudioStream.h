// Stream objects of audio streams that are files of their own (MPEG audio, AC-3, DTS, WAV, AIFF and
// headerless PCM): a run of equal frames described by an elementary audio parser, read straight
// from the file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dvd/streams/DVDBaseStream.h"
#include "dvd/streams/VideoAccessUnit.h"

class buffered_rt_stream;
class dvd_audio_stream;
class file_rt_stream;

// Size of the read buffer over an audio file, bytes.
inline constexpr int32_t kAudioFileBuffer = 0x20000;

// An audio file as access units: unit n is frame n of the file; its payload (the frame less its
// time-stamp prefix) is what ReadData delivers. Positions of the record: bytePosition counts payload
// bytes (unit size x frame index), secondPosition is the frame's byte position in the file. Errors
// are KV_X 'DVer' (-19930 "Stream not initialized" without navigation, -19915 for a proxy, -16072
// for a read that ends early, the parser's code with "error parsing ... audio stream"). One thread
// at a time.
class AudioStream : public DVDBaseStream {
public:
    AudioStream(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID);
    ~AudioStream() override;

    bool IsDataAvailable() override;
    int64_t GetAverageBitRate() override;
    uint64_t GetSize(bool withOverhead) override;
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
    void CloseNavigation() override;
    void CollectDataFiles(std::vector<std::string>& paths) override;
    std::string GetDataFileExtension() override;
    double GetDataStartTime() override;
    double GetStartTimeTolerance() override;
    void LoadNavigation() override;
    EditorBase& GetEncoderParams() override;
    // The base operation (data file, its date and size), then the format, duration and size the
    // parser finds in the new file go to StreamInfo; a start time beyond one frame goes to
    // "StartTime".
    void UpdateFromSource(const FileSpec& spec) override;
    // `streamFile` (a StreamFile editor) gets its "AudioEncParams" emptied and then filled with
    // copies of this stream's "AudioEncParams" children.
    void CopyEncoderParams(const EditorBase& streamFile) override;

    // ---- Operations of the audio streams.
    // The editor of the stream file's "AudioEncParams" (created when absent); loads the session.
    virtual Stream::AudioEncParamsEditor& GetAudioEncParams();
    // Data start time := the parser's start time; SetFormat with the parser's rate (rounded),
    // sample size, channels, bit rate and time-code format. Without a parser: KV_X 'KVer' 1.
    virtual void SetupInfoFromLowerStream();
    // StreamInfo "NumChannels" := channels; then, for 44100, 48000 or 96000 Hz, "SampleRate",
    // "SampleSize", "TCFormat" and "BitRate". Any other rate raises -19923 after the channel count
    // is written.
    virtual void SetFormat(uint32_t sampleRate, uint32_t sampleSize, uint32_t channels, uint32_t bitRate,
                           uint32_t tcFormat);
    // Opens the file as the raw stream with its read buffer; nothing for a proxy, without a source
    // file, or when it is open already. An open error raises its code with "error from audio raw
    // file stream".
    virtual void OpenRawFile(const FileSpec& spec);
    // StreamInfo "Duration", "Size" (GetSizeBetween over the duration) and "AssetModDate"; marks the
    // session changed. Without a parser 'KVer' 1; before the duration is known -19930.
    virtual void StoreStreamInfo();

    uint32_t GetFrameCount() const noexcept { return frameCount_; }
    uint32_t GetFrameIndex() const noexcept { return frameIndex_; }
    uint32_t GetHeaderLength() const noexcept { return headerLength_; }
    uint32_t GetStride() const noexcept { return stride_; }

protected:
    AudioStream(const AudioStream& other);
    // Parses with `parser` (owned from now on); a parse error raises its code with `what`.
    void ParseWith(dvd_audio_stream* parser, const char* what);
    // The raw file's size; an error raises its code.
    int64_t RawFileSize();
    // Reads exactly n bytes at pos through the buffer; false when fewer arrive; errors raise.
    bool ReadRaw(int64_t pos, void* buf, uint32_t n);
    void RequireParser();
    // Sets a parser value; a non-zero result raises that code with `what`.
    static void CheckSetter(int32_t rc, const char* what);
    // Binds the encoder-parameter editor to the current stream file.
    void BindEncParams();
    // True when every frame of the parsed file has the parser's frame size, so that a unit larger
    // than the stride is a broken geometry; false where frames differ by a padding slot and each
    // step measures its own.
    virtual bool FramesShareOneSize() { return true; }

    bool dataOpen_ = false;
    double streamDuration_ = 0.0;
    double dataStartTime_ = 0.0;
    uint32_t frameCount_ = 0;
    uint32_t firstFrame_ = 0;
    uint32_t frameIndex_ = 0;
    VideoAccessUnit unit_;
    uint32_t headerLength_ = 0;
    uint32_t stride_ = 0;
    std::unique_ptr<dvd_audio_stream> parser_;
    std::unique_ptr<buffered_rt_stream> buffer_;
    std::unique_ptr<file_rt_stream> rawFile_;
    Stream::AudioEncParamsEditor encParams_;
};

// MPEG-1 audio. At 48 kHz frames have one size; at any other rate (44.1 kHz) frames differ by the
// padding byte, and every step reads the next frame header to learn its size. A bit rate of 0
// (free format) is refused with -19010.
class MPEGAudioStream : public AudioStream {
public:
    MPEGAudioStream(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID);
    DVDBaseStream* Clone() const override;
    // Data counts as available only once the stream file also names its navigation side file.
    bool IsDataAvailable() override;
    // Navigates (and so may raise) only when the data file exists; else the record as it stands.
    const VideoAccessUnit* GetCurrentAccessUnit() override;
    // Parses the file; then a ".ts" side file beside it (fewer than 64 bytes: a mode line such as
    // "PAL" and a time code) gives the parser its start time and time-code mode.
    void PrepareNavigation() override;
    void LoadNavigation() override;
    bool SeekToTime(double seconds) override;
    bool NextAccessUnit() override;
    bool PrevAccessUnit() override;
    uint64_t GetSizeBetween(double startSeconds, double endSeconds, bool wholeUnits) override;
    int64_t ReadData(void* buffer, int64_t length, int64_t position) override;
    // Also StreamInfo "Layer" (0 Layer I, 1 Layer II, 2 Layer III); away from 48 kHz the frame
    // count, unit size and duration are measured from the file as navigation does.
    void SetupInfoFromLowerStream() override;

    // Ticks of 44.1 kHz frame timing per second and per 1152-sample frame.
    static constexpr double kTicksPerSecond = 1323000000.0;
    static constexpr double kTicksPerFrame = 34560000.0;

private:
    MPEGAudioStream(const MPEGAudioStream& other) = default;
    bool Is48k();
    // Away from 48 kHz frames differ by the padding byte.
    bool FramesShareOneSize() override;
    void ComputeNominal();
    // Unit size from the padding bit of the header at the byte position; false when unreadable.
    bool ReadUnitSizeAt(int64_t pos);
    bool EndOfStream();
    // The 44.1 kHz frame model of the open file: unit size from the header at the current position,
    // frame count from the file size, duration from the count.
    void MeasureFromFile();
    void ReadSideFile();

    double nominal_ = 0.0;
    uint32_t nominalInt_ = 0;
};

class AC3AudioStream : public AudioStream {
public:
    AC3AudioStream(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID);
    DVDBaseStream* Clone() const override;
    void PrepareNavigation() override;

private:
    AC3AudioStream(const AC3AudioStream& other) = default;
};

class DTSAudioStream : public AudioStream {
public:
    DTSAudioStream(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID);
    DVDBaseStream* Clone() const override;
    void PrepareNavigation() override;

private:
    DTSAudioStream(const DTSAudioStream& other) = default;
};

// Headerless big-endian linear PCM from StreamInfo "fileOffset" on; rate, sample size, channels and
// time-code format come from StreamInfo ("SampleRate", "SampleSize", "NumChannels", "TCFormat"),
// set through SetAudioFormat.
class PCMAudioStream : public AudioStream {
public:
    PCMAudioStream(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID);
    DVDBaseStream* Clone() const override;
    void PrepareNavigation() override;
    // Navigation over the described file, its duration and size stored into StreamInfo.
    void BuildNavigation(DVDProgressProc progress, void* userValue) override;
    // Only the base operation: a headerless file says nothing about its format.
    void UpdateFromSource(const FileSpec& spec) override;
    // Stores the format (a non-zero offset into "fileOffset"; the bit rate is size x rate x
    // channels), then navigates the file with it and stores duration and size. A rate other than
    // 44100, 48000 or 96000 raises -19923 after "NumChannels" is written.
    void SetAudioFormat(uint32_t sampleRate, uint32_t sampleSize, uint32_t channels, uint64_t fileOffset,
                        uint32_t tcFormat, double startSeconds) override;

private:
    PCMAudioStream(const PCMAudioStream& other) = default;
};

// A RIFF WAVE file read through the WAV reader, which delivers its samples as big-endian DVD LPCM.
// Opening navigation writes the header's rate, sample size and channels (and "TCFormat" 0) into
// StreamInfo. A file the reader refuses raises its codes (-26202 to -26207).
class WaveStream : public AudioStream {
public:
    WaveStream(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID);
    ~WaveStream() override;
    DVDBaseStream* Clone() const override;
    void PrepareNavigation() override;
    void CloseNavigation() override;
    void OpenRawFile(const FileSpec& spec) override;

private:
    WaveStream(const WaveStream& other);
    std::unique_ptr<file_rt_stream> wavFile_; // the file under the WAV reader
};

// An AIFF file: its header gives where the big-endian samples begin and how they are made; the
// samples are read straight from the file. Opening navigation writes rate (truncated), sample size,
// channels and "TCFormat" 0 into StreamInfo.
class AIFFStream : public AudioStream {
public:
    AIFFStream(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID);
    DVDBaseStream* Clone() const override;
    void PrepareNavigation() override;

private:
    AIFFStream(const AIFFStream& other) = default;
};
