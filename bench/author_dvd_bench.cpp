// Speed of the whole author_dvd example (through the C interface: import, the menu, the VIDEO_TS folder and
// its recording to the simulated recorder, written out as the bridge image) on a program stream of about
// 95 MB (80 s at the DVD rate) made by ffmpeg once per run, beside dvdauthor building a VIDEO_TS folder of
// one title with the same two chapters from the same stream. Each run writes into a fresh folder. The
// CPU seconds (user and system, of every process the run starts) of the example stand beside those of
// dvdauthor followed by genisoimage making the DVD-Video UDF image of its folder, what the user waits for
// from a stream to an image, on noisy NTSC streams of 6 and 60 s and on ffmpeg's own NTSC and PAL DVD
// streams of 60 s and 10 minutes; "written_MB" is what each run wrote to the disk (the file system's
// count of the blocks the processes wrote). The streams lie in $TMPDIR (else /tmp): a file system
// that clones files (XFS, Btrfs) shows what the example's copies of unchanged files cost there. The
// peak memory of both (the largest resident size of the process) is recorded against the title's size
// on streams of 20 and 80 s: it should not grow with the title. The smoke run (bench/BenchSmoke.h) makes
// one stream of 6 s for all.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "bench/BenchPaths.h"
#include "bench/BenchSmoke.h"
#include "bench/NoisyDvdStream.h"

namespace {

// The folder pattern of the streams, below $TMPDIR or /tmp.
std::string StreamFolderPattern() {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/author_dvd_bench_XXXXXX";
}

// A stream of the kind and that many seconds, made once per run.
const NoisyDvdStream& InputOf(int seconds, DvdStreamKind kind = DvdStreamKind::kNoisyNtsc) {
    static std::map<std::pair<int, DvdStreamKind>, std::unique_ptr<NoisyDvdStream>> made;
    std::unique_ptr<NoisyDvdStream>& in = made[{seconds, kind}];
    if (!in) {
        in = std::make_unique<NoisyDvdStream>();
        MakeNoisyDvdStream(*in, StreamFolderPattern(), seconds, kind);
    }
    return *in;
}

// The noisy NTSC stream of 80 s (of 6 s in the smoke run, the shortest the program makes).
const NoisyDvdStream& Input() {
    return InputOf(BenchSmokeOr(80, 6));
}

// Runs the command once per iteration after emptying the output folder and removing the engine's
// session folder of the stream (not timed): every run imports the stream anew.
void RunEach(benchmark::State& state, const std::string& out, const std::string& command) {
    const NoisyDvdStream& in = Input();
    if (in.bytes == 0) {
        state.SkipWithError("ffmpeg made no program stream");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::system(("rm -rf '" + out + "' '" + in.folder + "/source_ses'").c_str());
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError(("failed: " + command).c_str());
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * int64_t(in.bytes));
}

// What the shell command and every process it waited for used: CPU seconds (user and system) and bytes
// written to the disk (blocks of 512 bytes, as the file systems count what a process wrote).
struct ChildUse {
    double cpuSeconds = 0;
    double writtenBytes = 0;
};
ChildUse ChildrenSoFar() {
    struct rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return ChildUse{double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6,
                    double(usage.ru_oublock) * 512.0};
}

// Each iteration's time is the CPU seconds of one run of the command into an emptied folder, with the
// engine's session folder of the stream gone, so that every run imports the stream as a user's first
// does (the first run of a program would otherwise be the only one to); "written_MB" the bytes a run
// wrote, in millions.
void TimeCpuOf(benchmark::State& state, const NoisyDvdStream& in, const std::string& out,
               const std::string& command) {
    if (in.bytes == 0) {
        state.SkipWithError("ffmpeg made no program stream");
        return;
    }
    double written = 0;
    for (auto _ : state) {
        std::system(("rm -rf '" + out + "' '" + out + ".iso' '" + in.folder + "/source_ses'").c_str());
        const ChildUse before = ChildrenSoFar();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError(("failed: " + command).c_str());
            break;
        }
        const ChildUse after = ChildrenSoFar();
        state.SetIterationTime(after.cpuSeconds - before.cpuSeconds);
        written += after.writtenBytes - before.writtenBytes;
    }
    state.SetBytesProcessed(state.iterations() * int64_t(in.bytes));
    if (state.iterations() > 0) state.counters["written_MB"] = written / double(state.iterations()) / 1e6;
}

// The streams of the CPU benchmarks: {kind, seconds}; the first only in the smoke run.
void CpuStreams(benchmark::internal::Benchmark* benchmark) {
    benchmark->Args({int(DvdStreamKind::kNoisyNtsc), 6})->ArgNames({"kind", "s"});
    if (BenchSmoke()) return;
    benchmark->Args({int(DvdStreamKind::kNoisyNtsc), 60})
        ->Args({int(DvdStreamKind::kNtsc), 60})
        ->Args({int(DvdStreamKind::kPal), 60})
        ->Args({int(DvdStreamKind::kNtsc), 600});
}

const NoisyDvdStream& CpuInput(const benchmark::State& state) {
    return InputOf(int(state.range(1)), DvdStreamKind(state.range(0)));
}

// The example from the stream to its folder and its image.
void BM_AuthorDvdExampleCpu(benchmark::State& state) {
    const NoisyDvdStream& in = CpuInput(state);
    const std::string out = in.folder + "/ours";
    TimeCpuOf(state, in, out,
              std::string(BenchPath("AUTHOR_DVD_BENCH_EXAMPLE")) + " '" + in.source + "' '" + out +
                  "' >/dev/null 2>&1");
}
BENCHMARK(BM_AuthorDvdExampleCpu)
    ->Apply(CpuStreams)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(BenchIterations(3));

// The reference: dvdauthor's title with chapters at 0 and 5 s and the manager's tables, then
// genisoimage's DVD-Video image of that folder with UDF.
void BM_DvdauthorGenisoimageCpu(benchmark::State& state) {
    const NoisyDvdStream& in = CpuInput(state);
    if (access("/usr/bin/dvdauthor", X_OK) != 0 || access("/usr/bin/genisoimage", X_OK) != 0) {
        state.SkipWithError("dvdauthor or genisoimage is missing");
        return;
    }
    const std::string out = in.folder + "/reference";
    const std::string format = in.pal ? "VIDEO_FORMAT=PAL" : "VIDEO_FORMAT=NTSC";
    TimeCpuOf(state, in, out,
              format + " dvdauthor -o '" + out + "' -t -c 0,5 '" + in.source + "' >/dev/null 2>&1 && " +
                  format + " dvdauthor -o '" + out +
                  "' -T >/dev/null 2>&1 && genisoimage -quiet -dvd-video -udf -o '" + out + ".iso' '" + out +
                  "' >/dev/null 2>&1");
}
BENCHMARK(BM_DvdauthorGenisoimageCpu)
    ->Apply(CpuStreams)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(BenchIterations(3));

void BM_AuthorDvdExample(benchmark::State& state) {
    const NoisyDvdStream& in = Input();
    const std::string out = in.folder + "/ours";
    RunEach(state, out,
            std::string(BenchPath("AUTHOR_DVD_BENCH_EXAMPLE")) + " '" + in.source + "' '" + out +
                "' >/dev/null 2>&1");
}
BENCHMARK(BM_AuthorDvdExample)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(3));

// dvdauthor: the title with chapters at 0 and 5 s, then the manager's tables (no image).
void BM_DvdauthorVideoTS(benchmark::State& state) {
    const NoisyDvdStream& in = Input();
    if (access("/usr/bin/dvdauthor", X_OK) != 0) {
        state.SkipWithError("dvdauthor is missing");
        return;
    }
    const std::string out = in.folder + "/dvdauthor";
    RunEach(state, out,
            "VIDEO_FORMAT=NTSC dvdauthor -o '" + out + "' -t -c 0,5 '" + in.source + "' >/dev/null 2>&1 && " +
                "VIDEO_FORMAT=NTSC dvdauthor -o '" + out + "' -T >/dev/null 2>&1");
}
BENCHMARK(BM_DvdauthorVideoTS)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(3));

// The peak resident size in kilobytes of the command run by the shell, which it replaces (exec); -1
// when it fails. GNU time starts it and writes its peak into `report`: a process forked from this
// benchmark begins with the benchmark's own resident pages as its high-water mark, which the kernel
// keeps across exec, so that the benchmark's memory (whatever ran before) would count as the
// command's; time's own process is small.
long PeakKilobytes(const std::string& command, const std::string& report) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        execl("/usr/bin/time", "time", "-f", "%M", "-o", report.c_str(), "/bin/sh", "-c",
              ("exec " + command).c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    std::ifstream in(report);
    long kilobytes = -1;
    in >> kilobytes;
    return kilobytes;
}

off_t FileBytes(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_size : 0;
}

// Records the peak memory of one run of the command and the title VOB it wrote, in MB, and their ratio;
// each run into an emptied folder, the engine's session folder of the stream `in` gone (every run
// imports it anew).
void RecordPeak(benchmark::State& state, const NoisyDvdStream& in, const std::string& out,
                const std::string& command, const std::string& titleVOB) {
    if (access("/usr/bin/time", X_OK) != 0) return state.SkipWithError("GNU time is missing");
    long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::system(("rm -rf '" + out + "' '" + in.folder + "/source_ses'").c_str());
        state.ResumeTiming();
        peak = PeakKilobytes(command, out + ".peak");
        if (peak < 0) {
            state.SkipWithError(("failed: " + command).c_str());
            return;
        }
    }
    const double title = double(FileBytes(titleVOB)) / 1048576.0;
    state.counters["title_MB"] = title;
    state.counters["peak_MB"] = double(peak) / 1024.0;
    state.counters["peak_per_title"] = title > 0 ? double(peak) / 1024.0 / title : 0.0;
}

void BM_AuthorDvdPeakMemory(benchmark::State& state) {
    const NoisyDvdStream& in = InputOf(int(state.range(0)));
    if (in.bytes == 0) {
        state.SkipWithError("ffmpeg made no program stream");
        return;
    }
    const std::string out = in.folder + "/ours";
    RecordPeak(state, in, out,
               std::string(BenchPath("AUTHOR_DVD_BENCH_EXAMPLE")) + " '" + in.source + "' '" + out +
                   "' >/dev/null 2>&1",
               out + "/DVDVolume/VIDEO_TS/VTS_01_1.VOB");
}
BENCHMARK(BM_AuthorDvdPeakMemory)
    ->Arg(BenchSmokeOr(20, 6))
    ->Apply(BenchLargerArgs<80>)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// dvdauthor's title build (the step that reads the stream) from the same streams.
void BM_DvdauthorPeakMemory(benchmark::State& state) {
    const NoisyDvdStream& in = InputOf(int(state.range(0)));
    if (in.bytes == 0 || access("/usr/bin/dvdauthor", X_OK) != 0) {
        state.SkipWithError("no program stream, or dvdauthor is missing");
        return;
    }
    const std::string out = in.folder + "/dvdauthor";
    RecordPeak(state, in, out,
               "env VIDEO_FORMAT=NTSC dvdauthor -o '" + out + "' -t -c 0,5 '" + in.source +
                   "' >/dev/null 2>&1",
               out + "/VIDEO_TS/VTS_01_1.VOB");
}
BENCHMARK(BM_DvdauthorPeakMemory)
    ->Arg(BenchSmokeOr(20, 6))
    ->Apply(BenchLargerArgs<80>)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
