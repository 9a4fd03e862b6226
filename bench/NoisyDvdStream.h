// A program stream of DVD video and a sine, made once per benchmark run by ffmpeg in a temporary folder
// that goes with it: NTSC noise at a fine quantiser, which makes the video most of the file, with B
// pictures and open GOPs as DVD encoders make them; or ffmpeg's NTSC or PAL DVD target at its own
// quality over its test picture.
#pragma once

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "bench/BenchSmoke.h"

// ffmpeg's noisy NTSC picture and its quantiser option: noise at a fine quantiser, which makes the
// video most of the file. In the smoke run (bench/BenchSmoke.h) the test picture without noise at the
// encoder's own quality, which ffmpeg makes some 40 times faster (0.3 s against 12 s for 6 s of
// stream), still with the B pictures and open GOPs.
inline const char* NoisyNtscPicture() {
    return BenchSmoke() ? "testsrc2=size=720x480:rate=30000/1001"
                        : "testsrc2=size=720x480:rate=30000/1001,noise=alls=30:allf=t";
}
inline const char* NoisyNtscQuantiser() {
    return BenchSmoke() ? "" : "-q:v 2 ";
}

// What ffmpeg makes.
enum class DvdStreamKind {
    kNoisyNtsc, // noise at a fine quantiser (-q:v 2)
    kNtsc,      // -target ntsc-dvd as it stands
    kPal,       // -target pal-dvd as it stands
};

struct NoisyDvdStream {
    std::string folder;
    std::string source; // "<folder>/source.mpg"
    off_t bytes = 0;    // 0 when ffmpeg made nothing
    bool pal = false;
    NoisyDvdStream() = default;
    NoisyDvdStream(const NoisyDvdStream&) = delete;
    NoisyDvdStream& operator=(const NoisyDvdStream&) = delete;
    ~NoisyDvdStream() {
        if (!folder.empty()) std::system(("rm -rf '" + folder + "'").c_str());
    }
};

// Makes the stream of that many seconds in a new folder named by the mkdtemp pattern.
inline void MakeNoisyDvdStream(NoisyDvdStream& in, const std::string& pattern, int seconds,
                               DvdStreamKind kind = DvdStreamKind::kNoisyNtsc) {
    std::string name = pattern;
    if (mkdtemp(name.data()) == nullptr) return;
    in.folder = name;
    in.source = in.folder + "/source.mpg";
    in.pal = kind == DvdStreamKind::kPal;
    const char* picture = kind == DvdStreamKind::kNoisyNtsc ? NoisyNtscPicture()
                          : in.pal                          ? "testsrc2=size=720x576:rate=25"
                                                            : "testsrc2=size=720x480:rate=30000/1001";
    const std::string target =
        kind == DvdStreamKind::kNoisyNtsc
            ? std::string("-target ntsc-dvd -aspect 4:3 ") + NoisyNtscQuantiser() + "-bf 2"
        : in.pal ? "-target pal-dvd -aspect 4:3"
                 : "-target ntsc-dvd -aspect 4:3";
    const std::string command = std::string("ffmpeg -nostdin -hide_banner -loglevel quiet -y -f lavfi -i ") +
                                picture + " -f lavfi -i sine=frequency=440:sample_rate=48000 -t " +
                                std::to_string(seconds) + " -threads 1 " + target + " '" + in.source +
                                "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return;
    struct stat info {};
    if (stat(in.source.c_str(), &info) == 0) in.bytes = info.st_size;
}

// Times dvdauthor building the stream's title with chapters at 0 and 5 s into a fresh "<folder>/dvdauthor",
// then the manager's tables (no image).
inline void TimeDvdauthorTitle(benchmark::State& state, const NoisyDvdStream& in) {
    if (in.bytes == 0 || access("/usr/bin/dvdauthor", X_OK) != 0) {
        state.SkipWithError("no program stream, or dvdauthor is missing");
        return;
    }
    const std::string out = in.folder + "/dvdauthor";
    const std::string command = "VIDEO_FORMAT=NTSC dvdauthor -o '" + out + "' -t -c 0,5 '" + in.source +
                                "' >/dev/null 2>&1 && VIDEO_FORMAT=NTSC dvdauthor -o '" + out +
                                "' -T >/dev/null 2>&1";
    for (auto _ : state) {
        state.PauseTiming();
        std::system(("rm -rf '" + out + "'").c_str());
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("dvdauthor failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * int64_t(in.bytes));
}
