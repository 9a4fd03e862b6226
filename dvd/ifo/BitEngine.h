// Bit-exact access to unsigned fields of byte buffers, the field binder, table-size and stream helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>

// ---- Bit engine -------------------------------------------------------------------------------------
// A field is an unsigned bit string of `width` bits that starts `bitOffset` bits after the most significant
// bit of buffer[0] (the offset may be any value: the engine starts at buffer + bitOffset / 8). Big-endian
// fields have their most significant bit first; values are never sign-extended.
//
// Only the bytes the field touches are read or written; bits of those bytes outside the field keep their
// values, and a value wider than the field keeps only its low `width` bits. Width 0 reads 0 and writes
// nothing. The little-endian form (bigEndian false) applies to fields of 9 bits or more: a byte-aligned
// field of 16, 24 or 32 bits is then read and written as a plain little-endian number; narrower fields are
// always big-endian.
//
// Errors (std::range_error): a null buffer, with the texts "BitEngineGet32:  Buffer not set" (two blanks),
// "BitEngineSet32:  Buffer not set", "BitEngineGet64:  Buffer not set", "BitEngineSet64:  Buffer not set";
// a field that would reach past the engine's window (offset within the first byte + width above 32, or
// above 64 for the 64-bit pair), with "<function>:  Field exceeds the word". Nothing is written then.
uint32_t BitEngineGet32(const uint8_t* buffer, uint32_t bitOffset, uint32_t width, bool bigEndian);
void BitEngineSet32(uint8_t* buffer, uint32_t bitOffset, uint32_t width, uint32_t value, bool bigEndian);
uint64_t BitEngineGet64(const uint8_t* buffer, uint32_t bitOffset, uint32_t width, bool bigEndian);
// The 64-bit value comes as its low and high 32-bit halves.
void BitEngineSet64(uint8_t* buffer, uint32_t bitOffset, uint32_t width, uint32_t low, uint32_t high,
                    bool bigEndian);

// `value` as two BCD digits, tens in the high nibble (59 is 0x59): the form of every disc time and track
// number the engine writes. A value above 99 has none; it raises KV_X 'DVer' -1 naming `what` and the
// value, so that no wrapped or non-decimal digits reach a disc.
uint8_t ToTwoDigitBCD(uint32_t value, const char* what);

// ---- Field binder -----------------------------------------------------------------------------------
// One field of a record: where it starts (byte and bit within it) and how wide it is. It views bytes it
// does not own; copying a field copies the view. Every accessor is big-endian. An unbound field (null
// byte pointer) throws the engine's "Buffer not set" range error on every access.
class BSPAtom {
public:
    // Binds the field at the cursor, then advances the cursor by width bits (the bit cursor stays 0..7).
    void Attach(uint8_t*& byteCursor, uint32_t& bitCursor, int width);

    uint32_t Get() const { return BitEngineGet32(ptr_, bitOffset_, static_cast<uint32_t>(width_), true); }
    void Set(uint32_t value) { BitEngineSet32(ptr_, bitOffset_, static_cast<uint32_t>(width_), value, true); }
    uint64_t Get64() const;
    void Set64(uint64_t value);

    // Two BCD digits, tens in the high nibble: raw 0x59 reads 59; 7 is stored as 0x07. A value of 100 or
    // more keeps only the bits that fit the field (a copy of a record read from a disc keeps its bytes'
    // digits so); a writer of new values stores ToTwoDigitBCD's checked byte instead.
    uint32_t GetBCD() const;
    void SetBCD(uint32_t value);
    // Six-bit BCD: a 2-bit tens digit above a 4-bit units digit (29 is stored as 0x29).
    uint32_t GetBCD6() const;
    void SetBCD6(uint32_t value);

    const uint8_t* Pointer() const noexcept { return ptr_; }
    uint32_t BitOffset() const noexcept { return bitOffset_; }
    int Width() const noexcept { return width_; }

private:
    uint8_t* ptr_ = nullptr;
    uint32_t bitOffset_ = 0;
    int16_t width_ = 0;
};

// Advances a cursor by n bits without binding anything (reserved bits).
void BSPSkip(uint8_t*& byteCursor, uint32_t& bitCursor, int n);

// ---- Table sizes ------------------------------------------------------------------------------------
// An end address is the offset of a table's last byte from its first byte (size - 1). An end address of 0,
// or one that lies inside the table's header (a damaged table), gives 0 entries or 0 text bytes.
uint32_t TableCountFromEnd12(uint32_t end); // 8-byte header, 12-byte entries
uint32_t TableEndFromCount12(uint32_t count);
uint32_t TableCountFromEnd4(uint32_t end); // 4-byte header, 4-byte entries
uint32_t TableEndFromCount4(uint32_t count);
// Text bytes of a text language unit with a 208-byte fixed part and `pointers` 4-byte text pointers.
uint32_t TextSizeFromEnd(uint32_t end, uint32_t pointers);
uint32_t TextEndFromSize(uint32_t textBytes, uint32_t pointers);

// ---- Streams ----------------------------------------------------------------------------------------
// Writes n bytes unchanged. The stream's state reports failures.
void BSPWriteBytes(std::ostream& stream, const uint8_t* bytes, std::size_t n);
// Writes zero bytes until the put position is a multiple of n (nothing when it already is, when n is 0
// or when the stream has no position).
void BSPPadStream(std::ostream& stream, uint32_t n);
