// Throughput of the threaded ring pipeline, the sector pad stream and the bit reader, each
// against a plain memory loop doing the same amount of work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "dvd/platform/base/streams/BitReader.h"
#include "dvd/platform/base/streams/SectorStreams.h"
#include "dvd/platform/base/streams/SimpleStreams.h"
#include "dvd/platform/io/ThreadedStreams.h"

namespace {

// Sizes of the real-time target: ring of 2,621,440 bytes, thresholds and chunks of 262,144.
constexpr int32_t kRingBytes = 2621440;
constexpr int32_t kChunkBytes = 262144;
constexpr uint32_t kWriteBytes = 65536;

// A file-like stream over a fixed byte vector, for the bit reader.
class VectorStream : public file_rt_stream {
public:
    explicit VectorStream(std::vector<uint8_t> data) : data_(std::move(data)) {}
    int32_t ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) override {
        const int64_t size = static_cast<int64_t>(data_.size());
        const int64_t end = std::min<int64_t>(size, pos + n);
        *got = pos < end ? static_cast<uint32_t>(end - pos) : 0;
        if (*got) std::memcpy(buf, data_.data() + pos, *got);
        return kStreamOK;
    }
    int32_t WriteAt(int64_t, const void*, uint32_t, uint32_t* written) override {
        *written = 0;
        return kStreamFailed;
    }
    int32_t GetSize(int64_t* size) override {
        *size = static_cast<int64_t>(data_.size());
        return kStreamOK;
    }
    int32_t SetSize(int64_t) override { return kStreamFailed; }

private:
    std::vector<uint8_t> data_;
};

// A file-like sink that copies what it is given into a fixed buffer (wrapping around), so that
// the pad stream pays for the bytes as the hand-made framing does.
class CopySink : public file_rt_stream {
public:
    explicit CopySink(size_t bytes) : buffer_(bytes) {}
    int32_t ReadAt(int64_t, void*, uint32_t, uint32_t* got) override {
        *got = 0;
        return kStreamFailed;
    }
    int32_t WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) override {
        const auto* in = static_cast<const uint8_t*>(buf);
        for (uint32_t done = 0; done < n;) {
            const size_t at = static_cast<size_t>((pos + done) % static_cast<int64_t>(buffer_.size()));
            const uint32_t k = static_cast<uint32_t>(std::min<size_t>(n - done, buffer_.size() - at));
            std::memcpy(buffer_.data() + at, in + done, k);
            done += k;
        }
        *written = n;
        return kStreamOK;
    }
    int32_t GetSize(int64_t* size) override {
        *size = kStreamUnbounded;
        return kStreamOK;
    }
    int32_t SetSize(int64_t) override { return kStreamOK; }

private:
    std::vector<uint8_t> buffer_;
};

std::vector<uint8_t> RandomBytes(size_t n) {
    std::vector<uint8_t> v(n);
    std::mt19937 gen(1);
    for (auto& b : v) b = static_cast<uint8_t>(gen());
    return v;
}

// Producer -> thread ring -> mover thread -> null stream; the argument is the transfer in MiB.
void BM_ThreadRingToNull(benchmark::State& state) {
    const int64_t total = state.range(0) << 20;
    const std::vector<uint8_t> block(kWriteBytes, 0x5A);
    for (auto _ : state) {
        null_rt_stream sink;
        thread_ring_rt_stream ring(kRingBytes, kChunkBytes, kChunkBytes);
        thread_buffered_rt_stream producer(0, kRingBytes, &ring);
        data_mover_thread mover(&ring, &sink, kChunkBytes);
        mover.Resume();
        for (int64_t at = 0; at < total; at += kWriteBytes) {
            uint32_t written = 0;
            if (producer.Write(block.data(), kWriteBytes, &written) != kStreamOK) {
                state.SkipWithError("write failed");
                break;
            }
        }
        if (producer.Flush() != kStreamOK) state.SkipWithError("drain failed");
        mover.RequestStop();
        benchmark::DoNotOptimize(mover.GetTotal());
    }
    state.SetBytesProcessed(state.iterations() * total);
}
BENCHMARK(BM_ThreadRingToNull)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes copied once through a buffer of the ring's size.
void BM_MemcpyReference(benchmark::State& state) {
    const int64_t total = state.range(0) << 20;
    const std::vector<uint8_t> block(kWriteBytes, 0x5A);
    std::vector<uint8_t> ring(kRingBytes);
    for (auto _ : state) {
        int64_t at = 0;
        for (int64_t done = 0; done < total; done += kWriteBytes) {
            if (at + kWriteBytes > kRingBytes) at = 0;
            std::memcpy(ring.data() + at, block.data(), kWriteBytes);
            at += kWriteBytes;
        }
        benchmark::DoNotOptimize(ring.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * total);
}
BENCHMARK(BM_MemcpyReference)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

// Payloads written through a pad stream making 2,064-byte sectors (12 + 2,048 + 4).
void BM_PadStreamSectors(benchmark::State& state) {
    const uint32_t payloadBytes = 2048 * 512; // 512 sectors per round
    const auto payload = RandomBytes(payloadBytes);
    CopySink sink(2064 * 512);
    sector_pad_rt_stream pad(&sink, 12, 2048, 4);
    for (auto _ : state) {
        uint32_t written = 0;
        if (pad.Write(payload.data(), payloadBytes, &written) != kStreamOK) state.SkipWithError("write");
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(state.iterations() * payloadBytes);
}
BENCHMARK(BM_PadStreamSectors);

// The same framing done by hand into a buffer of whole sectors.
void BM_PadByMemcpy(benchmark::State& state) {
    const uint32_t payloadBytes = 2048 * 512;
    const auto payload = RandomBytes(payloadBytes);
    std::vector<uint8_t> framed(2064 * 512);
    for (auto _ : state) {
        for (uint32_t s = 0; s < 512; ++s) {
            uint8_t* out = framed.data() + s * 2064;
            std::memset(out, 0, 12);
            std::memcpy(out + 12, payload.data() + s * 2048, 2048);
            std::memset(out + 2060, 0, 4);
        }
        benchmark::DoNotOptimize(framed.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * payloadBytes);
}
BENCHMARK(BM_PadByMemcpy);

// Fields of the argument's width read with GetBits over 1 MiB.
void BM_GetBits(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const auto data = RandomBytes(1 << 20);
    const uint64_t fields = (data.size() - 8) * 8 / static_cast<uint64_t>(width);
    for (auto _ : state) {
        VectorStream source(data);
        StreamBitReader reader(&source);
        reader.AlignToByte();
        uint32_t sum = 0;
        for (uint64_t i = 0; i < fields; ++i) sum += reader.GetBits(width);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
    // Seconds per GetBits call (shown in ns when the time unit is ns).
    state.counters["per_call"] =
        benchmark::Counter(static_cast<double>(fields),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GetBits)->Arg(1)->Arg(8)->Arg(13)->Arg(24)->Arg(32);

// A plain loop over the same bytes.
void BM_ByteLoop(benchmark::State& state) {
    const auto data = RandomBytes(1 << 20);
    for (auto _ : state) {
        uint32_t sum = 0;
        for (uint8_t b : data) sum += b;
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_ByteLoop);

} // namespace
