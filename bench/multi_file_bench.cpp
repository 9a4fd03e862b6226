// Reading a movie split over several files through the multi-file stream, against one file stream over
// the same bytes in one file.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dvd/files/api/fsapi/WinFileSystems.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/platform/io/MultiFileStream.h"
#include "outside/win32/files/Drives.h"

namespace {

constexpr int kParts = 8;
constexpr int64_t kPartBytes = int64_t{8} << 20; // 64 MiB in all
// A part is 8 MiB / 64 KiB = 128 whole chunks, so reads of this size that start at 0 never need to
// straddle two parts.
constexpr uint32_t kChunk = 64 * 1024;

// Drive M: on a temporary folder holding the parts and one file of all of them.
struct PartsDrive {
    std::filesystem::path folder;
    PartsDrive() {
        // The process id in the name keeps two runs at the same time out of each other's folder,
        // which the destructor deletes whole.
        folder =
            std::filesystem::temp_directory_path() / ("corvane-multi-file-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        std::vector<char> bytes(static_cast<size_t>(kPartBytes));
        std::ofstream whole(folder / "whole.bin", std::ios::binary);
        for (int part = 0; part < kParts; ++part) {
            // Adding the part number makes the parts differ: byte 10 of part 2 is 310 + 2 = 312,
            // stored as its low eight bits, 56.
            for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 + part);
            std::ofstream(folder / ("part" + std::to_string(part) + ".bin"), std::ios::binary)
                .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            whole.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        win32::DriveConfig config;
        config.hostFolder = folder.string();
        win32::MapDrive('M', config);
        InstallWindowsFileSystems();
    }
    ~PartsDrive() { std::filesystem::remove_all(folder); }
};

// Built by the first benchmark that runs, before its timed loop, then shared; the files are
// deleted at program exit.
PartsDrive& TheDrive() {
    static PartsDrive drive;
    return drive;
}

int64_t ReadAll(rt_stream& stream) {
    std::vector<uint8_t> buffer(kChunk);
    int64_t total = 0;
    for (;;) {
        uint32_t got = 0;
        const int32_t rc = stream.Read(buffer.data(), kChunk, &got);
        // Counted before the result is tested, so bytes delivered together with a nonzero code
        // still enter the total.
        total += got;
        if (rc != 0 || got == 0) break;
    }
    return total;
}

void BM_MultiFileRead(benchmark::State& state) {
    TheDrive();
    for (auto _ : state) {
        // The stream is built and its parts are added inside the timed loop, in the order they
        // were written to whole.bin, so this setup counts towards the measured time, as the
        // constructor does in BM_OneFileRead.
        multi_rt_stream stream(false);
        for (int part = 0; part < kParts; ++part)
            (void)stream.AddFile(("M:\\part" + std::to_string(part) + ".bin").c_str(), 0);
        benchmark::DoNotOptimize(ReadAll(stream));
    }
    state.SetBytesProcessed(state.iterations() * kParts * kPartBytes);
}

void BM_OneFileRead(benchmark::State& state) {
    TheDrive();
    for (auto _ : state) {
        universal_file_rt_stream stream("M:\\whole.bin", 8);
        benchmark::DoNotOptimize(ReadAll(stream));
    }
    state.SetBytesProcessed(state.iterations() * kParts * kPartBytes);
}

BENCHMARK(BM_MultiFileRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneFileRead)->Unit(benchmark::kMillisecond);

} // namespace
