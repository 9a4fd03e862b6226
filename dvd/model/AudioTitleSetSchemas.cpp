// Descriptors of the generated schema classes: the DVD-Audio audio zone: title sets, audio objects, tracks
// and program chains.
#include "dvd/model/AudioTitleSetSchemas.h"

#include <iterator>

#include "dvd/model/AudioStillVideoSchemas.h"

// clang-format off
namespace DravelCore {

namespace {

// Lays out the audio zone as constant tables linked by schema addresses: the zone leads to the
// still-video set and the title sets, and a title set splits into audio objects and program
// chains. An Array row names the key of its elements, while a Tree row stands for one child node
// and has a null element key. The tables are constant-initialised, so they may point at schemas
// defined further down or in another source file.
constinit const SchemaChild kAOSChildren[] = {
    {&AOSKeys::ASVS, SchemaChildKind::Tree, &DravelCore::ASVSEditorBase::kSchema, nullptr},
    {&AOSKeys::ATSS, SchemaChildKind::Array, &DravelCore::ATSEditorBase::kSchema, &AOSKeys::ATSSElement},
};
constinit const SchemaChild kATSChildren[] = {
    {&ATSKeys::AOBS, SchemaChildKind::Array, &DravelCore::AOBEditorBase::kSchema, &ATSKeys::AOBSElement},
    {&ATSKeys::PGCS, SchemaChildKind::Array, &DravelCore::APGCEditorBase::kSchema, &ATSKeys::PGCSElement},
};
constinit const SchemaChild kAOBChildren[] = {
    {&AOBKeys::PGS, SchemaChildKind::Array, &DravelCore::ATrackEditorBase::kSchema, &AOBKeys::PGSElement},
};
// This table mixes both kinds: `CELLS` is a list of Index nodes, whereas `DownMixMatrix` is one
// node. Changing a row's kind means changing its last column too.
constinit const SchemaChild kATrackChildren[] = {
    {&ATrackKeys::CELLS, SchemaChildKind::Array, &DravelCore::IndexEditorBase::kSchema, &ATrackKeys::CELLSElement},
    {&ATrackKeys::DownMixMatrix, SchemaChildKind::Tree, &DravelCore::DownMixMatrixEditorBase::kSchema, nullptr},
};
// Programs of a chain are APG nodes; the like-named `PGS` of an audio object holds ATrack nodes
// instead, so the two rows are not interchangeable.
constinit const SchemaChild kAPGCChildren[] = {
    {&APGCKeys::PGS, SchemaChildKind::Array, &DravelCore::APGEditorBase::kSchema, &APGCKeys::PGSElement},
};
constinit const SchemaChild kAPGChildren[] = {
    {&APGKeys::DLIST, SchemaChildKind::Array, &DravelCore::DListEditorBase::kSchema, &APGKeys::DLISTElement},
};

} // namespace

// The key group and the child table must describe the same node type, since the rows take their
// keys from AOSKeys.
constinit const SchemaClass AOSEditorBase::kSchema{"DravelCore::AOSEditorBase", &AOSKeys::kGroup,
    std::begin(kAOSChildren), std::end(kAOSChildren)};
constinit const SchemaClass ATSEditorBase::kSchema{"DravelCore::ATSEditorBase", &ATSKeys::kGroup,
    std::begin(kATSChildren), std::end(kATSChildren)};
constinit const SchemaClass AOBEditorBase::kSchema{"DravelCore::AOBEditorBase", &AOBKeys::kGroup,
    std::begin(kAOBChildren), std::end(kAOBChildren)};
constinit const SchemaClass ATrackEditorBase::kSchema{"DravelCore::ATrackEditorBase", &ATrackKeys::kGroup,
    std::begin(kATrackChildren), std::end(kATrackChildren)};
// Index, DownMixMatrix and DList are the leaves of this tree; their null pair gives an empty child
// range.
constinit const SchemaClass IndexEditorBase::kSchema{"DravelCore::IndexEditorBase", &IndexKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass DownMixMatrixEditorBase::kSchema{"DravelCore::DownMixMatrixEditorBase", &DownMixMatrixKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass APGCEditorBase::kSchema{"DravelCore::APGCEditorBase", &APGCKeys::kGroup,
    std::begin(kAPGCChildren), std::end(kAPGCChildren)};
constinit const SchemaClass APGEditorBase::kSchema{"DravelCore::APGEditorBase", &APGKeys::kGroup,
    std::begin(kAPGChildren), std::end(kAPGChildren)};
constinit const SchemaClass DListEditorBase::kSchema{"DravelCore::DListEditorBase", &DListKeys::kGroup, nullptr, nullptr};

} // namespace DravelCore
// clang-format on
