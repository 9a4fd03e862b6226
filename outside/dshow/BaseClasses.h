// The filter-writing base classes of the video graph stand-in, written for the engine's own filters: an
// aggregatable unknown, a filter whose lifetime is its owner's, a rendered input pin and a seeking pass-
// through. They sit on the stand-in's BaseFilter and BasePin, so the graph streams into them as into
// its own filters.
#pragma once

#include "outside/dshow/FilterBase.h"
#include "outside/dshow/Graph.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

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

} // namespace dshow
