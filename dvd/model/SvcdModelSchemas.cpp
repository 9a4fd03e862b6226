// Descriptors of the generated schema classes: the (S)VCD model of a project: its lists, sector ranges, play
// items and volume times.
#include "dvd/model/SvcdModelSchemas.h"

#include <iterator>

#include "dvd/model/SvcdTrackListSchemas.h"

// clang-format off
namespace DravelCore {

namespace {

// Columns are the child's key, its kind, the schema and the element key. For a Tree row the schema
// describes the child itself and the last column is null; for an Array row it describes one
// element. The SVCDTracks row thus reads: a list under `SVCDTracks` whose elements carry
// SVCDTracksElement and follow SVCDTrackEditorBase. The command, play, selection and track list
// schemas are not defined below, but only their addresses are taken, so the table is still
// constant-initialized.
constinit const SchemaChild kSVCDChildren[] = {
    {&SVCDKeys::SearchSectors, SchemaChildKind::Tree, &DravelCore::SearchSectorsEditorBase::kSchema, nullptr},
    {&SVCDKeys::SVCDCommandLists, SchemaChildKind::Array, &DravelCore::SVCDCommandListEditorBase::kSchema, &SVCDKeys::SVCDCommandListsElement},
    {&SVCDKeys::SVCDEndLists, SchemaChildKind::Array, &DravelCore::EndListEditorBase::kSchema, &SVCDKeys::SVCDEndListsElement},
    {&SVCDKeys::SVCDLot, SchemaChildKind::Array, &DravelCore::ListIDEditorBase::kSchema, &SVCDKeys::SVCDLotElement},
    {&SVCDKeys::SVCDPlayLists, SchemaChildKind::Array, &DravelCore::SVCDPlayListEditorBase::kSchema, &SVCDKeys::SVCDPlayListsElement},
    {&SVCDKeys::SVCDSelectLists, SchemaChildKind::Array, &DravelCore::SVCDSelectListEditorBase::kSchema, &SVCDKeys::SVCDSelectListsElement},
    {&SVCDKeys::SVCDSPItems, SchemaChildKind::Array, &DravelCore::SVCDSPItemEditorBase::kSchema, &SVCDKeys::SVCDSPItemsElement},
    {&SVCDKeys::SVCDTracks, SchemaChildKind::Array, &DravelCore::SVCDTrackEditorBase::kSchema, &SVCDKeys::SVCDTracksElement},
    {&SVCDKeys::TracksSectors, SchemaChildKind::Tree, &DravelCore::TracksSectorsEditorBase::kSchema, nullptr},
    {&SVCDKeys::VolumeStartTimes, SchemaChildKind::Array, &DravelCore::VSTEditorBase::kSchema, &SVCDKeys::VolumeStartTimesElement},
};

} // namespace

// Covers all ten rows through std::begin and std::end, so the range follows the table when a row
// is added or removed.
constinit const SchemaClass SVCDEditorBase::kSchema{"DravelCore::SVCDEditorBase", &SVCDKeys::kGroup,
    std::begin(kSVCDChildren), std::end(kSVCDChildren)};
// The remaining classes hold plain fields only, so both child pointers are null and a walk from
// begin to end visits nothing. A class that gains a child needs a table like the one above.
constinit const SchemaClass SearchSectorsEditorBase::kSchema{"DravelCore::SearchSectorsEditorBase", &SearchSectorsKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass TracksSectorsEditorBase::kSchema{"DravelCore::TracksSectorsEditorBase", &TracksSectorsKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass EndListEditorBase::kSchema{"DravelCore::EndListEditorBase", &EndListKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass ListIDEditorBase::kSchema{"DravelCore::ListIDEditorBase", &ListIDKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass SVCDSPItemEditorBase::kSchema{"DravelCore::SVCDSPItemEditorBase", &SVCDSPItemKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass VSTEditorBase::kSchema{"DravelCore::VSTEditorBase", &VSTKeys::kGroup, nullptr, nullptr};

} // namespace DravelCore
// clang-format on
