// The codec object the iterator makes for the framework: it holds the services manager and the
// dependency registry, and its initialisation builds the settings tree root. The slots it does not
// serve yet answer kVNotSupported.
#pragma once

#include <cstdint>
#include <mutex>

#include "outside/encoder-framework/CodecInfoDefaults.h"

namespace gildane {

class CPropertyCollection;

class CCodecObject final : public Tondrel::CCodecInfoDefaults {
public:
    // One reference to services and to registry when given; the object's own count is 1.
    CCodecObject(Tondrel::IVServicesManager* services, Tondrel::IVUnknown* registry);

    Tondrel::VResult QueryInterface(const Tondrel::_VGUID& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    // The root with one new reference; kVErrNullPointer for a null pointer.
    Tondrel::VResult GetSettingsRoot(Tondrel::IVUnknown** root) override;
    void Destroy(uint32_t flags) override;
    // Called once by the iterator: the settings tree root with version "1.2"; kVErrNoMemory when
    // it cannot be made.
    Tondrel::VResult Initialise() override;

private:
    ~CCodecObject() override;
    template <typename T> friend void DestroyObject(T*, uint32_t);

    Tondrel::IVServicesManager* services_;
    Tondrel::IVUnknown* registry_;
    int32_t references_ = 1;
    CPropertyCollection* root_ = nullptr;
    std::recursive_mutex lock_;
    uint32_t lockDepth_ = 0;
};

} // namespace gildane
