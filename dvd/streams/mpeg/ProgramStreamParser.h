// Push parsers of MPEG program streams: the input recogniser, the pack and system-header walker that hands
// each packet to a parser per stream id, the PES packet parser of both MPEG versions, and the parsers of
// the DVD private streams 1 (AC-3, LPCM and subpicture substreams) and 2 (navigation PCI and DSI).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "dvd/streams/mpeg/PushParser.h"

namespace MPEGSystemStreamParser {

// The code every parser of this family reports bad stream data with.
constexpr int32_t kBadStreamData = -20400;

// Looks at the first start code of its input and hands all of the input, from that start code on, to the
// parser the subclass gives for it: a pack header (0xBA) goes to the program stream parser, a video
// sequence header (0xB3) to the video elementary parser, a PES packet of an audio or video stream id
// (0xC0-0xEF) to a PES parser. Bytes before a recognised start code are dropped; when the subclass gives
// no parser, the rest of the input is taken unread. After the choice the input is never looked at again.
// When the chosen parser stops early (a yield), this parser yields to its own caller at that position and
// offers the rest to the chosen parser on the next call.
class MPEGStreamParser : public StateMachineBase {
public:
    MPEGStreamParser() = default;
    MPEGStreamParser(const MPEGStreamParser&) = default;

protected:
    const uint8_t* Step(const uint8_t* first, const uint8_t* last) override;

    virtual Base* GetProgramStreamParser() = 0;
    virtual Base* GetPESParser(uint8_t streamId) = 0;
    virtual Base* GetVideoESParser() = 0;

    // The parser chosen for the input (not owned), or none before the choice.
    Base* chosen_ = nullptr;
    bool recognised_ = false;
    // The chosen parser stopped early and this parser yielded there; the next step offers again.
    bool yielded_ = false;
};

// Fields of a system header, from its seventh byte on (the stream entries after the fixed 12 bytes are
// not read).
struct SystemHeader {
    uint32_t rateBound = 0;
    uint32_t audioBound = 0;
    bool fixedFlag = false;
    bool cspsFlag = false;
    bool systemAudioLockFlag = false;
    bool systemVideoLockFlag = false;
    uint32_t videoBound = 0;
    bool packetRateRestrictionFlag = false;
};

// Follows the pack headers (12 bytes in MPEG-1, 14 plus stuffing in MPEG-2) and system headers of a
// program stream and hands each packet of a stream id 0xBC-0xFF, from its start code on, to the parser
// kept for that id (made on first sight by CreateStreamParser, owned); that parser yields at the packet's
// end. Packets of ids nobody wants are skipped by their length field; other start codes inside a pack
// (a stray program end code 0xB9) are stepped over. Bad pack headers and short system headers are
// reported through Error (-20400), after which the parser looks for the next pack. A system header is
// captured as its start code and length, then its fixed 6 bytes when the length covers them.
class ProgramStreamParser : public StateMachineBase {
public:
    // Walker states.
    enum : uint8_t {
        kBeforePack = 0,
        kPackHeader = 1,
        kPack2Header = 2,
        kSystemHeader = 3,
        kInPack = 4,
        kSkipPacket = 5,
    };
    static constexpr uint8_t kFirstStreamId = 0xBC;

    ProgramStreamParser() = default;
    // Copies the state, not the sub-parsers (Clone moves those).
    ProgramStreamParser(const ProgramStreamParser& other);
    ~ProgramStreamParser() override;

    // Flushes the scanner, then ends every sub-parser in stream-id order.
    void Finish() override;
    std::unique_ptr<Base> Clone() override;

    // Position of the current pack header's start code.
    uint64_t GetPackStart() const noexcept { return packStart_; }
    uint8_t GetState() const noexcept { return psState_; }
    // The sub-parser of a stream id, or none (also for ids below 0xBC).
    Base* GetStreamParser(uint8_t streamId) const noexcept;
    // True when the input ended inside a pack header, a system header or a packet, this parser's or a
    // sub-parser's, past the first byte after its start code: bytes that its header promised are missing,
    // as in a file cut short. A cut right after a start code or in a pack's stuffing loses no data.
    bool EndsInsideUnit() const noexcept;
    // The first sign that the stream's packs were damaged, or empty: a damaged pack header; while every
    // pack so far had one size, bytes that are no pack or packet reaching past the end of their pack (a
    // zeroed or damaged pack) or a packet that runs past the end of its pack (a damaged packet length);
    // or a pack whose clock lies before that of the pack before it while a later pack comes back to the
    // earlier clock (packs out of order; a clock that stays behind is a joined stream, and the clock's
    // wrap is no step back). Each names the position of what it found.
    const std::string& GetDamage() const noexcept { return damage_; }

protected:
    const uint8_t* Step(const uint8_t* first, const uint8_t* last) override;

    // The 12 captured bytes of an MPEG-1 pack header, from its start code. Base: nothing.
    virtual void OnMPEG1PackHeader(const uint8_t* first, const uint8_t* last);
    // The 14 captured bytes of an MPEG-2 pack header (stuffing not included). Base: nothing.
    virtual void OnMPEG2PackHeader(const uint8_t* first, const uint8_t* last);
    virtual void OnSystemHeader(const SystemHeader& header);
    // Decodes the captured system header (start code on) and calls OnSystemHeader; 11 bytes or fewer are
    // reported as Error (-20400).
    virtual void ParseSystemHeader(const uint8_t* first, const uint8_t* last);
    // The parser for the packets of a stream id, or none to skip them. Base: none.
    virtual std::unique_ptr<Base> CreateStreamParser(uint8_t streamId);

    // Moves the sub-parsers of other into this parser (for Clone).
    void TakeStreamParsers(ProgramStreamParser& other) noexcept;

private:
    void StartPack();
    // Keeps the first damage found: the text with the position put in.
    void NoteDamage(const char* format, uint64_t position);
    // The SCR base of the captured pack header (MPEG-1 or MPEG-2), checked against the one before.
    void CheckClock(uint64_t scr);
    // True when a pack starting at `at` follows the current pack after whole packs of its size that
    // hold no pack header, in an MPEG-1 stream: the empty sectors a Video CD stream may carry.
    bool AfterEmptySectors(uint64_t at) const;

    uint64_t packStart_ = 0;
    uint8_t psState_ = kBeforePack;
    // Packs met, the size of the first pack, and whether every pack so far had that size.
    uint64_t packsSeen_ = 0;
    uint64_t packSize_ = 0;
    bool packSizeSteady_ = true;
    bool mpeg1Packs_ = false; // the last pack header was an MPEG-1 one
    // Where the packet being passed on started; where a start-code search inside a pack began.
    uint64_t packetStart_ = ~uint64_t(0);
    uint64_t scanFrom_ = ~uint64_t(0);
    static constexpr uint64_t kNoPosition = ~uint64_t(0);
    // Packs a clock may stay behind the one it stepped back from and still count as packs out of order.
    static constexpr uint32_t kOutOfOrderPacks = 16;
    bool haveClock_ = false;
    uint64_t lastClock_ = 0;
    // The pack whose clock stepped back, the clock it stepped back from, the packs behind it since.
    uint64_t clockBackAt_ = kNoPosition;
    uint64_t clockBackFrom_ = 0;
    uint32_t packsBehind_ = 0;
    std::string damage_;
    std::array<std::unique_ptr<Base>, 0x100 - kFirstStreamId> streamParsers_;
};

// Follows the packets of one stream id and decodes their headers: the MPEG-1 packet header (stuffing,
// STD buffer, PTS or PTS and DTS) or the MPEG-2 PES header, reporting the time stamps; then hands the
// payload to Payload and yields at the packet's end, so that an owner that passed the packet on regains
// control there. A header that is not valid or longer than its packet is reported through Error (-20400)
// and the parser yields at once, leaving the owner to look for the next start code.
class PESParser : public StateMachineBase {
public:
    enum : uint8_t {
        kWaiting = 0,
        kMPEG1Header = 1,
        kMPEG2Flags = 2,
        kMPEG1TimeStamps = 3,
        kMPEG2Fields = 4,
        kPayload = 5,
    };

    explicit PESParser(uint8_t streamId) noexcept : streamId_(streamId) {}
    PESParser(const PESParser&) = default;

    std::unique_ptr<Base> Clone() override;

    uint8_t GetStreamId() const noexcept { return streamId_; }
    uint64_t GetPacketStart() const noexcept { return packetStart_; }
    uint16_t GetPacketLength() const noexcept { return packetLength_; }
    // Header bytes of the current packet, start code included.
    uint32_t GetHeaderLength() const noexcept { return headerLength_; }
    uint8_t GetState() const noexcept { return pesState_; }
    // position of the first byte after the current packet.
    uint64_t PacketEnd() const noexcept { return packetStart_ + 6 + packetLength_; }

protected:
    const uint8_t* Step(const uint8_t* first, const uint8_t* last) override;

    // Decode a captured header (from the start code) and report its time stamps.
    virtual void ParseMPEG1Header(const uint8_t* first, const uint8_t* last);
    virtual void ParseMPEG2Header(const uint8_t* first, const uint8_t* last);
    virtual bool AcceptsStream(uint8_t streamId);
    // Time stamps in 90 kHz units. Base: nothing.
    virtual void OnPTS(uint64_t pts);
    virtual void OnDTS(uint64_t dts);
    // Handles the payload from the current position; called again while the packet's end lies ahead.
    // Base: skips the rest of the packet.
    virtual const uint8_t* Payload(const uint8_t* first, const uint8_t* last);

    // Skips to the packet's end; a position already past it is reported as Error (-20400) and ends the
    // packet.
    void SkipToPacketEnd();
    // Reports bad data and gives control back to the owner at the current position.
    void FailPacket();

private:
    uint64_t packetStart_ = 0;
    uint16_t packetLength_ = 0;
    uint32_t headerLength_ = 0;
    uint8_t pesState_ = kWaiting;
    uint8_t streamId_;
};

// The DVD substream header of an AC-3 packet; LPCM packets add the audio fields.
struct AC3SubstreamHeader {
    uint8_t substreamId = 0;
    // Frame headers that begin in the packet.
    uint8_t frameCount = 0;
    // Byte of the first frame, counted from the last byte of this field (1: the next byte); 0 none.
    uint16_t firstAccessUnit = 0;
};

struct LPCMSubstreamHeader {
    uint8_t substreamId = 0;
    uint8_t frameCount = 0;
    uint16_t firstAccessUnit = 0;
    uint8_t emphasis = 0;
    uint8_t mute = 0;
    uint8_t frameNumber = 0;
    uint8_t quantization = 0;
    uint8_t samplingFrequency = 0;
    // Number of channels - 1.
    uint8_t channels = 0;
    uint8_t dynamicRange = 0;
};

// The PES parser of private stream 1 (0xBD): reads the substream byte and header of each packet (7 bytes
// for LPCM 0xA0-0xA7, 4 for AC-3 0x80-0x87, 1 for subpicture 0x20-0x3F) and hands the payload of each
// substream 0x20-0xA7 to a parser kept for it (made on first sight, owned); the first packet of a
// substream is entered at its first access unit. Other substreams (DTS 0x88 among them) are skipped whole.
class PS1PacketParser : public PESParser {
public:
    static constexpr uint8_t kFirstSubstreamId = 0x20;
    static constexpr uint8_t kLastSubstreamId = 0xA7;

    PS1PacketParser() noexcept : PESParser(0xBD) {}
    PS1PacketParser(const PS1PacketParser& other);
    ~PS1PacketParser() override;

    // Flushes the scanner, then ends every substream parser in substream-id order.
    void Finish() override;
    std::unique_ptr<Base> Clone() override;

    uint8_t GetSubstreamId() const noexcept { return substreamId_; }
    int32_t GetSkipToAccessUnit() const noexcept { return skipToAccessUnit_; }
    bool IsInfoReported() const noexcept { return infoReported_; }

protected:
    const uint8_t* Payload(const uint8_t* first, const uint8_t* last) override;

    // Bytes of the substream header, the substream byte included.
    virtual uint32_t SubstreamHeaderSize(uint8_t substreamId);
    // The parser of a substream: the kept one, else CreateSubstreamParser's (kept). None outside
    // 0x20-0xA7.
    virtual Base* GetSubstreamParser(uint8_t substreamId);
    virtual bool IsSubstreamKnown(uint8_t substreamId);
    // Base: none.
    virtual std::unique_ptr<Base> CreateSubstreamParser(uint8_t substreamId);
    // Decodes an AC-3 or LPCM substream header (from the substream byte) and sets where the first access
    // unit begins; a header of the wrong size is reported as Error (-20400).
    virtual void ParseSubstreamHeader(const uint8_t* first, const uint8_t* last);
    virtual void OnLPCMHeader(const LPCMSubstreamHeader& header);
    virtual void OnAC3Header(const AC3SubstreamHeader& header);
    virtual void SetInfoReported(bool reported);

    void TakeSubstreamParsers(PS1PacketParser& other) noexcept;

private:
    // Where the payload handling of the current packet stands.
    enum class Phase : uint8_t { kSubstreamByte, kIdCaptured, kHeaderCaptured, kData };

    std::array<std::unique_ptr<Base>, kLastSubstreamId - kFirstSubstreamId + 1> substreamParsers_;
    uint8_t substreamId_ = 0;
    int32_t skipToAccessUnit_ = 0;
    bool infoReported_ = false;
    Phase phase_ = Phase::kSubstreamByte;
    uint64_t phasePacket_ = UINT64_MAX;
};

// Presentation control information of a DVD navigation pack (the PCI packet: substream 0, 980 bytes).
struct PCIRecord {
    uint32_t navPackLBN = 0;
    uint32_t vobuStartPTM = 0;
    uint32_t vobuEndPTM = 0;
    uint32_t vobuSeqEndPTM = 0;
};

// Data search information of a DVD navigation pack (the DSI packet: substream 1, 1018 bytes).
struct DSIRecord {
    uint32_t navPackLBN = 0;
    uint32_t vobuEndAddress = 0;
    uint32_t vobId = 0;
    uint32_t cellId = 0;
    uint32_t vobuFirstRefEndAddress = 0;
    uint32_t vobuSecondRefEndAddress = 0;
    uint32_t vobuThirdRefEndAddress = 0;
    uint32_t cellElapsedTime = 0;
};

// The parser of private stream 2 (0xBF): decodes the PCI and DSI packets of DVD navigation packs and
// skips every other packet; it yields at the end of each packet.
class PS2PacketParser : public StateMachineBase {
public:
    enum : uint8_t { kWaiting = 0, kLength = 1, kPCI = 2, kDSI = 3 };
    static constexpr uint16_t kPCILength = 980;
    static constexpr uint16_t kDSILength = 1018;

    PS2PacketParser() = default;
    PS2PacketParser(const PS2PacketParser&) = default;

    std::unique_ptr<Base> Clone() override;

    uint64_t GetPacketStart() const noexcept { return packetStart_; }
    uint16_t GetPacketLength() const noexcept { return packetLength_; }
    uint8_t GetSubstreamId() const noexcept { return substreamId_; }

protected:
    const uint8_t* Step(const uint8_t* first, const uint8_t* last) override;

    virtual const uint8_t* Payload(const uint8_t* first, const uint8_t* last);
    virtual void OnPCI(const PCIRecord& pci);
    // The PCI data after the substream byte.
    virtual void ParsePCI(const uint8_t* first, const uint8_t* last);
    virtual void OnDSI(const DSIRecord& dsi);
    // The DSI data after the substream byte.
    virtual void ParseDSI(const uint8_t* first, const uint8_t* last);

private:
    uint64_t packetStart_ = 0;
    uint16_t packetLength_ = 0;
    uint8_t ps2State_ = kWaiting;
    uint8_t substreamId_ = 0;
};

} // namespace MPEGSystemStreamParser
