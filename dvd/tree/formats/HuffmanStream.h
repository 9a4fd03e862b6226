// The Huffman coder stream of the binary tree format: a static code of 256 byte symbols whose
// coded 32-bit words are offset by a fixed keystream, with the code table stored uncoded.
#pragma once

#include <cstdint>
#include <memory>

#include "dvd/platform/base/streams/CountedPtr.h"
#include "dvd/platform/base/streams/rt_stream.h"

// One code: the bits stand left-aligned in the word (the first bit of the code is bit 31),
// length is the number of bits, 1 to 32.
struct HuffmanCode {
    uint32_t code;
    uint32_t length;
};

// The code table every writer uses (256 entries, indexed by byte value): a complete prefix code
// with lengths 1 to 13.
const HuffmanCode* BuiltInHuffmanTable() noexcept;

// First keystream state of writer and reader, and one keystream step: shift right by one and
// feed bit 0 XOR bit 10 XOR bit 30 XOR bit 31 of the old state into bit 31 (a maximal-length
// 32-bit shift register). Word i of a coded body is offset by the state after i steps. This is
// part of the file format, not a secret: it hides nothing from anyone who has this code.
inline constexpr uint32_t kHuffmanKeystreamSeed = 0x2F6B9C31u;
constexpr uint32_t HuffmanKeystreamStep(uint32_t state) noexcept {
    const uint32_t bit = (state ^ (state >> 10) ^ (state >> 30) ^ (state >> 31)) & 1u;
    return (state >> 1) | (bit << 31);
}

// A byte stream that codes what is written to it and passes whole words to the next stream,
// and decodes what it reads from the next stream. Made for one file and used in one direction.
//
// Writing: each byte's code is appended to a 32-bit accumulator, most significant bit first; a
// full accumulator becomes one word of a 256-word buffer, and a full buffer is sent to the next
// stream in one write, each word offset by the keystream and stored most significant byte
// first. A failing or short write raises KV_X ('TMer', the stream's code, or -1 for a short
// write). Flush sends the partial word (padded with zero bits) and the buffer; destruction does
// not flush, and Flush does not flush the next stream.
//
// Reading: on the first Read the table is turned into a decoder (std::runtime_error
// "Code has an error state." when it is not a complete, unambiguous prefix code); words are read
// from the next stream 1,024 bytes at a time. When the body ends while bytes are still wanted,
// KV_X ('TMer', the next stream's error, or -16072) is raised. The zero bits padding the last
// word decode into extra bytes after the data.
//
// Positions, skips and positioned transfers are not supported (-1); GetError answers 0.
class huffman_rt_stream : public rt_stream {
public:
    // Shares the next stream, holding one reference until destruction.
    explicit huffman_rt_stream(CountedPtr<rt_stream> next);
    // Works over next (not owned).
    explicit huffman_rt_stream(rt_stream* next);
    ~huffman_rt_stream() override;

    int32_t GetError() override;
    int32_t Read(void* buf, uint32_t n, uint32_t* got) override;
    int32_t Write(const void* buf, uint32_t n, uint32_t* written) override;
    int32_t Flush() override;

    // Every byte b gets the 8-bit code b. This is also the table of a new coder.
    void SetIdentityCode() noexcept;
    // Copies entries[0 ..] into the table from index first on, up to entry 255 (first is clamped
    // to 0..256). Lengths above 32 are taken as 32; code bits beyond the length are dropped.
    void LoadCodeTable(const HuffmanCode* entries, int32_t first) noexcept;
    // Writes the table to the next stream, uncoded: for each byte value in order one byte L (the
    // length), then ceil(L/8) bytes holding the code as an L-bit number, most significant byte
    // first. Answers 0 or the next stream's error (-1 for a short write).
    [[nodiscard]] int32_t WriteCodeTable();
    // Reads the table in the same form. Answers -16072 when the stream ends early, the next
    // stream's error when a read fails, and -1 for a length outside 1 to 32; the table changes
    // only when all 256 entries were read.
    [[nodiscard]] int32_t ReadCodeTable();

    // All bits written so far (kept, never stored).
    uint64_t GetBitCount() const noexcept { return bitCount_; }

private:
    struct Decoder;

    void PutWord(uint32_t word);
    void SendWords();
    void LoadWords();
    [[nodiscard]] int32_t ReadExact(uint8_t* buf, uint32_t n);

    rt_stream* next_;
    CountedPtr<rt_stream> holder_;
    HuffmanCode table_[256];

    // Bit writer.
    uint32_t accumulator_ = 0;
    uint32_t accumulatorBits_ = 0;
    uint32_t outWords_[256];
    uint32_t outCount_ = 0;
    uint32_t writeKey_ = kHuffmanKeystreamSeed;
    uint64_t bitCount_ = 0;

    // Bit reader.
    uint32_t inWords_[256];
    uint32_t inIndex_ = 0;
    uint32_t inCount_ = 0;
    uint8_t carry_[3]; // bytes of a word cut by a short read, kept for the next read
    uint32_t carryCount_ = 0;
    int32_t lastReadResult_ = 0;
    uint32_t readKey_ = kHuffmanKeystreamSeed;

    // Decoder, built on the first Read, and decoded bytes not yet handed out (a word yields at
    // most 32).
    std::unique_ptr<Decoder> decoder_;
    uint32_t node_ = 0;
    uint8_t pending_[32];
    uint32_t pendingIndex_ = 0;
    uint32_t pendingCount_ = 0;
};
