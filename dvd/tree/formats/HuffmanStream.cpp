// The Huffman coder stream: built-in code table, bit writer with keystream, table-driven decoder.
#include "dvd/tree/formats/HuffmanStream.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "base/ByteOrder.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// One row per byte value: the left-aligned code and its length; the comment gives the byte and
// the code bits. Lengths: one code of 1 bit, one of 4, one of 5, five of 6, 16 of 7, 7 of 8,
// 38 of 9, 47 of 10, 89 of 11, 49 of 12 and two of 13; they fill the Kraft sum exactly.
constexpr HuffmanCode kBuiltInTable[256] = {
    {0x00000000, 1},  // 0x00 0
    {0xA0000000, 4},  // 0x01 1010
    {0x80000000, 6},  // 0x02 100000
    {0x94000000, 7},  // 0x03 1001010
    {0x96000000, 7},  // 0x04 1001011
    {0x98000000, 7},  // 0x05 1001100
    {0x9A000000, 7},  // 0x06 1001101
    {0xC4000000, 8},  // 0x07 11000100
    {0x9C000000, 7},  // 0x08 1001110
    {0xC5000000, 8},  // 0x09 11000101
    {0xC6000000, 8},  // 0x0A 11000110
    {0xC7000000, 8},  // 0x0B 11000111
    {0x9E000000, 7},  // 0x0C 1001111
    {0xC8000000, 8},  // 0x0D 11001000
    {0xC9000000, 8},  // 0x0E 11001001
    {0xCA000000, 8},  // 0x0F 11001010
    {0xB0000000, 7},  // 0x10 1011000
    {0xCB000000, 9},  // 0x11 110010110
    {0xCB800000, 9},  // 0x12 110010111
    {0xCC000000, 9},  // 0x13 110011000
    {0xCC800000, 9},  // 0x14 110011001
    {0xCD000000, 9},  // 0x15 110011010
    {0x84000000, 6},  // 0x16 100001
    {0x88000000, 6},  // 0x17 100010
    {0x8C000000, 6},  // 0x18 100011
    {0xCD800000, 9},  // 0x19 110011011
    {0xCE000000, 9},  // 0x1A 110011100
    {0xCE800000, 9},  // 0x1B 110011101
    {0xCF000000, 9},  // 0x1C 110011110
    {0xCF800000, 9},  // 0x1D 110011111
    {0xD8000000, 9},  // 0x1E 110110000
    {0xD8800000, 9},  // 0x1F 110110001
    {0xB2000000, 7},  // 0x20 1011001
    {0xE6000000, 10}, // 0x21 1110011000
    {0xE6400000, 10}, // 0x22 1110011001
    {0xE6800000, 10}, // 0x23 1110011010
    {0xE6C00000, 10}, // 0x24 1110011011
    {0xE7000000, 10}, // 0x25 1110011100
    {0xE7400000, 10}, // 0x26 1110011101
    {0xE7800000, 10}, // 0x27 1110011110
    {0xE7C00000, 10}, // 0x28 1110011111
    {0xE8000000, 10}, // 0x29 1110100000
    {0xE8400000, 10}, // 0x2A 1110100001
    {0xE8800000, 10}, // 0x2B 1110100010
    {0xE8C00000, 10}, // 0x2C 1110100011
    {0xE9000000, 10}, // 0x2D 1110100100
    {0xEAA00000, 11}, // 0x2E 11101010101
    {0xF2000000, 11}, // 0x2F 11110010000
    {0xD0000000, 5},  // 0x30 11010
    {0xE9400000, 10}, // 0x31 1110100101
    {0xE9800000, 10}, // 0x32 1110100110
    {0xE9C00000, 10}, // 0x33 1110100111
    {0xEA000000, 10}, // 0x34 1110101000
    {0xEA400000, 10}, // 0x35 1110101001
    {0xEAC00000, 10}, // 0x36 1110101011
    {0xEB000000, 10}, // 0x37 1110101100
    {0xEB400000, 10}, // 0x38 1110101101
    {0xEB800000, 10}, // 0x39 1110101110
    {0xF2200000, 11}, // 0x3A 11110010001
    {0xF2400000, 11}, // 0x3B 11110010010
    {0xF2600000, 11}, // 0x3C 11110010011
    {0xF2800000, 11}, // 0x3D 11110010100
    {0xF2A00000, 11}, // 0x3E 11110010101
    {0xF2C00000, 11}, // 0x3F 11110010110
    {0xD9000000, 9},  // 0x40 110110010
    {0xEBC00000, 10}, // 0x41 1110101111
    {0xEC000000, 10}, // 0x42 1110110000
    {0xEC400000, 10}, // 0x43 1110110001
    {0xEC800000, 10}, // 0x44 1110110010
    {0xECC00000, 10}, // 0x45 1110110011
    {0xED000000, 10}, // 0x46 1110110100
    {0xED400000, 10}, // 0x47 1110110101
    {0xED800000, 10}, // 0x48 1110110110
    {0xEDC00000, 10}, // 0x49 1110110111
    {0xEE000000, 10}, // 0x4A 1110111000
    {0xEE400000, 10}, // 0x4B 1110111001
    {0xEE800000, 10}, // 0x4C 1110111010
    {0xEEC00000, 10}, // 0x4D 1110111011
    {0xEF000000, 10}, // 0x4E 1110111100
    {0xEF400000, 10}, // 0x4F 1110111101
    {0xD9800000, 9},  // 0x50 110110011
    {0xEF800000, 10}, // 0x51 1110111110
    {0xEFC00000, 10}, // 0x52 1110111111
    {0xF0000000, 10}, // 0x53 1111000000
    {0xF0400000, 10}, // 0x54 1111000001
    {0xF0800000, 10}, // 0x55 1111000010
    {0xF0C00000, 10}, // 0x56 1111000011
    {0xF1000000, 10}, // 0x57 1111000100
    {0xF1400000, 10}, // 0x58 1111000101
    {0xF1800000, 10}, // 0x59 1111000110
    {0xF1C00000, 10}, // 0x5A 1111000111
    {0xF2E00000, 11}, // 0x5B 11110010111
    {0xF3000000, 11}, // 0x5C 11110011000
    {0xF3200000, 11}, // 0x5D 11110011001
    {0xF3400000, 11}, // 0x5E 11110011010
    {0xF3600000, 11}, // 0x5F 11110011011
    {0xB4000000, 7},  // 0x60 1011010
    {0xB6000000, 7},  // 0x61 1011011
    {0xDA000000, 9},  // 0x62 110110100
    {0xDA800000, 9},  // 0x63 110110101
    {0xDB000000, 9},  // 0x64 110110110
    {0xB8000000, 7},  // 0x65 1011100
    {0xDB800000, 9},  // 0x66 110110111
    {0xDC000000, 9},  // 0x67 110111000
    {0xDC800000, 9},  // 0x68 110111001
    {0xDD000000, 9},  // 0x69 110111010
    {0xDD800000, 9},  // 0x6A 110111011
    {0xDE000000, 9},  // 0x6B 110111100
    {0xDE800000, 9},  // 0x6C 110111101
    {0xDF000000, 9},  // 0x6D 110111110
    {0xDF800000, 9},  // 0x6E 110111111
    {0xE0000000, 9},  // 0x6F 111000000
    {0xBA000000, 7},  // 0x70 1011101
    {0xE0800000, 9},  // 0x71 111000001
    {0xE1000000, 9},  // 0x72 111000010
    {0xBC000000, 7},  // 0x73 1011110
    {0xBE000000, 7},  // 0x74 1011111
    {0xE1800000, 9},  // 0x75 111000011
    {0xE2000000, 9},  // 0x76 111000100
    {0xE2800000, 9},  // 0x77 111000101
    {0xE3000000, 9},  // 0x78 111000110
    {0xE3800000, 9},  // 0x79 111000111
    {0xE4000000, 9},  // 0x7A 111001000
    {0xF3800000, 11}, // 0x7B 11110011100
    {0xF3A00000, 11}, // 0x7C 11110011101
    {0xF3C00000, 11}, // 0x7D 11110011110
    {0xF3E00000, 11}, // 0x7E 11110011111
    {0xF4000000, 11}, // 0x7F 11110100000
    {0xC0000000, 7},  // 0x80 1100000
    {0xF4200000, 11}, // 0x81 11110100001
    {0xF4400000, 11}, // 0x82 11110100010
    {0xF4600000, 11}, // 0x83 11110100011
    {0xF4800000, 11}, // 0x84 11110100100
    {0xF4A00000, 11}, // 0x85 11110100101
    {0xF4C00000, 11}, // 0x86 11110100110
    {0xF4E00000, 11}, // 0x87 11110100111
    {0xF5000000, 11}, // 0x88 11110101000
    {0xF5200000, 11}, // 0x89 11110101001
    {0xF5400000, 11}, // 0x8A 11110101010
    {0xF5600000, 11}, // 0x8B 11110101011
    {0xF5800000, 11}, // 0x8C 11110101100
    {0xF5A00000, 11}, // 0x8D 11110101101
    {0xF5C00000, 11}, // 0x8E 11110101110
    {0xF5E00000, 11}, // 0x8F 11110101111
    {0xE4800000, 9},  // 0x90 111001001
    {0xF6000000, 11}, // 0x91 11110110000
    {0xF6200000, 11}, // 0x92 11110110001
    {0xF6400000, 11}, // 0x93 11110110010
    {0xF6600000, 11}, // 0x94 11110110011
    {0xF6800000, 11}, // 0x95 11110110100
    {0xF6A00000, 11}, // 0x96 11110110101
    {0xF6C00000, 11}, // 0x97 11110110110
    {0xF6E00000, 11}, // 0x98 11110110111
    {0xF7000000, 11}, // 0x99 11110111000
    {0xF7200000, 11}, // 0x9A 11110111001
    {0xF7400000, 11}, // 0x9B 11110111010
    {0xF7600000, 11}, // 0x9C 11110111011
    {0xF7800000, 11}, // 0x9D 11110111100
    {0xF7A00000, 11}, // 0x9E 11110111101
    {0xF7C00000, 11}, // 0x9F 11110111110
    {0xE5000000, 9},  // 0xA0 111001010
    {0xF7E00000, 11}, // 0xA1 11110111111
    {0xF8000000, 11}, // 0xA2 11111000000
    {0xF8200000, 11}, // 0xA3 11111000001
    {0xF8400000, 11}, // 0xA4 11111000010
    {0xF8600000, 11}, // 0xA5 11111000011
    {0xF8800000, 11}, // 0xA6 11111000100
    {0xF8A00000, 11}, // 0xA7 11111000101
    {0xF8C00000, 11}, // 0xA8 11111000110
    {0xF8E00000, 11}, // 0xA9 11111000111
    {0xF9000000, 11}, // 0xAA 11111001000
    {0xF9200000, 11}, // 0xAB 11111001001
    {0xF9400000, 11}, // 0xAC 11111001010
    {0xF9600000, 11}, // 0xAD 11111001011
    {0xF9800000, 11}, // 0xAE 11111001100
    {0xF9A00000, 11}, // 0xAF 11111001101
    {0xF9C00000, 11}, // 0xB0 11111001110
    {0xF9E00000, 11}, // 0xB1 11111001111
    {0xFA000000, 11}, // 0xB2 11111010000
    {0xFA200000, 11}, // 0xB3 11111010001
    {0xFA400000, 11}, // 0xB4 11111010010
    {0x90000000, 6},  // 0xB5 100100
    {0xFA600000, 11}, // 0xB6 11111010011
    {0xFA800000, 11}, // 0xB7 11111010100
    {0xFAA00000, 11}, // 0xB8 11111010101
    {0xFAC00000, 11}, // 0xB9 11111010110
    {0xFAE00000, 11}, // 0xBA 11111010111
    {0xFB000000, 11}, // 0xBB 11111011000
    {0xFB200000, 11}, // 0xBC 11111011001
    {0xFB400000, 11}, // 0xBD 11111011010
    {0xFB600000, 11}, // 0xBE 11111011011
    {0xFB800000, 11}, // 0xBF 11111011100
    {0xE5800000, 9},  // 0xC0 111001011
    {0xFBA00000, 11}, // 0xC1 11111011101
    {0xFBC00000, 11}, // 0xC2 11111011110
    {0xFBE00000, 11}, // 0xC3 11111011111
    {0xFC000000, 11}, // 0xC4 11111100000
    {0xFC200000, 11}, // 0xC5 11111100001
    {0xFC400000, 11}, // 0xC6 11111100010
    {0xFC600000, 11}, // 0xC7 11111100011
    {0xFC800000, 11}, // 0xC8 11111100100
    {0xFCA00000, 11}, // 0xC9 11111100101
    {0xFCC00000, 11}, // 0xCA 11111100110
    {0xFCE00000, 11}, // 0xCB 11111100111
    {0xEA900000, 12}, // 0xCC 111010101001
    {0xFD000000, 12}, // 0xCD 111111010000
    {0xFD100000, 12}, // 0xCE 111111010001
    {0xFD200000, 12}, // 0xCF 111111010010
    {0xFD300000, 12}, // 0xD0 111111010011
    {0xFD400000, 12}, // 0xD1 111111010100
    {0xFD500000, 12}, // 0xD2 111111010101
    {0xFD600000, 12}, // 0xD3 111111010110
    {0xFD700000, 12}, // 0xD4 111111010111
    {0xFD800000, 12}, // 0xD5 111111011000
    {0xFD900000, 12}, // 0xD6 111111011001
    {0xFDA00000, 12}, // 0xD7 111111011010
    {0xFDB00000, 12}, // 0xD8 111111011011
    {0xFDC00000, 12}, // 0xD9 111111011100
    {0xFDD00000, 12}, // 0xDA 111111011101
    {0xFDE00000, 12}, // 0xDB 111111011110
    {0xFDF00000, 12}, // 0xDC 111111011111
    {0xFE000000, 12}, // 0xDD 111111100000
    {0xFE100000, 12}, // 0xDE 111111100001
    {0xFE200000, 12}, // 0xDF 111111100010
    {0xFE300000, 12}, // 0xE0 111111100011
    {0xFE400000, 12}, // 0xE1 111111100100
    {0xFE500000, 12}, // 0xE2 111111100101
    {0xFE600000, 12}, // 0xE3 111111100110
    {0xFE700000, 12}, // 0xE4 111111100111
    {0xFE800000, 12}, // 0xE5 111111101000
    {0xFE900000, 12}, // 0xE6 111111101001
    {0xFEA00000, 12}, // 0xE7 111111101010
    {0xFEB00000, 12}, // 0xE8 111111101011
    {0xFEC00000, 12}, // 0xE9 111111101100
    {0xFED00000, 12}, // 0xEA 111111101101
    {0xFEE00000, 12}, // 0xEB 111111101110
    {0xFEF00000, 12}, // 0xEC 111111101111
    {0xFF000000, 12}, // 0xED 111111110000
    {0xFF100000, 12}, // 0xEE 111111110001
    {0xFF200000, 12}, // 0xEF 111111110010
    {0xFF300000, 12}, // 0xF0 111111110011
    {0xFF400000, 12}, // 0xF1 111111110100
    {0xFF500000, 12}, // 0xF2 111111110101
    {0xFF600000, 12}, // 0xF3 111111110110
    {0xFF700000, 12}, // 0xF4 111111110111
    {0xFF800000, 12}, // 0xF5 111111111000
    {0xEA800000, 13}, // 0xF6 1110101010000
    {0xFF900000, 12}, // 0xF7 111111111001
    {0xFFA00000, 12}, // 0xF8 111111111010
    {0xFFB00000, 12}, // 0xF9 111111111011
    {0xFFC00000, 12}, // 0xFA 111111111100
    {0xFFD00000, 12}, // 0xFB 111111111101
    {0xFFE00000, 12}, // 0xFC 111111111110
    {0xFFF00000, 12}, // 0xFD 111111111111
    {0xEA880000, 13}, // 0xFE 1110101010001
    {0xC2000000, 7},  // 0xFF 1100001
};

constexpr uint32_t kWordsPerTransfer = 256;
constexpr uint32_t kReadChunkBytes = 1024;

[[noreturn]] void ThrowBadCode() {
    throw std::runtime_error("Code has an error state.");
}

} // namespace

const HuffmanCode* BuiltInHuffmanTable() noexcept {
    return kBuiltInTable;
}

// Decodes four bits at a time: for every inner tree node and every 4-bit value, the node
// reached after those bits and the bytes completed on the way (a 1-bit code can complete four).
struct huffman_rt_stream::Decoder {
    struct Step {
        uint16_t next;
        uint8_t count;
        uint8_t bytes[4];
    };
    std::vector<Step> steps; // node * 16 + nibble; node 0 is the root

    explicit Decoder(const HuffmanCode* table) {
        struct Entry {
            uint32_t code;
            uint32_t length;
            uint8_t byte;
        };
        std::vector<Entry> entries(256);
        for (int b = 0; b < 256; ++b)
            entries[b] = Entry{table[b].code, table[b].length, static_cast<uint8_t>(b)};
        // By code, and a shorter code before a longer one with the same bits, so that a code that
        // ends at a node always stands first in that node's group.
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return a.code != b.code ? a.code < b.code : a.length < b.length;
        });
        std::vector<std::array<int32_t, 2>> children;
        children.reserve(255);
        // Leaves are -(byte + 1). The depth never exceeds 32: every length is at most 32, and a
        // group at the depth of its first code's length either is that one leaf or is an error.
        auto build = [&](auto&& self, size_t lo, size_t hi, uint32_t depth) -> int32_t {
            if (entries[lo].length <= depth) {
                if (hi - lo == 1 && entries[lo].length == depth) return -(int32_t(entries[lo].byte) + 1);
                ThrowBadCode(); // a duplicate code, a code that is the prefix of another, or length 0
            }
            const uint32_t bit = 1u << (31 - depth);
            size_t split = lo;
            while (split < hi && (entries[split].code & bit) == 0) ++split;
            if (split == lo || split == hi) ThrowBadCode(); // a bit pattern without code
            const int32_t node = static_cast<int32_t>(children.size());
            children.push_back({0, 0});
            const int32_t zero = self(self, lo, split, depth + 1);
            const int32_t one = self(self, split, hi, depth + 1);
            children[node] = {zero, one};
            return node;
        };
        build(build, 0, entries.size(), 0);

        steps.resize(children.size() * 16);
        for (size_t node = 0; node < children.size(); ++node) {
            for (uint32_t nibble = 0; nibble < 16; ++nibble) {
                Step& s = steps[node * 16 + nibble];
                s.count = 0;
                int32_t at = static_cast<int32_t>(node);
                for (int k = 3; k >= 0; --k) {
                    const int32_t child = children[at][(nibble >> k) & 1];
                    if (child < 0) {
                        s.bytes[s.count++] = static_cast<uint8_t>(-child - 1);
                        at = 0;
                    } else {
                        at = child;
                    }
                }
                s.next = static_cast<uint16_t>(at);
            }
        }
    }
};

huffman_rt_stream::huffman_rt_stream(CountedPtr<rt_stream> next) : huffman_rt_stream(next.Get()) {
    holder_ = std::move(next);
}

huffman_rt_stream::huffman_rt_stream(rt_stream* next) : next_(next) {
    SetIdentityCode();
}

huffman_rt_stream::~huffman_rt_stream() = default;

int32_t huffman_rt_stream::GetError() {
    return kStreamOK;
}

void huffman_rt_stream::SetIdentityCode() noexcept {
    for (uint32_t b = 0; b < 256; ++b) table_[b] = HuffmanCode{b << 24, 8};
    decoder_.reset();
}

void huffman_rt_stream::LoadCodeTable(const HuffmanCode* entries, int32_t first) noexcept {
    first = std::clamp<int32_t>(first, 0, 256);
    for (int32_t i = 0; first + i < 256; ++i) {
        const uint32_t length = std::min<uint32_t>(entries[i].length, 32);
        const uint32_t mask = length == 0 ? 0 : ~uint32_t{0} << (32 - length);
        table_[first + i] = HuffmanCode{entries[i].code & mask, length};
    }
    decoder_.reset();
}

int32_t huffman_rt_stream::WriteCodeTable() {
    uint8_t bytes[256 * 5];
    uint32_t size = 0;
    for (const HuffmanCode& c : table_) {
        const uint32_t length = c.length;
        bytes[size++] = static_cast<uint8_t>(length);
        const uint32_t value = length == 0 ? 0 : c.code >> (32 - length);
        for (uint32_t k = (length + 7) / 8; k > 0; --k)
            bytes[size++] = static_cast<uint8_t>(value >> (8 * (k - 1)));
    }
    if (!next_) return kStreamFailed;
    uint32_t written = 0;
    const int32_t rc = next_->Write(bytes, size, &written);
    if (rc != kStreamOK) return rc;
    return written == size ? kStreamOK : kStreamFailed;
}

int32_t huffman_rt_stream::ReadExact(uint8_t* buf, uint32_t n) {
    if (!next_) return kStreamFailed;
    uint32_t done = 0;
    while (done < n) {
        uint32_t got = 0;
        const int32_t rc = next_->Read(buf + done, n - done, &got);
        done += got;
        if (rc != kStreamOK) return rc;
        if (got == 0) return kStreamNoMoreData;
    }
    return kStreamOK;
}

int32_t huffman_rt_stream::ReadCodeTable() {
    HuffmanCode table[256];
    for (HuffmanCode& entry : table) {
        uint8_t length = 0;
        int32_t rc = ReadExact(&length, 1);
        if (rc != kStreamOK) return rc;
        if (length < 1 || length > 32) return kStreamFailed;
        uint8_t number[4];
        const uint32_t k = (length + 7u) / 8u;
        rc = ReadExact(number, k);
        if (rc != kStreamOK) return rc;
        uint64_t value = 0;
        for (uint32_t i = 0; i < k; ++i) value = (value << 8) | number[i];
        entry = HuffmanCode{static_cast<uint32_t>(value << (32 - length)), length};
    }
    std::memcpy(table_, table, sizeof table_);
    decoder_.reset();
    return kStreamOK;
}

// ---------------------------------------------------------------------------------------------
// Writing

void huffman_rt_stream::PutWord(uint32_t word) {
    outWords_[outCount_++] = word;
    if (outCount_ == kWordsPerTransfer) SendWords();
}

void huffman_rt_stream::SendWords() {
    if (outCount_ == 0) return;
    uint8_t bytes[kWordsPerTransfer * 4];
    for (uint32_t i = 0; i < outCount_; ++i) {
        byteorder::PutBE32(bytes + 4 * i, outWords_[i] + writeKey_);
        writeKey_ = HuffmanKeystreamStep(writeKey_);
    }
    const uint32_t size = outCount_ * 4;
    outCount_ = 0;
    uint32_t written = 0;
    const int32_t rc = next_ ? next_->Write(bytes, size, &written) : kStreamFailed;
    if (rc != kStreamOK) throw KV_X(kDomainTesmar, rc);
    if (written != size) throw KV_X(kDomainTesmar, kStreamFailed);
}

int32_t huffman_rt_stream::Write(const void* buf, uint32_t n, uint32_t* written) {
    *written = 0;
    const auto* in = static_cast<const uint8_t*>(buf);
    for (uint32_t i = 0; i < n; ++i) {
        const HuffmanCode& c = table_[in[i]];
        const uint32_t length = c.length;
        bitCount_ += length;
        const uint32_t space = 32 - accumulatorBits_;
        if (length < space) {
            accumulator_ |= c.code >> accumulatorBits_;
            accumulatorBits_ += length;
        } else {
            // The code completes this word; its remaining bits start the next one.
            PutWord(accumulator_ | (c.code >> accumulatorBits_));
            const uint32_t rest = length - space;
            accumulator_ = rest ? c.code << space : 0;
            accumulatorBits_ = rest;
        }
    }
    *written = n;
    return kStreamOK;
}

int32_t huffman_rt_stream::Flush() {
    if (accumulatorBits_ > 0) {
        const uint32_t word = accumulator_;
        accumulator_ = 0;
        accumulatorBits_ = 0;
        PutWord(word);
    }
    SendWords();
    return kStreamOK;
}

// ---------------------------------------------------------------------------------------------
// Reading

void huffman_rt_stream::LoadWords() {
    uint8_t bytes[kReadChunkBytes];
    std::memcpy(bytes, carry_, carryCount_);
    uint32_t total = carryCount_;
    // A stream that hands out a few bytes at a time is asked again until a word is complete.
    do {
        uint32_t got = 0;
        lastReadResult_ = next_ ? next_->Read(bytes + total, kReadChunkBytes - total, &got) : kStreamFailed;
        total += got;
        if (got == 0 || lastReadResult_ != kStreamOK) break;
    } while (total < 4);
    const uint32_t words = total / 4;
    carryCount_ = total % 4;
    std::memcpy(carry_, bytes + words * 4, carryCount_);
    const int32_t rc = lastReadResult_;
    if (words == 0) throw KV_X(kDomainTesmar, rc != kStreamOK ? rc : kStreamNoMoreData);
    for (uint32_t i = 0; i < words; ++i) {
        inWords_[i] = byteorder::GetBE32(bytes + 4 * i) - readKey_;
        readKey_ = HuffmanKeystreamStep(readKey_);
    }
    inIndex_ = 0;
    inCount_ = words;
}

int32_t huffman_rt_stream::Read(void* buf, uint32_t n, uint32_t* got) {
    *got = 0;
    if (!decoder_) {
        decoder_ = std::make_unique<Decoder>(table_);
        node_ = 0;
    }
    auto* out = static_cast<uint8_t*>(buf);
    while (*got < n) {
        if (pendingIndex_ < pendingCount_) {
            const uint32_t k = std::min(n - *got, pendingCount_ - pendingIndex_);
            std::memcpy(out + *got, pending_ + pendingIndex_, k);
            pendingIndex_ += k;
            *got += k;
            continue;
        }
        if (inIndex_ == inCount_) LoadWords();
        const uint32_t word = inWords_[inIndex_++];
        pendingIndex_ = 0;
        pendingCount_ = 0;
        for (int shift = 28; shift >= 0; shift -= 4) {
            const Decoder::Step& s = decoder_->steps[node_ * 16 + ((word >> shift) & 15)];
            for (uint32_t i = 0; i < s.count; ++i) pending_[pendingCount_++] = s.bytes[i];
            node_ = s.next;
        }
    }
    return kStreamOK;
}
