// The device graph: ownership of the device, binding, the transport check and graph events.
#include "media/player/DvDeviceGraph.h"

#include "media/dshow/shared/FilterInterfaces.h"
#include "outside/dshow/Devices.h"
#include "outside/dshow/Graph.h"
#include "outside/win32/Threads.h"
#include "outside/win32/files/Kernel.h"

#include <atomic>
#include <string>

namespace delvar {

namespace {

// The module's owner record.
std::atomic<DeviceOwnership*> g_owner{nullptr};
std::atomic<int32_t> g_busy{0};

// Event codes and the results that name the error kinds.
constexpr int32_t kEcComplete = 1;
constexpr int32_t kEcUserAbort = 2;
constexpr int32_t kEcErrorAbort = 3;
constexpr int32_t kEcShuttingDown = 12;
constexpr int32_t kEcDeviceLost = 31;

template <typename T> void ReleaseInto(T*& pointer) {
    if (pointer != nullptr) pointer->Release();
    pointer = nullptr;
}

} // namespace

// ---- Ownership.

DeviceOwnership::~DeviceOwnership() {
    DeviceOwnership* self = this;
    g_owner.compare_exchange_strong(self, nullptr);
}

bool DeviceOwnership::OwnsDevice() const {
    return g_owner.load() == this;
}

DeviceOwnership* DeviceOwnership::CurrentOwner() {
    return g_owner.load();
}

int32_t DeviceOwnership::BusyCount() {
    return g_busy.load();
}

HRESULT DeviceOwnership::Acquire(int32_t priority) {
    if (g_busy.load() != 0) return com::kEFail;
    DeviceOwnership* owner = g_owner.load();
    if (owner == this) return com::kSOk;
    if (owner != nullptr && owner->GetPriority() > priority) return com::kEFail;
    ++g_busy;
    const auto fail = [this](HRESULT result) {
        OnAcquireFailed();
        --g_busy;
        return result;
    };
    if (CanAcquire() == 0) return fail(com::kEFail);
    if (owner != nullptr) {
        const HRESULT lost = owner->Deactivate();
        if (com::Failed(lost)) return fail(lost);
    }
    g_owner = this;
    const HRESULT activated = Activate();
    if (com::Failed(activated)) return fail(activated);
    OnAcquired();
    --g_busy;
    return com::kSOk;
}

// ---- The graph.

DvDeviceGraph::DvDeviceGraph(const char* className, CaptureDeviceManager* manager)
    : NamedRefObject(className), manager_(manager) {
    if (manager_ != nullptr) manager_->AddRef();
}

DvDeviceGraph::~DvDeviceGraph() {
    StopEventThread();
    TearDown();
    ReleaseInto(deviceInput_);
    if (avSource_ != nullptr && graph_ != nullptr) graph_->RemoveFilter(avSource_);
    ReleaseInto(avSource_);
    ReleaseSources();
    ReleaseInto(control_);
    ReleaseInto(graph_);
    if (manager_ != nullptr) manager_->Release();
}

bool DvDeviceGraph::MakeFilterGraph() {
    if (graph_ != nullptr) return true;
    void* made = nullptr;
    if (com::Failed(
            com::CoCreateInstance(dshow::kClsidFilterGraph, nullptr, 1, dshow::kIidIGraphBuilder, &made)))
        return false;
    graph_ = static_cast<dshow::IGraphBuilder*>(made);
    stopEvent_ = win32::CreateEvent(true, false);
    if (stopEvent_ != nullptr) eventThread_ = std::thread([this] { EventLoop(); });
    return true;
}

void DvDeviceGraph::EventLoop() {
    constexpr int32_t kEcRepaint = 5;
    constexpr int32_t kEcQualityChange = 11;
    com::CoInitialize(nullptr);
    void* found = nullptr;
    if (com::Succeeded(graph_->QueryInterface(dshow::kIidIMediaEvent, &found)) && found != nullptr) {
        auto* events = static_cast<dshow::IMediaEvent*>(found);
        intptr_t handle = 0;
        if (com::Succeeded(events->CancelDefaultHandling(kEcRepaint)) &&
            com::Succeeded(events->CancelDefaultHandling(kEcQualityChange)) &&
            com::Succeeded(events->GetEventHandle(&handle))) {
            const win32::Handle waits[2] = {static_cast<win32::Handle>(stopEvent_),
                                            reinterpret_cast<win32::Handle>(handle)};
            for (;;) {
                const uint32_t woken = win32::WaitForMultipleObjects(2, waits, false, win32::kInfinite);
                if (woken != win32::kWaitObject0 + 1) break; // the stop event, or a failed wait
                int32_t code = 0;
                intptr_t first = 0;
                intptr_t second = 0;
                if (events->GetEvent(&code, &first, &second, 0) != com::kSOk) continue;
                OnGraphEvent(code, first, second);
                events->FreeEventParams(code, first, second);
            }
        }
        events->Release();
    }
    com::CoUninitialize();
}

void DvDeviceGraph::StopEventThread() {
    if (stopEvent_ == nullptr) return;
    win32::SetEvent(static_cast<win32::Handle>(stopEvent_));
    if (eventThread_.joinable()) eventThread_.join();
    win32::CloseHandle(static_cast<win32::Handle>(stopEvent_));
    stopEvent_ = nullptr;
}

void DvDeviceGraph::ReleaseSources() {
    for (dshow::IBaseFilter** source : {&videoSource_, &audioSource_}) {
        if (*source != nullptr && graph_ != nullptr) graph_->RemoveFilter(*source);
        ReleaseInto(*source);
    }
}

HRESULT DvDeviceGraph::AddSources(CaptureDevice* video, CaptureDevice* audio) {
    if (!MakeFilterGraph()) return com::kEOutOfMemory;
    const struct {
        CaptureDevice* device;
        dshow::IBaseFilter** filter;
        const char16_t* name;
    } sources[] = {{video, &videoSource_, u"VideoSourceFilter"},
                   {audio, &audioSource_, u"AudioSourceFilter"}};
    for (const auto& source : sources) {
        if (source.device == nullptr) continue;
        void* filter = nullptr;
        const HRESULT bound = source.device->BindToFilter(dshow::kIidIBaseFilter, &filter);
        if (com::Failed(bound)) return bound;
        ReleaseInto(*source.filter);
        *source.filter = static_cast<dshow::IBaseFilter*>(filter);
        const HRESULT added = graph_->AddFilter(*source.filter, source.name);
        if (com::Failed(added)) return added;
    }
    return com::kSOk;
}

HRESULT DvDeviceGraph::SetSources(CaptureDevice* video, CaptureDevice* audio) {
    ReleaseSources();
    const HRESULT added = AddSources(video, audio);
    if (com::Failed(added)) return added;
    if (avSource_ != nullptr) return com::kSOk;
    void* made = nullptr;
    const HRESULT created =
        com::CoCreateInstance(media::dshow::kClsidAvSource, nullptr, 1, dshow::kIidIBaseFilter, &made);
    if (com::Failed(created)) return created;
    avSource_ = static_cast<dshow::IBaseFilter*>(made);
    return com::kSOk;
}

HRESULT DvDeviceGraph::GetVideoSource(dshow::IBaseFilter** filter) {
    if (filter == nullptr) return com::kEPointer;
    *filter = videoSource_;
    if (videoSource_ == nullptr) return com::kEOutOfMemory;
    videoSource_->AddRef();
    return com::kSOk;
}

HRESULT DvDeviceGraph::GetObject(const GUID& key, void** object) {
    if (object == nullptr) return com::kEPointer;
    *object = nullptr;
    if (key == kKeyAvSource && avSource_ != nullptr) {
        avSource_->AddRef();
        *object = avSource_;
        return com::kSOk;
    }
    if ((key == dshow::kIidIBasicAudio || key == dshow::kIidIVideoWindow) && graph_ != nullptr)
        return graph_->QueryInterface(key, object);
    return com::kENoInterface;
}

bool DvDeviceGraph::CreatePlay() {
    auto* manager = dynamic_cast<DvDeviceManager*>(manager_);
    CaptureDevice* device = nullptr;
    if (manager != nullptr && manager->Enumerate() > 0) device = manager->TakeVideoDevice(0);
    bool bound = false;
    if (device != nullptr && (requiredStandard_ == 0 || requiredStandard_ == device->Standard())) {
        ReleaseSources();
        bound = com::Succeeded(AddSources(device, nullptr)) && videoSource_ != nullptr;
    }
    if (device != nullptr) device->Release();
    ready_ = bound;
    return bound;
}

bool DvDeviceGraph::IsDeviceReady(int32_t bits) {
    if (videoSource_ == nullptr) return CreatePlay();
    if ((bits & 0x30) != 0) return ready_ && TransportCheck() >= 0;
    return ready_;
}

HRESULT DvDeviceGraph::TransportCheck() {
    void* found = nullptr;
    if (videoSource_ == nullptr ||
        com::Failed(videoSource_->QueryInterface(dshow::kIidIAMExtTransport, &found)) || found == nullptr)
        return 1;
    auto* transport = static_cast<dshow::IAMExtTransport*>(found);
    // TRANSPORT STATE, a status command to the tape subunit; the response takes its place.
    uint8_t buffer[4] = {0x01, 0x20, 0xD0, 0x7F};
    uint8_t* data = buffer;
    int32_t length = 4;
    const HRESULT sent =
        transport->GetTransportBasicParameters(dshow::kExtTransportRawCommand, &length, &data);
    transport->Release();
    if (sent != 0) return 1;
    if (buffer[0] == 0x0A || buffer[0] == 0x08) return 1; // rejected, not implemented
    if (buffer[2] == 0xC3) return kDeckIsPlaying;
    return 0;
}

int32_t DvDeviceGraph::RefreshState() {
    if (state_ == kGraphFailed) return state_;
    dshow::FilterState state = dshow::FilterState(-1);
    if (control_ == nullptr || com::Failed(control_->GetState(0, &state)))
        state_ = kGraphBuilt;
    else if (state == dshow::kStateStopped)
        state_ = kGraphStopped;
    else if (state == dshow::kStatePaused)
        state_ = kGraphPaused;
    else if (state == dshow::kStateRunning)
        state_ = kGraphRunning;
    else
        state_ = kGraphBuilt;
    return state_;
}

HRESULT DvDeviceGraph::Build(int32_t bits) {
    if (!OwnsDevice()) return kNotDeviceOwner;
    // The device half (preview and capture of the device's own output) is not built here.
    if ((bits & kDeviceHalf) != 0) return com::kENotImpl;
    if ((bits & kPlayHalf) == 0) return com::kSOk;
    const bool toDevice = (bits & 0xC0) != 0;
    if (toDevice && !IsDeviceReady(0x30)) return com::kEFail;
    if (mode_ == bits) return com::kSOk;
    if (mode_ != 0) TearDown();
    if (toDevice) {
        const HRESULT deck = TransportCheck();
        if (deck < 0) return deck;
    }
    // The previews of the played video and audio (a DV Splitter rendered on screen and to the audio
    // hardware) are not built here; sending to the device is.
    if ((bits & 0x30) != 0 || (bits & kPlaySend) == 0) return com::kENotImpl;
    return BuildSend(bits);
}

namespace {

// The filter's first pin of the direction (and of the name, without regard to case, when given),
// with a reference; null when it has none.
dshow::IPin* FindPin(dshow::IBaseFilter* filter, dshow::PinDirection wanted, const char16_t* name) {
    dshow::IEnumPins* pins = nullptr;
    if (filter == nullptr || filter->EnumPins(&pins) != com::kSOk || pins == nullptr) return nullptr;
    const auto lower = [](std::u16string text) {
        for (char16_t& c : text)
            if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
        return text;
    };
    dshow::IPin* found = nullptr;
    dshow::IPin* pin = nullptr;
    uint32_t fetched = 0;
    while (found == nullptr && pins->Next(1, &pin, &fetched) == com::kSOk && fetched == 1) {
        dshow::PinInfo info;
        dshow::PinDirection direction = dshow::kPinInput;
        pin->QueryDirection(&direction);
        bool matches = direction == wanted;
        if (matches && name != nullptr && pin->QueryPinInfo(&info) == com::kSOk) {
            matches = lower(info.name) == lower(name);
            if (info.filter != nullptr) info.filter->Release();
        }
        if (matches)
            found = pin;
        else
            pin->Release();
    }
    pins->Release();
    return found;
}

} // namespace

HRESULT DvDeviceGraph::BuildSend(int32_t bits) {
    if (avSource_ == nullptr || videoSource_ == nullptr || graph_ == nullptr) return com::kEFail;
    dshow::IBaseFilter* present = nullptr;
    if (graph_->FindFilterByName(u"PlaySource", &present) == com::kSOk && present != nullptr) {
        present->Release();
    } else {
        const HRESULT added = graph_->AddFilter(avSource_, u"PlaySource");
        if (com::Failed(added)) return added;
    }
    dshow::IPin* output = FindPin(avSource_, dshow::kPinOutput, nullptr);
    if (output == nullptr) return com::kEFail;
    ReleaseInto(deviceInput_);
    deviceInput_ = FindPin(videoSource_, dshow::kPinInput, nullptr);
    if (deviceInput_ == nullptr) {
        output->Release();
        return com::kEFail;
    }
    HRESULT result = com::kSOk;
    if (smartTee_ == nullptr) {
        void* made = nullptr;
        result = com::CoCreateInstance(dshow::kClsidSmartTee, nullptr, 1, dshow::kIidIBaseFilter, &made);
        if (com::Succeeded(result)) {
            smartTee_ = static_cast<dshow::IBaseFilter*>(made);
            result = graph_->AddFilter(smartTee_, u"SmartTeeFilter");
        }
    }
    dshow::IPin* teeInput = com::Succeeded(result) ? FindPin(smartTee_, dshow::kPinInput, u"Input") : nullptr;
    dshow::IPin* capture =
        com::Succeeded(result) ? FindPin(smartTee_, dshow::kPinOutput, u"Capture") : nullptr;
    if (com::Succeeded(result) && (teeInput == nullptr || capture == nullptr)) result = com::kEFail;
    if (com::Succeeded(result)) result = graph_->Connect(output, teeInput);
    // The tee's "Preview" stays open: nothing is shown while the device takes the frames.
    if (com::Succeeded(result)) result = graph_->Connect(capture, deviceInput_);
    for (dshow::IPin* pin : {output, teeInput, capture})
        if (pin != nullptr) pin->Release();
    if (com::Failed(result)) return result;

    // The device's clock paces the graph.
    void* clock = nullptr;
    void* timing = nullptr;
    result = videoSource_->QueryInterface(dshow::kIidIReferenceClock, &clock);
    if (com::Succeeded(result)) result = graph_->QueryInterface(dshow::kIidIMediaFilter, &timing);
    if (com::Succeeded(result))
        result = static_cast<dshow::IMediaFilter*>(timing)->SetSyncSource(
            static_cast<dshow::IReferenceClock*>(clock));
    if (timing != nullptr) static_cast<dshow::IMediaFilter*>(timing)->Release();
    if (clock != nullptr) static_cast<dshow::IReferenceClock*>(clock)->Release();
    if (com::Failed(result)) return result;

    void* control = nullptr;
    result = graph_->QueryInterface(dshow::kIidIMediaControl, &control);
    if (com::Failed(result)) return result;
    ReleaseInto(control_);
    control_ = static_cast<dshow::IMediaControl*>(control);
    mode_ = bits;
    state_ = kGraphBuilt;
    errorKind_ = kErrorNone;
    return com::kSOk;
}

void DvDeviceGraph::TearDown() {
    if (RefreshState() != kGraphStopped && control_ != nullptr) control_->Stop();
    mode_ = 0;
    state_ = kGraphStopped;
    errorKind_ = kErrorNone;
    if (smartTee_ != nullptr && graph_ != nullptr) {
        DisconnectAll(smartTee_);
        graph_->RemoveFilter(smartTee_);
    }
    ReleaseInto(smartTee_);
    ReleaseInto(control_);
    // The filters still in the graph stay, unconnected.
    for (dshow::IBaseFilter* filter : {avSource_, videoSource_, audioSource_})
        if (filter != nullptr) DisconnectAll(filter);
}

void DvDeviceGraph::DisconnectAll(dshow::IBaseFilter* filter) {
    dshow::IEnumPins* pins = nullptr;
    if (graph_ == nullptr || filter->EnumPins(&pins) != com::kSOk || pins == nullptr) return;
    dshow::IPin* pin = nullptr;
    uint32_t fetched = 0;
    while (pins->Next(1, &pin, &fetched) == com::kSOk && fetched == 1) {
        dshow::IPin* peer = nullptr;
        if (pin->ConnectedTo(&peer) == com::kSOk && peer != nullptr) {
            graph_->Disconnect(peer);
            peer->Release();
        }
        graph_->Disconnect(pin);
        pin->Release();
    }
    pins->Release();
}

HRESULT DvDeviceGraph::Dismantle(int32_t) {
    if (!OwnsDevice()) return kNotDeviceOwner;
    TearDown();
    // The device is given back: the next build binds it again.
    ReleaseInto(deviceInput_);
    ReleaseSources();
    return com::kSOk;
}

HRESULT DvDeviceGraph::Run(int32_t bits) {
    if (!OwnsDevice()) return kNotDeviceOwner;
    if (control_ == nullptr) return com::kEFail;
    HRESULT answer = com::kSOk;
    for (const int32_t half : {kDeviceHalf, kPlayHalf}) {
        if ((bits & half) == 0) continue;
        if ((bits & half & mode_) == 0) return com::kEFail;
        answer = control_->Run();
        if (com::Failed(answer)) {
            ready_ = false;
            control_->Stop();
            return answer;
        }
        ready_ = true;
    }
    return answer;
}

HRESULT DvDeviceGraph::Pause(int32_t bits) {
    if (!OwnsDevice()) return kNotDeviceOwner;
    if (control_ == nullptr) return com::kEFail;
    HRESULT answer = com::kSOk;
    for (const int32_t half : {kPlayHalf, kDeviceHalf}) {
        if ((bits & half) == 0) continue;
        if ((bits & half & mode_) == 0) return com::kEFail;
        answer = control_->Pause();
        if (com::Failed(answer)) control_->Stop();
    }
    return answer;
}

HRESULT DvDeviceGraph::Stop(int32_t) {
    if (!OwnsDevice()) return kNotDeviceOwner;
    if (control_ == nullptr) return com::kEFail;
    return control_->Stop();
}

void DvDeviceGraph::OnGraphEvent(int32_t code, intptr_t first, intptr_t second) {
    const auto fail = [this](int32_t kind) {
        Stop(0xFFFF);
        state_ = kGraphFailed;
        errorKind_ = kind;
    };
    switch (code) {
    case kEcComplete:
        Stop(0xFFFF);
        return;
    case kEcUserAbort:
        fail(kErrorUserAbort);
        return;
    case kEcErrorAbort: {
        const auto result = uint32_t(first);
        if (result == 317 || result == 0x80070651u)
            fail(kErrorDeviceRemoved);
        else if (result == 0x80070005u || result == 0x80070070u)
            fail(kErrorAccessOrDiskFull);
        else
            fail(kErrorGraph);
        return;
    }
    case kEcShuttingDown:
        fail(kErrorShuttingDown);
        return;
    case kEcDeviceLost:
        ready_ = second != 0;
        return;
    default:
        return;
    }
}

HRESULT DvDeviceGraph::Deactivate() {
    RefreshState();
    savedState_ = state_;
    savedErrorKind_ = errorKind_;
    savedMode_ = mode_;
    Stop(savedMode_);
    const HRESULT dismantled = Dismantle(savedMode_);
    preempted_ = true;
    return dismantled;
}

HRESULT DvDeviceGraph::Activate() {
    if (preempted_ && savedMode_ != 0) {
        const HRESULT built = Build(savedMode_);
        if (com::Failed(built)) return built;
        if (savedState_ == kGraphRunning)
            Run(savedMode_);
        else if (savedState_ == kGraphPaused)
            Pause(savedMode_);
    }
    preempted_ = false;
    return com::kSOk;
}

} // namespace delvar
