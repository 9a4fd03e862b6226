// The device graph: ownership of the device, binding, the transport check and graph events.
#include "media/player/DvDeviceGraph.h"

#include "media/dshow/shared/FilterInterfaces.h"
#include "media/player/WindowClasses.h"
#include "media/support/HostServices.h"
#include "outside/dshow/AviWriting.h"
#include "outside/dshow/Devices.h"
#include "outside/dshow/Graph.h"
#include "outside/dshow/MediaSubtypes.h"
#include "outside/win32-ui/Monitors.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/Clock.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/Threads.h"
#include "outside/win32/Version.h"
#include "outside/win32/files/Kernel.h"

#include <atomic>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace delvar {

namespace {

// The module's owner record.
std::atomic<DeviceOwnership*> g_owner{nullptr};
// Non-zero while an Acquire is handing the device over; another Acquire that sees it gives up at
// once instead of waiting.
std::atomic<int32_t> g_busy{0};

// Event codes and the results that name the error kinds.
constexpr int32_t kEcComplete = 1;
constexpr int32_t kEcUserAbort = 2;
constexpr int32_t kEcErrorAbort = 3;
constexpr int32_t kEcShuttingDown = 12;
constexpr int32_t kEcDeviceLost = 31;

// Drops a held reference and clears the pointer, so it can be called again or on null without
// effect. It is also used before a member is overwritten, to let go of what the member held.
template <typename T> void ReleaseInto(T*& pointer) {
    if (pointer != nullptr) pointer->Release();
    pointer = nullptr;
}

} // namespace

// ---- Ownership.

DeviceOwnership::~DeviceOwnership() {
    DeviceOwnership* self = this;
    // Clears the record only when this object is the owner. The exchange writes the value it found
    // into its first argument on failure, which is why a local copy of this is passed.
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

// Hands the device from the current owner to this object. An owner gives way to an equal or higher
// priority: against an owner of priority 5, a request with 5 goes on and one with 4 is refused.
// Asking again as the owner succeeds without doing anything.
HRESULT DeviceOwnership::Acquire(int32_t priority) {
    if (g_busy.load() != 0) return com::kEFail;
    DeviceOwnership* owner = g_owner.load();
    if (owner == this) return com::kSOk;
    if (owner != nullptr && owner->GetPriority() > priority) return com::kEFail;
    ++g_busy;
    // Every failure after the busy count was raised has to leave through here, or the count would
    // stay up and block all later requests.
    const auto fail = [this](HRESULT result) {
        OnAcquireFailed();
        --g_busy;
        return result;
    };
    if (CanAcquire() == 0) return fail(com::kEFail);
    if (owner != nullptr) {
        // The old owner is still on record during Deactivate. It has to be, because its Stop and
        // Dismantle refuse to work for an object that does not own the device.
        const HRESULT lost = owner->Deactivate();
        if (com::Failed(lost)) return fail(lost);
    }
    // Recorded before Activate for the same reason: Build, Run and Pause, which Activate may call
    // to restore a graph, first ask OwnsDevice.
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
    // The manager is held by a reference for as long as the listener is registered; the destructor
    // undoes both in the opposite order.
    if (manager_ != nullptr) {
        manager_->AddRef();
        manager_->AddListener(&registration_);
    }
}

DvDeviceGraph::~DvDeviceGraph() {
    // The event thread uses graph_ and calls Stop on this object, so it must have ended before
    // anything below is released.
    StopEventThread();
    TearDown();
    ReleaseInto(deviceInput_);
    if (avSource_ != nullptr && graph_ != nullptr) {
        // TearDown leaves the source filters in the graph, so the AV source is disconnected and
        // removed here, while the graph still exists.
        DisconnectAll(avSource_);
        graph_->RemoveFilter(avSource_);
    }
    ReleaseInto(avSource_);
    ReleaseSources();
    ReleaseInto(control_);
    ReleaseInto(basicAudio_);
    // The builder is detached from the graph before either of them is released.
    if (builder_ != nullptr) builder_->SetFiltergraph(nullptr);
    ReleaseInto(builder_);
    ReleaseInto(graph_);
    if (manager_ != nullptr) {
        manager_->RemoveListener(&registration_);
        manager_->Release();
    }
}

// Makes the graph and its event thread once; later calls return at once. The thread starts after
// graph_ is set, since its first step is to query it. Without a stop event no thread is started,
// because there would be no way to end it, and the graph then runs without event handling.
bool DvDeviceGraph::MakeFilterGraph() {
    if (graph_ != nullptr) return true;
    void* made = nullptr;
    if (com::Failed(
            com::CoCreateInstance(dshow::kClsidFilterGraph, nullptr, 1, dshow::kIidIGraphBuilder, &made)))
        return false;
    graph_ = static_cast<dshow::IGraphBuilder*>(made);
    SetUpVideoWindow(); // an empty graph has no video window yet
    stopEvent_ = win32::CreateEvent(true, false);
    if (stopEvent_ != nullptr) eventThread_ = std::thread([this] { EventLoop(); });
    return true;
}

// Body of the event thread. It has its own COM initialisation, and ends on the stop event, on a
// failed wait, or straight away when the graph does not give its event interface or handle.
void DvDeviceGraph::EventLoop() {
    constexpr int32_t kEcRepaint = 5;
    constexpr int32_t kEcQualityChange = 11;
    com::CoInitialize(nullptr);
    void* found = nullptr;
    if (com::Succeeded(graph_->QueryInterface(dshow::kIidIMediaEvent, &found)) && found != nullptr) {
        auto* events = static_cast<dshow::IMediaEvent*>(found);
        intptr_t handle = 0;
        // With the default handling cancelled, the graph hands repaint and quality-change events
        // to this loop, where OnGraphEvent lets them pass without acting.
        if (com::Succeeded(events->CancelDefaultHandling(kEcRepaint)) &&
            com::Succeeded(events->CancelDefaultHandling(kEcQualityChange)) &&
            com::Succeeded(events->GetEventHandle(&handle))) {
            const win32::Handle waits[2] = {static_cast<win32::Handle>(stopEvent_),
                                            reinterpret_cast<win32::Handle>(handle)};
            for (;;) {
                // When both handles are signalled the lower index is reported, so a stop request
                // wins over events still queued.
                const uint32_t woken = win32::WaitForMultipleObjects(2, waits, false, win32::kInfinite);
                if (woken != win32::kWaitObject0 + 1) break; // the stop event, or a failed wait
                int32_t code = 0;
                intptr_t first = 0;
                intptr_t second = 0;
                // The timeout of 0 keeps the loop from blocking here, where it could not see the
                // stop event. One event is taken per wake-up; the graph keeps its handle signalled
                // while more are queued.
                if (events->GetEvent(&code, &first, &second, 0) != com::kSOk) continue;
                OnGraphEvent(code, first, second);
                // Events can carry allocated parameters, which the receiver has to free once they
                // have been handled.
                events->FreeEventParams(code, first, second);
            }
        }
        events->Release();
    }
    com::CoUninitialize();
}

void DvDeviceGraph::StopEventThread() {
    // stopEvent_ doubles as the sign that a thread may be running, so a second call does nothing.
    // The handle is closed after the join, because the thread waits on it until then.
    if (stopEvent_ == nullptr) return;
    win32::SetEvent(static_cast<win32::Handle>(stopEvent_));
    if (eventThread_.joinable()) eventThread_.join();
    win32::CloseHandle(static_cast<win32::Handle>(stopEvent_));
    stopEvent_ = nullptr;
}

void DvDeviceGraph::ReleaseSources() {
    // A source is taken out of the graph before the last reference held here goes, and both
    // pointers end up null, which is what IsDeviceReady reads as not bound.
    for (dshow::IBaseFilter** source : {&videoSource_, &audioSource_}) {
        if (*source != nullptr && graph_ != nullptr) graph_->RemoveFilter(*source);
        ReleaseInto(*source);
    }
}

// Binds the given devices to filters and adds them to the graph under fixed names; a null device
// is skipped. On failure it returns at once and leaves what was already bound in the members,
// where ReleaseSources will find it.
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
        // The member takes over the reference that BindToFilter returned, so no AddRef is needed
        // and the old one must go first.
        ReleaseInto(*source.filter);
        *source.filter = static_cast<dshow::IBaseFilter*>(filter);
        const HRESULT added = graph_->AddFilter(*source.filter, source.name);
        if (com::Failed(added)) return added;
    }
    return com::kSOk;
}

// Replaces both device sources. The AV source is made on the first success and kept from then on;
// it enters the graph later, when BuildSend adds it.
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

// The caller gets its own reference and must release it. With no source bound, the pointer is set
// to null and the call fails.
HRESULT DvDeviceGraph::GetVideoSource(dshow::IBaseFilter** filter) {
    if (filter == nullptr) return com::kEPointer;
    *filter = videoSource_;
    if (videoSource_ == nullptr) return com::kEOutOfMemory;
    videoSource_->AddRef();
    return com::kSOk;
}

HRESULT DvDeviceGraph::GetAudioSource(dshow::IBaseFilter** filter) {
    if (filter == nullptr) return com::kEPointer;
    *filter = audioSource_;
    if (audioSource_ == nullptr) return com::kEOutOfMemory;
    audioSource_->AddRef();
    return com::kSOk;
}

// Looks the key up among the filters held here and returns the match with a reference. The
// basic-audio and video-window interfaces are asked of the graph instead. A key whose filter does
// not exist at the moment falls through to kENoInterface.
HRESULT DvDeviceGraph::GetObject(const GUID& key, void** object) {
    if (object == nullptr) return com::kEPointer;
    *object = nullptr;
    for (dshow::IBaseFilter* held :
         {key == kKeyAvSource ? avSource_ : nullptr, key == kKeyRecordControl ? recordControl_ : nullptr}) {
        if (held == nullptr) continue;
        held->AddRef();
        *object = held;
        return com::kSOk;
    }
    if ((key == dshow::kIidIBasicAudio || key == dshow::kIidIVideoWindow) && graph_ != nullptr)
        return graph_->QueryInterface(key, object);
    return com::kENoInterface;
}

// Binds the first video device the manager lists. A requiredStandard_ of 0 accepts any device;
// otherwise the standards must be equal, and with a mismatch the sources bound before stay as they
// are.
bool DvDeviceGraph::CreatePlay() {
    auto* manager = dynamic_cast<DvDeviceManager*>(manager_);
    CaptureDevice* device = nullptr;
    if (manager != nullptr && manager->Enumerate() > 0) device = manager->TakeVideoDevice(0);
    bool bound = false;
    if (device != nullptr && (requiredStandard_ == 0 || requiredStandard_ == device->Standard())) {
        ReleaseSources();
        bound = com::Succeeded(AddSources(device, nullptr)) && videoSource_ != nullptr;
    }
    // TakeVideoDevice's reference was needed just for binding; from here on the filter stands for
    // the device.
    if (device != nullptr) device->Release();
    ready_ = bound;
    return bound;
}

// Without a bound source this tries to bind one and returns that result, without asking the deck.
// With one, it returns the remembered state, and bits in 0x30 add a question to the deck. Build
// paths call it first, so it is also what binds the device again after Dismantle.
bool DvDeviceGraph::IsDeviceReady(int32_t bits) {
    if (videoSource_ == nullptr) return CreatePlay();
    if ((bits & 0x30) != 0) return ready_ && TransportCheck() >= 0;
    return ready_;
}

// Answers 1 when the deck cannot be asked or does not know the command, kDeckIsPlaying when it
// plays, and 0 otherwise. Callers test for a negative value, so a device without transport control
// does not block sending.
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
    // Anything but a plain success leaves the buffer in doubt, so it is not read.
    if (sent != 0) return 1;
    if (buffer[0] == 0x0A || buffer[0] == 0x08) return 1; // rejected, not implemented
    // In the response the third byte holds the transport mode in place of the opcode: 0C 20 C3 75
    // passes the test on its first byte and is a playing deck.
    if (buffer[2] == 0xC3) return kDeckIsPlaying;
    return 0;
}

int32_t DvDeviceGraph::RefreshState() {
    // A failure sticks: the graph's own state would just say stopped and hide it. The builds,
    // TearDown and a successful start reset it.
    if (state_ == kGraphFailed) return state_;
    // Preset to a value that is none of the three states, so that a call which succeeds without
    // filling it in ends as kGraphBuilt.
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

// Builds the parts the bits ask for. In the device half 0x1 and 0x2 are video and audio capture,
// 0x4 and 0x8 their previews. A failed device half is dismantled, which also unbinds the device,
// so the next attempt starts from a fresh binding.
HRESULT DvDeviceGraph::Build(int32_t bits) {
    if (!OwnsDevice()) return kNotDeviceOwner;
    if ((bits & kDeviceHalf) != 0) {
        const HRESULT built =
            BuildDevice((bits & 0x1) != 0, (bits & 0x2) != 0, (bits & 0x4) != 0, (bits & 0x8) != 0);
        if (com::Failed(built)) {
            Dismantle(0x0F);
            return built;
        }
    }
    if ((bits & kPlayHalf) == 0) return com::kSOk;
    return BuildPlay(bits);
}

// Builds the play half anew unless exactly these bits are built already. The bits 0xC0 mean that
// the device takes part, so it must be bound and its deck must not refuse.
HRESULT DvDeviceGraph::BuildPlay(int32_t bits) {
    const bool toDevice = (bits & 0xC0) != 0;
    if (toDevice && !IsDeviceReady(0x30)) return com::kEFail;
    if (mode_ == bits) return com::kSOk;
    if (mode_ != 0) TearDown();
    if (toDevice) {
        // IsDeviceReady does not ask the deck when it has just bound the device, so this check is
        // the one that covers a fresh binding.
        const HRESULT deck = TransportCheck();
        if (deck < 0) return deck;
    }
    return BuildSend(bits);
}

namespace {

// The filter's first pin of the direction (and of the name, without regard to case, when given),
// with a reference; null when it has none.
dshow::IPin* FindPin(dshow::IBaseFilter* filter, dshow::PinDirection wanted, const char16_t* name) {
    // Pins that do not match are released on the way; the matching one keeps the reference that
    // Next returned, which passes to the caller.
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
            // QueryPinInfo returns the filter with a reference, which would leak if it were not
            // released here.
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

// Connects the AV source to the device, to a preview or to both. With sending, the chain is
// source, tee, device, and the preview hangs off the tee; without it, the source feeds the
// splitter directly. mode_ is set at the very end, so after a failure Run does not take the
// half-built graph for a finished one.
HRESULT DvDeviceGraph::BuildSend(int32_t bits) {
    const bool send = (bits & kPlaySend) != 0;
    const bool previewVideo = (bits & 0x10) != 0;
    const bool previewAudio = (bits & 0x20) != 0;
    if (avSource_ == nullptr || graph_ == nullptr || (send && videoSource_ == nullptr)) return com::kEFail;
    dshow::IBaseFilter* present = nullptr;
    // TearDown disconnects the source but leaves it in the graph, so on a rebuild it is already
    // there and must not be added again.
    if (graph_->FindFilterByName(u"PlaySource", &present) == com::kSOk && present != nullptr) {
        present->Release();
    } else {
        const HRESULT added = graph_->AddFilter(avSource_, u"PlaySource");
        if (com::Failed(added)) return added;
    }
    dshow::IPin* output = FindPin(avSource_, dshow::kPinOutput, nullptr);
    if (output == nullptr) return com::kEFail;
    HRESULT result = com::kSOk;
    // What the previews show: the source itself, or the tee's "Preview" while the device takes the
    // frames from its "Capture".
    dshow::IPin* previewSource = nullptr;
    if (send) {
        ReleaseInto(deviceInput_);
        // The device filter is used as a receiver here, so its input pin is wanted; BuildDevice
        // uses the same filter's output.
        deviceInput_ = FindPin(videoSource_, dshow::kPinInput, nullptr);
        if (deviceInput_ == nullptr) result = com::kEFail;
        if (com::Succeeded(result))
            result = AddNewFilter(dshow::kClsidSmartTee, u"SmartTeeFilter", &smartTee_);
        dshow::IPin* teeInput =
            com::Succeeded(result) ? FindPin(smartTee_, dshow::kPinInput, u"Input") : nullptr;
        dshow::IPin* capture =
            com::Succeeded(result) ? FindPin(smartTee_, dshow::kPinOutput, u"Capture") : nullptr;
        if (com::Succeeded(result) && (teeInput == nullptr || capture == nullptr)) result = com::kEFail;
        // The tee's input is connected first, because its output pins offer the format that
        // arrived on the input.
        if (com::Succeeded(result)) result = graph_->Connect(output, teeInput);
        if (com::Succeeded(result)) result = graph_->Connect(capture, deviceInput_);
        // Without the video preview the tee's "Preview" stays open and no preview is built.
        if (com::Succeeded(result) && previewVideo)
            previewSource = FindPin(smartTee_, dshow::kPinOutput, u"Preview");
        for (dshow::IPin* pin : {teeInput, capture})
            if (pin != nullptr) pin->Release();
    } else if (previewVideo || previewAudio) {
        previewSource = output;
        // A second reference to the same pin: output is released just below, while previewSource
        // is released on its own after the previews are built.
        output->AddRef();
    }
    output->Release();
    if (com::Succeeded(result) && previewSource != nullptr) {
        dshow::IBaseFilter* splitter = nullptr;
        result = AddNewFilter(dshow::kClsidDvSplitter, u"DvSplitter", &splitter);
        dshow::IPin* splitterIn =
            com::Succeeded(result) ? FindPin(splitter, dshow::kPinInput, nullptr) : nullptr;
        if (com::Succeeded(result))
            result = splitterIn != nullptr ? graph_->Connect(previewSource, splitterIn) : com::kEFail;
        // Each wanted splitter output is rendered on its own. The first failure makes the
        // remaining turns skip, so its result is the one returned.
        for (const auto& [asked, name] :
             {std::pair{previewVideo, u"DVVidOut0"}, std::pair{previewAudio, u"AudOut00"}}) {
            if (com::Failed(result) || !asked) continue;
            dshow::IPin* out = FindPin(splitter, dshow::kPinOutput, name);
            result = out != nullptr ? graph_->Render(out) : com::kEFail;
            // Without the device, the audio renderer's clock paces the preview; a renderer without
            // a clock leaves the graph's own.
            dshow::IPin* rendered = nullptr;
            // The view compares the characters; comparing the two literals as pointers could fail
            // although the names are equal. When sending, the device's clock is set further down,
            // so this step is left out.
            if (com::Succeeded(result) && !send && name == std::u16string_view(u"AudOut00") &&
                out->ConnectedTo(&rendered) == com::kSOk && rendered != nullptr) {
                dshow::PinInfo info;
                void* clock = nullptr;
                void* timing = nullptr;
                if (com::Succeeded(result = rendered->QueryPinInfo(&info)) && info.filter != nullptr) {
                    if (com::Failed(info.filter->QueryInterface(dshow::kIidIReferenceClock, &clock)))
                        clock = nullptr;
                    info.filter->Release();
                }
                // A clock is offered to the graph only if the renderer has one; in that case
                // timing is fetched and the graph takes the clock as its sync source.
                if (com::Succeeded(result) && clock != nullptr)
                    result = graph_->QueryInterface(dshow::kIidIMediaFilter, &timing);
                if (com::Succeeded(result) && timing != nullptr)
                    result = static_cast<dshow::IMediaFilter*>(timing)->SetSyncSource(
                        static_cast<dshow::IReferenceClock*>(clock));
                if (timing != nullptr) static_cast<dshow::IMediaFilter*>(timing)->Release();
                if (clock != nullptr) static_cast<dshow::IReferenceClock*>(clock)->Release();
            }
            if (rendered != nullptr) rendered->Release();
            if (out != nullptr) out->Release();
        }
        if (splitterIn != nullptr) splitterIn->Release();
        // The graph holds its own reference to the splitter; TearDown finds it again by its name.
        ReleaseInto(splitter);
        // Comes after the rendering, because the video renderer it looks for has been added to the
        // graph by Render.
        if (com::Succeeded(result) && previewVideo) result = SetUpVideoWindow();
    }
    if (previewSource != nullptr) previewSource->Release();
    // While sending, the device's clock sets the pace, so frames are delivered at the rate at
    // which it takes them.
    if (com::Succeeded(result) && send) result = UseDeviceClock();
    if (com::Failed(result)) return result;

    void* control = nullptr;
    result = graph_->QueryInterface(dshow::kIidIMediaControl, &control);
    if (com::Failed(result)) return result;
    // The old interface is dropped only once the new one has been fetched.
    ReleaseInto(control_);
    control_ = static_cast<dshow::IMediaControl*>(control);
    // The stand-in graph answers IBasicAudio only through an audio renderer: a graph without one
    // has no basic audio to fetch.
    void* audio = nullptr;
    ReleaseInto(basicAudio_);
    if (com::Succeeded(graph_->QueryInterface(dshow::kIidIBasicAudio, &audio)))
        basicAudio_ = static_cast<dshow::IBasicAudio*>(audio);
    mode_ = bits;
    state_ = kGraphBuilt;
    errorKind_ = kErrorNone;
    return com::kSOk;
}

// The builder works on the same graph as everything else, so the graph has to exist first. Made
// once and kept until the destructor.
bool DvDeviceGraph::CreateCaptureBuilder() {
    if (!MakeFilterGraph()) return false;
    if (builder_ != nullptr) return true;
    void* made = nullptr;
    if (com::Failed(com::CoCreateInstance(dshow::kClsidCaptureGraphBuilder2, nullptr, 1,
                                          dshow::kIidICaptureGraphBuilder2, &made)))
        return false;
    builder_ = static_cast<dshow::ICaptureGraphBuilder2*>(made);
    builder_->SetFiltergraph(graph_);
    return true;
}

// Creates a filter and adds it to the graph. The caller's pointer keeps a reference even when
// AddFilter fails, so TearDown releases the filter in either case.
HRESULT DvDeviceGraph::AddNewFilter(const GUID& clsid, const char16_t* name, dshow::IBaseFilter** filter) {
    ReleaseInto(*filter);
    void* made = nullptr;
    const HRESULT created = com::CoCreateInstance(clsid, nullptr, 1, dshow::kIidIBaseFilter, &made);
    if (com::Failed(created) || made == nullptr) return com::Failed(created) ? created : com::kEFail;
    *filter = static_cast<dshow::IBaseFilter*>(made);
    return graph_->AddFilter(*filter, name);
}

// Makes the bound device the graph's clock. A device filter without a clock makes the call, and
// with it the build, fail. videoSource_ must not be null.
HRESULT DvDeviceGraph::UseDeviceClock() {
    void* clock = nullptr;
    void* timing = nullptr;
    HRESULT result = videoSource_->QueryInterface(dshow::kIidIReferenceClock, &clock);
    if (com::Succeeded(result)) result = graph_->QueryInterface(dshow::kIidIMediaFilter, &timing);
    // The graph takes its own reference to the clock, so both interfaces are released below
    // whatever the result.
    if (com::Succeeded(result))
        result = static_cast<dshow::IMediaFilter*>(timing)->SetSyncSource(
            static_cast<dshow::IReferenceClock*>(clock));
    if (timing != nullptr) static_cast<dshow::IMediaFilter*>(timing)->Release();
    if (clock != nullptr) static_cast<dshow::IReferenceClock*>(clock)->Release();
    return result;
}

// Used for the device graph, where missing basic audio is an error; BuildSend accepts a graph
// without it.
HRESULT DvDeviceGraph::FetchControls() {
    void* control = nullptr;
    HRESULT result = graph_->QueryInterface(dshow::kIidIMediaControl, &control);
    if (com::Failed(result)) return result;
    ReleaseInto(control_);
    control_ = static_cast<dshow::IMediaControl*>(control);
    void* audio = nullptr;
    result = graph_->QueryInterface(dshow::kIidIBasicAudio, &audio);
    if (com::Failed(result)) return result;
    ReleaseInto(basicAudio_);
    basicAudio_ = static_cast<dshow::IBasicAudio*>(audio);
    return com::kSOk;
}

// Called by the control filter with the pointer given to SetCallback. The sample itself is not
// copied: listeners get its address as an integer. TearDown removes the callback before the filter
// goes.
HRESULT DvDeviceGraph::OnDeviceFrame(void* self, const dshow::StreamSample* sample) {
    auto* graph = static_cast<DvDeviceGraph*>(self);
    if (graph->manager_ != nullptr)
        graph->manager_->Listeners().Notify(kListenerDeviceFrame, reinterpret_cast<intptr_t>(sample));
    return com::kSOk;
}

// Finds the first filter with a video window, keeps that interface and stops the window from
// showing by itself when the graph runs. It asks the filters and not the graph, so that the
// interface belongs to the renderer, whose input pin is needed below. Fails when there is no such
// filter, as in an empty graph.
HRESULT DvDeviceGraph::SetUpVideoWindow() {
    dshow::IEnumFilters* filters = nullptr;
    if (graph_ == nullptr || graph_->EnumFilters(&filters) != com::kSOk || filters == nullptr)
        return com::kEFail;
    dshow::IVideoWindow* window = nullptr;
    dshow::IBaseFilter* filter = nullptr;
    uint32_t fetched = 0;
    while (window == nullptr && filters->Next(1, &filter, &fetched) == com::kSOk && fetched == 1) {
        void* found = nullptr;
        if (com::Succeeded(filter->QueryInterface(dshow::kIidIVideoWindow, &found)) && found != nullptr)
            window = static_cast<dshow::IVideoWindow*>(found);
        filter->Release();
    }
    filters->Release();
    if (window == nullptr) return com::kEFail;
    ReleaseInto(videoWindow_);
    videoWindow_ = window;
    const HRESULT hidden = videoWindow_->put_AutoShow(0);
    if (com::Failed(hidden) || ReadDvSetting("DisableOverlay", 0) == 0) return hidden;
    // Without overlay the renderer may use no DirectDraw surface: its input is connected anew.
    void* found = nullptr;
    dshow::IBaseFilter* renderer = nullptr;
    if (com::Succeeded(videoWindow_->QueryInterface(dshow::kIidIBaseFilter, &found)))
        renderer = static_cast<dshow::IBaseFilter*>(found);
    dshow::IPin* first = nullptr;
    dshow::IEnumPins* pins = nullptr;
    // The renderer's first pin is taken to be its input; nothing is changed when it has none.
    if (renderer != nullptr && renderer->EnumPins(&pins) == com::kSOk && pins != nullptr) {
        uint32_t fetched = 0;
        if (pins->Next(1, &first, &fetched) != com::kSOk || fetched != 1) first = nullptr;
        pins->Release();
    }
    if (first != nullptr && com::Succeeded(first->QueryInterface(dshow::kIidIDirectDrawVideo, &found))) {
        auto* surfaces = static_cast<dshow::IDirectDrawVideo*>(found);
        uint32_t switches = 0;
        surfaces->GetSwitches(&switches);
        surfaces->SetSwitches(0);
        surfaces->Release();
        // The new switches matter when buffers are negotiated, so the existing connection has to
        // be made again.
        graph_->Reconnect(first);
    }
    if (first != nullptr) first->Release();
    if (renderer != nullptr) renderer->Release();
    // The result is that of the auto-show call; the overlay step does not affect it.
    return hidden;
}

namespace {

constexpr uint32_t kVideoWindowStyle = 0x46000000; // WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN
constexpr char kColourKeyClass[] = "pmColorKeyWindow";

// The colour-key window paints nothing and keeps its background.
win32::LResult ColourKeyProcedure(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                                  win32::LParam lParam) {
    if (message == win32::kWmPaint) {
        // BeginPaint and EndPaint mark the area as painted. Without the pair Windows would send
        // the paint message over and over.
        win32::PaintStruct paint;
        win32::BeginPaint(window, &paint);
        win32::EndPaint(window, &paint);
        return 0;
    }
    if (message == win32::kWmEraseBkgnd) return 0;
    return win32::DefWindowProcA(window, message, wParam, lParam);
}

bool RegisterColourKeyClass() {
    // Registered on the first call; the outcome is kept, so a failed registration is not tried
    // again.
    static const ModuleWindowClass registration(kColourKeyClass, &ColourKeyProcedure);
    return registration.Registered();
}

} // namespace

// The values are stored even when another object owns the device. Run and Pause apply them again,
// so they take effect once this graph is started.
void DvDeviceGraph::SetVideoWindow(uintptr_t owner, const int32_t (&rect)[4], bool visible) {
    windowOwner_ = owner;
    std::memcpy(windowRect_, rect, sizeof windowRect_);
    windowVisible_ = visible;
    if (OwnsDevice()) ApplyVideoWindow();
}

void DvDeviceGraph::DestroyColourKeyWindow() {
    const auto window = win32::Hwnd(colourKeyWindow_);
    // The window is a child of the renderer's window and goes with it, so the handle may already
    // be dead.
    if (window != 0 && win32::IsWindow(window)) win32::DestroyWindow(window);
    colourKeyWindow_ = 0;
}

// Brings the renderer's window in line with the stored owner, rectangle and visibility. Owner,
// style and position are read first and written only when they differ, so repeated calls from Run
// and Pause do not disturb a window that is already right.
void DvDeviceGraph::ApplyVideoWindow() {
    if (videoWindow_ == nullptr) return;
    // Hiding comes first, so that the changes of owner, style and place are not seen; showing
    // comes last for the same reason.
    if (!windowVisible_) videoWindow_->put_Visible(0);
    dshow::OaHwnd owner = 0;
    if (videoWindow_->get_Owner(&owner) != com::kSOk || owner != dshow::OaHwnd(windowOwner_)) {
        videoWindow_->put_Owner(dshow::OaHwnd(windowOwner_));
        videoWindow_->put_MessageDrain(dshow::OaHwnd(windowOwner_));
    }
    const auto ownerWindow = win32::Hwnd(windowOwner_);
    if ((rendererWindow_ == 0 || !win32::IsWindow(win32::Hwnd(rendererWindow_))) && ownerWindow != 0 &&
        win32::IsWindow(ownerWindow)) {
        // The renderer's window can be found here because put_Owner has just made it a child of
        // the owner. The search is repeated until it succeeds, and again when the window found
        // earlier is gone.
        const win32::Hwnd found = win32::FindWindowExA(ownerWindow, 0, "VideoRenderer", "ActiveMovie Window");
        if (found != 0) {
            rendererWindow_ = uintptr_t(found);
            DestroyColourKeyWindow();
            // A visible window of 1 x 1 pixel in the renderer's top left corner. If it cannot be
            // made, rendererWindow_ is cleared so that the next call tries again.
            const win32::Hwnd key =
                RegisterColourKeyClass()
                    ? win32::CreateWindowExA(0, kColourKeyClass, nullptr, win32::kWsChild | win32::kWsVisible,
                                             0, 0, 1, 1, found, 0, nullptr, nullptr)
                    : 0;
            if (key != 0)
                colourKeyWindow_ = uintptr_t(key);
            else
                rendererWindow_ = 0;
        }
    }
    int32_t style = 0;
    if (videoWindow_->get_WindowStyle(&style) != com::kSOk || uint32_t(style) != kVideoWindowStyle)
        videoWindow_->put_WindowStyle(int32_t(kVideoWindowStyle));
    // The stored rectangle has edges while the interface wants a size: {10, 20, 370, 260} becomes
    // position 10, 20 and size 360 x 240.
    const int32_t width = windowRect_[2] - windowRect_[0];
    const int32_t height = windowRect_[3] - windowRect_[1];
    int32_t place[4] = {0, 0, 0, 0};
    if (videoWindow_->GetWindowPosition(&place[0], &place[1], &place[2], &place[3]) != com::kSOk ||
        place[0] != windowRect_[0] || place[1] != windowRect_[1] || place[2] != width || place[3] != height)
        videoWindow_->SetWindowPosition(windowRect_[0], windowRect_[1], width, height);
    // Automation booleans use -1 for true.
    videoWindow_->put_Visible(windowVisible_ ? -1 : 0);
}

// Builds the chain from the device to the previews and leaves a capture pin behind each tee for
// BuildCapture. On failure it returns with the graph half made; Build then dismantles it.
HRESULT DvDeviceGraph::BuildDevice(bool video, bool audio, bool previewVideo, bool previewAudio) {
    if (!IsDeviceReady(0x3)) {
        mode_ = 0;
        return com::kEFail;
    }
    const int32_t preview = (previewVideo ? 0x4 : 0) | (previewAudio ? 0x8 : 0);
    // The graph is kept when it has exactly the previews asked for and nothing more. With video
    // preview asked for, preview is 0x4: a mode_ of 0x4 is reused, while 0x5, which also captures,
    // is torn down. Without previews it is rebuilt each time.
    if (preview == 0 || preview != mode_) {
        TearDown();
        if (!CreateCaptureBuilder()) return com::kEOutOfMemory;

        // The device's DV output: interleaved 'dvsd' as its first type.
        dshow::IPin* dvOut = nullptr;
        dshow::IEnumPins* pins = nullptr;
        if (videoSource_->EnumPins(&pins) == com::kSOk && pins != nullptr) {
            dshow::IPin* pin = nullptr;
            uint32_t fetched = 0;
            while (dvOut == nullptr && pins->Next(1, &pin, &fetched) == com::kSOk && fetched == 1) {
                dshow::PinDirection direction = dshow::kPinInput;
                pin->QueryDirection(&direction);
                dshow::IEnumMediaTypes* types = nullptr;
                dshow::MediaType* type = nullptr;
                if (direction == dshow::kPinOutput && pin->EnumMediaTypes(&types) == com::kSOk &&
                    types != nullptr) {
                    if (types->Next(1, &type, nullptr) == com::kSOk && type != nullptr) {
                        if (type->majorType == dshow::kMediaTypeInterleaved &&
                            type->subtype == dshow::kSubtypeDvsd)
                            dvOut = pin;
                        dshow::DeleteMediaType(type);
                    }
                    types->Release();
                }
                // The chosen pin keeps the reference from Next and is released further down; the
                // others are let go here.
                if (dvOut != pin) pin->Release();
            }
            pins->Release();
        }
        if (dvOut == nullptr) return com::kEFail;
        // Render adds the splitter and the renderers itself. The code below then cuts this chain
        // open to put its own filters in.
        HRESULT result = graph_->Render(dvOut);

        // The device-control filter between the device and what Render put behind it.
        dshow::IPin* fed = nullptr;
        // fed is the input pin that Render connected the device to; the control filter's output
        // will feed it in the device's place.
        if (com::Succeeded(result) && (dvOut->ConnectedTo(&fed) != com::kSOk || fed == nullptr))
            result = com::kEFail;
        if (com::Succeeded(result))
            result = AddNewFilter(media::dshow::kClsidJovrin, u"JovrinFilter", &jovrin_);
        dshow::IPin* controlIn =
            com::Succeeded(result) ? FindPin(jovrin_, dshow::kPinInput, u"Input") : nullptr;
        dshow::IPin* controlOut =
            com::Succeeded(result) ? FindPin(jovrin_, dshow::kPinOutput, u"Output") : nullptr;
        if (com::Succeeded(result) && (controlIn == nullptr || controlOut == nullptr)) result = com::kEFail;
        if (com::Succeeded(result)) {
            // Disconnect works on one pin at a time, so both ends have to be freed before either
            // can be connected again.
            graph_->Disconnect(fed);
            graph_->Disconnect(dvOut);
            result = graph_->Connect(dvOut, controlIn);
        }
        // The second link follows the first, so the filter knows its input format before its
        // output is connected.
        if (com::Succeeded(result)) result = graph_->Connect(controlOut, fed);
        for (dshow::IPin* pin : {dvOut, fed, controlIn, controlOut})
            if (pin != nullptr) pin->Release();
        if (com::Succeeded(result)) {
            void* control = nullptr;
            result = jovrin_->QueryInterface(media::dshow::kIidIJovrinControl, &control);
            if (com::Succeeded(result)) {
                // The control interface is kept apart from the filter, with a reference of its own
                // that TearDown releases separately.
                jovrinControl_ = static_cast<media::dshow::IJovrinControl*>(control);
                jovrinControl_->SetCallback(&DvDeviceGraph::OnDeviceFrame, this);
            }
        }
        if (com::Succeeded(result)) result = SetUpVideoWindow();
        if (com::Failed(result)) return result;

        // A tee behind each of the splitter's outputs: the previews go on from one pin, the capture
        // takes another.
        dshow::IBaseFilter* splitter = nullptr;
        // This is the name Render gave its splitter; the one that BuildSend adds is called
        // "DvSplitter".
        if (graph_->FindFilterByName(u"DV Splitter", &splitter) != com::kSOk || splitter == nullptr)
            return com::kEFail;
        // One row per stream: the splitter output to cut, the tee to insert, and which tee pins
        // feed the preview and the capture. The members are reached through pointers, so one loop
        // serves both streams.
        const struct {
            const char16_t* output;
            const GUID& tee;
            const char16_t* teeName;
            dshow::IBaseFilter** filter;
            bool shown;
            const char16_t* shownPin;
            const char16_t* capturedPin;
            dshow::IPin** capture;
        } halves[] = {
            {u"DVVidOut0", dshow::kClsidSmartTee, u"SmartTeeFilter", &smartTee_, previewVideo, u"Preview",
             u"Capture", &videoCapture_},
            {u"AudOut00", dshow::kClsidInfiniteTee, u"AudioTeeFilter", &audioTee_, previewAudio, u"Output1",
             u"Output2", &audioCapture_},
        };
        for (const auto& half : halves) {
            dshow::IPin* out = FindPin(splitter, dshow::kPinOutput, half.output);
            dshow::IPin* renderer = nullptr;
            if (out == nullptr) result = com::kEFail;
            // renderer is what Render attached to this output. It is unhooked in any case and
            // connected again behind the tee only if the preview is wanted; otherwise it stays in
            // the graph unconnected.
            if (com::Succeeded(result) && out->ConnectedTo(&renderer) == com::kSOk && renderer != nullptr) {
                graph_->Disconnect(renderer);
                graph_->Disconnect(out);
            }
            if (com::Succeeded(result)) result = AddNewFilter(half.tee, half.teeName, half.filter);
            dshow::IPin* teeIn =
                com::Succeeded(result) ? FindPin(*half.filter, dshow::kPinInput, u"Input") : nullptr;
            if (com::Succeeded(result)) result = teeIn != nullptr ? graph_->Connect(out, teeIn) : com::kEFail;
            const bool shown = half.shown && renderer != nullptr;
            if (com::Succeeded(result) && shown) {
                // The preview pin is connected before the capture pin is looked up: the audio tee
                // offers its second output only after the first has been connected.
                dshow::IPin* shownPin = FindPin(*half.filter, dshow::kPinOutput, half.shownPin);
                result = shownPin != nullptr ? graph_->Connect(shownPin, renderer) : com::kEFail;
                if (shownPin != nullptr) shownPin->Release();
            }
            // Without the preview the audio capture takes the tee's first output.
            const char16_t* captured = half.filter == &audioTee_ && !shown ? u"Output1" : half.capturedPin;
            if (com::Succeeded(result)) {
                // The pin is held in a member beyond this method, since BuildCapture connects it
                // to the file side.
                ReleaseInto(*half.capture);
                *half.capture = FindPin(*half.filter, dshow::kPinOutput, captured);
                if (*half.capture == nullptr) result = com::kEFail;
            }
            for (dshow::IPin* pin : {out, renderer, teeIn})
                if (pin != nullptr) pin->Release();
            if (com::Failed(result)) break;
        }
        splitter->Release();
        if (com::Succeeded(result)) result = FetchControls();
        if (com::Succeeded(result)) result = UseDeviceClock();
        if (com::Failed(result)) return result;
        // Records the previews alone; BuildCapture adds its own bits once the file side stands.
        mode_ = preview;
        state_ = kGraphBuilt;
        errorKind_ = kErrorNone;
    }
    return BuildCapture(video, audio);
}

// Adds the multiplexer and file writer behind the capture pins. With neither stream wanted there
// is nothing to do; with one wanted, a file name must have been set before.
HRESULT DvDeviceGraph::BuildCapture(bool video, bool audio) {
    if (!video && !audio) return com::kSOk;
    if (fileName_.empty()) return com::kEFail;
    HRESULT result = AddNewFilter(dshow::kClsidAviMux, u"AviMuxFilter", &aviMux_);
    bool videoConnected = false;
    if (com::Succeeded(result) && video) {
        // In this mode the record-control filter is put between the tee and the multiplexer.
        // videoCapture_ then moves to its output pin, so the connection below is the same with and
        // without it.
        if (recordMode_ == 1) {
            result = AddNewFilter(kClsidRecordControl, u"DvRecordControl", &recordControl_);
            dshow::IPin* in =
                com::Succeeded(result) ? FindPin(recordControl_, dshow::kPinInput, u"VideoInput") : nullptr;
            dshow::IPin* out =
                com::Succeeded(result) ? FindPin(recordControl_, dshow::kPinOutput, u"VideoOutput") : nullptr;
            if (com::Succeeded(result))
                result = in != nullptr && out != nullptr ? graph_->Connect(videoCapture_, in) : com::kEFail;
            if (com::Succeeded(result)) {
                ReleaseInto(videoCapture_);
                videoCapture_ = out;
                // videoCapture_ now owns this reference; clearing out keeps the loop below from
                // releasing it.
                out = nullptr;
            }
            for (dshow::IPin* pin : {in, out})
                if (pin != nullptr) pin->Release();
        }
        dshow::IPin* muxIn =
            com::Succeeded(result) ? FindPin(aviMux_, dshow::kPinInput, u"Input 01") : nullptr;
        if (com::Succeeded(result))
            result = muxIn != nullptr && videoCapture_ != nullptr ? graph_->Connect(videoCapture_, muxIn)
                                                                  : com::kEFail;
        if (muxIn != nullptr) muxIn->Release();
        videoConnected = com::Succeeded(result);
    }
    if (com::Succeeded(result) && audio) {
        // The multiplexer adds a new input each time one is connected. Audio on its own takes
        // "Input 01"; after the video it finds "Input 02".
        dshow::IPin* muxIn = FindPin(aviMux_, dshow::kPinInput, videoConnected ? u"Input 02" : u"Input 01");
        result = muxIn != nullptr && audioCapture_ != nullptr ? graph_->Connect(audioCapture_, muxIn)
                                                              : com::kEFail;
        if (muxIn != nullptr) muxIn->Release();
    }
    if (com::Failed(result)) return result;

    void* found = nullptr;
    if (com::Succeeded(result = aviMux_->QueryInterface(dshow::kIidIConfigAviMux, &found))) {
        auto* config = static_cast<dshow::IConfigAviMux*>(found);
        // Has the old-style AVI index written too, for readers that know no other.
        config->SetOutputCompatibilityIndex(1);
        // Streams count from 0 in the order of connection, so with both present stream 1 is the
        // audio, and the video is fitted to it.
        if (video && audio) config->SetMasterStream(1);
        config->Release();
    } else {
        return result;
    }
    // Full interleaving, 100 ms apart, except on the 95/98 family (4.0 to 4.89).
    win32::OsVersionInfo version;
    // Windows Me reports 4.90 and so falls outside this range; it gets the interleaving like the
    // NT family.
    const bool windows9x = win32::GetVersionEx(&version) &&
                           version.platformId == win32::kVerPlatformWin32Windows &&
                           version.majorVersion == 4 && version.minorVersion <= 89;
    if (!windows9x && com::Succeeded(aviMux_->QueryInterface(dshow::kIidIConfigInterleaving, &found)) &&
        found != nullptr) {
        auto* interleaving = static_cast<dshow::IConfigInterleaving*>(found);
        // Counted in units of 100 nanoseconds: 1000000 of them are 100 milliseconds.
        const int64_t leaving = 1000000;
        const int64_t preroll = 0;
        interleaving->put_Mode(dshow::kInterleaveFull);
        interleaving->put_Interleaving(&leaving, &preroll);
        interleaving->Release();
    }

    result = AddNewFilter(dshow::kClsidFileWriter, u"FileWriterFilter", &fileWriter_);
    if (com::Failed(result)) return result;
    char16_t wide[260] = {};
    // The length -1 converts up to and including the closing zero. SetFileName keeps at most 259
    // bytes, so name and zero fit into 260 characters.
    win32::MultiByteToWideChar(0, fileName_.c_str(), -1, wide, 260);
    wide[259] = 0;
    if (com::Succeeded(result = fileWriter_->QueryInterface(dshow::kIidIFileSinkFilter, &found))) {
        result = static_cast<dshow::IFileSinkFilter*>(found)->SetFileName(wide, nullptr);
        static_cast<dshow::IFileSinkFilter*>(found)->Release();
    }
    dshow::IPin* muxOut = com::Succeeded(result) ? FindPin(aviMux_, dshow::kPinOutput, nullptr) : nullptr;
    dshow::IPin* writerIn =
        com::Succeeded(result) ? FindPin(fileWriter_, dshow::kPinInput, nullptr) : nullptr;
    if (com::Succeeded(result))
        result = muxOut != nullptr && writerIn != nullptr ? graph_->Connect(muxOut, writerIn) : com::kEFail;
    for (dshow::IPin* pin : {muxOut, writerIn})
        if (pin != nullptr) pin->Release();
    if (com::Succeeded(result)) result = UseDeviceClock();
    if (com::Failed(result)) return result;
    state_ = kGraphBuilt;
    errorKind_ = kErrorNone;
    // Run and Pause accept a half only if mode_ has a bit of it. A video preview with both
    // captures ends as 0x4 | 0x1 | 0x2 = 0x7.
    mode_ |= (video ? 0x1 : 0) | (audio ? 0x2 : 0);
    return com::kSOk;
}

// Reads the format from the device's capture pin through the builder. On success the media type
// belongs to the caller, who must free it. Needs a bound source, but no finished build.
HRESULT DvDeviceGraph::GetCaptureFormat(dshow::MediaType** type) {
    if (type == nullptr) return com::kEPointer;
    *type = nullptr;
    if (videoSource_ == nullptr) return com::kEFail;
    if (!CreateCaptureBuilder()) return com::kEOutOfMemory;
    void* found = nullptr;
    HRESULT result = builder_->FindInterface(&dshow::kPinCategoryCapture, nullptr, videoSource_,
                                             dshow::kIidIAMStreamConfig, &found);
    if (com::Failed(result)) return result;
    auto* config = static_cast<dshow::IAMStreamConfig*>(found);
    result = config->GetFormat(type);
    config->Release();
    return result;
}

void DvDeviceGraph::SetFileName(const char* name) {
    fileName_.clear();
    // Cut to 259 bytes, which leaves room for the closing zero in BuildCapture's buffer. A null
    // name leaves the string empty, and capture is then refused.
    if (name != nullptr) fileName_.assign(name, strnlen(name, 259));
}

// Starts the built graph, trying a second time after one second. With a control filter it first
// resets the counts, notes where they stand and sets the filter's mode: 2 when flag is set, 4
// otherwise. A negative startFrame sets no timecode start.
HRESULT DvDeviceGraph::StartDeviceControl(int32_t flag, int32_t startFrame, int32_t dropFrame,
                                          int32_t count) {
    startCounts_[0] = startCounts_[1] = 0;
    if (jovrinControl_ != nullptr) {
        jovrinControl_->Reset();
        // These values are the zero point that GetFramesSinceStart subtracts.
        jovrinControl_->GetFrameCounts(&startCounts_[0], &startCounts_[1]);
        startTime_ = win32::timeGetTime();
        if (startFrame >= 0) jovrinControl_->SetTimecodeStart(startFrame, dropFrame, count);
        if (flag != 0) {
            jovrinControl_->SetMode(2, 0, 0, 0, int16_t(dropFrame));
        } else {
            const HRESULT set = jovrinControl_->SetMode(4, 0, 0, 0, int16_t(dropFrame));
            if (com::Failed(set)) return set;
        }
    } else {
        startTime_ = win32::timeGetTime();
    }
    // An abort the event thread takes while the graph starts (a file that cannot be written) says
    // more than the start: its failed state is not overwritten.
    uint32_t aborts = AbortsSoFar();
    HRESULT ran = Run(mode_);
    if (com::Failed(ran)) {
        win32::Sleep(1000);
        // Counted again, because the first attempt may itself have recorded an abort through Fail;
        // that one must not stand in the way of a second attempt that succeeds.
        aborts = AbortsSoFar();
        ran = Run(mode_);
        if (com::Failed(ran)) {
            Stop(0x0F);
            return ran;
        }
    }
    // The comparison and the write share the lock that Fail takes, so an abort cannot slip in
    // between and be overwritten. If there was one, the call still answers success and the failure
    // shows in the state.
    std::lock_guard hold(stateMutex_);
    if (abortEvents_ == aborts) {
        state_ = kGraphBuilt;
        errorKind_ = kErrorNone;
    }
    return com::kSOk;
}

// Differences from the counts noted at the start: with 120 and 2 then, and 420 and 5 now, the
// answer is 300 passed and 3 dropped. counts must have room for two values.
HRESULT DvDeviceGraph::GetFramesSinceStart(int32_t* counts) {
    if (counts == nullptr) return com::kEPointer;
    if (jovrinControl_ == nullptr) return com::kENoInterface;
    int32_t passed = 0;
    int32_t dropped = 0;
    const HRESULT result = jovrinControl_->GetFrameCounts(&passed, &dropped);
    counts[0] = passed - startCounts_[0];
    counts[1] = dropped - startCounts_[1];
    return result;
}

HRESULT DvDeviceGraph::GetFrameInfo(int32_t* edge, int32_t* still, int32_t* frameA, int32_t* frameB) {
    if (jovrinControl_ == nullptr) return com::kENoInterface;
    return jovrinControl_->GetFrameInfo(edge, still, frameA, frameB);
}

HRESULT DvDeviceGraph::SetControlMode(int32_t mode, int32_t window, int32_t inFrame, int32_t outFrame,
                                      int32_t dropFrame) {
    if (jovrinControl_ == nullptr) return com::kENoInterface;
    const HRESULT result = jovrinControl_->SetMode(mode, window, inFrame, outFrame, int16_t(dropFrame));
    // Other success codes are folded into kSOk, so callers may compare for equality.
    return com::Failed(result) ? result : com::kSOk;
}

HRESULT DvDeviceGraph::GetStreamTime(int64_t* time) {
    if (time == nullptr) return com::kEPointer;
    *time = 0;
    if (jovrinControl_ == nullptr) return com::kEFail;
    return jovrinControl_->GetStreamTime(time);
}

// Takes down everything the builds added but leaves the device sources and the AV source in the
// graph, unconnected. Safe areas of state such as the mode are reset even when nothing was built.
void DvDeviceGraph::TearDown() {
    if (RefreshState() != kGraphStopped) Stop(0xFFFF);
    mode_ = 0;
    state_ = kGraphStopped;
    errorKind_ = kErrorNone;
    DestroyColourKeyWindow();
    rendererWindow_ = 0;
    // The pins belong to filters that are about to be removed, so they are let go first.
    ReleaseInto(videoCapture_);
    ReleaseInto(audioCapture_);
    if (jovrin_ != nullptr) {
        // The control filter's input allocator lives with its connection and is not counted: a
        // capture driver holds no reference of its own on it that tear-down would have to let go.
        if (jovrinControl_ != nullptr) jovrinControl_->SetCallback(nullptr, nullptr);
        // The filter leaves the graph after its callback has been cleared, so no frame reaches
        // OnDeviceFrame while it is being taken out.
        RemoveFilter(jovrin_);
        if (jovrinControl_ != nullptr) jovrinControl_->Release();
        jovrinControl_ = nullptr;
    }
    for (dshow::IBaseFilter** added : {&recordControl_, &smartTee_, &audioTee_, &aviMux_, &fileWriter_})
        RemoveFilter(*added);
    // The play graph's splitter and the one Render put behind the device, found by their names.
    for (const char16_t* name : {u"DvSplitter", u"DV Splitter"}) {
        dshow::IBaseFilter* splitter = nullptr;
        if (graph_ != nullptr && graph_->FindFilterByName(name, &splitter) == com::kSOk)
            RemoveFilter(splitter);
        ReleaseInto(splitter);
    }
    TearDownGraph();
}

void DvDeviceGraph::TearDownGraph() {
    // Also set by TearDown, so the graph counts as empty before its interfaces go.
    mode_ = 0;
    state_ = kGraphStopped;
    errorKind_ = kErrorNone;
    // The video window goes back to the host's main window, hidden.
    if (videoWindow_ != nullptr) {
        videoWindow_->put_Visible(0);
        // The renderer's window must not stay a child of the player's window once the renderer is
        // let go; it is hidden before it changes owner, so the move is not seen.
        videoWindow_->put_Owner(dshow::OaHwnd(uintptr_t(media::hostlib::GetMainWnd())));
        ReleaseInto(videoWindow_);
    }
    ReleaseInto(control_);
    ReleaseInto(basicAudio_);
    // The filters still in the graph stay, unconnected.
    std::vector<dshow::IBaseFilter*> left;
    dshow::IEnumFilters* filters = nullptr;
    if (graph_ != nullptr && graph_->EnumFilters(&filters) == com::kSOk && filters != nullptr) {
        dshow::IBaseFilter* filter = nullptr;
        uint32_t fetched = 0;
        while (filters->Next(1, &filter, &fetched) == com::kSOk && fetched == 1) left.push_back(filter);
        filters->Release();
    }
    // The filters were gathered first, so the enumeration is over before any connection changes.
    // The references that Next returned are dropped here.
    for (dshow::IBaseFilter* filter : left) {
        DisconnectAll(filter);
        filter->Release();
    }
}

// Disconnects the filter, takes it out of the graph and clears the caller's pointer. Null is
// accepted, so TearDown can pass members that were not built.
void DvDeviceGraph::RemoveFilter(dshow::IBaseFilter*& filter) {
    if (filter == nullptr) return;
    if (graph_ != nullptr) {
        DisconnectAll(filter);
        graph_->RemoveFilter(filter);
    }
    ReleaseInto(filter);
}

// Frees both ends of each connection, since Disconnect on one pin leaves its peer still believing
// that it is connected.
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

// The argument is ignored: the whole graph comes down whichever half is named.
HRESULT DvDeviceGraph::Dismantle(int32_t) {
    if (!OwnsDevice()) return kNotDeviceOwner;
    TearDown();
    // The device is given back: the next build binds it again.
    ReleaseInto(deviceInput_);
    ReleaseSources();
    return com::kSOk;
}

// Starts the halves named in the bits, device first. A half that is asked for but has no bit in
// mode_ is an error; bits in neither half do nothing. Both halves share the one control interface.
HRESULT DvDeviceGraph::Run(int32_t bits) {
    if (!OwnsDevice()) return kNotDeviceOwner;
    if (control_ == nullptr) return com::kEFail;
    HRESULT answer = com::kSOk;
    for (const int32_t half : {kDeviceHalf, kPlayHalf}) {
        if ((bits & half) == 0) continue;
        if ((bits & half & mode_) == 0) return com::kEFail;
        ApplyVideoWindow();
        // A device event that comes while the graph starts (on the event thread) says more than
        // the start: it is not overwritten.
        const uint32_t events = deviceEvents_.load();
        answer = control_->Run();
        if (com::Failed(answer)) {
            ready_ = false;
            // A graph that failed to run may have some filters started already; Stop brings them
            // all back.
            control_->Stop();
            // A start refused for want of access or room (a capture file that cannot be made), or by a
            // device that is gone, fails the graph with that error's kind, as its abort would.
            if (const int32_t kind = ErrorKindOf(uint32_t(answer)); kind != kErrorGraph) Fail(kind);
            return answer;
        }
        // If the device event count has moved, OnGraphEvent has just written ready_ itself, and
        // its word stands.
        if (deviceEvents_.load() == events) ready_ = true;
    }
    return answer;
}

// Works like Run, with the play half first. A failed pause stops the graph; the answer is that of
// the last half handled.
HRESULT DvDeviceGraph::Pause(int32_t bits) {
    if (!OwnsDevice()) return kNotDeviceOwner;
    if (control_ == nullptr) return com::kEFail;
    HRESULT answer = com::kSOk;
    for (const int32_t half : {kPlayHalf, kDeviceHalf}) {
        if ((bits & half) == 0) continue;
        if ((bits & half & mode_) == 0) return com::kEFail;
        ApplyVideoWindow();
        answer = control_->Pause();
        if (com::Failed(answer)) control_->Stop();
    }
    return answer;
}

// The argument is ignored, because there is one graph to stop. Calling it before a build fails
// without effect, which TearDown relies on.
HRESULT DvDeviceGraph::Stop(int32_t) {
    if (!OwnsDevice()) return kNotDeviceOwner;
    if (control_ == nullptr) return com::kEFail;
    return control_->Stop();
}

HRESULT DvDeviceGraph::StopAll() {
    return Stop(0xFFFF);
}

// The codes of the form 0x8007xxxx wrap a Win32 error in the low half: 0x0651 is 1617, device
// removed, 0x0005 is access denied, and 0x0070 is 112, disk full. Anything else counts as a
// general graph error.
int32_t DvDeviceGraph::ErrorKindOf(uint32_t result) {
    if (result == 317 || result == 0x80070651u) return kErrorDeviceRemoved;
    if (result == 0x80070005u || result == 0x80070070u) return kErrorAccessOrDiskFull;
    return kErrorGraph;
}

// State, kind and count change together under the lock. The count is what lets StartDeviceControl
// notice an abort that came while it was starting.
void DvDeviceGraph::Fail(int32_t kind) {
    std::lock_guard hold(stateMutex_);
    state_ = kGraphFailed;
    errorKind_ = kind;
    ++abortEvents_;
}

uint32_t DvDeviceGraph::AbortsSoFar() {
    std::lock_guard hold(stateMutex_);
    return abortEvents_;
}

// Runs on the event thread. Aborts stop the graph first and then record the failure, whose state
// RefreshState leaves standing. Completion just stops the graph, and the next RefreshState reads
// that from the graph itself.
void DvDeviceGraph::OnGraphEvent(int32_t code, intptr_t first, intptr_t second) {
    const auto fail = [this](int32_t kind) {
        Stop(0xFFFF);
        Fail(kind);
    };
    switch (code) {
    case kEcComplete:
        Stop(0xFFFF);
        return;
    case kEcUserAbort:
        fail(kErrorUserAbort);
        return;
    case kEcErrorAbort:
        // For this event the first parameter carries the result code that caused the abort.
        fail(ErrorKindOf(uint32_t(first)));
        return;
    case kEcShuttingDown:
        fail(kErrorShuttingDown);
        return;
    case kEcDeviceLost:
        // The second parameter is 0 when the device has gone and non-zero when it is back. The
        // count is raised after ready_ is written, so a Run that sees the new count also finds the
        // new value.
        ready_ = second != 0;
        ++deviceEvents_;
        return;
    default:
        return;
    }
}

// Called by Acquire on the owner that has to give way. Remembers what was built and whether it
// ran, so that Activate can bring it back later.
HRESULT DvDeviceGraph::Deactivate() {
    // state_ is not kept up to date while the graph runs, so it is read afresh; this and the saves
    // must precede Stop and Dismantle, which reset the mode and state.
    RefreshState();
    savedState_ = state_;
    savedErrorKind_ = errorKind_;
    savedMode_ = mode_;
    Stop(savedMode_);
    const HRESULT dismantled = Dismantle(savedMode_);
    preempted_ = true;
    return dismantled;
}

// Restores the graph saved by Deactivate. An object that was not preempted, or had nothing built,
// gets the device without any build.
HRESULT DvDeviceGraph::Activate() {
    if (preempted_ && savedMode_ != 0) {
        const HRESULT built = Build(savedMode_);
        // preempted_ stays set on this path, so a later Acquire tries the same restoration again.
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
