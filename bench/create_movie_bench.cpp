// Making movies through the engine's C interface as a caller does: n DR_CreateMovie calls, one after the
// other, on one imported 1 s NTSC program stream (made once per run by ffmpeg) in a fresh project, for n
// and 10 n. Each call makes a title of its own title set, selects it and names it; the time per movie
// (items per second) should not fall as the project fills. The project's set-up and disposal are not
// timed.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/ApiRecords.h"
#include "bench/BenchSmoke.h"
#include "bench/ShortDvdSource.h"
#include "dvd/api/DravelAPI.h"

namespace {

// The source stream in a temporary folder removed when the program ends; empty when ffmpeg failed.
struct MovieSource {
    std::string folder;
    std::string source;
    MovieSource() {
        std::string name = "/tmp/create_movie_bench_XXXXXX";
        if (mkdtemp(name.data()) == nullptr) return;
        folder = name;
        const std::string path = folder + "/source.mpg";
        if (MakeShortDvdSource(path)) source = path;
    }
    ~MovieSource() {
        if (!folder.empty()) std::system(("rm -rf '" + folder + "'").c_str());
    }
    MovieSource(const MovieSource&) = delete;
    MovieSource& operator=(const MovieSource&) = delete;
};

const MovieSource& Source() {
    static const MovieSource source;
    return source;
}

// A new project holding the source; its video stream in `video`. "" or the step that failed.
std::string MakeMovieProject(const MovieSource& in, DR_Project& project, DR_MediaStream& video) {
    DR_String* name = ApiText("movies");
    DR_String* base = ApiEnginePath(in.folder);
    project = DR_NewDR(name, base, 1, 0);
    DR_FreeString(name);
    DR_FreeString(base);
    if (DR_GetLastError() != 0) return "DR_NewDR";
    DR_String* path = ApiEnginePath(in.source);
    DR_MediaFileInfo info{};
    const int32_t added = DR_AddMediaFile(project, path, &info, nullptr, 0);
    DR_FreeString(path);
    if (added != 0 || info.streamCount == 0) return "DR_AddMediaFile";
    for (uint32_t index = 0; index < info.streamCount; ++index) {
        DR_MediaStream stream{};
        std::memcpy(stream.name, info.name, sizeof stream.name);
        stream.stream = index;
        if (DR_IsVideo(project, stream)) {
            video = stream;
            return "";
        }
    }
    return "no video stream";
}

void BM_CreateMovies(benchmark::State& state) {
    const MovieSource& in = Source();
    if (in.source.empty()) {
        state.SkipWithError("ffmpeg could not make the source");
        return;
    }
    if (DR_Initialize() != 0) {
        state.SkipWithError("DR_Initialize failed");
        return;
    }
    const auto count = static_cast<int>(state.range(0));
    std::string failed;
    for (auto _ : state) {
        state.PauseTiming();
        DR_Project project = nullptr;
        DR_MediaStream video{};
        failed = MakeMovieProject(in, project, video);
        state.ResumeTiming();
        for (int i = 0; i < count && failed.empty(); ++i) {
            char movie[DR_MOVIE_NAME_SIZE] = {};
            if (DR_CreateMovie(project, video, movie, nullptr, 0) != 0)
                failed = "DR_CreateMovie: " + ApiLastErrorText();
            benchmark::DoNotOptimize(movie);
        }
        state.PauseTiming();
        if (failed.empty() && DR_MovieCount(project) != count) failed = "DR_MovieCount";
        DR_DisposeProject(project); // the project's teardown is not timed
        state.ResumeTiming();
        if (!failed.empty()) break;
    }
    if (!failed.empty()) state.SkipWithError(("failed: " + failed).c_str());
    DR_Deinitialize(); // each run starts the engine and ends it, as the program's other C-interface runs do
    state.SetItemsProcessed(state.iterations() * count);
    state.SetComplexityN(count);
}
// n and 10 n; 10 and 100 in the smoke run (bench/BenchSmoke.h), still two sizes for the fit.
BENCHMARK(BM_CreateMovies)
    ->Arg(BenchSmokeOr(100, 10))
    ->Arg(BenchSmokeOr(1000, 100))
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
