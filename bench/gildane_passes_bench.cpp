// Speed of the MPEG video codec's hot paths, each beside its outside reference in one run: 300
// frames of 720 x 480 BGRA through the codec's two passes against ffmpeg's mpeg2video on the same
// raw BGRA frames with the settings the codec's tree gives a DVD (each with its PSNR against the
// source and its rate as counters), the index stream's scan of committed bytes against memchr, and
// the navigation patch of 1,000 VOBUs.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "bench/BenchPaths.h"
#include "bench/BenchSmoke.h"
#include "encoder/gildane/codec/CodecObject.h"
#include "encoder/gildane/plugin/PluginMemory.h"
#include "encoder/gildane/streams/IndexStream.h"
#include "encoder/gildane/streams/NavigationPatch.h"
#include "outside/encoder-framework/CodecSettings.h"
#include "outside/encoder-framework/ServicesManager.h"
#include "outside/vivezudadev/BufStream.h"
#include "outside/win32/Environment.h"
#include "outside/win32/Process.h"

namespace {

namespace fs = std::filesystem;
using namespace Tondrel;

constexpr uint32_t kFrames = 300;
constexpr uint32_t kWidth = 720;
constexpr uint32_t kHeight = 480;

fs::path Scratch() {
    const char* folder = std::getenv("TMPDIR");
    // The process in the name: two runs at once each encode into files of their own.
    const fs::path path =
        fs::path(folder != nullptr ? folder : "/tmp") / ("gildane_passes_bench-" + std::to_string(getpid()));
    fs::create_directories(path);
    return path;
}

// 30 distinct frames of ffmpeg's test pattern, pushed ten times over.
const std::vector<uint8_t>& RawFrames() {
    static const std::vector<uint8_t> frames = [] {
        const fs::path raw = Scratch() / "source.raw";
        const std::string command =
            "ffmpeg -v error -y -threads 1 -f lavfi -i testsrc=size=720x480:rate=30000/1001 "
            "-frames:v 30 -pix_fmt bgra -f rawvideo -threads 1 '" +
            raw.string() + "'";
        std::vector<uint8_t> bytes;
        if (std::system(command.c_str()) == 0) {
            std::ifstream in(raw, std::ios::binary);
            bytes = streamrest::ReadRest(in);
        }
        return bytes;
    }();
    return frames;
}

// The 30 source frames as a raw file, which ffmpeg reads ten times over: the 300 pictures both
// encoders take.
const fs::path& RawFile() {
    static const fs::path raw = [] {
        (void)RawFrames();
        return Scratch() / "source.raw";
    }();
    return raw;
}

// ffmpeg's average PSNR (dB, over Y, U and V) of an encoded stream against the source frames; 0
// when it cannot be measured.
double Psnr(const fs::path& encoded) {
    const std::string command = "ffmpeg -v info -threads 1 -i '" + encoded.string() +
                                "' -stream_loop 9 -f rawvideo -pix_fmt bgra -s 720x480 -r 30000/1001 -i '" +
                                RawFile().string() + "' -lavfi '[0:v][1:v]psnr' -f null - 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return 0;
    std::string text;
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, got);
    pclose(pipe);
    const size_t at = text.rfind("average:");
    return at == std::string::npos ? 0 : std::atof(text.c_str() + at + 8);
}

// Both encoders at one rate and GOP: 6 Mbit/s on average (at most 9, a buffer of 112 x 16 kbit), 15
// pictures in closed groups, two B pictures between references.
constexpr float kRateMbps = 6.0f;

VResult BenchCodecsFolder(char16_t* buffer, uint32_t* count) {
    return CopyTextTwoCall(u"C:\\Codecs\\", buffer, count);
}

VResult BenchProvider(const char* name, uint32_t, void* table) {
    if (std::string(name) == kHostServiceName)
        static_cast<HostService*>(table)->codecsFolder = &BenchCodecsFolder;
    return kVOk;
}

void BM_GildanePass(benchmark::State& state) {
    const std::vector<uint8_t>& frames = RawFrames();
    if (frames.size() != size_t{kWidth} * kHeight * 4 * 30) {
        state.SkipWithError("ffmpeg must be installed");
        return;
    }
    const std::string folder =
        win32::HostPathToDriveC(fs::path(BenchPath("MPGVOUT_FILE")).parent_path().string());
    win32::SetEnvironmentVariableA("Path", folder.c_str());
    IVServicesManager* services = CreateServicesManager(&BenchProvider);
    void* memory = nullptr;
    services->GetService(kMemoryServiceName, 0, &memory);
    gildane::SetMemoryService(static_cast<const MemoryService*>(memory));
    auto* codec = gildane::NewObject<gildane::CCodecObject>(services, nullptr);
    if (codec->Initialise() != kVOk) state.SkipWithError("the codec did not start");
    IVInputProps* props = nullptr;
    codec->GetInputProps(kMediaVideo, 0, &props);
    props->SetVideoFrameSize(kWidth, kHeight);
    props->SetColorSpace(kColourBgra32);
    props->SetVideoFrameRate(29.97f);
    props->Release();
    // The codec's own settings: a variable rate of 6 Mbit/s on average (at most 9), N 15 and M 3
    // (its NTSC defaults, set anyway).
    IVUnknown* root = nullptr;
    void* settings = nullptr;
    if (codec->GetSettingsRoot(&root) == kVOk && root != nullptr &&
        root->QueryInterface(kIID_IVPropertyCollection, &settings) == kVOk) {
        auto* tree = static_cast<IVPropertyCollection*>(settings);
        const uint32_t variable = 0, n = 15, m = 3;
        const float ceiling = 9.0f;
        if (SetCodecSetting(*tree, 31, &variable, 4) != kVOk ||
            SetCodecSetting(*tree, 9, &ceiling, 4) != kVOk ||
            SetCodecSetting(*tree, 10, &kRateMbps, 4) != kVOk || SetCodecSetting(*tree, 410, &n, 4) != kVOk ||
            SetCodecSetting(*tree, 411, &m, 4) != kVOk)
            state.SkipWithError("the codec refused the rate or GOP");
        tree->Release();
    }
    if (root != nullptr) root->Release();
    const std::string out = win32::HostPathToDriveC((Scratch() / "movie.m2v").string());
    const std::u16string wide(out.begin(), out.end());
    codec->SetOutputPath(wide.c_str());
    const int32_t pitch = int32_t(kWidth * 4);
    for (auto _ : state) {
        // Both passes of the codec's variable rate, each a whole encode; the second writes the output.
        for (int32_t pass = 1; pass <= 2; ++pass) {
            if (codec->BeginPass(pass) != kVOk) {
                state.SkipWithError("begin pass failed");
                break;
            }
            for (uint32_t i = 0; i < kFrames; ++i) {
                const void* data = frames.data() + size_t(i % 30) * kWidth * kHeight * 4;
                codec->WriteSample(kMediaVideo, 0, &data, nullptr, &pitch, 0, TonvelTimeCode{});
            }
            codec->EndPass(nullptr);
        }
    }
    codec->Release();
    gildane::SetMemoryService(nullptr);
    services->Release();
    state.counters["psnr_dB"] = Psnr(Scratch() / "movie.m2v");
    state.counters["Mbps"] = double(fs::file_size(Scratch() / "movie.m2v")) * 8 / (kFrames / 29.97) / 1e6;
}

// The reference: ffmpeg encodes the same 300 raw BGRA frames with mpeg2video on one thread in two
// passes, with what the codec's tree gives a DVD and the encoder library takes from it: the rate and
// GOP above (an I picture every 15th, as the library places them, and none at scene changes),
// interlaced pictures top field first, predicted by frame (the tree's "Use Frame Prediction and DCT";
// libavcodec marks pictures interlaced only with its field DCT, which costs next to nothing), 4:3.
// Of these the second pass is the one setting that costs time: the codec's variable rate asks for
// two passes, and each is a whole encode.
void BM_FfmpegMpeg2Reference(benchmark::State& state) {
    const fs::path reference = Scratch() / "reference.m2v";
    const std::string common =
        "ffmpeg -v error -y -threads 1 -stream_loop 9 -f rawvideo -pix_fmt bgra -s "
        "720x480 -r 30000/1001 -i '" +
        RawFile().string() +
        "' -c:v mpeg2video -threads 1 -g 600 -force_key_frames 'expr:eq(mod(n,15),0)' -bf 2 -b:v 6M -maxrate "
        "9M -bufsize 1835008 "
        "-flags +cgop+ildct -top 1 -sc_threshold 1000000000 -aspect 4:3 -passlogfile '" +
        (Scratch() / "passes").string() + "' -f mpeg2video";
    const std::string first = common + " -pass 1 /dev/null";
    const std::string second = common + " -pass 2 '" + reference.string() + "'";
    for (auto _ : state)
        if (std::system(first.c_str()) != 0 || std::system(second.c_str()) != 0)
            state.SkipWithError("ffmpeg must be installed");
    state.counters["psnr_dB"] = Psnr(reference);
    state.counters["Mbps"] = double(fs::file_size(reference)) * 8 / (kFrames / 29.97) / 1e6;
}

// An elementary stream of 16 MB: a picture header with its slice every 64 KB, zero bytes between.
const std::vector<uint8_t>& Elementary() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(16u << 20, 0x55);
        for (size_t at = 0; at + 16 < b.size(); at += 64u << 10) {
            const uint8_t header[] = {0, 0, 1, 0, 0, 0x48, 0xFF, 0xF8, 0, 0, 1, 1};
            std::memcpy(b.data() + at, header, sizeof header);
        }
        return b;
    }();
    return bytes;
}

void BM_IndexStreamScan(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = Elementary();
    std::vector<uint8_t> sink(64u << 10);
    vivezudadev::bufstream main{};
    main.state = sink.data();
    main.reserve = [](vivezudadev::bufstream* s, uint32_t) { return static_cast<uint8_t*>(s->state); };
    main.commit = [](vivezudadev::bufstream*, uint32_t n) { return n; };
    for (auto _ : state) {
        vivezudadev::bufstream index{};
        index.write_bytes = [](vivezudadev::bufstream*, const uint8_t*, uint32_t n) { return n; };
        vivezudadev::bufstream* stream = gildane::open_bufstream_write_with_index(&main, &index, nullptr);
        for (size_t at = 0; at < bytes.size(); at += sink.size()) {
            uint8_t* space = stream->reserve(stream, uint32_t(sink.size()));
            std::memcpy(space, bytes.data() + at, sink.size());
            stream->commit(stream, uint32_t(sink.size()));
        }
        stream->destroy(stream);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes.size()));
}

// The reference: memchr finding every zero byte's run over the same bytes, with the same copies.
void BM_MemchrReference(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = Elementary();
    std::vector<uint8_t> sink(64u << 10);
    for (auto _ : state) {
        size_t found = 0;
        for (size_t at = 0; at < bytes.size(); at += sink.size()) {
            std::memcpy(sink.data(), bytes.data() + at, sink.size());
            const uint8_t* p = sink.data();
            const uint8_t* end = p + sink.size();
            while ((p = static_cast<const uint8_t*>(std::memchr(p, 0, size_t(end - p)))) != nullptr &&
                   p < end) {
                ++found;
                ++p;
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes.size()));
}

void BM_NavigationPatch1000(benchmark::State& state) {
    constexpr uint32_t kVobus = 1000;
    const fs::path file = Scratch() / "VTS_01_1.VOB";
    {
        std::ofstream out(file, std::ios::binary);
        const std::vector<char> pack(gildane::kNavPackBytes, 0);
        for (uint32_t i = 0; i < kVobus; ++i) out.write(pack.data(), pack.size());
    }
    const std::string path = win32::HostPathToDriveC(file.string());
    for (auto _ : state) {
        state.PauseTiming();
        gildane::NavigationCollector nav;
        nav.Handle(0, gildane::kNavCollect, nullptr, 0, path.c_str());
        for (uint32_t i = 0; i < kVobus; ++i) {
            const uint8_t record[8] = {uint8_t(i), uint8_t(i >> 8), 0, 0, 0xC8, 0xAF, 0, 0}; // 45000 ticks
            nav.Handle(0, gildane::kNavVobu, record, sizeof record, path.c_str());
        }
        state.ResumeTiming();
        nav.Patch();
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kVobus));
    fs::remove(file);
}

BENCHMARK(BM_GildanePass)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(2));
BENCHMARK(BM_FfmpegMpeg2Reference)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(2));
BENCHMARK(BM_IndexStreamScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemchrReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavigationPatch1000)->Unit(benchmark::kMillisecond);

} // namespace
