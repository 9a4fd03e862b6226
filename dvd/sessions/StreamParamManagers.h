// Per-stream parameter managers: a stream's kind, its presentation unit in 27 MHz ticks, and its
// coding parameters, read from the stream or, without data, from the project's transcode settings.
#pragma once

#include <cstdint>
#include <memory>

#include "dvd/schemas/stream/HighlightSchemas.h"

class DVDStream;
class TranscodeParamsEditor;

// Units of the managers, in 27 MHz ticks.
inline constexpr uint64_t kUnitNTSCField = 450450; // 1001/60000 s
inline constexpr uint64_t kUnitPALField = 540000;  // 1/50 s
inline constexpr uint64_t kUnitMPEGAudio = 648000; // 24 ms frame
inline constexpr uint64_t kUnitAC3 = 864000;       // 32 ms frame
inline constexpr uint64_t kUnitDTS = 288000;       // 10.67 ms frame
inline constexpr uint64_t kUnitPCM = 45000;        // 1/600 s
inline constexpr uint64_t kUnitNone = 1;

// Audio coding numbers of the audio managers (and of the transcode "AudioFormat").
inline constexpr uint32_t kAudioCodingPCM = 0;
inline constexpr uint32_t kAudioCodingAC3 = 1;
inline constexpr uint32_t kAudioCodingMPEG = 2;
inline constexpr uint32_t kAudioCodingInitial = 3;
inline constexpr uint32_t kAudioCodingDTS = 4;

// The time in seconds rounded to the unit grid (27 MHz ticks): floor(t x 27e6 + 0.5) + floor(u / 2),
// then the largest multiple of u not above that. A unit of 0 counts as 1; a time outside the
// 64-bit tick range clamps to its ends.
int64_t RoundToUnit(double seconds, uint64_t unit) noexcept;

// The base manager: the stream's major type and class type, unit duration 1. Managers are values:
// Clone makes an object of the same class with the same values. The constructors read the stream
// once; the stream's errors pass through (an empty handle: KV_X 'DVer' -19926).
class CStreamParamInfoBase {
public:
    explicit CStreamParamInfoBase(DVDStream& stream);
    CStreamParamInfoBase(const CStreamParamInfoBase&) = default;
    CStreamParamInfoBase& operator=(const CStreamParamInfoBase&) = delete;
    virtual ~CStreamParamInfoBase();
    virtual CStreamParamInfoBase* Clone() const;

    uint32_t GetMajorType() const noexcept { return majorType_; }
    uint32_t GetClassType() const noexcept { return classType_; }
    // Ticks of the 27 MHz clock per presentation unit.
    uint64_t GetUnitDuration() const noexcept { return unitDuration_; }

protected:
    uint32_t majorType_ = 0;
    uint32_t classType_ = 0;
    uint64_t unitDuration_ = kUnitNone;
};

// Video and still streams: one field. Major kind 0, audio, subpicture or highlight: KV_X ('DVer',
// -1, "Video ParamManager error -19904 in file <data path>.\n"). The transcode settings are read
// only when the stream's data is not available.
class CStreamParamVideo : public CStreamParamInfoBase {
public:
    CStreamParamVideo(DVDStream& stream, TranscodeParamsEditor& transcode);
    CStreamParamVideo(const CStreamParamVideo&) = default;
    ~CStreamParamVideo() override;
    CStreamParamInfoBase* Clone() const override;

    uint32_t GetTVSystem() const noexcept { return tvSystem_; } // 2: 525 lines, 1: 625 lines
    uint32_t GetCompression() const noexcept { return compression_; }
    uint32_t GetAspectRatio() const noexcept { return aspectRatio_; }
    uint32_t GetWidth() const noexcept { return width_; }
    uint32_t GetHeight() const noexcept { return height_; }
    uint32_t GetTimecodeFormat() const noexcept { return timecodeFormat_; }
    bool IsProgressive() const noexcept { return progressive_; }

private:
    uint32_t tvSystem_ = 0;
    uint32_t compression_ = 0;
    uint32_t aspectRatio_ = 0;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint32_t timecodeFormat_ = 0;
    bool progressive_ = false;
};

// Compressed audio: one frame (MPEG audio 24 ms, AC-3 32 ms, DTS 10.67 ms). With data, a class
// other than MPEG, AC-3 or DTS raises "AC3/MPEG Audio ParamManager error"; without data the
// transcode audio settings give coding, channels and rate (unit 1 for a coding of none of those).
class CStreamParamAudio : public CStreamParamInfoBase {
public:
    CStreamParamAudio(DVDStream& stream, TranscodeParamsEditor& transcode);
    CStreamParamAudio(const CStreamParamAudio&) = default;
    ~CStreamParamAudio() override;
    CStreamParamInfoBase* Clone() const override;

    uint32_t GetCoding() const noexcept { return coding_; } // 1 AC-3, 2 MPEG audio, 4 DTS, 0 PCM
    uint16_t GetChannelCount() const noexcept { return channels_; }
    double GetSampleRate() const noexcept { return sampleRate_; } // samples per second

protected:
    // The base part only, with coding, channels and rate at 0 (for the PCM manager).
    explicit CStreamParamAudio(DVDStream& stream);

    uint32_t coding_ = kAudioCodingInitial;
    uint16_t channels_ = 0;
    double sampleRate_ = 0.0;
};

// PCM audio (WAV, PCM, AIFF, PCM over a map): a 1/600 s frame. Any other class raises "PCM Audio
// ParamManager error".
class CStreamParamPCM : public CStreamParamAudio {
public:
    CStreamParamPCM(DVDStream& stream, TranscodeParamsEditor& transcode);
    CStreamParamPCM(const CStreamParamPCM&) = default;
    ~CStreamParamPCM() override;
    CStreamParamInfoBase* Clone() const override;

    uint16_t GetBitsPerSample() const noexcept { return bitsPerSample_; }
    bool GetFlag1() const noexcept { return flag1_; }
    bool GetFlag2() const noexcept { return flag2_; }
    uint16_t GetValue128() const noexcept { return value128_; }

private:
    bool flag1_ = false;
    bool flag2_ = false;
    uint16_t bitsPerSample_ = 0;
    uint16_t value128_ = 128;
};

// Subpicture streams: one field of the stream's "Video_Format". A null stream raises KV_X ('DVer',
// -1, "No stream specified in CStreamParamSPU::GetParams"); encoder parameters that are no
// subpicture parameters raise ('KVer', 1); another kind "SPU ParamManager error".
class CStreamParamSPU : public CStreamParamInfoBase {
public:
    explicit CStreamParamSPU(DVDStream* stream);
    CStreamParamSPU(const CStreamParamSPU&) = default;
    ~CStreamParamSPU() override;
    CStreamParamInfoBase* Clone() const override;

    uint32_t GetVideoFormat() const noexcept { return videoFormat_; }
    uint32_t GetMPEGType() const noexcept { return mpegType_; }
    uint32_t GetAspect() const noexcept { return aspect_; }
    uint32_t GetHSize() const noexcept { return hSize_; }
    uint32_t GetVSize() const noexcept { return vSize_; }

private:
    static DVDStream& Required(DVDStream* stream);

    uint32_t videoFormat_ = 0;
    uint32_t mpegType_ = 0;
    uint32_t aspect_ = 0;
    uint32_t hSize_ = 0;
    uint32_t vSize_ = 0;
};

// Highlight streams: the highlight in force at `contextTicks` (27 MHz ticks): the "data" of the
// first "HL_Info" entry not before that time, both with the tolerance 1001/60000 s; an unbound
// editor when none. Encoder parameters that are no highlight parameters raise ('KVer', 1); another
// kind "Highlight ParamManager error".
class CStreamParamHLI : public CStreamParamInfoBase {
public:
    CStreamParamHLI(DVDStream& stream, int64_t contextTicks);
    CStreamParamHLI(const CStreamParamHLI& other);
    ~CStreamParamHLI() override;
    CStreamParamInfoBase* Clone() const override;

    const Stream::HLIEditor& GetHighlight() const noexcept { return *highlight_; }

private:
    std::unique_ptr<Stream::HLIEditor> highlight_;
};
