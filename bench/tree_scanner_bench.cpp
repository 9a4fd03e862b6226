// Speed of the tree scanner on one disk folder of n files (500, 2,000 and 8,000: time must grow in
// proportion) and on 10,000 files in 100 folders (the from-disk part of an image's preparation), each
// beside genisoimage reading the same tree into a UDF + Joliet image in one run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/BenchDrive.h"
#include "bench/BenchSmoke.h"
#include "dvd/files/FileSpec.h"
#include "dvd/image/TreeScanner.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageSchemas.h"
#include "dvd/tree/AVTree.h"

namespace {

BenchDrive& ScanDrive() {
    static BenchDrive drive("tree_scanner_bench");
    return drive;
}

// The folder "flat<n>" of n small files on B: (made once per n); its host path.
std::string FlatFolder(int64_t files) {
    const std::filesystem::path folder =
        std::filesystem::path(ScanDrive().hostFolder()) / ("flat" + std::to_string(files));
    if (!std::filesystem::exists(folder)) {
        std::filesystem::create_directories(folder);
        for (int64_t i = 0; i < files; ++i)
            std::ofstream(folder / ("Picture number " + std::to_string(i) + ".jpg")) << i;
    }
    return folder.string();
}

// The folders of the wide tree: 100, 10 in the smoke run (bench/BenchSmoke.h); 100 files in each.
const int kWideFolders = BenchSmokeOr(100, 10);
constexpr int kWideFilesPerFolder = 100;

// The folder "tree" of kWideFolders folders of 100 small files on B: (made once); its host path.
std::string WideTree() {
    const std::filesystem::path tree = std::filesystem::path(ScanDrive().hostFolder()) / "tree";
    if (!std::filesystem::exists(tree)) {
        for (int f = 0; f < kWideFolders; ++f) {
            const std::filesystem::path folder = tree / ("Folder " + std::to_string(f));
            std::filesystem::create_directories(folder);
            for (int i = 0; i < kWideFilesPerFolder; ++i)
                std::ofstream(folder / ("A rather long file name " + std::to_string(i) + ".data")) << i;
        }
    }
    return tree.string();
}

// Scans the folder `source` of B: (host folder `host`, `files` files) into a fresh tree per run.
void RunScans(benchmark::State& state, const std::string& source, int64_t files) {
    Image::RegisterDirEntryPrototypes();
    const FileSpec folder("B:\\" + source);
    for (auto _ : state) {
        state.PauseTiming();
        NodePtr node{new AVTree(InternName("DirEntry"))};
        Image::DirEntry root(
            EditorLocator{node->AsMultiNode(), node->AsMultiNode(), AVUndoAccessor(), nullptr});
        state.ResumeTiming();
        TreeScanner scanner(root, nullptr, 1);
        scanner.ScanFolder(folder);
    }
    state.SetItemsProcessed(state.iterations() * files);
}

// The reference: genisoimage reads the same host folder and writes its image to nowhere.
void RunGenisoimage(benchmark::State& state, const std::string& host, int64_t files) {
    const std::string command = "genisoimage -quiet -udf -J -o /dev/null '" + host + "' >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("genisoimage failed");
    state.SetItemsProcessed(state.iterations() * files);
}

void BM_ScanWideTree(benchmark::State& state) {
    // B: is this benchmark's drive again: another benchmark of the program may have taken it since.
    if (!ScanDrive().Use()) return state.SkipWithError("cannot map the drive");
    WideTree();
    RunScans(state, "tree", kWideFolders * kWideFilesPerFolder);
}
BENCHMARK(BM_ScanWideTree)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GenisoimageWideTreeReference(benchmark::State& state) {
    // B: is this benchmark's drive again: another benchmark of the program may have taken it since.
    if (!ScanDrive().Use()) return state.SkipWithError("cannot map the drive");
    RunGenisoimage(state, WideTree(), kWideFolders * kWideFilesPerFolder);
}
BENCHMARK(BM_GenisoimageWideTreeReference)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScanOneFolder(benchmark::State& state) {
    // B: is this benchmark's drive again: another benchmark of the program may have taken it since.
    if (!ScanDrive().Use()) return state.SkipWithError("cannot map the drive");
    FlatFolder(state.range(0));
    RunScans(state, "flat" + std::to_string(state.range(0)), state.range(0));
}
BENCHMARK(BM_ScanOneFolder)
    ->Arg(500)
    ->Apply(BenchLargerArgs<2000, 8000>)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_GenisoimageScanReference(benchmark::State& state) {
    // B: is this benchmark's drive again: another benchmark of the program may have taken it since.
    if (!ScanDrive().Use()) return state.SkipWithError("cannot map the drive");
    RunGenisoimage(state, FlatFolder(state.range(0)), state.range(0));
}
BENCHMARK(BM_GenisoimageScanReference)
    ->Arg(500)
    ->Apply(BenchLargerArgs<2000, 8000>)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
