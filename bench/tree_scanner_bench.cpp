// Speed of the tree scanner on one disk folder of n files (500, 2,000 and 8,000: time must grow in
// proportion), beside genisoimage reading the same folder into a UDF + Joliet image in one run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/BenchDrive.h"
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

void BM_ScanOneFolder(benchmark::State& state) {
    if (!ScanDrive().mapped()) {
        state.SkipWithError("cannot map the drive");
        return;
    }
    const int64_t files = state.range(0);
    FlatFolder(files);
    Image::RegisterDirEntryPrototypes();
    const FileSpec source("B:\\flat" + std::to_string(files));
    for (auto _ : state) {
        state.PauseTiming();
        NodePtr node{new AVTree(InternName("DirEntry"))};
        Image::DirEntry root(
            EditorLocator{node->AsMultiNode(), node->AsMultiNode(), AVUndoAccessor(), nullptr});
        state.ResumeTiming();
        TreeScanner scanner(root, nullptr, 1);
        scanner.ScanFolder(source);
    }
    state.SetItemsProcessed(state.iterations() * files);
}
BENCHMARK(BM_ScanOneFolder)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: genisoimage reads the same folder and writes its image to nowhere.
void BM_GenisoimageScanReference(benchmark::State& state) {
    if (!ScanDrive().mapped()) {
        state.SkipWithError("cannot map the drive");
        return;
    }
    const int64_t files = state.range(0);
    const std::string command =
        "genisoimage -quiet -udf -J -o /dev/null '" + FlatFolder(files) + "' >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("genisoimage failed");
    state.SetItemsProcessed(state.iterations() * files);
}
BENCHMARK(BM_GenisoimageScanReference)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
