// The source decoder over a video graph: opens files, timelines and byte streams into a graph,
// plays and positions it, and describes its streams.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "dvd/transcode/dshow/AVDecoderAPI.h"
#include "outside/dshow/Graph.h"
#include "outside/dshow/MediaType.h"

namespace DirectShowUtils {
class StreamWriter;
}
namespace dshow {
class ByteStreamAccess;
}
class DSWindow;

// The kind of a graph media type, with a stream entry made from its format block (a new entry
// replaces what the out reference held; the other is left alone). With generic set any audio type
// is kMediaAudio and any video type kMediaVideo. Rows are tried from the top; the first match wins.
MediaKind ClassifyMediaType(const dshow::MediaType& type, VideoStreamInfo* video, AudioStreamInfo* audio,
                            bool generic, bool* videoMade = nullptr, bool* audioMade = nullptr);

// Sets the alpha byte of every pixel of a 32-bit packed bitmap; other depths are left alone.
void SetAlphaOpaque(uint8_t* dib, uint8_t value);

class DirectShowDecoder : public AVDecoderAPI {
public:
    // instance: the module under which preview windows are made.
    explicit DirectShowDecoder(void* instance = nullptr);
    ~DirectShowDecoder() override;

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
    int32_t FastForward(int32_t speedStep) override;
    int32_t Reverse(int32_t speedStep) override;
    int32_t IsDone() override;
    int32_t IsPlaying() override;
    int32_t IsPaused() override;
    int32_t HasVideo() override;
    int32_t HasAudio() override;
    int32_t GetVideoSize(int32_t* width, int32_t* height) override;
    int32_t GetLength(int64_t* frameCount, double* seconds) override;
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
    int32_t ExtractAudio(int32_t channels, int32_t sampleRate, int32_t bitsPerSample,
                         AudioWriteCallback write, void* writeContext, ProgressCallback progress,
                         void* progressContext) override;
    int32_t ExtractAudioRange(int32_t channels, int32_t sampleRate, int32_t bitsPerSample, double start,
                              double end, AudioWriteCallback write, void* writeContext,
                              ProgressCallback progress, void* progressContext) override;
    int32_t OpenStream(rt_stream* stream, const dshow::MediaType* type, int32_t mode) override;
    int32_t SplitToStreams(const char* path, rt_stream* audio, rt_stream* video, double* videoStart,
                           double* videoLength, double* audioStart, double* audioLength,
                           ProgressCallback progress, void* progressContext) override;
    void SetOption(uint32_t value) override;
    void SetUserValue(uint64_t value) override;

    // Describes the graph's file source into info: its kind from the pins in order, an entry per
    // stream found on them or downstream. False when there is no file source or nothing was known.
    static bool DescribeSource(dshow::IGraphBuilder* graph, MediaInfo& info);

    // The module instance the preview window is made under.
    void* Instance() const { return instance_; }
    // The opened graph (empty when closed), for callers that inspect it.
    dshow::IGraphBuilder* Graph() const { return graph_.Get(); }

    // SplitToStreams: a read failure of the recording, and a sink of an unknown name.
    static constexpr dshow::HRESULT kSplitReadFailure = int32_t(0x8004022B);
    static constexpr dshow::HRESULT kSplitUnknownSink = int32_t(0x8004020B);

private:
    struct TimelineGroupState {
        bool present = false;
        int32_t index = 0;
        double rate = 0.0;
        dshow::MediaType type;
    };

    int32_t OpenFile();
    int32_t OpenTimeline();
    int32_t OpenResult(int32_t result, const std::string& path);
    dshow::HRESULT BuildFileGraph();
    void RemoveAudioBranch(bool removeFilters);
    void CloseTimeline();
    dshow::HRESULT BuildStreamGraph(const dshow::MediaType* type);
    int32_t TakePicture(double seconds, int32_t* size, uint8_t* buffer);
    // The sample grabber's callback, on the graph's streaming thread.
    static void OnGrabbedBuffer(void* user, double sampleTime, uint8_t* data, int32_t length);
    static void RunAndSettle(dshow::IMediaControl* control);
    // The video's visibility: the window's when there is one, else the graph's own video window's
    // (its automatic showing switched off). Setting raises when the graph has no video window.
    bool IsWindowVisible();
    void SetWindowVisible(bool visible);
    bool ReplaceVideoRenderer();
    void BuildSplitGraph(dshow::ByteStreamAccess* audio, dshow::ByteStreamAccess* video);
    void ReadSinkTimes(double* videoStart, double* videoLength, double* audioStart, double* audioLength);

    int32_t RunGraph(bool keepHidden);
    int32_t StopGraph(bool rewind);
    int32_t SeekSeconds(double seconds);
    int32_t ComputeLength();
    void RemoveVideoBranch();
    void DescribeGroup(const TimelineGroupState& group, MediaInfo& info);

    dshow::Ref<dshow::IGraphBuilder> graph_;
    int64_t frameCount_ = 0;
    double frameDuration_ = 0.0;
    double duration_ = 0.0;
    void* first_ = nullptr; // stored by OpenWithAudio, never used
    void* second_ = nullptr;
    bool done_ = false;
    std::u16string videoPath_;
    std::u16string audioPath_;
    std::string extension_;
    int32_t mode_ = 0;
    int32_t videoWidth_ = 0;
    int32_t videoHeight_ = 0;
    bool lengthKnown_ = false;
    uint64_t userValue_ = 0;
    bool isTimeline_ = false;
    dshow::Ref<dshow::IAMTimeline> timeline_;
    double timelineFrameRate_ = 0.0;
    TimelineGroupState videoGroup_;
    TimelineGroupState audioGroup_;
    dshow::Ref<dshow::IRenderEngine> renderEngine_;
    bool isWindowsMedia_ = false;
    std::unique_ptr<DirectShowUtils::StreamWriter>
        streamAccess_; // the byte stream of OpenStream, as the graph reads it
    void* instance_ = nullptr;
    std::unique_ptr<DSWindow> window_; // the preview window, made by the first CreateVideoWindow
    dshow::Ref<dshow::IBaseFilter> overlayRenderer_;
    // One GetFrame's grab state, shared with the grabber callback.
    std::atomic<bool> copyInProgress_{false};
    double grabTime_ = 0.0;
    uint8_t* grabBuffer_ = nullptr;
    int32_t* grabSize_ = nullptr;
    std::atomic<uint32_t> grabCount_{0};
    std::atomic<uint32_t> grabWanted_{0};
    gdi::BitmapInfoHeader grabHeader_;
    bool grabHeaderSet_ = false;
};
