// The interface of a source decoder and the records it reports about what it opened: the media kinds,
// and the stream and still-picture entries of a media description.
#pragma once

#include "outside/win32-ui/Windows.h"

#include <cstdint>
#include <vector>

namespace dshow {
struct MediaType;
}
class rt_stream;

// What a source or one of its streams is: 0x10000 marks video, 0x20000 audio, 0x40000 a still
// picture; the low 16 bits name the format.
using MediaKind = uint32_t;

inline constexpr MediaKind kMediaUnknown = 2;
inline constexpr MediaKind kMediaStillBMP = 0x40001;
inline constexpr MediaKind kMediaStillLayered = 0x40002;
inline constexpr MediaKind kMediaStillJPEG = 0x40003;
inline constexpr MediaKind kMediaStillTGA = 0x40004;
inline constexpr MediaKind kMediaStillPNG = 0x40005;
inline constexpr MediaKind kMediaStillTIFF = 0x40006;
inline constexpr MediaKind kMediaStillGIF = 0x40007;
inline constexpr MediaKind kMediaStillPICT = 0x40008;

struct VideoStreamInfo {
    int32_t index = 0;
    MediaKind kind = kMediaUnknown;
    int32_t width = 0;
    int32_t height = 0;
    double frameDuration = 0.0; // seconds per frame; 0 when unknown
    int32_t bitRate = 0;        // bits per second; 0 when unknown
    double frameRate = 0.0;     // frames per second; 0 when unknown
    uint32_t aspect = 0;        // horizontal part << 16 | vertical part; 0 when unknown
};

struct AudioStreamInfo {
    int32_t index = 0;
    MediaKind kind = kMediaUnknown;
    int32_t channels = 0;
    int32_t sampleRate = 0;
    int32_t bitsPerSample = 0;
    int32_t bitRate = 0;
};

// One still picture or one layer of a layered picture: id 1 for a plain picture, else the layer
// number; the names are empty for a plain picture. The 8-bit name holds the first 32 bytes of the
// layer's name, without room for a terminating NUL when the name is that long.
struct StillStreamInfo {
    int32_t id = 0;
    char name[32] = {};
    char16_t wideName[128] = {};
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
};

// A description of an opened source, owned by the caller.
struct MediaInfo {
    MediaKind kind = kMediaUnknown;
    uint32_t reserved = 0;
    uint64_t reserved64 = 0; // the file's size in bytes for a still picture
    int32_t width = 0;
    int32_t height = 0;
    int64_t frameCount = 0;
    double duration = 0.0; // seconds
    std::vector<VideoStreamInfo> video;
    std::vector<AudioStreamInfo> audio;
    std::vector<StillStreamInfo> stills;
};

// The record size GetMediaInfo takes: the in-memory size of the original record.
inline constexpr int32_t kMediaInfoRecordSize = 88;

// Called with every block of decoded PCM; the data is valid only during the call.
using AudioWriteCallback = int32_t (*)(const void* data, int32_t bytes, void* context);
// Called with the progress of a long operation; a false answer asks the decoder to stop.
using ProgressCallback = bool (*)(void* context, int32_t done, int32_t total);

// One source decoder: opens a file or byte stream, plays and positions it, reports its streams, hands out
// single pictures and decoded audio, and hosts its picture in a preview window. Results: 0 success (yes),
// -1 failure (no), -99 not supported by this decoder, other values as each decoder documents.
class AVDecoderAPI {
public:
    virtual ~AVDecoderAPI() = default;

    virtual int32_t Open(const char* path, int32_t mode) = 0;
    virtual int32_t OpenWithAudio(const char* videoPath, const char* audioPath, void* first, void* second,
                                  int32_t mode) = 0;
    virtual int32_t Close() = 0;
    virtual int32_t CreateVideoWindow(win32::Hwnd* window, win32::Hwnd parent, int32_t top, int32_t left,
                                      int32_t width, int32_t height, bool show) = 0;
    virtual int32_t MoveVideoWindow(int32_t top, int32_t left, int32_t width, int32_t height) = 0;
    virtual int32_t ShowVideoWindow(bool show) = 0;
    virtual int32_t CreateHiddenVideoWindow(win32::Hwnd* window, win32::Hwnd parent) = 0;
    virtual int32_t Play(bool keepHidden) = 0;
    virtual int32_t Pause() = 0;
    virtual int32_t Stop(bool rewind) = 0;
    virtual int32_t FastForward(int32_t step) = 0;
    virtual int32_t Reverse(int32_t step) = 0;
    virtual int32_t IsDone() = 0;
    virtual int32_t IsPlaying() = 0;
    virtual int32_t IsPaused() = 0;
    virtual int32_t HasVideo() = 0;
    virtual int32_t HasAudio() = 0;
    virtual int32_t GetVideoSize(int32_t* width, int32_t* height) = 0;
    virtual int32_t GetLength(int64_t* frames, double* seconds) = 0;
    virtual int32_t Seek(double seconds) = 0;
    virtual int32_t SeekFrame(int64_t frame) = 0;
    virtual int32_t SeekByte(int64_t offset) = 0;
    virtual int32_t SendPrivateControl(uint32_t first, uint32_t second) = 0;
    virtual int32_t GetPosition(double* seconds) = 0;
    virtual int32_t GetFramePosition(int64_t* frame) = 0;
    virtual int32_t GetBytePosition(int64_t* offset) = 0;
    // Null buffer: the bytes needed go to *size. Else a 40-byte header and the pixel rows.
    virtual int32_t GetFrame(double seconds, int32_t* size, uint8_t* buffer) = 0;
    virtual int32_t GetMediaInfo(int32_t size, MediaInfo* info) = 0;
    virtual int32_t InsertOverlayRenderer() = 0;
    virtual int32_t SetOverlayImage(const void* image, uint32_t a, uint32_t b, uint32_t c) = 0;
    virtual int32_t SetOverlayRect(int32_t top, int32_t left, int32_t width, int32_t height,
                                   uint32_t value) = 0;
    virtual int32_t SelectStream(int32_t kind, void* stream, int32_t flag) = 0;
    virtual int32_t DisableVideo() = 0;
    virtual int32_t DisableAudio() = 0;
    virtual int32_t ExtractAudio(int32_t channels, int32_t rate, int32_t bits, AudioWriteCallback write,
                                 void* writeContext, ProgressCallback progress, void* progressContext) = 0;
    virtual int32_t ExtractAudioRange(int32_t channels, int32_t rate, int32_t bits, double start, double end,
                                      AudioWriteCallback write, void* writeContext, ProgressCallback progress,
                                      void* progressContext) = 0;
    virtual int32_t OpenStream(rt_stream* stream, const dshow::MediaType* type, int32_t mode) = 0;
    virtual int32_t SplitToStreams(const char* path, rt_stream* audio, rt_stream* video, double* videoStart,
                                   double* videoLength, double* audioStart, double* audioLength,
                                   ProgressCallback progress, void* progressContext) = 0;
    virtual void SetOption(uint32_t value) = 0;
    virtual void SetUserValue(uint64_t value) = 0;
};
