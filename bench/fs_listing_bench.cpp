// Listing a folder through the file-system layer's client handles, with and without the enumeration hold.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/BenchSmoke.h"
#include "dvd/files/api/fsapi/BaseServer.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/FsHandle.h"
#include "dvd/files/api/fsapi/QseHandles.h"
#include "dvd/files/api/fsapi/WinFileSystems.h"
#include "outside/win32/files/Drives.h"

namespace {

// A temporary folder mapped as drive B: holding `count` empty files, made once per count.
class ListingFolder {
public:
    explicit ListingFolder(int64_t count) {
        char pattern[] = "/tmp/corvane-listing-XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        top_ = pattern;
        std::filesystem::create_directory(top_ / "drive");
        std::filesystem::create_directory(top_ / "drive" / "list");
        for (int64_t i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "file%06lld.bin", static_cast<long long>(i));
            std::ofstream(top_ / "drive" / "list" / name).put('x');
        }
        win32::DriveConfig config;
        config.hostFolder = (top_ / "drive").string();
        config.label = "LISTING";
        win32::MapDrive('B', config);
        InstallWindowsFileSystems();
    }
    ~ListingFolder() {
        BASE_LOCAL_SERVER().releaseVolumes();
        win32::UnmapDrive('B');
        std::error_code ignored;
        std::filesystem::remove_all(top_, ignored);
    }

private:
    std::filesystem::path top_;
};

// Lists the folder as clients do: FsHandle::getEntries, `batch` entries per call.
int64_t ListAll(FsHandle& folder, int32_t batch) {
    FsHandle entries[64];
    int32_t index = 0;
    int64_t listed = 0;
    for (;;) {
        int32_t count = batch;
        if (folder.getEntries(&index, &count, entries) != kFsNoError) break;
        listed += count;
        if (count < batch) break;
    }
    return listed;
}

void Listing(benchmark::State& state, bool hold) {
    const int64_t count = state.range(0);
    const ListingFolder folderOnDisk(count);
    QSE_SERVER server(kServerTypePlatformLocal);
    FsHandle folder;
    if (server.lookup("B:\\list", folder, 0) != kFsNoError) {
        state.SkipWithError("the folder cannot be looked up");
        return;
    }
    for (auto _ : state) {
        int64_t listed = 0;
        if (hold) {
            const FsEnumerationHold kept(folder);
            listed = ListAll(folder, 16);
        } else {
            listed = ListAll(folder, 16);
        }
        if (listed != count) state.SkipWithError("not every entry was listed");
        benchmark::DoNotOptimize(listed);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_ListWithHold(benchmark::State& state) {
    Listing(state, true);
}
void BM_ListWithoutHold(benchmark::State& state) {
    Listing(state, false);
}

// Entry counts: 10,000 is the case of interest. Without the hold every one-entry batch searches
// the folder afresh and steps over the entries before it, so that case grows with the square of
// the count: about 8 s for 1,000 and a quarter of an hour for 10,000 entries on the stand-in's
// drive (which reads the whole folder at each search), against about 0.25 s with the hold. Pick
// cases with --benchmark_filter. The smoke run lists the smallest folder only.
BENCHMARK(BM_ListWithHold)->Arg(1000)->Apply(BenchLargerArgs<10000>)->Unit(benchmark::kMillisecond);
// Without the hold every call searches the folder again from the start (quadratic): 10,000 entries take
// minutes, so the default run stops at 2,000; ask for more with --benchmark_filter and a larger argument.
// The smoke run lists 100 entries (several batches, as many searches) without the hold.
BENCHMARK(BM_ListWithoutHold)
    ->Arg(BenchSmokeOr<int64_t>(500, 100))
    ->Apply(BenchLargerArgs<1000, 2000>)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
