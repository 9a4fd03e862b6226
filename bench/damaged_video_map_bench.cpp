// Speed of the MPEG map builder over damaged video, at 1 MB and 10 MB: repeated sequence header codes,
// repeated GOP header codes, and headers each with an empty picture (one map entry per 28 bytes); beside
// it the same builder over the undamaged MPEG-1 stream whose first sequence header the damage repeats,
// ffmpeg's output cut to the same sizes. A refusal (-26399) ends a damaged parse as a user's import ends.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/BenchDrive.h"
#include "bench/BenchSmoke.h"
#include "dvd/files/FileSpec.h"
#include "dvd/model/EditorPrototypes.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/streams/mpeg/MPEGMapBuilder.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// 200,000 bytes in the smoke run, which maps only this size (bench/BenchSmoke.h).
const int64_t kDamageSmall = BenchSmokeOr<int64_t>(1000000, 200000);
constexpr int64_t kDamageLarge = 10000000;
// The largest size mapped, which the undamaged stream must hold (of 10 s in the smoke run).
const int64_t kDamageLargest = BenchSmokeOr(kDamageLarge, kDamageSmall);

struct DamagedMapInput {
    BenchDrive drive{"damaged_video_map_bench"};
    std::string good; // the undamaged stream's bytes, at least kDamageLargest of them
    std::string sequenceHeader;

    DamagedMapInput() {
        if (!drive.mapped()) return;
        const std::string host = drive.hostFolder() + "/good.m1v";
        // 80 s at the Video CD rate is some 11.5 MB, 10 s some 1.4 MB.
        const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
                                    "testsrc2=size=352x240:rate=30000/1001 -t " +
                                    std::to_string(BenchSmokeOr(80, 10)) +
                                    " -threads 1 -c:v mpeg1video -b:v 1150k -maxrate "
                                    "1150k -bufsize 327680 -g 18 -f mpeg1video '" +
                                    host + "'";
        if (std::system(command.c_str()) != 0) return;
        std::ifstream in(host, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (good.size() < size_t(kDamageLargest) || good.compare(0, 4, std::string("\0\0\1\xB3", 4)) != 0) {
            good.clear();
            return;
        }
        sequenceHeader = good.substr(0, 12);
        RegisterProjectEditorPrototypes();
    }
};

DamagedMapInput& DamagedInput() {
    static DamagedMapInput input;
    return input;
}

// The file's bytes: kind 0 the undamaged stream cut to `bytes`, 1 repeated sequence headers, 2 one
// sequence header and repeated GOP headers, 3 sequence and GOP headers each with an empty picture.
std::string DamagedBytes(const DamagedMapInput& input, int kind, int64_t bytes) {
    if (kind == 0) return input.good.substr(0, size_t(bytes));
    static const std::string gop("\0\0\1\xB8\0\x08\0\0", 8);
    static const std::string picture("\0\0\1\0\0\x0F\xFF\xF8", 8);
    const std::string unit = kind == 1   ? input.sequenceHeader
                             : kind == 2 ? gop
                                         : input.sequenceHeader + gop + picture;
    std::string out = kind == 2 ? input.sequenceHeader : std::string();
    out.reserve(size_t(bytes) + unit.size());
    while (out.size() < size_t(bytes)) out += unit;
    return out;
}

void BM_DamagedVideoMap(benchmark::State& state) {
    DamagedMapInput& input = DamagedInput();
    if (input.good.empty()) {
        state.SkipWithError("no input (ffmpeg or the bench drive missing)");
        return;
    }
    const int kind = int(state.range(0));
    const int64_t bytes = state.range(1);
    {
        std::ofstream out(input.drive.hostFolder() + "/input.m1v", std::ios::binary | std::ios::trunc);
        const std::string data = DamagedBytes(input, kind, bytes);
        out.write(data.data(), std::streamsize(data.size()));
    }
    int32_t refused = 0;
    for (auto _ : state) {
        NodePtr root(new AVTree(InternName("SessionFile")));
        Stream::SessionFileEditor session(root->AsMultiNode(), nullptr);
        try {
            MPEGMapBuilder builder(session);
            builder.ParseFile(FileSpec("B:\\input.m1v"), Tickler());
        } catch (const KV_X& error) {
            refused = error.GetError();
        }
    }
    state.counters["refused"] = double(refused);
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}

void DamageArguments(benchmark::internal::Benchmark* b) {
    for (int kind = 0; kind <= 3; ++kind)
        for (const int64_t bytes : {kDamageSmall, kDamageLarge})
            if (bytes <= kDamageLargest) b->Args({kind, bytes});
}

} // namespace

// kind 0 is the undamaged reference; the time at 10 MB over the time at 1 MB is the growth.
BENCHMARK(BM_DamagedVideoMap)
    ->Apply(DamageArguments)
    ->ArgNames({"kind", "bytes"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(3));
