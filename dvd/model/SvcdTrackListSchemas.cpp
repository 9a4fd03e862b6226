// Descriptors of the generated schema classes: the (S)VCD tracks and of the selection, play and command lists
// of the play sequence.
#include "dvd/model/SvcdTrackListSchemas.h"

#include <iterator>

// clang-format off
namespace DravelCore {

namespace {

// A row ties a list key to the descriptor of its elements and to the key one element carries. Only
// addresses are stored, so the table can name descriptors that are defined further down in this
// file.
constinit const SchemaChild kSVCDTrackChildren[] = {
    {&SVCDTrackKeys::AVTracks, SchemaChildKind::Array, &DravelCore::AVTrackEditorBase::kSchema, &SVCDTrackKeys::AVTracksElement},
    {&SVCDTrackKeys::EntryPoints, SchemaChildKind::Array, &DravelCore::EPEditorBase::kSchema, &SVCDTrackKeys::EntryPointsElement},
};
// EStreams lie one level deeper than the track's own lists: they hang below an AVTrack element, so
// their row belongs to this table and not to the track's.
constinit const SchemaChild kAVTrackChildren[] = {
    {&AVTrackKeys::EStreams, SchemaChildKind::Array, &DravelCore::EStreamEditorBase::kSchema, &AVTrackKeys::EStreamsElement},
};
constinit const SchemaChild kSVCDSelectListChildren[] = {
    {&SVCDSelectListKeys::SelectionAreaEntries, SchemaChildKind::Array, &DravelCore::SAEditorBase::kSchema, &SVCDSelectListKeys::SelectionAreaEntriesElement},
    {&SVCDSelectListKeys::SelectionOffsets, SchemaChildKind::Array, &DravelCore::SOFEditorBase::kSchema, &SVCDSelectListKeys::SelectionOffsetsElement},
};
constinit const SchemaChild kSVCDPlayListChildren[] = {
    {&SVCDPlayListKeys::PlayItemNos, SchemaChildKind::Array, &DravelCore::PINEditorBase::kSchema, &SVCDPlayListKeys::PlayItemNosElement},
};
constinit const SchemaChild kSVCDCommandListChildren[] = {
    {&SVCDCommandListKeys::CommandLists, SchemaChildKind::Array, &DravelCore::CommLstEditorBase::kSchema, &SVCDCommandListKeys::CommandListsElement},
};

} // namespace

// std::begin and std::end span the whole table, so a row added there is picked up with no count to
// adjust. constinit makes the compiler reject a descriptor that would need run-time
// initialization, so editors with static storage in other source files find it filled in whatever
// the initialization order.
constinit const SchemaClass SVCDTrackEditorBase::kSchema{"DravelCore::SVCDTrackEditorBase", &SVCDTrackKeys::kGroup,
    std::begin(kSVCDTrackChildren), std::end(kSVCDTrackChildren)};
constinit const SchemaClass AVTrackEditorBase::kSchema{"DravelCore::AVTrackEditorBase", &AVTrackKeys::kGroup,
    std::begin(kAVTrackChildren), std::end(kAVTrackChildren)};
// Two null pointers form an empty child range: begin equals end, so a walk over it makes no step.
// C++ has no zero-length arrays, which is why a class without child lists has no table.
constinit const SchemaClass EStreamEditorBase::kSchema{"DravelCore::EStreamEditorBase", &EStreamKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass EPEditorBase::kSchema{"DravelCore::EPEditorBase", &EPKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass SVCDSelectListEditorBase::kSchema{"DravelCore::SVCDSelectListEditorBase", &SVCDSelectListKeys::kGroup,
    std::begin(kSVCDSelectListChildren), std::end(kSVCDSelectListChildren)};
constinit const SchemaClass SAEditorBase::kSchema{"DravelCore::SAEditorBase", &SAKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass SOFEditorBase::kSchema{"DravelCore::SOFEditorBase", &SOFKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass SVCDPlayListEditorBase::kSchema{"DravelCore::SVCDPlayListEditorBase", &SVCDPlayListKeys::kGroup,
    std::begin(kSVCDPlayListChildren), std::end(kSVCDPlayListChildren)};
constinit const SchemaClass PINEditorBase::kSchema{"DravelCore::PINEditorBase", &PINKeys::kGroup, nullptr, nullptr};
// The class name is plain text that the compiler does not compare with the class, so a rename has
// to be carried into this string by hand.
constinit const SchemaClass SVCDCommandListEditorBase::kSchema{"DravelCore::SVCDCommandListEditorBase", &SVCDCommandListKeys::kGroup,
    std::begin(kSVCDCommandListChildren), std::end(kSVCDCommandListChildren)};
constinit const SchemaClass CommLstEditorBase::kSchema{"DravelCore::CommLstEditorBase", &CommLstKeys::kGroup, nullptr, nullptr};

} // namespace DravelCore
// clang-format on
