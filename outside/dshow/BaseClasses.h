// The filter-writing base classes of the video graph stand-in, written for the engine's own filters: an
// aggregatable unknown, a filter whose lifetime is its owner's, a rendered input pin, a seeking pass-
// through, an output pin with its connection's allocator, and a push source whose streams fill
// samples on threads of their own. They sit on the stand-in's BaseFilter and BasePin, so the graph
// streams into them as into its own filters.
#pragma once

#include "outside/dshow/FilterBase.h"
#include "outside/dshow/Graph.h"
#include "outside/dshow/MediaSample.h"
#include "outside/dshow/StreamClock.h"

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace dshow {

// The lock a filter and its pins share.
using CCritSec = std::recursive_mutex;

// The unknown every object of the base classes answers through: the owner's when aggregated, else its
// own (the non-delegating one).
struct INonDelegatingUnknown {
    virtual HRESULT NonDelegatingQueryInterface(const GUID& iid, void** object) = 0;
    virtual uint32_t NonDelegatingAddRef() = 0;
    virtual uint32_t NonDelegatingRelease() = 0;

protected:
    ~INonDelegatingUnknown() = default;
};

// An object with a reference count of its own (starting at 0) that may be aggregated by an outer
// unknown; deleted when its count returns to 0.
class CUnknown : public INonDelegatingUnknown {
public:
    CUnknown(const char* name, IUnknown* outer);
    CUnknown(const CUnknown&) = delete;
    CUnknown& operator=(const CUnknown&) = delete;
    virtual ~CUnknown();

    // IUnknown: the non-delegating unknown itself; anything else E_NOINTERFACE.
    HRESULT NonDelegatingQueryInterface(const GUID& iid, void** object) override;
    uint32_t NonDelegatingAddRef() override;
    uint32_t NonDelegatingRelease() override;

    // Where interface calls go: the outer unknown, or this object's own.
    IUnknown* GetOwner() const { return owner_; }
    const std::string& Name() const { return name_; }

private:
    // The object's own IUnknown, over the non-delegating calls.
    struct Inner final : IUnknown {
        explicit Inner(CUnknown& self) : self_(self) {}
        HRESULT QueryInterface(const GUID& iid, void** object) override {
            return self_.NonDelegatingQueryInterface(iid, object);
        }
        uint32_t AddRef() override { return self_.NonDelegatingAddRef(); }
        uint32_t Release() override { return self_.NonDelegatingRelease(); }
        CUnknown& self_;
    };

    std::string name_;
    std::atomic<int32_t> references_{0};
    Inner inner_{*this};
    IUnknown* owner_;
};

// Hands out an interface pointer with a reference (through the object's own counting).
template <typename Interface> HRESULT GetInterface(Interface* pointer, void** object) {
    if (object == nullptr) return com::kEPointer;
    *object = pointer;
    pointer->AddRef();
    return com::kSOk;
}

class CBaseInputPin;

// A renderer filter whose references are its owner's: QueryInterface, AddRef and Release go to the owner
// unknown, and the owner deletes the filter. Answers IBaseFilter and IMediaFilter itself. Stop, Pause and
// Run follow the graph's streaming under the filter lock.
class CBaseFilter : public RendererFilter, public IMediaFilter {
public:
    CBaseFilter(const char* name, IUnknown* owner, CCritSec* lock, const GUID& clsid);
    ~CBaseFilter() override;

    HRESULT QueryInterface(const GUID& iid, void** object) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    // The filter's own interfaces: IBaseFilter (and IUnknown), IMediaFilter; E_NOINTERFACE otherwise.
    HRESULT NonDelegatingQueryInterface(const GUID& iid, void** object);

    HRESULT SetSyncSource(IReferenceClock* clock) override;
    HRESULT GetSyncSource(IReferenceClock** clock) override;

    virtual int GetPinCount() = 0;
    virtual CBaseInputPin* GetPin(int index) = 0;
    virtual HRESULT Stop();
    virtual HRESULT Pause();
    virtual HRESULT Run(int64_t start);
    FilterState State() const { return state_; }
    CCritSec* Lock() const { return lock_; }

    // Streaming from the graph: the pins decide about types, samples and the end of the stream.
    bool AcceptsType(const BasePin& pin, const MediaType& type) override;
    HRESULT Receive(BasePin& input, const StreamSample& sample) override;
    void EndOfStream(BasePin& input) override;
    void StartStreaming(StreamContext& context) override;
    void StopStreaming() override;

    // The base behaviour at the end of a rendered stream: tell the graph.
    void SignalEndOfStream(BasePin& input) { RendererFilter::EndOfStream(input); }

private:
    std::string name_;
    IUnknown* owner_;
    CCritSec* lock_;
    FilterState state_ = kStateStopped;
    IReferenceClock* clock_ = nullptr; // counted
};

// An input pin whose filter decides its lifetime. Subclasses check types and take samples.
class CBaseInputPin : public BasePin {
public:
    CBaseInputPin(const char* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* result,
                  const char16_t* name);

    // S_OK accepts, anything else refuses.
    virtual HRESULT CheckMediaType(const MediaType& type) = 0;
    virtual HRESULT Receive(const StreamSample& sample) = 0;
    // Passes the end on (a rendered pin signals it to the graph).
    virtual HRESULT EndOfStream();
    virtual HRESULT NewSegment(int64_t start, int64_t stop, double rate);
    CCritSec* PinLock() const { return lock_; }
    CBaseFilter& Owner() const { return owner_; }

private:
    CBaseFilter& owner_;
    CCritSec* lock_;
};

// An input pin at the end of the stream: its end of stream is reported to the graph.
class CRenderedInputPin : public CBaseInputPin {
public:
    using CBaseInputPin::CBaseInputPin;
    HRESULT EndOfStream() override;
    // Which outputs the input feeds: none answered here.
    virtual HRESULT QueryInternalConnections(IPin** pins, uint32_t* count);
};

// Seeking of a renderer passed upstream: IMediaSeeking calls go to the pin connected to the given input
// pin (VFW_E_NOT_CONNECTED without one, E_NOTIMPL when it does not seek).
class CPosPassThru : public CUnknown, public IMediaSeeking {
public:
    CPosPassThru(const char* name, IUnknown* owner, HRESULT* result, IPin* pin);

    HRESULT QueryInterface(const GUID& iid, void** object) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT NonDelegatingQueryInterface(const GUID& iid, void** object) override;

    HRESULT GetDuration(int64_t* duration) override;
    HRESULT GetCurrentPosition(int64_t* position) override;
    HRESULT GetStopPosition(int64_t* stop) override;
    HRESULT SetPositions(int64_t* current, uint32_t currentFlags, int64_t* stop, uint32_t stopFlags) override;

private:
    // The upstream seeking interface with a reference, or the failure.
    HRESULT Upstream(Ref<IMediaSeeking>& seeking);
    IPin* pin_; // not counted: the pin outlives the pass-through
};

// A renderer: the COM object of a filter with one rendered input pin, answering IBaseFilter and
// IMediaFilter by its filter part and IMediaSeeking by a pass-through upstream (made on the first
// request). Each sample waits for its presentation time on the graph's clock (at once without one) and
// goes to DoRenderSample; the end of the stream is reported to the graph.
class CBaseRenderer : public CUnknown {
public:
    CBaseRenderer(const GUID& clsid, const char* name, IUnknown* outer, HRESULT* result,
                  const char16_t* pinName = u"In");
    ~CBaseRenderer() override;

    HRESULT NonDelegatingQueryInterface(const GUID& iid, void** object) override;

    // S_OK accepts the type of a connecting pin, anything else refuses it.
    virtual HRESULT CheckMediaType(const MediaType& type) = 0;
    // The sample at its time; the answer goes back upstream.
    virtual HRESULT DoRenderSample(const StreamSample& sample) = 0;

    CBaseFilter& Filter() const { return *filter_; }
    CBaseInputPin& InputPin() const { return *pin_; }
    CCritSec* InterfaceLock() { return &lock_; }

private:
    class FilterPart;
    class InputPart;
    CCritSec lock_;
    std::unique_ptr<CBaseFilter> filter_;
    CBaseInputPin* pin_ = nullptr; // owned by the filter part
    std::unique_ptr<CPosPassThru> position_;
};

// An in-place transform: an input pin "Input" and an output pin "Output" that offers and gives the
// input's type and delivers the input's samples themselves (their bytes shared read-only, their flags
// as Transform leaves them). Answers IMediaFilter with the clock the graph hands it, and its stream
// time from the start of streaming.
class CTransInPlaceFilter : public BaseFilter, public IMediaFilter {
public:
    CTransInPlaceFilter(const char* name, IUnknown* outer, const GUID& clsid, HRESULT* result);

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        return BaseFilter::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return BaseFilter::AddRef(); }
    uint32_t Release() override { return BaseFilter::Release(); }
    void* FindInterface(const GUID& iid) override;

    HRESULT SetSyncSource(IReferenceClock* clock) override { return clock_.SetSyncSource(clock); }
    HRESULT GetSyncSource(IReferenceClock** clock) override { return clock_.GetSyncSource(clock); }
    HRESULT StreamTime(int64_t* time) const { return clock_.StreamTime(time); }

    // S_OK accepts the input type, anything else refuses it.
    virtual HRESULT CheckInputType(const MediaType& type) = 0;
    // S_OK delivers the sample downstream, S_FALSE drops it (S_OK to the upstream filter); an error
    // goes back upstream undelivered.
    virtual HRESULT Transform(StreamSample& sample) = 0;
    // When streaming starts (after the stream time has been restarted) and stops.
    virtual void OnStartStreaming() {}
    virtual void OnStopStreaming() {}

    bool AcceptsType(const BasePin& pin, const MediaType& type) override;
    std::vector<MediaType> ProposedTypes(const BasePin& pin) override;
    void StartStreaming(StreamContext& context) override;
    void StopStreaming() override { OnStopStreaming(); }
    HRESULT Receive(BasePin& input, const StreamSample& sample) override;

    BasePin& InputPin() const { return *Pins()[0]; }
    BasePin& OutputPin() const { return *Pins()[1]; }

private:
    StreamClock clock_;
};

inline constexpr HRESULT kVfwSNoMoreItems = 0x00040103;
inline constexpr HRESULT kVfwENoAllocator = int32_t(0x8004020A);

// An output pin with its connection's allocator: on connecting it decides the allocator (by default
// it makes a CMemAllocator and lets the filter size it with DecideBufferSize) and tells the input;
// going active commits an allocator it made, going inactive decommits it (which releases a thread
// waiting for a buffer). Its types come from GetMediaType and CheckMediaType.
class CBaseOutputPin : public BasePin {
public:
    CBaseOutputPin(const char* objectName, BaseFilter* filter, CCritSec* lock, HRESULT* result,
                   const char16_t* name);

    // The type at a position: S_OK, kVfwSNoMoreItems past the last, E_INVALIDARG below 0; the format
    // block is new[] (FreeMediaType).
    virtual HRESULT GetMediaType(int32_t position, MediaType* type) = 0;
    // S_OK accepts, anything else refuses.
    virtual HRESULT CheckMediaType(const MediaType& type) = 0;
    // Asks the allocator for the buffers the stream needs (SetProperties) and checks what it got.
    virtual HRESULT DecideBufferSize(CMemAllocator* allocator, AllocatorProperties* request) = 0;
    // The connection's allocator, told to the input: by default a new one sized by DecideBufferSize,
    // which the pin commits while active. A pin that passes on another connection's buffers answers
    // that connection's allocator instead (or null), and leaves its commitment to its owner.
    virtual HRESULT DecideAllocator(IPin* receiver, std::shared_ptr<CMemAllocator>& allocator);

    virtual HRESULT Active();
    virtual HRESULT Inactive();
    // A free sample of the allocator with one reference, waiting while every buffer is out;
    // kErrorNotCommitted while inactive (also when deactivation ends the wait), kVfwENoAllocator
    // while unconnected.
    HRESULT GetDeliveryBuffer(CMediaSample** sample);
    // Hands the sample to the connected input; the caller keeps its own reference.
    HRESULT Deliver(CMediaSample* sample);
    // The connection's allocator; null while unconnected.
    CMemAllocator* Allocator() const { return allocator_.get(); }

    bool AcceptsType(const MediaType& type) override;
    // CheckMediaType's failure as it is, but that a refusal without a reason of its own (S_FALSE or
    // another success, E_FAIL, E_INVALIDARG) is kVfwETypeNotAccepted.
    HRESULT CheckConnectionType(const MediaType& type) override;
    std::vector<MediaType> ProposedTypes() override;
    HRESULT CompleteConnect(IPin* receiver) override;
    HRESULT Disconnect() override;
    CCritSec* PinLock() const { return lock_; }

private:
    CCritSec* lock_;
    std::shared_ptr<CMemAllocator> allocator_;
    bool owned_ = false; // made by this pin, which commits it
};

class CSourceStream;

// A push source: a filter of output streams (CSourceStream pins it makes in its constructor) that
// start their threads when the graph leaves the stopped state and join them when it returns there.
// Answers IMediaFilter with the clock the graph hands it, and its stream time.
class CSource : public BaseFilter, public IMediaFilter {
public:
    CSource(const char* name, IUnknown* outer, const GUID& clsid);

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        return BaseFilter::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return BaseFilter::AddRef(); }
    uint32_t Release() override { return BaseFilter::Release(); }
    void* FindInterface(const GUID& iid) override;

    HRESULT SetSyncSource(IReferenceClock* clock) override { return clock_.SetSyncSource(clock); }
    HRESULT GetSyncSource(IReferenceClock** clock) override { return clock_.GetSyncSource(clock); }
    // The graph's state while streaming (stopped otherwise), never waiting.
    HRESULT GetState(int32_t timeoutMs, FilterState* state) override;
    // The clock's time since the streams started; VFW_E_NO_CLOCK without a clock.
    HRESULT StreamTime(int64_t* time) const { return clock_.StreamTime(time); }

    // Activates every stream; the first failure deactivates those started and fails the start.
    HRESULT TryStartStreaming(StreamContext& context) override;
    void StartStreaming(StreamContext& context) override { (void)TryStartStreaming(context); }
    void StopStreaming() override;

    CCritSec* pStateLock() { return &stateLock_; }
    StreamContext* Context() const { return context_; }
    int GetPinCount() const { return int(Pins().size()); }

private:
    CCritSec stateLock_;
    StreamClock clock_;
    std::atomic<StreamContext*> context_{nullptr};
};

// An output stream of a CSource with a thread of its own: the thread runs OnThreadCreate (whose
// failure fails the activation), then takes a buffer, has FillBuffer fill it and delivers it, until the
// stream goes inactive or FillBuffer answers S_FALSE (the end of the stream) or an error (the end of
// the stream and EC_ERRORABORT to the graph); OnThreadDestroy ends it. A refused delivery ends it too.
// A subclass's destructor must deactivate the stream (its filter's StopStreaming) before its own
// members go.
class CSourceStream : public CBaseOutputPin {
public:
    CSourceStream(const char* objectName, HRESULT* result, CSource* filter, const char16_t* name);
    ~CSourceStream() override;

    HRESULT Active() override;
    HRESULT Inactive() override;

protected:
    virtual HRESULT FillBuffer(CMediaSample* sample) = 0;
    virtual HRESULT OnThreadCreate() { return com::kSOk; }
    virtual HRESULT OnThreadDestroy() { return com::kSOk; }
    virtual HRESULT OnThreadStartPlay() { return com::kSOk; }
    CSource* m_pFilter;

private:
    void ThreadProc(std::promise<HRESULT>& created);
    std::thread thread_;
    std::atomic<bool> stop_{false};
};

} // namespace dshow
