// The generic source filter: offered types from the announced formats, its type check, and the fill
// loop that asks the owner's callback for each frame.
#include "media/dshow/virdane/GenericSource.h"

#include <cstring>

namespace media::dshow {

namespace {

constexpr uint32_t kVideoInfoBytes = 1128; // a video-information block with room for a palette
constexpr uint32_t kBiRgb = 0;

const SetupMediaType kVideoAny[] = {{&::dshow::kMediaTypeVideo, nullptr}};
const SetupPin kSourcePins[] = {{"Output", false, true, false, false, kVideoAny, 1}};
const SetupFilter kSourceSetup{&kClsidGenericSource, "Generic Source", 0x200000, 1, kSourcePins};

com::IUnknown* CreateGenericSource(com::IUnknown* outer, HRESULT* result) {
    if (outer != nullptr) {
        *result = com::kClassENoAggregation;
        return nullptr;
    }
    auto* filter = new (std::nothrow) GenericSourceFilter();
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
        case 16:
            return ::dshow::kSubtypeRGB555;
        case 24:
            return ::dshow::kSubtypeRGB24;
        case 32:
            return ::dshow::kSubtypeRGB32;
        default:
            return ::dshow::Guid{};
        }
    }
    return ::dshow::Guid{
        header.compression, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}

GenericSourceFilter::GenericSourceFilter() : BaseFilter(kClsidGenericSource) {
    std::lock_guard hold(stateLock_);
    AddPin(::dshow::kPinOutput, u"Generic");
}

GenericSourceFilter::~GenericSourceFilter() {
    StopStreaming();
}

void* GenericSourceFilter::FindInterface(const GUID& iid) {
    return iid == kIidISetSourceFormat ? static_cast<ISetSourceFormat*>(this) : nullptr;
}

HRESULT GenericSourceFilter::SetFormats(const gdi::BitmapInfoHeader* headers, const ::dshow::Guid* subtypes,
                                        int32_t count) {
    return formats_.Set(headers, subtypes, count);
}

HRESULT GenericSourceFilter::SetCallback(SourceFrameCallback callback, void* user) {
    callback_ = callback;
    user_ = user;
    return com::kSOk;
}

HRESULT GenericSourceFilter::GetMediaType(int32_t position, ::dshow::MediaType& type) {
    std::lock_guard hold(stateLock_);
    if (position < 0) return com::kEInvalidArg;
    if (position >= formats_.Count()) return kVfwSNoMoreItems;
    auto* block = new uint8_t[kVideoInfoBytes]();
    const gdi::BitmapInfoHeader& header = formats_.Header(position);
    std::memcpy(block + offsetof(::dshow::VideoInfoHeader, header), &header, sizeof header);
    type = ::dshow::MediaType();
    type.majorType = ::dshow::kMediaTypeVideo;
    type.subtype = formats_.Subtype(position);
    type.subtype = BitmapSubtype(header);
    type.formatType = ::dshow::kFormatVideoInfo;
    type.temporalCompression = 0;
    type.fixedSizeSamples = 1;
    type.sampleSize = header.sizeImage;
    type.format = block;
    type.formatSize = kVideoInfoBytes;
    return com::kSOk;
}

HRESULT GenericSourceFilter::CheckMediaType(const ::dshow::MediaType& type) {
    std::lock_guard hold(stateLock_);
    gdi::BitmapInfoHeader proposed;
    if (type.majorType != ::dshow::kMediaTypeVideo || type.fixedSizeSamples == 0 ||
        !formats_.HasSubtype(type.subtype) || !VideoHeaderOf(type, proposed))
        return com::kEInvalidArg;
    for (int32_t i = 0; i < formats_.Count(); ++i) {
        if (formats_.Header(i).width == proposed.width && formats_.Header(i).height == proposed.height)
            return com::kSOk;
    }
    return com::kEInvalidArg;
}

bool GenericSourceFilter::AcceptsType(const ::dshow::BasePin&, const ::dshow::MediaType& type) {
    return CheckMediaType(type) == com::kSOk;
}

std::vector<::dshow::MediaType> GenericSourceFilter::ProposedTypes(const ::dshow::BasePin&) {
    std::vector<::dshow::MediaType> types;
    for (int32_t i = 0;; ++i) {
        ::dshow::MediaType type;
        if (GetMediaType(i, type) != com::kSOk) break;
        types.push_back(type);
    }
    return types;
}

HRESULT GenericSourceFilter::TryStartStreaming(::dshow::StreamContext& context) {
    if (thread_.joinable()) return com::kSOk;
    stopping_ = false;
    thread_ = std::thread([this, &context] { Stream(context); });
    return com::kSOk;
}

void GenericSourceFilter::StopStreaming() {
    if (!thread_.joinable()) return;
    stopping_ = true;
    thread_.join();
}

void GenericSourceFilter::Stream(::dshow::StreamContext&) {
    ::dshow::BasePin& output = *Pins()[0];
    // Buffer negotiation: one buffer of the connected format's image size.
    gdi::BitmapInfoHeader header{};
    (void)VideoHeaderOf(output.Type(), header);
    std::vector<uint8_t> buffer(header.sizeImage);
    while (!stopping_) {
        ::dshow::StreamSample sample;
        const HRESULT filled = FillBuffer(buffer, sample);
        if (filled != com::kSOk) {
            output.DeliverEndOfStream();
            return;
        }
        if (com::Failed(output.Deliver(sample))) return;
    }
}

HRESULT GenericSourceFilter::FillBuffer(std::vector<uint8_t>& buffer, ::dshow::StreamSample& sample) {
    auto length = int32_t(buffer.size());
    {
        std::lock_guard hold(streamLock_);
        const uint32_t n = frames_++;
        // 15 frames per second, in 100-ns units.
        sample.time = int64_t(n) * 10000000 / 15;
        sample.stop = int64_t(n + 1) * 10000000 / 15;
        if (callback_ != nullptr && callback_(buffer.data(), &length, user_) != 0) return com::kSFalse;
    }
    // The owner's length is kept inside the buffer.
    if (length < 0 || length > int32_t(buffer.size())) length = int32_t(buffer.size());
    sample.data = buffer.data();
    sample.size = length;
    sample.hasTimes = true;
    sample.syncPoint = true;
    return com::kSOk;
}

} // namespace media::dshow
