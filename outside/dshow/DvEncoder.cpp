// The system DV Video Encoder's settings.
#include "outside/dshow/DvEncoder.h"

#include "outside/dshow/BaseClasses.h"

#include <atomic>
#include <mutex>
#include <new>

namespace dshow {

namespace {

std::atomic<bool> g_rgb219Offered{false};
std::mutex g_lastLock;
DvEncoderSettings g_last;

class DvVideoEncoder final : public CUnknown, public IDVEnc, public IDVRGB219 {
public:
    DvVideoEncoder() : CUnknown("DV Video Encoder", nullptr), rgb219Offered_(g_rgb219Offered.load()) {
        Publish();
    }

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        return GetOwner()->QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return GetOwner()->AddRef(); }
    uint32_t Release() override { return GetOwner()->Release(); }
    HRESULT NonDelegatingQueryInterface(const GUID& iid, void** object) override {
        if (iid == kIidIDVEnc) return GetInterface(static_cast<IDVEnc*>(this), object);
        if (iid == kIidIDVRGB219 && rgb219Offered_)
            return GetInterface(static_cast<IDVRGB219*>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }

    HRESULT get_IFormatResolution(int32_t* videoFormat, int32_t* dvFormat, int32_t* resolution,
                                  uint8_t dvInfoWanted, DvInfo*) override {
        if (dvInfoWanted != 0) return com::kENotImpl;
        if (videoFormat != nullptr) *videoFormat = settings_.videoFormat;
        if (dvFormat != nullptr) *dvFormat = settings_.dvFormat;
        if (resolution != nullptr) *resolution = settings_.resolution;
        return com::kSOk;
    }
    HRESULT put_IFormatResolution(int32_t videoFormat, int32_t dvFormat, int32_t resolution,
                                  uint8_t dvInfoGiven, DvInfo*) override {
        if (dvInfoGiven != 0) return com::kENotImpl;
        if ((videoFormat != kDvEncNtsc && videoFormat != kDvEncPal) || dvFormat != kDvEncDvsd ||
            resolution != kDvEncFullResolution)
            return com::kEInvalidArg;
        settings_.videoFormat = videoFormat;
        settings_.dvFormat = dvFormat;
        settings_.resolution = resolution;
        Publish();
        return com::kSOk;
    }
    HRESULT SetRGB219(int32_t on) override {
        settings_.rgb219 = on != 0 ? 1 : 0;
        Publish();
        return com::kSOk;
    }

private:
    void Publish() {
        const std::lock_guard<std::mutex> hold(g_lastLock);
        g_last = settings_;
    }

    bool rgb219Offered_;
    DvEncoderSettings settings_;
};

HRESULT CreateDvVideoEncoder(const GUID& iid, void** object) {
    if (object == nullptr) return com::kEPointer;
    *object = nullptr;
    auto* encoder = new (std::nothrow) DvVideoEncoder();
    if (encoder == nullptr) return com::kEOutOfMemory;
    encoder->NonDelegatingAddRef();
    const HRESULT result = encoder->NonDelegatingQueryInterface(iid, object);
    encoder->NonDelegatingRelease();
    return result;
}

} // namespace

void RegisterDvVideoEncoder() {
    com::RegisterInprocClass(kClsidDvVideoEnc, &CreateDvVideoEncoder);
}

void SetDvEncoderRgb219(bool offered) {
    g_rgb219Offered.store(offered);
}

DvEncoderSettings LastDvEncoderSettings() {
    const std::lock_guard<std::mutex> hold(g_lastLock);
    return g_last;
}

} // namespace dshow
