// Speed of copying one 64 MiB file with CopyFileWithStatus (64 KiB chunks through two local file
// channels, with a status) against std::filesystem::copy_file on the same host folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include "bench/BenchDrive.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "dvd/files/FileCopy.h"
#include "dvd/files/FileSpec.h"
#include "dvd/platform/io/Status.h"

namespace {

constexpr int64_t kFileBytes = int64_t{64} << 20;

// A temporary host folder mapped as drive B: holding "B:\source.bin" of 64 MiB; removed at exit.
class SourceDrive {
public:
    // The drive, with B: this benchmark's again: another benchmark of the program may have taken it
    // since.
    static SourceDrive& Get() {
        static SourceDrive drive;
        (void)drive.drive_.Use();
        return drive;
    }
    const std::string& folder() const { return folder_; }
    bool ready() const { return ready_; }

private:
    SourceDrive() : drive_("file_copy_bench"), folder_(drive_.hostFolder()) {
        if (!drive_.mapped()) return;
        const int fd = open((folder_ + "/source.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0) return;
        std::vector<uint8_t> block(1 << 20);
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 31 + i / 4093);
        bool written = true;
        for (int64_t at = 0; at < kFileBytes; at += static_cast<int64_t>(block.size()))
            written =
                written && pwrite(fd, block.data(), block.size(), at) == static_cast<ssize_t>(block.size());
        close(fd);
        ready_ = written;
    }

    BenchDrive drive_;
    std::string folder_;
    bool ready_ = false;
};

void CopyFileWithStatusBench(benchmark::State& state) {
    if (!SourceDrive::Get().ready()) {
        state.SkipWithError("cannot make the source file");
        return;
    }
    const FileSpec source("B:\\source.bin");
    const FileSpec destination("B:\\copy.bin");
    for (auto _ : state) {
        TesmarStatus status;
        CopyFileWithStatus(source, destination, &status);
        benchmark::DoNotOptimize(status.GetProgress());
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(CopyFileWithStatusBench)->Unit(benchmark::kMillisecond);

void FilesystemCopyFileBench(benchmark::State& state) {
    if (!SourceDrive::Get().ready()) {
        state.SkipWithError("cannot make the source file");
        return;
    }
    const std::filesystem::path source = SourceDrive::Get().folder() + "/source.bin";
    const std::filesystem::path destination = SourceDrive::Get().folder() + "/plain-copy.bin";
    for (auto _ : state) {
        std::error_code error;
        std::filesystem::copy_file(source, destination, std::filesystem::copy_options::overwrite_existing,
                                   error);
        if (error) state.SkipWithError("copy_file failed");
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(FilesystemCopyFileBench)->Unit(benchmark::kMillisecond);

} // namespace
