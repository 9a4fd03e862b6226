// The codec's video input properties: stored values, refused colour spaces and frame rates, and
// the reports that go to the framework's Error Manager Service.
#include "encoder/gildane/codec/InputProperties.h"

#include <cstring>

#include "encoder/gildane/plugin/CountedLock.h"
#include "encoder/gildane/plugin/PluginMemory.h"
#include "encoder/gildane/properties/PropertyText.h"

namespace gildane {

using namespace Tondrel;

namespace {

// Keeps the video input settings as plain fields and passes them in and out under one recursive
// lock. Simple setters and getters go through Store and Give, which copy raw bytes, while colour
// space and frame rate are checked before they are stored. Failures funnel through Report, which
// tells the error manager when one was obtained and hands the status straight back, so a method
// can return the result of Report directly. The error manager is fetched once at construction and
// held until destruction. Audio operations share a single refusal and touch no state.
constexpr char kInputSource[] = "ViveZudadev Video CodecInfo - Input props";
// The spelling QueryInterface reports with.
constexpr char kInterfaceSource[] = "ViveZudadev Video CodecInfo - Input Props";
constexpr char kRateMessage[] = "Input frame rate should be in the range 23-30 fps";
constexpr char kColourMessage[] = "Input colorspace is not supported by ViveZudadev Video Encoder.";

// Colour-space codes the encoder cannot take.
bool IsRefusedColourSpace(uint32_t code) {
    // With the four accepted codes and 64, this list makes up the single bits from 1 to 262144. A
    // combined value such as 3 is not in it, so SetColorSpace answers it with kVOk without storing
    // it.
    static constexpr uint32_t kRefused[] = {1,    2,    4,     8,     16,    256,    512,
                                            1024, 4096, 16384, 32768, 65536, 131072, 262144};
    for (uint32_t refused : kRefused)
        if (code == refused) return true;
    return false;
}

} // namespace

CInputProperties* CInputProperties::Create(IVServicesManager* services) {
    // An exception from the allocation or the constructor ends here as null instead of reaching
    // the caller. On success the caller owns the first reference.
    try {
        return NewObject<CInputProperties>(services);
    } catch (...) {
        return nullptr;
    }
}

CInputProperties::CInputProperties(IVServicesManager* services) : services_(services) {
    CountedLockGuard guard(lock_, &lockDepth_);
    if (services_ == nullptr) return;
    services_->AddRef();
    void* manager = nullptr;
    // When the service is not available errors_ stays null, and Report then only returns the
    // status.
    if (services_->GetService(kErrorManagerServiceName, 0, &manager) == kVOk)
        errors_ = static_cast<IVErrorManager*>(manager);
}

CInputProperties::~CInputProperties() {
    CountedLockGuard guard(lock_, &lockDepth_);
    if (services_ != nullptr) {
        // The error manager goes back through services_, so this must happen before the reference
        // to services_ is dropped.
        if (errors_ != nullptr) {
            void* manager = errors_;
            services_->ReleaseService(kErrorManagerServiceName, 0, &manager);
        }
        services_->Release();
    }
}

VResult CInputProperties::Report(VResult status, const char* message, const char* source) {
    if (errors_ == nullptr) return status;
    // The wide copy belongs to this method and lives only for the duration of the ReportError
    // call. A null message is passed on as null.
    char16_t* wide = message == nullptr ? nullptr : NewWideFromNarrow(message);
    errors_->ReportError(status, 2, source, wide);
    FreeBuffer(wide);
    return status;
}

VResult CInputProperties::Report(VResult status, const char* message) {
    return Report(status, message, kInputSource);
}

VResult CInputProperties::Give(void* out, const void* value, size_t size) {
    if (out == nullptr) return Report(kVErrNullPointer);
    // The null check comes before the lock, since it reads no field. The caller passes the field's
    // address, and its content is read only here, under the lock.
    CountedLockGuard guard(lock_, &lockDepth_);
    std::memcpy(out, value, size);
    return kVOk;
}

VResult CInputProperties::Store(void* field, const void* value, size_t size) {
    // Neither pointer is checked: callers pass the address of a member and of their own parameter,
    // with the size of that member.
    CountedLockGuard guard(lock_, &lockDepth_);
    std::memcpy(field, value, size);
    return kVOk;
}

VResult CInputProperties::QueryInterface(const _VGUID& iid, void** out) {
    const VResult answer = AnswerInterface(static_cast<IVInputProps*>(this), kIID_IVInputProps, iid, out);
    // Only an unknown interface is reported; any other status from AnswerInterface is returned as
    // it is.
    if (answer == kVNoInterface) return Report(answer, nullptr, kInterfaceSource);
    return answer;
}

uint32_t CInputProperties::AddRef() {
    return AddReference(references_, lock_, &lockDepth_);
}

uint32_t CInputProperties::Release() {
    // The object may be gone when DropReference returns, so no member may be used after this call.
    return DropReference(this, references_, lock_, &lockDepth_);
}

void CInputProperties::Destroy(uint32_t flags) {
    DestroyObject(this, flags);
}

VResult CInputProperties::GetMediaType(uint32_t* type) {
    // No lock is taken, because the answer is a constant and no field is read.
    if (type == nullptr) return Report(kVErrNullPointer);
    *type = kMediaVideo;
    return kVOk;
}

VResult CInputProperties::SetVideoFrameSize(uint32_t width, uint32_t height) {
    // Both fields change under one lock, so GetVideoFrameSize cannot pair a new width with an old
    // height.
    CountedLockGuard guard(lock_, &lockDepth_);
    width_ = width;
    height_ = height;
    return kVOk;
}

VResult CInputProperties::GetVideoFrameSize(uint32_t* width, uint32_t* height) {
    // Both pointers are tested before either is written, so a failed call leaves the caller's
    // values alone.
    if (width == nullptr || height == nullptr) return Report(kVErrNullPointer);
    CountedLockGuard guard(lock_, &lockDepth_);
    *width = width_;
    *height = height_;
    return kVOk;
}

VResult CInputProperties::SetColorSpace(uint32_t code) {
    CountedLockGuard guard(lock_, &lockDepth_);
    if (code == kColourBgr24 || code == kColourBgra32 || code == kColourI420 || code == kColourYv12) {
        colourSpace_ = code;
        return kVOk;
    }
    // Report runs while this method still holds the lock. The mutex is recursive, so a call back
    // into this object on the same thread does not deadlock.
    if (IsRefusedColourSpace(code)) return Report(kVErrNotFound, kColourMessage);
    return kVOk;
}

VResult CInputProperties::GetColorSpace(uint32_t* code) {
    return Give(code, &colourSpace_, sizeof colourSpace_);
}

VResult CInputProperties::SetVideoFrameRate(float rate) {
    CountedLockGuard guard(lock_, &lockDepth_);
    // Written so that a NaN is refused as well.
    if (!(rate >= 23.0f && rate <= 30.0f)) return Report(kVErrNotFound, kRateMessage);
    frameRate_ = rate;
    return kVOk;
}

VResult CInputProperties::GetVideoFrameRate(float* rate) {
    return Give(rate, &frameRate_, sizeof frameRate_);
}

VResult CInputProperties::SetVideoInputType(uint32_t type) {
    return Store(&inputType_, &type, sizeof inputType_);
}

VResult CInputProperties::GetVideoInputType(uint32_t* type) {
    return Give(type, &inputType_, sizeof inputType_);
}

VResult CInputProperties::SetVideoDuration(TonvelTimeCode duration) {
    // The whole structure is copied, form included, and no form is checked here.
    return Store(&duration_, &duration, sizeof duration_);
}

VResult CInputProperties::GetVideoDuration(TonvelTimeCode* duration) {
    return Give(duration, &duration_, sizeof duration_);
}

VResult CInputProperties::SetVideoTopFieldFirst(uint8_t topFirst) {
    // The byte is kept as given, not reduced to 0 or 1, so the getter returns exactly what was
    // set.
    return Store(&topFieldFirst_, &topFirst, sizeof topFieldFirst_);
}

VResult CInputProperties::GetVideoTopFieldFirst(uint8_t* topFirst) {
    return Give(topFirst, &topFieldFirst_, sizeof topFieldFirst_);
}

// This and the other audio methods ignore their arguments: a getter leaves its output unwritten,
// and a null pointer gets the same kVNotSupported as a valid one.
VResult CInputProperties::SetAudioFrequency(uint32_t) {
    return Report(kVNotSupported);
}
VResult CInputProperties::GetAudioFrequency(uint32_t*) {
    return Report(kVNotSupported);
}
VResult CInputProperties::SetAudioSampleSize(uint32_t) {
    return Report(kVNotSupported);
}
VResult CInputProperties::GetAudioSampleSize(uint32_t*) {
    return Report(kVNotSupported);
}
VResult CInputProperties::SetNumAudioChannels(uint32_t) {
    return Report(kVNotSupported);
}
VResult CInputProperties::GetNumAudioChannels(uint32_t*) {
    return Report(kVNotSupported);
}
VResult CInputProperties::SetAudioChannel(uint32_t) {
    return Report(kVNotSupported);
}
VResult CInputProperties::GetAudioChannel(uint32_t*) {
    return Report(kVNotSupported);
}
VResult CInputProperties::SetAudioChunkSize(uint32_t) {
    return Report(kVNotSupported);
}
VResult CInputProperties::GetAudioChunkSize(uint32_t*) {
    return Report(kVNotSupported);
}
VResult CInputProperties::SetAudioInterleaving(uint32_t) {
    return Report(kVNotSupported);
}
VResult CInputProperties::GetAudioInterleaving(uint32_t*) {
    return Report(kVNotSupported);
}
VResult CInputProperties::SetAudioDuration(TonvelTimeCode) {
    return Report(kVNotSupported);
}
VResult CInputProperties::GetAudioDuration(TonvelTimeCode*) {
    return Report(kVNotSupported);
}
VResult CInputProperties::ReservedAudio30(void*) {
    return Report(kVNotSupported);
}
VResult CInputProperties::ReservedAudio31(void*) {
    return Report(kVNotSupported);
}

VResult CInputProperties::GetExtraValue(uint32_t* value) {
    // Returned directly rather than through Give, which would report the null pointer.
    if (value == nullptr) return kVErrNullPointer;
    CountedLockGuard guard(lock_, &lockDepth_);
    *value = extraValue_;
    return kVOk;
}

VResult CInputProperties::SetExtraValue(uint32_t value) {
    return Store(&extraValue_, &value, sizeof extraValue_);
}

} // namespace gildane
