// The built-in MPEG video decoder: the full decode of one 720 x 576 intra picture (core alone, also at
// 1920 x 1080, and into a 24-bit pixmap) beside libavcodec's mpeg2video decoder (one thread) and libmpeg2
// without accelerations, the thumbnail of the same picture, and the stream identifier's first megabyte of a
// DVD program stream beside reading the same bytes through the same 131,072-byte buffered stream. Budgets: 20
// ms a picture, a thumbnail at least 5 times faster than the full decode.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <mpeg2dec/mpeg2.h>
}

#include <cstdint>
#include <string>
#include <vector>

#include "bench/BenchDrive.h"
#include "dvd/files/FileSpec.h"
#include "dvd/platform/base/streams/BufferedStream.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/transcode/M2VFrameDecoder.h"
#include "dvd/transcode/MPEGStreamIdentifier.h"
#include "dvd/transcode/mpeg2dec/DecodeCore.h"

namespace {

void QuietDecodeDiagnostics(bool /*toError*/, const char* /*text*/) {}

// One intra picture of the test pattern, made once by ffmpeg: 720 x 576, or 1920 x 1080 for lines 1080.
const std::vector<uint8_t>& BenchPicture(int64_t lines = 576) {
    const auto make = [](const char* size) {
        const std::string made =
            outsidetool::Run(std::string("ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=") + size +
                             ":rate=25 -frames:v 1 -threads 1 "
                             "-c:v mpeg2video -q:v 2 -f mpeg2video -");
        return std::vector<uint8_t>(made.begin(), made.end());
    };
    static const std::vector<uint8_t> sd = make("720x576");
    if (lines != 1080) return sd;
    static const std::vector<uint8_t> hd = make("1920x1080");
    return hd;
}

void BM_DecodeCorePicture(benchmark::State& state) {
    if (BenchPicture(state.range(0)).empty()) return state.SkipWithError("ffmpeg made no picture");
    GetDecodeState().diagnostics = &QuietDecodeDiagnostics;
    MemoryStream stream(BenchPicture(state.range(0)));
    for (auto _ : state) {
        uint16_t width = 0, height = 0;
        DecodeFirstPicture(&stream, 0, width, height);
        benchmark::DoNotOptimize(GetDecodeState().backwardFrame[0][width]);
        ReleaseDecoderFrames();
    }
}
BENCHMARK(BM_DecodeCorePicture)->Arg(576)->Arg(1080)->Unit(benchmark::kMillisecond);

void BM_DecodeFrameToPixmap(benchmark::State& state) {
    if (BenchPicture().empty()) return state.SkipWithError("ffmpeg made no picture");
    GetDecodeState().diagnostics = &QuietDecodeDiagnostics;
    MemoryStream stream(BenchPicture());
    WinPIPixmap pixmap(720, -576, 24);
    M2VFrameDecoder decoder;
    for (auto _ : state)
        if (decoder.DecodeFrame(&pixmap, &stream, 0) != 0)
            return state.SkipWithError(decoder.errorText.get());
}
BENCHMARK(BM_DecodeFrameToPixmap)->Unit(benchmark::kMillisecond);

void BM_DecodeThumbnail(benchmark::State& state) {
    if (BenchPicture().empty()) return state.SkipWithError("ffmpeg made no picture");
    GetDecodeState().diagnostics = &QuietDecodeDiagnostics;
    MemoryStream stream(BenchPicture());
    WinPIPixmap pixmap(90, -72, 24);
    M2VFrameDecoder decoder;
    for (auto _ : state)
        if (decoder.DecodeThumbnail(&pixmap, nullptr, &stream, 0) != 0)
            return state.SkipWithError(decoder.errorText.get());
}
BENCHMARK(BM_DecodeThumbnail)->Unit(benchmark::kMillisecond);

void BM_LibavcodecDecodePicture(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = BenchPicture();
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG2VIDEO);
    if (codec == nullptr || bytes.empty()) return state.SkipWithError("no mpeg2video decoder or picture");
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->thread_count = 1;
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return state.SkipWithError("cannot open mpeg2video");
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    for (auto _ : state) {
        av_new_packet(packet, int(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), packet->data);
        avcodec_send_packet(context, packet);
        av_packet_unref(packet);
        avcodec_send_packet(context, nullptr);
        int32_t pictures = 0;
        while (avcodec_receive_frame(context, frame) == 0) {
            ++pictures;
            av_frame_unref(frame);
        }
        avcodec_flush_buffers(context);
        if (pictures != 1) {
            state.SkipWithError("libavcodec gave no picture");
            break;
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
}
BENCHMARK(BM_LibavcodecDecodePicture)->Unit(benchmark::kMillisecond);

void BM_Libmpeg2DecodePicture(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = BenchPicture(state.range(0));
    if (bytes.empty()) return state.SkipWithError("ffmpeg made no picture");
    mpeg2_accel(0); // no accelerations, as mpeg2dec -c
    for (auto _ : state) {
        mpeg2dec_t* decoder = mpeg2_init();
        std::vector<uint8_t> copy(bytes);
        mpeg2_buffer(decoder, copy.data(), copy.data() + copy.size());
        int32_t pictures = 0;
        for (;;) {
            const mpeg2_state_t step = mpeg2_parse(decoder);
            if (step == STATE_BUFFER) break;
            if (step == STATE_SLICE || step == STATE_END)
                pictures += mpeg2_info(decoder)->display_fbuf != nullptr;
            if (step == STATE_END || step == STATE_INVALID_END) break;
        }
        mpeg2_close(decoder);
        benchmark::DoNotOptimize(pictures);
    }
}
BENCHMARK(BM_Libmpeg2DecodePicture)->Arg(576)->Arg(1080)->Unit(benchmark::kMillisecond);

BenchDrive& IdentifyDrive() {
    static BenchDrive drive("mpeg2_decode_bench");
    return drive;
}

// A DVD program stream of about 3 MB on B:.
bool MakeProgramStream() {
    static const bool made = [] {
        int status = -1;
        outsidetool::Run(
            "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=720x576:rate=25 -f lavfi -i "
            "sine=sample_rate=48000 -map 0 -map 1 -t 4 -threads 1 -c:v mpeg2video -b:v 6M -c:a mp2 "
            "-f vob '" +
                IdentifyDrive().hostFolder() + "/dvd.vob' >/dev/null 2>&1",
            &status);
        return status == 0;
    }();
    return made;
}

void BM_IdentifyProgramStream(benchmark::State& state) {
    // B: is this benchmark's drive again: another benchmark of the program may have taken it since.
    if (!IdentifyDrive().Use() || !MakeProgramStream()) return state.SkipWithError("no program stream on B:");
    const FileSpec file("B:\\dvd.vob");
    for (auto _ : state) {
        std::vector<MPEGStreamIdentifier::VideoStreamInfo> videos;
        uint16_t audio = 0;
        MPEGStreamIdentifier::MPEGStreamParser parser;
        parser.ParseFile(file, videos, audio);
        if (!parser.IsProgramStream() || videos.size() != 1) return state.SkipWithError("not identified");
    }
    state.SetBytesProcessed(state.iterations() * 1048576);
}
BENCHMARK(BM_IdentifyProgramStream)->Unit(benchmark::kMillisecond);

// The same first megabyte through the same streams, only read.
void BM_ReadProgramStreamBuffered(benchmark::State& state) {
    // B: is this benchmark's drive again: another benchmark of the program may have taken it since.
    if (!IdentifyDrive().Use() || !MakeProgramStream()) return state.SkipWithError("no program stream on B:");
    for (auto _ : state) {
        FileSpec spec("B:\\dvd.vob");
        universal_file_rt_stream file(&spec, kFileStreamRead, false);
        buffered_rt_stream buffered(&file, 131072, 0);
        uint64_t total = 0;
        while (total < 1048576) {
            uint32_t n = 65536;
            void* view = nullptr;
            if (buffered.GetReadSpan(&n, &view) != 0 || n == 0) break;
            benchmark::DoNotOptimize(static_cast<const uint8_t*>(view)[n - 1]);
            total += n;
            if (buffered.SkipRead(int64_t(n)) != 0) break;
        }
    }
    state.SetBytesProcessed(state.iterations() * 1048576);
}
BENCHMARK(BM_ReadProgramStreamBuffered)->Unit(benchmark::kMillisecond);

} // namespace
