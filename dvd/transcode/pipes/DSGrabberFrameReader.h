// The frame reader for every source the video graph can play: a playback graph whose renderers are
// replaced by a sample grabber (24-bit RGB) and null renderers, run as fast as it goes on a reader
// thread of its own, with the source rate converted to the reader's rate by repeating or dropping
// frames into a bounded queue that Process takes from.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <thread>

#include "dvd/preview/decoders/PreferredDecoders.h"
#include "dvd/transcode/dshow/DirectShowUtils.h"
#include "dvd/transcode/pipes/FrameReader.h"
#include "outside/dshow/Graph.h"

namespace TesmarPipes {

// Graph failures are raised as com::_com_error with their HRESULT; a source without video is
// 0x8004025D; fewer than 3 frames to measure the rate is DVD error -26400; a missing source -19005;
// allocation failures engine error 1. Three threads meet here: the puller (Start, Process, Stop),
// the reader thread (Pump) and the graph's streaming thread (OnSample); the frame queue is guarded
// by one lock and the stop and running flags are polled every 40 ms.
class DSGrabberFrameReaderFilterSync : public FrameReaderFilterSyncBase {
public:
    // A grabbed frame: its output time (seconds) and picture, owned by the queue until taken.
    struct GrabberSample {
        double time;
        WinPIPixmap* pixmap;
    };

    DSGrabberFrameReaderFilterSync();
    // Closes (ending the reader thread), then empties the queue and releases the graph.
    ~DSGrabberFrameReaderFilterSync() override;

    // Keeps the source's full path; a timeline source has the extension exactly "xtl".
    void Open(const FileSpec& spec) override;
    // Builds and renders the graph (preferred decoders first; Windows Media files through the
    // "ASF Reader"; timelines through the render engine), then reads duration and picture size.
    void Load() override;
    // Ends the reader thread (by its stop request, polled) and sets stopped.
    void Close() override;
    // The reader thread's body: runs the graph, pausing it above 16 queued frames and resuming it
    // below 5, until the end of the stream or a stop request.
    void Pump() override;
    // The oldest queued picture, now the caller's; only while FramesReady is not 0.
    WinPIPixmap* GetNextFrame() override;
    int32_t FramesReady() override;
    // Rewires the graph (first time), measures the rate (first time), seeks to the selected range
    // and starts the reader thread; a thread that cannot start is engine error 1.
    void Start() override;
    // Close, then every queued frame deleted.
    void Stop() override;
    // Frames in output order until the selected end; returns early when the graph has stopped with
    // nothing left in the queue.
    int64_t Process(OpenTickler progress, int64_t count) override;

    // True when a filter of the graph is a DV video decoder.
    virtual bool HasDVDecoder();
    // The playback graph (null before Load), for diagnosis.
    dshow::IGraphBuilder* Graph() const { return graph_.Get(); }

    // The grabber's callback, on the streaming thread: queues the picture as often as the output
    // rate needs it (0 times when the output is ahead); waits while 20 or more frames are queued.
    void OnSample(double sampleTime, const uint8_t* buffer, int32_t length);
    void ClearFrames();
    // 1 under 5 frames queued, 2 over 16, else 0.
    int32_t QueueState();

    int32_t nextFrameNumber = 0;
    double lastFrameTime = 0.0;
    double lastDeliverableTime = 0.0;
    double measuredRate = 0.0;
    int32_t rateCheck = 0; // 0 within 1 % of the output rate, 1 measured faster, 2 slower
    std::atomic<int32_t> grabbedCount{0};
    bool timeline = false;

protected:
    bool MoreToDeliver() override;
    int64_t DeliveryPosition() override;

private:
    void LoadTimeline();
    void BuildGraph();
    void RenderSource();
    void ReadMediaInfo();
    void FindVideoType(dshow::MediaType& type);
    void RewireGraph();
    void ConfigureGrabber();
    void MeasureRate();
    void SeekGraph();
    void QueueFrame(double time, const uint8_t* buffer);
    bool TakeOldest(GrabberSample& sample);
    // Reads and frees pending events; true when the end of the stream was among them.
    bool DrainEvents();

    dshow::Ref<dshow::IGraphBuilder> graph_;
    dshow::Ref<dshow::IAMTimeline> timeline_;
    dshow::Ref<dshow::IRenderEngine> renderEngine_;
    dshow::Ref<dshow::IBaseFilter> grabberFilter_;
    dshow::Ref<dshow::ISampleGrabber> grabber_;
    DirectShowUtils::DSGrabberCallBack callback_;
    DirectShowUtils::PreferredDecoderSet preferred_;
    std::thread thread_;
    std::atomic<bool> threadRunning_{false};
    std::atomic<bool> stopRequest_{false};
    std::list<GrabberSample> frames_; // newest at the front
    std::mutex lock_;
    bool rewired_ = false;
};

} // namespace TesmarPipes
