// The transcode pass over a movie of a 10 s H.264 clip (1280 x 720 or 1920 x 1080, 30000/1001, no sound)
// that ffmpeg makes once per size: the engine decodes it through its decoder set, scales it and
// re-encodes it with the MPEG video transcoder plug-in to the project's NTSC DVD settings; beside it
// ffmpeg, one thread for decoding, filtering and encoding alike, makes the same clip a DVD stream
// (-target ntsc-dvd), also with the engine's two B pictures. Each run transcodes a fresh project in a folder
// of its own (also across
// --benchmark_repetitions); the import and the movie are made outside the timed part. The time is the
// time waited; cpu_s counts the CPU time of every thread (the engine decodes on its reader's graph
// thread while the pulling thread scales and encodes; ffmpeg's is the child process's). The engine's
// encoder settings put two B pictures between references (the transcoder sets the plug-in's M parameter
// to 2), which -target ntsc-dvd does not: their motion search in both directions costs time the engine
// asks for.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "bench/BenchDrive.h"
#include "bench/BenchPaths.h"
#include "bench/BenchSmoke.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EditorPrototypes.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/operations/engine/MediaImport.h"
#include "dvd/operations/engine/MovieBuilding.h"
#include "dvd/operations/engine/NewProject.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/preview/decoders/DecoderFactory.h"
#include "dvd/preview/decoders/WinDecoders.h"
#include "dvd/session/engine/TranscodePass.h"
#include "dvd/session/streams/SessionHooks.h"
#include "dvd/session/streams/SourceMediaImporter.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/transcode/pipes/TranscoderRegistry.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "outside/com/Com.h"
#include "outside/dshow/Graph.h"
#include "outside/win32/Process.h"

namespace {

// One second in the smoke run (bench/BenchSmoke.h), which transcodes the 720-line clip only.
const char* const kClipSeconds = BenchSmokeOr("10", "1");

// The clip's width for its height (16:9).
int ClipWidth(int height) {
    return height * 16 / 9;
}

// B: with the MPEG video plug-in in app\TranscoderPlugins; the decoder set and the transcoder registry
// made once. Removed when the program ends.
struct TranscodeBenchSetup {
    TranscodeBenchSetup() : drive("transcode_pass_bench") {
        host = drive.hostFolder();
        std::error_code error;
        std::filesystem::create_directories(host + "/work", error);
        std::filesystem::create_directories(host + "/app/TranscoderPlugins", error);
        std::filesystem::copy_file(BenchPath("TRANSCODE_BENCH_PLUGIN"),
                                   host + "/app/TranscoderPlugins/mpv.dll",
                                   std::filesystem::copy_options::overwrite_existing, error);
        std::system(("touch '" + host + "/app/prog.exe'").c_str());
        if (error) {
            failed = "the plug-in could not be copied: " + error.message();
            return;
        }
        win32::SetHostProgramPathForTesting("B:\\app\\prog.exe");
        RegisterProjectEditorPrototypes();
        com::CoInitialize(nullptr);
        dshow::RegisterSystemClasses();
        BuildDecoderFactories();
        SessionHooks hooks = GetSessionHooks();
        hooks.describeStreams = [](CWinDecoders& set, const FileSpec& file, Stream::StreamInfoArray& list) {
            return set.DescribeStreams(&file, list);
        };
        (void)InstallSessionHooks(hooks);
        // The program's folder is looked up anew on this drive: one kept from a run on another
        // benchmark's drive would hold that drive's folder, without TranscoderPlugins.
        ReleaseAppSpec();
        const int32_t registry = CreateTranscoderRegistry();
        ready = registry == 0;
        if (!ready) failed = "the transcoder registry failed with " + std::to_string(registry);
    }
    // What is missing for a run over the clip of the height (null when nothing): the set-up's failure,
    // or the clip in work\clip<height>.mp4, made on first use, that ffmpeg could not make.
    const char* Missing(int height) {
        if (!ready) return failed.c_str();
        const std::string clip = host + "/work/clip" + std::to_string(height) + ".mp4";
        if (std::filesystem::is_regular_file(clip)) return nullptr;
        const std::string command =
            "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=" + std::to_string(ClipWidth(height)) +
            "x" + std::to_string(height) + ":rate=30000/1001 -t " + kClipSeconds +
            " -threads 1 -c:v libx264 -pix_fmt yuv420p '" + clip + "' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        if (status == 0 && std::filesystem::is_regular_file(clip)) return nullptr;
        failed = "ffmpeg could not make the clip (status " + std::to_string(status) + ")";
        return failed.c_str();
    }
    BenchDrive drive;
    std::string host;
    bool ready = false;
    std::string failed = "the drive could not be made";
};

// CPU seconds of this process's threads, and of its children that have been waited for.
double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double ChildrenCpuSeconds() {
    rusage use{};
    getrusage(RUSAGE_CHILDREN, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) * 1e-6;
}

TranscodeBenchSetup& PassSetup() {
    static TranscodeBenchSetup setup;
    // B: is this benchmark's drive again: another benchmark of the program may have taken it since. The
    // program's folder (B:\app) is then looked up anew: the folder kept of it was found on the drive
    // of whichever benchmark asked first.
    (void)setup.drive.Use();
    ReleaseAppSpec();
    return setup;
}

// A new NTSC project in B:\work\pN with the clip of the height imported and made a movie.
struct TranscodeBenchProject {
    NodePtr root{new AVTree(InternName("DR"))};
    DREditor project;
    bool ready = false;

    TranscodeBenchProject(int number, int height) : project(root->AsMultiNode(), AVUndoAccessor()) {
        project.BindSchema(8);
        const std::string folder = "B:\\work\\p" + std::to_string(number);
        FileSpec(folder).CreateFolder();
        project.SetProjectFolder(FileSpec(folder));
        project.GetOverview().SetIsNTSC(true);
        SetDefaultTranscodeParams(project);
        CWinDecoders decoders;
        SourceMediaImporter importer(decoders);
        std::vector<SFEditor> imported;
        const std::vector<std::string> alone;
        ImportMediaFile(project, FileSpec("B:\\work\\clip" + std::to_string(height) + ".mp4"),
                        FileSpec(folder), importer, Tickler(), imported, &alone);
        if (imported.empty()) return;
        BasicSessionFileMgr manager(imported.front());
        DVDStream video;
        manager.OpenStreamByIndex(0, video);
        PaletteEntryEditor entry;
        project.GetPalette().GetPaletteEntry().AddStreamEntry(entry, imported.front().GetName(),
                                                              static_cast<int32_t>(video.GetUniqueID()));
        PGCEditor movie;
        MovieBuilding::BuildMovie(project, {entry}, FileSpec(), Tickler(), movie, false);
        ready = movie.IsValid();
    }
};

// Argument: the clip's height (720 or 1080).
void BM_EngineTranscodePass(benchmark::State& state) {
    const int height = int(state.range(0));
    if (const char* missing = PassSetup().Missing(height)) {
        state.SkipWithError(missing);
        return;
    }
    // Counted across the repetitions of one run (--benchmark_repetitions), so that each run gets a
    // folder of its own; each folder goes when its run ends.
    static int number = 0;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<TranscodeBenchProject>(++number, height);
        if (!fresh->ready) {
            state.SkipWithError("the clip was not imported");
            return;
        }
        state.ResumeTiming();
        const double before = ProcessCpuSeconds();
        TranscodePass::Run(fresh->project, Tickler());
        cpu += ProcessCpuSeconds() - before;
        state.PauseTiming();
        fresh.reset();
        std::error_code ignored;
        std::filesystem::remove_all(PassSetup().host + "/work/p" + std::to_string(number), ignored);
        state.ResumeTiming();
    }
    state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EngineTranscodePass)
    ->Arg(720)
    ->Apply(BenchLargerArgs<1080>)
    ->ArgName("height")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Arguments: the clip's height, and the B pictures between references: 0 as -target ntsc-dvd has it, 2
// as the engine's settings ask. The thread count is given for the decoder (before the input), the filter
// graph and the encoder (after it).
void BM_FfmpegTargetNtscDvd(benchmark::State& state) {
    const int height = int(state.range(0));
    const std::string bPictures = state.range(1) != 0 ? " -bf " + std::to_string(state.range(1)) : "";
    if (const char* missing = PassSetup().Missing(height)) {
        state.SkipWithError(missing);
        return;
    }
    const std::string command = "ffmpeg -nostdin -v error -y -threads 1 -i '" + PassSetup().host +
                                "/work/clip" + std::to_string(height) +
                                ".mp4' -an -filter_threads 1 -threads 1 -target ntsc-dvd" + bPictures + " '" +
                                PassSetup().host + "/work/ffmpeg.mpg' >/dev/null 2>&1";
    const double before = ChildrenCpuSeconds();
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("ffmpeg failed");
    state.counters["cpu_s"] =
        benchmark::Counter(ChildrenCpuSeconds() - before, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FfmpegTargetNtscDvd)
    ->ArgsProduct({BenchSmokeOr<std::vector<int64_t>>({720, 1080}, {720}), {0, 2}})
    ->ArgNames({"height", "bframes"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
