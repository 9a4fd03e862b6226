// Writers of the navigation pack and of the data packs, and the text dumps of finished packs.
#include "dvd/planning/PackWriters.h"

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#include "dvd/tree/diagnostics/KV_X.h"

namespace NO = NavPackOffsets;

namespace {

// 90 kHz units of a time in ticks, kept to 32 bits; negative times count as 0.
uint32_t PackTime(int64_t t) {
    // The remainder below 300 ticks is dropped, so 27,000,100 ticks give 90,000, the same as
    // 27,000,000. The cast keeps the low 32 bits, so the result starts again from 0 after 2^32
    // units, a little over 13 hours.
    return t <= 0 ? 0u : static_cast<uint32_t>(static_cast<uint64_t>(t) / 300u);
}

constexpr uint32_t kNoEndTime = 0xFFFFFFFFu;
constexpr uint8_t kPrivateStream1 = 0xBD;
// The array has no terminating zero, so its sizeof is exactly the eight bytes that WriteDIVXHeader
// copies and counts.
constexpr uint8_t kDIVXText[8] = {0x44, 0x49, 0x56, 0x58, 0x31, 0x2E, 0x30, 0x23}; // "DIVX1.0#"

} // namespace

// ---- Navigation pack ------------------------------------------------------------------------------

void NavPackWriter::Attach(uint8_t* buffer) {
    // StartNavPack has to come first because At() adds to the buffer pointer that it stores. The
    // parts then join without gaps: 14 + 24 = 38, 38 + 986 = 1024 and 1024 + 1024 = 2048. The
    // templates overwrite fields set earlier in the same buffer, so the setters belong after this
    // call.
    StartNavPack(pack_, buffer);
    WriteSystemHeader(At(NO::kSystemHeader));
    WritePCIPacketHeader(At(NO::kPCIPacket));
    WriteDSIPacketHeader(At(NO::kDSIPacket));
    // The templates already fill the whole pack. The setters patch fixed offsets and do not move
    // the position.
    pack_.position = kPackBytes;
}

// The audio bound is shifted into the upper six bits of its byte and the two low bits are written
// 0, so 8 is stored as 0x20. A bound above 63 loses its upper bits in the cast.
void NavPackWriter::SetSCR(int64_t scr, uint8_t audioBound, bool packetRateRestricted) {
    if (!pack_.buffer) return;
    WriteSCR(pack_.buffer, scr);
    *At(NO::kAudioVideoBound) = static_cast<uint8_t>(audioBound << 2);
    // Both cases are written so that a repeated call can also take the flag back; the other seven
    // bits keep their template values.
    if (packetRateRestricted)
        SetBit8(At(NO::kPacketRate), 7);
    else
        ClearBit8(At(NO::kPacketRate), 7);
    // The DSI copy holds only the 32-bit base, while the pack header also keeps the remainder as
    // the extension: 27,000,100 ticks give base 90,000 in both places and extension 100 in the
    // header only.
    WriteU32BE(At(NO::kDSISCR), PackTime(scr));
}

void NavPackWriter::SetLBN(uint32_t lbn) {
    if (!pack_.buffer) return;
    // The PCI and DSI packets each hold a copy of the block number; writing them together keeps
    // them equal.
    WriteU32BE(At(NO::kPCILBN), lbn);
    WriteU32BE(At(NO::kDSILBN), lbn);
}

void NavPackWriter::SetAPS(int type) {
    if (!pack_.buffer || type < 0 || type > 3) return;
    uint8_t* category = At(NO::kVOBUCategory);
    // The type is stored as a plain two-bit number, bit 15 being its upper bit: type 2 sets bit 15
    // and clears bit 14. The other 14 bits of the category are kept.
    if (type == 2 || type == 3)
        SetBit16(category, 15);
    else
        ClearBit16(category, 15);
    if (type == 1 || type == 3)
        SetBit16(category, 14);
    else
        ClearBit16(category, 14);
}

void NavPackWriter::SetUOPs(uint32_t mask) {
    // The mask clears bits 31-25, 17 and 2-0, so a request for all ones is stored as 0x01FDFFF8.
    if (pack_.buffer) WriteU32BE(At(NO::kUOPs), mask & 0x01FDFFF8u);
}

void NavPackWriter::SetPTMs(int64_t start, int64_t end, int64_t sequenceEnd) {
    if (!pack_.buffer) return;
    // Each time is converted separately, so a negative or zero sequenceEnd is stored as 0 whatever
    // the other two are.
    WriteU32BE(At(NO::kVOBUStartPTM), PackTime(start));
    WriteU32BE(At(NO::kVOBUEndPTM), PackTime(end));
    WriteU32BE(At(NO::kSequenceEndPTM), PackTime(sequenceEnd));
}

void NavPackWriter::SetCellTime(uint32_t value) {
    if (!pack_.buffer) return;
    WriteU32BE(At(NO::kPCICellTime), value);
    WriteU32BE(At(NO::kDSICellTime), value);
}

void NavPackWriter::SetHighlight(int status, int64_t start) {
    if (!pack_.buffer) return;
    // The status sits in the low two bits of the field's second byte, and the upper six are kept.
    // A status outside 0-3 skips only this step; the times below are still written.
    if (status >= 0 && status <= 3) {
        uint8_t* ss = At(NO::kHighlightStatus + 1);
        *ss = static_cast<uint8_t>((*ss & ~3) | status);
    }
    const uint32_t c = PackTime(start);
    WriteU32BE(At(NO::kHighlightStart), c);
    // The end times are read back from the buffer, so they must already be there, in 90 kHz units
    // relative to the start. With a start of 27,000,000 ticks, c is 90,000 and a stored 45,000
    // becomes 135,000. Each call adds the start again, so make one call per set of relative times.
    for (uint32_t offset : {NO::kHighlightEnd, NO::kButtonSelectEnd}) {
        const uint32_t stored = ReadU32BE(At(offset));
        if (stored != kNoEndTime) WriteU32BE(At(offset), stored + c);
    }
}

void NavPackWriter::SetVOBUEnd(uint32_t value) {
    if (pack_.buffer) WriteU32BE(At(NO::kVOBUEnd), value);
}

void NavPackWriter::SetRefEnd(int which, uint32_t value) {
    // The bound protects the neighbouring fields: index 3 would land on 1043 + 12 = 1055, the VOB
    // id, and index -1 on the VOBU end address at 1039.
    if (!pack_.buffer || which < 0 || which > 2) return;
    WriteU32BE(At(NO::kFirstRefEnd + 4 * static_cast<uint32_t>(which)), value);
}

void NavPackWriter::SetIds(uint16_t vob, uint8_t cell, uint8_t extra) {
    if (!pack_.buffer) return;
    // The buffer order is vob (two bytes), extra, cell, which differs from the parameter order.
    WriteU16BE(At(NO::kVOBId), vob);
    *At(NO::kIdExtra) = extra;
    *At(NO::kCellId) = cell;
}

void NavPackWriter::SetSeamless(const NavSeamlessInfo& info) {
    if (!pack_.buffer) return;
    // The category is built from zero, so flags from an earlier call do not survive and the low 12
    // bits are 0. An interleaved unit that is also a unit start gives 0x6000.
    uint16_t category = 0;
    if (info.preunit) category |= 0x8000;
    if (info.interleavedUnit) category |= 0x4000;
    if (info.unitStart) category |= 0x2000;
    if (info.unitEnd) category |= 0x1000;
    WriteU16BE(At(NO::kSeamlessCategory), category);
    WriteU32BE(At(NO::kInterleavedUnitEnd), info.unitEndAddress);
    WriteU32BE(At(NO::kNextUnitStart), info.nextUnitStart);
    WriteU16BE(At(NO::kNextUnitSize), info.nextUnitSize);
    // Unlike the times in SetPTMs, these do not pass through PackTime, so the caller must supply
    // them in the units of the field.
    WriteU32BE(At(NO::kVOBVideoStart), info.videoStart);
    WriteU32BE(At(NO::kVOBVideoEnd), info.videoEnd);
    // Each stream has one 16-byte block holding both stop times and then both gaps; stream 1
    // starts at 1083 + 16 = 1099.
    for (uint32_t k = 0; k < 8; ++k) {
        uint8_t* p = At(NO::kAudioGaps + 16 * k);
        p = WriteU32BE(p, info.stop1[k]);
        p = WriteU32BE(p, info.stop2[k]);
        p = WriteU32BE(p, info.gap1[k]);
        WriteU32BE(p, info.gap2[k]);
    }
}

void NavPackWriter::SetAngles(const std::array<uint32_t, 9>& addresses,
                              const std::array<uint16_t, 9>& sizes) {
    if (!pack_.buffer) return;
    uint8_t* p = At(NO::kAngles);
    // The inner store returns the byte after the address, where the size goes, so each entry takes
    // six bytes. Nine entries end at 1211 + 54 = 1265, where the search table begins.
    for (std::size_t i = 0; i < 9; ++i) p = WriteU16BE(WriteU32BE(p, addresses[i]), sizes[i]);
}

void NavPackWriter::SetSearch(const std::array<uint32_t, 42>& offsets) {
    if (!pack_.buffer) return;
    uint8_t* p = At(NO::kSearch);
    // The 42 values take 168 bytes and end at 1433, just before the audio sync fields. Their order
    // is the one DumpNavPack labels: 21 forward entries, then 21 backward ones.
    for (uint32_t value : offsets) p = WriteU32BE(p, value);
}

void NavPackWriter::SetAudioSync(int index, uint16_t value) {
    // Index 7 fills the last two bytes before the subpicture table at 1449; a larger index would
    // write into that table.
    if (pack_.buffer && index >= 0 && index < 8)
        WriteU16BE(At(NO::kAudioSync + 2 * static_cast<uint32_t>(index)), value);
}

void NavPackWriter::SetSubpictureSync(int index, uint32_t value) {
    if (pack_.buffer && index >= 0 && index < 32)
        WriteU32BE(At(NO::kSubpictureSync + 4 * static_cast<uint32_t>(index)), value);
}

// ---- Data packs -----------------------------------------------------------------------------------

void DataPackWriter::Attach(uint8_t* buffer) {
    // Only the buffer and the position start afresh. Stream number, times, scrambling, extension
    // switch and payload size stay from the previous pack, and once SetTimeStamps has been called,
    // later packs from this writer carry time stamps too.
    StartNavPack(pack_, buffer);
    WritePESHeader(PES());
    pack_.position = kPackHeaderBytes + kPESHeaderBytes;
}

// Call this once after each Attach: it adds to the template's header data and to the position, so
// a second call on the same pack would count the optional fields twice.
void DataPackWriter::BuildHeaders(DataPackKind kind) {
    if (!pack_.buffer) return;
    const uint8_t n = streamNumber_;
    // Bytes of the substream header that a later Write call will add. They are only reserved here,
    // so that the padding leaves room for them.
    uint32_t substreamBytes = 0;
    switch (kind) {
    case DataPackKind::Video:
        streamId_ = 0xE0;
        break;
    case DataPackKind::MPEGAudio:
        // The stream number is masked to the size of its range, so number 9 gives the same id as
        // number 1, here 0xC1.
        streamId_ = static_cast<uint8_t>(0xC0 + (n & 7));
        break;
    case DataPackKind::AC3:
        streamId_ = static_cast<uint8_t>(0x80 + (n & 7)), substreamBytes = 4;
        break;
    case DataPackKind::LPCM:
        streamId_ = static_cast<uint8_t>(0xA0 + (n & 7)), substreamBytes = 7;
        break;
    case DataPackKind::Subpicture:
        streamId_ = static_cast<uint8_t>(0x20 + (n & 0x1F)), substreamBytes = 1;
        break;
    case DataPackKind::DIVX:
        streamId_ = 0xFF;
        break;
    case DataPackKind::DTS:
        streamId_ = static_cast<uint8_t>(0x88 + (n & 7)), substreamBytes = 4;
        break;
    }
    WriteSCR(pack_.buffer, scr_);
    uint8_t* pes = PES();
    // The Add helpers change the PES header but do not know the cursor, so the position is
    // advanced by hand by the size of each field. For kinds other than video the DTS is ignored.
    if (timeStamps_) {
        if (kind == DataPackKind::Video) {
            AddPTSDTS(pes, pts_, dts_);
            pack_.position += 10;
        } else {
            AddPTS(pes, pts_);
            pack_.position += 5;
        }
    }
    SetScrambling(pes, scrambling_);
    if (pstd_) {
        if (kind == DataPackKind::Video)
            AddVideoBufferExtension(pes);
        else if (kind == DataPackKind::MPEGAudio)
            AddAudioBufferExtension(pes);
        else
            AddPrivate1BufferExtension(pes);
        pack_.position += 3;
    }
    // The full length must be in place before the padding step, which subtracts from it.
    SetFullPESPacketLength(pes);

    // The sum is made in 64 bits so that a huge payload size cannot wrap past the check. Video
    // with both time stamps and the extension has 23 + 10 + 3 = 36 header bytes, so 2012 payload
    // bytes fill the pack exactly. A DIVX pack counts as full whatever its payload size, and so
    // gets no padding.
    const uint64_t end =
        kind == DataPackKind::DIVX ? kPackBytes : uint64_t{payloadSize_} + pack_.position + substreamBytes;
    // This check also keeps the subtraction below from going negative. By now the headers are in
    // the buffer and the position has moved, so attach again before reusing the pack after the
    // error.
    if (end > kPackBytes) ThrowDVDErrMsg(-1, "Data pack headers and payload exceed 2048 bytes.");
    const auto spare = static_cast<uint32_t>(kPackBytes - end);
    // The stuffing lies inside the PES packet, so its length stays 2028, and the position moves up
    // to let the payload end the pack. With 36 header bytes and 2005 of payload, 7 bytes are spare
    // and the payload starts at 43.
    if (spare >= 1 && spare <= 7) {
        std::memset(pack_.buffer + pack_.position, 0xFF, spare);
        IncreasePESHeaderDataLength(pes, static_cast<uint8_t>(spare));
        pack_.position += spare;
    } else if (spare >= 8) {
        // The padding packet follows the payload, so the position stays. With 36 header bytes and
        // 1000 of payload, end is 1036 and spare 1012: the padding length is 1006, without its
        // 6-byte prefix, and the PES length falls to 1016.
        uint8_t* padding = pack_.buffer + end;
        padding[0] = 0x00;
        padding[1] = 0x00;
        padding[2] = 0x01;
        padding[3] = 0xBE;
        WriteU16BE(padding + 4, static_cast<uint16_t>(spare - 6));
        std::memset(padding + 6, 0xFF, spare - 6);
        DecreasePESPacketLength(pes, static_cast<uint16_t>(spare));
    }
}

void DataPackWriter::SetStreamId() {
    // This suits video and MPEG audio, whose id byte is the PES stream id itself. The other kinds
    // need 0xBD here and their id as the first data byte, which the Write calls below do.
    // BuildHeaders must have chosen the id before.
    if (pack_.buffer) PES()[3] = streamId_;
}

void DataPackWriter::WriteSubpictureHeader() {
    if (!pack_.buffer) return;
    PES()[3] = kPrivateStream1;
    pack_.buffer[pack_.position++] = streamId_;
}

void DataPackWriter::WriteDIVXHeader() {
    if (!pack_.buffer) return;
    PES()[3] = kPrivateStream1;
    pack_.buffer[pack_.position++] = streamId_;
    // With the id this makes nine bytes, which BuildHeaders does not count for this kind; the
    // payload starts after them.
    std::memcpy(pack_.buffer + pack_.position, kDIVXText, sizeof(kDIVXText));
    pack_.position += sizeof(kDIVXText);
}

void DataPackWriter::WriteAudioHeader(uint8_t frames, uint32_t firstUnitOffset) {
    if (!pack_.buffer) return;
    PES()[3] = kPrivateStream1;
    uint8_t* p = pack_.buffer + pack_.position;
    p[0] = streamId_;
    p[1] = frames;
    // The pointer counts from its own last byte, at position + 3, so a unit right after this
    // 4-byte header gets 1: at position 28, offset 32 gives 32 - 31. An offset below position + 3
    // would wrap around to a large value.
    WriteU16BE(p + 2, static_cast<uint16_t>(firstUnitOffset - (pack_.position + 3)));
    pack_.position += 4;
}

void DataPackWriter::WriteLPCMHeader(uint8_t frames, uint32_t firstUnitOffset, int emphasis, int mute,
                                     uint8_t frameNumber, int bits, uint8_t channels, uint8_t dynamicRange,
                                     uint8_t samplingCode) {
    if (!pack_.buffer) return;
    // This writes the first four bytes and moves the position, so the three LPCM bytes follow at
    // the new position. A unit right after the whole 7-byte header therefore has pointer 4.
    WriteAudioHeader(frames, firstUnitOffset);
    uint8_t* p = pack_.buffer + pack_.position;
    p[0] = static_cast<uint8_t>((emphasis == 1 ? 0x80 : 0) | (mute == 1 ? 0x40 : 0) | (frameNumber & 0x1F));
    // Sizes other than 20 and 24 bits get code 0. With 20 bits, sampling code 1 and channels value
    // 1 the byte is 0x40 + 0x10 + 1 = 0x51.
    const uint8_t quantisation = bits == 20 ? 0x40 : bits == 24 ? 0x80 : 0x00;
    p[1] = static_cast<uint8_t>(quantisation | ((samplingCode << 4) & 0x30) | (channels & 7));
    p[2] = dynamicRange;
    pack_.position += 3;
}

// ---- Dumps ----------------------------------------------------------------------------------------

namespace {

// One dump line: the label padded to 22 characters, then the value text.
class PackDumpLines {
public:
    explicit PackDumpLines(std::ostream& out) : out_(out) {}

    void Title(const char* text) { out_ << text << '\n'; }
    void Heading(const char* label) { out_ << label << '\n'; }
    void Hex(const std::string& label, const uint8_t* p, uint32_t n) {
        Label(label);
        // Room for two digits, the point and the terminating zero.
        char digits[4];
        for (uint32_t i = 0; i < n; ++i) {
            std::snprintf(digits, sizeof(digits), "%02x.", p[i]);
            out_ << digits;
        }
        out_ << '\n';
    }
    void Number(const std::string& label, uint64_t value) {
        Label(label);
        out_ << value << '\n';
    }
    void Text(const std::string& label, const std::string& value) {
        Label(label);
        out_ << value << '\n';
    }

private:
    void Label(const std::string& label) {
        out_ << label;
        // A label of 22 characters or more is neither cut nor followed by a space.
        for (std::size_t i = label.size(); i < 22; ++i) out_ << ' ';
    }

    std::ostream& out_;
};

// The 33-bit value of a 5-byte time stamp, in 90 kHz units.
uint64_t DecodeTimeStamp(const uint8_t* p) {
    // The shifts skip the prefix and the marker bit that ends bytes 0, 2 and 4, leaving 3 + 8 + 7
    // + 8 + 7 = 33 bits. The bytes 21 00 05 BF 21 give 2 x 32768 + 191 x 128 + 16 = 90,000.
    return (uint64_t{(p[0] >> 1) & 7u} << 30) | (uint64_t{p[1]} << 22) |
           (uint64_t{(p[2] >> 1) & 0x7Fu} << 15) | (uint64_t{p[3]} << 7) | ((p[4] >> 1) & 0x7Fu);
}

void DumpPackHeader(PackDumpLines& lines, const uint8_t* pack) {
    lines.Hex("----pack_start_code", pack, 4);
    // Marker bits split the base into runs of 3, 15 and 15 bits; bit 2 of bytes 4, 6 and 8 is such
    // a marker and is left out. The full time in ticks is base x 300 + extension.
    const uint64_t base = (uint64_t{(pack[4] >> 3) & 7u} << 30) | (uint64_t{pack[4] & 3u} << 28) |
                          (uint64_t{pack[5]} << 20) | (uint64_t{(pack[6] >> 3) & 0x1Fu} << 15) |
                          (uint64_t{pack[6] & 3u} << 13) | (uint64_t{pack[7]} << 5) |
                          ((pack[8] >> 3) & 0x1Fu);
    const uint32_t extension = ((pack[8] & 3u) << 7) | ((pack[9] >> 1) & 0x7Fu);
    lines.Number("----scr", base);
    lines.Number("----scr extension", extension);
    lines.Hex("----mux&stuff", pack + 10, 4);
}

// A VOBU_SRI entry: the two top bits as digits, then the 30-bit offset with bit 29 as its sign.
std::string SearchText(uint32_t value) {
    // This test must come before the sign step, which would turn the all-ones value into "11 -1".
    if (value == 0xFFFFFFFFu) return "3f.ff.ff.ff";
    int32_t offset = static_cast<int32_t>(value & 0x3FFFFFFFu);
    // Subtracting 2^30 extends the sign: 0xBFFFFFFE has the offset bits 0x3FFFFFFE and prints as
    // "10 -2".
    if (offset & 0x20000000) offset -= 0x40000000;
    return std::string(value & 0x80000000u ? "1" : "0") + (value & 0x40000000u ? "1" : "0") + " " +
           std::to_string(offset);
}

// Pack header and PES header fields common to every data pack; returns the first byte after the PES
// header's optional fields that it printed.
const uint8_t* DumpPacketHeader(PackDumpLines& lines, const uint8_t* pack) {
    DumpPackHeader(lines, pack);
    const uint8_t* pes = pack + kPackHeaderBytes;
    lines.Heading("--Packet Header");
    lines.Hex("----packet_start_code", pes, 3);
    char id[8];
    std::snprintf(id, sizeof(id), "%02x", pes[3]);
    lines.Text("----streamID", id);
    lines.Number("----PESLen", ReadU16BE(pes + 4));
    lines.Hex("----PES", pes + 6, 3);
    const uint8_t* p = pes + kPESHeaderBytes;
    // The optional fields have a fixed order, PTS, DTS, extension, and p moves only past those
    // whose flags are set. A DTS is looked for only when both flag bits are set.
    if (pes[7] & 0x80) {
        lines.Number("----PTS", DecodeTimeStamp(p));
        p += 5;
    }
    if ((pes[7] & 0xC0) == 0xC0) {
        lines.Number("----DTS", DecodeTimeStamp(p));
        p += 5;
    }
    // The three bytes match the P-STD extension that BuildHeaders can add. Any stuffing after it
    // is left for the caller to find from the returned pointer.
    if (pes[7] & 0x01) {
        lines.Hex("----PES private", p, 3);
        p += 3;
    }
    return p;
}

} // namespace

// The offsets are written as numbers here and must stay in step with NavPackOffsets: 45 is
// kPCILBN, for example. The times print as stored, in 90 kHz units.
void DumpNavPack(std::ostream& out, const uint8_t* pack) {
    PackDumpLines lines(out);
    lines.Title("Nav Pack Header");
    DumpPackHeader(lines, pack);
    lines.Heading("--System Header");
    lines.Hex("----packet_start_code", pack + 14, 4);
    lines.Number("----Header Len", ReadU16BE(pack + 18));
    lines.Hex("----Rate Bd", pack + 20, 3);
    lines.Hex("----Aud/Vid Bd", pack + 23, 2);
    lines.Hex("----Pack Rest", pack + 25, 1);
    lines.Hex("----Vid P-STD", pack + 26, 3);
    lines.Hex("----Aud P-STD", pack + 29, 3);
    lines.Hex("----P1 P-STD", pack + 32, 3);
    lines.Hex("----P2 P-STD", pack + 35, 3);

    lines.Heading("--PCI");
    lines.Hex("----header", pack + 38, 6);
    lines.Hex("----substream", pack + 44, 1);
    lines.Heading("----PCIGI");
    lines.Number("------NVLBN", ReadU32BE(pack + 45));
    lines.Hex("------VOBU CAT", pack + 49, 2);
    lines.Hex("------resv", pack + 51, 2);
    lines.Hex("------UOP", pack + 53, 4);
    lines.Number("------VOBU S PTM", ReadU32BE(pack + 57));
    lines.Number("------VOBU E PTM", ReadU32BE(pack + 61));
    lines.Number("------VOBU SE PTM", ReadU32BE(pack + 65));
    lines.Hex("------Cell ET", pack + 69, 4);
    lines.Hex("------resv", pack + 73, 16);
    lines.Hex("------resv", pack + 89, 16);
    lines.Heading("----NSML");
    for (uint32_t i = 0; i < 9; ++i) lines.Hex("------" + std::to_string(i) + ": ", pack + 105 + 4 * i, 4);
    lines.Heading("----HLI");
    // The 22 bytes are split over two lines, so the button-select end time at 151 has its first
    // byte on this line and the other three on the next.
    lines.Hex("------HLGI", pack + 141, 11);
    lines.Hex("", pack + 152, 11);
    lines.Heading("------BTN CLR ");
    for (uint32_t i = 0; i < 3; ++i) lines.Hex("--------" + std::to_string(i + 1), pack + 163 + 8 * i, 8);
    lines.Heading("------BTN INFO ");
    // The 36 entries of 18 bytes end at 187 + 648 = 835, where the next table starts.
    for (uint32_t i = 0; i < 36; ++i) lines.Hex("--------" + std::to_string(i), pack + 187 + 18 * i, 18);
    lines.Heading("------RECI");
    for (uint32_t i = 0; i < 17; ++i) lines.Hex("--------" + std::to_string(i), pack + 835 + 10 * i, 10);
    lines.Hex("--------SP SEL", pack + 1005, 1);
    lines.Hex("------resv", pack + 1006, 9);
    lines.Hex("------resv", pack + 1015, 9);

    lines.Heading("--DSI");
    lines.Hex("----header", pack + 1024, 6);
    lines.Hex("----substream", pack + 1030, 1);
    lines.Heading("----DSIGI");
    lines.Number("----scr", ReadU32BE(pack + 1031));
    lines.Number("------NVLBN", ReadU32BE(pack + 1035));
    lines.Number("------VOBU EA", ReadU32BE(pack + 1039));
    lines.Number("------1stRef", ReadU32BE(pack + 1043));
    lines.Number("------2ndRef", ReadU32BE(pack + 1047));
    lines.Number("------3rdRef", ReadU32BE(pack + 1051));
    lines.Number("------VOB IDN", ReadU16BE(pack + 1055));
    lines.Hex("------resv", pack + 1057, 1);
    lines.Hex("------Cell IDN", pack + 1058, 1);
    lines.Hex("------Cell ET", pack + 1059, 4);
    lines.Heading("------SML PBI");
    lines.Hex("--------SML CAT", pack + 1063, 2);
    lines.Hex("--------ILVU EA", pack + 1065, 4);
    lines.Hex("--------NXT ILVU SA", pack + 1069, 4);
    lines.Hex("--------NXT ILVU SZ", pack + 1073, 2);
    lines.Number("--------VOB V S PTM", ReadU32BE(pack + 1075));
    lines.Number("--------VOB V E PTM", ReadU32BE(pack + 1079));
    for (uint32_t i = 0; i < 8; ++i)
        lines.Hex("--------VOB A STP " + std::to_string(i), pack + 1083 + 8 * i, 8);
    for (uint32_t i = 0; i < 8; ++i)
        lines.Hex("--------VOB A GAP " + std::to_string(i), pack + 1147 + 8 * i, 8);
    lines.Heading("----SML ");
    for (uint32_t i = 0; i < 9; ++i) lines.Hex("-------------" + std::to_string(i), pack + 1211 + 6 * i, 6);

    // The labels follow the order of the values given to SetSearch: entries 0-20 run from "Vid" to
    // "Nxt", and entries 21-41, from 1349 on, run from "Prev" to "Vid".
    static const char* const kForward[21] = {"Vid", "240", "120", "60", "20", "15", "14",
                                             "13",  "12",  "11",  "10", "9",  "8",  "7",
                                             "6",   "5",   "4",   "3",  "2",  "1",  "Nxt"};
    static const char* const kBackward[21] = {"Prev", "1",  "2",  "3",  "4",   "5",   "6",
                                              "7",    "8",  "9",  "10", "11",  "12",  "13",
                                              "14",   "15", "20", "60", "120", "240", "Vid"};
    for (uint32_t i = 0; i < 21; ++i)
        lines.Text(std::string("------FWDI ") + kForward[i], SearchText(ReadU32BE(pack + 1265 + 4 * i)));
    for (uint32_t i = 0; i < 21; ++i)
        lines.Text(std::string("------BWDI ") + kBackward[i], SearchText(ReadU32BE(pack + 1349 + 4 * i)));

    lines.Heading("------ASYNC");
    for (uint32_t i = 0; i < 8; ++i) {
        // The top bit is shown as a separate digit before the 15-bit value, so 0x8005 prints as "1
        // 5".
        const uint16_t v = ReadU16BE(pack + 1433 + 2 * i);
        lines.Text("--------" + std::to_string(i),
                   std::string(v & 0x8000 ? "1 " : "0 ") + std::to_string(v & 0x7FFF));
    }
    lines.Heading("------SPSYNC");
    for (uint32_t i = 0; i < 32; ++i) {
        const uint32_t v = ReadU32BE(pack + 1449 + 4 * i);
        // The all-ones value prints as a fixed text without the leading flag digit.
        lines.Text("--------" + std::to_string(i),
                   v == 0xFFFFFFFFu
                       ? std::string("0x7FFFFFFF")
                       : std::string(v & 0x80000000u ? "1 " : "0 ") + std::to_string(v & 0x7FFFFFFFu));
    }
    lines.Heading("------remainder is reserved");
}

void DumpVideoPack(std::ostream& out, const uint8_t* pack) {
    PackDumpLines lines(out);
    lines.Title("Video Pack Header");
    DumpPacketHeader(lines, pack);
}

void DumpAudioPack(std::ostream& out, const uint8_t* pack) {
    PackDumpLines lines(out);
    lines.Title("Audio Pack Header");
    const uint8_t* p = DumpPacketHeader(lines, pack);
    const uint8_t* pes = pack + kPackHeaderBytes;
    // The header data length in byte 8 covers time stamps, extension and stuffing, so this finds
    // the payload whichever of them are present.
    const uint8_t* dataStart = pes + kPESHeaderBytes + pes[8];
    // The bytes between the last printed field and the data start are the 1-7 stuffing bytes that
    // BuildHeaders may add.
    if (p < dataStart) lines.Hex("----Stuffing", p, static_cast<uint32_t>(dataStart - p));
    // MPEG audio has its own PES stream id and no substream header, so nothing more is printed for
    // it. DTS ids, 0x88-0x8F, take the same 4-byte branch as AC3.
    if (pes[3] == kPrivateStream1) {
        if (dataStart[0] < 0x90)
            lines.Hex("----AC3Private", dataStart, 4);
        else if (dataStart[0] >= 0xA0 && dataStart[0] <= 0xAF)
            lines.Hex("----PCMPrivate", dataStart, 7);
    }
}

void DumpSubpicturePack(std::ostream& out, const uint8_t* pack) {
    PackDumpLines lines(out);
    lines.Title("SubPicture Pack Header");
    DumpPacketHeader(lines, pack);
    const uint8_t* pes = pack + kPackHeaderBytes;
    lines.Hex("----SP substream id", pes + kPESHeaderBytes + pes[8], 1);
}

void DumpDIVXPack(std::ostream& out, const uint8_t* pack) {
    PackDumpLines lines(out);
    lines.Title("DIVX Pack Header");
    DumpPacketHeader(lines, pack);
    const uint8_t* pes = pack + kPackHeaderBytes;
    // WriteDIVXHeader puts the id here and the eight text bytes after it; the lines below show
    // them as two groups of four, "DIVX" and "1.0#".
    const uint8_t* sub = pes + kPESHeaderBytes + pes[8];
    lines.Hex("----DIVX substream id", sub, 1);
    lines.Hex("----DIVX", sub + 1, 4);
    lines.Hex("----Version", sub + 5, 4);
}
