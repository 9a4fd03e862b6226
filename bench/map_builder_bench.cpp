// Speed of the MPEG map builder: ParseFile over an ffmpeg DVD program stream of about 90 MB (video,
// MPEG audio, AC-3 and LPCM) into a fresh session file, against reading the same file in 64 KiB blocks
// through the same 128 KiB buffered stream and doing nothing with the bytes. The smoke run
// (bench/BenchSmoke.h) makes 4 s of the stream instead of 80.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchDrive.h"
#include "bench/BenchSmoke.h"
#include "dvd/files/FileSpec.h"
#include "dvd/model/EditorPrototypes.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/base/streams/BufferedStream.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/streams/mpeg/MPEGMapBuilder.h"
#include "dvd/tree/AVTree.h"

namespace {

struct MapBenchInput {
    BenchDrive drive{"map_builder_bench"};
    std::string path; // drive path of the program stream
    uint64_t size = 0;

    MapBenchInput() {
        if (!drive.mapped()) return;
        const std::string host = drive.hostFolder() + "/ps.mpg";
        const std::string command =
            "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
            "testsrc2=size=720x480:rate=30000/1001 -f lavfi -i sine=frequency=440:sample_rate=48000 -t " +
            std::string(BenchSmokeOr("80", "4")) +
            " -map 0:v -map 1:a -map 1:a -map 1:a -c:v mpeg2video -threads 1 -b:v 8M -maxrate 9M -bufsize "
            "1835k -g 15 "
            "-bf 2 -c:a:0 mp2 -c:a:1 ac3 -c:a:2 pcm_dvd -ar 48000 -ac 2 -f dvd '" +
            host + "'";
        if (std::system(command.c_str()) != 0) return;
        std::error_code error;
        size = std::filesystem::file_size(host, error);
        if (error) size = 0;
        path = "B:\\ps.mpg";
        RegisterProjectEditorPrototypes();
    }
};

MapBenchInput& MapInput() {
    static MapBenchInput input;
    // B: is this benchmark's drive again: another benchmark of the program may have taken it since.
    (void)input.drive.Use();
    return input;
}

void BM_MapBuilderParseFile(benchmark::State& state) {
    MapBenchInput& input = MapInput();
    if (input.size == 0) {
        state.SkipWithError("no input (ffmpeg or the bench drive missing)");
        return;
    }
    size_t streams = 0;
    for (auto _ : state) {
        NodePtr root(new AVTree(InternName("SessionFile")));
        Stream::SessionFileEditor session(root->AsMultiNode(), nullptr);
        {
            MPEGMapBuilder builder(session);
            builder.ParseFile(FileSpec(input.path), Tickler());
        }
        streams = session.GetStreamFileCount();
    }
    state.counters["streams"] = double(streams);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size));
}

void BM_BufferedReadOnly(benchmark::State& state) {
    MapBenchInput& input = MapInput();
    if (input.size == 0) {
        state.SkipWithError("no input (ffmpeg or the bench drive missing)");
        return;
    }
    std::vector<uint8_t> block(MPEGMapBuilder::kBlockSize);
    for (auto _ : state) {
        FileSpec spec(input.path);
        universal_file_rt_stream file(&spec, kFileStreamRead, false);
        buffered_rt_stream reader(&file, int32_t(MPEGMapBuilder::kReadBufferSize), 0);
        uint64_t total = 0;
        for (;;) {
            uint32_t got = 0;
            reader.Read(block.data(), uint32_t(block.size()), &got);
            if (got == 0) break;
            total += got;
            benchmark::DoNotOptimize(block.data());
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size));
}

} // namespace

BENCHMARK(BM_MapBuilderParseFile)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));
BENCHMARK(BM_BufferedReadOnly)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));
