// Speed of the push-parser state machine: Consume finding every start code of 64 MB offered in 64 KiB
// blocks, against a plain memchr scan for the same start codes over the same blocks; 8 MB in the smoke
// run (bench/BenchSmoke.h).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/BenchSmoke.h"
#include "dvd/streams/mpeg/PushParser.h"

namespace {

const size_t kStreamSize = BenchSmokeOr<size_t>(64, 8) << 20;
constexpr size_t kBlockSize = size_t(64) << 10;

// Random bytes (a zero byte every 256 on average, as in compressed payload) with a start code every
// 2048 bytes, as a program stream has one pack per sector. Also counts the start codes in it.
struct ParsedStream {
    std::vector<uint8_t> bytes;
    uint64_t startCodes = 0;
};

const ParsedStream& MadeStream() {
    static const ParsedStream stream = [] {
        ParsedStream s;
        s.bytes.resize(kStreamSize);
        uint64_t x = 0x9E3779B97F4A7C15ull;
        for (size_t i = 0; i < kStreamSize; i += 8) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            std::memcpy(&s.bytes[i], &x, 8);
        }
        for (size_t i = 0; i + 4 <= kStreamSize; i += 2048) {
            const uint8_t code[4] = {0x00, 0x00, 0x01, 0xBA};
            std::memcpy(&s.bytes[i], code, 4);
        }
        // Counted the way both scanners count: 00 00 01 anywhere, blocks ignored.
        for (size_t i = 0; i + 3 < kStreamSize; ++i) {
            if (s.bytes[i] == 0 && s.bytes[i + 1] == 0 && s.bytes[i + 2] == 1) {
                ++s.startCodes;
                i += 3;
            }
        }
        return s;
    }();
    return stream;
}

// Finds every start code and steps over its 4 bytes.
class StartCodeCounter : public MPEGSystemStreamParser::StateMachineBase {
public:
    uint64_t found = 0;
    std::unique_ptr<Base> Clone() override { return std::make_unique<StartCodeCounter>(*this); }

protected:
    const uint8_t* Step(const uint8_t* first, const uint8_t* /*last*/) override {
        if (IsStartCodePending()) {
            ++found;
            Skip(4);
        } else {
            FindStartCode();
        }
        return first;
    }
};

void BM_PushParserConsume(benchmark::State& state) {
    const ParsedStream& stream = MadeStream();
    uint64_t found = 0;
    for (auto _ : state) {
        StartCodeCounter parser;
        for (size_t at = 0; at < kStreamSize; at += kBlockSize) {
            parser.bytesOffered += kBlockSize;
            benchmark::DoNotOptimize(parser.Consume(&stream.bytes[at], &stream.bytes[at] + kBlockSize));
        }
        parser.EndOnce();
        found = parser.found;
    }
    if (found != stream.startCodes) state.SkipWithError("the parser found other start codes than the count");
    state.counters["start_codes"] = double(found);
    state.SetBytesProcessed(state.iterations() * int64_t(kStreamSize));
}
BENCHMARK(BM_PushParserConsume)->Unit(benchmark::kMillisecond);

// The baseline: memchr for a zero byte, then a look at the two bytes after it, block by block, with the
// last bytes of a block carried over so that codes across blocks are found too.
void BM_MemchrStartCodeScan(benchmark::State& state) {
    const ParsedStream& stream = MadeStream();
    uint64_t found = 0;
    for (auto _ : state) {
        found = 0;
        const uint8_t* base = stream.bytes.data();
        size_t next = 0; // first position not yet looked at
        for (size_t at = 0; at < kStreamSize; at += kBlockSize) {
            const size_t end = at + kBlockSize;
            while (next < end) {
                const void* zero = std::memchr(base + next, 0, end - next);
                if (zero == nullptr) {
                    next = end;
                    break;
                }
                const size_t z = size_t(static_cast<const uint8_t*>(zero) - base);
                if (z + 3 < kStreamSize && base[z + 1] == 0 && base[z + 2] == 1) {
                    ++found;
                    next = z + 4;
                } else {
                    next = z + 1;
                }
            }
        }
        benchmark::DoNotOptimize(found);
    }
    if (found != stream.startCodes) state.SkipWithError("the scan found other start codes than the count");
    state.counters["start_codes"] = double(found);
    state.SetBytesProcessed(state.iterations() * int64_t(kStreamSize));
}
BENCHMARK(BM_MemchrStartCodeScan)->Unit(benchmark::kMillisecond);

} // namespace
