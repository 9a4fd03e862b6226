// The generic source filter: offered types from the announced formats, its type check, and the fill
// loop that asks the owner's callback for each frame.
#include "media/dshow/virdane/GenericSource.h"

#include <cstring>

namespace media::dshow {

namespace {

// Serves a push source whose owner supplies both formats and pixels. The filter object passes the
// owner's calls on to its one stream, which offers the announced formats during connection, checks
// what the other side proposes and sizes a single buffer for the agreed type. While running, the
// stream asks the callback for each frame and stamps the times itself. Formats therefore have to
// be announced before connecting, since an empty list offers and accepts nothing.
constexpr uint32_t kVideoInfoBytes = 1128; // a video-information block with room for a palette
constexpr uint32_t kBiRgb = 0;

const SetupMediaType kVideoAny[] = {{&::dshow::kMediaTypeVideo, nullptr}};
const SetupPin kSourcePins[] = {{"Output", false, true, false, false, kVideoAny, 1}};
const SetupFilter kSourceSetup{&kClsidGenericSource, "Generic Source", 0x200000, 1, kSourcePins};

// Aggregation is refused and a failed allocation is reported through result. The cast picks the
// IBaseFilter side, because the class has more than one interface base and the way to IUnknown has
// to be a definite one.
com::IUnknown* CreateGenericSource(com::IUnknown* outer, HRESULT* result) {
    if (outer != nullptr) {
        *result = com::kClassENoAggregation;
        return nullptr;
    }
    auto* filter = new (std::nothrow) CGenericSource();
    *result = filter != nullptr ? com::kSOk : com::kEOutOfMemory;
    return filter != nullptr ? static_cast<::dshow::IBaseFilter*>(filter) : nullptr;
}

} // namespace

const FactoryTemplate kGenericSourceTemplate{"Generic Source", &kClsidGenericSource, &CreateGenericSource,
                                             &kSourceSetup};

::dshow::Guid BitmapSubtype(const gdi::BitmapInfoHeader& header) {
    if (header.compression == kBiRgb) {
        switch (header.bitCount) {
        case 1:
            return ::dshow::kSubtypeRGB1;
        case 4:
            return ::dshow::kSubtypeRGB4;
        case 8:
            return ::dshow::kSubtypeRGB8;
        // 16 bits without compression means 5-5-5, since a 5-6-5 layout is announced with another
        // compression value.
        case 16:
            return ::dshow::kSubtypeRGB555;
        case 24:
            return ::dshow::kSubtypeRGB24;
        case 32:
            return ::dshow::kSubtypeRGB32;
        default:
            // A bit count with no RGB subtype, such as 12, gives the empty GUID.
            return ::dshow::Guid{};
        }
    }
    // Media subtypes made from a four-character code carry it in the first field and share this
    // fixed tail.
    return ::dshow::Guid{
        header.compression, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}

CGenericSource::CGenericSource() : CSource("Generic Source", nullptr, kClsidGenericSource) {
    std::lock_guard hold(*pStateLock());
    HRESULT made = com::kSOk;
    // Stream() casts Pins()[0] to CGenericStream, so this pin has to be the first one added.
    AddPin(std::make_unique<CGenericStream>(&made, this));
}

CGenericSource::~CGenericSource() {
    // Done here, before the members and the base class with its pin are destroyed.
    StopStreaming();
}

void* CGenericSource::FindInterface(const GUID& iid) {
    // The cast matters because the result is void*: the caller needs the address of the
    // ISetSourceFormat part, which differs from that of the whole object.
    if (iid == kIidISetSourceFormat) return static_cast<ISetSourceFormat*>(this);
    return CSource::FindInterface(iid);
}

HRESULT CGenericSource::SetFormats(const gdi::BitmapInfoHeader* headers, const ::dshow::Guid* subtypes,
                                   int32_t count) {
    return Stream().SetFormats(headers, subtypes, count);
}

HRESULT CGenericSource::SetCallback(SourceFrameCallback callback, void* user) {
    Stream().SetCallback(callback, user);
    return com::kSOk;
}

CGenericStream::CGenericStream(HRESULT* result, CGenericSource* filter)
    : CSourceStream("Generic stream", result, filter, u"Generic") {}

HRESULT CGenericStream::GetMediaType(int32_t position, ::dshow::MediaType* type) {
    if (type == nullptr) return com::kEPointer;
    std::lock_guard hold(*m_pFilter->pStateLock());
    if (position < 0) return com::kEInvalidArg;
    if (position >= formats_.Count()) return ::dshow::kVfwSNoMoreItems;
    // Allocated only after the position checks, so the early returns leave nothing to free. The
    // parentheses zero the block, and all but the bitmap header copied below stays 0.
    auto* block = new uint8_t[kVideoInfoBytes]();
    const gdi::BitmapInfoHeader& header = formats_.Header(position);
    std::memcpy(block + offsetof(::dshow::VideoInfoHeader, header), &header, sizeof header);
    *type = ::dshow::MediaType();
    type->majorType = ::dshow::kMediaTypeVideo;
    type->subtype = formats_.Subtype(position);
    type->subtype = BitmapSubtype(header);
    type->formatType = ::dshow::kFormatVideoInfo;
    type->temporalCompression = 0;
    type->fixedSizeSamples = 1;
    type->sampleSize = header.sizeImage;
    type->format = block;
    type->formatSize = kVideoInfoBytes;
    return com::kSOk;
}

HRESULT CGenericStream::CheckMediaType(const ::dshow::MediaType& type) {
    std::lock_guard hold(*m_pFilter->pStateLock());
    gdi::BitmapInfoHeader proposed;
    if (type.majorType != ::dshow::kMediaTypeVideo || type.fixedSizeSamples == 0 ||
        !formats_.HasSubtype(type.subtype) || !VideoHeaderOf(type, proposed))
        return com::kEInvalidArg;
    for (int32_t i = 0; i < formats_.Count(); ++i) {
        // Compared with their sign: a top-down proposal of height -48 does not match an announced
        // 48.
        if (formats_.Header(i).width == proposed.width && formats_.Header(i).height == proposed.height)
            return com::kSOk;
    }
    return com::kEInvalidArg;
}

HRESULT CGenericStream::DecideBufferSize(::dshow::CMemAllocator* allocator,
                                         ::dshow::AllocatorProperties* request) {
    if (allocator == nullptr || request == nullptr) return com::kEPointer;
    // Zeroed, so that without a usable video header the requested size is 0.
    gdi::BitmapInfoHeader header{};
    (void)VideoHeaderOf(Type(), header);
    const auto size = int32_t(header.sizeImage);
    request->buffers = 1;
    // An image size of 2^31 or more turns negative as int32_t and is requested as 0.
    request->bufferSize = size < 0 ? 0 : size;
    ::dshow::AllocatorProperties actual;
    const HRESULT set = allocator->SetProperties(*request, &actual);
    if (com::Failed(set)) return set;
    // The allocator may grant something other than requested; a smaller buffer could not hold a
    // frame, so the connection fails.
    return actual.bufferSize < request->bufferSize ? com::kEFail : com::kSOk;
}

HRESULT CGenericStream::FillBuffer(::dshow::CMediaSample* sample) {
    uint8_t* buffer = nullptr;
    sample->GetPointer(&buffer);
    const int32_t size = sample->GetSize();
    // Goes to the callback as the room available and comes back as the bytes written; with no
    // callback it stays the full size.
    int32_t length = size;
    int64_t start = 0, stop = 0;
    {
        std::lock_guard hold(streamLock_);
        const uint32_t n = frames_++;
        // 15 frames per second, in 100-ns units.
        start = int64_t(n) * 10000000 / 15;
        // Computed from the frame number and not by adding a rounded duration, so errors do not
        // pile up and each stop equals the next start: 0 to 666666, then 666666 to 1333333.
        stop = int64_t(n + 1) * 10000000 / 15;
        if (callback_ != nullptr && callback_(buffer, &length, user_) != 0) return com::kSFalse;
    }
    // The owner's length is kept inside the buffer.
    if (length < 0 || length > size) length = size;
    sample->SetActualDataLength(length);
    sample->SetTime(&start, &stop);
    sample->SetSyncPoint(true);
    return com::kSOk;
}

} // namespace media::dshow
