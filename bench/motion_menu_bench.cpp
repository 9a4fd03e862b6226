// The motion-menu builder from Step to file: a 10 s NTSC menu over a moving background (352 x 240
// MPEG-2 at 30000/1001, drawn over the whole 720 x 480 frame) with six buttons, two of them moving
// thumbnails of their linked clips, encoded at 6 Mbit/s through the MPEG video plug-in; beside
// ffmpeg's one-thread MPEG-2 encode of the same background at the same size and bit rate. The
// difference is the cost of reading the inputs and composing the menu. Counters give frames per
// second of wall-clock time (the build waits on its inputs' threads, which CPU time would hide). The
// smoke run (bench/BenchSmoke.h) builds a 3 s menu over a 3 s background, in which the 2 s thumbnails
// still loop.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "bench/BenchDrive.h"
#include "bench/BenchPaths.h"
#include "bench/BenchShell.h"
#include "bench/BenchSmoke.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/operations/tests/MotionSourceProject.h"
#include "dvd/preview/compositor/CompositorMgr.h"
#include "dvd/transcode/motionmenu/MotionMenuBuilder.h"
#include "dvd/transcode/pipes/TranscoderRegistry.h"
#include "outside/com/Com.h"
#include "outside/dshow/Graph.h"
#include "outside/win32/Process.h"

namespace {

constexpr uint32_t kMotionBenchBitRate = 6000000;
// The menu's and its background's seconds, and their frames at 30000/1001 (299 of 10 s).
const int kMotionBenchSeconds = BenchSmokeOr(10, 3);
const int kMotionBenchFrames = kMotionBenchSeconds * 30000 / 1001;

BenchDrive& MotionBenchDrive() {
    static BenchDrive drive("motion_menu_bench");
    return drive;
}

bool MakeMedia(const std::string& name, const std::string& source) {
    const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i " + source +
                                " -threads 1 -c:v mpeg2video -q:v 3 -f vob '" +
                                MotionBenchDrive().hostFolder() + "/" + name + "'";
    return std::system(command.c_str()) == 0;
}

// B:\bg.mpg, B:\a.mpg and B:\b.mpg made once; the MPEG video plug-in in B:\app\TranscoderPlugins,
// the registry loaded, COM and the system filters set up.
bool MotionBenchReady() {
    static const bool ready = [] {
        if (!MotionBenchDrive().mapped()) return false;
        if (!MakeMedia("bg.mpg", "testsrc2=size=352x240:rate=30000/1001:duration=" +
                                     std::to_string(kMotionBenchSeconds)) ||
            !MakeMedia("a.mpg", "testsrc=size=128x96:rate=30000/1001:duration=2") ||
            !MakeMedia("b.mpg", "rgbtestsrc=size=128x96:rate=30000/1001:duration=2"))
            return false;
        const std::string folder = MotionBenchDrive().hostFolder();
        std::error_code error;
        std::filesystem::create_directories(folder + "/app/TranscoderPlugins", error);
        std::filesystem::copy_file(BenchPath("MOTION_BENCH_PLUGIN"),
                                   folder + "/app/TranscoderPlugins/mpv.dll",
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (error) return false;
        std::system(("touch '" + folder + "/app/prog.exe'").c_str());
        win32::SetHostProgramPathForTesting("B:\\app\\prog.exe");
        com::CoInitialize(nullptr);
        dshow::RegisterSystemClasses();
        dshow::SetDisplayBitsPerPixel(24);
        // The program's folder is looked up anew on this drive: one kept from a run on another
        // benchmark's drive would hold that drive's folder, without TranscoderPlugins.
        ReleaseAppSpec();
        return CreateTranscoderRegistry() == 0;
    }();
    // B: is this benchmark's drive again: another benchmark of the program may have taken it since. The
    // program's folder (B:\app) is then looked up anew: the folder kept of it was found on the drive
    // of whichever benchmark asked first.
    if (!ready || !MotionBenchDrive().Use()) return false;
    ReleaseAppSpec();
    return true;
}

// Menu S: the moving background, buttons A and B with moving thumbnails of the chains Ca and Cb,
// and four text buttons linked to the background's chain.
std::string MotionBenchProject() {
    using motionsource::Item;
    using motionsource::Link;
    std::string items = Item("Bg", 0, 0, 1, 1, motionsource::MovingImage("V", 1)) + ", " +
                        Item("A", 0.08, 0.1, 0.38, 0.4, motionsource::MovingThumb(0.0) + Link("Ca", "")) +
                        ", " +
                        Item("B", 0.58, 0.1, 0.88, 0.4, motionsource::MovingThumb(0.0) + Link("Cb", ""));
    for (int i = 0; i < 4; ++i) {
        const double top = 0.5 + 0.1 * i;
        items += ", " + Item("T" + std::to_string(i), 0.3, top, 0.7, top + 0.08,
                             "TextLayer = { On = true; Text = \"Chapter " + std::to_string(i + 1) +
                                 "\"; }; " + Link("Cbg", ""));
    }
    const std::string seconds = std::to_string(kMotionBenchSeconds) + ".0";
    return "DR = { sessionFiles = { S = { SFType = 1; menu = { motionDuration = " + seconds +
           "; MenuItems = [ " + items + " ]; }; }; V = { SFType = 0; }; }; PGC = [ P = { }, " +
           motionsource::Chain("Ca", "V", 2, 0.0, 2.0, 0.0) + ", " +
           motionsource::Chain("Cb", "V", 3, 0.0, 2.0, 0.0) + ", " +
           motionsource::Chain("Cbg", "V", 1, 0.0, double(kMotionBenchSeconds), 0.0) + " ]; }";
}

void BM_MotionMenuBuild10sNtsc(benchmark::State& state) {
    if (!MotionBenchReady()) {
        state.SkipWithError("no media or no plug-in");
        return;
    }
    motionsource::TextProject project(MotionBenchProject(), 720, 480, "B:\\project.dvp");
    if (!project.root || !project.AddStream("V", 1, 0x10001, double(kMotionBenchSeconds), {"B:\\bg.mpg"}) ||
        !project.AddStream("V", 2, 0x10001, 2.0, {"B:\\a.mpg"}) ||
        !project.AddStream("V", 3, 0x10001, 2.0, {"B:\\b.mpg"})) {
        state.SkipWithError("the project could not be made");
        return;
    }
    project.editor.GetOverview().SetIsNTSC(true);
    project.editor.GetTranscodeParams().SetMeanBitrate(kMotionBenchBitRate);
    TesmarCompositor::CompositorMgr manager;
    manager.Initialize();
    uint32_t frames = 0;
    for (auto _ : state) {
        MotionMenu::MotionMenuBuilder builder;
        builder.Select(project.editor.GetPGCByName("P"), project.Menu("S"));
        // The builder reports each frame on standard output: the run writes it to /dev/null.
        std::fflush(stdout);
        const int saved = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 1);
        while (!builder.IsDone()) {
            builder.Step();
            std::this_thread::yield();
        }
        std::fflush(stdout);
        if (saved >= 0) dup2(saved, 1);
        if (null >= 0) close(null);
        if (saved >= 0) close(saved);
        frames = builder.framesDone;
        builder.StopCurrent();
    }
    state.counters["frames"] = frames;
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()) * frames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MotionMenuBuild10sNtsc)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FfmpegMpeg2EncodeOfTheBackground(benchmark::State& state) {
    if (!MotionBenchReady()) {
        state.SkipWithError("no media");
        return;
    }
    RunShellTimed(state,
                  "ffmpeg -nostdin -v error -threads 1 -i '" + MotionBenchDrive().hostFolder() +
                      "/bg.mpg' -vf scale=720:480 -c:v mpeg2video -b:v " +
                      std::to_string(kMotionBenchBitRate) + " -f null -",
                  kMotionBenchFrames);
}
BENCHMARK(BM_FfmpegMpeg2EncodeOfTheBackground)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
