// Byte-level pieces of a program-stream pack: templates, clock and time-stamp encoding, PES header fields.
#include "dvd/planning/PackHeaders.h"

#include <cstring>

namespace {

// Bytes 4 to 9 are zero placeholders without marker bits; WriteSCR must fill them before the
// header is complete.
constexpr uint8_t kPackHeaderTemplate[kPackHeaderBytes] = {0x00, 0x00, 0x01, 0xBA, 0,    0,    0,
                                                           0,    0,    0,    0x01, 0x89, 0xC3, 0xF8};
constexpr uint8_t kSystemHeaderTemplate[kSystemHeaderBytes] = {
    0x00, 0x00, 0x01, 0xBB, 0x00, 0x12, 0x80, 0xC4, 0xE1, 0x00, 0xE1, 0x7F,
    0xB9, 0xE0, 0xE8, 0xB8, 0xC0, 0x20, 0xBD, 0xE0, 0x3A, 0xBF, 0xE0, 0x02};
// The stream id (byte 3), packet length (bytes 4 and 5), flags (byte 7) and header data length
// (byte 8) start at 0 and are filled in afterwards.
constexpr uint8_t kPESHeaderTemplate[kPESHeaderBytes] = {0x00, 0x00, 0x01, 0x00, 0x00,
                                                         0x00, 0x81, 0x00, 0x00};

// 90 kHz units of t ticks kept to 32 bits, and the 27 MHz remainder; negative times count as 0.
uint32_t ClockBase(int64_t t) {
    // Times are 27 MHz ticks, and 300 of them make one 90 kHz unit: t = 301 gives base 1 and
    // extension 1.
    return t <= 0 ? 0u : static_cast<uint32_t>(static_cast<uint64_t>(t) / 300u);
}
uint32_t ClockExtension(int64_t t) {
    return t <= 0 ? 0u : static_cast<uint32_t>(static_cast<uint64_t>(t) % 300u);
}

// Appends three P-STD bytes after the header data and sets the extension flag.
void AddBufferExtension(uint8_t* p, uint8_t b0, uint8_t b1, uint8_t b2) {
    // The write position comes from the current header data length, so the bytes land behind a
    // time stamp that is already there. Add time stamps first: they go to a fixed offset and would
    // overwrite this extension.
    uint8_t* at = p + kPESHeaderBytes + GetPESHeaderDataLength(p);
    at[0] = b0;
    at[1] = b1;
    at[2] = b2;
    IncreasePESHeaderDataLength(p, 3);
    p[7] |= 0x01;
}

} // namespace

uint8_t* WriteByte(uint8_t* p, uint8_t v) {
    *p = v;
    return p + 1;
}

uint8_t* WriteU16BE(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
    return p + 2;
}

uint8_t* WriteU32BE(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
    return p + 4;
}

uint16_t ReadU16BE(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t ReadU32BE(const uint8_t* p) {
    // The bytes are widened to unsigned before the shift, so a first byte of 0x80 or more does not
    // reach the sign bit of an int.
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void SetBit8(uint8_t* p, int n) {
    if (n >= 0 && n < 8) *p = static_cast<uint8_t>(*p | (1u << n));
}

void ClearBit8(uint8_t* p, int n) {
    if (n >= 0 && n < 8) *p = static_cast<uint8_t>(*p & ~(1u << n));
}

void SetBit16(uint8_t* p, int n) {
    // Bit 0 is the lowest bit of the big-endian value and so lies in the last byte: n = 0 changes
    // p[1], n = 15 the top bit of p[0]. Numbers out of range do nothing.
    if (n >= 0 && n < 16) SetBit8(p + 1 - n / 8, n % 8);
}

void ClearBit16(uint8_t* p, int n) {
    if (n >= 0 && n < 16) ClearBit8(p + 1 - n / 8, n % 8);
}

void SetBit32(uint8_t* p, int n) {
    // Same numbering over four bytes: n = 10 gives p[2], bit 2.
    if (n >= 0 && n < 32) SetBit8(p + 3 - n / 8, n % 8);
}

void ClearBit32(uint8_t* p, int n) {
    if (n >= 0 && n < 32) ClearBit8(p + 3 - n / 8, n % 8);
}

void WritePackHeader(uint8_t* p) {
    std::memcpy(p, kPackHeaderTemplate, sizeof(kPackHeaderTemplate));
}

// Fills a whole pack, so the buffer needs kPackHeaderBytes + 6 + kFullPESPacketLength bytes. The
// length field does not count the six bytes up to and including itself.
void WritePaddingPack(uint8_t* pack, int64_t t) {
    WritePackHeader(pack);
    WriteSCR(pack, t);
    uint8_t* packet = pack + kPackHeaderBytes;
    packet[0] = 0x00;
    packet[1] = 0x00;
    packet[2] = 0x01;
    packet[3] = 0xBE;
    WriteU16BE(packet + 4, kFullPESPacketLength);
    std::memset(packet + 6, 0xFF, kFullPESPacketLength);
}

void WriteSystemHeader(uint8_t* p) {
    std::memcpy(p, kSystemHeaderTemplate, sizeof(kSystemHeaderTemplate));
}

// Zeroes the entire packet first, so its payload can be filled in piecemeal. Byte 6 tells the two
// navigation packets apart, 0 here and 1 for DSI, as both use stream id 0xBF.
void WritePCIPacketHeader(uint8_t* p) {
    std::memset(p, 0, kPCIPacketBytes);
    p[2] = 0x01;
    p[3] = 0xBF;
    WriteU16BE(p + 4, kPCIPacketBytes - 6);
    p[6] = 0x00;
}

void WriteDSIPacketHeader(uint8_t* p) {
    std::memset(p, 0, kDSIPacketBytes);
    p[2] = 0x01;
    p[3] = 0xBF;
    WriteU16BE(p + 4, kDSIPacketBytes - 6);
    p[6] = 0x01;
}

void WritePESHeader(uint8_t* p) {
    std::memcpy(p, kPESHeaderTemplate, sizeof(kPESHeaderTemplate));
}

// Leaves the cursor just behind the pack header; the clock field is still zero until WriteSCR is
// called on the same buffer.
void StartNavPack(PackWriteCursor& writer, uint8_t* buffer) {
    writer.buffer = buffer;
    writer.position = 0;
    WritePackHeader(buffer);
    writer.position = kPackHeaderBytes;
}

void WriteSCR(uint8_t* pack, int64_t t) {
    const uint32_t b = ClockBase(t);
    const uint32_t e = ClockExtension(t);
    // The base is split into 2 + 2, 8, 5 + 2, 8 and 5 bits around fixed marker bits, followed by
    // the 9-bit extension. For t = 301 bytes 4 to 9 become 44 00 04 00 0C 03.
    pack[4] = static_cast<uint8_t>(0x44 | ((b >> 30) & 3) << 3 | ((b >> 28) & 3));
    pack[5] = static_cast<uint8_t>(b >> 20);
    pack[6] = static_cast<uint8_t>(((b >> 15) & 0x1F) << 3 | 0x04 | ((b >> 13) & 3));
    pack[7] = static_cast<uint8_t>(b >> 5);
    pack[8] = static_cast<uint8_t>((b & 0x1F) << 3 | 0x04 | ((e >> 7) & 3));
    pack[9] = static_cast<uint8_t>((e & 0x7F) << 1 | 1);
}

void WriteTimeStamp(uint8_t* p, int64_t t, uint8_t prefix) {
    const uint32_t c = ClockBase(t);
    // The prefix fills the upper four bits, and a marker bit ends bytes 0, 2 and 4. One second (t
    // = 27000000, c = 90000) with prefix 0x20 gives 21 00 05 BF 21.
    p[0] = static_cast<uint8_t>(prefix | ((c >> 30) & 3) << 1 | 1);
    p[1] = static_cast<uint8_t>(c >> 22);
    p[2] = static_cast<uint8_t>(((c >> 15) & 0x7F) << 1 | 1);
    p[3] = static_cast<uint8_t>(c >> 7);
    p[4] = static_cast<uint8_t>((c & 0x7F) << 1 | 1);
}

void SetPESPacketLength(uint8_t* p, uint16_t length) {
    WriteU16BE(p + 4, length);
}

uint16_t GetPESPacketLength(const uint8_t* p) {
    return ReadU16BE(p + 4);
}

void SetFullPESPacketLength(uint8_t* p) {
    SetPESPacketLength(p, kFullPESPacketLength);
}

void DecreasePESPacketLength(uint8_t* p, uint16_t n) {
    // The length must be at least n, as the result is cut to 16 bits.
    SetPESPacketLength(p, static_cast<uint16_t>(GetPESPacketLength(p) - n));
}

uint8_t GetPESHeaderDataLength(const uint8_t* p) {
    return p[8];
}

void SetPESHeaderDataLength(uint8_t* p, uint8_t length) {
    p[8] = length;
}

void IncreasePESHeaderDataLength(uint8_t* p, uint8_t n) {
    p[8] = static_cast<uint8_t>(p[8] + n);
}

void SetScrambling(uint8_t* p, uint8_t v) {
    // Replaces only bits 4 and 5 and keeps the rest: 0x81 with v = 3 becomes 0xB1.
    p[6] = static_cast<uint8_t>((p[6] & ~0x30) | ((v & 3) << 4));
}

void AddVideoBufferExtension(uint8_t* p) {
    AddBufferExtension(p, 0x1E, 0x60, 0xE8);
}

void AddPrivate1BufferExtension(uint8_t* p) {
    AddBufferExtension(p, 0x1E, 0x60, 0x3A);
}

void AddAudioBufferExtension(uint8_t* p) {
    AddBufferExtension(p, 0x1E, 0x40, 0x20);
}

void AddPTS(uint8_t* p, int64_t pts) {
    // Sets the two time-stamp flag bits to "PTS only", clearing a DTS flag set earlier. The stamp
    // goes directly behind the fixed header, so this call belongs before any buffer extension. The
    // packet length field is not touched.
    p[7] = static_cast<uint8_t>((p[7] & 0x3F) | 0x80);
    WriteTimeStamp(p + kPESHeaderBytes, pts, 0x20);
    IncreasePESHeaderDataLength(p, 5);
}

void AddPTSDTS(uint8_t* p, int64_t pts, int64_t dts) {
    p[7] |= 0xC0;
    // Prefixes 0x30 and 0x10 mark the PTS and DTS of a pair, unlike the 0x20 of a lone PTS.
    // Together they take ten bytes of header data.
    WriteTimeStamp(p + kPESHeaderBytes, pts, 0x30);
    WriteTimeStamp(p + kPESHeaderBytes + 5, dts, 0x10);
    IncreasePESHeaderDataLength(p, 10);
}
