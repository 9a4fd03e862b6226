// The "AvSource" filter: a push source whose streaming thread pulls DV frames from an attached
// IAvSourceDataReader and stamps them with frame times of 29.97 or 25 frames per second that follow
// the filter's stream time.
#pragma once

#include "media/dshow/shared/FilterInterfaces.h"
#include "media/dshow/shared/FilterServer.h"
#include "media/dshow/shared/StreamClock.h"
#include "outside/win32/files/Kernel.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace media::dshow {

// The time stamps of frame n: start and end, 100-ns units.
struct FrameTimes {
    int64_t start, stop;
};
FrameTimes AvSourceFrameTimes(int64_t n, bool ntsc);
// The frame whose period holds the stream time.
int64_t AvSourceFrameAt(int64_t streamTime, bool ntsc);

class AvSourceFilter final : public ::dshow::BaseFilter,
                             public IAvSource,
                             public ::dshow::IMediaFilter,
                             CountedByServer {
public:
    AvSourceFilter();

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        return BaseFilter::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return BaseFilter::AddRef(); }
    uint32_t Release() override { return BaseFilter::Release(); }
    void* FindInterface(const GUID& iid) override;

    HRESULT SetFormat(const ::dshow::MediaType* type, int32_t frameSize) override;
    HRESULT SetDataReader(IAvSourceDataReader* reader) override;
    HRESULT GetPosition(int64_t* position) override;
    HRESULT SetSyncSource(::dshow::IReferenceClock* clock) override { return clock_.SetSyncSource(clock); }
    HRESULT GetSyncSource(::dshow::IReferenceClock** clock) override { return clock_.GetSyncSource(clock); }

    bool AcceptsType(const ::dshow::BasePin& pin, const ::dshow::MediaType& type) override;
    std::vector<::dshow::MediaType> ProposedTypes(const ::dshow::BasePin& pin) override;
    HRESULT TryStartStreaming(::dshow::StreamContext& context) override;
    void StartStreaming(::dshow::StreamContext& context) override { (void)TryStartStreaming(context); }
    void StopStreaming() override;

private:
    ~AvSourceFilter() override;
    void Stream(::dshow::StreamContext& context);
    // One pass of the fill loop: S_OK with the sample filled and stamped, S_FALSE at the end of the
    // stream, or the error. Until the graph is seen running, a paused graph's stream time counts as 0.
    HRESULT FillBuffer(::dshow::StreamContext& context, ::dshow::MemoryMediaSample& sample,
                       ::dshow::StreamSample& stamped);
    // The thread's end: the reader's Stop, and its detachment when that succeeds.
    void ThreadEnd();

    ::dshow::MediaType type_{};
    std::vector<uint8_t> format_; // the stored type's format block
    std::atomic<int32_t> frameSize_{0};
    std::atomic<bool> ntsc_{true};
    std::mutex readerLock_;
    std::atomic<IAvSourceDataReader*> reader_{nullptr};
    win32::Handle readerReady_; // manual reset: set while a reader is attached
    win32::Handle wake_;        // manual reset: set to release the streaming thread
    bool firstSample_ = false;  // set: the frame counter follows on from the last sample
    bool runningConfirmed_ = false;
    int64_t frame_ = 0;
    StreamClock clock_;
    std::vector<std::unique_ptr<::dshow::MemoryMediaSample>> buffers_;
    std::thread thread_;
};

extern const FactoryTemplate kAvSourceTemplate;

} // namespace media::dshow
