// The interface of one source decoder and the records it reports about what it opened: the media
// kinds, and the stream and still-picture entries of a media description.
#pragma once

#include <cstdint>
#include <vector>

#include "outside/win32-ui/Windows.h"

class rt_stream;
namespace dshow {
struct MediaType;
}

// What a source or one of its streams is: 0x10000 marks video, 0x20000 audio, 0x40000 a still
// picture; the low 16 bits name the format.
using MediaKind = uint32_t;

inline constexpr MediaKind kMediaUnknown = 2;
inline constexpr MediaKind kMediaVideo = 0x10000;
inline constexpr MediaKind kMediaAVI = 0x10001;
inline constexpr MediaKind kMediaQuickTime = 0x10002;
inline constexpr MediaKind kMediaMPEG1Video = 0x10003;
inline constexpr MediaKind kMediaMPEG1System = 0x10004;
inline constexpr MediaKind kMediaVideoCD = 0x10005;
inline constexpr MediaKind kMediaMPEG2Video = 0x10006;
inline constexpr MediaKind kMediaMPEG2Program = 0x10007;
inline constexpr MediaKind kMediaMPEG2Transport = 0x10008;
inline constexpr MediaKind kMediaDV = 0x1000A;
inline constexpr MediaKind kMediaWindowsMediaVideo = 0x1000B;
inline constexpr MediaKind kMediaAudio = 0x20000;
inline constexpr MediaKind kMediaWAVE = 0x20001;
inline constexpr MediaKind kMediaPCM = 0x20002;
inline constexpr MediaKind kMediaMPEG1Audio = 0x20003;
inline constexpr MediaKind kMediaMPEG2Audio = 0x20004;
inline constexpr MediaKind kMediaAC3 = 0x20005;
inline constexpr MediaKind kMediaWindowsMediaAudio = 0x20006;
// Added to a source's own kind when it holds both audio and video streams.
inline constexpr MediaKind kMediaAudioAndVideo = 0x30000;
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

// The record size a caller of GetMediaInfo must pass: the size of the record on the platform the
// interface was made for, kept so that a caller built for another layout is refused.
inline constexpr int32_t kMediaInfoSize = 88;

// The colour entries an overlay or a highlight carries: three colour bytes and a contrast byte
// (0 to 15) each, byte 0 in bits 0-7 up to the contrast in bits 24-31.
inline constexpr int32_t kOverlayColours = 4;

// Called once for every block of decoded PCM; the data is valid only during the call.
using AudioWriteCallback = int32_t (*)(const uint8_t* data, int32_t count, void* context);
// done and total in the decoder's own unit; false asks the decoder to stop.
using ProgressCallback = bool (*)(void* context, int32_t done, int32_t total);

// One source decoder. Every operation answers 0 for success (yes), -1 for failure (no), -99 when
// this decoder does not support it, or another negative platform result; times are seconds,
// frames, frame counts and byte offsets signed 64-bit. Called from one thread at a time.
class AVDecoderAPI {
public:
    AVDecoderAPI() = default;
    AVDecoderAPI(const AVDecoderAPI&) = delete;
    AVDecoderAPI& operator=(const AVDecoderAPI&) = delete;
    // A decoder closes its source when destroyed.
    virtual ~AVDecoderAPI() = default;

    // mode: 1 playback in a preview window, 2 and 3 single pictures, 4 decoding for the caller,
    // 0 none of these. The path is 8-bit text in the system code page.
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
    virtual int32_t FastForward(int32_t speedStep) = 0;
    virtual int32_t Reverse(int32_t speedStep) = 0;
    virtual int32_t IsDone() = 0;
    virtual int32_t IsPlaying() = 0;
    virtual int32_t IsPaused() = 0;
    virtual int32_t HasVideo() = 0;
    virtual int32_t HasAudio() = 0;
    virtual int32_t GetVideoSize(int32_t* width, int32_t* height) = 0;
    // Either output may be null.
    virtual int32_t GetLength(int64_t* frameCount, double* seconds) = 0;
    virtual int32_t Seek(double seconds) = 0;
    virtual int32_t SeekFrame(int64_t frame) = 0;
    virtual int32_t SeekByte(int64_t offset) = 0;
    virtual int32_t SendPrivateControl(uint32_t first, uint32_t second) = 0;
    virtual int32_t GetPosition(double* seconds) = 0;
    virtual int32_t GetFramePosition(int64_t* frame) = 0;
    virtual int32_t GetBytePosition(int64_t* offset) = 0;
    // With a null buffer: the bytes the picture needs go to size; a time that is not negative is
    // moved to. With a buffer: a 40-byte bitmap header and the rows of the picture at the time
    // (a negative time: the current position).
    virtual int32_t GetFrame(double seconds, int32_t* size, uint8_t* buffer) = 0;
    // size must be kMediaInfoSize.
    virtual int32_t GetMediaInfo(int32_t size, MediaInfo* info) = 0;
    virtual int32_t InsertOverlayRenderer() = 0;
    // The overlay picture (the decoder set hands over its pixmap; null removes the overlay), two
    // words (the set's y and x) and four colour entries (kOverlayColours entries; a renderer reads
    // them during the call only). The address and the table travel as pointers: the 32-bit words
    // of the original interface cannot carry them on a 64-bit build.
    virtual int32_t SetOverlayImage(const void* image, uint32_t first, uint32_t second,
                                    const uint32_t* colours) = 0;
    // The highlight rectangle and its four colour entries, read during the call only.
    virtual int32_t SetOverlayRect(int32_t top, int32_t left, int32_t width, int32_t height,
                                   const uint32_t* colours) = 0;
    // kind: 1 video, 0 audio.
    virtual int32_t SelectStream(int32_t kind, void* stream, int32_t flag) = 0;
    virtual int32_t DisableVideo() = 0;
    virtual int32_t DisableAudio() = 0;
    virtual int32_t ExtractAudio(int32_t channels, int32_t sampleRate, int32_t bitsPerSample,
                                 AudioWriteCallback write, void* writeContext, ProgressCallback progress,
                                 void* progressContext) = 0;
    virtual int32_t ExtractAudioRange(int32_t channels, int32_t sampleRate, int32_t bitsPerSample,
                                      double start, double end, AudioWriteCallback write, void* writeContext,
                                      ProgressCallback progress, void* progressContext) = 0;
    // type may be null.
    virtual int32_t OpenStream(rt_stream* stream, const dshow::MediaType* type, int32_t mode) = 0;
    virtual int32_t SplitToStreams(const char* path, rt_stream* audio, rt_stream* video, double* videoStart,
                                   double* videoLength, double* audioStart, double* audioLength,
                                   ProgressCallback progress, void* progressContext) = 0;
    virtual void SetOption(uint32_t value) = 0;
    virtual void SetUserValue(uint64_t value) = 0;
};
