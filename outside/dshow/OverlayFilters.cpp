// The overlay renderer of the video graph stand-in: a video renderer keeping what its private
// interface was given.
#include "outside/dshow/OverlayFilters.h"

#include "outside/dshow/FilterBase.h"

#include <mutex>

namespace dshow {

namespace {

class OverlayRendererFilter final : public RendererFilter, public IOverlayRenderer {
public:
    OverlayRendererFilter() : RendererFilter(kClsidOverlayRenderer) { AddPin(kPinInput, u"Input"); }

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        return BaseFilter::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return BaseFilter::AddRef(); }
    uint32_t Release() override { return BaseFilter::Release(); }
    void* FindInterface(const GUID& iid) override {
        return iid == kIidIOverlayRenderer ? static_cast<IOverlayRenderer*>(this) : nullptr;
    }
    bool AcceptsType(const BasePin&, const MediaType& type) override {
        return type.majorType == kMediaTypeVideo;
    }

    HRESULT SetImage(int32_t, const uint8_t* image, uint32_t, uint32_t, uint32_t) override {
        if (!image) return com::kEPointer;
        std::lock_guard lock(mutex_);
        image_ = image;
        return com::kSOk;
    }
    HRESULT SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t value) override {
        if (right < left || bottom < top) return com::kEInvalidArg;
        std::lock_guard lock(mutex_);
        rect_[0] = left;
        rect_[1] = top;
        rect_[2] = right;
        rect_[3] = bottom;
        value_ = value;
        return com::kSOk;
    }
    HRESULT ClearImage() override {
        std::lock_guard lock(mutex_);
        image_ = nullptr;
        return com::kSOk;
    }
    HRESULT Inspect(const uint8_t** image, int32_t rect[4], uint32_t* value) override {
        if (!image || !rect || !value) return com::kEPointer;
        std::lock_guard lock(mutex_);
        *image = image_;
        for (int i = 0; i < 4; ++i) rect[i] = rect_[i];
        *value = value_;
        return com::kSOk;
    }

private:
    std::mutex mutex_;
    const uint8_t* image_ = nullptr;
    int32_t rect_[4] = {};
    uint32_t value_ = 0;
};

HRESULT CreateOverlayRenderer(const GUID& iid, void** object) {
    return CreateObject<OverlayRendererFilter>(iid, object);
}

} // namespace

void RegisterOverlayFilters() {
    com::RegisterInprocClass(kClsidOverlayRenderer, CreateOverlayRenderer);
}

} // namespace dshow
