// Speed of the whole author_dvd example (through the C interface: import, the menu, the VIDEO_TS folder and
// its recording to the simulated recorder, written out as the bridge image) on a program stream of about
// 95 MB (80 s at the DVD rate) made by ffmpeg once per run, beside dvdauthor building a VIDEO_TS folder of
// one title with the same two chapters from the same stream. Each run writes into a fresh folder. The
// CPU seconds (user and system, of every process the run starts) of the example on streams of 6 and 60 s
// stand beside those of dvdauthor followed by genisoimage making the DVD-Video UDF image of its folder:
// what the user waits for from a stream to an image. The peak memory of both (the largest resident size
// of the process) is recorded against the title's size on streams of 20 and 80 s: it should not grow
// with the title.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "bench/BenchPaths.h"
#include "bench/NoisyDvdStream.h"

namespace {

const NoisyDvdStream& Input() {
    static NoisyDvdStream input;
    static const bool made = (MakeNoisyDvdStream(input, "/tmp/author_dvd_bench_XXXXXX", 80), true);
    (void)made;
    return input;
}

// Runs the command once per iteration after emptying the output folder (not timed).
void RunEach(benchmark::State& state, const std::string& out, const std::string& command) {
    const NoisyDvdStream& in = Input();
    if (in.bytes == 0) {
        state.SkipWithError("ffmpeg made no program stream");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::system(("rm -rf '" + out + "'").c_str());
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError(("failed: " + command).c_str());
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * int64_t(in.bytes));
}

// A stream of that many seconds, made once per run.
const NoisyDvdStream& InputOf(int seconds) {
    static std::map<int, std::unique_ptr<NoisyDvdStream>> made;
    std::unique_ptr<NoisyDvdStream>& in = made[seconds];
    if (!in) {
        in = std::make_unique<NoisyDvdStream>();
        MakeNoisyDvdStream(*in, "/tmp/author_dvd_bench_XXXXXX", seconds);
    }
    return *in;
}

// The CPU seconds (user and system) the shell command and every process it waited for used; a
// negative value when it failed.
double ChildCpuSeconds(const std::string& command) {
    const auto seconds = [] {
        struct rusage usage {};
        getrusage(RUSAGE_CHILDREN, &usage);
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    const double before = seconds();
    if (std::system(command.c_str()) != 0) return -1.0;
    return seconds() - before;
}

// Each iteration's time is the CPU seconds of one run of the command into an emptied folder.
void TimeCpuOf(benchmark::State& state, const NoisyDvdStream& in, const std::string& out,
               const std::string& command) {
    if (in.bytes == 0) {
        state.SkipWithError("ffmpeg made no program stream");
        return;
    }
    for (auto _ : state) {
        std::system(("rm -rf '" + out + "' '" + out + ".iso'").c_str());
        const double cpu = ChildCpuSeconds(command);
        if (cpu < 0) {
            state.SkipWithError(("failed: " + command).c_str());
            break;
        }
        state.SetIterationTime(cpu);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(in.bytes));
}

// The example from the stream of that many seconds to its folder and its image.
void BM_AuthorDvdExampleCpu(benchmark::State& state) {
    const NoisyDvdStream& in = InputOf(int(state.range(0)));
    const std::string out = in.folder + "/ours";
    TimeCpuOf(state, in, out,
              std::string(BenchPath("AUTHOR_DVD_BENCH_EXAMPLE")) + " '" + in.source + "' '" + out +
                  "' >/dev/null 2>&1");
}
BENCHMARK(BM_AuthorDvdExampleCpu)
    ->Arg(6)
    ->Arg(60)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// The reference: dvdauthor's title with chapters at 0 and 5 s and the manager's tables, then
// genisoimage's DVD-Video image of that folder with UDF.
void BM_DvdauthorGenisoimageCpu(benchmark::State& state) {
    const NoisyDvdStream& in = InputOf(int(state.range(0)));
    if (access("/usr/bin/dvdauthor", X_OK) != 0 || access("/usr/bin/genisoimage", X_OK) != 0) {
        state.SkipWithError("dvdauthor or genisoimage is missing");
        return;
    }
    const std::string out = in.folder + "/reference";
    TimeCpuOf(state, in, out,
              "VIDEO_FORMAT=NTSC dvdauthor -o '" + out + "' -t -c 0,5 '" + in.source +
                  "' >/dev/null 2>&1 && VIDEO_FORMAT=NTSC dvdauthor -o '" + out +
                  "' -T >/dev/null 2>&1 && genisoimage -quiet -dvd-video -udf -o '" + out + ".iso' '" + out +
                  "' >/dev/null 2>&1");
}
BENCHMARK(BM_DvdauthorGenisoimageCpu)
    ->Arg(6)
    ->Arg(60)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

void BM_AuthorDvdExample(benchmark::State& state) {
    const NoisyDvdStream& in = Input();
    const std::string out = in.folder + "/ours";
    RunEach(state, out,
            std::string(BenchPath("AUTHOR_DVD_BENCH_EXAMPLE")) + " '" + in.source + "' '" + out +
                "' >/dev/null 2>&1");
}
BENCHMARK(BM_AuthorDvdExample)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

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
BENCHMARK(BM_DvdauthorVideoTS)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The peak resident size in kilobytes of the command run by the shell, which it replaces (exec); -1
// when it fails.
long PeakKilobytes(const std::string& command) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

off_t FileBytes(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_size : 0;
}

// Records the peak memory of one run of the command and the title VOB it wrote, in MB, and their ratio.
void RecordPeak(benchmark::State& state, const std::string& out, const std::string& command,
                const std::string& titleVOB) {
    long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::system(("rm -rf '" + out + "'").c_str());
        state.ResumeTiming();
        peak = PeakKilobytes(command);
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
    RecordPeak(state, out,
               std::string(BenchPath("AUTHOR_DVD_BENCH_EXAMPLE")) + " '" + in.source + "' '" + out +
                   "' >/dev/null 2>&1",
               out + "/DVDVolume/VIDEO_TS/VTS_01_1.VOB");
}
BENCHMARK(BM_AuthorDvdPeakMemory)
    ->Arg(20)
    ->Arg(80)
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
    RecordPeak(state, out,
               "env VIDEO_FORMAT=NTSC dvdauthor -o '" + out + "' -t -c 0,5 '" + in.source +
                   "' >/dev/null 2>&1",
               out + "/VIDEO_TS/VTS_01_1.VOB");
}
BENCHMARK(BM_DvdauthorPeakMemory)
    ->Arg(20)
    ->Arg(80)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
