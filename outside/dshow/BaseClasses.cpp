// The filter-writing base classes of the video graph stand-in.
#include "outside/dshow/BaseClasses.h"

namespace dshow {

CUnknown::CUnknown(const char* name, IUnknown* outer)
    : name_(name != nullptr ? name : ""), owner_(outer != nullptr ? outer : &inner_) {}

CUnknown::~CUnknown() = default;

HRESULT CUnknown::NonDelegatingQueryInterface(const GUID& iid, void** object) {
    if (object == nullptr) return com::kEPointer;
    *object = nullptr;
    if (iid == com::kIidIUnknown) return GetInterface(static_cast<IUnknown*>(&inner_), object);
    return com::kENoInterface;
}

uint32_t CUnknown::NonDelegatingAddRef() {
    return uint32_t(++references_);
}

uint32_t CUnknown::NonDelegatingRelease() {
    const int32_t left = --references_;
    if (left == 0) delete this;
    return uint32_t(left < 0 ? 0 : left);
}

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
    if (iid == com::kIidIUnknown || iid == kIidIBaseFilter)
        return GetInterface(static_cast<IBaseFilter*>(this), object);
    if (iid == kIidIMediaFilter) return GetInterface(static_cast<IMediaFilter*>(this), object);
    return com::kENoInterface;
}

HRESULT CBaseFilter::SetSyncSource(IReferenceClock* clock) {
    std::lock_guard<CCritSec> hold(*lock_);
    if (clock != nullptr) clock->AddRef();
    if (clock_ != nullptr) clock_->Release();
    clock_ = clock;
    return com::kSOk;
}

HRESULT CBaseFilter::GetSyncSource(IReferenceClock** clock) {
    if (clock == nullptr) return com::kEPointer;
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
    Owner().SignalEndOfStream(*this);
    return com::kSOk;
}

HRESULT CRenderedInputPin::QueryInternalConnections(IPin**, uint32_t*) {
    return com::kENotImpl;
}

CPosPassThru::CPosPassThru(const char* name, IUnknown* owner, HRESULT* result, IPin* pin)
    : CUnknown(name, owner), pin_(pin) {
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
