// The device graph over one DV camcorder or deck: the DirectShow filter graph holding the device's
// filter and the audio-video source the player feeds, the module-wide ownership of the device by
// priority, the transport check that tells a playing deck, and the mapping of graph events to the
// graph's state and error kind.
#pragma once

#include "media/player/DvDeviceManager.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace dshow {
struct IBaseFilter;
struct IBasicAudio;
struct ICaptureGraphBuilder2;
struct IGraphBuilder;
struct IPin;
struct IMediaControl;
struct IVideoWindow;
struct MediaType;
struct StreamSample;
} // namespace dshow

namespace media::dshow {
struct IJovrinControl;
} // namespace media::dshow

namespace delvar {

// Answers of the graph beyond the system's codes.
inline constexpr HRESULT kNotDeviceOwner = int32_t(0x80040401);
inline constexpr HRESULT kDeckIsPlaying = int32_t(0x80040402);

// Graph states and error kinds.
inline constexpr int32_t kGraphNone = 0;
inline constexpr int32_t kGraphStopped = 1;
inline constexpr int32_t kGraphPaused = 2;
inline constexpr int32_t kGraphRunning = 3;
inline constexpr int32_t kGraphFailed = 4;
inline constexpr int32_t kGraphBuilt = 5;
inline constexpr int32_t kErrorNone = 0;
inline constexpr int32_t kErrorGraph = 1;
inline constexpr int32_t kErrorUserAbort = 2;
inline constexpr int32_t kErrorAccessOrDiskFull = 3;
inline constexpr int32_t kErrorDeviceRemoved = 4;
inline constexpr int32_t kErrorShuttingDown = 5;

// Mode bits of the two halves: the device graph (0x100F) and the play graph (0xF0).
inline constexpr int32_t kDeviceHalf = 0x100F;
inline constexpr int32_t kPlayHalf = 0x00F0;
inline constexpr int32_t kPlaySend = 0x40;

// The record-control filter a capture may put between the video and the AVI Mux (an outside filter).
inline constexpr GUID kClsidRecordControl{
    0x56278FFE, 0xEF36, 0x449C, {0x9D, 0x18, 0x65, 0xDC, 0x1B, 0x7B, 0x89, 0x6E}};
// The listener code of every frame that passes the device-control filter of the device graph.
inline constexpr int32_t kListenerDeviceFrame = 3;

// Keys of GetObject.
inline constexpr GUID kKeyAvSource{
    0xABB3122D, 0xCB0B, 0x46DB, {0xA1, 0x7B, 0x41, 0x6A, 0x31, 0xCD, 0xED, 0x50}};
inline constexpr GUID kKeyRecordControl{
    0xB1143373, 0xCFAD, 0x4827, {0xA1, 0x0C, 0x7D, 0x73, 0xB1, 0x92, 0xC3, 0x7F}};

// Who drives the device: one owner record per module; a graph takes the device by priority (an equal
// priority takes it over) and the loser is deactivated, to be activated again when it reacquires.
class DeviceOwnership {
public:
    DeviceOwnership() = default;
    DeviceOwnership(const DeviceOwnership&) = delete;
    DeviceOwnership& operator=(const DeviceOwnership&) = delete;
    // Clears the owner record when this one owns the device.
    virtual ~DeviceOwnership();
    virtual HRESULT Activate() = 0;
    virtual HRESULT Deactivate() = 0;
    virtual HRESULT Acquire(int32_t priority);
    virtual int32_t GetPriority() { return priority_; }
    virtual void SetPriority(int32_t priority) { priority_ = priority; }
    virtual void OnAcquireFailed() {}
    virtual int32_t CanAcquire() { return 1; }
    virtual void OnAcquired() {}

    bool OwnsDevice() const;
    // The module's record: the owner, and a count that is not 0 while an acquisition runs.
    static DeviceOwnership* CurrentOwner();
    static int32_t BusyCount();

private:
    int32_t priority_ = 0;
};

class DvDeviceGraph final : public NamedRefObject, public DeviceOwnership {
public:
    // Holds a reference on the manager until destruction.
    DvDeviceGraph(const char* className, CaptureDeviceManager* manager);
    ~DvDeviceGraph() override;

    void SetStandard(int32_t standard) { requiredStandard_ = standard; }
    // Binds the devices (either may be null) and adds their filters as "VideoSourceFilter" and
    // "AudioSourceFilter", making the filter graph first.
    HRESULT AddSources(CaptureDevice* video, CaptureDevice* audio);
    // The same after releasing the previous sources; then the audio-video source filter is made.
    HRESULT SetSources(CaptureDevice* video, CaptureDevice* audio);
    // Building, running, pausing and stopping answer 0x80040401 while another graph owns the device.
    // The device half (0x100F): the device's DV output shown through the DV Splitter (0x4 video,
    // 0x8 audio) past the device-control filter, and written to the AVI file (0x1 video, 0x2 audio);
    // the play half (0xF0): the player's frames sent to the device.
    HRESULT Build(int32_t bits);
    HRESULT Dismantle(int32_t bits);
    HRESULT Run(int32_t bits);
    HRESULT Stop(int32_t bits);
    HRESULT StopAll();
    HRESULT Pause(int32_t bits);
    // The video and audio sources with a reference; E_OUTOFMEMORY without one.
    HRESULT GetVideoSource(dshow::IBaseFilter** filter);
    HRESULT GetAudioSource(dshow::IBaseFilter** filter);
    // The audio-video source (kKeyAvSource), the record-control filter (kKeyRecordControl), the
    // graph's IVideoWindow and IBasicAudio, with a reference; E_NOINTERFACE for other keys or none.
    HRESULT GetObject(const GUID& key, void** object);

    // Where the video window goes: its owner window, the rectangle (left, top, right, bottom) in the
    // owner and whether it shows; applied at once while this graph owns the device, and before every
    // run or pause.
    void SetVideoWindow(uintptr_t owner, const int32_t (&rect)[4], bool visible);
    // The renderer's window found under the owner and the colour-key window made on it (0: none).
    uintptr_t RendererWindow() const { return rendererWindow_; }
    uintptr_t ColourKeyWindow() const { return colourKeyWindow_; }

    // The capture file (at most 259 characters are kept); null or empty clears it.
    void SetFileName(const char* name);
    const std::string& FileName() const { return fileName_; }
    // Record mode 1 puts the record-control filter before the AVI Mux.
    void SetRecordMode(int32_t mode) { recordMode_ = mode; }
    int32_t GetRecordMode() const { return recordMode_; }
    // The video source's capture format through the capture graph builder (a new type the caller
    // deletes); E_FAIL without a video source.
    HRESULT GetCaptureFormat(dshow::MediaType** type);

    // Device control, through the device-control filter of the device graph: the start (counts taken,
    // time code start, mode, then the run, tried twice a second apart), frames since the start,
    // the frame information, the mode and the stream time.
    HRESULT StartDeviceControl(int32_t flag, int32_t startFrame, int32_t dropFrame, int32_t count);
    HRESULT GetFramesSinceStart(int32_t* counts);
    HRESULT GetFrameInfo(int32_t* edge, int32_t* still, int32_t* frameA, int32_t* frameB);
    HRESULT SetControlMode(int32_t mode, int32_t window, int32_t inFrame, int32_t outFrame,
                           int32_t dropFrame);
    HRESULT GetStreamTime(int64_t* time);

    // Binds the first DV device of the manager's rescan when it runs the required standard.
    bool CreatePlay();
    // Without a bound device, binding it; for the play bits 0x10 or 0x20, ready only while the deck
    // is not playing.
    bool IsDeviceReady(int32_t bits);
    // 0 for a deck that can take a recording, 1 when it cannot say, 0x80040402 while it plays.
    HRESULT TransportCheck();
    // A graph event: abort events stop the graph and record the error kind.
    void OnGraphEvent(int32_t code, intptr_t first, intptr_t second);

    HRESULT Activate() override;
    HRESULT Deactivate() override;

    int32_t State() const { return state_; }
    int32_t ErrorKind() const { return errorKind_; }
    int32_t Mode() const { return mode_; }
    bool Ready() const { return ready_; }
    int32_t RequiredStandard() const { return requiredStandard_; }
    // The filter graph (no reference added), null before the first binding.
    dshow::IGraphBuilder* FilterGraph() const { return graph_; }

private:
    // The error kind of a failure's result: the device gone (317, 0x80070651), access denied or the
    // disk full (0x80070005, 0x80070070), a graph error otherwise.
    static int32_t ErrorKindOf(uint32_t result);
    // The failed state with the error kind (from the event thread or the caller's).
    void Fail(int32_t kind);
    uint32_t AbortsSoFar();
    // Makes the filter graph and starts its event thread, once.
    bool MakeFilterGraph();
    // The event thread: waits on its stop event and the graph's event handle and hands each graph
    // event to OnGraphEvent; it ends at the stop event or a failed wait.
    void EventLoop();
    void StopEventThread();
    void ReleaseSources();
    int32_t RefreshState();
    // The play graph that sends: the audio-video source through a Smart Tee's "Capture" pin to the
    // device's input, the device's clock for every filter.
    HRESULT BuildPlay(int32_t bits);
    HRESULT BuildSend(int32_t bits);
    // The device graph, then the capture into the file.
    HRESULT BuildDevice(bool video, bool audio, bool previewVideo, bool previewAudio);
    HRESULT BuildCapture(bool video, bool audio);
    bool CreateCaptureBuilder();
    // Makes a system filter and adds it under the name; E_FAIL when it cannot be made.
    HRESULT AddNewFilter(const GUID& clsid, const char16_t* name, dshow::IBaseFilter** filter);
    HRESULT UseDeviceClock();
    HRESULT FetchControls();
    // The device-control filter's word on each frame: the manager's listeners hear of it; it passes.
    static HRESULT OnDeviceFrame(void* self, const dshow::StreamSample* sample);
    // The first filter offering IVideoWindow; its window does not show by itself.
    HRESULT SetUpVideoWindow();
    void ApplyVideoWindow();
    void DestroyColourKeyWindow();
    // Stops the graph, takes out the filters it added and leaves the remaining filters unconnected;
    // the device-control filter's input allocator is let go down to the count the setting gives.
    void TearDown();
    void TearDownGraph();
    void RemoveFilter(dshow::IBaseFilter*& filter);
    void DisconnectAll(dshow::IBaseFilter* filter);

    // Registered with the manager's listeners for the graph's life; it hears nothing it acts on.
    struct Registration final : ListenerList::Listener {
        void OnNotify(ListenerList&, int32_t, intptr_t) override {}
    };

    CaptureDeviceManager* manager_;
    dshow::IGraphBuilder* graph_ = nullptr;
    dshow::IMediaControl* control_ = nullptr;
    dshow::IBaseFilter* videoSource_ = nullptr;
    dshow::IBaseFilter* audioSource_ = nullptr;
    dshow::IBaseFilter* avSource_ = nullptr;
    dshow::IBaseFilter* smartTee_ = nullptr;
    dshow::IBaseFilter* audioTee_ = nullptr;
    dshow::IBaseFilter* aviMux_ = nullptr;
    dshow::IBaseFilter* fileWriter_ = nullptr;
    dshow::IBaseFilter* recordControl_ = nullptr;
    dshow::IBaseFilter* jovrin_ = nullptr;
    media::dshow::IJovrinControl* jovrinControl_ = nullptr;
    dshow::IPin* videoCapture_ = nullptr;
    dshow::IPin* audioCapture_ = nullptr;
    dshow::ICaptureGraphBuilder2* builder_ = nullptr;
    dshow::IBasicAudio* basicAudio_ = nullptr;
    dshow::IPin* deviceInput_ = nullptr;
    int32_t startCounts_[2] = {0, 0};
    uint32_t startTime_ = 0;
    std::string fileName_;
    int32_t recordMode_ = 0;
    Registration registration_;
    dshow::IVideoWindow* videoWindow_ = nullptr;
    uintptr_t windowOwner_ = 0;
    int32_t windowRect_[4] = {0, 0, 0, 0};
    bool windowVisible_ = false;
    uintptr_t rendererWindow_ = 0;
    uintptr_t colourKeyWindow_ = 0;
    // Written by the event thread too.
    std::atomic<int32_t> state_{kGraphNone};
    std::atomic<int32_t> errorKind_{kErrorNone};
    int32_t mode_ = 0;
    int32_t savedState_ = 0;
    int32_t savedErrorKind_ = 0;
    int32_t savedMode_ = 0;
    bool preempted_ = false;
    std::atomic<bool> ready_{true};
    std::atomic<uint32_t> deviceEvents_{0}; // EC_DEVICE_LOST events taken so far
    // Failures taken so far (abort events and refused starts), and the lock under which one sets the
    // failed state or a start its built state, so that a start never overwrites a failure that came
    // while it ran.
    uint32_t abortEvents_ = 0;
    std::mutex stateMutex_;
    std::thread eventThread_;
    void* stopEvent_ = nullptr; // the kernel stand-in's event
    int32_t requiredStandard_ = 0;
};

} // namespace delvar
