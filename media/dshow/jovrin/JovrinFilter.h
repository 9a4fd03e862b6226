// The device-control filter "Jovrin": an in-place transform on a DV stream from a device, whose
// decisions (DeviceControl) let each frame pass or drop it, controlled through IJovrinControl.
#pragma once

#include "media/dshow/shared/DeviceControl.h"
#include "media/dshow/shared/FilterInterfaces.h"
#include "media/dshow/shared/FilterServer.h"

namespace media::dshow {

class JovrinFilter final : public ::dshow::CTransInPlaceFilter, public IJovrinControl, CountedByServer {
public:
    explicit JovrinFilter(const PravelLog& log);

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        return CTransInPlaceFilter::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return CTransInPlaceFilter::AddRef(); }
    uint32_t Release() override { return CTransInPlaceFilter::Release(); }
    void* FindInterface(const GUID& iid) override;

    // Any input type (its sample size says NTSC or PAL).
    HRESULT CheckInputType(const ::dshow::MediaType& type) override;
    // The decisions of DeviceControl, the owner's callback among them: S_OK passes, S_FALSE drops.
    HRESULT Transform(::dshow::StreamSample& sample) override;
    void OnStartStreaming() override;
    void OnStopStreaming() override;

    HRESULT SetCallback(JovrinSampleCallback callback, void* user) override;
    HRESULT GetFrameCounts(int32_t* passed, int32_t* dropped) override;
    HRESULT Reset() override;
    HRESULT GetStreamTime(int64_t* time) override;
    HRESULT SetTimecodeStart(int32_t startFrame, int32_t dropFrame, int32_t frameLimit) override;
    HRESULT GetInputAllocator(void** allocator) override;
    HRESULT SetMode(int32_t mode, int32_t window, int32_t inFrame, int32_t outFrame,
                    int16_t dropFrame) override;
    HRESULT GetFrameInfo(int32_t* edge, int32_t* still, int32_t* frameA, int32_t* frameB) override;

private:
    ~JovrinFilter() override = default;
    static HRESULT CallOwner(void* self, void* handle);

    DeviceControl control_;
    std::mutex callbackLock_;
    JovrinSampleCallback callback_ = nullptr;
    void* user_ = nullptr;
};

extern const FactoryTemplate kJovrinTemplate;
// The library's log, loaded when it attaches.
PravelLog& JovrinLog();

} // namespace media::dshow
