// The codec's preview frame format: the size, pixel format and callback the framework wants for
// the decoded pictures of the last pass, and the threads that hand each picture to the callback.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "outside/encoder-framework/CodecMarkers.h"

namespace vivezudadev {
struct PreviewPicture;
}

namespace gildane {

class CFrameFormat final : public Tondrel::IVFrameFormat {
public:
    // One reference to services (may be null); 720 x 480 'BGR4', no callback; count 1. Null when
    // memory is short.
    static CFrameFormat* Create(Tondrel::IVServicesManager* services);
    explicit CFrameFormat(Tondrel::IVServicesManager* services);

    Tondrel::VResult QueryInterface(const Tondrel::_VGUID& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    Tondrel::VResult GetFrameSize(uint32_t* width, uint32_t* height) override;
    Tondrel::VResult SetFrameSize(uint32_t width, uint32_t height) override;
    // 32, 128, 2048 or 8192 for the stored format; another format leaves *code as it was.
    Tondrel::VResult GetColourSpace(uint32_t* code) override;
    // One of those four codes; any other answers kVErrNotFound and keeps the format.
    Tondrel::VResult SetColourSpace(uint32_t code) override;
    // Options 0 and 1: 1; another: kVNotSupported.
    Tondrel::VResult IsOptionSupported(uint32_t option, uint32_t spare, uint8_t* supported,
                                       uint32_t spare2) override;
    Tondrel::VResult SetPreviewCallback(Tondrel::PreviewCallback callback, uintptr_t value) override;
    // Waits for the delivery threads first (their pictures must be finished by then).
    void Destroy(uint32_t flags) override;

    // The codec's own. The pixel format's four-character code ('BGR4' first) and the callback.
    uint32_t FourCC();
    Tondrel::PreviewCallback Callback();
    // Starts a thread that owns picture (and its bytes, both from the Memory Service) from now
    // on: it looks at the status every poll interval until the encoder marks it done, calls the
    // callback as set now when it is also valid, with 3 bytes per pixel for 'BGR3' and 4 for any
    // other code, and frees both. A null picture or callback frees at once. When no thread can be
    // had the picture is freed undelivered.
    void StartDelivery(vivezudadev::PreviewPicture* picture);
    // Returns when every delivery started so far has ended: the codec calls it at the end of a
    // pass and before it goes, so that no thread outlives the codec or its module.
    void WaitForDeliveries();
    // 5,000 ms unless set.
    void SetPollInterval(std::chrono::milliseconds interval) { pollInterval_ = interval; }

private:
    struct Delivery {
        std::thread thread;
        std::unique_ptr<std::atomic<bool>> ended;
    };
    ~CFrameFormat();
    template <typename T> friend void DestroyObject(T*, uint32_t);
    // Joins the threads that have ended (all of them when every is set).
    void JoinDeliveries(bool every);

    Tondrel::IVServicesManager* services_;
    uint32_t height_ = 480;
    uint32_t width_ = 720;
    uint32_t fourcc_;
    Tondrel::PreviewCallback callback_ = nullptr;
    uintptr_t callbackValue_ = 0;
    int32_t references_ = 1;
    std::chrono::milliseconds pollInterval_{5000};
    std::mutex deliveriesLock_;
    std::vector<Delivery> deliveries_;
    std::recursive_mutex lock_;
    uint32_t lockDepth_ = 0;
};

} // namespace gildane
