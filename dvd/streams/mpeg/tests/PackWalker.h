// Test helpers of the push parsers: a program-stream walker built on the state machine that lists every
// pack header, system header and packet with its position, and a feeder that pushes bytes in random
// block sizes. Shared by the parser tests, the outside check and the fuzz target.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "dvd/streams/mpeg/PushParser.h"

namespace pushtest {

// One unit of a program stream: its start-code identifier, the position of its start code and, for a
// pack, the header's length with its stuffing (12 for MPEG-1, 14 + stuffing for MPEG-2), else the
// 16-bit length field.
struct PackUnit {
    uint8_t id = 0;
    uint64_t position = 0;
    uint32_t length = 0;
    bool operator==(const PackUnit& other) const {
        return id == other.id && position == other.position && length == other.length;
    }
};

// Walks a program stream unit by unit: a pack header is captured (12 bytes, 2 more for MPEG-2) and its
// stuffing skipped, a system header or packet has its 6 bytes of start code and length captured and the
// rest skipped; any other start code is stepped over. Bad pack headers are reported through Error and
// counted.
class PackWalker : public MPEGSystemStreamParser::StateMachineBase {
public:
    std::vector<PackUnit> units;
    int errors = 0;
    size_t largestHeader = 0;

    std::unique_ptr<Base> Clone() override { return std::make_unique<PackWalker>(*this); }

protected:
    const uint8_t* Step(const uint8_t* first, const uint8_t* /*last*/) override {
        const std::vector<uint8_t>& h = GetHeader();
        largestHeader = std::max(largestHeader, h.size());
        switch (state_) {
        case State::kPack:
            if (h.size() == 12 && (h[4] & 0xC0) == 0x40) {
                state_ = State::kPack2;
                Capture(HeaderCapture(), 2);
                return first;
            }
            if (h.size() == 12 && (h[4] & 0xF0) == 0x20) {
                units.back().length = 12;
            } else {
                Error(-20400);
            }
            break;
        case State::kPack2:
            if (h.size() == 14) {
                units.back().length = 14 + (h[13] & 7u);
                Skip(h[13] & 7);
            }
            break;
        case State::kLength:
            if (h.size() == 6) {
                units.back().length = uint32_t(h[4]) << 8 | h[5];
                Skip(units.back().length);
            }
            break;
        case State::kSeek:
            if (!IsStartCodePending()) {
                FindStartCode();
                return first;
            }
            units.push_back({GetStartCodeId(), GetPosition(), 0});
            ClearHeader();
            if (GetStartCodeId() == 0xBA) {
                state_ = State::kPack;
                Capture(HeaderCapture(), 12);
            } else if (GetStartCodeId() >= 0xBB) {
                state_ = State::kLength;
                Capture(HeaderCapture(), 6);
            } else {
                Skip(4);
            }
            return first;
        }
        state_ = State::kSeek;
        return first;
    }
    void Error(int32_t /*code*/) override { ++errors; }

private:
    enum class State { kSeek, kPack, kPack2, kLength };
    State state_ = State::kSeek;
};

// Block sizes for feeding: a mix of small blocks (1 to 16 bytes, to split start codes and headers) and
// blocks of up to `largest` bytes; some blocks are empty.
inline std::vector<size_t> RandomBlocks(size_t total, uint32_t seed, size_t largest = 70000) {
    std::mt19937 random(seed);
    std::vector<size_t> blocks;
    size_t done = 0;
    while (done < total) {
        const uint32_t kind = random() % 4;
        size_t n = kind == 0 ? random() % 17 : kind == 1 ? 1 + random() % 5 : 1 + random() % largest;
        n = std::min(n, total - done);
        blocks.push_back(n);
        done += n;
    }
    return blocks;
}

// Pushes data through the parser in the given blocks, as an owner does (bytesOffered first), re-offering
// whatever a block's call did not take, then ends it. Answers the number of calls.
inline size_t Feed(MPEGSystemStreamParser::Base& parser, const uint8_t* data,
                   const std::vector<size_t>& blocks) {
    size_t calls = 0;
    const uint8_t* p = data;
    for (size_t n : blocks) {
        const uint8_t* end = p + n;
        parser.bytesOffered += n;
        // A parser that stops early (a yield) is called again with the rest; it must take something on
        // the next call or the walk has gone wrong.
        int stalls = 0;
        do {
            const uint8_t* next = parser.Consume(p, end);
            ++calls;
            stalls = next == p ? stalls + 1 : 0;
            p = next;
        } while (p < end && stalls < 2);
        p = end;
    }
    parser.EndOnce();
    return calls;
}

} // namespace pushtest
