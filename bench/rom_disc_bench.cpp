// Speed of DR_ROMBuildToDisc, called through the engine's C interface as a caller does: a data tree of
// about 111 MB (one folder of eight files and a subfolder of four, random bytes made once per run)
// recorded onto a blank disc in the simulated DVD-R recorder, beside genisoimage writing an ISO 9660 +
// Joliet image of the same folder. Each run records onto a fresh blank disc. Then images of many small
// files (1,000 and 10,000 of 4 KiB in one folder), each size a round of its own in this one process
// (the engine started and ended, a new project and a new simulated recorder), beside genisoimage
// writing a UDF bridge image with Joliet and Rock Ridge of the same folder.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "bench/ApiRecords.h"
#include "bench/BenchPaths.h"
#include "bench/BenchSmoke.h"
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
        if (!MakeFolder()) return;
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
    // `count` files of 4 KiB in one folder, named file00000.bin and up.
    explicit DataTree(int count) {
        if (!MakeFolder()) return;
        const std::string data = folder + "/data";
        const std::string command = "mkdir -p '" + data + "' && head -c " + std::to_string(4096 * count) +
                                    " /dev/urandom | (cd '" + data + "' && split -a 5 -d -b 4096 " +
                                    "--additional-suffix=.bin - file)";
        if (std::system(command.c_str()) != 0) return;
        bytes = uint64_t(4096) * uint64_t(count);
        tree = data;
    }
    bool MakeFolder() {
        char pattern[] = "/tmp/rom_disc_bench_XXXXXX";
        if (mkdtemp(pattern) == nullptr) return false;
        folder = pattern;
        return true;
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
            failed = "DR_ROMBuildToDisc: " + ApiLastErrorText();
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
BENCHMARK(BM_ROMBuildToDisc)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(3));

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
BENCHMARK(BM_GenisoimageData)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(3));

// A folder of `count` files of 4 KiB (random bytes, made once per size per run).
const DataTree& ManyFiles(int count) {
    static std::map<int, std::unique_ptr<DataTree>> made;
    std::unique_ptr<DataTree>& tree = made[count];
    if (!tree) tree = std::make_unique<DataTree>(count);
    return *tree;
}

// One round: the engine started, a new project of the folder, a new recorder with a blank disc, the
// disc recorded, everything ended again.
void BM_ROMManyFilesToDisc(benchmark::State& state) {
    const DataTree& in = ManyFiles(int(state.range(0)));
    if (in.tree.empty()) {
        state.SkipWithError("the files could not be made");
        return;
    }
    const std::string image = in.folder + "/disc.img";
    std::string failed;
    static int round = 1; // of this process
    for (auto _ : state) {
        state.PauseTiming();
        qorvel::SimulatedHost recorder;
        failed = recorder.Start(in.folder + "/recorder", BenchPath("ROM_DISC_BENCH_RECORDING_MODULE"));
        if (failed.empty() &&
            qorvel::AddRecorder(recorder.Adapter(), 0, qorvel::DvdRecorderOnDriveR(image)) < 0)
            failed = "the recorder cannot be added";
        SkipRecorderWaits(true);
        if (failed.empty()) recorder.LoadBlankDisc(0, image);
        state.ResumeTiming();
        DR_Project project = nullptr;
        if (failed.empty()) failed = MakeDataProject(in, project);
        if (failed.empty() && DR_SelectDevice(0) != 0) failed = "DR_SelectDevice";
        DR_SetMediaInTest(false);
        DR_String* label = ApiText("MANY FILES");
        if (failed.empty() && DR_ROMBuildToDisc(project, label, nullptr, 0) != 0) {
            failed = "DR_ROMBuildToDisc in round " + std::to_string(round) + ": " + ApiLastErrorText();
        }
        ++round;
        DR_FreeString(label);
        DR_UnSelectDevice();
        DR_DisposeProject(project);
        DR_Deinitialize();
        state.PauseTiming();
        if (failed.empty() && recorder.BlocksWritten(0) <= 0) failed = "no block written";
        SkipRecorderWaits(false);
        recorder.Stop();
        state.ResumeTiming();
        if (!failed.empty()) break;
    }
    if (!failed.empty()) state.SkipWithError(("failed: " + failed).c_str());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ROMManyFilesToDisc)
    ->Arg(1000)
    ->Apply(BenchLargerArgs<10000>)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(BenchIterations(3));

void BM_GenisoimageManyFiles(benchmark::State& state) {
    const DataTree& in = ManyFiles(int(state.range(0)));
    if (in.tree.empty()) {
        state.SkipWithError("the files could not be made");
        return;
    }
    const std::string command = "genisoimage -quiet -udf -J -r -V 'MANY FILES' -o '" + in.folder +
                                "/reference.iso' '" + in.tree + "' >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("genisoimage failed");
    std::system(("rm -f '" + in.folder + "/reference.iso'").c_str());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GenisoimageManyFiles)
    ->Arg(1000)
    ->Apply(BenchLargerArgs<10000>)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(BenchIterations(3));

} // namespace
