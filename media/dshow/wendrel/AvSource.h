// The "AvSource" filter: a push source whose stream pulls DV frames from an attached
// IAvSourceDataReader on its thread and stamps them with frame times of 29.97 or 25 frames per second
// that follow the filter's stream time.
#pragma once

#include "media/dshow/shared/FilterInterfaces.h"
#include "media/dshow/shared/FilterServer.h"
#include "outside/win32/files/Kernel.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace media::dshow {

// The time stamps of frame n: start and end, 100-ns units.
struct FrameTimes {
    int64_t start, stop;
};
FrameTimes AvSourceFrameTimes(int64_t n, bool ntsc);
// The frame whose period holds the stream time.
int64_t AvSourceFrameAt(int64_t streamTime, bool ntsc);

class CAvSource;

// The output stream "Output": the stored type, the reader and the fill loop's waits.
class CAvSourceStream final : public ::dshow::CSourceStream {
public:
    CAvSourceStream(HRESULT* result, CAvSource* filter);
    ~CAvSourceStream() override;

    HRESULT SetFormat(const ::dshow::MediaType& type, int32_t frameSize);
    HRESULT SetDataReader(IAvSourceDataReader* reader);

    HRESULT GetMediaType(int32_t position, ::dshow::MediaType* type) override;
    HRESULT CheckMediaType(const ::dshow::MediaType& type) override;
    // Six buffers of the frame size.
    HRESULT DecideBufferSize(::dshow::CMemAllocator* allocator,
                             ::dshow::AllocatorProperties* request) override;
    // Going active resets the wake event; going inactive sets it first, releasing a waiting thread.
    HRESULT Active() override;
    HRESULT Inactive() override;

protected:
    // The reader's answers, with the waits between them: S_OK with the sample filled and stamped,
    // S_FALSE at the end of the stream, or the error. Until the filter is seen running, a paused
    // graph's stream time counts as 0.
    HRESULT FillBuffer(::dshow::CMediaSample* sample) override;
    // The reader's Start; its failure fails the activation.
    HRESULT OnThreadCreate() override;
    // The reader's Stop, and its detachment when that succeeds.
    HRESULT OnThreadDestroy() override;

private:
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
};

class CAvSource final : public ::dshow::CSource, public IAvSource, CountedByServer {
public:
    CAvSource();

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        return CSource::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return CSource::AddRef(); }
    uint32_t Release() override { return CSource::Release(); }
    void* FindInterface(const GUID& iid) override;

    HRESULT SetFormat(const ::dshow::MediaType* type, int32_t frameSize) override;
    HRESULT SetDataReader(IAvSourceDataReader* reader) override;
    HRESULT GetPosition(int64_t* position) override;

private:
    ~CAvSource() override;
    CAvSourceStream& Stream() const { return static_cast<CAvSourceStream&>(*Pins()[0]); }
};

extern const FactoryTemplate kAvSourceTemplate;

} // namespace media::dshow
