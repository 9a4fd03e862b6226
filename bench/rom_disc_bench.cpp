// Speed of DR_ROMBuildToDisc, called through the engine's C interface as a caller does: a data tree of
// about 111 MB (one folder of eight files and a subfolder of four, random bytes made once per run)
// recorded onto a blank disc in the simulated DVD-R recorder, beside genisoimage writing an ISO 9660 +
// Joliet image of the same folder. Each run records onto a fresh blank disc.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/ApiRecords.h"
#include "bench/BenchPaths.h"
#include "dvd/api/DravelAPI.h"
#include "outside/qorvel/SimulatedHost.h"
#include "outside/qorvel/Simulator.h"

namespace {

namespace fs = std::filesystem;

// The data folder below a temporary folder that goes with the program; empty `tree` when it could not
// be made.
struct DataTree {
    std::string folder;
    std::string tree; // "<folder>/data"
    uint64_t bytes = 0;
    DataTree() {
        char pattern[] = "/tmp/rom_disc_bench_XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        folder = pattern;
        const std::string data = folder + "/data";
        // 8 files of 9 MB and 4 of 9.75 MB: 111 MB in all.
        std::string command = "mkdir -p '" + data + "/sub'";
        for (int i = 0; i < 8; ++i)
            command += " && head -c 9437184 /dev/urandom > '" + data + "/part" + std::to_string(i) + ".bin'";
        for (int i = 0; i < 4; ++i)
            command +=
                " && head -c 10223616 /dev/urandom > '" + data + "/sub/more" + std::to_string(i) + ".bin'";
        if (std::system(command.c_str()) != 0) return;
        for (const auto& entry : fs::recursive_directory_iterator(data))
            if (entry.is_regular_file()) bytes += entry.file_size();
        tree = data;
    }
    ~DataTree() {
        if (!folder.empty()) std::system(("rm -rf '" + folder + "'").c_str());
    }
    DataTree(const DataTree&) = delete;
    DataTree& operator=(const DataTree&) = delete;
};

const DataTree& BenchTree() {
    static DataTree tree;
    return tree;
}

// The engine's waits for the recorder skipped, when it carries its test hooks (a build with tests).
void SkipRecorderWaits(bool skip) {
    if (const auto countSleeps =
            reinterpret_cast<void (*)(int32_t)>(dlsym(RTLD_DEFAULT, "ParvaneTestCountSleeps")))
        countSleeps(skip ? 1 : 0);
}

// The project holding the data tree; "" or the failed step.
std::string MakeDataProject(const DataTree& in, DR_Project& project) {
    if (DR_Initialize() != 0) return "DR_Initialize";
    DR_String* name = ApiText("bench");
    DR_String* base = ApiEnginePath(in.folder);
    project = DR_NewDR(name, base, 1, 0);
    DR_FreeString(name);
    DR_FreeString(base);
    if (DR_GetLastError() != 0) return "DR_NewDR";
    DR_String* path = ApiEnginePath(in.tree);
    DR_String* target = ApiText("");
    const bool added = DR_ROMAdd(project, &path, 1, target);
    DR_FreeString(path);
    DR_FreeString(target);
    return added ? "" : "DR_ROMAdd";
}

void BM_ROMBuildToDisc(benchmark::State& state) {
    const DataTree& in = BenchTree();
    if (in.tree.empty()) {
        state.SkipWithError("the data tree could not be made");
        return;
    }
    const std::string image = in.folder + "/disc.img";
    qorvel::SimulatedHost recorder;
    std::string failed =
        recorder.Start(in.folder + "/recorder", BenchPath("ROM_DISC_BENCH_RECORDING_MODULE"));
    if (failed.empty() && qorvel::AddRecorder(recorder.Adapter(), 0, qorvel::DvdRecorderOnDriveR(image)) < 0)
        failed = "the recorder cannot be added";
    SkipRecorderWaits(true);
    DR_Project project = nullptr;
    if (failed.empty()) failed = MakeDataProject(in, project);
    DR_String* label = ApiText("BENCH DATA");
    int64_t blocks = 0;
    for (auto _ : state) {
        if (!failed.empty()) break;
        state.PauseTiming();
        const int32_t before = recorder.LoadBlankDisc(0, image);
        if (DR_SelectDevice(0) != 0) failed = "DR_SelectDevice";
        DR_SetMediaInTest(false);
        state.ResumeTiming();
        if (failed.empty() && DR_ROMBuildToDisc(project, label, nullptr, 0) != 0)
            failed = "DR_ROMBuildToDisc";
        state.PauseTiming();
        DR_UnSelectDevice();
        blocks = recorder.BlocksWritten(0) - before;
        if (failed.empty() && blocks <= 0) failed = "no block written";
        state.ResumeTiming();
    }
    DR_FreeString(label);
    DR_DisposeProject(project);
    DR_Deinitialize();
    SkipRecorderWaits(false);
    recorder.Stop();
    if (!failed.empty()) state.SkipWithError(("failed: " + failed).c_str());
    state.counters["disc_MB"] = double(blocks) * 2048.0 / 1e6;
    state.SetBytesProcessed(state.iterations() * int64_t(in.bytes));
}
BENCHMARK(BM_ROMBuildToDisc)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The reference: genisoimage writes an ISO 9660 + Joliet image of the same folder.
void BM_GenisoimageData(benchmark::State& state) {
    const DataTree& in = BenchTree();
    if (in.tree.empty()) {
        state.SkipWithError("the data tree could not be made");
        return;
    }
    const std::string command = "genisoimage -quiet -J -r -V 'BENCH DATA' -o '" + in.folder +
                                "/reference.iso' '" + in.tree + "' >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("genisoimage failed");
    std::system(("rm -f '" + in.folder + "/reference.iso'").c_str());
    state.SetBytesProcessed(state.iterations() * int64_t(in.bytes));
}
BENCHMARK(BM_GenisoimageData)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
