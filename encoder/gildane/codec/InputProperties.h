// The video input properties the codec hands the framework for its one input: what the framework
// says it will push (frame size, colour space, frame rate, duration, field order), with the colour
// spaces and frame rates the encoder cannot take refused, and every audio operation unsupported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "outside/encoder-framework/CodecInfo.h"

namespace Tondrel {
class IVErrorManager;
}

namespace gildane {

class CInputProperties final : public Tondrel::IVInputProps {
public:
    // One reference to services (may be null) and the Error Manager Service it offers; count 1.
    // Null when memory is short.
    static CInputProperties* Create(Tondrel::IVServicesManager* services);
    explicit CInputProperties(Tondrel::IVServicesManager* services);

    // Refusals and null pointers are reported to the Error Manager Service, when there is one,
    // and answered with their status. Every operation runs under the object's lock, the getters
    // too, so that a duration set on another thread is never read half written.
    Tondrel::VResult QueryInterface(const Tondrel::_VGUID& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    Tondrel::VResult GetMediaType(uint32_t* type) override;
    Tondrel::VResult SetVideoFrameSize(uint32_t width, uint32_t height) override;
    Tondrel::VResult GetVideoFrameSize(uint32_t* width, uint32_t* height) override;
    // BGR 24, BGRA 32, I420 and YV12 are stored; the encoder's known but unusable codes (single
    // bits from 1 to 0x40000 except 64) are refused with kVErrNotFound; any other code is answered 0
    // and not stored.
    Tondrel::VResult SetColorSpace(uint32_t code) override;
    Tondrel::VResult GetColorSpace(uint32_t* code) override;
    // 23 to 30 frames per second, both ends included; kVErrNotFound outside, the rate kept.
    Tondrel::VResult SetVideoFrameRate(float rate) override;
    Tondrel::VResult GetVideoFrameRate(float* rate) override;
    Tondrel::VResult SetVideoInputType(uint32_t type) override;
    Tondrel::VResult GetVideoInputType(uint32_t* type) override;
    Tondrel::VResult SetVideoDuration(Tondrel::TonvelTimeCode duration) override;
    Tondrel::VResult GetVideoDuration(Tondrel::TonvelTimeCode* duration) override;
    Tondrel::VResult SetVideoTopFieldFirst(uint8_t topFirst) override;
    Tondrel::VResult GetVideoTopFieldFirst(uint8_t* topFirst) override;
    // Audio: kVNotSupported, reported.
    Tondrel::VResult SetAudioFrequency(uint32_t hertz) override;
    Tondrel::VResult GetAudioFrequency(uint32_t* hertz) override;
    Tondrel::VResult SetAudioSampleSize(uint32_t bits) override;
    Tondrel::VResult GetAudioSampleSize(uint32_t* bits) override;
    Tondrel::VResult SetNumAudioChannels(uint32_t channels) override;
    Tondrel::VResult GetNumAudioChannels(uint32_t* channels) override;
    Tondrel::VResult SetAudioChannel(uint32_t mask) override;
    Tondrel::VResult GetAudioChannel(uint32_t* mask) override;
    Tondrel::VResult SetAudioChunkSize(uint32_t frames) override;
    Tondrel::VResult GetAudioChunkSize(uint32_t* frames) override;
    Tondrel::VResult SetAudioInterleaving(uint32_t interleaved) override;
    Tondrel::VResult GetAudioInterleaving(uint32_t* interleaved) override;
    Tondrel::VResult SetAudioDuration(Tondrel::TonvelTimeCode duration) override;
    Tondrel::VResult GetAudioDuration(Tondrel::TonvelTimeCode* duration) override;
    Tondrel::VResult ReservedAudio30(void* argument) override;
    Tondrel::VResult ReservedAudio31(void* argument) override;
    // A null pointer answers kVErrNullPointer without a report.
    Tondrel::VResult GetExtraValue(uint32_t* value) override;
    // Frees the object through the Memory Service when bit 0 is set.
    void Destroy(uint32_t flags) override;
    Tondrel::VResult SetExtraValue(uint32_t value) override;

private:
    ~CInputProperties();
    template <typename T> friend void DestroyObject(T*, uint32_t);
    // Reports status (with the source text and message, either may be null) and answers it.
    Tondrel::VResult Report(Tondrel::VResult status, const char* message, const char* source);
    Tondrel::VResult Report(Tondrel::VResult status, const char* message = nullptr);
    // Copies a field out under the lock; a null out pointer is reported.
    Tondrel::VResult Give(void* out, const void* value, size_t size);
    // Copies a value into a field under the lock; 0.
    Tondrel::VResult Store(void* field, const void* value, size_t size);

    Tondrel::IVServicesManager* services_;
    Tondrel::IVErrorManager* errors_ = nullptr;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint32_t colourSpace_ = Tondrel::kColourBgra32;
    float frameRate_ = 27.9f;
    uint32_t inputType_ = 1;
    Tondrel::TonvelTimeCode duration_{3, 0, {100, 0, 0, 0}};
    uint8_t topFieldFirst_ = 0;
    uint32_t extraValue_ = 0;
    int32_t references_ = 1;
    std::recursive_mutex lock_;
    uint32_t lockDepth_ = 0;
};

} // namespace gildane
