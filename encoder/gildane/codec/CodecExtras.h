// The codec's IVCodecExtras tear-off: one per query, forwarding the output-path, index, re-encode,
// user-data and settings-file slots to its codec object and answering the framework's queries.
#pragma once

#include <cstdint>
#include <mutex>

#include "outside/encoder-framework/CodecInfo.h"

namespace gildane {

class CCodecExtras final : public Tondrel::IVCodecExtras {
public:
    // One reference each to codec and services (either may be null); count 1. Null when memory
    // is short.
    static CCodecExtras* Create(Tondrel::IVCodecInfo* codec, Tondrel::IVServicesManager* services);
    CCodecExtras(Tondrel::IVCodecInfo* codec, Tondrel::IVServicesManager* services);

    Tondrel::VResult QueryInterface(const Tondrel::_VGUID& iid, void** out) override;
    uint32_t AddRef() override;
    // At zero the codec and the services manager are released.
    uint32_t Release() override;
    // Forwarded: the codec's answer, kVNoCodecBehind without a codec. The index-path setter and
    // the alternate-path setter run under the tear-off's lock, then the codec's.
    Tondrel::VResult SetIndexPath(const char16_t* path) override;
    Tondrel::VResult GetIndexPath(char16_t* buffer, uint32_t* length) override;
    Tondrel::VResult SetAlternateOutputPath(const char16_t* path) override;
    Tondrel::VResult GetAlternateOutputPath(char16_t* buffer, uint32_t* length) override;
    // 1 for a null pointer; 0 after forwarding, whatever the codec answered.
    Tondrel::VResult GetDvdCompliance(uint8_t* compliant) override;
    Tondrel::VResult SetReencodeRange(Tondrel::TonvelTimeCode first, Tondrel::TonvelTimeCode second,
                                      void* spare, uint8_t option) override;
    Tondrel::VResult ClearReencodeRange() override;
    // Kind 1: 40 bytes, the count 9 and the keys the framework's rate dialog reads; kinds 2 and 8:
    // the byte 1; kind 4: the byte 0; other kinds leave buffer and size alone. The output goes
    // only into a buffer; a null size is kVErrNullPointer, everything else 0.
    Tondrel::VResult Query(uint32_t kind, void* spare, void* buffer, uint32_t* size) override;
    Tondrel::VResult AddUserData(const void* buffer, uint32_t size, uint32_t flags) override;
    Tondrel::VResult RemoveUserData(uint32_t index) override;
    Tondrel::VResult GetUserDataCount(uint32_t* count) override;
    Tondrel::VResult GetUserData(uint32_t index, void* buffer, uint32_t* size, uint32_t* flags) override;
    Tondrel::VResult GetSettingsFileExtension(char16_t* buffer, uint32_t* length) override;
    Tondrel::VResult LoadSettingsFile(const char16_t* path) override;
    // Frees the object through the Memory Service when bit 0 is set.
    void Destroy(uint32_t flags) override;

private:
    ~CCodecExtras();
    template <typename T> friend void DestroyObject(T*, uint32_t);
    // Calls slot on the codec, or answers kVNoCodecBehind.
    template <typename Call> Tondrel::VResult Forward(Call call);

    Tondrel::IVCodecInfo* codec_;
    Tondrel::IVServicesManager* services_;
    int32_t references_ = 1;
    std::recursive_mutex lock_;
    uint32_t lockDepth_ = 0;
};

} // namespace gildane
