// The overlay renderer of the video graph stand-in: a video renderer keeping what its private
// interface was given.
#include "outside/dshow/OverlayFilters.h"

#include "outside/dshow/FilterBase.h"

#include <algorithm>
#include <mutex>

namespace dshow {

namespace {

// Accepts video and records the overlay image, rectangle and colours set through its private
// interface, drawing nothing itself. The setters check their arguments before taking the lock, so
// a refused call leaves the stored state as it was. Inspect copies that state out under the same
// lock and so never sees a half-made change.
class OverlayRendererFilter final : public RendererFilter, public IOverlayRenderer {
public:
    OverlayRendererFilter() : RendererFilter(kClsidOverlayRenderer) { AddPin(kPinInput, u"Input"); }

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        return BaseFilter::QueryInterface(iid, object);
    }
    // Both bases declare the reference-counting methods; these overrides send calls through either
    // one to the same count in BaseFilter.
    uint32_t AddRef() override { return BaseFilter::AddRef(); }
    uint32_t Release() override { return BaseFilter::Release(); }
    void* FindInterface(const GUID& iid) override {
        // The cast matters: the interface part may sit at another address than the object, and a
        // void pointer cannot be adjusted later.
        return iid == kIidIOverlayRenderer ? static_cast<IOverlayRenderer*>(this) : nullptr;
    }
    bool AcceptsType(const BasePin&, const MediaType& type) override {
        // The subtype and format block are not looked at.
        return type.majorType == kMediaTypeVideo;
    }

    HRESULT SetImage(int32_t, const void* image, uint32_t first, uint32_t second,
                     const uint32_t* colours) override {
        if (!image || !colours) return com::kEPointer;
        std::lock_guard lock(mutex_);
        // Only the pointer is kept, while the colours are copied, so the caller's array needs four
        // entries just for the call.
        shown_.image = image;
        shown_.first = first;
        shown_.second = second;
        std::copy_n(colours, 4, shown_.imageColours);
        return com::kSOk;
    }
    HRESULT SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
                    const uint32_t* colours) override {
        if (!colours) return com::kEPointer;
        // Empty rectangles pass: left 10 with right 10 is stored, right 9 is refused.
        if (right < left || bottom < top) return com::kEInvalidArg;
        std::lock_guard lock(mutex_);
        shown_.rect[0] = left;
        shown_.rect[1] = top;
        shown_.rect[2] = right;
        shown_.rect[3] = bottom;
        std::copy_n(colours, 4, shown_.rectColours);
        return com::kSOk;
    }
    HRESULT ClearImage() override {
        std::lock_guard lock(mutex_);
        // The two words, the colours and the rectangle keep their last values.
        shown_.image = nullptr;
        return com::kSOk;
    }
    HRESULT Inspect(OverlayShown* shown) override {
        if (!shown) return com::kEPointer;
        std::lock_guard lock(mutex_);
        *shown = shown_;
        return com::kSOk;
    }

private:
    std::mutex mutex_;
    OverlayShown shown_;
};

HRESULT CreateOverlayRenderer(const GUID& iid, void** object) {
    return CreateObject<OverlayRendererFilter>(iid, object);
}

} // namespace

void RegisterOverlayFilters() {
    com::RegisterInprocClass(kClsidOverlayRenderer, CreateOverlayRenderer);
}

} // namespace dshow
