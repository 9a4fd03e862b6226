// Speed of the AC-3 frame walk: the parser reads the first frame of a 32 MB AC-3 file held in memory,
// then every frame position is derived from the frame geometry and checked for its sync word;
// against memcpy of the file (counter "x_memcpy").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "bench/MemcpyRatio.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/streams/ElementaryAudio.h"

namespace {

// A file held in memory, read without any bookkeeping.
class Ac3MemoryFile : public file_rt_stream {
public:
    explicit Ac3MemoryFile(std::vector<uint8_t> data) : data_(std::move(data)) {}
    const std::vector<uint8_t>& Data() const { return data_; }
    int32_t ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) override {
        *got = 0;
        const auto size = static_cast<int64_t>(data_.size());
        if (pos < 0 || pos >= size) return kStreamNoMoreData;
        *got = static_cast<uint32_t>(std::min<int64_t>(n, size - pos));
        std::memcpy(buf, data_.data() + pos, *got);
        return kStreamOK;
    }
    int32_t GetSize(int64_t* size) override {
        *size = static_cast<int64_t>(data_.size());
        return kStreamOK;
    }
    int32_t SetSize(int64_t) override { return kStreamFailed; }

private:
    std::vector<uint8_t> data_;
};

constexpr size_t kFrameBytes = 768; // 192 kbit/s at 48 kHz
constexpr size_t kFileSize = (size_t(32) << 20) / kFrameBytes * kFrameBytes;

// Frames of 2/0 stereo at 192 kbit/s with random audio blocks; the sync word is repeated in the
// payload now and then, as real files have it.
std::vector<uint8_t> MadeAc3File(bool timeStamps) {
    const size_t frameSize = kFrameBytes + (timeStamps ? 16 : 0);
    std::vector<uint8_t> bytes;
    bytes.reserve(kFileSize / kFrameBytes * frameSize);
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (size_t frame = 0; frame < kFileSize / kFrameBytes; ++frame) {
        if (timeStamps) {
            uint16_t record[8];
            ac3_stream::MakeTimeStamp(record, 1.0 + double(frame) * 0.032, 0, 3, 48000.0);
            for (uint16_t w : record) {
                bytes.push_back(uint8_t(w >> 8));
                bytes.push_back(uint8_t(w & 0xFF));
            }
        }
        const size_t start = bytes.size();
        bytes.resize(start + kFrameBytes);
        for (size_t i = 8; i < kFrameBytes; i += 8) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            std::memcpy(&bytes[start + i], &x, 8);
        }
        const uint8_t header[8] = {0x0B, 0x77, 0x12, 0x34, 20, 8 << 3, 2 << 5, 0x1F};
        std::memcpy(&bytes[start], header, 8);
        if (frame % 7 == 3) std::memcpy(&bytes[start + 100], header, 2);
    }
    return bytes;
}

void WalkFile(benchmark::State& state, bool timeStamps) {
    Ac3MemoryFile file(MadeAc3File(timeStamps));
    const int64_t size = static_cast<int64_t>(file.Data().size());
    int64_t frames = 0;
    RunAgainstMemcpy(state, file.Data().size(), [&] {
        ac3_stream ac3(&file);
        if (ac3.Parse() != 0) state.SkipWithError("first frame not read");
        frames = 0;
        for (int32_t frame = 0;; ++frame) {
            int64_t pos = 0;
            ac3.FrameToOffset(&pos, &frame);
            if (pos + ac3.GetFrameSize() > size || !ac3.IsSyncAt(pos)) break;
            ++frames;
        }
        benchmark::DoNotOptimize(frames);
    });
    state.counters["frames"] = double(frames);
}

void BM_Ac3FrameWalk(benchmark::State& state) {
    WalkFile(state, false);
}
BENCHMARK(BM_Ac3FrameWalk)->Unit(benchmark::kMillisecond);

void BM_Ac3FrameWalkTimeStamped(benchmark::State& state) {
    WalkFile(state, true);
}
BENCHMARK(BM_Ac3FrameWalkTimeStamped)->Unit(benchmark::kMillisecond);

} // namespace
