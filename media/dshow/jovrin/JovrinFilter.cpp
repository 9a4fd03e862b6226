// The device-control filter: pins, streaming and IJovrinControl over the decisions of DeviceControl.
#include "media/dshow/jovrin/JovrinFilter.h"

namespace media::dshow {

namespace {

com::IUnknown* CreateJovrin(com::IUnknown* outer, HRESULT* result) {
    if (outer != nullptr) {
        *result = com::kClassENoAggregation;
        return nullptr;
    }
    auto* filter = new (std::nothrow) JovrinFilter(JovrinLog());
    *result = filter != nullptr ? com::kSOk : com::kEOutOfMemory;
    return filter != nullptr ? static_cast<::dshow::IBaseFilter*>(filter) : nullptr;
}

} // namespace

PravelLog& JovrinLog() {
    static PravelLog log;
    return log;
}

// The COM class only: the filter has no filter-mapper data.
const FactoryTemplate kJovrinTemplate{"Jovrin", &kClsidJovrin, &CreateJovrin, nullptr};

JovrinFilter::JovrinFilter(const PravelLog& log)
    : CTransInPlaceFilter("Jovrin", nullptr, kClsidJovrin, nullptr), control_(log) {
    control_.SetCallback(&JovrinFilter::CallOwner, this);
}

void* JovrinFilter::FindInterface(const GUID& iid) {
    if (iid == kIidIJovrinControl) return static_cast<IJovrinControl*>(this);
    return CTransInPlaceFilter::FindInterface(iid);
}

HRESULT JovrinFilter::CheckInputType(const ::dshow::MediaType& type) {
    control_.SetSampleSize(int32_t(type.sampleSize));
    return com::kSOk;
}

void JovrinFilter::OnStartStreaming() {
    control_.StartStreaming();
}

void JovrinFilter::OnStopStreaming() {
    control_.StopStreaming();
}

namespace {

// A sample on its way through the transform: the sample that is delivered, and the decisions' view of it.
struct Passing {
    ::dshow::StreamSample& sample;
    DeviceSample view;
};

} // namespace

HRESULT JovrinFilter::Transform(::dshow::StreamSample& sample) {
    Passing passing{sample,
                    {sample.data, sample.data != nullptr && sample.size > 0 ? size_t(sample.size) : 0,
                     sample.discontinuity, nullptr}};
    passing.view.handle = &passing;
    if (control_.Transform(passing.view) != com::kSOk) return com::kSFalse; // dropped: no error upstream
    sample.discontinuity = passing.view.discontinuity;
    return com::kSOk;
}

// The owner sees the sample as it will be delivered, with the discontinuity the transform set.
HRESULT JovrinFilter::CallOwner(void* self, void* handle) {
    auto* filter = static_cast<JovrinFilter*>(self);
    auto* passing = static_cast<Passing*>(handle);
    passing->sample.discontinuity = passing->view.discontinuity;
    std::lock_guard hold(filter->callbackLock_);
    return filter->callback_ != nullptr ? filter->callback_(filter->user_, &passing->sample) : com::kSOk;
}

HRESULT JovrinFilter::SetCallback(JovrinSampleCallback callback, void* user) {
    std::lock_guard hold(callbackLock_);
    callback_ = callback;
    user_ = user;
    return com::kSOk;
}

HRESULT JovrinFilter::GetFrameCounts(int32_t* passed, int32_t* dropped) {
    return control_.GetFrameCounts(passed, dropped);
}

HRESULT JovrinFilter::Reset() {
    control_.Reset();
    return com::kSOk;
}

HRESULT JovrinFilter::GetStreamTime(int64_t* time) {
    return StreamTime(time);
}

HRESULT JovrinFilter::SetTimecodeStart(int32_t startFrame, int32_t dropFrame, int32_t frameLimit) {
    control_.SetTimecodeStart(startFrame, dropFrame != 0, frameLimit);
    return com::kSOk;
}

HRESULT JovrinFilter::GetInputAllocator(void** allocator) {
    if (allocator == nullptr) return com::kEPointer;
    *allocator = InputPin().Allocator().get();
    // An upstream filter that gives its samples from no allocator of its own leaves the input without one.
    return *allocator != nullptr ? com::kSOk : ::dshow::kVfwENoAllocator;
}

HRESULT JovrinFilter::SetMode(int32_t mode, int32_t window, int32_t inFrame, int32_t outFrame,
                              int16_t dropFrame) {
    control_.SetMode(mode, window, inFrame, outFrame, dropFrame);
    return com::kSOk;
}

HRESULT JovrinFilter::GetFrameInfo(int32_t* edge, int32_t* still, int32_t* frameA, int32_t* frameB) {
    FrameInfo info;
    const HRESULT result = control_.GetFrameInfo(info);
    if (com::Failed(result)) return result;
    if (edge != nullptr) *edge = info.edge;
    if (still != nullptr) *still = info.still;
    if (frameA != nullptr) *frameA = info.frameA;
    if (frameB != nullptr) *frameB = info.frameB;
    return com::kSOk;
}

} // namespace media::dshow
