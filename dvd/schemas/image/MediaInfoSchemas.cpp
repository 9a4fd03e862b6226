// Descriptors of the schema classes of a recorder's medium, its sessions and its tracks.
#include "dvd/schemas/image/MediaInfoSchemas.h"

#include <iterator>

#include "dvd/vocabulary/VolumeParamKeys.h"

// clang-format off
namespace Image {

namespace {

constinit const SchemaChild kPhysicalMediaChildren[] = {
    {&PhysicalMediaKeys::MediaContents, SchemaChildKind::Tree, &MediaContentsSchema::kSchema, nullptr},
};
constinit const SchemaChild kMediaContentsChildren[] = {
    {&MediaContentsKeys::session_info, SchemaChildKind::Tree, &SessionInfoSchema::kSchema, nullptr},
    {&MediaContentsKeys::track_rzone, SchemaChildKind::Array, &TrackRZoneSchema::kSchema, &MediaContentsKeys::track_rzoneElement},
};
constinit const SchemaChild kSessionInfoChildren[] = {
    {&session_infoKeys::disc_sessions, SchemaChildKind::Array, &DiscSessionSchema::kSchema, &session_infoKeys::disc_sessionsElement},
};

} // namespace

constinit const SchemaClass PhysicalMediaSchema::kSchema{"Image::PhysicalMediaEditorBase", &PhysicalMediaKeys::kGroup,
    std::begin(kPhysicalMediaChildren), std::end(kPhysicalMediaChildren)};
constinit const SchemaClass MediaContentsSchema::kSchema{"Image::MediaContentsEditorBase", &MediaContentsKeys::kGroup,
    std::begin(kMediaContentsChildren), std::end(kMediaContentsChildren)};
constinit const SchemaClass SessionInfoSchema::kSchema{"Image::session_infoEditorBase", &session_infoKeys::kGroup,
    std::begin(kSessionInfoChildren), std::end(kSessionInfoChildren)};
constinit const SchemaClass DiscSessionSchema::kSchema{"Image::disc_sessionEditorBase", &disc_sessionKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass TrackRZoneSchema::kSchema{"Image::TrackRZoneEditorBase", &TrackRZoneKeys::kGroup, nullptr, nullptr};

} // namespace Image
// clang-format on
