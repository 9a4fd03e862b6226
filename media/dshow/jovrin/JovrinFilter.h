// The device-control filter "Jovrin": an in-place transform on a DV stream from a device, whose
// decisions (DeviceControl) let each frame pass or drop it, controlled through IJovrinControl.
#pragma once

#include "media/dshow/shared/DeviceControl.h"
#include "media/dshow/shared/FilterInterfaces.h"
#include "media/dshow/shared/FilterServer.h"
#include "outside/dshow/StreamClock.h"

namespace media::dshow {

class JovrinFilter final : public ::dshow::BaseFilter,
                           public IJovrinControl,
                           public ::dshow::IMediaFilter,
                           CountedByServer {
public:
    explicit JovrinFilter(const PravelLog& log);

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        return BaseFilter::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return BaseFilter::AddRef(); }
    uint32_t Release() override { return BaseFilter::Release(); }
    void* FindInterface(const GUID& iid) override;

    // Any input type (its sample size says NTSC or PAL); the output gives the input's type.
    bool AcceptsType(const ::dshow::BasePin& pin, const ::dshow::MediaType& type) override;
    std::vector<::dshow::MediaType> ProposedTypes(const ::dshow::BasePin& pin) override;
    void StartStreaming(::dshow::StreamContext& context) override;
    void StopStreaming() override;
    HRESULT Receive(::dshow::BasePin& input, const ::dshow::StreamSample& sample) override;

    HRESULT SetSyncSource(::dshow::IReferenceClock* clock) override { return clock_.SetSyncSource(clock); }
    HRESULT GetSyncSource(::dshow::IReferenceClock** clock) override { return clock_.GetSyncSource(clock); }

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
    ::dshow::StreamClock clock_;
    std::mutex callbackLock_;
    JovrinSampleCallback callback_ = nullptr;
    void* user_ = nullptr;
};

extern const FactoryTemplate kJovrinTemplate;
// The library's log, loaded when it attaches.
PravelLog& JovrinLog();

} // namespace media::dshow
