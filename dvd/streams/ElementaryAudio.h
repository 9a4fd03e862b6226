// Parsers of elementary audio files (AC-3, DTS, MPEG-1 audio, linear PCM) that describe a file as
// a run of equal frames: first frame, header fields, frame size, frame duration and bit rate.
#pragma once

#include <cstdint>
#include <memory>

#include "dvd/platform/base/streams/FrameTimeBase.h"

class rt_stream;

// Result codes of the audio parsers. Nothing in this family throws; every operation answers 0 or
// one of these (codes of the byte source pass through unchanged).
inline constexpr int32_t kAudioNoSource = -12002;      // no byte source
inline constexpr int32_t kAudioNoSync = -12004;        // sync word not found or not where expected
inline constexpr int32_t kAudioOutOfRange = -12010;    // index, rate, bit rate, mode, channels, bits
inline constexpr int32_t kAudioNotEnoughData = -12016; // too few bytes for a frame
inline constexpr int32_t kAudioAc3NotAt48k = -12017;   // AC-3 sample-rate code other than 48 kHz
inline constexpr int32_t kAudioParamNotSet = -12026;   // parameter keeper value not set
inline constexpr int32_t kAudioUnsupported = -16210;   // operation not supported by this kind

// Size of the work buffer each parser reads the start of its file into (24 KiB).
inline constexpr uint32_t kAudioWorkBytes = 0x6000;

// An array of signed 32-bit header values, each -1 (not set) until a parse stores it.
class AC3_PARAM_KEEPER {
public:
    explicit AC3_PARAM_KEEPER(int32_t count) noexcept;
    virtual ~AC3_PARAM_KEEPER();
    // -12010 for an index outside the array, -12026 for a value not set, else 0 and the value.
    int32_t GetParam(int32_t index, int32_t* value) const;
    // -12010 for an index outside the array, else 0.
    int32_t SetParam(int32_t index, int32_t value);
    int32_t GetCount() const noexcept { return count_; }

private:
    static constexpr int32_t kMaxParams = 25;
    int32_t count_;
    int32_t values_[kMaxParams];
};

// Bit stream information of an AC-3 frame, indices 0-21.
enum Ac3Param : int32_t {
    kAc3Bsid = 0,
    kAc3Bsmod,
    kAc3Acmod,
    kAc3Cmixlev,
    kAc3Surmixlev,
    kAc3Dsurmod,
    kAc3Lfeon,
    kAc3Dialnorm,
    kAc3Compre,
    kAc3Langcod,
    kAc3Mixlevel,
    kAc3Roomtyp,
    kAc3Dialnorm2,
    kAc3Compr2e,
    kAc3Langcod2,
    kAc3Mixlevel2,
    kAc3Roomtyp2,
    kAc3Copyrightb,
    kAc3Origbs,
    kAc3Timecod1,
    kAc3Timecod2,
    kAc3Addbsie,
    kAc3ParamCount
};

// Core frame header fields of a DTS frame in stream order, indices 0-24.
enum DtsParam : int32_t {
    kDtsFtype = 0,
    kDtsShort,
    kDtsCpf,
    kDtsNblks,
    kDtsFsize,
    kDtsAmode,
    kDtsSfreq,
    kDtsRate,
    kDtsMix,
    kDtsDynf,
    kDtsTimef,
    kDtsAuxf,
    kDtsHdcdExtAudioId, // HDCD and EXT_AUDIO_ID, 4 bits together
    kDtsExtAudio,
    kDtsAspf,
    kDtsLff,
    kDtsHflag,
    kDtsHcrc,
    kDtsFilts,
    kDtsVernum,
    kDtsChist,
    kDtsPcmr,
    kDtsSumf,
    kDtsSums,
    kDtsDialnorm,
    kDtsParamCount
};

class ARRAY_AC3_PARAM_KEEPER : public AC3_PARAM_KEEPER {
public:
    ARRAY_AC3_PARAM_KEEPER() noexcept : AC3_PARAM_KEEPER(kAc3ParamCount) {}
};

class ARRAY_DTS_PARAM_KEEPER : public AC3_PARAM_KEEPER {
public:
    ARRAY_DTS_PARAM_KEEPER() noexcept : AC3_PARAM_KEEPER(kDtsParamCount) {}
};

// The frame-positioned view of one elementary audio file. The byte source is not owned. Frame n
// of the file starts at base offset + n x frame size (time-stamp record included) and at start
// time + n x frame duration.
class dvd_audio_stream : public frame_time_stream {
public:
    explicit dvd_audio_stream(rt_stream* source);
    ~dvd_audio_stream() override;

    virtual int32_t GetFormatCode() = 0;
    // Reads the first frame's header and every field the kind derives from it.
    virtual int32_t Parse() = 0;
    // Finds the first frame at or after the base offset and moves the base offset to it.
    virtual int32_t ReadHeader() = 0;
    // Reads the header from bytes the source holds in its buffer, without consuming them.
    virtual int32_t ParsePeekedHeader() = 0;
    virtual bool IsSameFormat(dvd_audio_stream* other);
    virtual int32_t SetSampleRate(double hz);
    virtual int32_t SetTimecodeMode(int32_t mode);
    virtual int32_t GetTimecodeMode();
    virtual int32_t GetSamplesPerFrame() = 0;
    virtual int32_t GetFrameBytes();
    virtual int32_t GetFramePrefixSize();
    virtual int32_t GetBitRate() = 0;
    // True when a frame (after its prefix bytes) starts at the byte position.
    virtual bool IsSyncAt(int64_t position) = 0;
    // Searches 2048 bytes from *position for a sync word; on success *position is where it is.
    virtual int32_t FindSync(int64_t* position) = 0;
    // Derives frame duration (and the kind's frame sizes) from the stored values.
    virtual void Recalculate();

    double GetSampleRate() const noexcept { return sampleRate_; }
    int32_t GetChannels() const noexcept { return channels_; }
    int32_t GetBitsPerSample() const noexcept { return bitsPerSample_; }
    // 1: 16-bit words stored most significant byte first; 0: stored byte-swapped.
    uint8_t GetByteOrder() const noexcept { return byteOrder_; }
    int64_t GetBaseOffset() const noexcept { return baseOffset_; }
    void SetBaseOffset(int64_t offset) noexcept { baseOffset_ = offset; }
    // Bytes from one frame start to the next, prefix included.
    int32_t GetFrameSize() const noexcept { return frameBytes_; }
    double GetFrameDuration() const noexcept { return frameDuration_; }
    void SetStartTime(double seconds) noexcept { startTime_ = seconds; }

protected:
    // Reads up to kAudioWorkBytes at the base offset into the work buffer; *got bytes arrived.
    // -12002 without a source; a short read at the end is not an error.
    int32_t LoadWork(uint32_t* got);

    std::unique_ptr<uint8_t[]> work_;
    double sampleRate_ = 48000.0;
    int32_t timecodeMode_ = 0;
    int32_t prefixBytes_ = 0;
    int32_t bitsPerSample_ = 16;
    int32_t channels_ = 2;
    uint8_t byteOrder_ = 1;
};

// An audio kind with a bit rate that fixes the coded frame length.
class bit_rate_stream : public dvd_audio_stream {
public:
    explicit bit_rate_stream(rt_stream* source);
    ~bit_rate_stream() override;

    int32_t GetFrameBytes() override;
    int32_t GetBitRate() override;
    void Recalculate() override;
    virtual int32_t SetBitRate(int32_t bitsPerSecond);

    // Coded bytes per frame as the bit rate gives them (not rounded).
    double GetBytesPerFrame() const noexcept { return bytesPerFrame_; }

protected:
    int32_t bitRate_ = 384000;
    int32_t codedFrameBytes_ = 0;
    int32_t extraBytes_ = 0;
    double bytesPerFrame_ = 0.0;
};

class ac3_stream : public bit_rate_stream {
public:
    explicit ac3_stream(rt_stream* source);
    ~ac3_stream() override;

    int32_t GetFormatCode() override { return 5; }
    int32_t Parse() override;
    int32_t ReadHeader() override;
    int32_t ParsePeekedHeader() override;
    int32_t SetSampleRate(double hz) override;
    int32_t SetTimecodeMode(int32_t mode) override;
    int32_t GetSamplesPerFrame() override { return 1536; }
    bool IsSyncAt(int64_t position) override;
    int32_t FindSync(int64_t* position) override;
    void Recalculate() override;
    // Only the AC-3 nominal rates; stores the rate index.
    int32_t SetBitRate(int32_t bitsPerSecond) override;

    // Checks syncinfo at header (its sync in the file's byte order, the rest in network order)
    // and takes sample rate, bit rate and bsid/bsmod/acmod from it.
    virtual int32_t ParseSyncInfo(const uint8_t* header);
    // Finds the first frame in length bytes at *position of the work buffer, brings it into
    // network order and measures the distance to the next frame; *position moves to the sync.
    virtual int32_t FindFrames(uint8_t** position, int32_t length);
    // Writes the header description to standard output.
    virtual void PrintInfo();
    virtual int32_t GetParam(int32_t index, int32_t* value);
    // Decodes the bit stream information of the first frame into the keeper.
    virtual int32_t ParseBSI(AC3_PARAM_KEEPER* keeper);
    // Writes a time-stamp record in front of count frames from firstFrame.
    virtual int32_t WriteTimeStamps(int32_t firstFrame, int32_t count);
    virtual int32_t CopyFormatFrom(ac3_stream* other);
    virtual int32_t SetTimecodeModeFromRate(int32_t rateIndex, uint8_t dropFrame);
    // Brings the eight words of a 16-byte record into the host order per the file's byte order.
    virtual void SwapTimeStamp(uint16_t* record);

    // The 16-byte time-stamp record of time t: words 0-7 as numbers.
    static void MakeTimeStamp(uint16_t* record, double t, uint8_t dropFrame, int32_t rateIndex,
                              double sampleRate);
    // Seconds of a record (words as numbers), or -1 when it is not a valid record.
    static double ParseTimeStamp(const uint16_t* record, double sampleRate);

    int32_t GetRateIndex() const noexcept { return tsRateIndex_; }
    uint8_t GetDropFrame() const noexcept { return dropFrame_; }
    int32_t GetBitRateIndex() const noexcept { return bitRateIndex_; }

private:
    // Refuses a first frame (its sync word at firstSync in the source) that no run of frames
    // follows: -12004 unless the next sync words up to kFrameRunLength, or up to the end of the
    // source, sit at the measured frame spacing with the first frame's sampling and size code. A
    // program stream or any other file that holds the sync word by chance has none.
    int32_t CheckFrameRun(int64_t firstSync);

    static constexpr int32_t kFrameRunLength = 8;

    int32_t bitRateIndex_ = 28;
    ARRAY_AC3_PARAM_KEEPER keeper_;
    // Index in the work buffer of the first frame's sync word, -1 before a header was read.
    int32_t headerIndex_ = -1;
    uint32_t workFilled_ = 0;
    int32_t tsRateIndex_ = 0;
    uint8_t dropFrame_ = 1;
    // The file carries 16-byte records before its frames that name no usable rate: the frames
    // keep their 16-byte spacing although no time is taken from them.
    bool untimedRecords_ = false;
};

class dts_stream : public bit_rate_stream {
public:
    explicit dts_stream(rt_stream* source);
    ~dts_stream() override;

    int32_t GetFormatCode() override { return 13; }
    int32_t Parse() override;
    int32_t ReadHeader() override;
    int32_t ParsePeekedHeader() override { return kAudioUnsupported; }
    int32_t SetSampleRate(double hz) override;
    int32_t GetSamplesPerFrame() override { return 512; }
    bool IsSyncAt(int64_t position) override;
    int32_t FindSync(int64_t* position) override;
    // Only the DTS core rates (32000 to 3840000 bit/s); else -12010.
    int32_t SetBitRate(int32_t bitsPerSecond) override;
    int32_t GetParam(int32_t index, int32_t* value) { return keeper_.GetParam(index, value); }

private:
    // Checks the sync word at header (at least 10 bytes) and takes sample rate, bit rate and frame
    // length from the header's SFREQ, RATE and FSIZE fields: -12010 for an invalid sampling code, a
    // rate the engine does not take, or a rate code that names no rate (open, variable, lossless).
    int32_t ParseFrameHeader(const uint8_t* header);
    int32_t FindFrames(uint8_t** position, int32_t length);

    ARRAY_DTS_PARAM_KEEPER keeper_;
    int32_t headerIndex_ = -1;
    uint32_t workFilled_ = 0;
};

class mpeg_audio_stream : public bit_rate_stream {
public:
    explicit mpeg_audio_stream(rt_stream* source);
    ~mpeg_audio_stream() override;

    int32_t GetFormatCode() override { return 6; }
    int32_t Parse() override { return ReadHeader(); }
    int32_t ReadHeader() override;
    int32_t ParsePeekedHeader() override { return kAudioUnsupported; }
    int32_t SetSampleRate(double hz) override;
    // 384 in Layer I, else 1152.
    int32_t GetSamplesPerFrame() override;
    bool IsSyncAt(int64_t position) override;
    int32_t FindSync(int64_t* position) override;
    // Frame bytes: the longest frame the rates give (a padded one where frames differ by a slot).
    void Recalculate() override;
    // Stores the index of the rate in the table of the layer last read (Layer II before a header was
    // read); 0, free format, when it is not in the table.
    int32_t SetBitRate(int32_t bitsPerSecond) override;

    int32_t GetBitRateIndex() const noexcept { return bitRateIndex_; }
    // (first header word >> 1) AND 3: 3 Layer I, 2 Layer II, 1 Layer III.
    int32_t GetLayerBits() const noexcept { return layerBits_; }
    uint8_t GetPaddingBit() const noexcept { return paddingBit_; }

private:
    int32_t ParseFrameHeader(const uint8_t* header);
    int32_t FindFrames(uint8_t** position, int32_t length);
    // Refuses a first frame (at the base offset) that no run of frames follows: -12004 unless the
    // next headers up to kFrameRunLength, or up to the end of the source, each start where the one
    // before ends, at the length its own fields give, with the first one's ID, layer and sampling
    // frequency. A WAV file or a program stream that holds a sync word by chance has none.
    int32_t CheckFrameRun();

    static constexpr int32_t kFrameRunLength = 8;

    int32_t bitRateIndex_ = 14;
    uint8_t paddingBit_ = 0;
    int32_t layerBits_ = 0;
    // Bytes from the first frame's header to the second's as the search found them (the first
    // frame's padding included): the frame length of a free-format stream.
    int32_t freeFormatBytes_ = 0;
};

// Linear PCM in frames of 80 samples (160 at 96 kHz), 1/600 s each.
class pcm_stream : public dvd_audio_stream {
public:
    pcm_stream(rt_stream* source, int64_t baseOffset);
    ~pcm_stream() override;

    int32_t GetFormatCode() override;
    int32_t Parse() override { return ReadHeader(); }
    int32_t ReadHeader() override { return 0; }
    int32_t ParsePeekedHeader() override { return kAudioUnsupported; }
    bool IsSameFormat(dvd_audio_stream* other) override;
    // 32000, 44100, 48000 or 96000.
    int32_t SetSampleRate(double hz) override;
    int32_t GetSamplesPerFrame() override;
    int32_t GetBitRate() override;
    bool IsSyncAt(int64_t) override { return true; }
    int32_t FindSync(int64_t*) override { return 0; }
    void Recalculate() override;
    // 16, 20 or 24.
    int32_t SetBitsPerSample(int32_t bits);
    // 1 to 8.
    int32_t SetChannels(int32_t channels);
};
