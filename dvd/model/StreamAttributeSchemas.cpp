// Descriptors of the generated schema classes: the stream attributes a domain of the volume declares.
#include "dvd/model/StreamAttributeSchemas.h"

#include <iterator>

// clang-format off
namespace DravelCore {

namespace {

// Each row gives a child's key, its kind, the schema of the child (for an array, that of its
// elements) and, for arrays only, the element key. Audio and Subpicture share one schema, so both
// blocks have the same keys.
constinit const SchemaChild kStreamAttributesChildren[] = {
    {&StreamAttributesKeys::Audio, SchemaChildKind::Tree, &DravelCore::AudioSPUAttributeEditorBase::kSchema, nullptr},
    {&StreamAttributesKeys::Subpicture, SchemaChildKind::Tree, &DravelCore::AudioSPUAttributeEditorBase::kSchema, nullptr},
    {&StreamAttributesKeys::Video, SchemaChildKind::Tree, &DravelCore::VideoEditorBase::kSchema, nullptr},
};
// The single array child: `Streams` is the list, and the last column is the key its elements
// carry.
constinit const SchemaChild kAudioSPUAttributeChildren[] = {
    {&AudioSPUAttributeKeys::Streams, SchemaChildKind::Array, &DravelCore::StreamAttributeEditorBase::kSchema, &AudioSPUAttributeKeys::StreamsElement},
};

} // namespace

// The child range is half-open, taken with std::begin and std::end, so a new row above needs no
// count changed here.
constinit const SchemaClass StreamAttributesEditorBase::kSchema{"DravelCore::StreamAttributesEditorBase", &StreamAttributesKeys::kGroup,
    std::begin(kStreamAttributesChildren), std::end(kStreamAttributesChildren)};
constinit const SchemaClass AudioSPUAttributeEditorBase::kSchema{"DravelCore::AudioSPUAttributeEditorBase", &AudioSPUAttributeKeys::kGroup,
    std::begin(kAudioSPUAttributeChildren), std::end(kAudioSPUAttributeChildren)};
// Leaf classes: two null pointers make an empty child range.
constinit const SchemaClass StreamAttributeEditorBase::kSchema{"DravelCore::StreamAttributeEditorBase", &StreamAttributeKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass VideoEditorBase::kSchema{"DravelCore::VideoEditorBase", &VideoKeys::kGroup, nullptr, nullptr};

} // namespace DravelCore
// clang-format on
