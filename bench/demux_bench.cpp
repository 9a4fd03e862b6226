// Speed of the demultiplexer: the video of a DVD program stream made by ffmpeg (about 100 MB, made once
// per run in a temporary folder) routed into a memory stream in 64 KiB blocks, against a memcpy of the
// same bytes (counter x_memcpy) and against mpeg2desc (dvdauthor) writing the same video to /dev/null;
// likewise its AC-3 audio, whose reader walks past every video packet.
// The picture is noise at a fine quantiser, so that the video is most of the file.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "bench/MemcpyRatio.h"
#include "bench/NoisyDvdStream.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/streams/mpeg/DemuxParsers.h"

namespace {

constexpr size_t kDemuxBlock = size_t(64) << 10;

// A sink that keeps only a running count of the bytes written.
class CountingSink : public rt_stream {
public:
    int32_t GetError() override { return 0; }
    int32_t Write(const void*, uint32_t n, uint32_t* written) override {
        bytes += n;
        *written = n;
        return 0;
    }
    uint64_t bytes = 0;
};

// The made file and its folder, removed when the program ends.
struct DemuxInput {
    std::string folder;
    std::string path;
    std::vector<uint8_t> bytes;
    ~DemuxInput() {
        if (folder.empty()) return;
        std::remove(path.c_str());
        rmdir(folder.c_str());
    }
};

const DemuxInput& Input() {
    static const DemuxInput input = [] {
        DemuxInput in;
        char pattern[] = "/tmp/demux_bench_XXXXXX";
        if (mkdtemp(pattern) == nullptr) return in;
        in.folder = pattern;
        in.path = in.folder + "/ps.mpg";
        const std::string command =
            std::string("ffmpeg -nostdin -hide_banner -loglevel quiet -y -f lavfi -i ") + NoisyNtscPicture() +
            " -f lavfi -i sine=frequency=440:sample_rate=48000 -t 9 -map 0:v -map 1:a -c:v "
            "mpeg2video -threads 1 " +
            NoisyNtscQuantiser() + "-g 15 -bf 2 -c:a ac3 -f dvd '" + in.path + "' 2>&1";
        if (FILE* p = popen(command.c_str(), "r")) {
            char sink[256];
            while (fgets(sink, sizeof sink, p) != nullptr) {
            }
            pclose(p);
        }
        std::ifstream file(in.path, std::ios::binary);
        in.bytes = streamrest::ReadRest(file);
        return in;
    }();
    return input;
}

// Routes one stream of the file into a counting sink, 64 KiB at a time; the counter `counter` is the
// bytes routed.
void DemuxOneStream(benchmark::State& state, uint8_t streamId, uint8_t substreamId, const char* counter) {
    const DemuxInput& in = Input();
    if (in.bytes.empty()) {
        state.SkipWithError("ffmpeg made no program stream");
        return;
    }
    uint64_t out = 0;
    RunAgainstMemcpy(state, in.bytes.size(), [&] {
        auto* sink = new CountingSink();
        CountedPtr<rt_stream> holder(sink);
        DemuxMPEGStreamParser demux;
        demux.Route(streamId, substreamId, holder);
        for (size_t at = 0; at < in.bytes.size(); at += kDemuxBlock) {
            const size_t n = std::min(kDemuxBlock, in.bytes.size() - at);
            demux.bytesOffered += n;
            demux.Consume(in.bytes.data() + at, in.bytes.data() + at + n);
        }
        demux.EndOnce();
        out = sink->bytes;
    });
    state.counters[counter] = double(out);
}

void BM_DemuxVideo(benchmark::State& state) {
    DemuxOneStream(state, 0xE0, 0, "video_bytes");
}
BENCHMARK(BM_DemuxVideo)->Unit(benchmark::kMillisecond);

// The AC-3 substream alone: nearly every packet is a video packet that the demultiplexer steps over.
void BM_DemuxAudio(benchmark::State& state) {
    DemuxOneStream(state, 0xBD, 0x80, "audio_bytes");
}
BENCHMARK(BM_DemuxAudio)->Unit(benchmark::kMillisecond);

// The outside tool over the same file (file in the page cache after the first run), writing the stream
// its option names ("-v 0", "-a 0") to standard output: its -o file output writes in small unbuffered
// pieces.
void Mpeg2descOneStream(benchmark::State& state, const char* option) {
    const DemuxInput& in = Input();
    if (in.bytes.empty() || access("/usr/bin/mpeg2desc", X_OK) != 0) {
        state.SkipWithError("no input or no mpeg2desc");
        return;
    }
    const std::string command = std::string("mpeg2desc ") + option + " < '" + in.path + "' >/dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("mpeg2desc failed");
    }
    state.SetBytesProcessed(state.iterations() * int64_t(in.bytes.size()));
}

void BM_Mpeg2descVideo(benchmark::State& state) {
    Mpeg2descOneStream(state, "-v 0");
}
BENCHMARK(BM_Mpeg2descVideo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Mpeg2descAudio(benchmark::State& state) {
    Mpeg2descOneStream(state, "-a 0");
}
BENCHMARK(BM_Mpeg2descAudio)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
