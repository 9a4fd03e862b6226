// The record behind a Movie, shared by the stand-in's movie, picture and sound code.
#pragma once

#include "outside/avload/PictureRows.h"
#include "outside/quicktime/MovieModel.h"
#include "outside/quicktime/Movies.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace qt {

// The time scale of a movie whose picture track gives none of its own.
inline constexpr TimeScale kDefaultTimeScale = 600;

// The sample frames of one packet of stored sound: the stream's frame size, else what one block of
// its block bytes decodes to; 0 for sound not stored in blocks.
inline int PacketFramesOf(const AVCodecParameters* stored) {
    if (stored->block_align <= 0) return 0;
    if (stored->frame_size > 0) return stored->frame_size;
    return av_get_audio_frame_duration2(const_cast<AVCodecParameters*>(stored), stored->block_align);
}

// Records the error of the last movie call on this thread and answers it.
OSErr NoteMoviesError(OSErr error);
// The path of a movie file reference opened read-write, empty for none.
std::string WritablePathOf(int16_t refNum);
struct MovieRecord;
// Opens the movie file at the path into an empty record (its error, noErr when it reads).
OSErr ReadMovieFile(MovieRecord& into, const std::string& path);
// A reference for a file CreateMovieFile made, opened read-write; CloseMovieFile sizes its headers.
int16_t OpenCreatedMovieFile(const std::string& path);

// Edits made to a movie that UpdateMovieResource writes into its file: time-code tracks taken out, and
// one new time-code track with its one sample, referred to by the tracks named.
struct MovieEdits {
    std::vector<int32_t> removed;
    int32_t timeCodeIndex = 0; // the new track's index (from 1), 0 for none
    TimeScale scale = 0;
    TimeValue duration = 0;
    std::vector<char> sample;
    std::vector<char> description; // in memory order: little-endian fields
    std::string reel;
    std::vector<int32_t> referencing;
};

struct MovieRecord {
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    avload::PictureRows drawn; // converts the decoded picture into drawn rows
    std::vector<uint8_t> bgra; // a 32-bit drawing before its bytes are reordered
    AVFrame* frame = nullptr;
    AVFrame* pending = nullptr; // a decoded frame not shown yet (it starts after the time asked)
    AVPacket* packet = nullptr;
    int video = -1;
    double duration = 0.0;
    double frameTime = -1.0; // start time of the frame in `frame`, -1 for none
    bool endOfStream = false;
    TimeScale scale = kDefaultTimeScale;
    TimeValue time = 0;
    Rect box;
    Rect naturalBox;
    GWorldPtr world = nullptr;
    std::string path;
    // The file's length in bytes when it was read: every sample lies within it.
    int64_t fileBytes = 0;
    // Per track (stream), 1 while enabled.
    std::vector<uint8_t> enabled;
    // Playback: the movie time runs at `rate` from `startTime` at the tick `startTick` while running.
    bool running = false;
    double rate = 0.0;
    Fixed preferredRate = 0x10000;
    TimeValue startTime = 0;
    uint64_t startTick = 0;
    int32_t playHints = 0;
    // Whether the movie is active (every opened movie is), and its selection in movie units.
    bool active = true;
    TimeValue selectionStart = 0;
    TimeValue selectionDuration = 0;
    MovieProgressProcPtr progressProc = nullptr;
    int32_t progressRefcon = 0;
    // The sound reader of the last flattening and its track (index from 1), kept so that the next
    // range can go on from where that one ended.
    std::shared_ptr<void> soundReader;
    int soundTrack = 0;
    // The movie's user data, read from the file at the first request.
    std::shared_ptr<UserDataRecord> userData;
    // The movie's clip region in the handle layout (16-bit words little-endian), read from the file's
    // 'moov' 'clip' 'crgn' at the first request or copied with the settings; empty for none.
    std::optional<std::vector<char>> clipRegion;
    // Each track's own set, made empty at its first request (index from 1 at position index - 1).
    std::vector<std::shared_ptr<UserDataRecord>> trackUserData;
    MovieEdits edits;
    // Set for a movie made here (NewMovie, CreateMovieFile): then `format` is null.
    std::unique_ptr<MovieModel> model;
    // The media handlers GetMediaHandler gave, one per track (index from 1 at position index - 1).
    std::vector<std::shared_ptr<MediaHandlerRecord>> handlers;

    ~MovieRecord() {
        av_frame_free(&frame);
        av_frame_free(&pending);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
    }

    double StartOf(const AVFrame* f) const {
        const int64_t pts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
        if (pts == AV_NOPTS_VALUE) return 0.0;
        const AVStream* stream = format->streams[video];
        const int64_t first = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
        return double(pts - first) * av_q2d(stream->time_base);
    }

    // The next decoded frame into `pending`; false at the end.
    bool DecodeNext() {
        for (;;) {
            const int rc = avcodec_receive_frame(decoder, pending);
            if (rc == 0) return true;
            if (rc == AVERROR_EOF || rc != AVERROR(EAGAIN)) return false;
            if (endOfStream) return false;
            for (;;) {
                const int read = av_read_frame(format, packet);
                if (read < 0) {
                    endOfStream = true;
                    avcodec_send_packet(decoder, nullptr);
                    break;
                }
                if (packet->stream_index == video) {
                    avcodec_send_packet(decoder, packet);
                    av_packet_unref(packet);
                    break;
                }
                av_packet_unref(packet);
            }
        }
    }

    OSErr Rewind() {
        if (av_seek_frame(format, video, INT64_MIN, AVSEEK_FLAG_BACKWARD) < 0 &&
            avformat_seek_file(format, video, INT64_MIN, 0, 0, 0) < 0)
            return badImageDescription;
        avcodec_flush_buffers(decoder);
        endOfStream = false;
        frameTime = -1.0;
        av_frame_unref(frame);
        av_frame_unref(pending);
        return noErr;
    }

    // Makes `frame` the frame shown at t seconds.
    OSErr FrameAt(double t) {
        if (frameTime >= 0.0 && t + 1e-9 < frameTime) {
            const OSErr rc = Rewind();
            if (rc != noErr) return rc;
        }
        for (;;) {
            if (pending->data[0] == nullptr && !DecodeNext()) break;
            if (frameTime >= 0.0 && StartOf(pending) > t + 1e-9) break;
            av_frame_unref(frame);
            av_frame_move_ref(frame, pending);
            frameTime = StartOf(frame);
        }
        return frameTime >= 0.0 ? noErr : badImageDescription;
    }

    // Draws the frame shown at the movie time into rows (top first) of the given size: 24-bit B, G, R, or
    // 32-bit A, R, G, B. The 32-bit pixels are the B, G, R, A conversion reordered: libswscale's vector
    // code rounds its A, R, G, B conversion otherwise, and the drawn picture is then what FFmpeg's own
    // tools decode, pixel for pixel.
    OSErr Draw(TimeValue at, uint8_t* rows, int32_t rowBytes, int32_t width, int32_t height,
               AVPixelFormat pixels = AV_PIX_FMT_BGR24) {
        if (decoder == nullptr) return invalidMovie;
        const OSErr rc = FrameAt(double(at) / scale);
        if (rc != noErr) return rc;
        if (pixels != AV_PIX_FMT_ARGB)
            return drawn.Convert(*frame, width, height, pixels, {rows, rowBytes}, SWS_BICUBIC)
                       ? noErr
                       : badImageDescription;
        bgra.resize(size_t(width) * size_t(height) * 4);
        if (!drawn.Convert(*frame, width, height, AV_PIX_FMT_BGRA, {bgra.data(), ptrdiff_t(width) * 4},
                           SWS_BICUBIC))
            return badImageDescription;
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* from = bgra.data() + size_t(y) * size_t(width) * 4;
            uint8_t* to = rows + ptrdiff_t(y) * rowBytes;
            for (int32_t x = 0; x < width; ++x, from += 4, to += 4) {
                to[0] = from[3];
                to[1] = from[2];
                to[2] = from[1];
                to[3] = from[0];
            }
        }
        return noErr;
    }
};

// The movie's clip region (MovieRecord::clipRegion), read at the first request.
const std::vector<char>& ClipRegionOf(MovieRecord& movie);

} // namespace qt
