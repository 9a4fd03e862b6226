// Per-stream parameter managers: a stream's kind, its presentation unit in 27 MHz ticks, and its
// coding parameters, read from the stream or, without data, from the project's transcode settings.
#include "dvd/sessions/StreamParamManagers.h"

#include <cmath>
#include <limits>
#include <string>

#include "dvd/model/TranscodeParamsEditor.h"
#include "dvd/schemas/stream/HighlightTracks.h"
#include "dvd/schemas/stream/SubpictureParams.h"
#include "dvd/schemas/stream/VideoEncoderParams.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/StreamClassTypes.h"
#include "dvd/streams/VideoAccessUnit.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// The number every manager error carries: the code of "Line 21 not available for this stream type".
constexpr int32_t kParamErrorNumber = -19904;
// Kinds as GetStreamMajorType gives them, with the low 16 bits clear. The audio class 0x3000A
// below falls in the range of 0x30000.
constexpr uint32_t kParamMajorVideo = 0x10000;
constexpr uint32_t kParamMajorStill = 0x20000;
constexpr uint32_t kParamMajorAudio = 0x30000;
constexpr uint32_t kParamMajorSubpicture = 0x40000;
constexpr uint32_t kParamMajorHighlight = 0x50000;
// The class the version-5 conversion can give DTS audio.
constexpr uint32_t kClassDTSConverted = 0x3000A;
// "TVSystem" / "Video_Format" of the 525-line system.
constexpr uint32_t kParamSystem525 = 2;

// KV_X ('DVer', -1) with "<text> <number> in file <path>.\n"; nothing for the number 0.
void RaiseManagerError(const char* text, int32_t number, const std::string& path) {
    // The callers in these constructors pass -19904, so a call from them throws and the code after
    // it runs only for an accepted stream. That number appears in the text alone; the error itself
    // carries -1.
    if (number == 0) return;
    ThrowDVDErrMsg(-1,
                   (std::string(text) + " " + std::to_string(number) + " in file " + path + ".\n").c_str());
}

bool IsPCMClass(uint32_t classType) {
    return classType == Stream::eStreamClassAudioWAV || classType == Stream::eStreamClassAudioPCM ||
           classType == Stream::eStreamClassAudioAIFF || classType == Stream::eStreamClassAudioPCMMap;
}

uint64_t ParamFieldUnit(uint32_t system) {
    // Any system other than 2 gets the PAL field, including the 1 that the video manager falls
    // back to.
    return system == kParamSystem525 ? kUnitNTSCField : kUnitPALField;
}

uint64_t ParamAudioUnit(uint32_t coding) {
    // Linear PCM has no case here and would get kUnitNone; CStreamParamPCM sets its own unit
    // instead.
    switch (coding) {
    case kAudioCodingAC3:
        return kUnitAC3;
    case kAudioCodingMPEG:
        return kUnitMPEGAudio;
    case kAudioCodingDTS:
        return kUnitDTS;
    default:
        return kUnitNone;
    }
}

} // namespace

// Rounds a time to the nearest multiple of the unit in 27 MHz ticks, by adding half a unit and
// then dividing downwards. With a unit of 450000, 0.02 s is 540000 ticks, plus 225000 makes
// 765000, which gives 450000. An exact half goes up: 0.025 s is 675000 ticks, plus 225000 makes
// 900000, which is kept.
int64_t RoundToUnit(double seconds, uint64_t unit) noexcept {
    // A unit of 0 becomes a step of 1, which avoids a division by zero and leaves the time rounded
    // to whole ticks. The upper bound keeps the cast from turning a huge unit negative.
    const int64_t step = unit == 0 ? 1 : static_cast<int64_t>(std::min<uint64_t>(unit, INT64_MAX));
    // A double cannot hold this number exactly and stores 2^63, one more than the largest int64_t.
    // The test below must therefore include equality, or a value of 2^63 would reach the cast and
    // overflow.
    constexpr double kLimit = 9223372036854775807.0;
    const double ticks = std::floor(seconds * 27000000.0 + 0.5);
    int64_t x = 0;
    // NaN has to be caught first: it fails both limit comparisons and would reach the cast, whose
    // result is then undefined.
    if (std::isnan(ticks)) {
        x = 0;
    } else if (ticks >= kLimit) {
        x = std::numeric_limits<int64_t>::max();
    } else if (ticks <= -kLimit) {
        x = std::numeric_limits<int64_t>::min();
    } else {
        x = static_cast<int64_t>(ticks);
    }
    const int64_t half = step / 2;
    // The sum stops at the largest value, since signed overflow is undefined. For an odd step the
    // half is rounded down, so a step of 5 adds 2.
    x = x > std::numeric_limits<int64_t>::max() - half ? std::numeric_limits<int64_t>::max() : x + half;
    // Floor division: the largest multiple of the step not above x.
    int64_t quotient = x / step;
    // C++ division cuts towards zero, so a negative inexact quotient is lowered by one. With a
    // step of 450000, -540000 ticks become -315000 after the half is added; the quotient 0 turns
    // into -1 and the result is -450000.
    if (x % step != 0 && x < 0) --quotient;
    return quotient * step;
}

// ---- Base -------------------------------------------------------------------------------------------

CStreamParamInfoBase::CStreamParamInfoBase(DVDStream& stream)
    : majorType_(stream.GetStreamMajorType()), classType_(stream.GetStreamClassType()) {}

CStreamParamInfoBase::~CStreamParamInfoBase() = default;

CStreamParamInfoBase* CStreamParamInfoBase::Clone() const {
    // Derived managers override this with a copy of their own type, so a copy made through a base
    // pointer keeps its parameters. The new object belongs to the caller.
    return new CStreamParamInfoBase(*this);
}

// ---- Video ------------------------------------------------------------------------------------------

CStreamParamVideo::CStreamParamVideo(DVDStream& stream, TranscodeParamsEditor& transcode)
    : CStreamParamInfoBase(stream) {
    // These kinds are refused with an error. Any other kind that is neither video nor still passes
    // this test and leaves at the next one, with no parameters read and no unit set.
    if (majorType_ == 0 || majorType_ == kParamMajorAudio || majorType_ == kParamMajorSubpicture ||
        majorType_ == kParamMajorHighlight) {
        RaiseManagerError("Video ParamManager error", kParamErrorNumber, stream.GetDataPath());
    }
    if (majorType_ != kParamMajorVideo && majorType_ != kParamMajorStill) return;
    // With data, the stream describes itself; without, the transcode settings say what it is to
    // become.
    if (stream.IsDataAvailable()) {
        Stream::StreamInfoEditor info = stream.GetStreamInfo();
        tvSystem_ = static_cast<uint32_t>(info.GetTVSystem());
        compression_ = static_cast<uint32_t>(info.GetCompression());
        aspectRatio_ = static_cast<uint32_t>(info.GetAspectRatio());
        RectEditor frame;
        info.GetFrameRect(frame);
        // The right and bottom edges serve as width and height, which equals the frame's size when
        // its origin is 0, 0.
        width_ = static_cast<uint32_t>(frame.GetRight());
        height_ = static_cast<uint32_t>(frame.GetBottom());
        timecodeFormat_ = info.GetTCFormat();
        progressive_ = info.GetProgSeq();
    } else {
        Stream::MPVEPARAMEditor encode;
        transcode.GetMPEGEncodeParams(encode);
        Stream::MPVSTATICITEMEditor item;
        // Only the first static item is consulted, even if the settings hold more.
        if (encode.GetFirstStaticItem(item, false)) {
            Stream::MPVSEditor settings;
            item.GetMPVSTATICENTRY(settings);
            tvSystem_ = static_cast<uint32_t>(settings.GetVIDEOFORMAT());
            compression_ = static_cast<uint32_t>(settings.GetMPEGFORMAT());
            aspectRatio_ = static_cast<uint32_t>(settings.GetASPECTRATIO());
            width_ = settings.GetSRCHDIM();
            height_ = settings.GetSRCVDIM();
            progressive_ = settings.GetPROGRESSIVESEQ();
        } else {
            // With no static item, each of these numbers becomes 1, the frame size included;
            // system 1 then selects the PAL field as the unit.
            tvSystem_ = compression_ = aspectRatio_ = width_ = height_ = 1;
            progressive_ = true;
        }
        // The timecode mode belongs to the encoding parameters and not to the static item, so it
        // is read whether or not an item was found.
        timecodeFormat_ = encode.GetTCMODE();
    }
    // Must follow both branches, as it depends on the system they set. Stills get a field as their
    // unit too.
    unitDuration_ = ParamFieldUnit(tvSystem_);
}

CStreamParamVideo::~CStreamParamVideo() = default;

CStreamParamInfoBase* CStreamParamVideo::Clone() const {
    return new CStreamParamVideo(*this);
}

// ---- Audio ------------------------------------------------------------------------------------------

CStreamParamAudio::CStreamParamAudio(DVDStream& stream) : CStreamParamInfoBase(stream), coding_(0) {}

// Data or a file of its own makes the stream the source, and the class then decides the coding.
// Otherwise an audio class takes everything from the settings. A stream with neither data nor an
// audio class gets no parameters, and no error is raised.
CStreamParamAudio::CStreamParamAudio(DVDStream& stream, TranscodeParamsEditor& transcode)
    : CStreamParamInfoBase(stream) {
    // An MPEG audio file counts as data only with its navigation file, which no import of today
    // makes (only the conversion of an old session sets it): its coding, rate and channels are its
    // own whenever its file is there, never the transcode settings' (a PAL disc would describe its
    // Layer II sound as linear PCM).
    const bool ownFile =
        classType_ == Stream::eStreamClassAudioMPEG && !stream.IsProxy() && stream.HasSourceFile();
    if (stream.IsDataAvailable() || ownFile) {
        switch (classType_) {
        case Stream::eStreamClassAudioMPEG:
        case Stream::eStreamClassAudioMPEGMap:
            coding_ = kAudioCodingMPEG;
            break;
        case Stream::eStreamClassAudioAC3:
        case Stream::eStreamClassAudioAC3Map:
            coding_ = kAudioCodingAC3;
            break;
        case Stream::eStreamClassAudioDTS:
        case kClassDTSConverted:
            coding_ = kAudioCodingDTS;
            break;
        // PCM classes with data end here as well, since this constructor has no case for them;
        // they need CStreamParamPCM.
        default:
            RaiseManagerError("AC3/MPEG Audio ParamManager error", kParamErrorNumber, stream.GetDataPath());
        }
        // Needs the coding chosen by the switch above.
        unitDuration_ = ParamAudioUnit(coding_);
        Stream::StreamInfoEditor info = stream.GetStreamInfo();
        sampleRate_ = static_cast<double>(info.GetSampleRate());
        channels_ = static_cast<uint16_t>(info.GetNumChannels());
    } else if (Stream::IsAudioClass(classType_)) {
        sampleRate_ = transcode.GetAudioSamplingRate();
        channels_ = static_cast<uint16_t>(transcode.GetAudioChannels());
        // The settings' format number is used unchanged as the coding, so the two must share one
        // numbering. The coding can differ from the class: a WAV stream without data gets the AC3
        // coding and unit when the settings ask for AC3.
        coding_ = static_cast<uint32_t>(transcode.GetAudioFormat());
        unitDuration_ = ParamAudioUnit(coding_);
    }
}

CStreamParamAudio::~CStreamParamAudio() = default;

CStreamParamInfoBase* CStreamParamAudio::Clone() const {
    return new CStreamParamAudio(*this);
}

// ---- PCM --------------------------------------------------------------------------------------------

CStreamParamPCM::CStreamParamPCM(DVDStream& stream, TranscodeParamsEditor& transcode)
    : CStreamParamAudio(stream) {
    // The base is built with its one-argument constructor, which checks no class and reads
    // nothing; the two-argument one would throw for a PCM stream with data.
    if (!IsPCMClass(classType_)) {
        RaiseManagerError("PCM Audio ParamManager error", kParamErrorNumber, stream.GetDataPath());
    }
    // Coding and unit are fixed by the class and hold for both branches. The settings' audio
    // format is not consulted here; without data they supply only sample size, rate and channels.
    coding_ = kAudioCodingPCM;
    unitDuration_ = kUnitPCM;
    if (stream.IsDataAvailable()) {
        Stream::StreamInfoEditor info = stream.GetStreamInfo();
        bitsPerSample_ = static_cast<uint16_t>(info.GetSampleSize());
        sampleRate_ = static_cast<double>(info.GetSampleRate());
        channels_ = static_cast<uint16_t>(info.GetNumChannels());
    } else {
        bitsPerSample_ = static_cast<uint16_t>(transcode.GetAudioBitsPerChannel());
        sampleRate_ = transcode.GetAudioSamplingRate();
        channels_ = static_cast<uint16_t>(transcode.GetAudioChannels());
    }
}

CStreamParamPCM::~CStreamParamPCM() = default;

CStreamParamInfoBase* CStreamParamPCM::Clone() const {
    return new CStreamParamPCM(*this);
}

// ---- Subpicture -------------------------------------------------------------------------------------

DVDStream& CStreamParamSPU::Required(DVDStream* stream) {
    // Runs in the initialiser list, before the base constructor reads the stream. A test in the
    // constructor's body would come after the null pointer had been used.
    if (stream == nullptr) ThrowDVDErrMsg(-1, "No stream specified in CStreamParamSPU::GetParams");
    return *stream;
}

CStreamParamSPU::CStreamParamSPU(DVDStream* stream) : CStreamParamInfoBase(Required(stream)) {
    if (majorType_ != kParamMajorSubpicture) {
        RaiseManagerError("SPU ParamManager error", kParamErrorNumber, std::string());
    }
    // Casting the address gives null when the encoder parameters are of another class, which is
    // reported as error 1; casting the reference would throw std::bad_cast.
    auto* params = dynamic_cast<Stream::SPUParamsEditor*>(&stream->GetEncoderParams());
    if (params == nullptr) ThrowKVErr(1);
    videoFormat_ = params->GetVideoFormat();
    mpegType_ = params->GetMPEGType();
    aspect_ = params->GetAspect();
    hSize_ = params->GetHSize();
    vSize_ = params->GetVSize();
    // Subpictures are timed in fields, as video is, here by the format in their own encoder
    // parameters.
    unitDuration_ = ParamFieldUnit(videoFormat_);
}

CStreamParamSPU::~CStreamParamSPU() = default;

CStreamParamInfoBase* CStreamParamSPU::Clone() const {
    return new CStreamParamSPU(*this);
}

// ---- Highlight --------------------------------------------------------------------------------------

CStreamParamHLI::CStreamParamHLI(DVDStream& stream, int64_t contextTicks)
    : CStreamParamInfoBase(stream), highlight_(new Stream::HLIEditor) {
    if (majorType_ != kParamMajorHighlight) {
        RaiseManagerError("Highlight ParamManager error", kParamErrorNumber, std::string());
    }
    auto* params = dynamic_cast<Stream::HLIParamsEditor*>(&stream.GetEncoderParams());
    if (params == nullptr) ThrowKVErr(1);
    // The look-up works in seconds, so the ticks are converted first. It writes into the editor
    // allocated above, and the manager keeps the result for this one time only.
    params->FindHLIAt(TicksToSeconds(contextTicks), *highlight_);
}

// The highlight is held through a pointer, so the copy allocates an editor of its own. Sharing the
// pointer would tie a clone to the lifetime of its original.
CStreamParamHLI::CStreamParamHLI(const CStreamParamHLI& other)
    : CStreamParamInfoBase(other), highlight_(new Stream::HLIEditor(*other.highlight_)) {}

CStreamParamHLI::~CStreamParamHLI() = default;

CStreamParamInfoBase* CStreamParamHLI::Clone() const {
    return new CStreamParamHLI(*this);
}
