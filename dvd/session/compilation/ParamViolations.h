// The rules a source stream must keep for the disc format of its project (DVD-Video, Super Video CD,
// Video CD), read from the stream's "StreamInfo": each broken rule becomes a violation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "dvd/tree/diagnostics/TesmarMessage.h"

class DREditor;
class DVDStream;
class PGCEditor;

namespace Stream {
class StreamInfoEditor;
}

namespace SourceMedia {

// One broken rule: its message (code, domain, default text) and a flag, 1 for the aspect violation
// of MPEG-1 video (-26557) and a missing system header (-26562), else 0. The flag is kept and
// copied; nothing reads it.
class ParamViolation {
public:
    ParamViolation(const TesmarMessage& message, int32_t flag) noexcept : message(message), flag(flag) {}
    ParamViolation(const ParamViolation&) = default;
    ParamViolation& operator=(const ParamViolation&) = default;
    virtual ~ParamViolation();

    TesmarMessage message;
    int32_t flag = 0;
};

// By the message's domain (as a signed 32-bit value), then by its code: two violations of one
// domain and code are the same, whatever their text or flag.
struct ParamViolationLess {
    bool operator()(const ParamViolation& a, const ParamViolation& b) const noexcept;
};

// The violations of one stream (or of several, for a caller that gathers them), each domain and
// code once: adding one already held keeps the first.
class ParamViolationSet {
public:
    using Container = std::set<ParamViolation, ParamViolationLess>;

    ParamViolationSet() = default;
    virtual ~ParamViolationSet();

    // The compliance message of that code, flag 0 / flag 1.
    void Add(int32_t code);
    void AddFlagged(int32_t code);
    void Add(const TesmarMessage& message) { items_.insert(ParamViolation(message, 0)); }
    void AddFlagged(const TesmarMessage& message) { items_.insert(ParamViolation(message, 1)); }
    void Insert(const ParamViolationSet& other) { items_.insert(other.items_.begin(), other.items_.end()); }

    std::size_t size() const noexcept { return items_.size(); }
    bool empty() const noexcept { return items_.empty(); }
    Container::const_iterator begin() const noexcept { return items_.begin(); }
    Container::const_iterator end() const noexcept { return items_.end(); }
    // The held violation of that code in the 'DVer' domain; null when none.
    const ParamViolation* Find(int32_t code) const;

private:
    Container items_;
};

// The rule that MPEG audio of any layer breaks in an NTSC DVD project: it has the code of the layer
// rule (-26511), so a set holds one of the two, and its own text names what the disc carries.
extern const TesmarMessage kNTSCSoundRule;
// The bit-rate rules of Video CD video, with the code of the MPEG-1 rate rule (-26559) and texts of
// their own, which name the limit and the rate judged (the code's message names the DVD's limit): the
// rate a stream declares (CheckVCDDeclaredBitRate), and the measured average of one that declares
// no constant rate (CheckVideoBitRate).
extern const TesmarMessage kVCDVideoRateRule;
extern const TesmarMessage kVCDAverageRateRule;

// What the user reads of a violation: for a rule whose record says more than its code's message
// (kNTSCSoundRule, kVCDVideoRateRule), the record's own text; otherwise the code's message, from the
// user's message files when they have it.
std::string ViolationText(const ParamViolation& violation);

} // namespace SourceMedia

// The checks, over plain values. `type` is the project type (0 DVD, 1 SVCD, 2 VCD), `compression`
// "Compression" (0 MPEG-1, 1 MPEG-2), `tvSystem` "TVSystem" (1 PAL, 2 NTSC, 5 HD), rates in bit/s
// and Hz. Each adds what it finds and never throws on a value.
void CheckVideoResolution(uint32_t type, uint32_t compression, uint32_t tvSystem, int32_t width,
                          int32_t height, bool progressive, SourceMedia::ParamViolationSet& set);
void CheckVideoAspect(uint32_t compression, uint32_t tvSystem, uint32_t aspect,
                      SourceMedia::ParamViolationSet& set);
void CheckVideoBitRate(uint32_t type, uint32_t compression, uint32_t bitRate,
                       SourceMedia::ParamViolationSet& set);
// Resolution, aspect and bit rate; the frame rate is not checked.
void CheckVideoParams(uint32_t type, uint32_t bitRate, int32_t width, int32_t height, double frameRate,
                      uint32_t tvSystem, uint32_t compression, uint32_t aspect, bool progressive,
                      SourceMedia::ParamViolationSet& set);
// Resolution and aspect.
void CheckStillParams(uint32_t type, int32_t width, int32_t height, uint32_t tvSystem, uint32_t compression,
                      uint32_t aspect, bool progressive, SourceMedia::ParamViolationSet& set);
void CheckPCMParams(uint32_t type, uint32_t sampleRate, uint32_t sampleSize, uint32_t channels,
                    SourceMedia::ParamViolationSet& set);
// `layer` is "Layer" (1 is Layer II); `market` 2 for an NTSC project, else 6.
void CheckMPEGAudioParams(uint32_t type, uint32_t bitRate, uint32_t sampleRate, uint32_t channels,
                          uint32_t layer, uint32_t market, SourceMedia::ParamViolationSet& set);
void CheckAC3Params(uint32_t type, uint32_t bitRate, uint32_t sampleRate,
                    SourceMedia::ParamViolationSet& set);

// The rate a Video CD re-encode holds its video to, and the most its sequence header then declares (the
// rate rounded up to the header's units of 400 bit/s): a Video CD takes video of that declared rate.
inline constexpr uint32_t kVCDReencodeBitRate = 1151929;
inline constexpr uint32_t kVCDDeclaredBitRateLimit = (kVCDReencodeBitRate + 399) / 400 * 400;
// Video CD video that declares a rate above kVCDDeclaredBitRateLimit breaks kVCDVideoRateRule.
void CheckVCDDeclaredBitRate(uint32_t declaredBitRate, SourceMedia::ParamViolationSet& set);

// The video rate (bit/s) a sequence header among `headers` declares: its bit_rate_value x 400; 0 when
// the bytes hold no whole sequence header or it declares a variable rate (the value 0x3FFFF).
uint32_t DeclaredVideoBitRate(const std::string& headers);

// Every check that applies to the stream's "StreamInfo" in the project, added to the set (which is
// not cleared). The MPEG-1 video of a Video CD project is judged by the rate its first mapped
// sequence header declares, where it declares one. Only the editors' and the stream's errors are
// thrown.
void CollectParamViolations(DREditor& project, DVDStream& stream, SourceMedia::ParamViolationSet& set);
// The same over a "StreamInfo" record; `isVideo` says whether the stream is a video stream (for the
// Video CD aspect override); in a Video CD project a non-zero `declaredBitRate` of MPEG-1 video is
// judged by CheckVCDDeclaredBitRate in place of the measured "BitRate".
void CollectParamViolations(DREditor& project, Stream::StreamInfoEditor& info, bool isVideo,
                            SourceMedia::ParamViolationSet& set, uint32_t declaredBitRate = 0);
