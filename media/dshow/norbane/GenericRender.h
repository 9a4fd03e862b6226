// The "Generic Render" filter: a video renderer that takes only the subtypes its owner announced
// through ISetRenderFormat and hands every frame to the owner's callback instead of drawing it.
#pragma once

#include "media/dshow/shared/FilterInterfaces.h"
#include "media/dshow/shared/FilterServer.h"
#include "media/dshow/shared/FormatList.h"
#include "outside/dshow/BaseClasses.h"

#include <memory>

namespace media::dshow {

class GenericRender;

class GenericRenderFilter final : public ::dshow::CBaseFilter {
public:
    GenericRenderFilter(GenericRender& owner, IUnknown* outer, ::dshow::CCritSec* lock);
    int GetPinCount() override { return 1; }
    ::dshow::CBaseInputPin* GetPin(int index) override;

private:
    GenericRender& owner_;
};

class GenericRenderPin final : public ::dshow::CRenderedInputPin {
public:
    GenericRenderPin(GenericRender& owner, GenericRenderFilter* filter, ::dshow::CCritSec* lock);
    HRESULT CheckMediaType(const ::dshow::MediaType& type) override;
    HRESULT Receive(const ::dshow::StreamSample& sample) override;

private:
    GenericRender& owner_;
};

class GenericRender final : public ::dshow::CUnknown, public ISetRenderFormat, CountedByServer {
public:
    explicit GenericRender(IUnknown* outer);
    ~GenericRender() override;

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
    HRESULT CheckType(const ::dshow::MediaType& type);
    HRESULT Render(const ::dshow::StreamSample& sample);
    GenericRenderPin& Pin() { return *pin_; }

private:
    ::dshow::CCritSec lock_;
    std::unique_ptr<GenericRenderFilter> filter_;
    GenericRenderPin* pin_ = nullptr; // owned by the filter part
    std::unique_ptr<::dshow::CPosPassThru> position_;
    FormatList formats_;
    RenderFrameCallback callback_ = nullptr;
    void* user_ = nullptr;
    gdi::BitmapInfoHeader current_{};
};

extern const FactoryTemplate kGenericRenderTemplate;

} // namespace media::dshow
