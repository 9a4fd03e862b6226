// Reference counting and interface lookup for the stand-ins' own COM objects.
#pragma once

#include "outside/com/Com.h"

#include <atomic>
#include <cstdint>

namespace com {

// An object with one interface besides IUnknown (InterfaceId names it), made with one reference for
// its creator and deleted with its last; a class answering more interfaces overrides QueryInterface and
// hands the rest to this one.
template <typename Interface> class CountedObject : public Interface {
public:
    HRESULT QueryInterface(const GUID& iid, void** object) override {
        if (!object) return kEPointer;
        *object = nullptr;
        if (iid != kIidIUnknown && iid != InterfaceId()) return kENoInterface;
        *object = static_cast<Interface*>(this);
        AddRef();
        return kSOk;
    }
    uint32_t AddRef() override { return ++references_; }
    uint32_t Release() override {
        const uint32_t left = --references_;
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual ~CountedObject() = default;
    virtual const GUID& InterfaceId() const = 0;

private:
    std::atomic<uint32_t> references_{1};
};

} // namespace com
