// Speed of DR_BuildVolume, called through the engine's C interface as a caller does, on a program stream
// of about 116 MB made by ffmpeg once per run (a movie of one title with chapters at 0 and 5 s, its audio
// and a first play, made once), beside dvdauthor building a VIDEO_TS folder of one title with the same
// chapters from the same stream. Each run writes into a fresh folder. The smoke run's stream is 6 s long.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/ApiRecords.h"
#include "bench/BenchSmoke.h"
#include "bench/NoisyDvdStream.h"
#include "dvd/api/DravelAPI.h"

namespace {

const NoisyDvdStream& BuildInput() {
    static NoisyDvdStream input;
    static const bool made =
        (MakeNoisyDvdStream(input, "/tmp/build_volume_bench_XXXXXX", BenchSmokeOr(98, 6)), true);
    (void)made;
    return input;
}

// The project of the movie road over the stream; null after a failure (its step in `failed`).
DR_Project MakeRoadProject(const NoisyDvdStream& in, std::string& failed) {
    if (DR_Initialize() != 0) return failed = "DR_Initialize", nullptr;
    DR_String* name = ApiText("bench");
    DR_String* base = ApiEnginePath(in.folder);
    DR_Project project = DR_NewDR(name, base, 1, 0);
    DR_FreeString(name);
    DR_FreeString(base);
    if (DR_GetLastError() != 0) return failed = "DR_NewDR", project;
    DR_String* path = ApiEnginePath(in.source);
    DR_MediaFileInfo info{};
    const int32_t added = DR_AddMediaFile(project, path, &info, nullptr, 0);
    DR_FreeString(path);
    if (added != 0 || info.streamCount != 2) return failed = "DR_AddMediaFile", project;
    DR_MediaStream video{}, audio{};
    for (uint32_t index = 0; index < 2; ++index) {
        DR_MediaStream stream{};
        std::memcpy(stream.name, info.name, sizeof stream.name);
        stream.stream = index;
        (DR_IsVideo(project, stream) ? video : audio) = stream;
    }
    char movie[DR_MOVIE_NAME_SIZE] = {};
    const double chapters[] = {5.0};
    if (DR_CreateMovie(project, video, movie, nullptr, 0) != 0 ||
        DR_SetChapterPoints(project, movie, chapters, 1) != 0 || DR_AddAudio(project, audio, movie, 0) != 0 ||
        DR_SetFirstPlay(project, movie) != 0)
        failed = "the movie";
    return project;
}

void BM_BuildVolumeExport(benchmark::State& state) {
    const NoisyDvdStream& in = BuildInput();
    if (in.bytes == 0) {
        state.SkipWithError("ffmpeg made no program stream");
        return;
    }
    std::string failed;
    DR_Project project = MakeRoadProject(in, failed);
    const std::string out = in.folder + "/ours";
    DR_String* volume = ApiEnginePath(out);
    for (auto _ : state) {
        if (!failed.empty()) break;
        state.PauseTiming();
        std::system(("rm -rf '" + out + "'").c_str());
        state.ResumeTiming();
        if (DR_BuildVolume(project, volume, nullptr, 0) != 0)
            failed = "DR_BuildVolume: " + ApiLastErrorText();
    }
    if (!failed.empty()) state.SkipWithError(("failed: " + failed).c_str());
    DR_FreeString(volume);
    DR_DisposeProject(project);
    DR_Deinitialize();
    state.SetBytesProcessed(state.iterations() * int64_t(in.bytes));
}
BENCHMARK(BM_BuildVolumeExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(3));

// dvdauthor on the same program stream.
void BM_DvdauthorVolume(benchmark::State& state) {
    TimeDvdauthorTitle(state, BuildInput());
}
BENCHMARK(BM_DvdauthorVolume)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(3));

} // namespace
