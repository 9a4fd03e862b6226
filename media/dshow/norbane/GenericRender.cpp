// The generic render filter: its type check against the announced subtypes and a least picture size,
// and frames handed to the owner's callback.
#include "media/dshow/norbane/GenericRender.h"

namespace media::dshow {

namespace {

const SetupMediaType kVideoAny[] = {{&::dshow::kMediaTypeVideo, nullptr}};
const SetupPin kRenderPins[] = {{"Input", false, false, false, false, kVideoAny, 1}};
const SetupFilter kRenderSetup{&kClsidGenericRender, "Generic Render", 0x200000, 1, kRenderPins};

} // namespace

const FactoryTemplate kGenericRenderTemplate{"Generic Render", &kClsidGenericRender,
                                             &CreateUnknown<GenericRender>, &kRenderSetup};

GenericRenderFilter::GenericRenderFilter(GenericRender& owner, IUnknown* outer, ::dshow::CCritSec* lock)
    : CBaseFilter("Generic Render", outer, lock, kClsidGenericRender), owner_(owner) {}

::dshow::CBaseInputPin* GenericRenderFilter::GetPin(int index) {
    return index == 0 ? &owner_.Pin() : nullptr;
}

GenericRenderPin::GenericRenderPin(GenericRender& owner, GenericRenderFilter* filter, ::dshow::CCritSec* lock)
    : CRenderedInputPin("Generic Render input", filter, lock, nullptr, u"Input"), owner_(owner) {}

HRESULT GenericRenderPin::CheckMediaType(const ::dshow::MediaType& type) {
    return owner_.CheckType(type);
}

HRESULT GenericRenderPin::Receive(const ::dshow::StreamSample& sample) {
    return owner_.Render(sample);
}

GenericRender::GenericRender(IUnknown* outer) : CUnknown("Generic Render", outer) {
    filter_ = std::make_unique<GenericRenderFilter>(*this, GetOwner(), &lock_);
    auto pin = std::make_unique<GenericRenderPin>(*this, filter_.get(), &lock_);
    pin_ = pin.get();
    filter_->AddPin(std::move(pin));
}

GenericRender::~GenericRender() {
    position_.reset();
    filter_.reset();
}

HRESULT GenericRender::NonDelegatingQueryInterface(const GUID& iid, void** object) {
    if (object == nullptr) return com::kEPointer;
    *object = nullptr;
    if (iid == kIidISetRenderFormat)
        return ::dshow::GetInterface(static_cast<ISetRenderFormat*>(this), object);
    if (iid == ::dshow::kIidIBaseFilter || iid == ::dshow::kIidIMediaFilter)
        return filter_->NonDelegatingQueryInterface(iid, object);
    if (iid == ::dshow::kIidIMediaSeeking) {
        if (!position_) {
            HRESULT result = com::kSOk;
            position_.reset(new (std::nothrow)::dshow::CPosPassThru("Generic Render position", GetOwner(),
                                                                    &result, pin_));
            if (!position_) return com::kEOutOfMemory;
        }
        return position_->NonDelegatingQueryInterface(iid, object);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT GenericRender::SetFormats(const gdi::BitmapInfoHeader* headers, const ::dshow::Guid* subtypes,
                                  int32_t count) {
    return formats_.Set(headers, subtypes, count);
}

HRESULT GenericRender::SetCallback(RenderFrameCallback callback, void* user) {
    callback_ = callback;
    user_ = user;
    return com::kSOk;
}

HRESULT GenericRender::CheckType(const ::dshow::MediaType& type) {
    if (type.majorType != ::dshow::kMediaTypeVideo) return com::kEInvalidArg;
    gdi::BitmapInfoHeader header;
    // A block too short for a video-information header is refused as a missing one.
    if (!VideoHeaderOf(type, header)) return com::kEInvalidArg;
    if (formats_.Count() == 0 || !formats_.HasSubtype(type.subtype)) return com::kEInvalidArg;
    if (header.width < 20 || header.height < 80) return com::kEInvalidArg;
    current_ = header;
    return com::kSOk;
}

HRESULT GenericRender::Render(const ::dshow::StreamSample& sample) {
    if (callback_ != nullptr) callback_(sample.data, sample.size, &current_, user_);
    return com::kSOk;
}

} // namespace media::dshow
