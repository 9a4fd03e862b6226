// Filters and pins of the graph stand-in: counting, pin lists, connections and type agreement.
#include "outside/dshow/FilterBase.h"

#include "outside/dshow/Enumerators.h"

#include <cstring>
#include <utility>

namespace dshow {

// Implements pins and filters that agree on a media type, hold each other by reference and pass
// samples downstream. Connect on an output gathers candidate types and hands them to TryConnect,
// which calls ReceiveConnection on the input; each end then keeps its own counted peer and its own
// copy of the type. Pins have no count of their own: their references go to the owning filter, so
// a connected pair keeps both filters alive until both ends are disconnected. While streaming,
// Deliver calls the peer filter's Receive directly on the caller's thread.
bool TypeMatches(const MediaType& type, const Guid& major, const Guid& subtype) {
    return (major == kGuidNull || type.majorType == major) &&
           (subtype == kGuidNull || type.subtype == subtype);
}

BasePin::BasePin(BaseFilter& filter, PinDirection direction, std::u16string name)
    : filter_(filter), direction_(direction), name_(std::move(name)) {}

BasePin::~BasePin() {
    Clear();
}

void BasePin::Clear() {
    // The uncounted shortcut goes first, since it relies on the reference released below.
    peerPin_ = nullptr;
    allocator_.reset();
    if (peer_) {
        IPin* old = peer_;
        // Cleared before Release, because that call may destroy the peer's filter and its pins,
        // which release this end in turn; nothing reached from there may find the old pointer
        // still set.
        peer_ = nullptr;
        old->Release();
    }
    FreeMediaType(type_);
    type_ = MediaType{};
}

HRESULT BasePin::QueryInterface(const GUID& iid, void** object) {
    if (!object) return com::kEPointer;
    *object = nullptr;
    // The stored pointer must already have the type the caller will read back from void*, hence
    // the cast here and the separate BasePin branch.
    if (iid == com::kIidIUnknown || iid == kIidIPin) {
        *object = static_cast<IPin*>(this);
    } else if (iid == kIidBasePin) {
        *object = this;
    } else if (void* extra = FindPinInterface(iid)) {
        *object = extra;
    } else {
        return com::kENoInterface;
    }
    AddRef();
    return com::kSOk;
}

uint32_t BasePin::AddRef() {
    return filter_.AddRef();
}

uint32_t BasePin::Release() {
    return filter_.Release();
}

void* BasePin::FindPinInterface(const GUID&) {
    return nullptr;
}

bool BasePin::AcceptsType(const MediaType& type) {
    return filter_.AcceptsType(*this, type);
}

std::vector<MediaType> BasePin::ProposedTypes() {
    return filter_.ProposedTypes(*this);
}

HRESULT BasePin::CompleteConnect(IPin*) {
    return com::kSOk;
}

HRESULT BasePin::CheckConnectionType(const MediaType& type) {
    return AcceptsType(type) ? com::kSOk : kVfwETypeNotAccepted;
}

// Tries one type. Until the receiver has accepted, nothing on this pin changes, so Connect can go
// on to the next candidate after a refusal.
HRESULT BasePin::TryConnect(IPin* receiver, const MediaType& type) {
    if (const HRESULT checked = CheckConnectionType(type); checked != com::kSOk) return checked;
    const HRESULT result = receiver->ReceiveConnection(this, &type);
    if (com::Failed(result)) return result;
    receiver->AddRef();
    peer_ = receiver;
    // A receiver that is no BasePin still connects, but peerPin_ stays null and Deliver then
    // answers kVfwENotConnected.
    BasePin* own = nullptr;
    if (com::Succeeded(receiver->QueryInterface(kIidBasePin, reinterpret_cast<void**>(&own)))) {
        peerPin_ = own;
        // Dropped at once: the reference in peer_ already keeps the pin's filter alive.
        own->Release();
    }
    CopyMediaType(type_, type);
    // Called last, so an override already sees the peer and the agreed type on both ends.
    const HRESULT completed = CompleteConnect(receiver);
    if (com::Failed(completed)) {
        // The receiver holds its own reference to this pin, so its end must be undone too, and
        // while this end still keeps it alive.
        receiver->Disconnect();
        Clear();
        return completed;
    }
    return com::kSOk;
}

HRESULT BasePin::Connect(IPin* receiver, const MediaType* type) {
    if (!receiver) return com::kEPointer;
    if (direction_ != kPinOutput) return kVfwEInvalidDirection;
    if (peer_) return kVfwEAlreadyConnected;
    // Preset to output, so a receiver that fails to report a direction is refused.
    PinDirection other = kPinOutput;
    receiver->QueryDirection(&other);
    if (other != kPinInput) return kVfwEInvalidDirection;
    // A type with both GUIDs set gets a single try and its exact error. With a video major type
    // and a null subtype, the candidates below are tried instead, and their separate errors become
    // kVfwENoAcceptableTypes.
    if (type && type->majorType != kGuidNull && type->subtype != kGuidNull)
        return TryConnect(receiver, *type);
    // Own proposals first, then the receiver's; a partial type narrows them.
    std::vector<MediaType> candidates = ProposedTypes();
    Ref<IEnumMediaTypes> theirs;
    if (com::Succeeded(receiver->EnumMediaTypes(theirs.Out())) && theirs) {
        MediaType* next = nullptr;
        while (theirs->Next(1, &next, nullptr) == com::kSOk) {
            candidates.push_back(*next);
            delete next; // the format block moved into candidates
        }
    }
    HRESULT result = kVfwENoAcceptableTypes;
    for (const MediaType& candidate : candidates) {
        if (result == com::kSOk) break;
        if (type && !TypeMatches(candidate, type->majorType, type->subtype)) continue;
        const HRESULT tried = TryConnect(receiver, candidate);
        if (com::Succeeded(tried)) result = com::kSOk;
    }
    // Frees every block, the chosen one's too: both ends made deep copies.
    for (MediaType& candidate : candidates) FreeMediaType(candidate);
    return result;
}

// The input's half of a connection. It leaves peerPin_ null, as only outputs deliver through it.
HRESULT BasePin::ReceiveConnection(IPin* connector, const MediaType* type) {
    if (!connector || !type) return com::kEPointer;
    if (direction_ != kPinInput) return kVfwEInvalidDirection;
    if (peer_) return kVfwEAlreadyConnected;
    if (!AcceptsType(*type)) return kVfwETypeNotAccepted;
    connector->AddRef();
    peer_ = connector;
    CopyMediaType(type_, *type);
    return com::kSOk;
}

// Undoes this end only; the peer keeps its reference and type until its own Disconnect.
HRESULT BasePin::Disconnect() {
    if (!peer_) return com::kSFalse;
    // A streaming thread may be delivering through the connection (and holding the peer alive by it).
    if (filter_.Active()) return kVfwENotStopped;
    Clear();
    return com::kSOk;
}

HRESULT BasePin::ConnectedTo(IPin** peer) {
    if (!peer) return com::kEPointer;
    *peer = peer_;
    if (!peer_) return kVfwENotConnected;
    peer_->AddRef();
    return com::kSOk;
}

HRESULT BasePin::ConnectionMediaType(MediaType* type) {
    // Emptied first, so the caller can free the result even when unconnected.
    if (!type) return com::kEPointer;
    *type = MediaType{};
    if (!peer_) return kVfwENotConnected;
    CopyMediaType(*type, type_);
    return com::kSOk;
}

HRESULT BasePin::QueryPinInfo(PinInfo* info) {
    if (!info) return com::kEPointer;
    info->filter = &filter_;
    // This reference passes to the caller, who must release info->filter.
    filter_.AddRef();
    info->direction = direction_;
    info->name = name_;
    return com::kSOk;
}

HRESULT BasePin::QueryDirection(PinDirection* direction) {
    if (!direction) return com::kEPointer;
    *direction = direction_;
    return com::kSOk;
}

HRESULT BasePin::EnumMediaTypes(IEnumMediaTypes** types) {
    if (!types) return com::kEPointer;
    *types = new MediaTypeEnumerator(ProposedTypes());
    return com::kSOk;
}

HRESULT BasePin::QueryAccept(const MediaType* type) {
    if (!type) return com::kEPointer;
    return AcceptsType(*type) ? com::kSOk : com::kSFalse;
}

HRESULT BasePin::Deliver(const StreamSample& sample) {
    if (!peerPin_) return kVfwENotConnected;
    return peerPin_->Filter().Receive(*peerPin_, sample);
}

void BasePin::DeliverEndOfStream() {
    if (peerPin_) peerPin_->Filter().EndOfStream(*peerPin_);
}

void BaseFilter::StartStreaming(StreamContext&) {}

void BaseFilter::StopStreaming() {}

HRESULT BaseFilter::Receive(BasePin&, const StreamSample&) {
    return com::kSOk;
}

void BaseFilter::EndOfStream(BasePin&) {
    for (const auto& pin : pins_) {
        if (pin->Direction() == kPinOutput) pin->DeliverEndOfStream();
    }
}

bool BaseFilter::IsRenderer() const {
    return false;
}

HRESULT RendererFilter::Receive(BasePin&, const StreamSample& sample) {
    // The wait blocks the delivering thread, which paces the source; false means the graph
    // stopped.
    if (context_ && !context_->WaitUntil(sample.time)) return kVfwEWrongState;
    return com::kSOk;
}

void RendererFilter::EndOfStream(BasePin&) {
    if (context_) context_->RendererFinished();
}

const GUID kIidBasePin = {0x6A1F3C20, 0x4B1E, 0x4F59, {0x9C, 0x3D, 0x21, 0x7E, 0x55, 0x0B, 0x8A, 0x41}};

BaseFilter::BaseFilter(const GUID& clsid) : clsid_(clsid) {}

BaseFilter::~BaseFilter() = default;

HRESULT BaseFilter::QueryInterface(const GUID& iid, void** object) {
    if (!object) return com::kEPointer;
    *object = nullptr;
    if (iid == com::kIidIUnknown || iid == kIidIBaseFilter) {
        *object = static_cast<IBaseFilter*>(this);
    } else if (void* extra = FindInterface(iid)) {
        *object = extra;
    } else {
        return com::kENoInterface;
    }
    AddRef();
    return com::kSOk;
}

uint32_t BaseFilter::AddRef() {
    return ++references_;
}

uint32_t BaseFilter::Release() {
    // Kept in a local because the member is gone after the delete.
    const uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
}

HRESULT BaseFilter::EnumPins(IEnumPins** pins) {
    if (!pins) return com::kEPointer;
    std::vector<Ref<IPin>> list;
    for (const auto& pin : pins_) list.emplace_back(pin.get());
    *pins = new PinEnumerator(std::move(list));
    return com::kSOk;
}

HRESULT BaseFilter::FindPin(const char16_t* id, IPin** pin) {
    if (!id || !pin) return com::kEPointer;
    *pin = nullptr;
    for (const auto& candidate : pins_) {
        if (candidate->Name() == id) {
            *pin = candidate.get();
            candidate->AddRef();
            return com::kSOk;
        }
    }
    return kVfwENotFound;
}

HRESULT BaseFilter::QueryFilterInfo(FilterInfo* info) {
    if (!info) return com::kEPointer;
    info->name = name_;
    info->graph = graph_;
    if (graph_) graph_->AddRef();
    return com::kSOk;
}

HRESULT BaseFilter::JoinFilterGraph(IFilterGraph* graph, const char16_t* name) {
    // Held without a reference, so the graph must call again with null before it goes.
    graph_ = graph;
    name_ = name ? name : u"";
    return com::kSOk;
}

HRESULT BaseFilter::GetClassID(GUID* clsid) {
    if (!clsid) return com::kEPointer;
    *clsid = clsid_;
    return com::kSOk;
}

bool BaseFilter::AcceptsType(const BasePin& pin, const MediaType& type) {
    if (pin.Direction() == kPinInput) return true;
    bool found = false;
    std::vector<MediaType> proposed = ProposedTypes(pin);
    // No early exit on a match, since each proposal's format block must be freed. A proposal with
    // a null subtype accepts any subtype of its major type.
    for (MediaType& candidate : proposed) {
        if (TypeMatches(type, candidate.majorType, candidate.subtype)) found = true;
        FreeMediaType(candidate);
    }
    return found;
}

std::vector<MediaType> BaseFilter::ProposedTypes(const BasePin&) {
    return {};
}

std::vector<MediaType> BaseFilter::InputTypeFor(const BasePin& pin) const {
    // Needs at least one pin, and the input must have been added first.
    const BasePin& input = *pins_[0];
    if (pin.Direction() != kPinOutput || input.Peer() == nullptr) return {};
    MediaType copy;
    CopyMediaType(copy, input.Type());
    return {copy};
}

void* BaseFilter::FindInterface(const GUID&) {
    return nullptr;
}

BasePin& BaseFilter::AddPin(PinDirection direction, const std::u16string& name) {
    return AddPin(std::make_unique<BasePin>(*this, direction, name));
}

BasePin& BaseFilter::AddPin(std::unique_ptr<BasePin> pin) {
    pins_.push_back(std::move(pin));
    // The reference stays valid as the list grows, because only the owning pointers move.
    return *pins_.back();
}

} // namespace dshow
