// Speed of writing 100 MB through the codec's buffered file stream (reserve/commit in 2 KB pieces,
// and write_bytes of 64 KB blocks) against fwrite through a stdio buffer of the same 0x20100 bytes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "encoder/gildane/streams/FileStream.h"
#include "outside/vivezudadev/BufStream.h"
#include "outside/win32/Process.h"

namespace {

constexpr uint64_t kTotal = 100ull << 20;
constexpr uint32_t kBufferSize = 0x20100;
constexpr uint32_t kPiece = 2048;
constexpr uint32_t kBlock = 64 << 10;

std::string HostFile() {
    const char* folder = std::getenv("TMPDIR");
    // The process in the name: two runs at once each write and remove a file of their own.
    return std::string(folder != nullptr ? folder : "/tmp") + "/file_stream_bench-" +
           std::to_string(getpid()) + ".m2v";
}

const std::vector<uint8_t>& Payload() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(kBlock);
        for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 31);
        return b;
    }();
    return bytes;
}

// Opens the stream once per iteration, lets write fill it with kTotal bytes and closes it.
template <typename Write> void RunStream(benchmark::State& state, Write write) {
    const std::string path = win32::HostPathToDriveC(HostFile());
    for (auto _ : state) {
        vivezudadev::bufstream* stream = gildane::bufstream_open_file(path.c_str(), kBufferSize, nullptr);
        if (stream == nullptr) {
            state.SkipWithError("open failed");
            break;
        }
        write(stream);
        stream->destroy(stream);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kTotal));
    std::remove(HostFile().c_str());
}

void BM_StreamReserveCommit(benchmark::State& state) {
    RunStream(state, [](vivezudadev::bufstream* stream) {
        for (uint64_t done = 0; done < kTotal; done += kPiece) {
            uint8_t* at = stream->reserve(stream, kPiece);
            std::memcpy(at, Payload().data(), kPiece);
            stream->commit(stream, kPiece);
        }
    });
}

void BM_StreamWriteBytes(benchmark::State& state) {
    RunStream(state, [](vivezudadev::bufstream* stream) {
        for (uint64_t done = 0; done < kTotal; done += kBlock)
            stream->write_bytes(stream, Payload().data(), kBlock);
    });
}

// The reference: stdio with the same buffer size, written in the same 2 KB pieces.
void BM_FwriteReference(benchmark::State& state) {
    std::vector<char> buffer(kBufferSize);
    for (auto _ : state) {
        std::FILE* file = std::fopen(HostFile().c_str(), "wb");
        if (file == nullptr) {
            state.SkipWithError("open failed");
            break;
        }
        std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
        for (uint64_t done = 0; done < kTotal; done += kPiece) std::fwrite(Payload().data(), 1, kPiece, file);
        std::fclose(file);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kTotal));
    std::remove(HostFile().c_str());
}

BENCHMARK(BM_StreamReserveCommit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamWriteBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FwriteReference)->Unit(benchmark::kMillisecond);

} // namespace
