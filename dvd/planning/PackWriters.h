// Writers of 2048-byte VOB packs (the navigation pack and the data packs) and their text dumps.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>

#include "dvd/planning/PackHeaders.h"

// Byte offsets of the navigation pack's fields (from the start of the pack).
namespace NavPackOffsets {
inline constexpr uint32_t kSystemHeader = 14;
inline constexpr uint32_t kAudioVideoBound = 23;
inline constexpr uint32_t kPacketRate = 25;
inline constexpr uint32_t kPCIPacket = 38;
inline constexpr uint32_t kPCIData = 45; // PCI_GI, after the packet head and substream id
inline constexpr uint32_t kPCILBN = 45;
inline constexpr uint32_t kVOBUCategory = 49;
inline constexpr uint32_t kUOPs = 53;
inline constexpr uint32_t kVOBUStartPTM = 57;
inline constexpr uint32_t kVOBUEndPTM = 61;
inline constexpr uint32_t kSequenceEndPTM = 65;
inline constexpr uint32_t kPCICellTime = 69;
inline constexpr uint32_t kHighlightStatus = 141;
inline constexpr uint32_t kHighlightStart = 143;
inline constexpr uint32_t kHighlightEnd = 147;
inline constexpr uint32_t kButtonSelectEnd = 151;
inline constexpr uint32_t kDSIPacket = 1024;
inline constexpr uint32_t kDSIData = 1031; // DSI_GI, after the packet head and substream id
inline constexpr uint32_t kDSISCR = 1031;
inline constexpr uint32_t kDSILBN = 1035;
inline constexpr uint32_t kVOBUEnd = 1039;
inline constexpr uint32_t kFirstRefEnd = 1043;
inline constexpr uint32_t kVOBId = 1055;
inline constexpr uint32_t kIdExtra = 1057;
inline constexpr uint32_t kCellId = 1058;
inline constexpr uint32_t kDSICellTime = 1059;
inline constexpr uint32_t kSeamlessCategory = 1063;
inline constexpr uint32_t kInterleavedUnitEnd = 1065;
inline constexpr uint32_t kNextUnitStart = 1069;
inline constexpr uint32_t kNextUnitSize = 1073;
inline constexpr uint32_t kVOBVideoStart = 1075;
inline constexpr uint32_t kVOBVideoEnd = 1079;
inline constexpr uint32_t kAudioGaps = 1083;      // 16 bytes per audio stream
inline constexpr uint32_t kAngles = 1211;         // 9 x (address 4, size 2)
inline constexpr uint32_t kSearch = 1265;         // 42 x 4
inline constexpr uint32_t kAudioSync = 1433;      // 8 x 2
inline constexpr uint32_t kSubpictureSync = 1449; // 32 x 4
} // namespace NavPackOffsets

// The seamless-playback fields of a DSI: four unit flags, the interleaved-unit addresses, the VOB's video
// start and end (stored as given) and, per audio stream, stop times and gap lengths.
struct NavSeamlessInfo {
    bool preunit = false;
    bool interleavedUnit = false;
    bool unitStart = false;
    bool unitEnd = false;
    uint32_t unitEndAddress = 0; // ILVU_EA
    uint32_t nextUnitStart = 0;
    uint16_t nextUnitSize = 0;
    uint32_t videoStart = 0;
    uint32_t videoEnd = 0;
    std::array<uint32_t, 8> stop1{}, stop2{}, gap1{}, gap2{};
};

// Fills a navigation pack (pack header, system header, PCI and DSI packets) in a caller's 2048-byte
// buffer, which must outlive the attachment. Times are 27 MHz ticks, stored divided by 300 where the
// field is a time; values wider than a field are cut to it. Setters before Attach do nothing.
class NavPackWriter {
public:
    // Writes the templates: pack header, system header at 14, PCI packet at 38, DSI packet at 1024.
    void Attach(uint8_t* buffer);
    uint8_t* Buffer() const noexcept { return pack_.buffer; }

    // The pack SCR, the system header's audio bound (6 bits) and packet-rate restriction flag, and
    // NV_PCK_SCR = scr / 300.
    void SetSCR(int64_t scr, uint8_t audioBound, bool packetRateRestricted);
    void SetLBN(uint32_t lbn); // both NV_PCK_LBN fields
    // Analogue protection 0-3 into bits 15-14 of VOBU_CAT; other values change nothing.
    void SetAPS(int type);
    void SetUOPs(uint32_t mask); // masked with 0x01FDFFF8
    void SetPTMs(int64_t start, int64_t end, int64_t sequenceEnd);
    void SetCellTime(uint32_t value); // both C_ELTM fields, as given (BCD time)
    // HLI_SS (status 0-3; others leave it), HLI_S_PTM = start / 300, and the stored HLI_E_PTM and
    // BTN_SL_E_PTM made absolute by adding it, except the all-ones "no end" value.
    void SetHighlight(int status, int64_t start);
    void SetVOBUEnd(uint32_t value);
    void SetRefEnd(int which, uint32_t value); // which 0, 1, 2; others change nothing
    // VOBU_VOB_IDN, the byte after it (reserved in players' eyes) and VOBU_C_IDN.
    void SetIds(uint16_t vob, uint8_t cell, uint8_t extra);
    void SetSeamless(const NavSeamlessInfo& info);
    void SetAngles(const std::array<uint32_t, 9>& addresses, const std::array<uint16_t, 9>& sizes);
    void SetSearch(const std::array<uint32_t, 42>& offsets);
    void SetAudioSync(int index, uint16_t value);      // index 0-7
    void SetSubpictureSync(int index, uint32_t value); // index 0-31

private:
    uint8_t* At(uint32_t offset) const { return pack_.buffer + offset; }

    PackWriteCursor pack_;
};

// Payload kinds of a data pack.
enum class DataPackKind : uint8_t {
    Video = 0,
    MPEGAudio = 1,
    AC3 = 2,
    LPCM = 3,
    Subpicture = 4,
    DIVX = 5,
    DTS = 6
};

// Builds the headers of a video, audio, subpicture or DIVX pack in a caller's 2048-byte buffer and pads the
// pack for its payload: set the members, BuildHeaders, then the stream id or the substream header, then
// copy the payload at Position(). Each pack carries one PES packet (length 2028 less any padding packet).
class DataPackWriter {
public:
    // Pack header template, then the PES header template at 14; position 23.
    void Attach(uint8_t* buffer);

    void SetStreamNumber(uint8_t n) noexcept { streamNumber_ = n; }
    void SetSCR(int64_t scr) noexcept { scr_ = scr; }
    // The PES header carries a PTS (and for video a DTS).
    void SetTimeStamps(int64_t pts, int64_t dts) noexcept {
        pts_ = pts;
        dts_ = dts;
        timeStamps_ = true;
    }
    void SetBufferExtension(bool on) noexcept { pstd_ = on; } // the P-STD field
    void SetScramblingControl(uint8_t v) noexcept { scrambling_ = static_cast<uint8_t>(v & 3); }
    void SetPayloadSize(uint32_t bytes) noexcept { payloadSize_ = bytes; }

    // SCR, time stamps, scrambling, P-STD extension, PES length 2028, then the pack is padded so that the
    // payload (and the kind's substream header) end it: 1-7 spare bytes become stuffing in the PES header,
    // 8 or more a padding packet at the end. KV_X 'DVer' -1 when headers and payload exceed the pack.
    void BuildHeaders(DataPackKind kind);

    // The PES stream id := the stream id byte (video 0xE0, MPEG audio 0xC0 + n).
    void SetStreamId();
    // PES stream id 0xBD and the substream header; each advances the position past it.
    void WriteSubpictureHeader();
    void WriteDIVXHeader();
    // Substream id, frame count and the first access unit pointer = firstUnitOffset - (position + 3),
    // firstUnitOffset counted from the start of the pack.
    void WriteAudioHeader(uint8_t frames, uint32_t firstUnitOffset);
    void WriteLPCMHeader(uint8_t frames, uint32_t firstUnitOffset, int emphasis, int mute,
                         uint8_t frameNumber, int bits, uint8_t channels, uint8_t dynamicRange,
                         uint8_t samplingCode);

    uint8_t* Buffer() const noexcept { return pack_.buffer; }
    // Bytes written so far: after the headers, where the payload goes.
    uint32_t Position() const noexcept { return pack_.position; }
    uint8_t StreamIdByte() const noexcept { return streamId_; }

private:
    uint8_t* PES() const { return pack_.buffer + kPackHeaderBytes; }

    PackWriteCursor pack_;
    uint8_t streamId_ = 0;
    uint8_t streamNumber_ = 0;
    int64_t scr_ = 0;
    int64_t pts_ = 0;
    int64_t dts_ = 0;
    uint8_t scrambling_ = 0;
    bool timeStamps_ = false;
    bool pstd_ = false;
    uint32_t payloadSize_ = 0;
};

// Text dumps of finished packs for the debug log: a title line, then one line per field, its label padded
// to 22 characters; hexadecimal fields print each byte as two digits and a point.
void DumpNavPack(std::ostream& out, const uint8_t* pack);
void DumpVideoPack(std::ostream& out, const uint8_t* pack);
void DumpAudioPack(std::ostream& out, const uint8_t* pack);
void DumpSubpicturePack(std::ostream& out, const uint8_t* pack);
void DumpDIVXPack(std::ostream& out, const uint8_t* pack);
