// A base for codec objects that carry only part of the codec interface: an atomic reference count
// (Release at zero deletes the object), the two identifiers every codec object answers, and
// kVNotSupported from every slot not overridden.
#pragma once

#include <cstdint>

#include "outside/encoder-framework/CodecInfo.h"
#include "outside/encoder-framework/UnknownImpl.h"

namespace Tondrel {

class CCodecInfoDefaults : public VUnknownImpl<IVCodecInfo, &kIID_IVCodecInfo> {
public:
    VResult GetFormatCount(uint32_t*) override { return kVNotSupported; }
    VResult GetFormatName(uint32_t, char16_t*, uint32_t*) override { return kVNotSupported; }
    VResult SelectFormat(int32_t) override { return kVNotSupported; }
    VResult GetName(char16_t*, uint32_t*) override { return kVNotSupported; }
    VResult GetDescription(char16_t*, uint32_t*) override { return kVNotSupported; }
    VResult GetFourCC(uint32_t*) override { return kVNotSupported; }
    VResult ConfigureDialog(void*) override { return kVNotSupported; }
    VResult GetInputCount(uint32_t, uint32_t, uint32_t*) override { return kVNotSupported; }
    VResult GetInputProps(uint32_t, uint32_t, IVInputProps** props) override {
        if (props != nullptr) *props = nullptr;
        return kVNotSupported;
    }
    VResult GetSettingsRoot(IVUnknown** root) override { return NoObject(root); }
    VResult BeginPass(uint32_t) override { return kVNotSupported; }
    VResult EndPass(void*) override { return kVNotSupported; }
    VResult WriteSample(uint32_t, uint32_t, const void* const*, const uint32_t*, const int32_t*, uint32_t,
                        TonvelTimeCode) override {
        return kVNotSupported;
    }
    VResult Reserved16(void*, void*, void*, void*, void*) override { return kVNotSupported; }
    VResult Reserved17() override { return kVNotSupported; }
    VResult Reserved18(void*) override { return kVNotSupported; }
    VResult Reserved19(void*, void*) override { return kVNotSupported; }
    VResult Reserved20(void*, void*) override { return kVNotSupported; }
    VResult SetOutputPath(const char16_t*) override { return kVNotSupported; }
    VResult GetOutputPath(char16_t*, uint32_t*) override { return kVNotSupported; }
    VResult GetMarkerList(IVUnknown** markers) override { return NoObject(markers); }
    VResult GetFrameFormat(IVUnknown** format) override { return NoObject(format); }
    VResult LoadPreset(IVUnknown*) override { return kVNotSupported; }
    VResult GetInputCaps(uint32_t, void*, void*, uint32_t* size, void*, uint32_t*) override {
        return size == nullptr ? kVErrNullPointer : kVCapabilityUnknown;
    }
    // Frees the object when bit 0 of flags is set.
    void Destroy(uint32_t flags) override {
        if ((flags & 1) != 0) delete this;
    }
    VResult Initialise() override { return kVOk; }
    VResult SetIndexPath(const char16_t*) override { return kVNotSupported; }
    VResult GetIndexPath(char16_t*, uint32_t*) override { return kVNotSupported; }
    VResult SetAlternateOutputPath(const char16_t*) override { return kVNotSupported; }
    VResult GetAlternateOutputPath(char16_t*, uint32_t*) override { return kVNotSupported; }
    VResult GetDvdCompliance(uint8_t*) override { return kVNotSupported; }
    VResult SetReencodeRange(TonvelTimeCode, TonvelTimeCode, void*, uint8_t) override {
        return kVNotSupported;
    }
    VResult ClearReencodeRange() override { return kVNotSupported; }
    VResult AddUserData(const void*, uint32_t, uint32_t) override { return kVNotSupported; }
    VResult RemoveUserData(uint32_t) override { return kVNotSupported; }
    VResult GetUserDataCount(uint32_t*) override { return kVNotSupported; }
    VResult GetUserData(uint32_t, void*, uint32_t*, uint32_t*) override { return kVNotSupported; }
    VResult GetSettingsFileExtension(char16_t*, uint32_t*) override { return kVNotSupported; }
    VResult LoadSettingsFile(const char16_t*) override { return kVNotSupported; }

private:
    static VResult NoObject(IVUnknown** out) {
        if (out != nullptr) *out = nullptr;
        return kVNotSupported;
    }
};

} // namespace Tondrel
