// The waveform monitor (luma and RGB parade) and the vectorscope (heat and dots) of a 1920 x 1080
// frame into a 1920 x 1080 area, per frame, beside ffmpeg's waveform and vectorscope filters run in this
// process on the same frame, one frame per iteration through a single-threaded filter graph
// (libavfilter), so that both sides are timed per frame with no start-up. The frames: colour bars and a
// sweep of gradients (the waveform's and the vectorscope's), and for the vectorscope real pictures as
// well: grain (grey with strong noise in luma and both colour differences), a photograph (ImageMagick's
// built-in picture of a rose, scaled up by ffmpeg) and ffmpeg's mandelbrot.
#include "outside/gdi/Gdi.h"
#include "video/scopes/Vectorscope.h"
#include "video/scopes/Waveform.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kWidth = 1920, kHeight = 1080;

// A frame as 32-bit words blue, green, red, alpha, and as the planar layouts ffmpeg's filters work on
// (yuv444p for the luma waveform and the vectorscope, gbrp for the parade).
struct Frame {
    std::vector<uint8_t> bgra, yuv, gbr;
    Frame() : bgra(size_t(kWidth) * kHeight * 4), yuv(size_t(kWidth) * kHeight * 3), gbr(yuv.size()) {}
    const uint32_t* Words() const { return reinterpret_cast<const uint32_t*>(bgra.data()); }
};

// The frames, made by one ffmpeg run: 0 smptehdbars (long runs of one colour), 1 a sweep of gradients
// (neighbouring pixels differ), 2 grain, 3 the photograph, 4 mandelbrot.
constexpr int kFrameCount = 5;
struct Frames {
    Frame frames[kFrameCount];
    bool ok = false;
    Frames() {
        char folder[] = "/tmp/scopes-bench-XXXXXX";
        if (mkdtemp(folder) == nullptr) return;
        const std::string base = folder;
        const std::string photo = base + "/rose.png";
        ok = std::system(("convert rose: '" + photo + "'").c_str()) == 0;
        std::string command = "ffmpeg -nostdin -v error -y -threads 1 -filter_threads 1 -f lavfi -i "
                              "smptehdbars=size=1920x1080 -f lavfi -i gradients=size=1920x1080:n=8:seed=1 "
                              "-f lavfi -i color=c=gray:size=1920x1080,format=yuv444p,noise=alls=60:allf=t+u "
                              "-i '" +
                              photo + "' -f lavfi -i mandelbrot=size=1920x1080";
        for (int k = 0; k < kFrameCount; ++k)
            for (const char* format : {"bgra", "yuv444p", "gbrp"})
                command += " -map " + std::to_string(k) + ":v -frames:v 1" +
                           (k == 3 ? " -vf scale=1920:1080:flags=bicubic" : "") + " -pix_fmt " + format +
                           " -f rawvideo '" + base + "/" + std::to_string(k) + format + "'";
        ok = ok && std::system(command.c_str()) == 0;
        for (int k = 0; k < kFrameCount; ++k) {
            Frame& frame = frames[k];
            const std::string name = base + "/" + std::to_string(k);
            ok = ok && Read(name + "bgra", frame.bgra) && Read(name + "yuv444p", frame.yuv) &&
                 Read(name + "gbrp", frame.gbr);
            for (const char* format : {"bgra", "yuv444p", "gbrp"}) std::remove((name + format).c_str());
        }
        std::remove(photo.c_str());
        rmdir(folder);
    }
    static bool Read(const std::string& path, std::vector<uint8_t>& into) {
        FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) return false;
        const size_t got = std::fread(into.data(), 1, into.size(), file);
        std::fclose(file);
        return got == into.size();
    }
};

Frames& TheFrames() {
    static Frames frames;
    return frames;
}

struct Target {
    gdi::HBITMAP bitmap = nullptr;
    ScopeRect rect{0, 0, kWidth, kHeight};
    Target() {
        gdi::BitmapInfoHeader header;
        header.size = sizeof header;
        header.width = kWidth;
        header.height = kHeight;
        header.planes = 1;
        header.bitCount = 32;
        void* bits = nullptr;
        bitmap = gdi::CreateDIBSection(nullptr, &header, gdi::kDibRgbColors, &bits, nullptr, 0);
    }
    ~Target() { gdi::DeleteObject(bitmap); }
};

void Rate(benchmark::State& state) {
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The frame of the benchmark's argument (0 bars, 1 sweep, 2 grain, 3 photograph, 4 mandelbrot).
const Frame& FrameOf(const benchmark::State& state, int argument) {
    const int64_t k = state.range(argument);
    return TheFrames().frames[k >= 0 && k < kFrameCount ? k : 0];
}

// The waveform monitor of the frame of state.range(1) in the mode, with the flags.
void RunWaveform(benchmark::State& state, int32_t mode, uint32_t flags) {
    if (!TheFrames().ok) return state.SkipWithError("ffmpeg could not make the frames");
    Target target;
    WFMonitorParams params;
    params.bitmap = target.bitmap;
    params.scopeRect = &target.rect;
    params.source = FrameOf(state, 1).Words();
    params.sourceWidth = kWidth;
    params.sourceHeight = kHeight;
    params.sourceRowBytes = kWidth * 4;
    params.flags = flags;
    params.mode = mode;
    for (auto _ : state) {
        pruvel::DrawWaveformMonitor(params);
        benchmark::ClobberMemory();
    }
    Rate(state);
}

// state.range(0): the mode (1 luma, 3 parade); state.range(1): the frame.
void BM_Waveform(benchmark::State& state) {
    RunWaveform(state, int32_t(state.range(0)), kWfmTrace);
}
BENCHMARK(BM_Waveform)->ArgsProduct({{1, 3}, {0, 1}})->Unit(benchmark::kMillisecond);

// The luma waveform's frame without its trace: the fill of the area, the graticule and its labels, the
// part of each frame that does not depend on the picture. state.range(1): the frame (as BM_Waveform).
void BM_WaveformWithoutTrace(benchmark::State& state) {
    RunWaveform(state, 1, 0);
}
BENCHMARK(BM_WaveformWithoutTrace)->ArgsProduct({{1}, {0, 1}})->Unit(benchmark::kMillisecond);

// state.range(0): 1 for dots, 0 for heat; state.range(1): the frame.
void BM_Vectorscope(benchmark::State& state) {
    if (!TheFrames().ok) return state.SkipWithError("ffmpeg could not make the frames");
    Target target;
    VectorscopeParams params;
    params.bitmap = target.bitmap;
    params.scopeRect = &target.rect;
    params.source = FrameOf(state, 1).Words();
    params.sourceWidth = kWidth;
    params.sourceHeight = kHeight;
    params.sourceRowBytes = kWidth * 4;
    params.flags = kVecPlot | (state.range(0) != 0 ? kVecDots : 0);
    for (auto _ : state) {
        pruvel::DrawVectorscope(params);
        benchmark::ClobberMemory();
    }
    Rate(state);
}
BENCHMARK(BM_Vectorscope)->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4}})->Unit(benchmark::kMillisecond);

// The vectorscope's frame without its samples: the background, the graticule, the targets and their
// labels, the part of each frame that does not depend on the picture.
void BM_VectorscopeWithoutPlot(benchmark::State& state) {
    if (!TheFrames().ok) return state.SkipWithError("ffmpeg could not make the frames");
    Target target;
    VectorscopeParams params;
    params.bitmap = target.bitmap;
    params.scopeRect = &target.rect;
    params.source = FrameOf(state, 0).Words();
    params.sourceWidth = kWidth;
    params.sourceHeight = kHeight;
    params.sourceRowBytes = kWidth * 4;
    params.flags = 0;
    for (auto _ : state) {
        pruvel::DrawVectorscope(params);
        benchmark::ClobberMemory();
    }
    Rate(state);
}
BENCHMARK(BM_VectorscopeWithoutPlot)->Arg(0)->Unit(benchmark::kMillisecond);

// One filter of ffmpeg between a buffer source of the planar frame and a sink, on one thread.
class FfmpegFilter {
public:
    FfmpegFilter(const char* pixelFormat, const std::vector<uint8_t>& planes, const std::string& filter) {
        graph_ = avfilter_graph_alloc();
        frame_ = av_frame_alloc();
        out_ = av_frame_alloc();
        if (graph_ == nullptr || frame_ == nullptr || out_ == nullptr) return;
        graph_->nb_threads = 1;
        const AVPixelFormat format = av_get_pix_fmt(pixelFormat);
        const std::string source = "video_size=1920x1080:pix_fmt=" + std::to_string(int(format)) +
                                   ":time_base=1/25:pixel_aspect=1/1";
        if (avfilter_graph_create_filter(&source_, avfilter_get_by_name("buffer"), "in", source.c_str(),
                                         nullptr, graph_) < 0 ||
            avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                         graph_) < 0)
            return;
        AVFilterInOut* outputs = avfilter_inout_alloc();
        AVFilterInOut* inputs = avfilter_inout_alloc();
        outputs->name = av_strdup("in");
        outputs->filter_ctx = source_;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = sink_;
        const int parsed = avfilter_graph_parse_ptr(graph_, filter.c_str(), &inputs, &outputs, nullptr);
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&outputs);
        if (parsed < 0 || avfilter_graph_config(graph_, nullptr) < 0) return;
        frame_->format = format;
        frame_->width = kWidth;
        frame_->height = kHeight;
        if (av_frame_get_buffer(frame_, 0) < 0) return;
        // The planes lie one after the other in the bytes, rows without padding.
        int rowBytes[4] = {};
        if (av_image_fill_linesizes(rowBytes, format, kWidth) < 0) return;
        size_t at = 0;
        for (int p = 0; p < 4 && rowBytes[p] > 0; ++p)
            for (int32_t y = 0; y < kHeight; ++y, at += size_t(rowBytes[p])) {
                if (at + size_t(rowBytes[p]) > planes.size()) return;
                std::memcpy(frame_->data[p] + size_t(y) * size_t(frame_->linesize[p]), planes.data() + at,
                            size_t(rowBytes[p]));
            }
        ready_ = at == planes.size();
    }
    ~FfmpegFilter() {
        av_frame_free(&frame_);
        av_frame_free(&out_);
        avfilter_graph_free(&graph_);
    }
    bool Ready() const { return ready_; }
    // Pushes the frame through the graph and takes the filter's picture; false on an error.
    bool Run() {
        frame_->pts = pts_++;
        if (av_buffersrc_add_frame_flags(source_, frame_, AV_BUFFERSRC_FLAG_KEEP_REF) < 0) return false;
        if (av_buffersink_get_frame(sink_, out_) < 0) return false;
        av_frame_unref(out_);
        return true;
    }

private:
    AVFilterGraph* graph_ = nullptr;
    AVFilterContext* source_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVFrame* out_ = nullptr;
    int64_t pts_ = 0;
    bool ready_ = false;
};

void RunFfmpeg(benchmark::State& state, const char* format, const std::vector<uint8_t>& planes,
               const std::string& filter) {
    if (!TheFrames().ok) return state.SkipWithError("ffmpeg could not make the frames");
    FfmpegFilter graph(format, planes, filter);
    if (!graph.Ready()) return state.SkipWithError("the filter graph could not be made");
    for (auto _ : state)
        if (!graph.Run()) return state.SkipWithError("the filter failed");
    Rate(state);
}

// Each ffmpeg benchmark runs twice per frame (state.range(2)): from the 32-bit frame our scopes read
// (state.range(1) 0: the conversion to the filter's layout is part of the work, as it is of ours) and
// from the frame already in that layout (1: the filter alone).
void RunFfmpegFrom(benchmark::State& state, const char* planar, const std::vector<uint8_t>& planes,
                   const std::string& filter) {
    if (state.range(1) == 0)
        RunFfmpeg(state, "bgra", FrameOf(state, 2).bgra, std::string("format=") + planar + "," + filter);
    else
        RunFfmpeg(state, planar, planes, filter);
}

// state.range(0): the luma waveform (as BM_Waveform/1) or the RGB parade (as BM_Waveform/3).
void BM_FfmpegWaveform(benchmark::State& state) {
    const Frame& frame = FrameOf(state, 2);
    if (state.range(0) == 1)
        RunFfmpegFrom(state, "yuv444p", frame.yuv, "waveform=display=overlay:components=1");
    else
        RunFfmpegFrom(state, "gbrp", frame.gbr, "waveform=display=parade:components=7");
}
BENCHMARK(BM_FfmpegWaveform)->ArgsProduct({{1, 3}, {0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

// state.range(0): the heat picture (mode gray, as BM_Vectorscope/0) or dots in the source colour (mode
// color, as BM_Vectorscope/1).
void BM_FfmpegVectorscope(benchmark::State& state) {
    RunFfmpegFrom(state, "yuv444p", FrameOf(state, 2).yuv,
                  state.range(0) != 0 ? "vectorscope=mode=color" : "vectorscope=mode=gray");
}
BENCHMARK(BM_FfmpegVectorscope)
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1, 2, 3, 4}})
    ->Unit(benchmark::kMillisecond);

} // namespace
