// The "Generic Source" filter: a push source of one video output whose formats its owner announces
// through ISetSourceFormat and whose frames the owner's callback fills, at 15 frames per second.
#pragma once

#include "media/dshow/shared/FilterInterfaces.h"
#include "media/dshow/shared/FilterServer.h"
#include "media/dshow/shared/FormatList.h"

#include <mutex>

namespace media::dshow {

// The subtype a bitmap header implies: the RGB kinds by bit count for uncompressed pixels, else the
// four-character code of the compression.
::dshow::Guid BitmapSubtype(const gdi::BitmapInfoHeader& header);

class CGenericSource;

// The output stream "Generic": the announced formats, the owner's callback and the frame counter.
class CGenericStream final : public ::dshow::CSourceStream {
public:
    CGenericStream(HRESULT* result, CGenericSource* filter);

    HRESULT SetFormats(const gdi::BitmapInfoHeader* headers, const ::dshow::Guid* subtypes, int32_t count) {
        return formats_.Set(headers, subtypes, count);
    }
    void SetCallback(SourceFrameCallback callback, void* user) {
        callback_ = callback;
        user_ = user;
    }

    // The type offered at a position: E_INVALIDARG below 0, VFW_S_NO_MORE_ITEMS past the list; the
    // format block is new[] (FreeMediaType).
    HRESULT GetMediaType(int32_t position, ::dshow::MediaType* type) override;
    HRESULT CheckMediaType(const ::dshow::MediaType& type) override;
    // One buffer of the connected format's image size.
    HRESULT DecideBufferSize(::dshow::CMemAllocator* allocator,
                             ::dshow::AllocatorProperties* request) override;

protected:
    // The next frame's times at 15 frames per second, and the owner's bytes; S_FALSE when the callback
    // ends the stream.
    HRESULT FillBuffer(::dshow::CMediaSample* sample) override;

private:
    FormatList formats_;
    SourceFrameCallback callback_ = nullptr;
    void* user_ = nullptr;
    std::mutex streamLock_; // the counter and the callback call
    uint32_t frames_ = 0;
};

class CGenericSource final : public ::dshow::CSource, public ISetSourceFormat, CountedByServer {
public:
    CGenericSource();

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        return CSource::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return CSource::AddRef(); }
    uint32_t Release() override { return CSource::Release(); }
    void* FindInterface(const GUID& iid) override;

    HRESULT SetFormats(const gdi::BitmapInfoHeader* headers, const ::dshow::Guid* subtypes,
                       int32_t count) override;
    HRESULT SetCallback(SourceFrameCallback callback, void* user) override;

private:
    ~CGenericSource() override;
    CGenericStream& Stream() const { return static_cast<CGenericStream&>(*Pins()[0]); }
};

extern const FactoryTemplate kGenericSourceTemplate;

} // namespace media::dshow
