// The three first slots for the framework's own objects: QueryInterface answering IVUnknown and the
// object's own identifier, and an atomic reference count that deletes the object at zero.
#pragma once

#include <atomic>
#include <cstdint>

#include "outside/encoder-framework/Services.h"

namespace Tondrel {

template <typename Interface, const _VGUID* Own> class VUnknownImpl : public Interface {
public:
    VResult QueryInterface(const _VGUID& iid, void** out) override {
        if (out == nullptr) return kVErrNullPointer;
        *out = nullptr;
        if (!(iid == kIID_IVUnknown) && !(iid == *Own)) return kVNoInterface;
        *out = static_cast<Interface*>(this);
        AddRef();
        return kVOk;
    }
    uint32_t AddRef() override { return ++references_; }
    uint32_t Release() override {
        const uint32_t left = --references_;
        if (left == 0) delete this;
        return left;
    }

protected:
    // After the interface's slots, so its slot order stays as declared.
    virtual ~VUnknownImpl() = default;

private:
    std::atomic<uint32_t> references_{1};
};

} // namespace Tondrel
