// The stream attribute editors: one stream's three language fields, stream access by index, resizing,
// registration.
#include "dvd/model/StreamAttributeEditors.h"

#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/StreamAttributeKeys.h"

namespace {

// The edit error of a stream count beyond what a stream table can hold.
constexpr int32_t kIllegalStreamCount = -53000;

} // namespace

void StreamAttributeEditor::GetAttributes(uint32_t& type, uint32_t& specificCode,
                                          uint32_t& specificCodeExtension) const {
    type = GetType();
    specificCode = GetSpecificCode();
    specificCodeExtension = GetSpecificCodeExtension();
}

void StreamAttributeEditor::SetAttributes(uint32_t type, uint32_t specificCode,
                                          uint32_t specificCodeExtension) {
    SetType(type);
    SetSpecificCode(specificCode);
    SetSpecificCodeExtension(specificCodeExtension);
}

StreamAttributeArray AudioSPUAttributeEditor::GetStreams() {
    return StreamAttributeArray(GetStreamsNode());
}

void AudioSPUAttributeEditor::GetStreamAttributes(uint32_t index, uint32_t& type, uint32_t& specificCode,
                                                  uint32_t& specificCodeExtension) {
    GetStreams().GetAt(index).GetAttributes(type, specificCode, specificCodeExtension);
}

void AudioSPUAttributeEditor::SetStreamAttributes(uint32_t index, uint32_t type, uint32_t specificCode,
                                                  uint32_t specificCodeExtension) {
    GetStreams().GetAt(index).SetAttributes(type, specificCode, specificCodeExtension);
}

void AudioSPUAttributeEditor::ResizeStreams(uint32_t n) {
    CheckValid();
    // A count from a file or a caller is not trusted to be small: appending up to it would
    // allocate without bound.
    if (n > kMaxStreams) ThrowIfEditError(kIllegalStreamCount, "ResizeStreams: stream count out of range");
    SetStreamCount(n);
    while (GetStreams().GetChildCount() < n) GetStreams().Append();
    while (GetStreams().GetChildCount() > n) GetStreams().Erase(GetStreams().GetChildCount() - 1);
}

void StreamAttributesEditor::RegisterPrototypes() {
    SetElementPrototype(DravelCore::AudioSPUAttributeKeys::StreamsElement, StreamAttributeArray());
    kSchema.SetPrototype(StreamAttributesEditor());
}
