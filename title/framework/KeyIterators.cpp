// The structure key iteration.
#include "title/framework/KeyIterators.h"

namespace Lumaret::Implementation {

Lumaret::ReadOnlyKeyDataIterator* StructureKeyReadOnlyIterator::Create(const char* const* first,
                                                                       const char* const* end,
                                                                       ReadOnlyStructure* structure) {
    if (first == nullptr || first == end || structure == nullptr) return nullptr;
    return new StructureKeyReadOnlyIterator(first, end, structure);
}

StructureKeyReadOnlyIterator::StructureKeyReadOnlyIterator(const char* const* first, const char* const* end,
                                                           ReadOnlyStructure* structure)
    : ReferenceCount("StructureKeyReadOnlyIterator"), first_(first), end_(end), current_(first),
      structure_(structure) {
    structure_->AddRef();
}

void StructureKeyReadOnlyIterator::DestroyCode() {
    ReleaseReference(structure_);
    structure_ = nullptr;
}

const char* StructureKeyReadOnlyIterator::GetKey() {
    return *current_;
}

bool StructureKeyReadOnlyIterator::Next() {
    if (current_ + 1 == end_) return false;
    ++current_;
    return true;
}

bool StructureKeyReadOnlyIterator::Previous() {
    if (current_ == first_) return false;
    --current_;
    return true;
}

int32_t StructureKeyReadOnlyIterator::GetType() {
    return structure_->GetType(*current_);
}
int32_t StructureKeyReadOnlyIterator::GetBoolean(bool* out) {
    return structure_->GetBoolean(*current_, out);
}
int32_t StructureKeyReadOnlyIterator::GetInteger(int32_t* out) {
    return structure_->GetInteger(*current_, out);
}
int32_t StructureKeyReadOnlyIterator::GetReal(double* out) {
    return structure_->GetReal(*current_, out);
}
int32_t StructureKeyReadOnlyIterator::GetGuid(Guid* out) {
    return structure_->GetGuid(*current_, out);
}
int32_t StructureKeyReadOnlyIterator::GetName(const char** out) {
    return structure_->GetName(*current_, out);
}
int32_t StructureKeyReadOnlyIterator::GetEnumerationIndex(int32_t* out) {
    return structure_->GetEnumerationIndex(*current_, out);
}
int32_t StructureKeyReadOnlyIterator::Get(char* buffer, int32_t capacity) {
    return static_cast<KeyAccess::Read::String*>(structure_)->Get(*current_, buffer, capacity);
}
int32_t StructureKeyReadOnlyIterator::Get(StringBuffer* record) {
    return static_cast<KeyAccess::Read::String*>(structure_)->Get(*current_, record);
}
int32_t StructureKeyReadOnlyIterator::Get(char16_t* buffer, int32_t capacity) {
    return static_cast<KeyAccess::Read::WString*>(structure_)->Get(*current_, buffer, capacity);
}
int32_t StructureKeyReadOnlyIterator::Get(WStringBuffer* record) {
    return static_cast<KeyAccess::Read::WString*>(structure_)->Get(*current_, record);
}
int32_t StructureKeyReadOnlyIterator::GetStructure(ReadOnlyStructure** out) {
    return structure_->GetStructure(*current_, out);
}
int32_t StructureKeyReadOnlyIterator::GetList(ReadOnlyList** out) {
    return structure_->GetList(*current_, out);
}
int32_t StructureKeyReadOnlyIterator::GetEnumeration(ReadOnlyEnumeration** out) {
    return structure_->GetEnumeration(*current_, out);
}
int32_t StructureKeyReadOnlyIterator::GetStringLength() {
    return static_cast<KeyAccess::Read::String*>(structure_)->GetLength(*current_);
}
int32_t StructureKeyReadOnlyIterator::GetWStringLength() {
    return static_cast<KeyAccess::Read::WString*>(structure_)->GetLength(*current_);
}

} // namespace Lumaret::Implementation
