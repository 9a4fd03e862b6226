// One picture of a stream at a time, as the frame grab decodes it from the stream's own data: the full
// 720 x 480 frame and the one-eighth thumbnail at times inside GOPs of an ffmpeg-made DVD program
// stream, beside libavformat and libavcodec (one thread) seeking the same file to the same time and
// decoding up to that frame, converted to 24-bit BGR with libswscale as the grab's picture is.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchDrive.h"
#include "dvd/files/FileSpec.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EditorPrototypes.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/operations/engine/FrameGrab.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace {

// Times inside GOPs of 12 pictures at 25 pictures per second: 1 to 11 pictures after a GOP start.
constexpr double kDecodeAtTimes[] = {0.52, 1.72, 2.2, 3.4, 4.6, 5.24, 6.0, 7.36};
constexpr size_t kDecodeAtTimeCount = sizeof(kDecodeAtTimes) / sizeof(kDecodeAtTimes[0]);

// The program stream on B:, imported into a project's session file; its video stream.
struct DecodeAtClip {
    BenchDrive drive{"decode_picture_at_bench"};
    NodePtr root{new AVTree(InternName("DR"))};
    DREditor project;
    std::unique_ptr<BasicSessionFileMgr> manager;
    DVDStream video;
    std::string hostFile;
    bool ready = false;

    DecodeAtClip() {
        if (!drive.mapped()) return;
        const std::string host = drive.hostFolder() + "/proj";
        hostFile = host + "/clip.mpg";
        const std::string command =
            "mkdir -p '" + host +
            "' && ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
            "testsrc2=size=720x480:rate=25 -t 8 -threads 1 -c:v mpeg2video -slices 1 -g 12 -bf 2 -b:v 6M "
            "-bitexact -f dvd '" +
            hostFile + "'";
        if (std::system(command.c_str()) != 0) return;
        try {
            RegisterProjectEditorPrototypes();
            project = DREditor(root->AsMultiNode(), AVUndoAccessor());
            project.SetProjectFile(FileSpec("B:\\proj\\project.dvp"));
            const std::string sfName = project.GetSessionFilesSet().AddNew().GetName();
            manager = std::make_unique<BasicSessionFileMgr>(project, sfName);
            std::vector<DVDStream> made;
            manager->GetSession().ImportFile(FileSpec("B:\\proj\\clip.mpg"), 6, 0x10001, made, Tickler());
            for (DVDStream& stream : made)
                if (stream.IsVideo()) video = stream;
            ready = video.IsVideo() && video.IsDataAvailable();
        } catch (const std::exception&) {
            ready = false; // the benchmarks report the missing clip
        }
    }
};

DecodeAtClip& Clip() {
    static DecodeAtClip clip;
    // B: is this benchmark's drive again: another benchmark of the program may have taken it since.
    (void)clip.drive.Use();
    return clip;
}

void DecodeAt(benchmark::State& state, bool thumbnail) {
    DecodeAtClip& clip = Clip();
    if (!clip.ready) return state.SkipWithError("no clip (ffmpeg or the bench drive missing)");
    size_t next = 0;
    for (auto _ : state) {
        WinPIPixmap picture;
        FrameGrab::DecodePictureAt(clip.video, kDecodeAtTimes[next], thumbnail, picture);
        benchmark::DoNotOptimize(picture.GetRowAddress(0));
        next = (next + 1) % kDecodeAtTimeCount;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_DecodePictureAtFull(benchmark::State& state) {
    DecodeAt(state, false);
}
BENCHMARK(BM_DecodePictureAtFull)->Unit(benchmark::kMillisecond);

void BM_DecodePictureAtThumbnail(benchmark::State& state) {
    DecodeAt(state, true);
}
BENCHMARK(BM_DecodePictureAtThumbnail)->Unit(benchmark::kMillisecond);

// The reference: the file opened once; for each time a seek to the key picture before it, packets
// decoded until the picture at the time, which is converted to 24-bit BGR.
void BM_FfmpegDecodeFrameAt(benchmark::State& state) {
    DecodeAtClip& clip = Clip();
    if (!clip.ready) return state.SkipWithError("no clip (ffmpeg or the bench drive missing)");
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, clip.hostFile.c_str(), nullptr, nullptr) < 0)
        return state.SkipWithError("libavformat cannot open the clip");
    const AVCodec* codec = nullptr;
    const int index = avformat_find_stream_info(format, nullptr) < 0
                          ? -1
                          : av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    AVCodecContext* context = index < 0 ? nullptr : avcodec_alloc_context3(codec);
    if (context == nullptr || avcodec_parameters_to_context(context, format->streams[index]->codecpar) < 0 ||
        (context->thread_count = 1, avcodec_open2(context, codec, nullptr)) < 0) {
        avcodec_free_context(&context);
        avformat_close_input(&format);
        return state.SkipWithError("no video decoder for the clip");
    }
    const AVStream* stream = format->streams[index];
    // Half a picture period in the stream's time base: the picture showing at a time is the last one
    // starting no more than that after it.
    const int64_t half = av_rescale_q(1, av_inv_q(stream->avg_frame_rate), stream->time_base) / 2;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scale = nullptr;
    std::vector<uint8_t> bgr(size_t(720) * 480 * 3);
    size_t next = 0;
    for (auto _ : state) {
        const double seconds = kDecodeAtTimes[next];
        next = (next + 1) % kDecodeAtTimeCount;
        const int64_t target =
            stream->start_time + int64_t(seconds * stream->time_base.den / stream->time_base.num + 0.5);
        av_seek_frame(format, index, target, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(context);
        bool done = false;
        while (!done && av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == index) avcodec_send_packet(context, packet);
            av_packet_unref(packet);
            while (!done && avcodec_receive_frame(context, frame) == 0) {
                if (frame->best_effort_timestamp + half >= target) {
                    scale = sws_getCachedContext(scale, frame->width, frame->height,
                                                 AVPixelFormat(frame->format), 720, 480, AV_PIX_FMT_BGR24,
                                                 SWS_BILINEAR, nullptr, nullptr, nullptr);
                    uint8_t* planes[1] = {bgr.data()};
                    const int strides[1] = {720 * 3};
                    sws_scale(scale, frame->data, frame->linesize, 0, frame->height, planes, strides);
                    done = true;
                }
                av_frame_unref(frame);
            }
        }
        if (!done) {
            state.SkipWithError("libavcodec gave no picture at the time");
            break;
        }
        benchmark::DoNotOptimize(bgr.data());
    }
    state.SetItemsProcessed(state.iterations());
    sws_freeContext(scale);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
}
BENCHMARK(BM_FfmpegDecodeFrameAt)->Unit(benchmark::kMillisecond);

} // namespace
