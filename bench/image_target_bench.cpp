// Speed of the image file target: 1 GiB written through its stream (the ring, the mover thread and the
// file) against plain write() calls of the same pieces into a host file, each reported also against
// memcpy of the same number of bytes ("x_memcpy"); rates are of wall time, as the mover thread works
// beside the producer. Anchor: a 111 MB bridge image in 0.24 s (about 460 MB/s). The smoke run
// (bench/BenchSmoke.h) writes 64 MiB, still many times the ring.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchDrive.h"
#include "bench/BenchSmoke.h"
#include "bench/MemcpyRatio.h"
#include "dvd/files/FileSpec.h"
#include "dvd/image/targets/RealTimeTarget.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/schemas/image/ImageSink.h"

namespace {

const int64_t kImageBytes = BenchSmokeOr(int64_t{1} << 30, int64_t{64} << 20);
constexpr size_t kPieceBytes = size_t{1} << 20; // what the image builder writes at a time
constexpr size_t kMemcpySampleBytes = size_t{64} << 20;
constexpr int32_t kBenchRingBytes = 2621440;

BenchDrive& TargetDrive() {
    static BenchDrive drive("image_target_bench");
    return drive;
}

// One piece of image bytes, written over and over.
const std::vector<uint8_t>& Piece() {
    static const std::vector<uint8_t> piece = [] {
        std::vector<uint8_t> bytes(kPieceBytes);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 31 + i / 2048);
        return bytes;
    }();
    return piece;
}

// Seconds of the loop per iteration over the seconds of a memcpy of the image's size.
void SetMemcpyRatio(benchmark::State& state, double seconds) {
    const double copy = MemcpySeconds(kMemcpySampleBytes) * double(kImageBytes) / double(kMemcpySampleBytes);
    if (state.iterations() > 0 && copy > 0)
        state.counters["x_memcpy"] = seconds / double(state.iterations()) / copy;
    state.SetBytesProcessed(state.iterations() * kImageBytes);
}

void FileTargetBench(benchmark::State& state) {
    // B: is this benchmark's drive again: another benchmark of the program may have taken it since.
    if (!TargetDrive().Use()) {
        state.SkipWithError("cannot map the drive");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        // A new file each time, as the reference's open truncates its own: the last run's cached
        // blocks rewritten in place would be another measure.
        state.PauseTiming();
        std::filesystem::remove(TargetDrive().hostFolder() + "/image.iso");
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        FileSpec path("B:\\image.iso");
        FileTarget target(Image::ImageSink(), path, 0, nullptr, kBenchRingBytes);
        target.BeginImage(kImageBytes, 0, 2048);
        target.Preroll(0, 0);
        rt_stream* stream = target.GetStream();
        uint32_t written = 0;
        for (int64_t at = 0; at < kImageBytes; at += int64_t(kPieceBytes)) {
            if (stream->Write(Piece().data(), uint32_t(kPieceBytes), &written) != 0) {
                state.SkipWithError("write failed");
                break;
            }
        }
        target.EndImage();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    SetMemcpyRatio(state, seconds);
}
BENCHMARK(FileTargetBench)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(2))->UseRealTime();

void PosixWriteBench(benchmark::State& state) {
    // B: is this benchmark's drive again: another benchmark of the program may have taken it since.
    if (!TargetDrive().Use()) {
        state.SkipWithError("cannot map the drive");
        return;
    }
    const std::string path = TargetDrive().hostFolder() + "/plain.iso";
    double seconds = 0;
    for (auto _ : state) {
        // A new file each time, as for the target.
        state.PauseTiming();
        std::filesystem::remove(path);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0) {
            state.SkipWithError("cannot open the file");
            break;
        }
        for (int64_t at = 0; at < kImageBytes; at += int64_t(kPieceBytes)) {
            if (write(fd, Piece().data(), kPieceBytes) != ssize_t(kPieceBytes)) {
                state.SkipWithError("write failed");
                break;
            }
        }
        close(fd);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    SetMemcpyRatio(state, seconds);
}
BENCHMARK(PosixWriteBench)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(2))->UseRealTime();

} // namespace
