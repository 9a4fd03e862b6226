// The build driver over a project of one title (an 80 s NTSC program stream of about 100 MB that ffmpeg
// makes once, two chapters, a first play) into a VIDEO_TS folder and into a bridge image file, beside
// dvdauthor authoring the same stream with the same chapters into a folder and genisoimage making the
// DVD-Video image (ISO 9660 and UDF) of our folder. Each run builds a fresh project copy into an empty
// output; the project is made (and its stream imported) outside the timed part.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchDrive.h"
#include "bench/BenchSmoke.h"
#include "bench/NoisyDvdStream.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EditorPrototypes.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/operations/engine/BuildDriver.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/operations/tests/OneTitleProject.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/session/model/NavLayout.h"
#include "dvd/sessions/SessionFileBuildHook.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace {

// The stream's length and its chapter point, in seconds: 6 and 3 in the smoke run (bench/BenchSmoke.h).
const int kBuildStreamSeconds = BenchSmokeOr(80, 6);
const double kChapterNear = BenchSmokeOr(40.0, 3.0);

// B: with the source program stream in work\; removed when the program ends.
struct BuildBenchSetup {
    BuildBenchSetup() : drive("build_driver_bench") {
        host = drive.hostFolder();
        std::filesystem::create_directories(host + "/work");
        source = host + "/work/source.mpg";
        const std::string command =
            std::string("ffmpeg -nostdin -hide_banner -loglevel quiet -y -f lavfi -i ") + NoisyNtscPicture() +
            " -f lavfi -i sine=frequency=440:sample_rate=48000 -t " + std::to_string(kBuildStreamSeconds) +
            " -threads 1 -target ntsc-dvd -aspect 4:3 " + NoisyNtscQuantiser() + "-bf 2 '" + source +
            "' >/dev/null 2>&1";
        made = std::system(command.c_str()) == 0 && std::filesystem::is_regular_file(source);
        if (made) bytes = std::filesystem::file_size(source);
        RegisterProjectEditorPrototypes();
        Image::RegisterDirEntryPrototypes();
        InstallSessionFileMgrBuildHook();
        NavLayout::InstallNavLayoutBuildHooks();
    }
    BenchDrive drive;
    std::string host;
    std::string source;
    bool made = false;
    uintmax_t bytes = 0;
};

// The set-up, with B: this benchmark's drive again: another benchmark of the program may have taken it
// since (random interleaving).
BuildBenchSetup& Setup() {
    static BuildBenchSetup setup;
    (void)setup.drive.Use();
    return setup;
}

// A new temporary-copy project B:\work\p.dr of the source's one title (chapters at 0 and at the
// legal position nearest 40 s, a first play jumping to it), built into `sink` (a folder or an image
// file).
struct BuildBenchProject {
    NodePtr root{new AVTree(InternName("DR"))};
    DREditor project;
    bool ready = false;

    BuildBenchProject(bool folderSink, const std::string& sink)
        : project(root->AsMultiNode(), AVUndoAccessor()) {
        project.BindSchema(8);
        ToDoEditor(project.GetToDoNode()).SetHasBeenChecked(true);
        project.SetTemporaryCopy(true);
        onetitle::SetBuildSink(project, "B:\\work\\p.dr", folderSink, sink);
        double at = 0.0;
        ready = onetitle::AddOneTitle(project, "B:\\work\\source.mpg", kChapterNear, at);
    }
};

// The bytes of every file below the folder.
uintmax_t WrittenBytes(const std::string& folder) {
    uintmax_t bytes = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        if (entry.is_regular_file()) bytes += entry.file_size();
    return bytes;
}

void RunBuild(benchmark::State& state, bool folderSink) {
    BuildBenchSetup& setup = Setup();
    if (!setup.made) return state.SkipWithError("ffmpeg made no program stream");
    const std::string out = setup.host + "/out";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out);
        // The import and the build throw the engine's errors (a source that cannot be read): each ends
        // this benchmark with its text, never the program.
        try {
            BuildBenchProject made(folderSink, folderSink ? "B:\\out" : "B:\\out\\disc.iso");
            state.ResumeTiming();
            if (!made.ready) return state.SkipWithError("the import found no video and audio");
            BuildDriver::Build(made.project, Tickler());
        } catch (const std::exception& error) {
            return state.SkipWithError(error.what());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(setup.bytes));
    state.counters["written_MB"] = double(WrittenBytes(out)) / 1e6;
}

void BM_BuildToFolder(benchmark::State& state) {
    RunBuild(state, true);
}
BENCHMARK(BM_BuildToFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(3));

void BM_BuildToImage(benchmark::State& state) {
    RunBuild(state, false);
}
BENCHMARK(BM_BuildToImage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(3));

// An outside program per iteration after emptying its output (not timed).
void RunOutside(benchmark::State& state, const std::string& out, const std::string& command) {
    BuildBenchSetup& setup = Setup();
    if (!setup.made) return state.SkipWithError("ffmpeg made no program stream");
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(out);
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) return state.SkipWithError(("failed: " + command).c_str());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(setup.bytes));
    state.counters["written_MB"] = double(WrittenBytes(out)) / 1e6;
}

// dvdauthor: the title with chapters at 0 and 40 s, then the manager's tables.
void BM_DvdauthorFolder(benchmark::State& state) {
    const std::string out = Setup().host + "/dvdauthor";
    RunOutside(state, out,
               "VIDEO_FORMAT=NTSC dvdauthor -o '" + out + "' -t -c 0,40 '" + Setup().source +
                   "' >/dev/null 2>&1 && VIDEO_FORMAT=NTSC dvdauthor -o '" + out + "' -T >/dev/null 2>&1");
}
BENCHMARK(BM_DvdauthorFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(3));

// genisoimage's DVD-Video image of the folder our build writes (built once, untimed, when missing).
void BM_GenisoimageDvdVideo(benchmark::State& state) {
    BuildBenchSetup& setup = Setup();
    const std::string folder = setup.host + "/folder";
    if (!std::filesystem::is_directory(folder + "/DISC/VIDEO_TS") && setup.made) {
        std::filesystem::create_directories(folder);
        try {
            BuildBenchProject made(true, "B:\\folder");
            if (made.ready) BuildDriver::Build(made.project, Tickler());
        } catch (const std::exception& error) {
            return state.SkipWithError(error.what());
        }
    }
    const std::string image = setup.host + "/genisoimage/reference.iso";
    RunOutside(state, setup.host + "/genisoimage",
               "mkdir -p '" + setup.host + "/genisoimage' && genisoimage -quiet -dvd-video -udf -o '" +
                   image + "' '" + folder + "/DISC' >/dev/null 2>&1");
}
BENCHMARK(BM_GenisoimageDvdVideo)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(BenchIterations(3));

} // namespace
