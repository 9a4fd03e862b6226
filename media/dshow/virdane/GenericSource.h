// The "Generic Source" filter: a push source of one video output whose formats its owner announces
// through ISetSourceFormat and whose frames the owner's callback fills, at 15 frames per second.
#pragma once

#include "media/dshow/shared/FilterInterfaces.h"
#include "media/dshow/shared/FilterServer.h"
#include "media/dshow/shared/FormatList.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace media::dshow {

inline constexpr HRESULT kVfwSNoMoreItems = 0x00040103;

// The subtype a bitmap header implies: the RGB kinds by bit count for uncompressed pixels, else the
// four-character code of the compression.
::dshow::Guid BitmapSubtype(const gdi::BitmapInfoHeader& header);

class GenericSourceFilter final : public ::dshow::BaseFilter, public ISetSourceFormat, CountedByServer {
public:
    GenericSourceFilter();

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        return BaseFilter::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return BaseFilter::AddRef(); }
    uint32_t Release() override { return BaseFilter::Release(); }
    void* FindInterface(const GUID& iid) override;

    HRESULT SetFormats(const gdi::BitmapInfoHeader* headers, const ::dshow::Guid* subtypes,
                       int32_t count) override;
    HRESULT SetCallback(SourceFrameCallback callback, void* user) override;

    // The type offered at a position: E_INVALIDARG below 0, VFW_S_NO_MORE_ITEMS past the list; the
    // format block is new[] (FreeMediaType).
    HRESULT GetMediaType(int32_t position, ::dshow::MediaType& type);
    HRESULT CheckMediaType(const ::dshow::MediaType& type);

    bool AcceptsType(const ::dshow::BasePin& pin, const ::dshow::MediaType& type) override;
    std::vector<::dshow::MediaType> ProposedTypes(const ::dshow::BasePin& pin) override;
    HRESULT TryStartStreaming(::dshow::StreamContext& context) override;
    void StartStreaming(::dshow::StreamContext& context) override { (void)TryStartStreaming(context); }
    void StopStreaming() override;

private:
    ~GenericSourceFilter() override;
    void Stream(::dshow::StreamContext& context);
    HRESULT FillBuffer(std::vector<uint8_t>& buffer, ::dshow::StreamSample& sample);

    std::recursive_mutex stateLock_;
    FormatList formats_;
    SourceFrameCallback callback_ = nullptr;
    void* user_ = nullptr;
    std::mutex streamLock_; // the counter and the callback call
    uint32_t frames_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

extern const FactoryTemplate kGenericSourceTemplate;

} // namespace media::dshow
