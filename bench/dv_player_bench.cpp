// The DV player's hot paths: a DV frame converted for the display at full and half size beside
// libavcodec's decode of the same frame, and one PAL frame's audio packed beside a memcpy of the frame.
#include "bench/MemcpyRatio.h"
#include "host/nostrel/Nostrel.h"
#include "media/player/DVAudioPacker.h"
#include "media/player/Displays.h"
#include "media/player/PlayerFrame.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <chrono>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kBgra = 0x61726762;

// An NTSC frame of a gradient picture, encoded by the image renderer.
std::vector<uint8_t> GradientFrame() {
    std::vector<uint8_t> picture(720 * 480 * 4);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t(i * 7 / 4096 + (i & 3) * 40);
    std::vector<uint8_t> dv(120000);
    (void)ExportedIR_CompressDV(dv.data(), 120000, picture.data(), 720 * 4, 720, 480, kBgra, 0);
    return dv;
}

// Mean seconds of libavcodec's decode of the frame.
double LibavcodecDecodeSeconds(const std::vector<uint8_t>& dv, int runs) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_DVVIDEO);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->thread_count = 1;
    if (avcodec_open2(context, codec, nullptr) < 0) return 0;
    std::vector<uint8_t> padded(dv.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    std::memcpy(padded.data(), dv.data(), dv.size());
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    packet->data = padded.data();
    packet->size = int(dv.size());
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) {
        (void)avcodec_send_packet(context, packet);
        (void)avcodec_receive_frame(context, frame);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return seconds;
}

void BM_ConvertDVForDisplay(benchmark::State& state) {
    const auto width = int32_t(state.range(0));
    const auto height = int32_t(state.range(1));
    delvar::PlayerFrame frame(delvar::ReadyFrame::None, true);
    const std::vector<uint8_t> dv = GradientFrame();
    std::memcpy(frame.GetDVData(), dv.data(), dv.size());
    delvar::DxSharedDisplay shared(720, 480);
    std::vector<uint8_t> out(size_t(width) * size_t(height) * 4);
    for (auto _ : state) {
        (void)shared.Convert(frame, out.data(), width * 4, width, height, 0, delvar::MarkerKind::Gdi);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["libavcodec_decode_s"] = LibavcodecDecodeSeconds(dv, 50);
    state.SetLabel("NTSC frame to 'bgra'");
}
BENCHMARK(BM_ConvertDVForDisplay)->Args({720, 480})->Args({360, 240})->Unit(benchmark::kMillisecond);

void BM_WriteAudioPal(benchmark::State& state) {
    delvar::CDVAudioPacker packer;
    (void)packer.Configure(false, 48000, true);
    std::vector<uint8_t> frame(144000, 0);
    std::vector<uint8_t> samples(1920 * 4);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t(i * 13);
    RunAgainstMemcpy(state, frame.size(), [&] {
        packer.WriteAudio(frame.data(), samples.data(), int32_t(samples.size()));
        benchmark::DoNotOptimize(frame.data());
    });
}
BENCHMARK(BM_WriteAudioPal);

} // namespace
