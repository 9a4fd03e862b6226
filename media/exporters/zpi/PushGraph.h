// What the graph exporters share: the push source that pulls the host's frames on the graph's
// streaming thread, and the part of one export's graph every such exporter has (the capture graph
// builder with the AVI multiplexer and file writer, the source, the event thread, the optional
// watchdog and the tear-down). Each exporter puts its own filters between source and multiplexer.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "media/exporters/zpi/ExporterModule.h"
#include "media/exporters/zpi/FrameBuffer.h"
#include "outside/com/Com.h"
#include "outside/dshow/AviWriting.h"
#include "outside/dshow/BaseClasses.h"
#include "outside/win32/files/Kernel.h"

namespace zpi {

// Status codes of the export's threads.
inline constexpr int32_t kStatusCancelled = 0;
inline constexpr int32_t kStatusFailed = 2;
inline constexpr int32_t kStatusTimedOut = 3;
// (user value, status code), called from the streaming thread, the watchdog and the event thread.
using StatusCallback = void (*)(void* user, int32_t code);

class PushVideoSource;

// "My Video Pin": offers one type (the frame format the export chose) and fills each sample with
// the frame the host's video callback wrote into the frame record.
class PushVideoPin final : public dshow::CSourceStream {
public:
    PushVideoPin(com::HRESULT* result, PushVideoSource* filter);
    ~PushVideoPin() override;

    // The frame record and buffer (32 or 24 bits a pixel, rows bottom-up), the type offered, the
    // timing and the request; false (nothing kept) when the buffer cannot be had.
    bool Prepare(const ZPIOutputDesc& desc, int32_t bitsPerPixel, const ZPIExportRequest& request,
                 StatusCallback status, void* user);
    // Resets both events and starts the watchdog, which reports kStatusTimedOut when no frame was
    // asked for within timeoutMs.
    bool StartWatchdog(uint32_t timeoutMs);
    // Signals the stop event and joins the watchdog.
    void StopWatchdog();
    const ZPIFrameRecord& Record() const { return frame_.record; }

    com::HRESULT GetMediaType(int32_t position, dshow::MediaType* type) override;
    com::HRESULT CheckMediaType(const dshow::MediaType& type) override;
    com::HRESULT DecideBufferSize(dshow::CMemAllocator* allocator,
                                  dshow::AllocatorProperties* request) override;

protected:
    com::HRESULT FillBuffer(dshow::CMediaSample* sample) override;

private:
    void Watch(uint32_t timeoutMs);
    void Report(int32_t code) const;

    dshow::CCritSec lock_;
    FrameBuffer frame_;
    dshow::MediaType type_{};
    uint8_t format_[sizeof(dshow::VideoInfoHeader)] = {};
    int64_t frameTime_ = 0;
    int32_t frames_ = 0;
    int32_t delivered_ = 0;
    ZPIExportRequest request_{};
    StatusCallback status_ = nullptr;
    void* user_ = nullptr;
    win32::Handle alive_ = nullptr;
    win32::Handle stop_ = nullptr;
    std::thread watchdog_;
};

// "My Video Source Filter": the one pin above.
class PushVideoSource final : public dshow::CSource {
public:
    PushVideoSource();
    ~PushVideoSource() override;
    PushVideoPin& Pin() const { return static_cast<PushVideoPin&>(*Pins()[0]); }
};

// The shared part of one export's graph, built and torn down on the call's thread. The owner calls
// CreateOutput, AddSource, adds and connects its own filters, then Start; TearDown (or the
// destructor) ends it.
class PushGraph {
public:
    // abortText: the message the event thread shows on a user or error abort, formatted with
    // abortName when one is given.
    PushGraph(ZPIExporterModule& module, StatusCallback status, void* user, uint32_t abortText,
              const char* abortName);
    ~PushGraph();
    PushGraph(const PushGraph&) = delete;
    PushGraph& operator=(const PushGraph&) = delete;

    // The builder with its output set to the AVI file fileName (ANSI, at most 260 characters), which
    // makes the graph, the multiplexer and the file writer (put into overwrite mode).
    bool CreateOutput(const char* fileName);
    // The push source of bitsPerPixel-bit frames, added to the graph as "My Video Source Filter".
    bool AddSource(const ZPIOutputDesc& desc, int32_t bitsPerPixel, const ZPIExportRequest& request);
    // Starts the event thread, the graph and, when watchdogMs is not 0, the watchdog; then waits,
    // polling every 100 ms, until the event thread has ended. False when anything could not start.
    bool Start(uint32_t watchdogMs);
    // Stops the graph and removes every filter; 0, or 2 when it would not stop (nothing released).
    int32_t TearDown();

    bool TimedOut() const { return timedOut_.load(); }
    dshow::ICaptureGraphBuilder2* Builder() const { return builder_.Get(); }
    dshow::IGraphBuilder* Graph() const { return graph_.Get(); }
    dshow::IBaseFilter* Mux() const { return mux_.Get(); }
    PushVideoSource* Source() const { return source_.Get(); }
    // The names of the graph's filters, in the order they were added (none before CreateOutput or
    // after TearDown), for diagnostics.
    std::vector<std::u16string> FilterNames() const;

private:
    std::vector<dshow::Ref<dshow::IBaseFilter>> Filters() const;
    static void GraphStatus(void* self, int32_t code);
    void EventThread();

    ZPIExporterModule& module_;
    StatusCallback status_;
    void* user_;
    uint32_t abortText_;
    std::string abortName_;
    bool hasAbortName_;
    dshow::Ref<dshow::ICaptureGraphBuilder2> builder_;
    dshow::Ref<dshow::IGraphBuilder> graph_;
    dshow::Ref<dshow::IBaseFilter> mux_;
    dshow::Ref<dshow::IFileSinkFilter> sink_;
    dshow::Ref<PushVideoSource> source_;
    dshow::Ref<dshow::IMediaControl> control_;
    dshow::Ref<dshow::IMediaEvent> events_;
    win32::Handle graphEvent_ = nullptr; // the graph's own
    win32::Handle wake_ = nullptr;
    win32::Handle eventThreadEnded_ = nullptr;
    std::thread eventThread_;
    bool watchdogStarted_ = false;
    std::atomic<bool> timedOut_{false};
};

// One export through a graph of the Graph type (made of the arguments, with Run(request) and TearDown()),
// with COM initialised for the call and uninitialised before the answer: Run's answer.
template <typename Graph, typename... Arguments>
int32_t RunGraphExport(const ZPIExportRequest& request, Arguments&&... arguments) {
    com::CoInitialize(nullptr);
    int32_t ran = kZpiFailed;
    {
        Graph graph(std::forward<Arguments>(arguments)...);
        ran = graph.Run(request);
        (void)graph.TearDown();
    }
    com::CoUninitialize();
    return ran;
}

// The answer of a graph export: 9 after text cannotCreateText with the file name when the graph did not
// run, 7 after text cancelledText when the host cancelled, 2 when a frame failed, else 0.
int32_t GraphExportAnswer(ZPIExporterModule& module, int32_t ran, bool cancelled, bool failed,
                          uint32_t cannotCreateText, const char* fileName, uint32_t cancelledText);

} // namespace zpi
