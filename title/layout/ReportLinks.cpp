// The report chain: forwarding up the links and the downward walk over a structure's children.
#include "title/layout/ReportLinks.h"

namespace Lumaret::Implementation {

namespace {

// Carries requests from a link up to the root of its chain and walks a structure's children
// downward. A climb appends link values to a path, child first, and the parent's answer comes back
// through the same calls; the observer and value change entry points each start one on an empty
// path. The walk uses key iterators and dynamic casts, and returns its references through the
// release helper, which accepts null.
template <class T> void ReleaseHeld(T* object) {
    if (object != nullptr) static_cast<Lumaret::ReferenceCount*>(object)->Release();
}

} // namespace

void ReportBacker::ReportToStructure() {
    auto* const structure = dynamic_cast<Lumaret::Structure*>(this);
    if (structure == nullptr) return;
    Lumaret::KeyDataIterator* const iterator =
        static_cast<Lumaret::KeyIterable*>(structure)->CreateKeyIterator();
    if (iterator == nullptr) return;
    do {
        // Each continue lands on iterator->Next(), so a skipped key still advances the walk; the
        // first key is read before Next is called.
        if (static_cast<Access::Read::Type*>(iterator)->GetType() != ValueType::kStructure) continue;
        Lumaret::Structure* child = nullptr;
        if (static_cast<Access::Read::HighLevelTypes*>(iterator)->GetStructure(&child) != Result::kOk)
            continue;
        // A child that is null or no report link gives a null cast and is just released. The
        // release comes last, so the reference is held during the whole walk below the child.
        if (auto* const link = dynamic_cast<ReportBacker*>(child)) link->ReportToStructure();
        ReleaseHeld(child);
    } while (iterator->Next());
    ReleaseHeld(iterator);
}

void ReportBacker::ReportValueChange(uintptr_t value) {
    ReportPath path;
    ForwardChange(&path, value);
}

uintptr_t ReportBackerSimple::SetParent(ReportBacker* parent, uintptr_t linkValue) {
    // A plain pointer with no reference taken: the parent has to outlive this link or be replaced
    // first.
    parentBacker_ = parent;
    linkValue_ = linkValue;
    return linkValue_;
}

ReportBacker* ReportBackerSimple::Climb(ReportPath* path) {
    if (parentBacker_ == nullptr) return nullptr;
    // A link with value 9 under one with value 5 under the root yields the path 9, 5. A value of 0
    // adds nothing, but the climb goes on.
    if (linkValue_ != 0 && path != nullptr) path->push_back(linkValue_);
    return parentBacker_;
}

int32_t ReportBackerSimple::ForwardChange(ReportPath* path, uintptr_t value) {
    ReportBacker* const parent = Climb(path);
    return parent != nullptr ? parent->ForwardChange(path, value) : 0;
}

int32_t ReportBackerSimple::ForwardPathChange(ReportPath* otherPath, ReportPath* path) {
    ReportBacker* const parent = Climb(path);
    return parent != nullptr ? parent->ForwardPathChange(otherPath, path) : 0;
}

int32_t ReportBackerSimple::ForwardAddObserver(ReportPath* path, uintptr_t first, uintptr_t second,
                                               uintptr_t third) {
    ReportBacker* const parent = Climb(path);
    return parent != nullptr ? parent->ForwardAddObserver(path, first, second, third) : 0;
}

int32_t ReportBackerSimple::ForwardRemoveObserver(ReportPath* path, int32_t identifier) {
    ReportBacker* const parent = Climb(path);
    return parent != nullptr ? parent->ForwardRemoveObserver(path, identifier) : 0;
}

void ReportBackerSimple::ForwardIgnored(ReportPath* path) {
    if (linkValue_ != 0 && path != nullptr) path->push_back(linkValue_);
    if (parentBacker_ != nullptr) parentBacker_->ForwardIgnored(path);
}

int32_t StructureObservationViaReportBacker::AddObserver(uintptr_t first, uintptr_t second, uintptr_t third) {
    ReportPath path;
    return ForwardAddObserver(&path, first, second, third);
}

void StructureObservationViaReportBacker::RemoveObserver(int32_t identifier) {
    ReportPath path;
    ForwardRemoveObserver(&path, identifier);
}

} // namespace Lumaret::Implementation
