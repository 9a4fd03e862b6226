// The graph manager of the stand-in: named filters, connections, rendering of output pins onto the
// default renderers, and the media-type copies and identifiers of the graph interfaces.
#include "outside/dshow/Graph.h"

#include "outside/dshow/Decoding.h"
#include "outside/dshow/Devices.h"
#include "outside/dshow/Enumerators.h"
#include "outside/dshow/FilterBase.h"
#include "outside/dshow/MediaSubtypes.h"
#include "outside/dshow/SystemFilters.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/files/Kernel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace dshow {

MediaType* CreateMediaType(const MediaType& type) {
    auto* made = new MediaType{};
    CopyMediaType(*made, type);
    return made;
}

void CopyMediaType(MediaType& target, const MediaType& source) {
    target = source;
    target.format = nullptr;
    target.formatSize = 0;
    if (source.format && source.formatSize > 0) {
        target.format = new uint8_t[source.formatSize];
        std::memcpy(target.format, source.format, source.formatSize);
        target.formatSize = source.formatSize;
    }
}

void FreeMediaType(MediaType& type) {
    delete[] type.format;
    type.format = nullptr;
    type.formatSize = 0;
}

void DeleteMediaType(MediaType* type) {
    if (!type) return;
    FreeMediaType(*type);
    delete type;
}

namespace {

// Drains an enumerator obtained by a call that answered result.
template <typename Enumerator, typename Item>
HRESULT Drain(HRESULT result, Ref<Enumerator>& list, std::vector<Ref<Item>>& items) {
    if (com::Failed(result)) return result;
    if (!list) return com::kEPointer;
    Item* item = nullptr;
    while (list->Next(1, &item, nullptr) == com::kSOk) {
        items.emplace_back();
        items.back().Attach(item);
    }
    return com::kSOk;
}

} // namespace

HRESULT ListPins(IBaseFilter* filter, std::vector<Ref<IPin>>& pins) {
    pins.clear();
    if (!filter) return com::kEPointer;
    Ref<IEnumPins> list;
    return Drain(filter->EnumPins(list.Out()), list, pins);
}

HRESULT ListFilters(IFilterGraph* graph, std::vector<Ref<IBaseFilter>>& filters) {
    filters.clear();
    if (!graph) return com::kEPointer;
    Ref<IEnumFilters> list;
    return Drain(graph->EnumFilters(list.Out()), list, filters);
}

namespace {

std::vector<Ref<IPin>> PinsOf(IBaseFilter* filter) {
    std::vector<Ref<IPin>> pins;
    ListPins(filter, pins);
    return pins;
}

PinDirection DirectionOf(IPin* pin) {
    PinDirection direction = kPinInput;
    pin->QueryDirection(&direction);
    return direction;
}

bool IsConnected(IPin* pin) {
    Ref<IPin> peer;
    return pin->ConnectedTo(peer.Out()) == com::kSOk;
}

// 100-ns units of the monotonic clock.
int64_t MonotonicTime() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
               .count() /
           100;
}

// The reference time: the monotonic clock moved by `offset`, or the time a test set standing.
struct ReferenceTimeState {
    std::mutex mutex;
    bool manual = false;
    int64_t offset = 0;   // added to the monotonic clock while the time runs
    int64_t standing = 0; // the time while manual
};

ReferenceTimeState& TimeState() {
    static ReferenceTimeState state;
    return state;
}

// The graph's own reference clock, an object of its own so that the filters it is handed to hold it
// and not the graph.
class GraphClock final : public CountedObject<IReferenceClock> {
public:
    HRESULT GetTime(int64_t* time) override {
        if (!time) return com::kEPointer;
        *time = ReferenceTime();
        return com::kSOk;
    }

private:
    const GUID& InterfaceId() const override { return kIidIReferenceClock; }
};

// The graph manager. Streaming threads belong to the sources; the graph's state, range, clock and
// events are shared with them under one lock.
class FilterGraph final : public CountedObject<IGraphBuilder>,
                          public IMediaControl,
                          public IMediaEventEx,
                          public IMediaFilter,
                          public IMediaSeeking,
                          public IMediaPosition,
                          public IReferenceClock,
                          public StreamContext {
public:
    FilterGraph() = default;

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        if (!object) return com::kEPointer;
        *object = nullptr;
        if (iid == kIidIFilterGraph) return CountedObject::QueryInterface(kIidIGraphBuilder, object);
        if (iid == kIidIMediaControl) {
            *object = static_cast<IMediaControl*>(this);
        } else if (iid == kIidIMediaEvent || iid == kIidIMediaEventEx) {
            *object = static_cast<IMediaEventEx*>(this);
        } else if (iid == kIidIMediaFilter) {
            *object = static_cast<IMediaFilter*>(this);
        } else if (iid == kIidIMediaSeeking) {
            *object = static_cast<IMediaSeeking*>(this);
        } else if (iid == kIidIMediaPosition) {
            *object = static_cast<IMediaPosition*>(this);
        } else if (iid == kIidIBasicVideo || iid == kIidIBasicAudio || iid == kIidIVideoWindow) {
            // Answered for the first renderer that has it; without one the graph lacks it.
            for (Ref<IBaseFilter>& filter : Snapshot()) {
                if (com::Succeeded(filter->QueryInterface(iid, object))) return com::kSOk;
            }
            return com::kENoInterface;
        } else if (iid == kIidIReferenceClock) {
            *object = static_cast<IReferenceClock*>(this);
        } else {
            return CountedObject::QueryInterface(iid, object);
        }
        AddRef();
        return com::kSOk;
    }
    uint32_t AddRef() override { return CountedObject::AddRef(); }
    uint32_t Release() override { return CountedObject::Release(); }

    // ---- Control: state changes reach every filter; only leaving and entering stopped matter.
    HRESULT Run() override { return ChangeState(kStateRunning); }
    HRESULT Pause() override { return ChangeState(kStatePaused); }
    HRESULT Stop() override { return ChangeState(kStateStopped); }
    HRESULT GetState(int32_t, FilterState* state) override {
        if (!state) return com::kEPointer;
        std::lock_guard lock(streamMutex_);
        *state = state_;
        return com::kSOk;
    }

    // ---- Events.
    HRESULT GetEvent(int32_t* code, intptr_t* param1, intptr_t* param2, int32_t timeoutMs) override {
        if (!code || !param1 || !param2) return com::kEPointer;
        std::unique_lock lock(streamMutex_);
        if (events_.empty() && timeoutMs > 0)
            changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [this] { return !events_.empty(); });
        if (events_.empty()) return kEAbort;
        *code = events_.front().first;
        *param1 = events_.front().second;
        *param2 = 0;
        events_.erase(events_.begin());
        if (events_.empty()) win32::ResetEvent(eventHandle_);
        return com::kSOk;
    }
    HRESULT GetEventHandle(intptr_t* handle) override {
        if (!handle) return com::kEPointer;
        *handle = reinterpret_cast<intptr_t>(eventHandle_);
        return eventHandle_ != nullptr ? com::kSOk : com::kEFail;
    }
    HRESULT CancelDefaultHandling(int32_t) override { return com::kSOk; }
    HRESULT RestoreDefaultHandling(int32_t) override { return com::kSOk; }
    HRESULT FreeEventParams(int32_t, intptr_t, intptr_t) override { return com::kSOk; }
    HRESULT SetNotifyWindow(OaHwnd window, int32_t message, intptr_t instanceData) override {
        std::lock_guard lock(streamMutex_);
        notifyWindow_ = window;
        notifyMessage_ = message;
        notifyData_ = instanceData;
        return com::kSOk;
    }
    HRESULT WaitForCompletion(int32_t timeoutMs, int32_t* code) override {
        if (!code) return com::kEPointer;
        *code = 0;
        std::unique_lock lock(streamMutex_);
        // The wait ends when every renderer has finished, or when a filter aborts the run (a stream
        // that failed stops delivering, and its renderers never finish).
        const auto ended = [this] {
            return state_ != kStateRunning || (renderers_ > 0 && finished_ >= renderers_) || abortCode_ != 0;
        };
        if (state_ != kStateRunning) return kVfwEWrongState;
        if (timeoutMs < 0)
            changed_.wait(lock, ended);
        else
            changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ended);
        if (state_ != kStateRunning) return kVfwEWrongState;
        // An abort told during the run is its outcome even when the end of the stream that follows it
        // has reached every renderer by now: the events come in that order, and the waiter takes the
        // first that ends the wait whenever it wakes.
        if (abortCode_ != 0) {
            *code = abortCode_;
            return com::kSOk;
        }
        if (renderers_ > 0 && finished_ >= renderers_) {
            *code = kEcComplete;
            return com::kSOk;
        }
        if (finished_ < renderers_ || renderers_ == 0) return kEAbort;
        *code = kEcComplete;
        return com::kSOk;
    }

    // ---- Clock: the graph's own (also answered as the graph's IReferenceClock), another one, or none
    // (null: the streams run as fast as the filters go). Every filter that answers IMediaFilter is
    // handed the clock when it joins and whenever it changes. Renderers are paced by the graph's own
    // clock only; a clock from outside is for the filters that read their stream time from it.
    HRESULT SetSyncSource(IReferenceClock* clock) override {
        if (clock == static_cast<IReferenceClock*>(this)) clock = ownClock_.Get();
        {
            std::lock_guard lock(streamMutex_);
            clock_ = Ref<IReferenceClock>(clock);
            clocked_ = clock == ownClock_.Get();
        }
        for (Ref<IBaseFilter>& filter : Snapshot()) HandClock(filter.Get(), clock);
        return com::kSOk;
    }
    HRESULT GetSyncSource(IReferenceClock** clock) override {
        if (!clock) return com::kEPointer;
        std::lock_guard lock(streamMutex_);
        *clock = clock_.Get();
        if (*clock) (*clock)->AddRef();
        return com::kSOk;
    }
    HRESULT GetTime(int64_t* time) override { return ownClock_->GetTime(time); }

    // ---- Seeking, through the first filter that seeks (the source), in media time or in frames of
    // the video renderer's frame period. The stand-in's sources cannot count bytes.
    HRESULT GetDuration(int64_t* duration) override {
        return InFormat(duration, WithSeeker([&](IMediaSeeking* s) { return s->GetDuration(duration); }));
    }
    HRESULT GetCurrentPosition(int64_t* position) override {
        return InFormat(position,
                        WithSeeker([&](IMediaSeeking* s) { return s->GetCurrentPosition(position); }));
    }
    HRESULT GetStopPosition(int64_t* stop) override {
        return InFormat(stop, WithSeeker([&](IMediaSeeking* s) { return s->GetStopPosition(stop); }));
    }
    HRESULT SetPositions(int64_t* current, uint32_t currentFlags, int64_t* stop,
                         uint32_t stopFlags) override {
        int64_t currentTime = current ? ToMediaTime(*current) : 0;
        int64_t stopTime = stop ? ToMediaTime(*stop) : 0;
        {
            std::lock_guard lock(streamMutex_);
            if (current && (currentFlags & kSeekingAbsolutePositioning)) start_ = currentTime;
            if (stop && (stopFlags & kSeekingAbsolutePositioning)) stop_ = stopTime;
        }
        return WithSeeker([&](IMediaSeeking* s) {
            return s->SetPositions(current ? &currentTime : nullptr, currentFlags, stop ? &stopTime : nullptr,
                                   stopFlags);
        });
    }
    HRESULT CheckCapabilities(uint32_t* capabilities) override {
        if (!capabilities) return com::kEPointer;
        return WithSeeker([&](IMediaSeeking* s) { return s->CheckCapabilities(capabilities); });
    }
    HRESULT SetTimeFormat(const Guid& format) override {
        if (format == kTimeFormatMediaTime || (format == kTimeFormatFrame && FramePeriod() > 0)) {
            std::lock_guard lock(streamMutex_);
            format_ = format;
            return com::kSOk;
        }
        return kVfwENoTimeFormat;
    }
    HRESULT GetTimeFormat(Guid* format) override {
        if (!format) return com::kEPointer;
        std::lock_guard lock(streamMutex_);
        *format = format_;
        return com::kSOk;
    }

    // ---- Positions in seconds, over the seeking above in media time.
    HRESULT get_Duration(double* seconds) override { return Seconds(seconds, &FilterGraph::GetDuration); }
    HRESULT get_CurrentPosition(double* seconds) override {
        return Seconds(seconds, &FilterGraph::GetCurrentPosition);
    }
    HRESULT get_StopTime(double* seconds) override { return Seconds(seconds, &FilterGraph::GetStopPosition); }
    HRESULT put_CurrentPosition(double seconds) override {
        int64_t time = int64_t(seconds * 1e7);
        return WithMediaTime([&] { return SetPositions(&time, kSeekingAbsolutePositioning, nullptr, 0); });
    }
    HRESULT put_StopTime(double seconds) override {
        int64_t time = int64_t(seconds * 1e7);
        return WithMediaTime([&] { return SetPositions(nullptr, 0, &time, kSeekingAbsolutePositioning); });
    }
    HRESULT CanSeekForward(int32_t* can) override {
        if (!can) return com::kEPointer;
        *can = kOaTrue;
        return com::kSOk;
    }

    // ---- What streaming threads ask.
    bool Stopping() override {
        std::lock_guard lock(streamMutex_);
        return state_ == kStateStopped;
    }
    void WaitWhilePaused() override {
        std::unique_lock lock(streamMutex_);
        changed_.wait(lock, [this] { return state_ != kStatePaused; });
    }
    bool WaitUntil(int64_t time) override {
        std::unique_lock lock(streamMutex_);
        if (!clocked_) return state_ != kStateStopped;
        const auto due = runStart_ + std::chrono::microseconds((time - start_) / 10);
        changed_.wait_until(lock, due, [this] { return state_ == kStateStopped; });
        return state_ != kStateStopped;
    }
    void RendererFinished() override {
        std::unique_lock lock(streamMutex_);
        if (++finished_ == renderers_) QueueEvent(lock, kEcComplete, 0);
    }
    int64_t StartPosition() override {
        std::lock_guard lock(streamMutex_);
        return start_;
    }
    int64_t StopPosition() override {
        std::lock_guard lock(streamMutex_);
        return stop_;
    }
    void Notify(int32_t code, intptr_t param1) override {
        std::unique_lock lock(streamMutex_);
        if ((code == kEcUserAbort || code == kEcErrorAbort) && abortCode_ == 0) abortCode_ = code;
        QueueEvent(lock, code, param1);
    }
    FilterState CurrentState() override {
        std::lock_guard lock(streamMutex_);
        return state_;
    }

    HRESULT RenderFile(const char16_t* file, const char16_t*) override {
        if (!file) return com::kEPointer;
        // A container the reader recognises is read as bytes and split, so the source's output
        // carries the container's stream type; any other file goes to the demuxing source.
        const HRESULT split = RenderThroughReader(file);
        if (split != kVfwECannotRender) return split;
        Ref<IBaseFilter> source;
        HRESULT result = com::CoCreateInstance(kClsidMediaSource, nullptr, com::kClsctxInprocServer,
                                               kIidIBaseFilter, source.OutVoid());
        if (com::Failed(result)) return result;
        Ref<IFileSourceFilter> loader;
        result = QueryRef(source.Get(), kIidIFileSourceFilter, loader);
        if (com::Succeeded(result)) result = loader->Load(file, nullptr);
        // A file the source cannot read has no source filter here.
        if (result == kVfwEUnsupportedStream) return kVfwECannotLoadSourceFilter;
        if (com::Failed(result)) return result;
        result = AddFilter(source.Get(), file);
        if (com::Failed(result)) return result;
        bool rendered = false;
        bool failed = false;
        for (Ref<IPin>& pin : PinsOf(source.Get())) {
            if (com::Succeeded(Render(pin.Get())))
                rendered = true;
            else
                failed = true;
        }
        if (!rendered) return kVfwECannotRender;
        return failed ? kVfwSPartialRender : com::kSOk;
    }

    // The file source and what its byte stream reaches; kVfwECannotRender (with nothing left in the
    // graph) when the reader does not recognise the container or nothing takes its stream.
    HRESULT RenderThroughReader(const char16_t* file) {
        Ref<IBaseFilter> reader;
        HRESULT result = com::CoCreateInstance(kClsidAsyncReader, nullptr, com::kClsctxInprocServer,
                                               kIidIBaseFilter, reader.OutVoid());
        if (com::Failed(result)) return kVfwECannotRender;
        Ref<IFileSourceFilter> loader;
        if (com::Failed(QueryRef(reader.Get(), kIidIFileSourceFilter, loader)) ||
            com::Failed(loader->Load(file, nullptr)))
            return kVfwECannotRender;
        std::vector<Ref<IPin>> pins = PinsOf(reader.Get());
        if (pins.empty() || StreamSubtypeOfPin(pins[0].Get()) == kGuidNull) return kVfwECannotRender;
        if (com::Failed(AddFilter(reader.Get(), file))) return kVfwECannotRender;
        result = Render(pins[0].Get());
        if (!IsConnected(pins[0].Get())) {
            RemoveFilter(reader.Get());
            return kVfwECannotRender;
        }
        return com::Failed(result) ? kVfwSPartialRender : result;
    }

    // The subtype of the first type an output offers, null when it offers none.
    static Guid StreamSubtypeOfPin(IPin* pin) {
        Ref<IEnumMediaTypes> types;
        if (com::Failed(pin->EnumMediaTypes(types.Out())) || !types) return kGuidNull;
        MediaType* type = nullptr;
        if (types->Next(1, &type, nullptr) != com::kSOk || !type) return kGuidNull;
        const Guid subtype = type->majorType == kMediaTypeStream ? type->subtype : kGuidNull;
        DeleteMediaType(type);
        return subtype;
    }

    HRESULT AddFilter(IBaseFilter* filter, const char16_t* name) override {
        if (!filter) return com::kEPointer;
        std::u16string wanted = name && *name ? name : u"Filter";
        std::u16string chosen = wanted;
        HRESULT result = com::kSOk;
        for (int number = 1; Find(chosen) != nullptr; ++number) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, " %04d", number);
            chosen = wanted;
            for (const char* c = suffix; *c; ++c) chosen.push_back(char16_t(*c));
            result = kVfwSDuplicateName;
        }
        const HRESULT joined = filter->JoinFilterGraph(this, chosen.c_str());
        if (com::Failed(joined)) return joined;
        {
            std::lock_guard lock(mutex_);
            filters_.push_back({Ref<IBaseFilter>(filter), chosen});
            ++version_;
        }
        Ref<IReferenceClock> clock;
        GetSyncSource(clock.Out());
        HandClock(filter, clock.Get());
        return result;
    }

    HRESULT RemoveFilter(IBaseFilter* filter) override {
        if (!filter) return com::kEPointer;
        // Not while streaming: the filter, or one its connections keep alive, may be in use by a
        // streaming thread (a decoder freed under its source's thread).
        std::lock_guard change(stateChangeMutex_);
        if (!Stopping()) return kVfwENotStopped;
        Ref<IBaseFilter> held;
        {
            std::lock_guard lock(mutex_);
            for (auto entry = filters_.begin(); entry != filters_.end(); ++entry) {
                if (entry->filter.Get() == filter) {
                    held = entry->filter;
                    filters_.erase(entry);
                    ++version_;
                    break;
                }
            }
        }
        if (!held) return kVfwENotFound;
        HandClock(filter, nullptr);
        for (Ref<IPin>& pin : PinsOf(filter)) {
            Ref<IPin> peer;
            if (pin->ConnectedTo(peer.Out()) == com::kSOk) {
                peer->Disconnect();
                pin->Disconnect();
            }
        }
        filter->JoinFilterGraph(nullptr, nullptr);
        return com::kSOk;
    }

    HRESULT EnumFilters(IEnumFilters** filters) override {
        if (!filters) return com::kEPointer;
        *filters = new RefEnumerator<IEnumFilters, IBaseFilter>(
            Snapshot(), kIidIEnumFilters, [this] { return Snapshot(); },
            [this] {
                std::lock_guard lock(mutex_);
                return version_;
            });
        return com::kSOk;
    }

    HRESULT FindFilterByName(const char16_t* name, IBaseFilter** filter) override {
        if (!name || !filter) return com::kEPointer;
        *filter = Find(name);
        if (!*filter) return kVfwENotFound;
        (*filter)->AddRef();
        return com::kSOk;
    }

    HRESULT ConnectDirect(IPin* output, IPin* input, const MediaType* type) override {
        if (!output || !input) return com::kEPointer;
        return output->Connect(input, type);
    }

    HRESULT Disconnect(IPin* pin) override {
        if (!pin) return com::kEPointer;
        return pin->Disconnect();
    }

    HRESULT Reconnect(IPin* pin) override {
        if (!pin) return com::kEPointer;
        Ref<IPin> peer;
        if (pin->ConnectedTo(peer.Out()) != com::kSOk) return kVfwENotConnected;
        Ref<IPin> held(pin);
        IPin* output = DirectionOf(pin) == kPinOutput ? pin : peer.Get();
        IPin* input = output == pin ? peer.Get() : pin;
        output->Disconnect();
        input->Disconnect();
        return output->Connect(input, nullptr);
    }

    HRESULT Connect(IPin* output, IPin* input) override {
        if (!output || !input) return com::kEPointer;
        const HRESULT direct = output->Connect(input, nullptr);
        return com::Succeeded(direct) ? com::kSOk : kVfwECannotConnect;
    }

    // Connects the pin to a free input of a filter already in the graph, else to a new default
    // renderer for its type, then renders the outputs of what it reached; one pass over a worklist.
    HRESULT Render(IPin* output) override {
        if (!output) return com::kEPointer;
        if (DirectionOf(output) != kPinOutput) return kVfwEInvalidDirection;
        if (IsConnected(output)) return kVfwEAlreadyConnected;
        std::vector<Ref<IPin>> work{Ref<IPin>(output)};
        HRESULT result = com::kSOk;
        while (!work.empty()) {
            Ref<IPin> pin = std::move(work.back());
            work.pop_back();
            Ref<IBaseFilter> reached;
            const HRESULT step = RenderOne(pin.Get(), reached);
            if (com::Failed(step)) {
                if (pin.Get() == output) return step;
                result = step;
                continue;
            }
            for (Ref<IPin>& next : PinsOf(reached.Get())) {
                if (DirectionOf(next.Get()) == kPinOutput && !IsConnected(next.Get())) work.push_back(next);
            }
        }
        return result;
    }

private:
    struct Entry {
        Ref<IBaseFilter> filter;
        std::u16string name;
    };

    const GUID& InterfaceId() const override { return kIidIGraphBuilder; }

    // Stopping ends every streaming thread (joined by its source) before anything else goes. A whole
    // change runs under its own lock: a run from one thread must not set filters up (a decoder closes
    // its codec) while a stop from another still has source threads delivering into them.
    HRESULT ChangeState(FilterState state) {
        std::lock_guard change(stateChangeMutex_);
        FilterState old;
        {
            std::lock_guard lock(streamMutex_);
            old = state_;
            if (old == kStateStopped && state != kStateStopped) {
                finished_ = 0;
                renderers_ = 0;
                abortCode_ = 0;
                events_.clear();
                win32::ResetEvent(eventHandle_);
            }
            state_ = state;
            if (state == kStateRunning && old != kStateRunning) runStart_ = std::chrono::steady_clock::now();
            changed_.notify_all();
        }
        std::vector<Ref<IBaseFilter>> filters = Snapshot();
        if (state == kStateStopped && old != kStateStopped) {
            // Upstream first: a filter's streaming threads (a source's, a splitter's) are joined
            // before anything they deliver into lets go of what the deliveries use.
            for (BaseFilter* own : UpstreamFirst(filters)) own->StopStreaming();
            for (Ref<IBaseFilter>& filter : filters) AsOwn(filter.Get())->SetActive(false);
        } else if (old == kStateStopped && state != kStateStopped) {
            int renderers = 0;
            for (Ref<IBaseFilter>& filter : filters) {
                BaseFilter* own = AsOwn(filter.Get());
                bool connected = false;
                for (const auto& pin : own->Pins()) connected = connected || pin->Peer() != nullptr;
                if (own->IsRenderer() && connected) ++renderers;
            }
            {
                std::lock_guard lock(streamMutex_);
                renderers_ = renderers;
            }
            // Downstream first, whatever order the filters were added in: threads deliver at once into
            // filters that must already be set up.
            for (Ref<IBaseFilter>& filter : filters) AsOwn(filter.Get())->SetActive(true);
            std::vector<BaseFilter*> order = UpstreamFirst(filters);
            for (auto own = order.rbegin(); own != order.rend(); ++own) {
                const HRESULT started = (*own)->TryStartStreaming(*this);
                if (com::Succeeded(started)) continue;
                // A filter that cannot start fails the change: the graph goes back to stopped, the
                // filters started so far (downstream of it) stop, upstream first.
                {
                    std::lock_guard lock(streamMutex_);
                    state_ = kStateStopped;
                    changed_.notify_all();
                }
                for (auto done = own.base(); done != order.end(); ++done) (*done)->StopStreaming();
                for (Ref<IBaseFilter>& filter : filters) AsOwn(filter.Get())->SetActive(false);
                return started;
            }
        }
        return com::kSOk;
    }

    // Queues an event and posts the notify message when a window asked for it, both under the held
    // lock (then released): whoever sees the event, by its wait or IsDone, finds the message already
    // in the window's queue. Posting only appends to that queue; it never calls back into the graph.
    void QueueEvent(std::unique_lock<std::mutex>& lock, int32_t code, intptr_t param1) {
        events_.emplace_back(code, param1);
        win32::SetEvent(eventHandle_);
        if (notifyWindow_ != 0)
            win32::PostMessageA(win32::Hwnd(notifyWindow_), uint32_t(notifyMessage_), 0, notifyData_);
        changed_.notify_all();
        lock.unlock();
    }

    // Every filter of the stand-in is a BaseFilter.
    static BaseFilter* AsOwn(IBaseFilter* filter) { return static_cast<BaseFilter*>(filter); }

    // The filters ordered by their distance from a filter without connected input (ties in the order
    // they were added); a filter's upstream neighbours come before it.
    static std::vector<BaseFilter*> UpstreamFirst(const std::vector<Ref<IBaseFilter>>& filters) {
        std::vector<std::pair<size_t, BaseFilter*>> ranked;
        for (const Ref<IBaseFilter>& filter : filters) ranked.emplace_back(0, AsOwn(filter.Get()));
        // Longest-path depths by relaxation; a graph has no cycles, the bound keeps a bad one finite.
        for (size_t pass = 0; pass < ranked.size(); ++pass) {
            bool moved = false;
            for (auto& [depth, own] : ranked) {
                for (const auto& pin : own->Pins()) {
                    if (pin->Direction() != kPinInput || pin->Peer() == nullptr) continue;
                    const BaseFilter* upstream = &static_cast<BasePin*>(pin->Peer())->Filter();
                    for (const auto& [otherDepth, other] : ranked) {
                        if (other == upstream && otherDepth + 1 > depth) {
                            depth = otherDepth + 1;
                            moved = true;
                        }
                    }
                }
            }
            if (!moved) break;
        }
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<BaseFilter*> order;
        for (const auto& entry : ranked) order.push_back(entry.second);
        return order;
    }

    // The video renderer's frame period in 100-ns units; 0 without one.
    int64_t FramePeriod() {
        Ref<IBasicVideo> video;
        double seconds = 0.0;
        if (com::Failed(QueryRef(static_cast<IGraphBuilder*>(this), kIidIBasicVideo, video)) ||
            com::Failed(video->get_AvgTimePerFrame(&seconds)))
            return 0;
        return int64_t(seconds * 1e7 + 0.5);
    }
    bool InFrames() {
        std::lock_guard lock(streamMutex_);
        return format_ == kTimeFormatFrame;
    }
    int64_t ToMediaTime(int64_t value) {
        const int64_t period = InFrames() ? FramePeriod() : 0;
        return period > 0 ? value * period : value;
    }
    // Converts a media time answered with result into the current format.
    HRESULT InFormat(int64_t* value, HRESULT result) {
        if (com::Succeeded(result) && value && InFrames()) {
            const int64_t period = FramePeriod();
            if (period > 0) *value = (*value + period / 2) / period;
        }
        return result;
    }
    // Runs the call in media time, restoring the format after it.
    template <class Call> HRESULT WithMediaTime(Call&& call) {
        Guid saved;
        {
            std::lock_guard lock(streamMutex_);
            saved = format_;
            format_ = kTimeFormatMediaTime;
        }
        const HRESULT result = call();
        std::lock_guard lock(streamMutex_);
        format_ = saved;
        return result;
    }
    HRESULT Seconds(double* seconds, HRESULT (FilterGraph::*read)(int64_t*)) {
        if (!seconds) return com::kEPointer;
        int64_t time = 0;
        const HRESULT result = WithMediaTime([&] { return (this->*read)(&time); });
        if (com::Succeeded(result)) *seconds = double(time) / 1e7;
        return result;
    }

    template <class Call> HRESULT WithSeeker(Call&& call) {
        for (Ref<IBaseFilter>& filter : Snapshot()) {
            Ref<IMediaSeeking> seeking;
            if (com::Succeeded(QueryRef(filter.Get(), kIidIMediaSeeking, seeking)))
                return call(seeking.Get());
        }
        return com::kENotImpl;
    }

    ~FilterGraph() override {
        ChangeState(kStateStopped);
        std::vector<Entry> left;
        {
            std::lock_guard lock(mutex_);
            left.swap(filters_);
        }
        // Connections hold their filters; break them so that every filter goes.
        for (Entry& entry : left) {
            for (Ref<IPin>& pin : PinsOf(entry.filter.Get())) pin->Disconnect();
            HandClock(entry.filter.Get(), nullptr);
            entry.filter->JoinFilterGraph(nullptr, nullptr);
        }
        if (eventHandle_ != nullptr) win32::CloseHandle(eventHandle_);
    }

    static Ref<GraphClock> NewClock() {
        Ref<GraphClock> clock;
        clock.Attach(new GraphClock()); // made with its one reference
        return clock;
    }

    // Gives the filter the clock through its IMediaFilter, when it has one.
    static void HandClock(IBaseFilter* filter, IReferenceClock* clock) {
        Ref<IMediaFilter> timing;
        if (com::Succeeded(QueryRef(filter, kIidIMediaFilter, timing)) && timing)
            timing->SetSyncSource(clock);
    }

    std::vector<Ref<IBaseFilter>> Snapshot() {
        std::lock_guard lock(mutex_);
        std::vector<Ref<IBaseFilter>> list;
        for (const Entry& entry : filters_) list.push_back(entry.filter);
        return list;
    }

    IBaseFilter* Find(const std::u16string& name) {
        std::lock_guard lock(mutex_);
        for (const Entry& entry : filters_) {
            if (entry.name == name) return entry.filter.Get();
        }
        return nullptr;
    }

    HRESULT RenderOne(IPin* output, Ref<IBaseFilter>& reached) {
        PinInfo own;
        output->QueryPinInfo(&own);
        Ref<IBaseFilter> owner;
        owner.Attach(own.filter);
        for (Ref<IBaseFilter>& filter : Snapshot()) {
            if (filter.Get() == owner.Get()) continue;
            for (Ref<IPin>& input : PinsOf(filter.Get())) {
                if (DirectionOf(input.Get()) != kPinInput || IsConnected(input.Get())) continue;
                if (com::Succeeded(output->Connect(input.Get(), nullptr))) {
                    reached = filter;
                    return com::kSOk;
                }
            }
        }
        // A decoder for compressed video, else a default renderer by the stream's major type.
        Ref<IEnumMediaTypes> types;
        if (com::Failed(output->EnumMediaTypes(types.Out())) || !types) return kVfwECannotRender;
        MediaType* type = nullptr;
        while (types->Next(1, &type, nullptr) == com::kSOk) {
            const Guid major = type->majorType;
            const Guid subtype = type->subtype;
            const GUID* decoder = DecoderClassFor(*type);
            DeleteMediaType(type);
            const GUID* clsid = nullptr;
            const char16_t* name = nullptr;
            if (decoder) {
                clsid = decoder;
                name = *decoder == kClsidDvVideoDecoder ? u"DV Video Decoder" : u"Video Decoder";
            } else if (major == kMediaTypeStream && subtype != kGuidNull) {
                clsid = &kClsidStreamSplitter;
                name = u"Stream Splitter";
            } else if (major == kMediaTypeInterleaved && subtype == FourCCSubtype(0x64737664)) {
                clsid = &kClsidDvSplitter; // interleaved DV: its picture and its sound apart
                name = u"DV Splitter";
            } else if (major == kMediaTypeVideo) {
                clsid = &kClsidVideoRenderer;
                name = u"Video Renderer";
            } else if (major == kMediaTypeAudio) {
                clsid = &kClsidAudioRenderer;
                name = u"Default DirectSound Device";
            } else {
                continue;
            }
            Ref<IBaseFilter> renderer;
            if (com::Failed(com::CoCreateInstance(*clsid, nullptr, com::kClsctxInprocServer, kIidIBaseFilter,
                                                  renderer.OutVoid())))
                continue;
            if (com::Failed(AddFilter(renderer.Get(), name))) continue;
            for (Ref<IPin>& input : PinsOf(renderer.Get())) {
                if (com::Succeeded(output->Connect(input.Get(), nullptr))) {
                    reached = renderer;
                    return com::kSOk;
                }
            }
            RemoveFilter(renderer.Get());
        }
        return kVfwECannotRender;
    }

    std::mutex mutex_;
    std::vector<Entry> filters_;
    uint64_t version_ = 0;

    std::mutex streamMutex_;
    std::mutex stateChangeMutex_; // held through a whole ChangeState
    std::condition_variable changed_;
    FilterState state_ = kStateStopped;
    Ref<GraphClock> ownClock_ = NewClock();
    Ref<IReferenceClock> clock_{ownClock_.Get()};
    bool clocked_ = true; // the clock is the graph's own
    std::chrono::steady_clock::time_point runStart_;
    int64_t start_ = 0;
    int64_t stop_ = -1;
    int renderers_ = 0;
    int finished_ = 0;
    int32_t abortCode_ = 0;                            // the first EC_USERABORT or EC_ERRORABORT of this run
    std::vector<std::pair<int32_t, intptr_t>> events_; // code and first parameter
    win32::Handle eventHandle_ = win32::CreateEvent(true, false); // set while events_ holds any
    Guid format_ = kTimeFormatMediaTime;
    OaHwnd notifyWindow_ = 0; // SetNotifyWindow's target, message and lParam
    int32_t notifyMessage_ = 0;
    intptr_t notifyData_ = 0;
};

} // namespace

int64_t ReferenceTime() {
    ReferenceTimeState& state = TimeState();
    std::lock_guard hold(state.mutex);
    return state.manual ? state.standing : MonotonicTime() + state.offset;
}

void SetReferenceTimeManualForTesting(bool manual) {
    ReferenceTimeState& state = TimeState();
    std::lock_guard hold(state.mutex);
    if (manual == state.manual) return;
    if (manual)
        state.standing = MonotonicTime() + state.offset;
    else
        state.offset = state.standing - MonotonicTime();
    state.manual = manual;
}

void AdvanceReferenceTimeForTesting(int64_t units) {
    ReferenceTimeState& state = TimeState();
    std::lock_guard hold(state.mutex);
    if (state.manual && units > 0) state.standing += units;
}

HRESULT CreateFilterGraph(const GUID& iid, void** object) {
    return CreateObject<FilterGraph>(iid, object);
}

const GUID kIidIBaseFilter = {0x56A86895, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const GUID kIidIPin = {0x56A86891, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const GUID kIidIEnumPins = {0x56A86892, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const GUID kIidIEnumFilters = {0x56A86893, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const GUID kIidIEnumMediaTypes = {
    0x89C31040, 0x846B, 0x11CE, {0x97, 0xD3, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
const GUID kIidIFilterGraph = {0x56A8689F, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const GUID kIidIGraphBuilder = {0x56A868A9, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const GUID kIidISampleGrabber = {
    0x6B652FFF, 0x11FE, 0x4FCE, {0x92, 0xAD, 0x02, 0x66, 0xB5, 0xD7, 0xC7, 0x8F}};
const GUID kIidISampleGrabberCB = {
    0x0579154A, 0x2B53, 0x4994, {0xB0, 0xD0, 0xE7, 0x73, 0x14, 0x8E, 0xFF, 0x85}};
const GUID kIidIFileSourceFilter = {
    0x56A868A6, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const GUID kIidIMixerPinConfig = {
    0x593CDDE1, 0x0759, 0x11D1, {0x9E, 0x69, 0x00, 0xC0, 0x4F, 0xD7, 0xC1, 0x5B}};
const GUID kIidIVideoWindow = {0x56A868B4, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const GUID kIidIBasicAudio = {0x56A868B3, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const GUID kIidIDirectDrawVideo = {
    0x36D39EB0, 0xDD75, 0x11CE, {0xBF, 0x0E, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
const GUID kIidICaptureGraphBuilder2 = {
    0x93E5A4E0, 0x2D50, 0x11D2, {0xAB, 0xFA, 0x00, 0xA0, 0xC9, 0xC6, 0xE3, 0x8D}};
const GUID kIidIXml2Dex = {0x18C628ED, 0x962A, 0x11D2, {0x8D, 0x08, 0x00, 0xA0, 0xC9, 0x44, 0x1E, 0x20}};
const GUID kIidIWMMetadataEditor = {
    0x96406BD9, 0x2B2B, 0x11D3, {0xB3, 0x6B, 0x00, 0xC0, 0x4F, 0x61, 0x08, 0xFF}};

const GUID kIidIMediaControl = {0x56A868B1, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const GUID kIidIMediaEvent = {0x56A868B6, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const GUID kIidIMediaEventEx = {0x56A868C0, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const GUID kIidIMediaFilter = {0x56A86899, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const GUID kIidIMediaSeeking = {0x36B73880, 0xC2C8, 0x11CF, {0x8B, 0x46, 0x00, 0x80, 0x5F, 0x6C, 0xEF, 0x60}};
const GUID kIidIMediaPosition = {
    0x56A868B2, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const GUID kIidIBasicVideo = {0x56A868B5, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const GUID kIidIReferenceClock = {
    0x56A86897, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const GUID kIidIIPDVDec = {0xB8E8BD60, 0x0BFE, 0x11D0, {0xAF, 0x91, 0x00, 0xAA, 0x00, 0xB6, 0x7A, 0x42}};

const GUID kClsidFilterGraph = {0xE436EBB3, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const GUID kClsidNullRenderer = {
    0xC1F400A4, 0x3F08, 0x11D3, {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};
const GUID kClsidSampleGrabber = {
    0xC1F400A0, 0x3F08, 0x11D3, {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};
const GUID kClsidAsyncReader = {0xE436EBB5, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const GUID kClsidOverlayMixer = {
    0xCD8743A1, 0x3736, 0x11D0, {0x9E, 0x69, 0x00, 0xC0, 0x4F, 0xD7, 0xC1, 0x5B}};
const GUID kClsidOverlayMixer2 = {
    0xA0025E90, 0xE45B, 0x11D1, {0xAB, 0xE9, 0x00, 0xA0, 0xC9, 0x05, 0xF3, 0x75}};
const GUID kClsidVideoRenderer = {
    0x70E102B0, 0x5556, 0x11CE, {0x97, 0xC0, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
const GUID kClsidAudioRenderer = {
    0x79376820, 0x07D0, 0x11CF, {0xA2, 0x4D, 0x00, 0x20, 0xAF, 0xD7, 0x97, 0x67}};
const GUID kClsidCaptureGraphBuilder2 = {
    0xBF87B6E1, 0x8C27, 0x11D0, {0xB3, 0xF0, 0x00, 0xAA, 0x00, 0x37, 0x61, 0xC5}};
const GUID kClsidXml2Dex = {0x18C628EE, 0x962A, 0x11D2, {0x8D, 0x08, 0x00, 0xA0, 0xC9, 0x44, 0x1E, 0x20}};

const GUID kIidIAMTimeline = {0x78530B74, 0x61F9, 0x11D2, {0x8C, 0xAD, 0x00, 0xA0, 0x24, 0x58, 0x09, 0x02}};
const GUID kIidIRenderEngine = {0x6BEE3A81, 0x66C9, 0x11D2, {0x91, 0x8F, 0x00, 0xC0, 0xDF, 0x10, 0xD4, 0x34}};
const GUID kClsidAMTimeline = {0x78530B75, 0x61F9, 0x11D2, {0x8C, 0xAD, 0x00, 0xA0, 0x24, 0x58, 0x09, 0x02}};
const GUID kClsidRenderEngine = {
    0x64D8A8E0, 0x80A2, 0x11D2, {0x8C, 0xF3, 0x00, 0xA0, 0xC9, 0x44, 0x1E, 0x20}};
const GUID kClsidTimelineSource = {
    0x5B3C8F01, 0x2D4A, 0x4C6E, {0x9A, 0x17, 0x3E, 0x60, 0x7B, 0x21, 0xC8, 0x4D}};
const GUID kClsidWMAsfReader = {0x187463A0, 0x5BB7, 0x11D3, {0xAC, 0xBE, 0x00, 0x80, 0xC7, 0x5E, 0x24, 0x6E}};
const GUID kClsidStreamSplitter = {
    0x5C1F4E2A, 0x93B7, 0x4D0E, {0xA6, 0x21, 0x7E, 0x08, 0xC4, 0x3B, 0x9F, 0x12}};
const GUID kClsidMediaSource = {0xE436EBB6, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const GUID kClsidVideoDecoder = {
    0x212690FB, 0x83E5, 0x4526, {0x8F, 0xD7, 0x74, 0x47, 0x8B, 0x79, 0x39, 0xCD}};
const GUID kClsidDvVideoDecoder = {
    0xB1B77C00, 0xC3E4, 0x11CF, {0xAF, 0x79, 0x00, 0xAA, 0x00, 0xB6, 0x7A, 0x42}};

} // namespace dshow
