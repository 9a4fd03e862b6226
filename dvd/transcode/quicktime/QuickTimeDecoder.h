// A source decoder over a QuickTime movie: QuickTime movies and AIFF sound files, played at normal, fast
// and reverse rates, positioned by time or frame, described, pictures as 24-bit packed DIBs and the
// sound decoded to PCM through QuickTime's sound converter, and a preview window whose messages the
// decoder handles itself (a hidden movie controller sees them first).
#pragma once

#include "dvd/transcode/dshow/AVDecoderAPI.h"
#include "outside/quicktime/Movies.h"
#include "outside/quicktime/Sound.h"

#include <cstdint>
#include <memory>
#include <string>

namespace TesmarSurface {
class WinSurface;
}
namespace qt {
struct MovieControllerRecord;
}
class AVWindow;

class QuickTimeDecoder : public AVDecoderAPI {
public:
    // `instance` is the module instance the preview window is registered under.
    explicit QuickTimeDecoder(void* instance);
    ~QuickTimeDecoder() override;
    QuickTimeDecoder(const QuickTimeDecoder&) = delete;
    QuickTimeDecoder& operator=(const QuickTimeDecoder&) = delete;

    // The media kind of a QuickTime four-character code (codec, sound format or data reference type).
    static MediaKind ClassifyCodec(qt::OSType code);
    // Test switch, process-wide: seconds of movie time an audio extraction flattens at once (0 or
    // below: the normal 60).
    static void SetSliceSecondsForTesting(int32_t seconds);

    int32_t Open(const char* path, int32_t mode) override;
    int32_t OpenWithAudio(const char* videoPath, const char* audioPath, void* first, void* second,
                          int32_t mode) override;
    int32_t Close() override;
    int32_t CreateVideoWindow(win32::Hwnd* window, win32::Hwnd parent, int32_t top, int32_t left,
                              int32_t width, int32_t height, bool show) override;
    int32_t MoveVideoWindow(int32_t top, int32_t left, int32_t width, int32_t height) override;
    int32_t ShowVideoWindow(bool show) override;
    int32_t CreateHiddenVideoWindow(win32::Hwnd* window, win32::Hwnd parent) override;
    int32_t Play(bool keepHidden) override;
    int32_t Pause() override;
    int32_t Stop(bool rewind) override;
    int32_t FastForward(int32_t step) override;
    int32_t Reverse(int32_t step) override;
    int32_t IsDone() override;
    int32_t IsPlaying() override;
    int32_t IsPaused() override;
    int32_t HasVideo() override;
    int32_t HasAudio() override;
    int32_t GetVideoSize(int32_t* width, int32_t* height) override;
    int32_t GetLength(int64_t* frames, double* seconds) override;
    int32_t Seek(double seconds) override;
    int32_t SeekFrame(int64_t frame) override;
    int32_t SeekByte(int64_t offset) override;
    int32_t SendPrivateControl(uint32_t first, uint32_t second) override;
    int32_t GetPosition(double* seconds) override;
    int32_t GetFramePosition(int64_t* frame) override;
    int32_t GetBytePosition(int64_t* offset) override;
    int32_t GetFrame(double seconds, int32_t* size, uint8_t* buffer) override;
    int32_t GetMediaInfo(int32_t size, MediaInfo* info) override;
    int32_t InsertOverlayRenderer() override;
    int32_t SetOverlayImage(const void* image, uint32_t first, uint32_t second,
                            const uint32_t* colours) override;
    int32_t SetOverlayRect(int32_t top, int32_t left, int32_t width, int32_t height,
                           const uint32_t* colours) override;
    int32_t SelectStream(int32_t kind, void* stream, int32_t flag) override;
    int32_t DisableVideo() override;
    int32_t DisableAudio() override;
    int32_t ExtractAudio(int32_t channels, int32_t rate, int32_t bits, AudioWriteCallback write,
                         void* writeContext, ProgressCallback progress, void* progressContext) override;
    int32_t ExtractAudioRange(int32_t channels, int32_t rate, int32_t bits, double start, double end,
                              AudioWriteCallback write, void* writeContext, ProgressCallback progress,
                              void* progressContext) override;
    int32_t OpenStream(rt_stream* stream, const dshow::MediaType* type, int32_t mode) override;
    int32_t SplitToStreams(const char* path, rt_stream* audio, rt_stream* video, double* videoStart,
                           double* videoLength, double* audioStart, double* audioLength,
                           ProgressCallback progress, void* progressContext) override;
    void SetOption(uint32_t value) override;
    void SetUserValue(uint64_t value) override;

private:
    // The `state` bits: stopped, paused, moving, reverse, fast forward.
    static constexpr int32_t kClosed = 0;
    static constexpr int32_t kStopped = 1;
    static constexpr int32_t kPaused = 2;
    static constexpr int32_t kPlaying = 4;
    static constexpr int32_t kReverseBit = 8;
    static constexpr int32_t kFastBit = 16;

    void CloseMovie();
    void MakeOffscreen(int32_t width, int32_t height);
    // The preview window's procedure once the decoder has taken it over; the decoder is the window's
    // user data. Messages it does not handle go to the procedure the window had before.
    static win32::LResult WindowProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                                     win32::LParam lParam);
    // The window and its port are going: the movie and the controller stop drawing into the port.
    void ForgetWindowPort(win32::Hwnd window);
    // Starts the movie at the rate for the step (negated backwards) unless a moving state bit refuses it.
    int32_t MoveAtRate(int32_t step, bool backwards);
    // Disables every enabled track of the characteristic.
    void DisableTracks(qt::OSType characteristic);
    // The first enabled visual track; index 0 when there is none.
    qt::Track FirstVisualTrack() const;
    static qt::SoundComponentData MakeOutputFormat(int32_t channels, int32_t rate, int32_t bits);

    int32_t mode_ = 0;
    std::unique_ptr<TesmarSurface::WinSurface> surface_;
    qt::Movie movie_ = nullptr;
    int32_t movieWidth_ = 0;
    int32_t movieHeight_ = 0;
    std::unique_ptr<MediaInfo> mediaInfo_;
    bool hasVideo_ = false;
    bool hasAudio_ = false;
    int32_t state_ = kClosed;
    std::string path_;
    uint64_t userValue_ = 0;
    void* instance_ = nullptr; // the preview window's module instance
    // The preview window, the movie controller drawing into its port, and the window's procedure and
    // user data from before the decoder took it over.
    std::unique_ptr<AVWindow> window_;
    qt::MovieControllerRecord* controller_ = nullptr;
    win32::Hwnd windowHandle_ = 0;
    win32::WndProc previousProc_ = nullptr;
    intptr_t previousUserData_ = 0;
    // The window's rectangle relative to its parent, as last reported by WM_WINDOWPOSCHANGED.
    win32::Rect windowRect_;
};
