// QuickTime stand-in over libavformat, libavcodec and libswscale.
#include "outside/quicktime/Movies.h"

#include "outside/quicktime/GWorldRecord.h"

#include "outside/win32/files/WinPath.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace qt {

namespace {

// The time scale of a movie whose picture track gives none of its own.
constexpr TimeScale kDefaultTimeScale = 600;

thread_local OSErr tLastError = noErr;

OSErr Note(OSErr error) {
    tLastError = error;
    return error;
}

// Open movie files by reference number.
std::mutex gFilesLock;
std::map<int16_t, std::string> gFiles;
int16_t gNextRef = 1;

} // namespace

struct MovieRecord {
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    SwsContext* scaler = nullptr;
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
    GWorldPtr world = nullptr;

    ~MovieRecord() {
        sws_freeContext(scaler);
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
};

OSErr GetMoviesError() {
    return tLastError;
}

OSErr NativePathNameToFSSpec(const char* path, FSSpec* spec) {
    if (path == nullptr || spec == nullptr) return Note(paramErr);
    // A Windows path (drive letter or backslashes) lies where the file stand-in maps it.
    std::string host = path;
    if (host.find_first_of("\\:") != std::string::npos) {
        const win32::detail::HostPath where = win32::detail::ResolvePath(win32::detail::AnsiToWide(path));
        if (where.error != 0 || !where.exists) return Note(fnfErr);
        host = where.path;
    }
    struct stat st = {};
    if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Note(fnfErr);
    spec->path = host;
    return Note(noErr);
}

OSErr OpenMovieFile(const FSSpec* spec, int16_t* refNum) {
    if (spec == nullptr || refNum == nullptr) return Note(paramErr);
    struct stat st = {};
    if (stat(spec->path.c_str(), &st) != 0) return Note(fnfErr);
    std::lock_guard<std::mutex> hold(gFilesLock);
    *refNum = gNextRef++;
    if (gNextRef <= 0) gNextRef = 1;
    gFiles[*refNum] = spec->path;
    return Note(noErr);
}

OSErr CloseMovieFile(int16_t refNum) {
    std::lock_guard<std::mutex> hold(gFilesLock);
    return Note(gFiles.erase(refNum) == 1 ? noErr : badMovieFileRef);
}

OSErr NewMovieFromFile(Movie* movie, int16_t refNum) {
    if (movie == nullptr) return Note(paramErr);
    *movie = nullptr;
    std::string path;
    {
        std::lock_guard<std::mutex> hold(gFilesLock);
        const auto found = gFiles.find(refNum);
        if (found == gFiles.end()) return Note(badMovieFileRef);
        path = found->second;
    }
    auto record = std::make_unique<MovieRecord>();
    if (avformat_open_input(&record->format, path.c_str(), nullptr, nullptr) < 0) return Note(invalidMovie);
    if (avformat_find_stream_info(record->format, nullptr) < 0) return Note(invalidMovie);
    record->video = av_find_best_stream(record->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (record->video >= 0) {
        const AVStream* stream = record->format->streams[record->video];
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        record->decoder = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
        if (record->decoder == nullptr ||
            avcodec_parameters_to_context(record->decoder, stream->codecpar) < 0)
            return Note(invalidMovie);
        record->decoder->thread_count = 1;
        if (avcodec_open2(record->decoder, codec, nullptr) < 0) return Note(invalidMovie);
        record->box.bottom = int16_t(stream->codecpar->height);
        record->box.right = int16_t(stream->codecpar->width);
        if (stream->duration != AV_NOPTS_VALUE)
            record->duration = double(stream->duration) * av_q2d(stream->time_base);
        // The picture track's own units, so that every frame starts on a whole movie time.
        if (stream->time_base.num == 1 && stream->time_base.den > 0 && stream->time_base.den <= 1000000)
            record->scale = stream->time_base.den;
    }
    if (record->duration <= 0.0 && record->format->duration != AV_NOPTS_VALUE)
        record->duration = double(record->format->duration) / AV_TIME_BASE;
    // Movie times are 32-bit: a long movie in a fine track scale falls back to the default scale, and
    // one too long even for that has its times clamped (GetMovieDuration).
    if (record->duration * record->scale > double(INT32_MAX)) record->scale = kDefaultTimeScale;
    record->frame = av_frame_alloc();
    record->pending = av_frame_alloc();
    record->packet = av_packet_alloc();
    if (record->frame == nullptr || record->pending == nullptr || record->packet == nullptr)
        return Note(memFullErr);
    *movie = record.release();
    return Note(noErr);
}

void DisposeMovie(Movie movie) {
    delete movie;
    Note(noErr);
}

TimeScale GetMovieTimeScale(Movie movie) {
    Note(movie != nullptr ? noErr : paramErr);
    return movie != nullptr ? movie->scale : 0;
}

TimeValue GetMovieDuration(Movie movie) {
    Note(movie != nullptr ? noErr : paramErr);
    if (movie == nullptr) return 0;
    return TimeValue(std::lround(std::min(movie->duration * movie->scale, double(INT32_MAX))));
}

TimeValue GetMovieBeginTime(Movie movie) {
    Note(movie != nullptr ? noErr : paramErr);
    return 0;
}

TimeValue GetMovieEndTime(Movie movie) {
    return GetMovieDuration(movie);
}

void GetMovieBox(Movie movie, Rect* box) {
    if (movie == nullptr || box == nullptr) {
        Note(paramErr);
        return;
    }
    *box = movie->box;
    Note(noErr);
}

void SetMovieBox(Movie movie, const Rect* box) {
    if (movie == nullptr || box == nullptr) {
        Note(paramErr);
        return;
    }
    movie->box = *box;
    Note(noErr);
}

int32_t GetMovieTrackCount(Movie movie) {
    Note(movie != nullptr ? noErr : paramErr);
    return movie != nullptr ? int32_t(movie->format->nb_streams) : 0;
}

Track GetMovieIndTrack(Movie movie, int32_t index) {
    Track track;
    if (movie != nullptr && index >= 1 && index <= int32_t(movie->format->nb_streams)) {
        track.movie = movie;
        track.index = index;
    }
    Note(track.index != 0 ? noErr : paramErr);
    return track;
}

Media GetTrackMedia(Track track) {
    return track;
}

void GetMediaHandlerDescription(Media media, OSType* mediaType, std::string* name) {
    if (media.movie == nullptr || media.index == 0) {
        Note(paramErr);
        return;
    }
    const AVStream* stream = media.movie->format->streams[media.index - 1];
    const bool video = stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
    const bool sound = stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
    if (mediaType != nullptr) *mediaType = video ? kVideoMediaType : sound ? kSoundMediaType : 0;
    if (name != nullptr) {
        const AVDictionaryEntry* handler = av_dict_get(stream->metadata, "handler_name", nullptr, 0);
        *name = handler != nullptr ? handler->value
                                   : (video   ? "Video Media Handler"
                                      : sound ? "Sound Media Handler"
                                              : "");
    }
    Note(noErr);
}

OSErr NewGWorld(GWorldPtr* world, OSType pixelFormat, const Rect* bounds) {
    if (world == nullptr || bounds == nullptr ||
        (pixelFormat != k24BGRPixelFormat && pixelFormat != k32BGRAPixelFormat))
        return Note(paramErr);
    *world = nullptr;
    const int32_t width = bounds->right - bounds->left;
    const int32_t height = bounds->bottom - bounds->top;
    if (width <= 0 || height <= 0) return Note(paramErr);
    auto record = std::make_unique<GWorldRecord>();
    record->width = width;
    record->height = height;
    record->bytesPerPixel = pixelFormat == k32BGRAPixelFormat ? 4 : 3;
    record->rowBytes = (width * record->bytesPerPixel + 3) & ~3;
    try {
        record->pixels.assign(size_t(record->rowBytes) * size_t(height), 0);
    } catch (const std::bad_alloc&) {
        return Note(memFullErr);
    }
    *world = record.release();
    return Note(noErr);
}

void DisposeGWorld(GWorldPtr world) {
    delete world;
}

bool LockPixels(GWorldPtr world) {
    if (world == nullptr) return false;
    world->locked = true;
    return true;
}

void UnlockPixels(GWorldPtr world) {
    if (world != nullptr) world->locked = false;
}

uint8_t* GetPixBaseAddr(GWorldPtr world) {
    return world != nullptr ? world->pixels.data() : nullptr;
}

int32_t GetPixRowBytes(GWorldPtr world) {
    return world != nullptr ? world->rowBytes : 0;
}

void SetMovieGWorld(Movie movie, GWorldPtr world) {
    if (movie != nullptr) movie->world = world;
    Note(movie != nullptr ? noErr : paramErr);
}

OSErr PrerollMovie(Movie movie) {
    if (movie == nullptr || movie->decoder == nullptr) return Note(invalidMovie);
    return Note(movie->Rewind());
}

void SetMovieTimeValue(Movie movie, TimeValue time) {
    if (movie == nullptr) {
        Note(paramErr);
        return;
    }
    const TimeValue end = GetMovieDuration(movie);
    movie->time = time < 0 ? 0 : time > end ? end : time;
    Note(noErr);
}

void UpdateMovie(Movie movie) {
    if (movie == nullptr || movie->decoder == nullptr) {
        Note(invalidMovie);
        return;
    }
    if (movie->world == nullptr) {
        Note(noErr);
        return;
    }
    const OSErr rc = movie->FrameAt(double(movie->time) / movie->scale);
    if (rc != noErr) {
        Note(rc);
        return;
    }
    GWorldRecord* world = movie->world;
    if (world->bytesPerPixel != 3) {
        Note(paramErr);
        return;
    }
    const int32_t width = std::min<int32_t>(movie->box.right - movie->box.left, world->width);
    const int32_t height = std::min<int32_t>(movie->box.bottom - movie->box.top, world->height);
    if (width <= 0 || height <= 0) {
        Note(paramErr);
        return;
    }
    movie->scaler = sws_getCachedContext(movie->scaler, movie->frame->width, movie->frame->height,
                                         AVPixelFormat(movie->frame->format), width, height, AV_PIX_FMT_BGR24,
                                         SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (movie->scaler == nullptr) {
        Note(badImageDescription);
        return;
    }
    uint8_t* planes[1] = {world->pixels.data()};
    const int strides[1] = {world->rowBytes};
    sws_scale(movie->scaler, movie->frame->data, movie->frame->linesize, 0, movie->frame->height, planes,
              strides);
    Note(noErr);
}

} // namespace qt
