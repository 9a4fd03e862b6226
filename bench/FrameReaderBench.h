// Benchmarks of the transcoder's frame readers: opens a source, reads every frame at a set rate and
// counts frames per second.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "dvd/files/FileSpec.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/transcode/pipes/FrameReader.h"

// Reads the whole source once per iteration (each frame freed as it comes); framesPerRun frames per
// pass make the counter.
template <class Reader>
void BenchReadAllFrames(benchmark::State& state, const std::string& path, double frameRate,
                        int framesPerRun) {
    for (auto _ : state) {
        Reader reader;
        reader.Open(FileSpec(path));
        reader.Load();
        reader.SetFrameRate(frameRate);
        TesmarPipes::FrameQueue queue;
        reader.output.queue = &queue;
        reader.Start();
        int frames = 0;
        while (reader.Process(OpenTickler(), 1) == 1) {
            delete queue.back();
            queue.pop_back();
            ++frames;
        }
        reader.Stop();
        benchmark::DoNotOptimize(frames);
    }
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()) * framesPerRun, benchmark::Counter::kIsRate);
}
