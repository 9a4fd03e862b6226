// The codec object's references, its destruction through the Memory Service and its settings root.
#include "encoder/gildane/codec/CodecObject.h"

#include "encoder/gildane/plugin/CountedLock.h"
#include "encoder/gildane/plugin/PluginMemory.h"
#include "encoder/gildane/properties/PropertyCollection.h"

namespace gildane {

using namespace Tondrel;

CCodecObject::CCodecObject(IVServicesManager* services, IVUnknown* registry)
    : services_(services), registry_(registry) {
    if (services_ != nullptr) services_->AddRef();
    if (registry_ != nullptr) registry_->AddRef();
}

CCodecObject::~CCodecObject() {
    CountedLockGuard guard(lock_, &lockDepth_);
    if (root_ != nullptr) root_->Release();
    if (registry_ != nullptr) registry_->Release();
    if (services_ != nullptr) services_->Release();
}

void CCodecObject::Destroy(uint32_t flags) {
    DestroyObject(this, flags);
}

VResult CCodecObject::QueryInterface(const _VGUID& iid, void** out) {
    return AnswerInterface(static_cast<IVCodecInfo*>(this), kIID_IVCodecInfo, iid, out);
}

uint32_t CCodecObject::AddRef() {
    return AddReference(references_, lock_, &lockDepth_);
}

uint32_t CCodecObject::Release() {
    return DropReference(this, references_, lock_, &lockDepth_);
}

VResult CCodecObject::GetSettingsRoot(IVUnknown** root) {
    if (root == nullptr) return kVErrNullPointer;
    CountedLockGuard guard(lock_, &lockDepth_);
    *root = root_;
    if (root_ != nullptr) root_->AddRef();
    return kVOk;
}

VResult CCodecObject::Initialise() {
    CountedLockGuard guard(lock_, &lockDepth_);
    root_ = CPropertyCollection::Create(services_);
    if (root_ == nullptr || root_->SetVersion(u"1.2") != kVOk) return kVErrNoMemory;
    return kVOk;
}

} // namespace gildane
