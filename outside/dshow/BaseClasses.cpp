// The filter-writing base classes of the video graph stand-in.
#include "outside/dshow/BaseClasses.h"

#include <new>

namespace dshow {

// Without an outer unknown the owner is the object's own inner_, so GetOwner() is not null in
// either case. The count starts at 0: whoever creates the object takes the first reference, since
// a passing AddRef and Release before that would bring the count back to 0 and delete it.
CUnknown::CUnknown(const char* name, IUnknown* outer)
    : name_(name != nullptr ? name : ""), owner_(outer != nullptr ? outer : &inner_) {}

CUnknown::~CUnknown() = default;

HRESULT CUnknown::NonDelegatingQueryInterface(const GUID& iid, void** object) {
    if (object == nullptr) return com::kEPointer;
    *object = nullptr;
    // Answers inner_ and not the owner, so an outer unknown that aggregates this object holds a
    // reference counted here. Asking the owner would send the outer's request back to itself.
    if (iid == com::kIidIUnknown) return GetInterface(static_cast<IUnknown*>(&inner_), object);
    return com::kENoInterface;
}

uint32_t CUnknown::NonDelegatingAddRef() {
    return uint32_t(++references_);
}

uint32_t CUnknown::NonDelegatingRelease() {
    // The new count is kept in a local because references_ is gone once the object is deleted.
    // From 1 the local is 0 and the object goes; from 0 it is -1, nothing is deleted and the
    // answer is 0.
    const int32_t left = --references_;
    if (left == 0) delete this;
    return uint32_t(left < 0 ? 0 : left);
}

// The owner and the lock are kept as plain pointers and must outlive the filter. Counting the
// owner would make a cycle, as the owner is what deletes the filter.
CBaseFilter::CBaseFilter(const char* name, IUnknown* owner, CCritSec* lock, const GUID& clsid)
    : RendererFilter(clsid), name_(name != nullptr ? name : ""), owner_(owner), lock_(lock) {}

CBaseFilter::~CBaseFilter() {
    if (clock_ != nullptr) clock_->Release();
}

HRESULT CBaseFilter::QueryInterface(const GUID& iid, void** object) {
    return owner_->QueryInterface(iid, object);
}

uint32_t CBaseFilter::AddRef() {
    return owner_->AddRef();
}

uint32_t CBaseFilter::Release() {
    return owner_->Release();
}

HRESULT CBaseFilter::NonDelegatingQueryInterface(const GUID& iid, void** object) {
    if (object == nullptr) return com::kEPointer;
    *object = nullptr;
    // GetInterface calls AddRef on the filter, which forwards it to the owner, so a reference got
    // here keeps the owner alive and the filter with it.
    if (iid == com::kIidIUnknown || iid == kIidIBaseFilter)
        return GetInterface(static_cast<IBaseFilter*>(this), object);
    if (iid == kIidIMediaFilter) return GetInterface(static_cast<IMediaFilter*>(this), object);
    return com::kENoInterface;
}

HRESULT CBaseFilter::SetSyncSource(IReferenceClock* clock) {
    std::lock_guard<CCritSec> hold(*lock_);
    // The new clock gains its reference before the old one loses its own. If both are the same
    // clock, the other order could drop its last reference before it is taken again. Null just
    // clears the clock.
    if (clock != nullptr) clock->AddRef();
    if (clock_ != nullptr) clock_->Release();
    clock_ = clock;
    return com::kSOk;
}

HRESULT CBaseFilter::GetSyncSource(IReferenceClock** clock) {
    if (clock == nullptr) return com::kEPointer;
    // The lock spans both the copy and the AddRef, so SetSyncSource cannot release the clock
    // between them. Without a clock the answer is S_OK with a null pointer.
    std::lock_guard<CCritSec> hold(*lock_);
    *clock = clock_;
    if (clock_ != nullptr) clock_->AddRef();
    return com::kSOk;
}

HRESULT CBaseFilter::Stop() {
    std::lock_guard<CCritSec> hold(*lock_);
    state_ = kStateStopped;
    return com::kSOk;
}

HRESULT CBaseFilter::Pause() {
    std::lock_guard<CCritSec> hold(*lock_);
    state_ = kStatePaused;
    return com::kSOk;
}

HRESULT CBaseFilter::Run(int64_t) {
    std::lock_guard<CCritSec> hold(*lock_);
    state_ = kStateRunning;
    return com::kSOk;
}

bool CBaseFilter::AcceptsType(const BasePin& pin, const MediaType& type) {
    // The pin is matched by address to get it as a CBaseInputPin, which has the CheckMediaType to
    // ask. Only S_OK accepts: S_FALSE is a success code but still a refusal, and so is a pin that
    // is not in the list.
    for (int i = 0; i < GetPinCount(); ++i)
        if (GetPin(i) == &pin) return GetPin(i)->CheckMediaType(type) == com::kSOk;
    return false;
}

HRESULT CBaseFilter::Receive(BasePin& input, const StreamSample& sample) {
    for (int i = 0; i < GetPinCount(); ++i)
        if (GetPin(i) == &input) return GetPin(i)->Receive(sample);
    return kVfwENotFound;
}

void CBaseFilter::EndOfStream(BasePin& input) {
    for (int i = 0; i < GetPinCount(); ++i)
        if (GetPin(i) == &input) GetPin(i)->EndOfStream();
}

void CBaseFilter::StartStreaming(StreamContext& context) {
    // The base is set up before the state becomes running, and StopStreaming undoes the two in
    // reverse. Run and Stop are virtual, so a subclass's overrides are called here; the state goes
    // from stopped to running without Pause.
    RendererFilter::StartStreaming(context);
    Run(0);
}

void CBaseFilter::StopStreaming() {
    Stop();
    RendererFilter::StopStreaming();
}

CBaseInputPin::CBaseInputPin(const char*, CBaseFilter* filter, CCritSec* lock, HRESULT* result,
                             const char16_t* name)
    : BasePin(*filter, kPinInput, name != nullptr ? name : u""), owner_(*filter), lock_(lock) {
    if (result != nullptr) *result = com::kSOk;
}

HRESULT CBaseInputPin::EndOfStream() {
    return com::kSOk;
}

HRESULT CBaseInputPin::NewSegment(int64_t, int64_t, double) {
    return com::kSOk;
}

HRESULT CRenderedInputPin::EndOfStream() {
    // SignalEndOfStream calls RendererFilter's version by name. The virtual EndOfStream of
    // CBaseFilter is what called this pin, so going through it again would recurse without end.
    Owner().SignalEndOfStream(*this);
    return com::kSOk;
}

HRESULT CRenderedInputPin::QueryInternalConnections(IPin**, uint32_t*) {
    return com::kENotImpl;
}

CPosPassThru::CPosPassThru(const char* name, IUnknown* owner, HRESULT* result, IPin* pin)
    : CUnknown(name, owner), pin_(pin) {
    // A null pin still gives a constructed object; the failure shows only in the result, which the
    // creator has to check.
    if (result != nullptr) *result = pin != nullptr ? com::kSOk : com::kEPointer;
}

HRESULT CPosPassThru::QueryInterface(const GUID& iid, void** object) {
    return GetOwner()->QueryInterface(iid, object);
}

uint32_t CPosPassThru::AddRef() {
    return GetOwner()->AddRef();
}

uint32_t CPosPassThru::Release() {
    return GetOwner()->Release();
}

HRESULT CPosPassThru::NonDelegatingQueryInterface(const GUID& iid, void** object) {
    if (iid == kIidIMediaSeeking) return GetInterface(static_cast<IMediaSeeking*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT CPosPassThru::Upstream(Ref<IMediaSeeking>& seeking) {
    Ref<IPin> peer;
    // The peer is looked up on each call and not remembered, so the pass-through follows the pin
    // when it is reconnected to another filter.
    if (pin_ == nullptr || com::Failed(pin_->ConnectedTo(peer.Out())) || !peer) return kVfwENotConnected;
    if (com::Failed(peer->QueryInterface(kIidIMediaSeeking, seeking.OutVoid())) || !seeking)
        return com::kENotImpl;
    return com::kSOk;
}

HRESULT CPosPassThru::GetDuration(int64_t* duration) {
    Ref<IMediaSeeking> seeking;
    const HRESULT result = Upstream(seeking);
    return com::Failed(result) ? result : seeking->GetDuration(duration);
}

HRESULT CPosPassThru::GetCurrentPosition(int64_t* position) {
    Ref<IMediaSeeking> seeking;
    const HRESULT result = Upstream(seeking);
    return com::Failed(result) ? result : seeking->GetCurrentPosition(position);
}

HRESULT CPosPassThru::GetStopPosition(int64_t* stop) {
    Ref<IMediaSeeking> seeking;
    const HRESULT result = Upstream(seeking);
    return com::Failed(result) ? result : seeking->GetStopPosition(stop);
}

HRESULT CPosPassThru::SetPositions(int64_t* current, uint32_t currentFlags, int64_t* stop,
                                   uint32_t stopFlags) {
    Ref<IMediaSeeking> seeking;
    const HRESULT result = Upstream(seeking);
    return com::Failed(result) ? result : seeking->SetPositions(current, currentFlags, stop, stopFlags);
}

} // namespace dshow

namespace dshow {

CBaseOutputPin::CBaseOutputPin(const char*, BaseFilter* filter, CCritSec* lock, HRESULT* result,
                               const char16_t* name)
    : BasePin(*filter, kPinOutput, name != nullptr ? name : u""), lock_(lock) {
    if (result != nullptr) *result = com::kSOk;
}

bool CBaseOutputPin::AcceptsType(const MediaType& type) {
    return CheckMediaType(type) == com::kSOk;
}

HRESULT CBaseOutputPin::CheckConnectionType(const MediaType& type) {
    const HRESULT checked = CheckMediaType(type);
    if (checked == com::kSOk) return checked;
    // S_FALSE is a success code, so returned as it is it would look like an accepted type to a
    // caller that tests with Failed.
    if (com::Succeeded(checked) || checked == com::kEFail || checked == com::kEInvalidArg)
        return kVfwETypeNotAccepted;
    return checked;
}

std::vector<MediaType> CBaseOutputPin::ProposedTypes() {
    std::vector<MediaType> types;
    for (int32_t position = 0;; ++position) {
        MediaType type;
        // The loop compares with S_OK because kVfwSNoMoreItems is itself a success code: a test
        // with Failed would run past the last type for ever. A subclass's GetMediaType must
        // therefore answer something else at some position.
        if (GetMediaType(position, &type) != com::kSOk) break;
        types.push_back(type);
    }
    return types;
}

HRESULT CBaseOutputPin::DecideAllocator(IPin*, std::shared_ptr<CMemAllocator>& allocator) {
    auto made = std::make_shared<CMemAllocator>();
    AllocatorProperties request;
    const HRESULT decided = DecideBufferSize(made.get(), &request);
    if (com::Failed(decided)) return decided;
    // The allocator is handed out, and marked as this pin's own, only after its sizing succeeded,
    // so a failure leaves the caller's pointer as it was.
    allocator = std::move(made);
    owned_ = true;
    return com::kSOk;
}

HRESULT CBaseOutputPin::CompleteConnect(IPin* receiver) {
    // Cleared before DecideAllocator, which sets it only in the default version. An override that
    // passes on another connection's allocator so counts as not owning it, whatever the last
    // connection left here.
    owned_ = false;
    std::shared_ptr<CMemAllocator> allocator;
    const HRESULT decided = DecideAllocator(receiver, allocator);
    if (com::Failed(decided)) return decided;
    allocator_ = std::move(allocator);
    // The input is told even when the allocator is null, which an override of DecideAllocator may
    // answer.
    if (BasePin* input = PeerPin(); input != nullptr) input->NotifyAllocator(allocator_);
    return com::kSOk;
}

HRESULT CBaseOutputPin::Disconnect() {
    const HRESULT result = BasePin::Disconnect(); // the input lets go of the allocator as it disconnects
    // When the disconnect does not succeed the allocator stays, as the connection may still be
    // using it.
    if (result == com::kSOk) {
        allocator_.reset();
        owned_ = false;
    }
    return result;
}

HRESULT CBaseOutputPin::Active() {
    if (!allocator_) return kVfwENoAllocator;
    // A borrowed allocator is not committed here, but going active still succeeds, since its owner
    // sees to that.
    return owned_ ? allocator_->Commit() : com::kSOk;
}

HRESULT CBaseOutputPin::Inactive() {
    if (allocator_ && owned_) allocator_->Decommit();
    return com::kSOk;
}

HRESULT CBaseOutputPin::GetDeliveryBuffer(CMediaSample** sample) {
    if (sample == nullptr) return com::kEPointer;
    *sample = nullptr;
    if (!allocator_) return kVfwENoAllocator;
    return allocator_->GetBuffer(sample);
}

HRESULT CBaseOutputPin::Deliver(CMediaSample* sample) {
    if (sample == nullptr) return com::kEPointer;
    return BasePin::Deliver(sample->ToStream());
}

CSource::CSource(const char*, IUnknown*, const GUID& clsid) : BaseFilter(clsid) {}

void* CSource::FindInterface(const GUID& iid) {
    // The cast selects the IMediaFilter part of the object. A plain this turned into void* would
    // point at the start of the object, where another base's virtual functions lie.
    return iid == kIidIMediaFilter ? static_cast<IMediaFilter*>(this) : nullptr;
}

HRESULT CSource::GetState(int32_t, FilterState* state) {
    if (state == nullptr) return com::kEPointer;
    // The atomic is read once, so the null test and the call use the same pointer. stateLock_ is
    // not taken: StopStreaming holds it while joining the stream threads, and one of them waiting
    // for it here would never end.
    StreamContext* context = context_;
    *state = context != nullptr ? context->CurrentState() : kStateStopped;
    return com::kSOk;
}

HRESULT CSource::TryStartStreaming(StreamContext& context) {
    // The lock is held while each stream waits for its OnThreadCreate, and in StopStreaming while
    // the threads are joined. Code that runs on a stream's thread must therefore not wait for
    // pStateLock() at those times.
    std::lock_guard hold(stateLock_);
    // Set before the first stream starts, because its thread may report a failure through
    // Context() at once.
    context_ = &context;
    clock_.Start();
    // Only output pins are streams: a source may also take samples (a recording device's input).
    for (size_t i = 0; i < Pins().size(); ++i) {
        if (Pins()[i]->Direction() != kPinOutput) continue;
        // The cast is unchecked, so each output pin of a CSource has to be a CSourceStream.
        auto* stream = static_cast<CSourceStream*>(Pins()[i].get());
        const HRESULT started = stream->Active();
        if (com::Succeeded(started)) continue;
        // Goes back over the pins before the failed one: a failure at index 2 deactivates 1, then
        // 0. The test comes before the decrement, so the unsigned index ends the loop at 0. The
        // failed stream has already joined its thread and decommitted in its own Active.
        while (i-- > 0)
            if (Pins()[i]->Direction() == kPinOutput)
                static_cast<CSourceStream*>(Pins()[i].get())->Inactive();
        context_ = nullptr;
        return started;
    }
    return com::kSOk;
}

void CSource::StopStreaming() {
    std::lock_guard hold(stateLock_);
    for (const auto& pin : Pins())
        if (pin->Direction() == kPinOutput) static_cast<CSourceStream*>(pin.get())->Inactive();
    // Cleared only after the threads have been joined, since until then they may still notify the
    // graph through it.
    context_ = nullptr;
}

CSourceStream::CSourceStream(const char* objectName, HRESULT* result, CSource* filter, const char16_t* name)
    : CBaseOutputPin(objectName, filter, filter->pStateLock(), result, name), m_pFilter(filter) {}

CSourceStream::~CSourceStream() {
    // The subclass has stopped the thread already; this only catches a forgotten deactivation.
    if (thread_.joinable()) {
        stop_ = true;
        CBaseOutputPin::Inactive();
        thread_.join();
    }
}

HRESULT CSourceStream::Active() {
    // A second activation while the thread is unjoined changes nothing, so a stream has one thread
    // at a time.
    if (thread_.joinable()) return com::kSOk;
    if (Peer() == nullptr) return com::kSOk; // an unconnected stream has nothing to deliver to
    // The buffers are committed before the thread exists, or its first GetDeliveryBuffer could
    // fail and end the stream at once.
    const HRESULT committed = CBaseOutputPin::Active();
    if (com::Failed(committed)) return committed;
    // The last Inactive left this true; unless reset before the thread starts, the loop would end
    // without a sample.
    stop_ = false;
    std::promise<HRESULT> created;
    std::future<HRESULT> answer = created.get_future();
    // The thread refers to a local promise. This holds because answer.get() keeps the function
    // from returning until the thread has set the value.
    thread_ = std::thread([this, &created] { ThreadProc(created); });
    const HRESULT result = answer.get();
    if (com::Failed(result)) {
        // Joining makes thread_ startable again for a later activation.
        thread_.join();
        CBaseOutputPin::Inactive();
    }
    return result;
}

HRESULT CSourceStream::Inactive() {
    // The order matters: the flag first, so the thread does not go round again, then the decommit,
    // which wakes it from a wait for a buffer, then the join. Joining first could wait for ever.
    // It must not be called on the stream's own thread, which cannot join itself.
    stop_ = true;
    const HRESULT result = CBaseOutputPin::Inactive(); // ends a wait for a buffer
    if (thread_.joinable()) thread_.join();
    return result;
}

void CSourceStream::ThreadProc(std::promise<HRESULT>& created) {
    const HRESULT made = OnThreadCreate();
    created.set_value(made); // the promise is not touched after this
    // OnThreadDestroy is not called on this path, so an OnThreadCreate that fails has to undo its
    // own work.
    if (com::Failed(made)) return;
    OnThreadStartPlay();
    while (!stop_) {
        CMediaSample* sample = nullptr;
        // A deactivated stream ends without sending an end of stream downstream.
        if (com::Failed(GetDeliveryBuffer(&sample))) break; // deactivated
        const HRESULT filled = FillBuffer(sample);
        if (filled == com::kSOk) {
            const HRESULT delivered = Deliver(sample);
            // The thread's own reference goes whether or not the delivery succeeded. Kept, it
            // would hold the buffer out of the pool until GetDeliveryBuffer found none free.
            sample->Release();
            if (com::Failed(delivered)) {
                // Downstream refused the sample: the stream stops, and unless the graph is stopping
                // it is told why, since its renderers will never see the end of the stream.
                if (StreamContext* context = m_pFilter->Context(); context != nullptr && !stop_)
                    context->Notify(kEcErrorAbort, delivered);
                break;
            }
            continue;
        }
        sample->Release();
        // A failure is told before the end of the stream reaches the renderers, so that the graph's
        // events name the abort ahead of the completion the end brings.
        if (filled != com::kSFalse) {
            if (StreamContext* context = m_pFilter->Context(); context != nullptr)
                context->Notify(kEcErrorAbort, filled);
        }
        DeliverEndOfStream();
        break;
    }
    OnThreadDestroy();
}

} // namespace dshow

namespace dshow {

// The filter part of a renderer: its one pin.
class CBaseRenderer::FilterPart final : public CBaseFilter {
public:
    // The renderer's owner becomes the filter's, so references to the filter count on the
    // renderer, or on the outer unknown when it is aggregated.
    FilterPart(CBaseRenderer& renderer, const char* name, const GUID& clsid)
        : CBaseFilter(name, renderer.GetOwner(), renderer.InterfaceLock(), clsid), renderer_(renderer) {}
    int GetPinCount() override { return 1; }
    CBaseInputPin* GetPin(int index) override { return index == 0 ? &renderer_.InputPin() : nullptr; }

private:
    CBaseRenderer& renderer_;
};

// The renderer's input: its types and samples go to the renderer, each sample once it is due.
class CBaseRenderer::InputPart final : public CRenderedInputPin {
public:
    InputPart(CBaseRenderer& renderer, CBaseFilter* filter, const char16_t* name)
        : CRenderedInputPin("Renderer input", filter, renderer.InterfaceLock(), nullptr, name),
          renderer_(renderer) {}
    HRESULT CheckMediaType(const MediaType& type) override { return renderer_.CheckMediaType(type); }
    // RendererFilter::Receive is called by name because the override in CBaseFilter would hand the
    // sample back to this pin and recurse. A wait that fails returns before DoRenderSample, so
    // that sample is not rendered.
    HRESULT Receive(const StreamSample& sample) override {
        // The filter's scheduling: waits for the sample's time; a stop cuts the wait.
        const HRESULT due = renderer_.Filter().RendererFilter::Receive(*this, sample);
        if (com::Failed(due)) return due;
        return renderer_.DoRenderSample(sample);
    }

private:
    CBaseRenderer& renderer_;
};

CBaseRenderer::CBaseRenderer(const GUID& clsid, const char* name, IUnknown* outer, HRESULT* result,
                             const char16_t* pinName)
    : CUnknown(name, outer) {
    filter_ = std::make_unique<FilterPart>(*this, name, clsid);
    auto pin = std::make_unique<InputPart>(*this, filter_.get(), pinName);
    // The plain pointer is taken before ownership moves into the filter, and stays valid as long
    // as the filter does.
    pin_ = pin.get();
    filter_->AddPin(std::move(pin));
    if (result != nullptr) *result = com::kSOk;
}

CBaseRenderer::~CBaseRenderer() {
    // The pass-through holds the pin uncounted and the filter owns the pin, so the pass-through
    // goes first.
    position_.reset();
    filter_.reset();
}

HRESULT CBaseRenderer::NonDelegatingQueryInterface(const GUID& iid, void** object) {
    if (object == nullptr) return com::kEPointer;
    *object = nullptr;
    // IUnknown is left out on purpose of this test: it falls through to CUnknown, so the object's
    // identity is its own unknown and not the filter part.
    if (iid == kIidIBaseFilter || iid == kIidIMediaFilter)
        return filter_->NonDelegatingQueryInterface(iid, object);
    if (iid == kIidIMediaSeeking) {
        if (!position_) {
            HRESULT made = com::kSOk;
            // References to the pass-through go to the renderer's owner, so its own count stays at
            // 0 and position_ alone deletes it. The nothrow form turns a lack of memory into an
            // error code, as an exception should not cross a COM call.
            position_.reset(new (std::nothrow) CPosPassThru("Renderer position", GetOwner(), &made, pin_));
            if (!position_) return com::kEOutOfMemory;
            if (com::Failed(made)) {
                position_.reset();
                return made;
            }
        }
        return position_->NonDelegatingQueryInterface(iid, object);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

} // namespace dshow

namespace dshow {

CTransInPlaceFilter::CTransInPlaceFilter(const char*, IUnknown*, const GUID& clsid, HRESULT* result)
    : BaseFilter(clsid) {
    // The order is fixed: InputPin() and OutputPin() take these pins by index, 0 and 1.
    AddPin(kPinInput, u"Input");
    AddPin(kPinOutput, u"Output");
    if (result != nullptr) *result = com::kSOk;
}

void* CTransInPlaceFilter::FindInterface(const GUID& iid) {
    return iid == kIidIMediaFilter ? static_cast<IMediaFilter*>(this) : nullptr;
}

bool CTransInPlaceFilter::AcceptsType(const BasePin& pin, const MediaType& type) {
    if (pin.Direction() == kPinInput) return CheckInputType(type) == com::kSOk;
    const BasePin& input = InputPin();
    // Compares the major type and subtype but not the format block, and refuses everything while
    // the input is unconnected. The input therefore has to be connected first.
    return input.Peer() != nullptr && type.majorType == input.Type().majorType &&
           type.subtype == input.Type().subtype;
}

std::vector<MediaType> CTransInPlaceFilter::ProposedTypes(const BasePin& pin) {
    const BasePin& input = InputPin();
    if (pin.Direction() != kPinOutput || input.Peer() == nullptr) return {};
    MediaType copy;
    CopyMediaType(copy, input.Type());
    return {copy};
}

void CTransInPlaceFilter::StartStreaming(StreamContext&) {
    clock_.Start();
    OnStartStreaming();
}

HRESULT CTransInPlaceFilter::Receive(BasePin& input, const StreamSample& sample) {
    if (input.Direction() != kPinInput) return com::kEUnexpected;
    StreamSample passing = sample; // the same bytes (and holder), flags of its own
    const HRESULT transformed = Transform(passing);
    // Tested before Failed because S_FALSE is a success code and the sample would otherwise be
    // delivered. Upstream sees S_OK and goes on sending.
    if (transformed == com::kSFalse) return com::kSOk;
    if (com::Failed(transformed)) return transformed;
    return OutputPin().Deliver(passing);
}

} // namespace dshow
