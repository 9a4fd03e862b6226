// Speed of the File Manager's FSRead and FSWrite in 64 KiB blocks over a 16 MiB file on a mapped
// drive, beside pread and pwrite of the same blocks on the same host file, in one run.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "foundation/toolbox/FileManager.h"
#include "outside/win32/files/Drives.h"

namespace {

// Times sequential passes over one 16 MiB file in 64 KiB blocks, through File Manager calls and
// through pread and pwrite on the same host file. File() builds the file on first use and the four
// benchmarks share it; the writers overwrite it in place without truncating, so it keeps its
// length for whichever benchmark runs next. The File Manager pair depends on a position kept with
// the open file and rewinds before each pass, while the host pair gives an offset with every call.
constexpr int32_t kBlock = 64 << 10;
constexpr int32_t kBlocks = 256; // 16 MiB

// A temporary folder mapped as drive B: holding the 16 MiB file "B:\data.bin"; removed at the end.
class BenchFile {
public:
    // ready_ turns true only once the folder, the mapping and the full write have all succeeded.
    // top_ is set before the mapping, so the destructor removes the folder even when a later step
    // fails.
    BenchFile() {
        std::string pattern =
            std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/fm_bench_XXXXXX";
        // mkdtemp replaces the X's in place, so it needs a writable buffer with its own
        // terminating zero.
        std::vector<char> folder(pattern.begin(), pattern.end());
        folder.push_back('\0');
        if (mkdtemp(folder.data()) == nullptr) return;
        top_ = folder.data();
        win32::DriveConfig config;
        config.hostFolder = top_;
        if (!win32::MapDrive('B', config)) return;
        const std::vector<char> bytes(size_t(kBlock) * kBlocks, 'x');
        const int fd = ::open(HostPath().c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        ready_ = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
        if (fd >= 0) ::close(fd);
    }
    BenchFile(const BenchFile&) = delete;
    BenchFile& operator=(const BenchFile&) = delete;
    ~BenchFile() {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        if (!top_.empty()) std::filesystem::remove_all(top_, ignored);
    }
    bool ready() const { return ready_; }
    std::string HostPath() const { return top_ + "/data.bin"; }

private:
    std::string top_;
    bool ready_ = false;
};

BenchFile& File() {
    static BenchFile file;
    return file;
}

int16_t OpenFile(benchmark::State& state) {
    // A Pascal string: the first byte is the length, 11 for B:\data.bin. The literal is split
    // because the B of the drive would otherwise be read as another hex digit of the escape.
    const uint8_t path[] = "\x0B"
                           "B:\\data.bin";
    int16_t refNum = 0;
    // A skip reported here, before the caller's loop starts, keeps the loop body from running with
    // a refNum of 0.
    if (!File().ready() || EMUL_FSOpen(path, 0, 0, &refNum) != 0) state.SkipWithError("no file");
    return refNum;
}

void BM_FSRead(benchmark::State& state) {
    const int16_t refNum = OpenFile(state);
    std::vector<char> buffer(kBlock);
    for (auto _ : state) {
        // Mode 1 counts from the start of the file. The 256 reads end exactly at 16 MiB, so
        // without this the next pass would begin at the end of the file.
        SetFPos(refNum, 1, 0);
        for (int32_t i = 0; i < kBlocks; ++i) {
            // Set afresh for each call, since FSRead takes the wanted byte count here and stores
            // the count it read in the same variable.
            int32_t count = kBlock;
            if (FSRead(refNum, &count, buffer.data()) != 0) state.SkipWithError("read failed");
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    FSClose(refNum);
    state.SetBytesProcessed(int64_t(state.iterations()) * kBlock * kBlocks);
}
BENCHMARK(BM_FSRead)->Unit(benchmark::kMillisecond);

void BM_pread(benchmark::State& state) {
    const int fd = ::open(File().HostPath().c_str(), O_RDONLY);
    if (fd < 0) state.SkipWithError("no file");
    std::vector<char> buffer(kBlock);
    for (auto _ : state) {
        for (int32_t i = 0; i < kBlocks; ++i)
            if (::pread(fd, buffer.data(), kBlock, off_t(i) * kBlock) != kBlock)
                state.SkipWithError("read failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    ::close(fd);
    state.SetBytesProcessed(int64_t(state.iterations()) * kBlock * kBlocks);
}
BENCHMARK(BM_pread)->Unit(benchmark::kMillisecond);

void BM_FSWrite(benchmark::State& state) {
    const int16_t refNum = OpenFile(state);
    const std::vector<char> buffer(kBlock, 'w');
    for (auto _ : state) {
        SetFPos(refNum, 1, 0);
        for (int32_t i = 0; i < kBlocks; ++i) {
            int32_t count = kBlock;
            if (FSWrite(refNum, &count, buffer.data()) != 0) state.SkipWithError("write failed");
        }
    }
    FSClose(refNum);
    state.SetBytesProcessed(int64_t(state.iterations()) * kBlock * kBlocks);
}
BENCHMARK(BM_FSWrite)->Unit(benchmark::kMillisecond);

void BM_pwrite(benchmark::State& state) {
    const int fd = ::open(File().HostPath().c_str(), O_WRONLY);
    if (fd < 0) state.SkipWithError("no file");
    const std::vector<char> buffer(kBlock, 'w');
    for (auto _ : state)
        for (int32_t i = 0; i < kBlocks; ++i)
            if (::pwrite(fd, buffer.data(), kBlock, off_t(i) * kBlock) != kBlock)
                state.SkipWithError("write failed");
    ::close(fd);
    state.SetBytesProcessed(int64_t(state.iterations()) * kBlock * kBlocks);
}
BENCHMARK(BM_pwrite)->Unit(benchmark::kMillisecond);

} // namespace
