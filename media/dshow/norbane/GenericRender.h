// The "Generic Render" filter: a video renderer that takes only the subtypes its owner announced
// through ISetRenderFormat and hands every frame to the owner's callback instead of drawing it.
#pragma once

#include "media/dshow/shared/FilterInterfaces.h"
#include "media/dshow/shared/FilterServer.h"
#include "media/dshow/shared/FormatList.h"
#include "outside/dshow/BaseClasses.h"

namespace media::dshow {

class CGenericRender final : public ::dshow::CBaseRenderer, public ISetRenderFormat, CountedByServer {
public:
    explicit CGenericRender(IUnknown* outer);

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        return GetOwner()->QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return GetOwner()->AddRef(); }
    uint32_t Release() override { return GetOwner()->Release(); }
    HRESULT NonDelegatingQueryInterface(const GUID& iid, void** object) override;

    HRESULT SetFormats(const gdi::BitmapInfoHeader* headers, const ::dshow::Guid* subtypes,
                       int32_t count) override;
    HRESULT SetCallback(RenderFrameCallback callback, void* user) override;

    // The type check of a connecting pin; on success the type's bitmap header becomes the current one.
    HRESULT CheckMediaType(const ::dshow::MediaType& type) override;
    HRESULT DoRenderSample(const ::dshow::StreamSample& sample) override;

private:
    FormatList formats_;
    RenderFrameCallback callback_ = nullptr;
    void* user_ = nullptr;
    gdi::BitmapInfoHeader current_{};
};

extern const FactoryTemplate kGenericRenderTemplate;

} // namespace media::dshow
