// Speed of the Huffman coder stream (encode and decode, MB/s of plain bytes) against memcpy and
// zlib at level 1 on the same data.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dvd/platform/base/streams/RingStream.h"
#include "dvd/platform/base/streams/SimpleStreams.h"
#include "dvd/tree/formats/HuffmanStream.h"

namespace {

// Builds one deterministic megabyte of plain bytes and runs it through the Huffman coder, zlib and
// memcpy, so that the rates compare directly. Plain() makes the data on its first call and hands
// out the same vector afterwards. Encoding writes into a null stream, while decoding first gets
// its input from Coded(), which encodes the same data into memory outside the timed loop. Encoder
// and decoder must load the same code table before the first Write or Read.
constexpr size_t kPlainSize = 1 << 20;

// Bytes shaped like a tree body: little-endian record words with small values, and names.
const std::vector<uint8_t>& Plain() {
    static const std::vector<uint8_t> data = [] {
        std::vector<uint8_t> v;
        v.reserve(kPlainSize);
        // The fixed seed gives the same bytes in each run, which keeps rates and ratios comparable
        // between runs.
        std::mt19937 rng(42);
        const char* names[] = {"Title", "Chapter", "start", "duration", "FileReference",
                               "name",  "aspect",  "Menu",  "button",   "audio"};
        while (v.size() < kPlainSize) {
            const uint32_t kind = 0x30000000u | (rng() % 40);
            const uint32_t value = rng() % 1000;
            // Low byte first: a value of 999 (0x3E7) is stored as E7 03 00 00.
            for (uint32_t w : {kind, value})
                for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(w >> (8 * i)));
            if (rng() % 4 == 0) {
                const std::string n = names[rng() % 10];
                v.insert(v.end(), n.begin(), n.end());
                // Zero padding keeps the next record on a 4-byte boundary: "Title" (5 bytes) gets
                // 3 zeros, "name" (4 bytes) gets none because of the outer % 4.
                v.resize(v.size() + (4 - n.size() % 4) % 4, 0);
            }
        }
        // The last round can run past the end by up to 20 bytes, so the surplus is cut off.
        v.resize(kPlainSize);
        return v;
    }();
    return data;
}

std::vector<uint8_t> Coded() {
    // Collect the coded body through a ring large enough to hold it.
    std::vector<uint8_t> memory(2 * kPlainSize);
    ring_rt_stream sink(memory.data(), static_cast<int32_t>(memory.size()));
    huffman_rt_stream coder(&sink);
    coder.LoadCodeTable(BuiltInHuffmanTable(), 0);
    uint32_t n = 0;
    (void)coder.Write(Plain().data(), static_cast<uint32_t>(kPlainSize), &n);
    (void)coder.Flush();
    // The write position is the coded length, so it is read only after Flush; the unused rest of
    // the buffer is dropped.
    memory.resize(static_cast<size_t>(sink.GetWritePos()));
    return memory;
}

void BM_HuffmanEncode(benchmark::State& state) {
    null_rt_stream sink;
    for (auto _ : state) {
        // A new coder per iteration starts each pass from the same state, so construction and
        // table loading are part of the measured time.
        huffman_rt_stream coder(&sink);
        coder.LoadCodeTable(BuiltInHuffmanTable(), 0);
        uint32_t n = 0;
        (void)coder.Write(Plain().data(), static_cast<uint32_t>(kPlainSize), &n);
        (void)coder.Flush();
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPlainSize));
}
BENCHMARK(BM_HuffmanEncode);

void BM_HuffmanDecode(benchmark::State& state) {
    std::vector<uint8_t> coded = Coded();
    std::vector<uint8_t> out(kPlainSize);
    // Coded size over plain size: 0.5 would mean half the bytes, and lower is better.
    state.counters["ratio"] = double(coded.size()) / kPlainSize;
    for (auto _ : state) {
        // The ring is laid over the coded bytes already in memory; moving its write position to
        // their end presents them as written, without a copy.
        ring_rt_stream source(coded.data(), static_cast<int32_t>(coded.size()));
        (void)source.SetWritePos(static_cast<int64_t>(coded.size()));
        huffman_rt_stream coder(&source);
        coder.LoadCodeTable(BuiltInHuffmanTable(), 0);
        uint32_t got = 0;
        (void)coder.Read(out.data(), static_cast<uint32_t>(kPlainSize), &got);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPlainSize));
}
BENCHMARK(BM_HuffmanDecode);

void BM_Memcpy(benchmark::State& state) {
    std::vector<uint8_t> out(kPlainSize);
    for (auto _ : state) {
        std::memcpy(out.data(), Plain().data(), kPlainSize);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPlainSize));
}
BENCHMARK(BM_Memcpy);

void BM_ZlibLevel1Compress(benchmark::State& state) {
    std::vector<uint8_t> out(compressBound(kPlainSize));
    uLongf size = 0;
    for (auto _ : state) {
        // compress2 takes the buffer's capacity in size and returns the compressed length there,
        // so it is set again before each call.
        size = out.size();
        compress2(out.data(), &size, Plain().data(), kPlainSize, 1);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["ratio"] = double(size) / kPlainSize;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPlainSize));
}
BENCHMARK(BM_ZlibLevel1Compress);

void BM_ZlibLevel1Uncompress(benchmark::State& state) {
    std::vector<uint8_t> packed(compressBound(kPlainSize));
    uLongf packedSize = packed.size();
    compress2(packed.data(), &packedSize, Plain().data(), kPlainSize, 1);
    std::vector<uint8_t> out(kPlainSize);
    for (auto _ : state) {
        uLongf size = out.size();
        uncompress(out.data(), &size, packed.data(), packedSize);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPlainSize));
}
BENCHMARK(BM_ZlibLevel1Uncompress);

} // namespace
