// Speed of the program stream and PES parsers: a 100 MB DVD-like program stream (navigation, video, MPEG
// audio and AC-3 packs of 2048 bytes) pushed in 64 KiB blocks through the program stream parser with its
// PES, private stream 1 and private stream 2 parsers, against the framework's bare start-code scan of
// the same blocks. The smoke run (bench/BenchSmoke.h) makes 10 MB of the stream.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/BenchSmoke.h"
#include "dvd/streams/mpeg/ProgramStreamParser.h"

namespace {

using namespace MPEGSystemStreamParser;

constexpr size_t kPackSize = 2048;
const size_t kPacks = BenchSmokeOr<size_t>(100, 10) * 1000 * 1000 / kPackSize;
const size_t kStreamBytes = kPacks * kPackSize;
constexpr size_t kBlockBytes = size_t(64) << 10;

struct MadePS {
    std::vector<uint8_t> bytes;
    uint64_t timeStamps = 0; // PTS and DTS written
    uint64_t startCodes = 0; // 00 00 01 anywhere, counted as the scanner counts them
};

void PsPut(std::vector<uint8_t>& out, size_t& at, std::initializer_list<int> bytes) {
    for (int b : bytes) out[at++] = uint8_t(b);
}

void PsTimeStamp(std::vector<uint8_t>& out, size_t& at, uint8_t prefix, uint64_t ts) {
    out[at++] = uint8_t(prefix << 4 | (ts >> 29 & 0x0E) | 1);
    out[at++] = uint8_t(ts >> 22);
    out[at++] = uint8_t((ts >> 14 & 0xFE) | 1);
    out[at++] = uint8_t(ts >> 7);
    out[at++] = uint8_t((ts << 1 & 0xFE) | 1);
}

// One pack: MPEG-2 pack header, then a navigation pack's PCI and DSI packets or one PES packet filling
// the rest of the 2048 bytes; payload bytes are random.
const MadePS& MadeProgramStream() {
    static const MadePS made = [] {
        MadePS s;
        s.bytes.resize(kStreamBytes);
        uint64_t x = 0x9E3779B97F4A7C15ull;
        for (size_t i = 0; i + 8 <= kStreamBytes; i += 8) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            std::memcpy(&s.bytes[i], &x, 8);
        }
        uint64_t pts = 90000;
        for (size_t pack = 0; pack < kPacks; ++pack) {
            size_t at = pack * kPackSize;
            const size_t end = at + kPackSize;
            PsPut(s.bytes, at, {0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1, 1, 0x89, 0xC3, 0xF8});
            const size_t kind = pack % 10;
            if (kind == 0) {
                PsPut(s.bytes, at, {0, 0, 1, 0xBF, 980 >> 8, 980 & 0xFF, 0});
                at += 979;
                PsPut(s.bytes, at, {0, 0, 1, 0xBF, 1018 >> 8, 1018 & 0xFF, 1});
                // The rest of the pack after the DSI is stuffing.
                std::memset(&s.bytes[at + 1017], 0xFF, end - (at + 1017));
                continue;
            }
            const uint8_t id = kind == 8 ? 0xC0 : kind == 9 ? 0xBD : 0xE0;
            const size_t length = end - at - 6;
            PsPut(s.bytes, at, {0, 0, 1, id, int(length >> 8), int(length & 0xFF), 0x81});
            if (kind == 1) {
                PsPut(s.bytes, at, {0xC0, 10});
                PsTimeStamp(s.bytes, at, 3, pts + 3003);
                PsTimeStamp(s.bytes, at, 1, pts);
                s.timeStamps += 2;
            } else if (kind >= 8) {
                PsPut(s.bytes, at, {0x80, 5});
                PsTimeStamp(s.bytes, at, 2, pts);
                s.timeStamps += 1;
            } else {
                PsPut(s.bytes, at, {0x00, 0});
            }
            if (id == 0xBD) PsPut(s.bytes, at, {0x80, 2, 0, 1});
            pts += 3003;
        }
        for (size_t i = 0; i + 3 < kStreamBytes; ++i) {
            if (s.bytes[i] == 0 && s.bytes[i + 1] == 0 && s.bytes[i + 2] == 1) {
                ++s.startCodes;
                i += 3;
            }
        }
        return s;
    }();
    return made;
}

// Counts time stamps; the payload is skipped as the base parser does.
class PsBenchPES : public PESParser {
public:
    PsBenchPES(uint8_t id, uint64_t* count) : PESParser(id), count_(count) {}
    std::unique_ptr<Base> Clone() override { return nullptr; }

protected:
    void OnPTS(uint64_t) override { ++*count_; }
    void OnDTS(uint64_t) override { ++*count_; }

private:
    uint64_t* count_;
};

// Private stream 1 with an AC-3 substream whose payload goes to a sink that takes everything.
class PsBenchPS1 : public PS1PacketParser {
public:
    explicit PsBenchPS1(uint64_t* count) : count_(count) {}
    std::unique_ptr<Base> Clone() override { return nullptr; }

protected:
    void OnPTS(uint64_t) override { ++*count_; }
    std::unique_ptr<Base> CreateSubstreamParser(uint8_t) override { return std::make_unique<Base>(); }

private:
    uint64_t* count_;
};

class PsBenchProgram : public ProgramStreamParser {
public:
    uint64_t timeStamps = 0;
    uint64_t packs = 0;
    uint64_t errors = 0;
    std::unique_ptr<Base> Clone() override { return nullptr; }

protected:
    void OnMPEG2PackHeader(const uint8_t*, const uint8_t*) override { ++packs; }
    void Error(int32_t) override { ++errors; }
    std::unique_ptr<Base> CreateStreamParser(uint8_t id) override {
        if (id == 0xBD) return std::make_unique<PsBenchPS1>(&timeStamps);
        if (id == 0xBF) return std::make_unique<PS2PacketParser>();
        if (id >= 0xC0 && id <= 0xEF) return std::make_unique<PsBenchPES>(id, &timeStamps);
        return nullptr;
    }
};

void BM_ProgramStreamParsers(benchmark::State& state) {
    const MadePS& stream = MadeProgramStream();
    uint64_t timeStamps = 0, packs = 0, errors = 0;
    for (auto _ : state) {
        PsBenchProgram parser;
        for (size_t at = 0; at < kStreamBytes; at += kBlockBytes) {
            const uint8_t* p = stream.bytes.data() + at;
            const uint8_t* end = stream.bytes.data() + std::min(at + kBlockBytes, kStreamBytes);
            parser.bytesOffered += uint64_t(end - p);
            benchmark::DoNotOptimize(parser.Consume(p, end));
        }
        parser.EndOnce();
        timeStamps = parser.timeStamps;
        packs = parser.packs;
        errors = parser.errors;
    }
    if (timeStamps != stream.timeStamps || packs != kPacks || errors != 0)
        state.SkipWithError("the parsers did not find every pack and time stamp");
    state.counters["packs"] = double(packs);
    state.SetBytesProcessed(state.iterations() * int64_t(kStreamBytes));
}
BENCHMARK(BM_ProgramStreamParsers)->Unit(benchmark::kMillisecond);

// Finds every start code and steps over its 4 bytes.
class PsBenchScan : public StateMachineBase {
public:
    uint64_t found = 0;
    std::unique_ptr<Base> Clone() override { return nullptr; }

protected:
    const uint8_t* Step(const uint8_t* first, const uint8_t*) override {
        if (IsStartCodePending()) {
            ++found;
            Skip(4);
        } else {
            FindStartCode();
        }
        return first;
    }
};

void BM_BareStartCodeScan(benchmark::State& state) {
    const MadePS& stream = MadeProgramStream();
    uint64_t found = 0;
    for (auto _ : state) {
        PsBenchScan parser;
        for (size_t at = 0; at < kStreamBytes; at += kBlockBytes) {
            const uint8_t* p = stream.bytes.data() + at;
            const uint8_t* end = stream.bytes.data() + std::min(at + kBlockBytes, kStreamBytes);
            parser.bytesOffered += uint64_t(end - p);
            benchmark::DoNotOptimize(parser.Consume(p, end));
        }
        parser.EndOnce();
        found = parser.found;
    }
    if (found != stream.startCodes) state.SkipWithError("the scan found other start codes than the count");
    state.counters["start_codes"] = double(found);
    state.SetBytesProcessed(state.iterations() * int64_t(kStreamBytes));
}
BENCHMARK(BM_BareStartCodeScan)->Unit(benchmark::kMillisecond);

} // namespace
