// The source-stream rules of the three disc formats and the collector that dispatches on the class.
#include "dvd/session/compilation/ParamViolations.h"

#include <cstring>
#include <initializer_list>

#include "dvd/model/DREditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/operations/compilation/VCDDefaults.h"
#include "dvd/schemas/stream/MapSchemas.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/schemas/stream/StreamFileSchemas.h"
#include "dvd/streams/DVDBaseStream.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/diagnostics/ErrorText.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/MediaComplianceMessages.h"

namespace SourceMedia {

ParamViolation::~ParamViolation() = default;

// This order also fixes which violation begin() answers. Codes are negative, so within a domain
// the one furthest from zero comes first: -26587 before -26510. Text and flag must stay out of it,
// or Find could no longer look up by code alone.
bool ParamViolationLess::operator()(const ParamViolation& a, const ParamViolation& b) const noexcept {
    const auto domainA = static_cast<int32_t>(a.message.GetDomain());
    const auto domainB = static_cast<int32_t>(b.message.GetDomain());
    if (domainA != domainB) return domainA < domainB;
    return a.message.GetCode() < b.message.GetCode();
}

ParamViolationSet::~ParamViolationSet() = default;

// The header's extern declarations give these constants external linkage; a const at namespace
// scope would otherwise be private to this file.
const TesmarMessage kNTSCSoundRule{-26511, kDomainDVD, "NTSC discs carry LPCM or AC-3 sound."};
const TesmarMessage kVCDVideoRateRule{
    -26559, kDomainDVD,
    "Video CD video must declare at most 1,152,000 bit/s in its sequence header: the 1,151,929 bit/s a "
    "Video CD re-encode keeps, in the header's units of 400 bit/s."};
// Shares its code with kVCDVideoRateRule and with the MPEG-1 rate rule, so a set can hold just one
// of the three.
const TesmarMessage kVCDAverageRateRule{
    -26559, kDomainDVD,
    "Video CD video that declares no constant rate must not average more than 1,151,600 bit/s."};

std::string ViolationText(const ParamViolation& violation) {
    const TesmarMessage& message = violation.message;
    const char* own = message.GetDefaultText();
    // The text has to be compared as well as code and domain, because the general message of the
    // same code would match otherwise. A violation added by plain code -26559 therefore goes on to
    // the finder, unless its text equals a rule's.
    for (const TesmarMessage* rule : {&kNTSCSoundRule, &kVCDVideoRateRule, &kVCDAverageRateRule})
        if (message.GetCode() == rule->GetCode() && message.GetDomain() == rule->GetDomain() &&
            own != nullptr && std::strcmp(own, rule->GetDefaultText()) == 0)
            return own;
    CErrorMessageFinder finder;
    return finder.GetMessage(message);
}

namespace {

// The compliance record of the code (its first row); every code the checks use has one.
const TesmarMessage& ComplianceMessage(int32_t code) {
    // A code missing from the table ends in the throw below, so a new check that adds by code
    // needs its row in the table first.
    for (const TesmarMessage& message : MediaComplianceMessages::kComplianceMessages)
        if (message.GetCode() == code) return message;
    throw KV_X(kDomainDVD, code);
}

} // namespace

void ParamViolationSet::Add(int32_t code) {
    Add(ComplianceMessage(code));
}

void ParamViolationSet::AddFlagged(int32_t code) {
    AddFlagged(ComplianceMessage(code));
}

const ParamViolation* ParamViolationSet::Find(int32_t code) const {
    // The probe's empty text and zero flag do no harm, since the comparison looks at domain and
    // code only. The pointer answered stays valid while the set holds that item; later insertions
    // do not move it.
    const auto found = items_.find(ParamViolation(TesmarMessage(code, kDomainDVD, ""), 0));
    return found != items_.end() ? &*found : nullptr;
}

} // namespace SourceMedia

namespace {

using SourceMedia::ParamViolationSet;

enum : uint32_t { kRuleDVD = 0, kRuleSVCD = 1, kRuleVCD = 2 };
enum : uint32_t { kRuleMPEG1 = 0, kRuleMPEG2 = 1 };
enum : uint32_t { kRulePAL = 1, kRuleNTSC = 2, kRuleHD = 5 };
constexpr uint32_t kNTSCMarket = 2, kOtherMarket = 6;
constexpr uint32_t kLayerII = 1;
constexpr uint32_t kPCMOnlyDVD = 2; // "subProjectType" of a DVD that takes no PCM

struct FrameSize {
    int32_t width, height;
};

bool IsOneOf(int32_t width, int32_t height, std::initializer_list<FrameSize> sizes) {
    for (const FrameSize& size : sizes)
        if (size.width == width && size.height == height) return true;
    return false;
}

// The "not MPEG-1" rows of a 525- or 625-line system: the SVCD sizes, else the DVD/VCD sizes with
// the quarter size allowed only for progressive sequences.
void CheckMPEG2Lines(uint32_t type, int32_t width, int32_t height, bool progressive, int32_t lines,
                     int32_t wrongSize, int32_t notProgressive, ParamViolationSet& set) {
    // Gives the quarter-size height: 240 for 480 lines, 288 for 576.
    const int32_t half = lines / 2;
    // SVCD is settled here whole, so the progressive flag has no effect on it.
    if (type == kRuleSVCD) {
        if (!IsOneOf(width, height, {{480, lines}, {704, lines}})) set.Add(wrongSize);
        return;
    }
    if (IsOneOf(width, height, {{720, lines}, {704, lines}, {352, lines}})) return;
    // The quarter size is a known size, so an interlaced 352x240 stream gets the "not progressive"
    // code and not the wrong-size one.
    if (IsOneOf(width, height, {{352, half}})) {
        if (!progressive) set.Add(notProgressive);
        return;
    }
    set.Add(wrongSize);
}

// Sample sizes a DVD takes for the channel count at 48 kHz / 96 kHz.
bool IsDVDPCM(uint32_t channels, uint32_t sampleRate, uint32_t sampleSize) {
    // The table below amounts to a ceiling of 6,144,000 bit/s for channels x rate x size: 8
    // channels of 16 bits at 48000 Hz reach it exactly, as do 4 at 96000 Hz, while 6 channels of
    // 24 bits would need 6,912,000 and are refused. Zero channels, other sample sizes and other
    // rates are refused too.
    const bool s16 = sampleSize == 16, s20 = sampleSize == 20, s24 = sampleSize == 24;
    if (sampleRate == 48000) {
        if (channels >= 1 && channels <= 5) return s16 || s20 || s24;
        if (channels == 6) return s16 || s20;
        if (channels == 7 || channels == 8) return s16;
        return false;
    }
    if (sampleRate == 96000) {
        if (channels == 1 || channels == 2) return s16 || s20 || s24;
        if (channels == 3) return s16 || s20;
        if (channels == 4) return s16;
        return false;
    }
    return false;
}

enum class StreamGroup { MPEGVideo, MPEGStill, PCMAudio, MPEGAudio, AC3Audio, Unrecognised };

// Picks the rule family by exact class code, not by range, so a new class is reported as
// unrecognised until it is listed here. The classes BuildAudioEncodeChain hands out are covered:
// 0x30001 and 0x30002 as PCM, 0x30003 as MPEG audio.
StreamGroup GroupOf(uint32_t classType) {
    switch (classType) {
    case 0x10001:
    case 0x10002:
    case 0x10003:
        return StreamGroup::MPEGVideo;
    case 0x20009:
        return StreamGroup::MPEGStill;
    case 0x30001:
    case 0x30002:
    case 0x30006:
    case 0x30007:
        return StreamGroup::PCMAudio;
    case 0x30003:
    case 0x30008:
        return StreamGroup::MPEGAudio;
    case 0x30004:
    case 0x30009:
        return StreamGroup::AC3Audio;
    default:
        return StreamGroup::Unrecognised;
    }
}

} // namespace

void CheckVideoResolution(uint32_t type, uint32_t compression, uint32_t tvSystem, int32_t width,
                          int32_t height, bool progressive, ParamViolationSet& set) {
    // MPEG-1 is settled entirely in this branch; the return at its end keeps such a stream from
    // being judged by the MPEG-2 sizes as well. A TV system other than NTSC or PAL adds nothing
    // here, except that SVCD refuses MPEG-1 before the system is looked at.
    if (compression == kRuleMPEG1) {
        if (type == kRuleSVCD) {
            set.Add(-26585);
        } else if (tvSystem == kRuleNTSC) {
            // The full 704-wide sizes pass for a Video CD only; in a DVD project MPEG-1 must be
            // 352 wide.
            const bool fits = type == kRuleVCD ? IsOneOf(width, height, {{352, 240}, {704, 480}})
                                               : IsOneOf(width, height, {{352, 240}});
            if (!fits) set.Add(-26550);
        } else if (tvSystem == kRulePAL) {
            const bool fits = type == kRuleVCD ? IsOneOf(width, height, {{352, 288}, {704, 576}})
                                               : IsOneOf(width, height, {{352, 288}});
            if (!fits) set.Add(-26551);
        }
        return;
    }
    // The compression alone rules the stream out, so its size is not reported on top.
    if (compression == kRuleMPEG2 && type == kRuleVCD) {
        set.Add(-26586);
        return;
    }
    if (tvSystem == kRuleNTSC) {
        CheckMPEG2Lines(type, width, height, progressive, 480, -26552, -26553, set);
    } else if (tvSystem == kRulePAL) {
        CheckMPEG2Lines(type, width, height, progressive, 576, -26554, -26555, set);
    } else if (tvSystem == kRuleHD) {
        if (!IsOneOf(width, height, {{1280, 720}})) set.Add(-26556);
    }
}

// The accepted codes depend on the compression: for MPEG-1, 1 or 11 in NTSC and 1 or 7 in PAL,
// with other systems left unchecked; otherwise 1 or 2 whatever the system.
void CheckVideoAspect(uint32_t compression, uint32_t tvSystem, uint32_t aspect, ParamViolationSet& set) {
    if (compression == kRuleMPEG1) {
        if (tvSystem == kRuleNTSC && aspect != 1 && aspect != 11) set.AddFlagged(-26557);
        if (tvSystem == kRulePAL && aspect != 1 && aspect != 7) set.AddFlagged(-26557);
        return;
    }
    if (aspect != 1 && aspect != 2) set.Add(-26558);
}

// The project type is asked before the compression, so the SVCD and Video CD limits hold for any
// compression and the last two branches serve the rest. The limits themselves pass: an SVCD stream
// at 2,400,000 is accepted, one at 2,400,001 is not.
void CheckVideoBitRate(uint32_t type, uint32_t compression, uint32_t bitRate, ParamViolationSet& set) {
    if (type == kRuleSVCD) {
        if (bitRate > 2400000) set.Add(-26560);
    } else if (type == kRuleVCD) {
        if (bitRate > 1151600) set.Add(SourceMedia::kVCDAverageRateRule);
    } else if (compression == kRuleMPEG1) {
        if (bitRate > 1856000) set.Add(-26559);
    } else if (compression == kRuleMPEG2) {
        if (bitRate > 9800000) set.Add(-26560);
    }
}

void CheckVideoParams(uint32_t type, uint32_t bitRate, int32_t width, int32_t height, double,
                      uint32_t tvSystem, uint32_t compression, uint32_t aspect, bool progressive,
                      ParamViolationSet& set) {
    // The three checks do not stop one another, so one stream can break several rules: DVD MPEG-2
    // in NTSC at 640x480, aspect 3 and 10,000,000 bit/s collects -26552, -26558 and -26560.
    CheckVideoResolution(type, compression, tvSystem, width, height, progressive, set);
    CheckVideoAspect(compression, tvSystem, aspect, set);
    CheckVideoBitRate(type, compression, bitRate, set);
}

void CheckStillParams(uint32_t type, int32_t width, int32_t height, uint32_t tvSystem, uint32_t compression,
                      uint32_t aspect, bool progressive, ParamViolationSet& set) {
    CheckVideoResolution(type, compression, tvSystem, width, height, progressive, set);
    CheckVideoAspect(compression, tvSystem, aspect, set);
}

void CheckPCMParams(uint32_t type, uint32_t sampleRate, uint32_t sampleSize, uint32_t channels,
                    ParamViolationSet& set) {
    // No PCM is taken by either CD format, so the return spares the user a second complaint about
    // its sample format.
    if (type == kRuleSVCD || type == kRuleVCD) {
        set.Add(-26587);
        return;
    }
    if (!IsDVDPCM(channels, sampleRate, sampleSize)) set.Add(-26533);
}

void CheckMPEGAudioParams(uint32_t type, uint32_t bitRate, uint32_t sampleRate, uint32_t channels,
                          uint32_t layer, uint32_t market, ParamViolationSet& set) {
    const bool cd = type == kRuleSVCD || type == kRuleVCD;
    // This must stay ahead of the NTSC rule, which has the same code: the set keeps the first one
    // added, so a stream of the wrong layer in an NTSC DVD project is reported for its layer.
    if (layer != kLayerII) set.Add(-26511);
    if (type == kRuleDVD && market == kNTSCMarket) set.Add(SourceMedia::kNTSCSoundRule);
    if (type == kRuleDVD && sampleRate != 48000) set.Add(-26510);
    if (cd && sampleRate != 44100) set.Add(-26510);
    // The rate range depends on the channel count, and counts other than 1 and 2 get no rate
    // check. Stereo at 256000 bit/s passes for DVD and SVCD but breaks the Video CD limit of
    // 224000.
    if (channels == 1) {
        if (bitRate < 64000 || bitRate > 192000) set.Add(-26582);
    } else if (channels == 2) {
        const uint32_t most = type == kRuleVCD ? 224000 : 384000;
        if (bitRate < 64000 || bitRate > most) set.Add(-26583);
    }
}

void CheckAC3Params(uint32_t type, uint32_t bitRate, uint32_t sampleRate, ParamViolationSet& set) {
    if (type == kRuleSVCD || type == kRuleVCD) {
        set.Add(-26587);
        return;
    }
    // Both ends are accepted, and rate and sampling rate are judged separately: 640000 bit/s at
    // 44100 Hz adds both codes.
    if (bitRate < 64000 || bitRate > 448000) set.Add(-26530);
    if (sampleRate != 48000) set.Add(-26531);
}

void CheckVCDDeclaredBitRate(uint32_t declaredBitRate, ParamViolationSet& set) {
    // The limit works out as (1151929 + 399) / 400 = 2880 units, or 1,152,000 bit/s; the next
    // value a header can declare, 2881 units or 1,152,400, breaks the rule.
    if (declaredBitRate > kVCDDeclaredBitRateLimit) set.Add(SourceMedia::kVCDVideoRateRule);
}

uint32_t DeclaredVideoBitRate(const std::string& headers) {
    // The explicit length 4 is needed because the start code begins with zero bytes, where a plain
    // C string would end.
    const size_t at = headers.find(std::string("\0\0\1\xB3", 4));
    // The rate ends in the byte at offset 10, so 11 bytes from the start code must be present
    // before any is read.
    if (at == std::string::npos || at + 11 > headers.size()) return 0;
    // The cast through uint8_t keeps bytes of 0x80 and above from being sign-extended and spoiling
    // the shifts below. Bytes 02 D0 20 at offsets 8 to 10 give 2048 + 832 + 0 = 2880, since the
    // low six bits of the last one are shifted out.
    const auto byte = [&](size_t k) { return uint32_t(uint8_t(headers[at + k])); };
    // bit_rate_value: 18 bits after the picture size, aspect and frame rate, in units of 400 bit/s;
    // all ones is MPEG-1's mark of a variable rate.
    const uint32_t value = byte(8) << 10 | byte(9) << 2 | byte(10) >> 6;
    // A variable rate answers 0, like a missing header, so the caller falls back to the measured
    // rate. The largest other value, 0x3FFFE x 400, still fits in 32 bits.
    return value == 0x3FFFF ? 0 : value * 400;
}

namespace {

// The declared rate of the stream's first mapped sequence header; 0 for a stream without a map or
// whose map holds none (the measured rate is then the one judged).
uint32_t MappedDeclaredBitRate(DVDStream& stream) {
    if (stream.IsEmpty()) return 0;
    Stream::StreamFileEditor& file = stream.Get()->GetStreamFile();
    if (!file.HasChild("MPEGMap")) return 0; // asked, not made
    Stream::MPEGMapEditor map;
    file.GetMPEGMap(map);
    Stream::EntryArray entries = map.GetEntryPoints();
    // GetAt(0) below needs at least one entry.
    if (entries.GetCount() == 0) return 0;
    return DeclaredVideoBitRate(entries.GetAt(0).GetHeaderData());
}

} // namespace

void CollectParamViolations(DREditor& project, DVDStream& stream, ParamViolationSet& set) {
    Stream::StreamInfoEditor info = stream.GetStreamInfo();
    // A Video CD player reads the disc at its one rate and its decoder keeps to the rate the stream
    // declares; a constant-rate stream at the nominal rate measures a little above it over a few
    // seconds. So a Video CD's MPEG-1 video is judged by the rate it declares.
    const bool declares = static_cast<uint32_t>(project.GetProjectType()) == kRuleVCD && stream.IsVideo() &&
                          static_cast<uint32_t>(info.GetCompression()) == kRuleMPEG1;
    // The map is read only when the declared rate will be used; for other streams 0 is passed,
    // which leaves the measured rate in force.
    CollectParamViolations(project, info, stream.IsVideo(), set,
                           declares ? MappedDeclaredBitRate(stream) : 0);
}

void CollectParamViolations(DREditor& project, Stream::StreamInfoEditor& info, bool isVideo,
                            ParamViolationSet& set, uint32_t declaredBitRate) {
    const auto type = static_cast<uint32_t>(project.GetProjectType());
    const auto compression = static_cast<uint32_t>(info.GetCompression());
    const auto tvSystem = static_cast<uint32_t>(info.GetTVSystem());
    // A local copy, because the Video CD override below replaces it with a code that
    // CheckVideoAspect accepts for MPEG-1: 11 for NTSC, 7 for PAL. The stream's record keeps its
    // own value, and stills are judged by it since `isVideo` is false for them.
    auto aspect = static_cast<uint32_t>(info.GetAspectRatio());
    // A Video CD that does not insist on compliance takes MPEG-1 video of any aspect.
    if (type == kRuleVCD && isVideo && !IsVCDCompliant(project) && compression == kRuleMPEG1)
        aspect = tvSystem == kRuleNTSC ? 11 : 7;
    switch (GroupOf(static_cast<uint32_t>(info.GetStreamClassType()))) {
    case StreamGroup::MPEGVideo: {
        // A Video CD's MPEG-1 video that declares its rate is judged by it, not by its measured rate.
        const bool declared = type == kRuleVCD && compression == kRuleMPEG1 && declaredBitRate != 0;
        // The declared rate is judged here and 0 goes into CheckVideoParams, which no rate limit
        // catches. A stream that declares 1,152,000 but measures 1,153,000 thus passes, while one
        // with no constant rate is held to the measured 1,151,600.
        if (declared) CheckVCDDeclaredBitRate(declaredBitRate, set);
        CheckVideoParams(type, declared ? 0 : info.GetBitRate(), info.GetFrameRight(), info.GetFrameBottom(),
                         info.GetFrameRate(), tvSystem, compression, aspect, info.GetProgSeq(), set);
        // A missing sequence header is excused in a Video CD project; a missing system header is
        // reported for all three formats.
        if (info.GetMissingSeqHdr() && type != kRuleVCD) set.Add(-26561);
        if (info.GetMissingSysHdr()) set.AddFlagged(-26562);
        break;
    }
    case StreamGroup::MPEGStill:
        CheckStillParams(type, info.GetFrameRight(), info.GetFrameBottom(), tvSystem, compression, aspect,
                         info.GetProgSeq(), set);
        break;
    case StreamGroup::PCMAudio:
        // This DVD subtype refuses PCM with the same code the CD formats use, and the sample
        // format is then not looked at.
        if (type == kRuleDVD &&
            static_cast<uint32_t>(project.GetOverview().GetSubProjectType()) == kPCMOnlyDVD)
            set.Add(-26587);
        else
            CheckPCMParams(type, info.GetSampleRate(), info.GetSampleSize(), info.GetNumChannels(), set);
        break;
    case StreamGroup::MPEGAudio:
        // The market matters only to the DVD rule against MPEG sound in NTSC projects; it comes
        // from the project's overview, not from the stream's own TV system.
        CheckMPEGAudioParams(type, info.GetBitRate(), info.GetSampleRate(), info.GetNumChannels(),
                             static_cast<uint32_t>(info.GetLayer()),
                             project.GetOverview().GetIsNTSC() ? kNTSCMarket : kOtherMarket, set);
        break;
    case StreamGroup::AC3Audio:
        CheckAC3Params(type, info.GetBitRate(), info.GetSampleRate(), set);
        break;
    case StreamGroup::Unrecognised:
        // An unlisted class gets this one violation, which is enough for NeedsTranscode to answer
        // true.
        set.Add(-26571);
        break;
    }
}
