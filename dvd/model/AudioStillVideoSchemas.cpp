// Descriptors of the generated schema classes: the DVD-Audio still-video set: palette, still-video units,
// pictures and streams.
#include "dvd/model/AudioStillVideoSchemas.h"

#include <iterator>

#include "dvd/model/ButtonActionSchemas.h"

// clang-format off
namespace DravelCore {

namespace {

// Describes the still-video tree as constant data: the set holds palette entries and units, a unit
// holds stills, and a still holds button events and streams. A row gives the child's key, its
// kind, the schema of the child nodes and, for an array, the key of its elements. Rows store only
// addresses of other schemas, and constinit has everything built at compile time, so no start-up
// order between source files matters.
constinit const SchemaChild kASVSChildren[] = {
    {&ASVSKeys::ASVOBS_SP_PLT, SchemaChildKind::Array, &DravelCore::SPPaletteEntryEditorBase::kSchema, &ASVSKeys::ASVOBS_SP_PLTElement},
    {&ASVSKeys::ASVU, SchemaChildKind::Array, &DravelCore::ASVUEditorBase::kSchema, &ASVSKeys::ASVUElement},
};
constinit const SchemaChild kASVUChildren[] = {
    {&ASVUKeys::ASV, SchemaChildKind::Array, &DravelCore::ASVEditorBase::kSchema, &ASVUKeys::ASVElement},
};
constinit const SchemaChild kASVChildren[] = {
    {&ASVKeys::ButtonEvent, SchemaChildKind::Array, &DravelCore::ButtonActionEditorBase::kSchema, &ASVKeys::ButtonEventElement},
    {&ASVKeys::stream, SchemaChildKind::Array, &DravelCore::ASVStreamEditorBase::kSchema, &ASVKeys::streamElement},
};

} // namespace

// The child table is handed over as a begin/end pointer pair, so a row added to kASVSChildren is
// picked up without a count to maintain.
constinit const SchemaClass ASVSEditorBase::kSchema{"DravelCore::ASVSEditorBase", &ASVSKeys::kGroup,
    std::begin(kASVSChildren), std::end(kASVSChildren)};
// The two null pointers form an empty child range: a palette entry has plain fields and no child
// nodes.
constinit const SchemaClass SPPaletteEntryEditorBase::kSchema{"DravelCore::SPPaletteEntryEditorBase", &SPPaletteEntryKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass ASVUEditorBase::kSchema{"DravelCore::ASVUEditorBase", &ASVUKeys::kGroup,
    std::begin(kASVUChildren), std::end(kASVUChildren)};
constinit const SchemaClass ASVEditorBase::kSchema{"DravelCore::ASVEditorBase", &ASVKeys::kGroup,
    std::begin(kASVChildren), std::end(kASVChildren)};
constinit const SchemaClass ASVStreamEditorBase::kSchema{"DravelCore::ASVStreamEditorBase", &ASVStreamKeys::kGroup, nullptr, nullptr};

} // namespace DravelCore
// clang-format on
