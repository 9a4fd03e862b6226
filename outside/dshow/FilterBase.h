// The base of the stand-in's filters and pins: reference counting, pin lists, connection and media
// type agreement. The system filters are made from it, and tests make their own filters with it.
#pragma once

#include "outside/dshow/Graph.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace dshow {

class BaseFilter;
class CMemAllocator;

// One buffer travelling downstream on a streaming thread. Uncompressed samples carry their bytes;
// compressed ones the demuxer's packet and the stream's codec parameters (FFmpeg records).
struct StreamSample {
    const uint8_t* data = nullptr;
    int32_t size = 0;
    int64_t time = 0; // 100-ns units from the start of the file
    const void* packet = nullptr;
    const void* parameters = nullptr;
    // What a source says of the sample besides its start: its end time (valid with hasTimes; a
    // sample without times is shown at once), media times (-1: none), and its flags.
    int64_t stop = 0;
    bool hasTimes = true;
    int64_t mediaStart = -1;
    int64_t mediaStop = -1;
    bool syncPoint = false;
    bool discontinuity = false;
    bool preroll = false;
    // Keeps the bytes alive beyond the call for a filter that queues or holds the sample (a copy of
    // it is a reference); null when the bytes live only for the call.
    std::shared_ptr<const void> holder;
};

// What the graph offers filters while it streams.
class StreamContext {
public:
    virtual ~StreamContext() = default;
    // Set once Stop has begun; streaming threads end at the next sample.
    virtual bool Stopping() = 0;
    // Returns when the graph runs or stops.
    virtual void WaitWhilePaused() = 0;
    // With a clock, waits until the sample's presentation time; false when Stop cut the wait.
    virtual bool WaitUntil(int64_t time) = 0;
    // A renderer saw the end of its stream; the last one makes the graph post kEcComplete.
    virtual void RendererFinished() = 0;
    // The range set through the graph's seeking, 100-ns units; stop -1 for the end.
    virtual int64_t StartPosition() = 0;
    virtual int64_t StopPosition() = 0;
    // Posts a graph event with its first parameter (the second is 0).
    virtual void Notify(int32_t code, intptr_t param1) = 0;
    // The graph's state: paused or running while filters stream.
    virtual FilterState CurrentState() = 0;
};

extern const GUID kIidBasePin; // answers the BasePin itself, for the stand-in's own use

// A pin of a BaseFilter. Its references are the filter's: the pin lives as long as its filter.
// Connections change only while no stream runs.
class BasePin : public IPin {
public:
    BasePin(BaseFilter& filter, PinDirection direction, std::u16string name);
    BasePin(const BasePin&) = delete;
    BasePin& operator=(const BasePin&) = delete;
    virtual ~BasePin();

    HRESULT QueryInterface(const GUID& iid, void** object) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    HRESULT Connect(IPin* receiver, const MediaType* type) override;
    HRESULT ReceiveConnection(IPin* connector, const MediaType* type) override;
    HRESULT Disconnect() override;
    HRESULT ConnectedTo(IPin** peer) override;
    HRESULT ConnectionMediaType(MediaType* type) override;
    HRESULT QueryPinInfo(PinInfo* info) override;
    HRESULT QueryDirection(PinDirection* direction) override;
    HRESULT EnumMediaTypes(IEnumMediaTypes** types) override;
    HRESULT QueryAccept(const MediaType* type) override;

    BaseFilter& Filter() const { return filter_; }
    PinDirection Direction() const { return direction_; }
    const std::u16string& Name() const { return name_; }
    // The connected pin (not counted here beyond the connection's own reference), or null.
    IPin* Peer() const { return peer_; }
    // The same pin when it is one of the stand-in's own, else null.
    BasePin* PeerPin() const { return peerPin_; }
    const MediaType& Type() const { return type_; }

    // Further interfaces a pin may expose (null: none).
    virtual void* FindPinInterface(const GUID& iid);
    // Whether the pin takes (input) or can give (output) the type, and the types it proposes (format
    // blocks new[], freed by the caller): by default what its filter says of it.
    virtual bool AcceptsType(const MediaType& type);
    virtual std::vector<MediaType> ProposedTypes();
    // On an output pin, about to offer the type to a receiver: S_OK, or the failure the connecting
    // call answers (by default kVfwETypeNotAccepted when AcceptsType refuses).
    virtual HRESULT CheckConnectionType(const MediaType& type);
    // On the output pin, once the input has taken the connection: a failure undoes the connection on
    // both ends and fails the connecting call. S_OK by default.
    virtual HRESULT CompleteConnect(IPin* receiver);
    // On an input pin: the allocator of the connection, as the output that owns it tells it (null
    // when that output has none, or once the connection is gone). A filter that passes the buffers on
    // may hear of it (after the connection's types are agreed).
    virtual void NotifyAllocator(std::shared_ptr<CMemAllocator> allocator) {
        allocator_ = std::move(allocator);
    }
    const std::shared_ptr<CMemAllocator>& Allocator() const { return allocator_; }

    // On an output pin, on a streaming thread: hands the sample or the end of the stream to the
    // connected input's filter; nothing when unconnected.
    HRESULT Deliver(const StreamSample& sample);
    void DeliverEndOfStream();

private:
    HRESULT TryConnect(IPin* receiver, const MediaType& type);
    void Clear();

    BaseFilter& filter_;
    PinDirection direction_;
    std::u16string name_;
    IPin* peer_ = nullptr;                     // counted
    BasePin* peerPin_ = nullptr;               // the same pin, as the stand-in's own
    MediaType type_;                           // owns its format block while connected
    std::shared_ptr<CMemAllocator> allocator_; // an input's: the connected output's
};

// A filter with a fixed list of pins. Subclasses say which types a pin accepts and proposes, and
// expose further interfaces through FindInterface. Made with one reference for its creator.
class BaseFilter : public IBaseFilter {
public:
    explicit BaseFilter(const GUID& clsid);
    BaseFilter(const BaseFilter&) = delete;
    BaseFilter& operator=(const BaseFilter&) = delete;

    HRESULT QueryInterface(const GUID& iid, void** object) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    HRESULT EnumPins(IEnumPins** pins) override;
    HRESULT FindPin(const char16_t* id, IPin** pin) override;
    HRESULT QueryFilterInfo(FilterInfo* info) override;
    HRESULT JoinFilterGraph(IFilterGraph* graph, const char16_t* name) override;
    HRESULT GetClassID(GUID* clsid) override;

    // Whether the pin takes the type (input) or can give it (output). Inputs take any type unless
    // overridden; outputs give what ProposedTypes lists.
    virtual bool AcceptsType(const BasePin& pin, const MediaType& type);
    // The types the pin proposes, in order of preference; each format block is new[] and the caller
    // frees it (FreeMediaType).
    virtual std::vector<MediaType> ProposedTypes(const BasePin& pin);
    // Further interfaces of the filter (null: none); the caller adds the reference.
    virtual void* FindInterface(const GUID& iid);
    // For a filter that passes on what it takes: for an output, a copy of the type its first pin
    // (the input) was connected with; none for an input or while the input is unconnected.
    std::vector<MediaType> InputTypeFor(const BasePin& pin) const;

    // Streaming, called by the graph: Start when it leaves the stopped state, StopStreaming when it
    // returns there (a source joins its threads then).
    virtual void StartStreaming(StreamContext& context);
    virtual void StopStreaming();
    // Starting that can fail (a source whose producer refuses to start): a failure fails the graph's
    // Run or Pause, which then stops the filters it started. By default StartStreaming, S_OK.
    virtual HRESULT TryStartStreaming(StreamContext& context) {
        StartStreaming(context);
        return com::kSOk;
    }
    // A sample or the end of the stream arriving on an input pin, on a streaming thread. By default
    // samples are dropped and the end is passed on to every output.
    virtual HRESULT Receive(BasePin& input, const StreamSample& sample);
    virtual void EndOfStream(BasePin& input);
    // A renderer reports the end of its stream to the graph, which waits for every connected one.
    virtual bool IsRenderer() const;
    // Set by the graph from before the filter starts streaming until after it has stopped: while
    // it is set, threads may deliver through the filter's connections, which are therefore kept.
    bool Active() const { return active_; }
    void SetActive(bool active) { active_ = active; }

    BasePin& AddPin(PinDirection direction, const std::u16string& name);
    // A pin of a BasePin subclass (made over this filter).
    BasePin& AddPin(std::unique_ptr<BasePin> pin);
    const std::vector<std::unique_ptr<BasePin>>& Pins() const { return pins_; }
    IFilterGraph* Graph() const { return graph_; }
    const std::u16string& Name() const { return name_; }

protected:
    virtual ~BaseFilter();

private:
    std::atomic<uint32_t> references_{1};
    std::atomic<bool> active_{false};
    GUID clsid_;
    std::vector<std::unique_ptr<BasePin>> pins_;
    IFilterGraph* graph_ = nullptr; // not counted: the graph holds the filter
    std::u16string name_;
};

// The base of renderers: presents each sample at its time when the graph has a clock, and
// reports the end of the stream.
class RendererFilter : public BaseFilter {
public:
    explicit RendererFilter(const GUID& clsid) : BaseFilter(clsid) {}
    void StartStreaming(StreamContext& context) override { context_ = &context; }
    void StopStreaming() override { context_ = nullptr; }
    HRESULT Receive(BasePin& input, const StreamSample& sample) override;
    void EndOfStream(BasePin& input) override;
    bool IsRenderer() const override { return true; }

private:
    StreamContext* context_ = nullptr;
};

// Makes an object with one reference, asks it for iid and drops the creation reference: the
// standard body of a class factory.
template <typename T> HRESULT CreateObject(const GUID& iid, void** object) {
    T* made = new T();
    const HRESULT result = made->QueryInterface(iid, object);
    made->Release();
    return result;
}

// Whether a video or other media type fits a wanted one: null major type or subtype match anything.
bool TypeMatches(const MediaType& type, const Guid& major, const Guid& subtype);

} // namespace dshow
