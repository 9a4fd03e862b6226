// Speed of sequential 2 KB reads from a disk file through buffered_rt_stream (128 KB read ring
// over a plain positioned-read stream) against fread and against unbuffered positioned reads.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dvd/platform/base/streams/BufferedStream.h"
#include "dvd/platform/base/streams/rt_stream.h"

namespace {

// 16 MiB, a whole multiple of both the 2048-byte read and the 1 MiB block that fills the file:
// 8192 full reads, then one at the end of the file that gets nothing.
constexpr size_t kFileSize = 16 << 20;
constexpr uint32_t kReadSize = 2048;

// A file-like stream over a POSIX descriptor (not owned), for this measurement only.
class PreadStream : public file_rt_stream {
public:
    explicit PreadStream(int fd) : fd_(fd) {}
    int32_t ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) override {
        // pread takes its position as an argument and leaves the descriptor's own offset alone, so
        // one descriptor can serve pass after pass without rewinding.
        const ssize_t r = pread(fd_, buf, n, pos);
        *got = r > 0 ? static_cast<uint32_t>(r) : 0;
        // Only a negative result counts as failure. The end of the file is kStreamOK with *got at
        // 0, so callers must look at the count to stop.
        return lastError_ = r < 0 ? kStreamFailed : kStreamOK;
    }
    int32_t WriteAt(int64_t, const void*, uint32_t, uint32_t* written) override {
        *written = 0;
        return kStreamFailed;
    }
    int32_t GetSize(int64_t* size) override {
        *size = lseek(fd_, 0, SEEK_END);
        return kStreamOK;
    }
    int32_t SetSize(int64_t) override { return kStreamFailed; }

private:
    int fd_;
};

// The test file, made once per run in the temporary folder and removed at exit.
const std::string& TestFile() {
    static const std::string path = [] {
        std::string p = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
        p += "/buffered_stream_bench_XXXXXX";
        // mkstemp writes the chosen name over the X's in place, so it needs a writable,
        // null-terminated buffer.
        std::vector<char> name(p.begin(), p.end());
        name.push_back('\0');
        const int fd = mkstemp(name.data());
        std::vector<uint8_t> block(1 << 20);
        // The cast keeps the low byte, so the pattern repeats every 256 bytes: i = 9 gives 279,
        // stored as 23.
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 31);
        for (size_t done = 0; done < kFileSize; done += block.size())
            if (write(fd, block.data(), block.size()) < 0) break;
        close(fd);
        std::string made(name.data());
        // atexit takes a plain function pointer, so the lambda cannot capture the path and reads
        // this static instead. It is constructed before the handler is registered, so the handler
        // runs before its destruction.
        static std::string toRemove = made;
        std::atexit([] { std::remove(toRemove.c_str()); });
        return made;
    }();
    return path;
}

void BM_BufferedStream2KReads(benchmark::State& state) {
    const int fd = open(TestFile().c_str(), O_RDONLY);
    std::vector<uint8_t> buf(kReadSize);
    for (auto _ : state) {
        PreadStream file(fd);
        buffered_rt_stream stream(&file, static_cast<int32_t>(state.range(0)), 0);
        uint32_t got = 0;
        // The count alone ends the pass: the first read that gives fewer than 2048 bytes is the
        // last.
        do {
            (void)stream.Read(buf.data(), kReadSize, &got);
            benchmark::DoNotOptimize(buf.data());
        } while (got == kReadSize);
    }
    close(fd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_BufferedStream2KReads)->Arg(128 << 10)->Arg(1280 << 10);

void BM_Fread2KReads(benchmark::State& state) {
    std::vector<uint8_t> buf(kReadSize);
    for (auto _ : state) {
        // Opening and closing are inside the timed loop here, while the two stream benchmarks open
        // their descriptor once before it.
        FILE* f = std::fopen(TestFile().c_str(), "rb");
        while (std::fread(buf.data(), 1, kReadSize, f) == kReadSize) benchmark::DoNotOptimize(buf.data());
        std::fclose(f);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_Fread2KReads);

void BM_Unbuffered2KReads(benchmark::State& state) {
    const int fd = open(TestFile().c_str(), O_RDONLY);
    std::vector<uint8_t> buf(kReadSize);
    for (auto _ : state) {
        PreadStream file(fd);
        uint32_t got = 0;
        do {
            (void)file.Read(buf.data(), kReadSize, &got);
            benchmark::DoNotOptimize(buf.data());
        } while (got == kReadSize);
    }
    close(fd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_Unbuffered2KReads);

} // namespace
