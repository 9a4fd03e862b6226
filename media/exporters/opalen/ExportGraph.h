// Opalen's writing: the push source that pulls the host's frames on the graph's streaming thread,
// and the graph of one export (source, compressor, AVI multiplexer and file writer) with its event
// thread and the watchdog that ends an export no frame was asked for within its time-out.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "media/exporters/opalen/OpalenExporter.h"
#include "media/exporters/zpi/FrameBuffer.h"
#include "outside/dshow/AviWriting.h"
#include "outside/dshow/BaseClasses.h"
#include "outside/win32/files/Kernel.h"

namespace opalen {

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

    // The frame record and buffer, the type offered, the timing and the request; false (nothing
    // kept) when the buffer cannot be had.
    bool Prepare(const zpi::ZPIOutputDesc& desc, int32_t bitsPerPixel, const zpi::ZPIExportRequest& request,
                 StatusCallback status, void* user);
    // Resets both events and starts the watchdog, which reports kStatusTimedOut when no frame was
    // asked for within timeoutMs.
    bool StartWatchdog(uint32_t timeoutMs);
    // Signals the stop event and joins the watchdog.
    void StopWatchdog();
    const zpi::ZPIFrameRecord& Record() const { return frame_.record; }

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
    zpi::FrameBuffer frame_;
    dshow::MediaType type_{};
    uint8_t format_[sizeof(dshow::VideoInfoHeader)] = {};
    int64_t frameTime_ = 0;
    int32_t frames_ = 0;
    int32_t delivered_ = 0;
    zpi::ZPIExportRequest request_{};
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

// The graph of one export, built and torn down on the call's thread.
class ExportGraph {
public:
    ExportGraph(zpi::ZPIExporterModule& module, const zpi::ZPIOutputDesc& desc, const AviSettings& settings,
                StatusCallback status, void* user);
    ~ExportGraph();
    ExportGraph(const ExportGraph&) = delete;
    ExportGraph& operator=(const ExportGraph&) = delete;

    // Builds and runs the graph and waits until its event thread has ended; 0, or 2 when the graph
    // could not be built or started.
    int32_t Run(const zpi::ZPIExportRequest& request);
    // Stops the graph and releases every part; 0, or 2 when it would not stop.
    int32_t TearDown();
    bool TimedOut() const { return timedOut_.load(); }
    // The names of the graph's filters, in the order they were added (none before Run or after
    // TearDown), for diagnostics.
    std::vector<std::u16string> FilterNames() const;

private:
    // The graph's filters, each with a reference; none without a graph.
    std::vector<dshow::Ref<dshow::IBaseFilter>> Filters() const;
    static void GraphStatus(void* self, int32_t code);
    void EventThread();

    zpi::ZPIExporterModule& module_;
    zpi::ZPIOutputDesc desc_;
    AviSettings settings_;
    StatusCallback status_;
    void* user_;
    dshow::Ref<dshow::ICaptureGraphBuilder2> builder_;
    dshow::Ref<dshow::IGraphBuilder> graph_;
    dshow::Ref<dshow::IBaseFilter> mux_;
    dshow::Ref<dshow::IFileSinkFilter> sink_;
    dshow::Ref<PushVideoSource> source_;
    dshow::Ref<dshow::IBaseFilter> compressor_;
    dshow::Ref<dshow::IBaseFilter> converter_;
    dshow::Ref<dshow::IMediaControl> control_;
    dshow::Ref<dshow::IMediaEvent> events_;
    win32::Handle graphEvent_ = nullptr; // the graph's own
    win32::Handle wake_ = nullptr;
    win32::Handle eventThreadEnded_ = nullptr;
    std::thread eventThread_;
    bool watchdogStarted_ = false;
    std::atomic<bool> timedOut_{false};
};

} // namespace opalen
