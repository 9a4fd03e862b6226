// Opalen's push source and export graph.
#include "media/exporters/opalen/ExportGraph.h"

#include <cstring>
#include <string>
#include <vector>

#include "outside/dshow/MediaSubtypes.h"
#include "outside/dshow/VideoCompressors.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/Threads.h"

namespace opalen {

namespace {

// {B5D64F0E-7A1C-4E3B-9D2A-5C8E1F3A6B70}: the push source's own class.
constexpr com::GUID kClsidPushVideoSource{
    0xB5D64F0E, 0x7A1C, 0x4E3B, {0x9D, 0x2A, 0x5C, 0x8E, 0x1F, 0x3A, 0x6B, 0x70}};
constexpr uint32_t kPollMs = 100;

// The bitmap header's image size: rows of whole 32-bit words.
uint32_t ImageBytes(int32_t bits, int32_t width, int32_t height) {
    return static_cast<uint32_t>((int64_t{bits} * width + 31) / 32 * 4 * height);
}

void CloseEvent(win32::Handle& event) {
    if (event != nullptr) win32::CloseHandle(event);
    event = nullptr;
}

} // namespace

// ---- The pin.

PushVideoPin::PushVideoPin(com::HRESULT* result, PushVideoSource* filter)
    : CSourceStream("My Video Pin", result, filter, u"My Video Pin") {}

PushVideoPin::~PushVideoPin() {
    StopWatchdog();
    CloseEvent(alive_);
    CloseEvent(stop_);
}

bool PushVideoPin::Prepare(const zpi::ZPIOutputDesc& desc, int32_t bitsPerPixel,
                           const zpi::ZPIExportRequest& request, StatusCallback status, void* user) {
    std::lock_guard hold(lock_);
    const int32_t format = bitsPerPixel == 32 ? zpi::kZpiPixelBgra : zpi::kZpiPixelBgr;
    frameTime_ = zpi::FrameTime(desc);
    if (frameTime_ <= 0 || !zpi::LayOutBottomUp(format, bitsPerPixel, desc.width, desc.height, frame_))
        return false;
    dshow::VideoInfoHeader info;
    info.averageTimePerFrame = frameTime_;
    info.header.size = sizeof info.header;
    info.header.width = desc.width;
    info.header.height = desc.height;
    info.header.planes = 1;
    info.header.bitCount = static_cast<uint16_t>(bitsPerPixel);
    info.header.sizeImage = ImageBytes(bitsPerPixel, desc.width, desc.height);
    std::memcpy(format_, &info, sizeof info);
    type_ = dshow::MediaType{};
    type_.majorType = dshow::kMediaTypeVideo;
    type_.subtype = bitsPerPixel == 32 ? dshow::kSubtypeRGB32 : dshow::kSubtypeRGB24;
    type_.formatType = dshow::kFormatVideoInfo;
    type_.fixedSizeSamples = 1;
    type_.sampleSize = info.header.sizeImage;
    type_.format = format_;
    type_.formatSize = sizeof format_;
    frames_ = desc.frameCount;
    delivered_ = 0;
    request_ = request;
    status_ = status;
    user_ = user;
    alive_ = win32::CreateEvent(true, false);
    stop_ = win32::CreateEvent(true, false);
    return alive_ != nullptr && stop_ != nullptr;
}

bool PushVideoPin::StartWatchdog(uint32_t timeoutMs) {
    win32::ResetEvent(alive_);
    win32::ResetEvent(stop_);
    try {
        watchdog_ = std::thread([this, timeoutMs] { Watch(timeoutMs); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void PushVideoPin::StopWatchdog() {
    if (!watchdog_.joinable()) return;
    win32::SetEvent(stop_);
    watchdog_.join();
}

void PushVideoPin::Watch(uint32_t timeoutMs) {
    const win32::Handle events[2] = {alive_, stop_};
    for (;;) {
        const uint32_t woken = win32::WaitForMultipleObjects(2, events, false, timeoutMs);
        if (woken == win32::kWaitObject0) {
            win32::ResetEvent(alive_);
            continue;
        }
        if (woken == win32::kWaitObject0 + 1) {
            win32::ResetEvent(stop_);
            return;
        }
        Report(kStatusTimedOut);
        return;
    }
}

void PushVideoPin::Report(int32_t code) const {
    if (status_ != nullptr) status_(user_, code);
}

com::HRESULT PushVideoPin::GetMediaType(int32_t position, dshow::MediaType* type) {
    if (type == nullptr) return com::kEPointer;
    if (position < 0) return com::kEInvalidArg;
    if (position > 0) return dshow::kVfwSNoMoreItems;
    std::lock_guard hold(lock_);
    dshow::CopyMediaType(*type, type_);
    return com::kSOk;
}

com::HRESULT PushVideoPin::CheckMediaType(const dshow::MediaType& type) {
    std::lock_guard hold(lock_);
    const bool same = type.majorType == type_.majorType && type.subtype == type_.subtype &&
                      type.formatType == type_.formatType && type.formatSize == type_.formatSize &&
                      type.format != nullptr && std::memcmp(type.format, type_.format, type_.formatSize) == 0;
    return same ? com::kSOk : com::kEInvalidArg;
}

com::HRESULT PushVideoPin::DecideBufferSize(dshow::CMemAllocator* allocator,
                                            dshow::AllocatorProperties* request) {
    if (allocator == nullptr || request == nullptr) return com::kEPointer;
    request->buffers = 1;
    request->bufferSize = static_cast<int32_t>(Type().sampleSize);
    dshow::AllocatorProperties actual;
    const com::HRESULT set = allocator->SetProperties(*request, &actual);
    if (com::Failed(set)) return set;
    return actual.buffers < 1 || actual.bufferSize < request->bufferSize ? com::kEFail : com::kSOk;
}

com::HRESULT PushVideoPin::FillBuffer(dshow::CMediaSample* sample) {
    std::lock_guard hold(lock_);
    if (request_.video == nullptr || request_.hostValue == 0) return com::kEFail;
    win32::SetEvent(alive_);
    frame_.record.frame = delivered_++;
    if (delivered_ > frames_) return com::kSFalse;
    const int32_t answer = request_.video(request_.hostValue, &frame_.record);
    if (answer == zpi::kZpiCancelled) {
        Report(kStatusCancelled);
        return com::kEFail;
    }
    if (answer != 0) {
        Report(kStatusFailed);
        return com::kEFail;
    }
    uint8_t* bytes = nullptr;
    sample->GetPointer(&bytes);
    const size_t size = frame_.pixels.size();
    if (bytes == nullptr || static_cast<size_t>(sample->GetSize()) < size) return com::kEFail;
    std::memcpy(bytes, frame_.pixels.data(), size);
    int64_t start = int64_t{frame_.record.frame} * frameTime_;
    int64_t stop = start + frameTime_;
    sample->SetTime(&start, &stop);
    sample->SetActualDataLength(static_cast<int32_t>(size));
    sample->SetSyncPoint(true);
    return com::kSOk;
}

// ---- The filter.

PushVideoSource::PushVideoSource() : CSource("My Video Source Filter", nullptr, kClsidPushVideoSource) {
    std::lock_guard hold(*pStateLock());
    com::HRESULT made = com::kSOk;
    AddPin(std::make_unique<PushVideoPin>(&made, this));
}

PushVideoSource::~PushVideoSource() {
    StopStreaming();
}

// ---- The graph.

ExportGraph::ExportGraph(zpi::ZPIExporterModule& module, const zpi::ZPIOutputDesc& desc,
                         const AviSettings& settings, StatusCallback status, void* user)
    : module_(module), desc_(desc), settings_(settings), status_(status), user_(user) {}

ExportGraph::~ExportGraph() {
    if (graph_ || eventThread_.joinable()) (void)TearDown();
}

void ExportGraph::GraphStatus(void* self, int32_t code) {
    auto* graph = static_cast<ExportGraph*>(self);
    if (code == kStatusTimedOut) graph->timedOut_.store(true);
    if (graph->status_ != nullptr) graph->status_(graph->user_, code);
}

int32_t ExportGraph::Run(const zpi::ZPIExportRequest& request) {
    using namespace dshow;
    // The builder makes the graph, the multiplexer and the file writer for the AVI file.
    if (com::Failed(com::CoCreateInstance(kClsidCaptureGraphBuilder2, nullptr, com::kClsctxInprocServer,
                                          kIidICaptureGraphBuilder2, builder_.OutVoid())))
        return zpi::kZpiFailed;
    char16_t wide[260] = {};
    if (win32::MultiByteToWideChar(win32::kCodePageAnsi, settings_.fileName, -1, wide, 260) == 0)
        return zpi::kZpiFailed;
    if (com::Failed(builder_->SetOutputFileName(&kSubtypeAvi, wide, mux_.Out(), sink_.Out())))
        return zpi::kZpiFailed;
    Ref<IFileSinkFilter2> sink2;
    if (com::Succeeded(sink_->QueryInterface(kIidIFileSinkFilter2, sink2.OutVoid())))
        sink2->SetMode(kFileOverwrite);

    const bool uncompressed = settings_.codec == kCodecUncompressed;
    // A compressor's code without the compressor made for it cannot be written.
    if (!uncompressed && !settings_.compressor) return zpi::kZpiFailed;
    const int32_t bits = uncompressed ? 32 : 24;
    source_.Attach(new (std::nothrow) PushVideoSource());
    if (!source_) return zpi::kZpiFailed;
    if (com::Failed(builder_->GetFiltergraph(graph_.Out())) ||
        com::Failed(graph_->QueryInterface(kIidIMediaControl, control_.OutVoid())) ||
        com::Failed(graph_->AddFilter(source_.Get(), u"My Video Source Filter")))
        return zpi::kZpiFailed;
    Ref<IConfigAviMux> config;
    if (com::Succeeded(mux_->QueryInterface(kIidIConfigAviMux, config.OutVoid())))
        config->SetOutputCompatibilityIndex(1);
    if (!uncompressed) {
        compressor_ = settings_.compressor;
        if (com::Failed(graph_->AddFilter(compressor_.Get(), u"Video Compressor"))) return zpi::kZpiFailed;
        if (com::Succeeded(com::CoCreateInstance(kClsidColorSpaceConverter, nullptr, com::kClsctxInprocServer,
                                                 kIidIBaseFilter, converter_.OutVoid())))
            graph_->AddFilter(converter_.Get(), u"Color Converter");
    }
    if (!source_->Pin().Prepare(desc_, bits, request, &ExportGraph::GraphStatus, this))
        return zpi::kZpiFailed;

    if (source_->GetPinCount() != 1 ||
        com::Failed(builder_->RenderStream(nullptr, &kMediaTypeVideo,
                                           static_cast<IBaseFilter*>(source_.Get()), compressor_.Get(),
                                           mux_.Get()))) {
        module_.Error(kTextFrameSize);
        return zpi::kZpiFailed;
    }
    if (compressor_) {
        // The compressor's output gets the picture's size and frame time.
        Ref<IAMStreamConfig> stream;
        MediaType* format = nullptr;
        bool configured = false;
        if (com::Succeeded(builder_->FindInterface(nullptr, nullptr, compressor_.Get(), kIidIAMStreamConfig,
                                                   stream.OutVoid())) &&
            stream && com::Succeeded(stream->GetFormat(&format)) && format != nullptr) {
            if (format->formatType == kFormatVideoInfo && format->format != nullptr &&
                format->formatSize >= sizeof(VideoInfoHeader)) {
                VideoInfoHeader info;
                std::memcpy(&info, format->format, sizeof info);
                info.header.width = desc_.width;
                info.header.height = desc_.height;
                info.averageTimePerFrame = zpi::FrameTime(desc_);
                std::memcpy(format->format, &info, sizeof info);
                configured = com::Succeeded(stream->SetFormat(format));
            }
            DeleteMediaType(format);
        }
        if (!configured) {
            module_.Error(kTextCodecFailed, settings_.fileName);
            return zpi::kZpiFailed;
        }
    }

    intptr_t handle = 0;
    if (com::Failed(graph_->QueryInterface(kIidIMediaEvent, events_.OutVoid())) ||
        com::Failed(events_->GetEventHandle(&handle)) || handle == 0)
        return zpi::kZpiFailed;
    graphEvent_ = reinterpret_cast<win32::Handle>(handle);
    events_->RestoreDefaultHandling(kEcComplete);
    wake_ = win32::CreateEvent(true, false);
    eventThreadEnded_ = win32::CreateEvent(true, false);
    if (wake_ == nullptr || eventThreadEnded_ == nullptr) return zpi::kZpiFailed;
    try {
        eventThread_ = std::thread([this] { EventThread(); });
    } catch (const std::system_error&) {
        return zpi::kZpiFailed;
    }
    if (com::Failed(control_->Run())) return zpi::kZpiFailed;
    watchdogStarted_ = source_->Pin().StartWatchdog(kWatchdogMs);
    if (!watchdogStarted_) return zpi::kZpiFailed;
    // The call's thread waits for the event thread, waking it when the watchdog has timed out.
    while (win32::WaitForSingleObject(eventThreadEnded_, kPollMs) != win32::kWaitObject0)
        if (timedOut_.load()) win32::SetEvent(wake_);
    return zpi::kZpiOk;
}

void ExportGraph::EventThread() {
    const win32::Handle waits[2] = {graphEvent_, wake_};
    for (;;) {
        if (win32::WaitForMultipleObjects(2, waits, false, win32::kInfinite) != win32::kWaitObject0) break;
        int32_t code = 0;
        intptr_t first = 0, second = 0;
        if (events_->GetEvent(&code, &first, &second, 0) != com::kSOk) continue;
        events_->FreeEventParams(code, first, second);
        if (code == dshow::kEcComplete) break;
        if (code == dshow::kEcUserAbort || code == dshow::kEcErrorAbort) {
            module_.Error(kTextWritingFailed);
            GraphStatus(this, kStatusFailed);
            break;
        }
    }
    win32::SetEvent(eventThreadEnded_);
}

std::vector<dshow::Ref<dshow::IBaseFilter>> ExportGraph::Filters() const {
    std::vector<dshow::Ref<dshow::IBaseFilter>> filters;
    dshow::Ref<dshow::IEnumFilters> walk;
    if (!graph_ || com::Failed(graph_->EnumFilters(walk.Out())) || !walk) return filters;
    dshow::IBaseFilter* each = nullptr;
    while (walk->Next(1, &each, nullptr) == com::kSOk) {
        dshow::Ref<dshow::IBaseFilter> held;
        held.Attach(each);
        filters.push_back(held);
    }
    return filters;
}

std::vector<std::u16string> ExportGraph::FilterNames() const {
    std::vector<std::u16string> names;
    for (const dshow::Ref<dshow::IBaseFilter>& filter : Filters()) {
        dshow::FilterInfo info;
        if (com::Failed(filter->QueryFilterInfo(&info))) continue;
        names.push_back(info.name);
        if (info.graph != nullptr) info.graph->Release();
    }
    return names;
}

int32_t ExportGraph::TearDown() {
    using namespace dshow;
    if (source_ && watchdogStarted_) source_->Pin().StopWatchdog();
    watchdogStarted_ = false;
    if (eventThread_.joinable()) {
        win32::SetEvent(wake_);
        eventThread_.join();
    }
    if (control_) {
        FilterState state = kStateStopped;
        if (com::Failed(control_->Stop())) return zpi::kZpiFailed;
        for (int attempt = 0; attempt < 10; ++attempt)
            if (control_->GetState(1000, &state) == com::kSOk && state == kStateStopped) break;
    }
    for (Ref<IBaseFilter>& filter : Filters()) graph_->RemoveFilter(filter.Get());
    converter_.Reset();
    compressor_.Reset();
    mux_.Reset();
    sink_.Reset();
    control_.Reset();
    events_.Reset();
    source_.Reset();
    builder_.Reset();
    graph_.Reset();
    CloseEvent(wake_);
    CloseEvent(eventThreadEnded_);
    graphEvent_ = nullptr;
    return zpi::kZpiOk;
}

} // namespace opalen
