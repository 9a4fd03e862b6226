// The exported custom-data class; compiled into the module itself (not its archive), so that its
// members reach the module's dynamic symbols.
#include "encoder/gildane/plugin/CustomData.h"

#include <cstring>

#include "encoder/gildane/plugin/PluginMemory.h"

namespace Tondrel {

namespace {

// A copy of text through the Memory Service; null when memory is short.
char16_t* CopyText(const char16_t* text) {
    if (text == nullptr) text = u"";
    return gildane::CopyWideText(text, gildane::WideLength(text));
}

void ReadText(const char16_t* text, char16_t* buffer, uint32_t* length) {
    const size_t units = gildane::WideLength(text);
    if (length != nullptr) *length = uint32_t(units);
    if (buffer == nullptr) return;
    if (units != 0) std::memcpy(buffer, text, units * sizeof(char16_t));
    buffer[units] = u'\0';
}

} // namespace

VCustomData::VCustomData() : name_(nullptr), data_(nullptr) {}

VCustomData::~VCustomData() {
    gildane::FreeBuffer(name_);
    gildane::FreeBuffer(data_);
    name_ = nullptr;
    data_ = nullptr;
}

VCustomData& VCustomData::operator=(const VCustomData& other) {
    if (this == &other) return *this;
    gildane::FreeBuffer(name_);
    gildane::FreeBuffer(data_);
    name_ = other.name_ != nullptr ? CopyText(other.name_) : nullptr;
    data_ = other.data_ != nullptr ? CopyText(other.data_) : nullptr;
    return *this;
}

void VCustomData::SetName(const char16_t* text) {
    gildane::FreeBuffer(name_);
    name_ = CopyText(text);
}

void VCustomData::SetData(const char16_t* text) {
    gildane::FreeBuffer(data_);
    data_ = CopyText(text);
}

void VCustomData::GetName(char16_t* buffer, uint32_t* length) const {
    ReadText(name_, buffer, length);
}

void VCustomData::GetData(char16_t* buffer, uint32_t* length) const {
    ReadText(data_, buffer, length);
}

} // namespace Tondrel
