// The DV player's hot paths: a DV frame converted for the display at full and half size beside
// libavcodec's decode of the same frame, one PAL frame's audio packed beside a memcpy of the frame, and
// one PAL frame shown by the Direct3D display beside pixman's bilinear scaling of the same picture and
// the third of a 40 ms frame period the display may take; the encoding of 250 rendered PAL frames
// for the DV device beside libavcodec's DV encode of the same picture; one PAL sample filled for the
// device during playback (copy, sound, stamps) beside a memcpy of its 144,000 bytes; and one desktop
// step beside the 33 ms timer period that paces it.
#include "bench/AvcodecDvEncode.h"
#include "bench/MemcpyRatio.h"
#include "host/nostrel/Nostrel.h"
#include "media/player/DVAudioPacker.h"
#include "media/player/Direct3DDisplay.h"
#include "media/player/Displays.h"
#include "media/player/FramePrefetch.h"
#include "media/player/HostSupport.h"
#include "media/player/PlayerFrame.h"
#include "media/player/PlayerInstance.h"
#include "outside/dshow/MediaSample.h"
#include "outside/host/VrpixSuite.h"
#include "outside/win32-ui/Windows.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <chrono>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kBgra = 0x61726762;

// An NTSC (or PAL) frame of a gradient picture, encoded by the image renderer.
std::vector<uint8_t> GradientFrame(bool ntsc = true) {
    const int32_t height = ntsc ? 480 : 576;
    std::vector<uint8_t> picture(size_t(720) * size_t(height) * 4);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t(i * 7 / 4096 + (i & 3) * 40);
    std::vector<uint8_t> dv(ntsc ? 120000 : 144000);
    (void)ExportedIR_CompressDV(dv.data(), int32_t(dv.size()), picture.data(), 720 * 4, 720, height, kBgra,
                                0);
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

// Mean seconds of pixman's bilinear scaling of a 1024 x 1024 picture's 720 x 576 corner onto 720 x 576
// with the quad's sub-pixel shift: the resampling the display's draw does, without the decode.
double PixmanScaleSeconds(int runs) {
    std::vector<uint32_t> texture(size_t(1024) * 1024, 0xFF808080), window(size_t(720) * 576);
    pixman_image_t* source = pixman_image_create_bits(PIXMAN_a8r8g8b8, 1024, 1024, texture.data(), 1024 * 4);
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, 720, 576, window.data(), 720 * 4);
    pixman_transform_t transform;
    pixman_transform_init_translate(&transform, pixman_double_to_fixed(-1.21), pixman_double_to_fixed(-0.21));
    pixman_image_set_transform(source, &transform);
    pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) {
        pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, 0, 0, 0, 0, 0, 0, 720, 576);
        benchmark::DoNotOptimize(window.data());
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
    pixman_image_unref(source);
    pixman_image_unref(target);
    return seconds;
}

// One PAL frame through the Direct3D display into a window of its size: decode into the off-screen
// surface, copy to the texture, draw the quad, present.
void BM_Direct3DPresentPal(benchmark::State& state) {
    win32::WndClassA windowClass;
    windowClass.windowProc = &win32::DefWindowProcA;
    windowClass.className = "PresentBenchWindow";
    win32::RegisterClassA(&windowClass);
    const win32::Hwnd window =
        win32::CreateWindowExA(0, "PresentBenchWindow", nullptr, 0, 0, 0, 720, 576, 0, 0, nullptr, nullptr);
    delvar::PlayerFrame frame(delvar::ReadyFrame::None, false);
    const std::vector<uint8_t> dv = GradientFrame(false);
    std::memcpy(frame.GetDVData(), dv.data(), dv.size());
    auto* display = new delvar::DxDirect3D9Display(720, 576, false);
    if (display->SetWindow(window, {0, 0, 720, 576}, 0, 0, 0) != delvar::kSOk)
        state.SkipWithError("no device");
    for (auto _ : state) benchmark::DoNotOptimize(display->Draw(frame));
    display->Destroy();
    win32::DestroyWindow(window);
    state.counters["pixman_scale_s"] = PixmanScaleSeconds(20);
    state.counters["budget_s"] = 0.040 / 3;
    state.SetLabel("PAL frame shown in 720 x 576");
}
BENCHMARK(BM_Direct3DPresentPal)->Unit(benchmark::kMillisecond);

// 250 host 'bgra' PAL renders given their DV encoding as the player gives frames for the device.
void BM_EncodeToDVPal250(benchmark::State& state) {
    constexpr int kFrames = 250;
    delvar::SetSuiteAcquirer(host::VrpixSuiteAcquirer());
    delvar::PlaybackState playback;
    playback.ntsc = false;
    playback.ticksPerSecond = 254016000000;
    delvar::FramePrefetch prefetch(playback);
    std::vector<uint8_t> picture(size_t(720) * 576 * 4);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t(i * 7 / 4096 + (i & 3) * 40);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<delvar::PlayerFrameHandle> frames;
        for (int i = 0; i < kFrames; ++i) {
            host::Vrpix* buffer = host::vrpixNew(720, 576);
            // The buffer's rows lie bottom-up: the picture's top row is its last.
            uint8_t* pixels = host::vrpixGetPixels(buffer);
            const int32_t rowBytes = host::vrpixGetRowbytes(buffer);
            for (int32_t y = 0; y < 576; ++y)
                std::memcpy(pixels + size_t(rowBytes) * size_t(575 - y), picture.data() + size_t(y) * 720 * 4,
                            720 * 4);
            frames.push_back(std::make_shared<delvar::PlayerFrame>(buffer));
        }
        state.ResumeTiming();
        for (const delvar::PlayerFrameHandle& frame : frames)
            benchmark::DoNotOptimize(prefetch.EncodeToDV(frame));
        state.PauseTiming();
        frames.clear();
        state.ResumeTiming();
    }
    state.counters["ffmpeg_encode_s"] = benchdv::FfmpegDvEncodeSeconds(picture, 720, 576, kFrames);
    state.SetLabel("250 PAL frames from host 'bgra' buffers");
    delvar::SetSuiteAcquirer(nullptr);
}
BENCHMARK(BM_EncodeToDVPal250)->Iterations(1)->Unit(benchmark::kMillisecond);

// One frame of playback to the device: the clock's step, the frame looked up, its 144,000 bytes copied,
// the sound (silence, the host giving none here) and the aspect and media-time stamps.
void BM_FillSamplePal(benchmark::State& state) {
    delvar::Delvar instance;
    if (instance.SetUpTimeline(720, 576, 48000) != delvar::kPlayOk) state.SkipWithError("timeline");
    delvar::PlaybackState& p = instance.Playback();
    p.ticksPerFrame = 10160640000;
    p.outTime = int64_t(1) << 60;
    p.active = delvar::DefaultPlayerSettings();
    p.played = 0;
    auto frame = std::make_shared<delvar::PlayerFrame>(delvar::ReadyFrame::None, false);
    const std::vector<uint8_t> dv = GradientFrame(false);
    std::memcpy(frame->GetDVData(), dv.data(), dv.size());
    frame->SetFrameNumber(0);
    instance.Prefetch().Queue().InsertFrame(frame);
    dshow::CMemAllocator allocator;
    dshow::AllocatorProperties properties;
    properties.buffers = 1;
    properties.bufferSize = 144000;
    allocator.SetProperties(properties, nullptr);
    allocator.Commit();
    dshow::CMediaSample* sample = nullptr;
    allocator.GetBuffer(&sample);
    p.state = delvar::kStatePlaying;
    RunAgainstMemcpy(state, 144000, [&] { benchmark::DoNotOptimize(instance.FillSample(sample)); });
    p.state = delvar::kStateCued;
    sample->Release();
    allocator.Decommit();
    instance.Prefetch().Queue().EmptyQueue();
}
BENCHMARK(BM_FillSamplePal);

// One desktop step while playing to the desktop: the frame due looked up and drawn by the GDI display
// into a window of the picture's size; "x_period" is its time over the timer's 33 ms.
void BM_DesktopStepNtsc(benchmark::State& state) {
    win32::WndClassA windowClass;
    windowClass.windowProc = &win32::DefWindowProcA;
    windowClass.className = "DesktopStepBenchWindow";
    win32::RegisterClassA(&windowClass);
    const win32::Hwnd window = win32::CreateWindowExA(0, "DesktopStepBenchWindow", nullptr, 0, 0, 0, 720, 480,
                                                      0, 0, nullptr, nullptr);
    {
        delvar::Delvar instance;
        if (instance.SetUpTimeline(720, 480, 48000) != delvar::kPlayOk) state.SkipWithError("timeline");
        instance.MakeDisplays();
        instance.SetDesktopEnabled(1);
        instance.SetDisplayWindow(window, 720, 480);
        delvar::PlaybackState& p = instance.Playback();
        p.ticksPerFrame = 8475667200;
        p.outTime = int64_t(1) << 60;
        p.active = delvar::DesktopOnlySettings(delvar::DefaultPlayerSettings());
        p.played = 10 * p.ticksPerFrame;
        auto frame = std::make_shared<delvar::PlayerFrame>(delvar::ReadyFrame::None, true);
        const std::vector<uint8_t> dv = GradientFrame(true);
        std::memcpy(frame->GetDVData(), dv.data(), dv.size());
        frame->SetFrameNumber(0);
        instance.Prefetch().Queue().InsertFrame(frame);
        p.state = delvar::kStatePlaying;
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state) instance.DesktopStep();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (state.iterations() > 0) state.counters["x_period"] = seconds / double(state.iterations()) / 0.033;
        p.state = delvar::kStateCued;
        instance.Prefetch().Queue().EmptyQueue();
    }
    win32::DestroyWindow(window);
}
BENCHMARK(BM_DesktopStepNtsc)->Unit(benchmark::kMillisecond);

} // namespace
