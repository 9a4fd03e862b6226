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
                                             &CreateUnknown<CGenericRender>, &kRenderSetup};

CGenericRender::CGenericRender(IUnknown* outer)
    : CBaseRenderer(kClsidGenericRender, "Generic Render", outer, nullptr, u"Input") {}

HRESULT CGenericRender::NonDelegatingQueryInterface(const GUID& iid, void** object) {
    if (iid == kIidISetRenderFormat)
        return ::dshow::GetInterface(static_cast<ISetRenderFormat*>(this), object);
    return CBaseRenderer::NonDelegatingQueryInterface(iid, object);
}

HRESULT CGenericRender::SetFormats(const gdi::BitmapInfoHeader* headers, const ::dshow::Guid* subtypes,
                                   int32_t count) {
    return formats_.Set(headers, subtypes, count);
}

HRESULT CGenericRender::SetCallback(RenderFrameCallback callback, void* user) {
    callback_ = callback;
    user_ = user;
    return com::kSOk;
}

HRESULT CGenericRender::CheckMediaType(const ::dshow::MediaType& type) {
    if (type.majorType != ::dshow::kMediaTypeVideo) return com::kEInvalidArg;
    gdi::BitmapInfoHeader header;
    // A block too short for a video-information header is refused as a missing one.
    if (!VideoHeaderOf(type, header)) return com::kEInvalidArg;
    if (formats_.Count() == 0 || !formats_.HasSubtype(type.subtype)) return com::kEInvalidArg;
    if (header.width < 20 || header.height < 80) return com::kEInvalidArg;
    current_ = header;
    return com::kSOk;
}

HRESULT CGenericRender::DoRenderSample(const ::dshow::StreamSample& sample) {
    if (callback_ != nullptr) callback_(sample.data, sample.size, &current_, user_);
    return com::kSOk;
}

} // namespace media::dshow
