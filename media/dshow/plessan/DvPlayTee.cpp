// The DvPlayTee filter: capture through its queue, preview when free and due, the preview samples'
// wrappers, and the end of the stream on both outputs.
#include "media/dshow/plessan/DvPlayTee.h"

#include "outside/win32/files/Kernel.h"

namespace media::dshow {

namespace {

// Splits one input stream over two outputs. Receive is the hub: under lock_ it gives the sample to
// the capture pin's queue, then decides whether DeliverPreview sends a wrapped sample over the
// same bytes to the preview pin. Starting and stopping create and drop the queues under the same
// lock, and a null context_ marks the filter as not streaming. The pins are kept to one type by
// asking the graph to reconnect whichever side differs, and the input's allocator is handed on to
// the outputs' downstream pins.
constexpr int32_t kPreviewEvery = 30;

const SetupMediaType kVideoAny[] = {{&::dshow::kMediaTypeVideo, nullptr}};
const SetupPin kTeePins[] = {
    {"Input", false, false, false, false, kVideoAny, 1},
    {"Capture", false, true, false, false, kVideoAny, 1},
    {"Preview", false, true, false, false, kVideoAny, 1},
};
const SetupFilter kTeeSetup{&kClsidDvPlayTee, "DvPlayTee", 0x200000, 3, kTeePins};

com::IUnknown* CreateDvPlayTee(com::IUnknown* outer, HRESULT* result) {
    if (outer != nullptr) {
        *result = com::kClassENoAggregation;
        return nullptr;
    }
    auto* filter = new (std::nothrow) DvPlayTee();
    *result = filter != nullptr ? com::kSOk : com::kEOutOfMemory;
    return filter != nullptr ? static_cast<::dshow::IBaseFilter*>(filter) : nullptr;
}

// A preview sample: the input's bytes, kept alive while downstream holds it; its last release lowers
// the preview pin's held count.
struct PreviewWrapper {
    std::shared_ptr<const void> input;
    std::shared_ptr<std::atomic<int32_t>> held;
    // held has to be set before a wrapper dies, because its counter is lowered here without a null
    // test.
    ~PreviewWrapper() { --*held; }
};

// Format blocks are not compared, so two types that differ just there count as the same and cause
// no reconnection.
bool SameType(const ::dshow::MediaType& a, const ::dshow::MediaType& b) {
    return a.majorType == b.majorType && a.subtype == b.subtype;
}

} // namespace

const FactoryTemplate kDvPlayTeeTemplate{"DvPlayTee", &kClsidDvPlayTee, &CreateDvPlayTee, &kTeeSetup};

PravelLog& DvPlayTeeLog() {
    // Built on first use, so a static object in another source file can call this from its
    // constructor. The log is then complete before that object is, and is destroyed after it.
    static PravelLog log;
    return log;
}

TeeInputPin::TeeInputPin(DvPlayTee& filter) : BasePin(filter, ::dshow::kPinInput, u"Input"), tee_(filter) {}

HRESULT TeeInputPin::ReceiveConnection(::dshow::IPin* connector, const ::dshow::MediaType* type) {
    const HRESULT received = BasePin::ReceiveConnection(connector, type);
    if (received == com::kSOk) tee_.ReconnectOutputsOfOtherTypes(nullptr);
    return received;
}

// The base call comes first because ShareInputAllocator reads the allocator back from the input
// pin.
void TeeInputPin::NotifyAllocator(std::shared_ptr<::dshow::CMemAllocator> allocator) {
    BasePin::NotifyAllocator(std::move(allocator));
    tee_.ShareInputAllocator();
}

// Position 0 is the input's current type; position n from 1 up is the upstream pin's nth offer, so
// 2 gives its second. Each call enumerates afresh and frees the types it skips.
HRESULT TeeOutputPin::GetMediaType(int32_t position, ::dshow::MediaType* type) {
    if (type == nullptr) return com::kEPointer;
    if (position < 0) return com::kEInvalidArg;
    const ::dshow::BasePin& input = *Filter().Pins()[0];
    if (input.Peer() == nullptr) return ::dshow::kVfwENotConnected;
    if (position == 0) {
        ::dshow::CopyMediaType(*type, input.Type());
        return com::kSOk;
    }
    // Then what the upstream pin offers, in its order.
    ::dshow::Ref<::dshow::IEnumMediaTypes> offered;
    if (com::Failed(input.Peer()->EnumMediaTypes(offered.Out())) || !offered)
        return ::dshow::kVfwSNoMoreItems;
    for (int32_t at = 1;; ++at) {
        ::dshow::MediaType* next = nullptr;
        if (offered->Next(1, &next, nullptr) != com::kSOk || next == nullptr)
            return ::dshow::kVfwSNoMoreItems;
        if (at == position) {
            *type = *next; // the format block moves into the answer
            // Plain delete frees the structure alone; DeleteMediaType would also free the format
            // block that the caller now owns.
            delete next;
            return com::kSOk;
        }
        ::dshow::DeleteMediaType(next);
    }
}

HRESULT TeeOutputPin::CheckMediaType(const ::dshow::MediaType& type) {
    const ::dshow::BasePin& input = *Filter().Pins()[0];
    if (input.Peer() == nullptr) return ::dshow::kVfwENotConnected;
    // Every output carries the input's type: the upstream pin must be able to give it, and each
    // other connected output's downstream pin to take it.
    if (input.Peer()->QueryAccept(&type) != com::kSOk) return ::dshow::kVfwETypeNotAccepted;
    const auto& tee = static_cast<const DvPlayTee&>(Filter());
    for (size_t i = 0; i < 2; ++i) {
        const TeeOutputPin& other = tee.Output(i);
        if (&other == this || other.Peer() == nullptr) continue;
        if (other.Peer()->QueryAccept(&type) != com::kSOk) return ::dshow::kVfwETypeNotAccepted;
    }
    return com::kSOk;
}

HRESULT TeeOutputPin::CompleteConnect(::dshow::IPin* receiver) {
    const HRESULT completed = CBaseOutputPin::CompleteConnect(receiver);
    if (com::Failed(completed)) return completed;
    auto& tee = static_cast<DvPlayTee&>(Filter());
    // This pin has just agreed on its type, so the input is the side that must follow, and this
    // pin is the one excepted from reconnection.
    if (!SameType(Type(), tee.Pins()[0]->Type())) tee.ReconnectInput(*this);
    return com::kSOk;
}

// The receiver is not asked: delivering the input's own buffers without copying requires the
// input's allocator. If the input gets its allocator later, ShareInputAllocator passes it on.
HRESULT TeeOutputPin::DecideAllocator(::dshow::IPin*, std::shared_ptr<::dshow::CMemAllocator>& allocator) {
    allocator = Filter().Pins()[0]->Allocator(); // null when the upstream output has none
    return com::kSOk;
}

// An unconnected pin gets no queue, and a null Queue() is what Receive and EndOfStream test to
// tell that a pin has none.
void TeeOutputPin::Activate() {
    if (Peer() != nullptr && !queue_) queue_ = std::make_unique<::dshow::COutputQueue>(*this);
    *held_ = 0;
}

DvPlayTee::DvPlayTee() : BaseFilter(kClsidDvPlayTee) {
    // The order is fixed: Pins()[0] is used as the input throughout, Output(0) is Capture and
    // Output(1) is Preview.
    AddPin(std::make_unique<TeeInputPin>(*this));
    AddPin(std::make_unique<TeeOutputPin>(*this, u"Capture"));
    AddPin(std::make_unique<TeeOutputPin>(*this, u"Preview"));
    // A host that wants fast preview makes the named event before the graph makes the filter.
    const win32::Handle fast = win32::OpenEventA(win32::kEventAllAccess, false, kFastPreviewEventName);
    // The event's existence is the whole signal; its state is not read. It is looked up once, so
    // an event made later does not change this filter's threshold.
    threshold_ = fast != nullptr ? 6 : 100;
    if (fast != nullptr) win32::CloseHandle(fast);
}

DvPlayTee::~DvPlayTee() {
    StopStreaming();
}

void* DvPlayTee::FindInterface(const GUID& iid) {
    return iid == ::dshow::kIidIMediaFilter ? static_cast<::dshow::IMediaFilter*>(this) : nullptr;
}

// SetSyncSource accepts a clock without keeping it, so the answer here is a null clock with
// success.
HRESULT DvPlayTee::GetSyncSource(::dshow::IReferenceClock** clock) {
    if (clock == nullptr) return com::kEPointer;
    *clock = nullptr;
    return com::kSOk;
}

// Answers at once, ignoring the timeout. context_ is loaded once into a local, so the null test
// and the call use the same pointer even if StopStreaming clears the member in between.
HRESULT DvPlayTee::GetState(int32_t, ::dshow::FilterState* state) {
    if (state == nullptr) return com::kEPointer;
    ::dshow::StreamContext* context = context_;
    *state = context != nullptr ? context->CurrentState() : ::dshow::kStateStopped;
    return *state == ::dshow::kStatePaused ? kVfwSCantCue : com::kSOk;
}

// Unconnected outputs have no say, so with neither connected every type passes.
bool DvPlayTee::AcceptsType(const ::dshow::BasePin&, const ::dshow::MediaType& type) {
    for (size_t i = 0; i < 2; ++i) {
        if (::dshow::IPin* peer = Output(i).Peer(); peer != nullptr && peer->QueryAccept(&type) != com::kSOk)
            return false;
    }
    return true;
}

void DvPlayTee::ReconnectInput(const TeeOutputPin& except) {
    ::dshow::IFilterGraph* graph = Graph();
    if (graph == nullptr) return; // connected outside a graph: nothing can be connected again
    // The input goes first, since the outputs are then compared with the input's type.
    graph->Reconnect(Pins()[0].get());
    ReconnectOutputsOfOtherTypes(&except);
    ShareInputAllocator();
}

void DvPlayTee::ReconnectOutputsOfOtherTypes(const TeeOutputPin* except) {
    ::dshow::IFilterGraph* graph = Graph();
    if (graph == nullptr) return;
    const ::dshow::BasePin& input = *Pins()[0];
    for (size_t i = 0; i < 2; ++i) {
        TeeOutputPin& output = Output(i);
        // An output already at the input's type is left alone, so matching pins do not set off
        // further reconnections.
        if (&output != except && output.Peer() != nullptr && !SameType(output.Type(), input.Type()))
            graph->Reconnect(&output);
    }
}

void DvPlayTee::ShareInputAllocator() {
    for (size_t i = 0; i < 2; ++i) {
        if (::dshow::BasePin* downstream = Output(i).PeerPin())
            downstream->NotifyAllocator(Pins()[0]->Allocator());
    }
}

void DvPlayTee::StartStreaming(::dshow::StreamContext& context) {
    {
        std::lock_guard hold(lock_);
        for (size_t i = 0; i < 2; ++i) Output(i).Activate();
        sinceLastPreview_ = 0;
        context_ = &context;
    }
    // Without an input nothing will come: downstream is told at once.
    if (Pins()[0]->Peer() == nullptr) {
        for (size_t i = 0; i < 2; ++i) {
            if (::dshow::COutputQueue* queue = Output(i).Queue()) queue->EndOfStream();
        }
    }
}

void DvPlayTee::StopStreaming() {
    // Taking lock_ waits for a Receive in progress; later samples find context_ null and get the
    // wrong-state error instead of a dropped queue.
    std::lock_guard hold(lock_);
    for (size_t i = 0; i < 2; ++i) Output(i).Deactivate();
    context_ = nullptr;
}

// The caller holds lock_ and has checked that the pin has a queue. Times are removed because a
// renderer draws an unstamped sample on arrival instead of scheduling it.
HRESULT DvPlayTee::DeliverPreview(TeeOutputPin& pin, const ::dshow::StreamSample& sample) {
    ::dshow::StreamSample preview = sample;
    preview.hasTimes = false;
    preview.time = preview.stop = 0;
    preview.mediaStart = preview.mediaStop = -1;
    preview.discontinuity = true;
    auto wrapper = std::make_shared<PreviewWrapper>();
    wrapper->input = sample.holder;
    wrapper->held = pin.Held();
    ++*pin.Held(); // raised before it can be let go
    preview.holder = std::move(wrapper);
    // If the queue refuses the sample and keeps no copy, the wrapper dies on return and lowers the
    // count again, so a failed delivery does not block later previews.
    return pin.Queue()->Receive(preview);
}

HRESULT DvPlayTee::Receive(::dshow::BasePin& input, const ::dshow::StreamSample& sample) {
    if (input.Direction() != ::dshow::kPinInput) return com::kEUnexpected;
    std::lock_guard hold(lock_);
    if (context_ == nullptr) return ::dshow::kVfwEWrongState;
    ::dshow::StreamSample shared = sample;
    ::dshow::HoldCopy(shared); // both outputs carry these bytes
    TeeOutputPin& capture = Output(0);
    int32_t waiting = 0;
    if (::dshow::COutputQueue* queue = capture.Queue()) {
        // Capture goes first, and its failure ends the call before the preview is considered or
        // counted.
        const HRESULT delivered = queue->Receive(shared);
        if (com::Failed(delivered)) return delivered;
        waiting = queue->Waiting();
    }
    TeeOutputPin& preview = Output(1);
    ++sinceLastPreview_;
    // The count was raised just above, so the 30th sample after a start or a preview is due. If
    // the last preview is still held then, the count keeps rising and the first sample after its
    // release goes out. With a threshold of 6, six samples waiting in the capture queue make a
    // preview due earlier.
    if (preview.Queue() != nullptr && *preview.Held() <= 0 &&
        (sinceLastPreview_ >= kPreviewEvery || waiting >= threshold_ || sample.mediaStart == 1)) {
        (void)DeliverPreview(preview, shared);
        sinceLastPreview_ = 0;
    }
    return com::kSOk;
}

void DvPlayTee::EndOfStream(::dshow::BasePin&) {
    std::lock_guard hold(lock_);
    for (size_t i = 0; i < 2; ++i) {
        if (::dshow::COutputQueue* queue = Output(i).Queue()) {
            // Going through the queue keeps the end of the stream behind samples still waiting
            // there; a pin without a queue is told directly.
            queue->EndOfStream();
        } else {
            Output(i).DeliverEndOfStream();
        }
    }
}

} // namespace media::dshow
