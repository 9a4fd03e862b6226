// Probe codec module for the codec loader's tests: an iterator of one video codec that makes no
// codec objects, and an entry that always fails.
#include <atomic>
#include <new>

#include "outside/encoder-framework/Codecs.h"

#define PROBE_CODEC_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace Tondrel;

class ProbeIterator final : public IVCodecIterator {
public:
    explicit ProbeIterator(IVServicesManager* services) : services_(services) {
        if (services_ != nullptr) services_->AddRef();
    }
    VResult QueryInterface(const _VGUID& iid, void** out) override {
        if (out == nullptr) return kVErrNullPointer;
        *out = nullptr;
        if (!(iid == kIID_IVUnknown) && !(iid == kIID_IVCodecIterator)) return kVNoInterface;
        *out = static_cast<IVCodecIterator*>(this);
        AddRef();
        return kVOk;
    }
    uint32_t AddRef() override { return ++references_; }
    uint32_t Release() override {
        const uint32_t left = --references_;
        if (left == 0) Destroy(1);
        return left;
    }
    VResult GetMediaType(uint32_t* type) override {
        if (type == nullptr) return kVErrNullPointer;
        *type = 1;
        return kVOk;
    }
    VResult GetMediaTypeName(uint32_t index, char16_t* buffer, uint32_t* length) override {
        if (length == nullptr) return kVErrNullPointer;
        if (index != 0) return kVErrOutOfRange;
        return CopyTextTwoCall(u"Video", buffer, length);
    }
    VResult Reserved5(void*) override { return kVOk; }
    VResult Reserved6(void*, void*, void*) override { return kVOk; }
    VResult GetCodecCount(uint32_t* count) override {
        if (count == nullptr) return kVErrNullPointer;
        *count = 1;
        return kVOk;
    }
    VResult CreateCodec(uint32_t index, IVUnknown** codec) override {
        if (codec == nullptr) return kVErrNullPointer;
        return index != 0 ? kVErrOutOfRange : kVNotSupported;
    }
    void Destroy(uint32_t flags) override {
        if (services_ != nullptr) services_->Release();
        services_ = nullptr;
        if ((flags & 1) != 0) delete this;
    }

private:
    ~ProbeIterator() = default;
    IVServicesManager* services_;
    std::atomic<uint32_t> references_{1};
};

} // namespace

PROBE_CODEC_EXPORT VResult VGetCodecIterator(IVCodecIterator** iterator, IVServicesManager* services,
                                             IVUnknown* /*registry*/) {
    if (iterator == nullptr) return kVErrNullPointer;
    IVCodecIterator* made = new (std::nothrow) ProbeIterator(services);
    if (made == nullptr) return kVErrNoMemory;
    *iterator = made;
    return kVOk;
}

PROBE_CODEC_EXPORT VResult VFailingIterator(IVCodecIterator**, IVServicesManager*, IVUnknown*) {
    return kVErrNoMemory;
}
