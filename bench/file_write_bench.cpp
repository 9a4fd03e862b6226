// Speed of small writes through the FILE package beside the host's write(2) in one run: 100,000
// writes of 100 bytes into a file of a folder mapped as a drive, through FILE_Write with buffering
// off and on, against write(2) of the same bytes to a file of the same folder.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchFilePackage.h"
#include "foundation/file/FileAccess.h"
#include "foundation/file/FilePackage.h"
#include "foundation/file/FileSpecs.h"

namespace {

constexpr int kWrites = 100000;
constexpr int32_t kChunk = 100;

// The temporary folder mapped as T:.
using WriteFolder = BenchFilePackage;

WriteFolder& TheFolder() {
    static WriteFolder folder("corvane-file-write-bench");
    // T: is this benchmark's folder again: another benchmark of the program may have taken it since.
    folder.Use();
    return folder;
}

void WriteThroughPackage(benchmark::State& state, bool buffered) {
    WriteFolder& folder = TheFolder();
    elvast::file::SetFileBuffering(buffered ? 1 : 0);
    const std::string chunk(kChunk, 'w');
    std::string path = "T:\\package.bin";
    for (auto _ : state) {
        std::ofstream(folder.root / "package.bin", std::ios::binary | std::ios::trunc);
        FILEp_FlatLoc location{};
        location.kind = kFILELocPath;
        location.path = path.data();
        Handle spec = nullptr;
        if (elvast::file::New(&location, nullptr, &spec) != 0 || elvast::file::Open(2, spec) != 0) {
            state.SkipWithError("cannot open the file");
            break;
        }
        for (int i = 0; i < kWrites; ++i) {
            int32_t count = kChunk;
            if (elvast::file::Write(spec, &count, chunk.data()) != 0) std::abort();
        }
        if (elvast::file::Dispose(spec) != 0) std::abort();
    }
    elvast::file::SetFileBuffering(0);
    state.SetBytesProcessed(state.iterations() * int64_t(kWrites) * kChunk);
}

void BM_FileWriteUnbuffered(benchmark::State& state) {
    WriteThroughPackage(state, false);
}
BENCHMARK(BM_FileWriteUnbuffered)->Unit(benchmark::kMillisecond);

void BM_FileWriteBuffered(benchmark::State& state) {
    WriteThroughPackage(state, true);
}
BENCHMARK(BM_FileWriteBuffered)->Unit(benchmark::kMillisecond);

// The reference: the host's own unbuffered writes of the same chunks.
void BM_PosixWrite(benchmark::State& state) {
    WriteFolder& folder = TheFolder();
    const std::string chunk(kChunk, 'w');
    const std::string path = (folder.root / "posix.bin").string();
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) std::abort();
        for (int i = 0; i < kWrites; ++i)
            if (::write(fd, chunk.data(), kChunk) != kChunk) std::abort();
        ::close(fd);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kWrites) * kChunk);
}
BENCHMARK(BM_PosixWrite)->Unit(benchmark::kMillisecond);

} // namespace
