// The codec iterator and the plug-in's entry.
#include "encoder/gildane/plugin/CodecIterator.h"

#include <cstring>

#include "encoder/gildane/codec/CodecObject.h"
#include "encoder/gildane/plugin/CountedLock.h"
#include "encoder/gildane/plugin/PluginMemory.h"

namespace gildane {

using namespace Tondrel;

namespace {

// Hands the framework one video codec through a reference-counted iterator. GetCodecIterator sets
// up the memory slot and makes the iterator, whose CreateCodec then makes and initialises a codec
// object with the same services and registry. The iterator starts with one reference, and the
// Release that reaches zero ends it through Destroy.
constexpr char16_t kVideoName[] = u"Video";

} // namespace

CCodecIterator::CCodecIterator(IVServicesManager* services, IVUnknown* registry)
    : services_(services), registry_(registry) {
    // Both references are held until the destructor, because CreateCodec passes these pointers on
    // to each codec it makes.
    if (services_ != nullptr) services_->AddRef();
    if (registry_ != nullptr) registry_->AddRef();
}

CCodecIterator::~CCodecIterator() {
    if (registry_ != nullptr) registry_->Release();
    if (services_ != nullptr) services_->Release();
}

void CCodecIterator::Destroy(uint32_t flags) {
    DestroyObject(this, flags);
}

VResult CCodecIterator::QueryInterface(const _VGUID& iid, void** out) {
    return AnswerInterface(static_cast<IVCodecIterator*>(this), kIID_IVCodecIterator, iid, out);
}

uint32_t CCodecIterator::AddRef() {
    return AddReference(references_, lock_, &lockDepth_);
}

uint32_t CCodecIterator::Release() {
    return DropReference(this, references_, lock_, &lockDepth_);
}

VResult CCodecIterator::GetMediaType(uint32_t* type) {
    if (type == nullptr) return kVErrNullPointer;
    *type = kMediaVideo;
    return kVOk;
}

VResult CCodecIterator::GetMediaTypeName(uint32_t index, char16_t* buffer, uint32_t* length) {
    if (index != 0) return kVErrOutOfRange;
    // *length is only written, never read as a capacity: it becomes 6, five letters and the
    // terminator, so buffer must have room for 12 bytes. A null buffer asks for the length alone.
    if (length == nullptr) return kVErrNullPointer;
    *length = uint32_t(std::size(kVideoName));
    if (buffer != nullptr) std::memcpy(buffer, kVideoName, sizeof kVideoName);
    return kVOk;
}

VResult CCodecIterator::Reserved5(void*) {
    return kVOk;
}

VResult CCodecIterator::Reserved6(void*, void*, void*) {
    return kVOk;
}

VResult CCodecIterator::GetCodecCount(uint32_t* count) {
    if (count == nullptr) return kVErrNullPointer;
    *count = 1;
    return kVOk;
}

VResult CCodecIterator::CreateCodec(uint32_t index, IVUnknown** codec) {
    if (codec == nullptr) return kVErrNullPointer;
    if (index != 0) return kVErrOutOfRange;
    CCodecObject* made = nullptr;
    try {
        made = NewObject<CCodecObject>(services_, registry_);
    } catch (...) {
        return kVErrNoMemory;
    }
    if (made == nullptr) return kVErrNoMemory;
    // A failed Initialise gives back the reference made here, and *codec stays unwritten, as on
    // the other error paths.
    if (const VResult status = made->Initialise(); status != kVOk) {
        made->Release();
        return status;
    }
    *codec = static_cast<IVCodecInfo*>(made);
    return kVOk;
}

VResult GetCodecIterator(IVCodecIterator** iterator, IVServicesManager* services, IVUnknown* registry) {
    if (iterator == nullptr) return kVErrNullPointer;
    // Cleared first, so that null services or a failed lookup leaves no table from an earlier call
    // in the slot; Allocate then answers null.
    SetMemoryService(nullptr);
    if (services != nullptr) {
        void* table = nullptr;
        if (services->GetService(kMemoryServiceName, 0, &table) == kVOk)
            SetMemoryService(static_cast<const MemoryService*>(table));
    }
    CCodecIterator* made = nullptr;
    try {
        made = NewObject<CCodecIterator>(services, registry);
    } catch (...) {
        return kVErrNoMemory;
    }
    if (made == nullptr) return kVErrNoMemory;
    *iterator = made;
    return kVOk;
}

} // namespace gildane
