// The graph exporters' push source and the shared part of their export graph.
#include "media/exporters/zpi/PushGraph.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "outside/dshow/MediaSubtypes.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/Threads.h"

namespace zpi {

namespace {

// {B5D64F0E-7A1C-4E3B-9D2A-5C8E1F3A6B70}: the push source's own class.
constexpr com::GUID kClsidPushVideoSource{
    0xB5D64F0E, 0x7A1C, 0x4E3B, {0x9D, 0x2A, 0x5C, 0x8E, 0x1F, 0x3A, 0x6B, 0x70}};
// Start looks at timedOut_ once per this interval, so the wait ends at most about 100 ms after the
// watchdog has reported.
constexpr uint32_t kPollMs = 100;

// The bitmap header's image size: rows of whole 32-bit words.
uint32_t ImageBytes(int32_t bits, int32_t width, int32_t height) {
    // Each row is rounded up to whole 32-bit words: 24 bits × 101 pixels = 2424 bits, (2424 + 31)
    // / 32 = 76 words, 304 bytes a row against 303 bytes of pixels. The 64-bit operand keeps bits
    // × width from overflowing.
    return static_cast<uint32_t>((int64_t{bits} * width + 31) / 32 * 4 * height);
}

// Clearing the handle makes a second call do nothing.
void CloseEvent(win32::Handle& event) {
    if (event != nullptr) win32::CloseHandle(event);
    event = nullptr;
}

} // namespace

// ---- The pin.

PushVideoPin::PushVideoPin(com::HRESULT* result, PushVideoSource* filter)
    : CSourceStream("My Video Pin", result, filter, u"My Video Pin") {}

PushVideoPin::~PushVideoPin() {
    // The watchdog waits on both events, so it has to be joined before their handles are closed. A
    // std::thread destroyed while still joinable would also end the process.
    StopWatchdog();
    CloseEvent(alive_);
    CloseEvent(stop_);
}

// Must run before the pin is connected, because GetMediaType, CheckMediaType and FillBuffer all
// answer from what is stored here.
bool PushVideoPin::Prepare(const ZPIOutputDesc& desc, int32_t bitsPerPixel, const ZPIExportRequest& request,
                           StatusCallback status, void* user) {
    std::lock_guard hold(lock_);
    const int32_t format = bitsPerPixel == 32 ? kZpiPixelBgra : kZpiPixelBgr;
    frameTime_ = FrameTime(desc);
    if (frameTime_ <= 0 || !LayOutBottomUp(format, bitsPerPixel, desc.width, desc.height, frame_))
        return false;
    dshow::VideoInfoHeader info;
    info.averageTimePerFrame = frameTime_;
    info.header.size = sizeof info.header;
    info.header.width = desc.width;
    info.header.height = desc.height;
    info.header.planes = 1;
    info.header.bitCount = static_cast<uint16_t>(bitsPerPixel);
    info.header.sizeImage = ImageBytes(bitsPerPixel, desc.width, desc.height);
    // The type's format pointer refers to this member array and not to the local header, so it
    // stays valid as long as the pin does.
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
    // Both are manual-reset and start unsignalled; Watch resets them itself after it has seen
    // them.
    alive_ = win32::CreateEvent(true, false);
    stop_ = win32::CreateEvent(true, false);
    return alive_ != nullptr && stop_ != nullptr;
}

bool PushVideoPin::StartWatchdog(uint32_t timeoutMs) {
    // Clears signals left from frames delivered before this point, so the first timeout counts
    // from here.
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
    // Makes a repeated call harmless, such as the destructor's after TearDown. A watchdog that has
    // already timed out is still joinable and is joined here.
    if (!watchdog_.joinable()) return;
    win32::SetEvent(stop_);
    watchdog_.join();
}

void PushVideoPin::Watch(uint32_t timeoutMs) {
    // When both events are signalled the wait answers the lower index, so a frame request is taken
    // first and the stop on the next round.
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
        // Any other result, normally the timeout, is reported once and ends the thread. With
        // timeoutMs 5000, a frame request at 4900 ms restarts the full 5000 ms.
        Report(kStatusTimedOut);
        return;
    }
}

// Runs the callback on the caller's own thread: the watchdog, or the streaming thread while
// FillBuffer holds lock_. A callback that called StopWatchdog from the watchdog would be joining
// itself.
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

// Accepts just the offered type. The whole format block is compared byte for byte, so a different
// size, bit depth or frame time is refused and no conversion is needed in FillBuffer.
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
    // An allocator may grant less than it was asked for; a buffer smaller than one frame is
    // refused here and not found out while streaming.
    return actual.buffers < 1 || actual.bufferSize < request->bufferSize ? com::kEFail : com::kSOk;
}

// Called by the base class's streaming loop for each sample. kSOk delivers the sample, kSFalse
// ends the stream normally, and a failure ends it with an error abort that reaches
// PushGraph::EventThread.
com::HRESULT PushVideoPin::FillBuffer(dshow::CMediaSample* sample) {
    std::lock_guard hold(lock_);
    if (request_.video == nullptr || request_.hostValue == 0) return com::kEFail;
    // Signalled before the host's callback runs, so the watchdog measures from one request to the
    // next and the callback's own time counts against the timeout.
    win32::SetEvent(alive_);
    // The record gets the old count and delivered_ the new one. With frames_ = 3, calls 1 to 3
    // deliver frames 0, 1 and 2; call 4 makes delivered_ 4 and ends the stream without asking the
    // host.
    frame_.record.frame = delivered_++;
    if (delivered_ > frames_) return com::kSFalse;
    const int32_t answer = request_.video(request_.hostValue, &frame_.record);
    if (answer == kZpiCancelled) {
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
    // The sample must hold the full frame, since the copy below always moves all of frame_.pixels.
    if (bytes == nullptr || static_cast<size_t>(sample->GetSize()) < size) return com::kEFail;
    std::memcpy(bytes, frame_.pixels.data(), size);
    // Times are in DirectShow's 100 ns units. At 25 frames a second frameTime_ is 400000, so frame
    // 2 runs from 800000 to 1200000, and each stop equals the next start.
    int64_t start = int64_t{frame_.record.frame} * frameTime_;
    int64_t stop = start + frameTime_;
    sample->SetTime(&start, &stop);
    sample->SetActualDataLength(static_cast<int32_t>(size));
    // Every frame is uncompressed and stands alone, so each one is a sync point.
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

PushGraph::PushGraph(ZPIExporterModule& module, StatusCallback status, void* user, uint32_t abortText,
                     const char* abortName)
    : module_(module), status_(status), user_(user), abortText_(abortText),
      abortName_(abortName != nullptr ? abortName : ""), hasAbortName_(abortName != nullptr) {}

PushGraph::~PushGraph() {
    // After a complete TearDown both conditions are false. If the graph would not stop, graph_ is
    // still held and the tear-down is tried once more.
    if (graph_ || eventThread_.joinable()) (void)TearDown();
}

// The pin's status callback, with the PushGraph as its user value. It can run on the streaming,
// watchdog or event thread; timedOut_ is atomic because Start polls it from another thread. Every
// code is then passed on to the owner's callback.
void PushGraph::GraphStatus(void* self, int32_t code) {
    auto* graph = static_cast<PushGraph*>(self);
    if (code == kStatusTimedOut) graph->timedOut_.store(true);
    if (graph->status_ != nullptr) graph->status_(graph->user_, code);
}

bool PushGraph::CreateOutput(const char* fileName) {
    using namespace dshow;
    if (com::Failed(com::CoCreateInstance(kClsidCaptureGraphBuilder2, nullptr, com::kClsctxInprocServer,
                                          kIidICaptureGraphBuilder2, builder_.OutVoid())))
        return false;
    // The length -1 makes the conversion include the terminating zero, so 259 characters fit
    // beside it; a longer name makes the call answer 0.
    char16_t wide[260] = {};
    if (win32::MultiByteToWideChar(win32::kCodePageAnsi, fileName, -1, wide, 260) == 0) return false;
    // This call makes the builder create the graph when it has none, so GetFiltergraph is asked
    // only afterwards.
    if (com::Failed(builder_->SetOutputFileName(&kSubtypeAvi, wide, mux_.Out(), sink_.Out()))) return false;
    Ref<IFileSinkFilter2> sink2;
    if (com::Succeeded(sink_->QueryInterface(kIidIFileSinkFilter2, sink2.OutVoid())))
        sink2->SetMode(kFileOverwrite);
    return com::Succeeded(builder_->GetFiltergraph(graph_.Out())) &&
           com::Succeeded(graph_->QueryInterface(kIidIMediaControl, control_.OutVoid()));
}

// CreateOutput must have succeeded first. The source is prepared before the owner connects it,
// since connecting needs the media type.
bool PushGraph::AddSource(const ZPIOutputDesc& desc, int32_t bitsPerPixel, const ZPIExportRequest& request) {
    if (!graph_) return false;
    source_.Attach(new (std::nothrow) PushVideoSource());
    if (!source_ || com::Failed(graph_->AddFilter(source_.Get(), u"My Video Source Filter"))) return false;
    return source_->Pin().Prepare(desc, bitsPerPixel, request, &PushGraph::GraphStatus, this);
}

bool PushGraph::Start(uint32_t watchdogMs) {
    using namespace dshow;
    intptr_t handle = 0;
    if (!graph_ || !source_ || com::Failed(graph_->QueryInterface(kIidIMediaEvent, events_.OutVoid())) ||
        com::Failed(events_->GetEventHandle(&handle)) || handle == 0)
        return false;
    // Borrowed from the graph: it must not be closed here and is of no use once the graph is
    // released.
    graphEvent_ = reinterpret_cast<win32::Handle>(handle);
    events_->RestoreDefaultHandling(kEcComplete);
    // Both events must exist before the event thread starts, because it waits on one and signals
    // the other.
    wake_ = win32::CreateEvent(true, false);
    eventThreadEnded_ = win32::CreateEvent(true, false);
    if (wake_ == nullptr || eventThreadEnded_ == nullptr) return false;
    try {
        eventThread_ = std::thread([this] { EventThread(); });
    } catch (const std::system_error&) {
        return false;
    }
    // Run only sets the graph going; frames are then pulled on the streaming thread. A false
    // answer from here on leaves the event thread waiting until TearDown wakes and joins it.
    if (com::Failed(control_->Run())) return false;
    if (watchdogMs != 0) {
        watchdogStarted_ = source_->Pin().StartWatchdog(watchdogMs);
        if (!watchdogStarted_) return false;
    }
    // The call's thread waits for the event thread, waking it when the watchdog has timed out.
    while (win32::WaitForSingleObject(eventThreadEnded_, kPollMs) != win32::kWaitObject0)
        if (timedOut_.load()) win32::SetEvent(wake_);
    // True means the graph was started and has ended, not that the export succeeded: a timeout,
    // cancel or abort also arrives here and is told through TimedOut and the status callback.
    return true;
}

void PushGraph::EventThread() {
    const win32::Handle waits[2] = {graphEvent_, wake_};
    for (;;) {
        // Anything but the graph's event ends the loop, be it wake_ or a failed wait.
        if (win32::WaitForMultipleObjects(2, waits, false, win32::kInfinite) != win32::kWaitObject0) break;
        int32_t code = 0;
        intptr_t first = 0, second = 0;
        // The timeout 0 takes a queued event without blocking; when there is none the thread goes
        // back to waiting.
        if (events_->GetEvent(&code, &first, &second, 0) != com::kSOk) continue;
        // Only the code is used below, so the parameters, which may own memory, are freed at once
        // on every path.
        events_->FreeEventParams(code, first, second);
        if (code == dshow::kEcComplete) break;
        if (code == dshow::kEcUserAbort || code == dshow::kEcErrorAbort) {
            if (hasAbortName_)
                module_.Error(abortText_, abortName_.c_str());
            else
                module_.Error(abortText_);
            GraphStatus(this, kStatusFailed);
            break;
        }
    }
    // Reached from every way out of the loop; without it Start would poll forever.
    win32::SetEvent(eventThreadEnded_);
}

// Takes a snapshot, so that TearDown can remove filters without disturbing an enumeration still
// under way.
std::vector<dshow::Ref<dshow::IBaseFilter>> PushGraph::Filters() const {
    std::vector<dshow::Ref<dshow::IBaseFilter>> filters;
    dshow::Ref<dshow::IEnumFilters> walk;
    if (!graph_ || com::Failed(graph_->EnumFilters(walk.Out())) || !walk) return filters;
    dshow::IBaseFilter* each = nullptr;
    while (walk->Next(1, &each, nullptr) == com::kSOk) {
        dshow::Ref<dshow::IBaseFilter> held;
        // Next has already added a reference for the caller; Attach takes that one over without
        // adding another.
        held.Attach(each);
        filters.push_back(held);
    }
    return filters;
}

std::vector<std::u16string> PushGraph::FilterNames() const {
    std::vector<std::u16string> names;
    for (const dshow::Ref<dshow::IBaseFilter>& filter : Filters()) {
        dshow::FilterInfo info;
        if (com::Failed(filter->QueryFilterInfo(&info))) continue;
        names.push_back(info.name);
        // QueryFilterInfo hands out a reference to the graph, which would otherwise keep the graph
        // alive.
        if (info.graph != nullptr) info.graph->Release();
    }
    return names;
}

// The threads are ended first, as they use the pin and events_; then the graph is stopped, emptied
// and released. On a graph already torn down it finds nothing to do and answers kZpiOk.
int32_t PushGraph::TearDown() {
    using namespace dshow;
    if (source_ && watchdogStarted_) source_->Pin().StopWatchdog();
    watchdogStarted_ = false;
    if (eventThread_.joinable()) {
        win32::SetEvent(wake_);
        eventThread_.join();
    }
    if (control_) {
        FilterState state = kStateStopped;
        // The interfaces stay held on this path, so that a later call can try again; both helper
        // threads have ended by then.
        if (com::Failed(control_->Stop())) return kZpiFailed;
        // Stopping may finish after Stop has returned, so this waits up to 10 × 1000 ms for the
        // stopped state.
        for (int attempt = 0; attempt < 10; ++attempt)
            if (control_->GetState(1000, &state) == com::kSOk && state == kStateStopped) break;
    }
    for (Ref<IBaseFilter>& filter : Filters()) graph_->RemoveFilter(filter.Get());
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
    return kZpiOk;
}

// The order of the tests matters. A host cancel makes FillBuffer fail, and the resulting error
// abort makes EventThread report kStatusFailed, so cancelled and failed can both be set; cancelled
// wins.
int32_t GraphExportAnswer(ZPIExporterModule& module, int32_t ran, bool cancelled, bool failed,
                          uint32_t cannotCreateText, const char* fileName, uint32_t cancelledText) {
    if (ran != kZpiOk) return module.Fail(kZpiCannotCreate, cannotCreateText, fileName);
    if (cancelled) return module.Fail(kZpiCancelled, cancelledText);
    return failed ? kZpiFailed : kZpiOk;
}

} // namespace zpi
