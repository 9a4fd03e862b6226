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
    const MediaType& Type() const { return type_; }

    // Further interfaces a pin may expose (null: none).
    virtual void* FindPinInterface(const GUID& iid);

private:
    HRESULT TryConnect(IPin* receiver, const MediaType& type);
    void Clear();

    BaseFilter& filter_;
    PinDirection direction_;
    std::u16string name_;
    IPin* peer_ = nullptr; // counted
    MediaType type_;       // owns its format block while connected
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
    GUID clsid_;
    std::vector<std::unique_ptr<BasePin>> pins_;
    IFilterGraph* graph_ = nullptr; // not counted: the graph holds the filter
    std::u16string name_;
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
