// The "DvPlayTee" filter: every DV sample of its input goes to "Capture"; "Preview" gets an occasional
// one, sharing the input's bytes, without times and marked as a discontinuity, only while the previous
// preview sample has been let go, so that a slow preview never holds back the capture path.
#pragma once

#include "media/dshow/shared/FilterInterfaces.h"
#include "media/dshow/shared/FilterServer.h"
#include "media/dshow/shared/PravelLog.h"
#include "outside/dshow/BaseClasses.h"
#include "outside/dshow/OutputQueue.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace media::dshow {

inline constexpr const char kFastPreviewEventName[] = "CorvaneMarquel:Tavolen:FastPreviewWhileTransmitting";
inline constexpr HRESULT kVfwSCantCue = 0x00040268;

class DvPlayTee;

// The tee's input: once it is connected, every connected output of another type is connected again
// (to the input's new type); the allocator it is told goes on to every connected output's downstream pin.
class TeeInputPin final : public ::dshow::BasePin {
public:
    TeeInputPin(DvPlayTee& filter);
    HRESULT ReceiveConnection(::dshow::IPin* connector, const ::dshow::MediaType* type) override;
    void NotifyAllocator(std::shared_ptr<::dshow::CMemAllocator> allocator) override;

private:
    DvPlayTee& tee_;
};

// An output of the tee: the input's type and the input's allocator (its buffers, read-only), and while
// active its queue and delivery thread.
class TeeOutputPin final : public ::dshow::CBaseOutputPin {
public:
    TeeOutputPin(::dshow::BaseFilter& filter, const char16_t* name)
        : CBaseOutputPin("DvPlayTee output", &filter, nullptr, nullptr, name) {}
    // The input's type first, then the types its upstream pin enumerates; the not-connected error
    // while the input is unconnected.
    HRESULT GetMediaType(int32_t position, ::dshow::MediaType* type) override;
    // While the input is connected, a type its upstream pin and every other connected output's
    // downstream pin take (the type-not-accepted error otherwise); the not-connected error without an
    // input.
    HRESULT CheckMediaType(const ::dshow::MediaType& type) override;
    // A type other than the input's connects the input again, and the other outputs of another type.
    HRESULT CompleteConnect(::dshow::IPin* receiver) override;
    // The tee takes no buffers of its own.
    HRESULT DecideBufferSize(::dshow::CMemAllocator*, ::dshow::AllocatorProperties*) override {
        return com::kSOk;
    }
    HRESULT DecideAllocator(::dshow::IPin* receiver,
                            std::shared_ptr<::dshow::CMemAllocator>& allocator) override;
    void Activate();
    void Deactivate() { queue_.reset(); }
    ::dshow::COutputQueue* Queue() const { return queue_.get(); }
    // Preview samples still held downstream; shared with the samples' wrappers, which may outlive the pin.
    const std::shared_ptr<std::atomic<int32_t>>& Held() const { return held_; }

private:
    std::unique_ptr<::dshow::COutputQueue> queue_;
    std::shared_ptr<std::atomic<int32_t>> held_ = std::make_shared<std::atomic<int32_t>>(0);
};

class DvPlayTee final : public ::dshow::BaseFilter, public ::dshow::IMediaFilter, CountedByServer {
public:
    DvPlayTee();

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        return BaseFilter::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return BaseFilter::AddRef(); }
    uint32_t Release() override { return BaseFilter::Release(); }
    void* FindInterface(const GUID& iid) override;

    HRESULT SetSyncSource(::dshow::IReferenceClock*) override { return com::kSOk; }
    HRESULT GetSyncSource(::dshow::IReferenceClock** clock) override;
    // VFW_S_CANT_CUE while paused: the filter cannot cue data in pause.
    HRESULT GetState(int32_t timeoutMs, ::dshow::FilterState* state) override;

    // The input's: every connected output's downstream pin must take it too.
    bool AcceptsType(const ::dshow::BasePin& pin, const ::dshow::MediaType& type) override;
    void StartStreaming(::dshow::StreamContext& context) override;
    void StopStreaming() override;
    HRESULT Receive(::dshow::BasePin& input, const ::dshow::StreamSample& sample) override;
    void EndOfStream(::dshow::BasePin& input) override;

    int32_t PreviewThreshold() const { return threshold_; }

    // Through the graph: the input's connection made again, then that of every connected output
    // (but `except`) whose type differs from the input's.
    void ReconnectInput(const TeeOutputPin& except);
    void ReconnectOutputsOfOtherTypes(const TeeOutputPin* except);
    // Tells every connected output's downstream pin the input's allocator.
    void ShareInputAllocator();
    TeeOutputPin& Output(size_t i) const { return static_cast<TeeOutputPin&>(*Pins()[1 + i]); }

private:
    ~DvPlayTee() override;
    HRESULT DeliverPreview(TeeOutputPin& pin, const ::dshow::StreamSample& sample);

    std::mutex lock_;
    int32_t threshold_;
    int32_t sinceLastPreview_ = 0;
    std::atomic<::dshow::StreamContext*> context_{nullptr};
};

extern const FactoryTemplate kDvPlayTeeTemplate;
PravelLog& DvPlayTeeLog();

} // namespace media::dshow
