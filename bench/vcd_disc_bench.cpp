// Speed of the VideoCD example on an 87 MB MPEG-1 source (8 minutes 20 seconds at VideoCD rates, made
// once by ffmpeg; 10 s in the smoke run, bench/BenchSmoke.h): the engine's part (import, planning and the
// volume folder), the whole example (that and the BIN/CUE image), and vcdimager making a BIN/CUE image of the
// same source in the same run. Each iteration starts from a folder holding only the source.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchSmoke.h"
#include "examples/vcd_disc/VcdBinCue.h"
#include "examples/vcd_disc/VcdDisc.h"
#include "outside/win32/files/Drives.h"

namespace {

// A folder removed with everything in it when the program ends.
struct BenchFolder {
    std::filesystem::path path;
    ~BenchFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

// The folder with source.mpg, made once; empty when ffmpeg could not make it.
const std::filesystem::path& SourceFolder() {
    static BenchFolder scratch;
    static const std::filesystem::path folder = [] {
        std::filesystem::path made =
            std::filesystem::temp_directory_path() / ("vcd_disc_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(made);
        scratch.path = made;
        const std::string command = "ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                                    "color=c=gray:size=352x240:rate=30000/1001 -f lavfi -i "
                                    "sine=sample_rate=44100 -t " +
                                    std::to_string(BenchSmokeOr(500, 10)) + " -threads 1 -target ntsc-vcd '" +
                                    (made / "source.mpg").string() + "'";
        if (std::system(command.c_str()) != 0) return std::filesystem::path();
        return made;
    }();
    return folder;
}

// Removes what an earlier iteration wrote, keeping the source.
void ClearOutputs(const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename() != "source.mpg") std::filesystem::remove_all(entry.path());
}

void RunExample(benchmark::State& state, bool withImage) {
    const std::filesystem::path& folder = SourceFolder();
    if (folder.empty()) {
        state.SkipWithError("ffmpeg could not make the source");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        ClearOutputs(folder);
        win32::ResetDrives();
        if (!vcddisc::StartEngine('V', folder.string())) {
            state.SkipWithError("cannot map the drive");
            break;
        }
        state.ResumeTiming();
        const vcddisc::BinCueLayout layout = vcddisc::BuildVcdFolder('V', folder.string(), "source.mpg");
        if (withImage)
            vcddisc::WriteVcdBinCue(layout, (folder / "disc.bin").string(), (folder / "disc.cue").string());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(std::filesystem::file_size(folder / "source.mpg")));
}

void VcdEngineFolderBench(benchmark::State& state) {
    RunExample(state, false);
}
BENCHMARK(VcdEngineFolderBench)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

void VcdExampleBinCueBench(benchmark::State& state) {
    RunExample(state, true);
}
BENCHMARK(VcdExampleBinCueBench)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(3))
    ->UseRealTime();

// The outside reference: vcdimager's whole job from the same source to a BIN/CUE image.
void VcdimagerBinCueBench(benchmark::State& state) {
    const std::filesystem::path& folder = SourceFolder();
    if (folder.empty()) {
        state.SkipWithError("ffmpeg could not make the source");
        return;
    }
    const std::string command = "cd '" + folder.string() +
                                "' && vcdimager -t vcd2 -c peer.cue -b peer.bin source.mpg >/dev/null 2>&1";
    for (auto _ : state) {
        state.PauseTiming();
        ClearOutputs(folder);
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("vcdimager failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * int64_t(std::filesystem::file_size(folder / "source.mpg")));
}
BENCHMARK(VcdimagerBinCueBench)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

} // namespace
