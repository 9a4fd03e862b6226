// Speed of the FILE package's file records beside the host's own path resolution in one run:
// FILE_New from 10,000 paths of a folder mapped as a drive, with the full path of each (FILE_InqName
// kind 1), against realpath of the same files.
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchFilePackage.h"
#include "foundation/file/FileSpecs.h"

namespace {

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;

// 10,000 files below a temporary folder mapped as T:, their drive paths and their host paths.
struct Tree {
    Tree() : package("corvane-file-bench"), root(package.root) {
        for (int f = 0; f < kFolders; ++f) {
            const std::string folder = "folder" + std::to_string(f);
            std::filesystem::create_directories(root / folder);
            for (int i = 0; i < kFilesPerFolder; ++i) {
                const std::string name = "clip" + std::to_string(i) + ".avi";
                std::ofstream(root / folder / name) << "x";
                drivePaths.push_back("T:\\" + folder + "\\" + name);
                hostPaths.push_back((root / folder / name).string());
            }
        }
    }
    BenchFilePackage package;
    std::filesystem::path root;
    std::vector<std::string> drivePaths;
    std::vector<std::string> hostPaths;
};

Tree& TheTree() {
    static Tree tree;
    // T: is this benchmark's folder again: another benchmark of the program may have taken it since.
    tree.package.Use();
    return tree;
}

void BM_FileNewWithFullPath(benchmark::State& state) {
    Tree& tree = TheTree();
    std::vector<char> path(260);
    char full[260];
    size_t failures = 0;
    for (auto _ : state) {
        for (const std::string& drivePath : tree.drivePaths) {
            FILEp_FlatLoc location{};
            location.kind = kFILELocPath;
            drivePath.copy(path.data(), drivePath.size());
            path[drivePath.size()] = '\0';
            location.path = path.data();
            Handle spec = nullptr;
            if (elvast::file::New(&location, nullptr, &spec) != 0 ||
                elvast::file::InqName(spec, elvast::file::kFullPath, full) != 0)
                ++failures;
            benchmark::DoNotOptimize(full);
            if (spec != nullptr) static_cast<void>(elvast::file::Dispose(spec));
        }
    }
    if (failures != 0) state.SkipWithError("a file record failed");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * tree.drivePaths.size()));
}
BENCHMARK(BM_FileNewWithFullPath)->Unit(benchmark::kMillisecond);

void BM_Realpath(benchmark::State& state) {
    Tree& tree = TheTree();
    char resolved[PATH_MAX];
    size_t failures = 0;
    for (auto _ : state) {
        for (const std::string& hostPath : tree.hostPaths) {
            if (realpath(hostPath.c_str(), resolved) == nullptr) ++failures;
            benchmark::DoNotOptimize(resolved);
        }
    }
    if (failures != 0) state.SkipWithError("realpath failed");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * tree.hostPaths.size()));
}
BENCHMARK(BM_Realpath)->Unit(benchmark::kMillisecond);

} // namespace
