// Making movies: n movies, one after the other, from one imported stream (a 1 s NTSC program stream
// that ffmpeg makes once) in a fresh project, for n and 10 n. Each movie is a title of its own title
// set, named, with its stream's chapters, as the C interface's movie export makes it; the time per
// movie should not grow with the number of movies already made.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchDrive.h"
#include "bench/BenchSmoke.h"
#include "bench/ShortDvdSource.h"
#include "dvd/files/FileSpec.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EditorPrototypes.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/operations/engine/MovieBuilding.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace {

// B: with the source program stream in work\; removed when the program ends.
struct MovieBenchSetup {
    MovieBenchSetup() : drive("movie_building_bench") {
        const std::string host = drive.hostFolder();
        std::filesystem::create_directories(host + "/work");
        const std::string source = host + "/work/source.mpg";
        made = MakeShortDvdSource(source);
        RegisterProjectEditorPrototypes();
    }
    BenchDrive drive;
    bool made = false;
};

MovieBenchSetup& MovieSetup() {
    static MovieBenchSetup setup;
    // B: is this benchmark's drive again: another benchmark of the program may have taken it since.
    (void)setup.drive.Use();
    return setup;
}

// A new project with the source imported into one session file and its video stream in the palette.
struct MovieBenchProject {
    NodePtr root{new AVTree(InternName("DR"))};
    DREditor project;
    std::vector<PaletteEntryEditor> entries;

    MovieBenchProject() : project(root->AsMultiNode(), AVUndoAccessor()) {
        project.BindSchema(8);
        project.SetProjectFolder(FileSpec("B:\\work"));
        SFEditor entry = project.GetSessionFilesSet().AddNew();
        std::vector<DVDStream> made;
        {
            BasicSessionFileMgr manager(project, entry.GetName());
            manager.GetSession().ImportFile(FileSpec("B:\\work\\source.mpg"), 6, 0, made, Tickler());
        }
        if (made.empty()) return;
        PaletteEntryEditor palette;
        project.GetPalette().GetPaletteEntry().AddStreamEntry(palette, entry.GetName(),
                                                              static_cast<int32_t>(made[0].GetUniqueID()));
        entries.push_back(palette);
    }
};

void BM_MakeMovies(benchmark::State& state) {
    if (!MovieSetup().made) {
        state.SkipWithError("ffmpeg could not make the source");
        return;
    }
    const auto count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<MovieBenchProject>();
        if (fresh->entries.empty()) {
            state.SkipWithError("the source was not imported");
            return;
        }
        state.ResumeTiming();
        for (int i = 0; i < count; ++i) {
            PGCEditor movie;
            MovieBuilding::BuildMovie(fresh->project, fresh->entries, FileSpec(), Tickler(), movie, false);
            benchmark::DoNotOptimize(movie);
        }
        state.PauseTiming();
        fresh.reset(); // the project's teardown is not timed
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetComplexityN(count);
}
// n and 10 n; 10 and 100 in the smoke run (bench/BenchSmoke.h), still two sizes for the fit.
BENCHMARK(BM_MakeMovies)
    ->Arg(BenchSmokeOr(100, 10))
    ->Arg(BenchSmokeOr(1000, 100))
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
