// The extras tear-off: forwarding to its codec object and the framework's queries by kind.
#include "encoder/gildane/codec/CodecExtras.h"

#include <iterator>

#include "encoder/gildane/plugin/CountedLock.h"
#include "encoder/gildane/plugin/PluginMemory.h"

namespace gildane {

using namespace Tondrel;

// Whatever NewObject or the constructor throws ends here as null, so no exception reaches the
// framework. The codec's QueryInterface turns the null into kVErrNoMemory.
CCodecExtras* CCodecExtras::Create(IVCodecInfo* codec, IVServicesManager* services) {
    try {
        return NewObject<CCodecExtras>(codec, services);
    } catch (...) {
        return nullptr;
    }
}

CCodecExtras::CCodecExtras(IVCodecInfo* codec, IVServicesManager* services)
    : codec_(codec), services_(services) {
    // The tear-off keeps the codec alive for as long as it lives itself. The codec stores no
    // pointer back, so the two cannot hold each other in memory.
    if (codec_ != nullptr) codec_->AddRef();
    if (services_ != nullptr) services_->AddRef();
}

CCodecExtras::~CCodecExtras() {
    if (codec_ != nullptr) codec_->Release();
    if (services_ != nullptr) services_->Release();
}

void CCodecExtras::Destroy(uint32_t flags) {
    DestroyObject(this, flags);
}

VResult CCodecExtras::QueryInterface(const _VGUID& iid, void** out) {
    return AnswerInterface(static_cast<IVCodecExtras*>(this), kIID_IVCodecExtras, iid, out);
}

uint32_t CCodecExtras::AddRef() {
    return AddReference(references_, lock_, &lockDepth_);
}

uint32_t CCodecExtras::Release() {
    return DropReference(this, references_, lock_, &lockDepth_);
}

// Takes no lock of its own: codec_ is set in the constructor and stays the same until the
// destructor, and the codec's methods lock where they touch its state.
template <typename Call> VResult CCodecExtras::Forward(Call call) {
    if (codec_ == nullptr) return kVNoCodecBehind;
    return call(codec_);
}

VResult CCodecExtras::SetIndexPath(const char16_t* path) {
    // Two locks are now taken in a fixed order, this one first and the codec's inside the call.
    // Code that took them the other way round could deadlock.
    CountedLockGuard guard(lock_, &lockDepth_);
    return Forward([&](IVCodecInfo* codec) { return codec->SetIndexPath(path); });
}

VResult CCodecExtras::GetIndexPath(char16_t* buffer, uint32_t* length) {
    return Forward([&](IVCodecInfo* codec) { return codec->GetIndexPath(buffer, length); });
}

VResult CCodecExtras::SetAlternateOutputPath(const char16_t* path) {
    CountedLockGuard guard(lock_, &lockDepth_);
    return Forward([&](IVCodecInfo* codec) { return codec->SetAlternateOutputPath(path); });
}

VResult CCodecExtras::GetAlternateOutputPath(char16_t* buffer, uint32_t* length) {
    return Forward([&](IVCodecInfo* codec) { return codec->GetAlternateOutputPath(buffer, length); });
}

VResult CCodecExtras::GetDvdCompliance(uint8_t* compliant) {
    if (compliant == nullptr) return 1;
    const VResult answer = Forward([&](IVCodecInfo* codec) { return codec->GetDvdCompliance(compliant); });
    // Tells only whether there was a codec to ask. An error from the codec also comes back as
    // kVOk, so the caller cannot learn of it from the answer.
    return answer == kVNoCodecBehind ? answer : kVOk;
}

VResult CCodecExtras::SetReencodeRange(TonvelTimeCode first, TonvelTimeCode second, void* spare,
                                       uint8_t option) {
    return Forward([&](IVCodecInfo* codec) { return codec->SetReencodeRange(first, second, spare, option); });
}

VResult CCodecExtras::ClearReencodeRange() {
    return Forward([](IVCodecInfo* codec) { return codec->ClearReencodeRange(); });
}

// The value in *size on entry is not read, so the caller must bring room for 40 bytes with kind 1
// and for one byte with kinds 2, 4 and 8. A null buffer asks for the size alone.
VResult CCodecExtras::Query(uint32_t kind, void*, void* buffer, uint32_t* size) {
    if (size == nullptr) return kVErrNullPointer;
    // Bitrate Encoding, Bitrate, Maximum, Target and Minimum Bitrate, N Frames, M Frames, VBV
    // Buffer Size and Automatic GOP placement, behind their count 9.
    static constexpr uint32_t kRateQuery[] = {9, 31, 30, 9, 10, 11, 410, 411, 408, 476};
    switch (kind) {
    // The table is ten 32-bit words, of which the first counts the nine keys behind it. A key
    // added there must raise that count as well.
    case 1:
        *size = sizeof kRateQuery;
        if (buffer != nullptr) {
            auto* out = static_cast<uint8_t*>(buffer);
            // Written byte by byte, lowest byte first, so the layout depends neither on the
            // machine's byte order nor on the buffer's alignment. The key 410, 0x19A, is word 6
            // and fills offsets 24 to 27 with 9A 01 00 00.
            for (size_t i = 0; i < std::size(kRateQuery); ++i)
                for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<uint8_t>(kRateQuery[i] >> (8 * b));
        }
        return kVOk;
    case 2:
    case 8:
    case 4:
        *size = 1;
        if (buffer != nullptr) *static_cast<uint8_t*>(buffer) = kind == 4 ? 0 : 1;
        return kVOk;
    default:
        // An unknown kind is no error and leaves *size as the caller set it, so the answer alone
        // does not show whether anything was written.
        return kVOk;
    }
}

VResult CCodecExtras::AddUserData(const void* buffer, uint32_t size, uint32_t flags) {
    return Forward([&](IVCodecInfo* codec) { return codec->AddUserData(buffer, size, flags); });
}

VResult CCodecExtras::RemoveUserData(uint32_t index) {
    return Forward([&](IVCodecInfo* codec) { return codec->RemoveUserData(index); });
}

VResult CCodecExtras::GetUserDataCount(uint32_t* count) {
    return Forward([&](IVCodecInfo* codec) { return codec->GetUserDataCount(count); });
}

VResult CCodecExtras::GetUserData(uint32_t index, void* buffer, uint32_t* size, uint32_t* flags) {
    return Forward([&](IVCodecInfo* codec) { return codec->GetUserData(index, buffer, size, flags); });
}

VResult CCodecExtras::GetSettingsFileExtension(char16_t* buffer, uint32_t* length) {
    return Forward([&](IVCodecInfo* codec) { return codec->GetSettingsFileExtension(buffer, length); });
}

VResult CCodecExtras::LoadSettingsFile(const char16_t* path) {
    return Forward([&](IVCodecInfo* codec) { return codec->LoadSettingsFile(path); });
}

} // namespace gildane
