// The codec iterator the entry hands the framework: one media type (video) with one codec.
#pragma once

#include <cstdint>
#include <mutex>

#include "outside/encoder-framework/Codecs.h"

namespace gildane {

class CCodecIterator final : public Tondrel::IVCodecIterator {
public:
    // One reference to services and to registry when given; the iterator's own count is 1.
    CCodecIterator(Tondrel::IVServicesManager* services, Tondrel::IVUnknown* registry);

    Tondrel::VResult QueryInterface(const Tondrel::_VGUID& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    Tondrel::VResult GetMediaType(uint32_t* type) override;
    Tondrel::VResult GetMediaTypeName(uint32_t index, char16_t* buffer, uint32_t* length) override;
    Tondrel::VResult Reserved5(void* argument) override;
    Tondrel::VResult Reserved6(void* first, void* second, void* third) override;
    Tondrel::VResult GetCodecCount(uint32_t* count) override;
    // A codec object of one reference, initialised; a failing initialisation is answered and the
    // object released.
    Tondrel::VResult CreateCodec(uint32_t index, Tondrel::IVUnknown** codec) override;
    void Destroy(uint32_t flags) override;

private:
    ~CCodecIterator();
    template <typename T> friend void DestroyObject(T*, uint32_t);

    Tondrel::IVServicesManager* services_;
    Tondrel::IVUnknown* registry_;
    int32_t references_ = 1;
    std::recursive_mutex lock_;
    uint32_t lockDepth_ = 0;
};

// The entry: clears the Memory Service slot and fills it from services, then makes an iterator.
// kVErrNullPointer without a result slot (nothing else happens), kVErrNoMemory when the iterator
// cannot be made (the slot is then untouched).
Tondrel::VResult GetCodecIterator(Tondrel::IVCodecIterator** iterator, Tondrel::IVServicesManager* services,
                                  Tondrel::IVUnknown* registry);

} // namespace gildane
