// Descriptors of the stream records' schema classes: session file, stream information, encoder settings.
#include "dvd/schemas/stream/StreamSchemas.h"

#include <iterator>

#include "dvd/schemas/stream/VideoEncoderParams.h"
#include "dvd/vocabulary/SessionFileKeys.h"
#include "dvd/vocabulary/VideoEncoderRecordKeys.h"

// clang-format off
namespace Stream {

namespace {

constinit const SchemaChild kStreamInfoChildren[] = {
    {&StreamInfoKeys::BoundingRect, SchemaChildKind::Tree, &Geometry::RectEditorBase::kSchema, nullptr},
    {&StreamInfoKeys::FrameRect, SchemaChildKind::Tree, &Geometry::RectEditorBase::kSchema, nullptr},
};
constinit const SchemaChild kMPVEPARAMChildren[] = {
    {&MPVEPARAMKeys::MPVDYNAMICINFO, SchemaChildKind::Tree, &MPVDYNAMICINFOEditorBase::kSchema, nullptr},
    {&MPVEPARAMKeys::MPVDYNAMICPARAMS, SchemaChildKind::Tree, &MPVDYNAMICPARAMSEditorBase::kSchema, nullptr},
    {&MPVEPARAMKeys::MPVSTATIC_ARRAY, SchemaChildKind::Array, &MPVSTATICITEMEditorBase::kSchema, &MPVEPARAMKeys::MPVSTATIC_ARRAYElement},
};

} // namespace

constinit const SchemaClass SessionFileEditorBase::kSchema{"Stream::SessionFileEditorBase", &SessionFileKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass StreamInfoEditorBase::kSchema{"Stream::StreamInfoEditorBase", &StreamInfoKeys::kGroup,
    std::begin(kStreamInfoChildren), std::end(kStreamInfoChildren)};
constinit const SchemaClass MPVSEditorBase::kSchema{"Stream::MPVSEditorBase", &MPVSKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass AudioEncParamsEditorBase::kSchema{"Stream::AudioEncParamsEditorBase", &AudioEncParamsKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass MPVEPARAMEditorBase::kSchema{"Stream::MPVEPARAMEditorBase", &MPVEPARAMKeys::kGroup,
    std::begin(kMPVEPARAMChildren), std::end(kMPVEPARAMChildren)};

} // namespace Stream
// clang-format on
