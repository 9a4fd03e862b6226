// Byte-level pieces of a 2048-byte program-stream pack: header templates, SCR and time-stamp encoding,
// PES header accessors, P-STD buffer extensions and big-endian stores.
#pragma once

#include <cstdint>

// Every function writes into a caller's buffer that must hold the bytes it names; nothing is checked.
// Times are 27 MHz ticks; time stamps and the SCR base are stored in 90 kHz units (ticks / 300).

inline constexpr uint32_t kPackBytes = 2048;
inline constexpr uint32_t kPackHeaderBytes = 14;
inline constexpr uint32_t kSystemHeaderBytes = 24;
inline constexpr uint32_t kPCIPacketBytes = 986;
inline constexpr uint32_t kDSIPacketBytes = 1024;
inline constexpr uint32_t kPESHeaderBytes = 9;
// The PES packet length of a pack's only packet: the rest of the pack after the pack header and
// the 6-byte packet prefix.
inline constexpr uint16_t kFullPESPacketLength = 2028;

// Big-endian stores; each returns the byte after the field.
uint8_t* WriteByte(uint8_t* p, uint8_t v);
uint8_t* WriteU16BE(uint8_t* p, uint16_t v);
uint8_t* WriteU32BE(uint8_t* p, uint32_t v);
uint16_t ReadU16BE(const uint8_t* p);
uint32_t ReadU32BE(const uint8_t* p);

// Bit n (0 = least significant) of one byte, of a big-endian 16-bit field (bits 0-7 in the second
// byte) or of a big-endian 32-bit field. n outside the field changes nothing.
void SetBit8(uint8_t* p, int n);
void ClearBit8(uint8_t* p, int n);
void SetBit16(uint8_t* p, int n);
void ClearBit16(uint8_t* p, int n);
void SetBit32(uint8_t* p, int n);
void ClearBit32(uint8_t* p, int n);

// Templates: the 14-byte pack header (mux rate 25,200, no stuffing), the 24-byte system header, the
// 986-byte PCI and 1024-byte DSI packets (zeroed after their 7-byte heads) and the 9-byte PES header
// (stream id 0, packet length 0, no optional fields).
void WritePackHeader(uint8_t* p);
void WriteSystemHeader(uint8_t* p);
void WritePCIPacketHeader(uint8_t* p);
void WriteDSIPacketHeader(uint8_t* p);
void WritePESHeader(uint8_t* p);
// A whole 2048-byte pack that carries nothing: the pack header with the SCR of t ticks, then one padding
// packet (00 00 01 BE, length 2028) of 0xFF bytes.
void WritePaddingPack(uint8_t* pack, int64_t t);

// A writer's view of its pack: the buffer and the bytes written so far.
struct PackWriteCursor {
    uint8_t* buffer = nullptr;
    uint32_t position = 0;
};

// The cursor takes the buffer, the pack header template is written and the position becomes 14.
void StartNavPack(PackWriteCursor& writer, uint8_t* buffer);

// The SCR of t ticks (base t / 300 kept to 32 bits, extension the remainder) into bytes 4-9 of the
// pack; bit 32 of the base is written 0. A negative t is taken as 0.
void WriteSCR(uint8_t* pack, int64_t t);
// A 5-byte PTS or DTS of t ticks with its 4-bit prefix (0x20 PTS alone, 0x30 PTS before a DTS, 0x10
// DTS); bit 32 is written 0. A negative t is taken as 0.
void WriteTimeStamp(uint8_t* p, int64_t t, uint8_t prefix);

// PES header accessors (p = the header's first byte).
void SetPESPacketLength(uint8_t* p, uint16_t length);
uint16_t GetPESPacketLength(const uint8_t* p);
void SetFullPESPacketLength(uint8_t* p); // 2028
void DecreasePESPacketLength(uint8_t* p, uint16_t n);
uint8_t GetPESHeaderDataLength(const uint8_t* p);
void SetPESHeaderDataLength(uint8_t* p, uint8_t length);
void IncreasePESHeaderDataLength(uint8_t* p, uint8_t n);
// The 2-bit PES scrambling control (bits 5-4 of byte 6).
void SetScrambling(uint8_t* p, uint8_t v);

// Append a P-STD buffer extension (3 bytes) at the end of the header data and set the PES extension
// flag: video 232 x 1024 bytes, private stream 1 58 x 1024 bytes, audio 32 x 128 bytes.
void AddVideoBufferExtension(uint8_t* p);
void AddPrivate1BufferExtension(uint8_t* p);
void AddAudioBufferExtension(uint8_t* p);
// Write a PTS (5 bytes), or a PTS and a DTS (10 bytes), at the start of the header data (before any
// extension) and set the PTS/DTS flags.
void AddPTS(uint8_t* p, int64_t pts);
void AddPTSDTS(uint8_t* p, int64_t pts, int64_t dts);
