// One moving source of a motion menu: a playback graph whose video renderer is replaced by a sample
// grabber (24-bit RGB) and a null renderer and whose audio renderer by a null renderer, run without a
// clock while the queue is short. Frames are retimed to the menu's rate, scaled to the item's size
// into 32-bit pictures and queued for the motion-menu compositor, which takes them one at a time.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "dvd/preview/decoders/PreferredDecoders.h"
#include "dvd/transcode/dshow/DirectShowUtils.h"
#include "dvd/transcode/dshow/StreamWriter.h"
#include "dvd/transcode/pipes/FrameReader.h"
#include "outside/dshow/Graph.h"

class WinGDIPIPixmap;

namespace MotionMenu {

// A decoded frame: its time on the menu's timeline (seconds) and its picture, owned by whoever holds
// the sample.
struct GrabberSample {
    virtual ~GrabberSample() = default;
    double time = 0.0;
    WinGDIPIPixmap* pixmap = nullptr;
};

// 0 within 1 % of the menu's rate (or the mode kept), 1 when the source is faster, 2 when slower.
int32_t RateModeFor(double sourceRate, double menuRate, int32_t current);
// The splitter a program-stream source gets: Ligos becomes Microsoft and Automatic becomes Tesmar,
// the rest stay.
PreferredDecoderSettings ProgramStreamSettings(const PreferredDecoderSettings& settings);
// Connects the stream source's "Output" to the splitter's "Input", a splitter pin "AC3" to a new null
// renderer, then renders the splitter's other outputs. Failures are raised as COM errors.
void ConnectProgramStream(dshow::IGraphBuilder* graph, dshow::IBaseFilter* source,
                          dshow::IBaseFilter* splitter);
// For each unconnected output pin of the filter: audio into a new null renderer, the rest rendered;
// answers the first failure.
dshow::HRESULT RenderOutputs(dshow::IGraphBuilder* graph, dshow::IBaseFilter* filter);

// Failures: COM errors raised as com::_com_error with their HRESULT (a source without video
// 0x8004025D, no seeking 0x8004025F); a missing source DVD error -19005; a source that gives fewer than
// 3 frames while its rate is measured DVD error -26400; allocation failures engine error 1. Two threads
// meet here: the build thread (every operation) and the graph's streaming thread (OnGrabbedBuffer).
class MotionMenuInputReader : public TesmarPipes::FrameReaderFilterSyncBase {
public:
    MotionMenuInputReader();
    ~MotionMenuInputReader() override;

    // Not pulled: answers 0. The compositor takes frames with GetNextFrame.
    int64_t Process(OpenTickler progress, int64_t count) override;
    // Takes a program-stream handle (the engine byte stream, rt_stream*, the caller keeps open and
    // owns until Close): the path becomes "Program Stream".
    void SetProgramStream(intptr_t handle);
    void Open(const FileSpec& file) override;
    // Builds the graph, rewires its renderers and reads the format; nothing when a graph exists.
    void Load() override;
    // Stops and tears the graph down; nothing without a graph.
    void Close() override;
    void Abort() override;
    // Stops the graph, seeks to the selected start, empties the queue, clears the stopped flag.
    void Restart();
    // Graph events, run or pause by the queue's fill, stall detection.
    void Pump() override;
    void Pause();
    void Resume();
    // The oldest queued picture, now the caller's; null when the queue is empty.
    WinPIPixmap* GetNextFrame() override;
    int32_t FramesReady() override;
    // Prepare: callbacks, scaling, frame rate, position, empty queue.
    void Start() override;
    // StopGraph and the stopped flag.
    void Stop() override;

    // The grabber's callback (streaming thread): under the callbacks' shared spin lock, OnSample.
    void OnGrabbedBuffer(double sampleTime, const uint8_t* buffer, int32_t length);
    // Retimes one grabbed buffer into zero or more queued frames.
    void OnSample(double sampleTime, const uint8_t* buffer, int32_t length);
    void Flush();
    // Runs the graph until 3 frames are queued (bounded), then measures the source's rate.
    void MeasureFrameRate();
    void Seek();
    void StopGraph();

    // The program stream as the stream source reads it; declared first so that it outlives the graph.
    std::unique_ptr<DirectShowUtils::StreamWriter> streamAccess;
    dshow::Ref<dshow::ISampleGrabber> sampleGrabber;
    DirectShowUtils::DSGrabberCallBack grabberCallback;
    dshow::Ref<dshow::IBaseFilter> grabberFilter;
    dshow::Ref<dshow::IMediaSeeking> seeking;
    std::mutex lock;
    // Signalled (under `lock`) when a frame is taken, the queue is emptied or a stop is raised: a
    // callback waiting for room goes on at once instead of at its next 100 ms step.
    std::condition_variable room;
    dshow::Ref<dshow::IGraphBuilder> graph;
    std::list<GrabberSample> queue; // newest at the front
    double sourceRate = 0.0;
    int32_t rateMode = 0;
    int32_t nextFrame = 0;
    bool pausedByPause = false;
    bool running = false;
    bool stopRequested = false;
    bool canSeek = false;
    bool endReached = false;
    bool waitingForRoom = false;
    bool isWindowsMedia = false;
    intptr_t programStream = 0;
    uint64_t lastActivity = 0;
    bool watchStall = false;
    DirectShowUtils::PreferredDecoderSet preferred;
    // How long MeasureFrameRate waits for its 3 frames, in hundredths of a second: long enough for one
    // stall restart (after 3,999) to get a silent graph going again.
    uint32_t measureLimit = 8000;

protected:
    // Not pulled: nothing to deliver.
    bool MoreToDeliver() override { return false; }
    int64_t DeliveryPosition() override { return 0; }

private:
    void BuildGraph();
    void RewireRenderers();
    void ReadFormat();
    void ReadDuration();
    void PollEvents();
    void DiscardEvents();
    void Complete(dshow::IBaseFilter* filter);
    // The next pass of a looping source: its output times one segment later.
    void Rewind();
    // With held set the caller holds the callbacks' spin lock; it is given up (and held cleared)
    // when the callback has to wait.
    void OnSample(double sampleTime, const uint8_t* buffer, int32_t length, bool& held);
    // Waits for room (up to 3 queued), then queues one frame unless a stop is requested.
    void QueueFrame(double time, const uint8_t* buffer, bool& held);
    void SetupCallbacks();
    void LogSetup(const std::string& text);
    void LogPrepare(const std::string& text);
    bool Stopping();
    // The running flag read and set under the lock (the streaming thread clears it on a stop).
    bool Running();
    void SetRunning(bool value);
    dshow::Ref<dshow::IMediaControl> Control();
    void WaitForState(dshow::IMediaControl* control, dshow::FilterState wanted);
};

} // namespace MotionMenu
