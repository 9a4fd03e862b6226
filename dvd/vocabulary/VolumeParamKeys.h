// Key definitions of the identification of a built volume and of the description of a recorder's medium.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "VolumeParams": the identifier texts and dates of one built volume (Image::VolumeParamsEditorBase).
namespace Image::VolumeParamsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey abstract_file_id;
extern const AVTreeKey application_id;
extern const AVTreeKey bibliographic_file_id;
extern const AVTreeKey copyright_file_id;
extern const AVTreeKey data_preparer_id;
extern const AVTreeKey id_is_compressed;
extern const AVTreeKey publisher_id;
extern const AVTreeKey udf_volume_id;
extern const AVTreeKey volume_creation_date;
extern const AVTreeKey volume_effective_date;
extern const AVTreeKey volume_expiration_date;
extern const AVTreeKey volume_id;
extern const AVTreeKey volume_modification_date;
extern const AVTreeKey volume_set_id;
extern const KeyGroup kGroup;
} // namespace Image::VolumeParamsKeys

// "PhysicalMedia": the medium in a recorder (no schema class).
namespace Image::PhysicalMediaKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey media_present;
extern const AVTreeKey MediaContents;
extern const KeyGroup kGroup;
} // namespace Image::PhysicalMediaKeys

// "MediaContents": the sessions and tracks of a medium (no schema class).
namespace Image::MediaContentsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey num_sessions;
extern const AVTreeKey num_tracks;
extern const AVTreeKey session_info;
extern const AVTreeKey track_rzone;
extern NameRecord track_rzoneElement; // "info"
extern const KeyGroup kGroup;
} // namespace Image::MediaContentsKeys

// "session_info": the sessions of a medium (no schema class).
namespace Image::session_infoKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey disc_sessions;
extern NameRecord disc_sessionsElement; // "disc_session"
extern const KeyGroup kGroup;
} // namespace Image::session_infoKeys

// "disc_session": one session of a medium (no schema class).
namespace Image::disc_sessionKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey session_number;
extern const KeyGroup kGroup;
} // namespace Image::disc_sessionKeys

// "TrackRZone": one track or RZone of a medium (no schema class).
namespace Image::TrackRZoneKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey adr_control;
extern const AVTreeKey blank;
extern const AVTreeKey blocking_factor;
extern const AVTreeKey damaged;
extern const AVTreeKey fixedpacket;
extern const AVTreeKey frame;
extern const AVTreeKey free_blocks;
extern const AVTreeKey last_recorded_address;
extern const AVTreeKey minute;
extern const AVTreeKey next_writable_address;
extern const AVTreeKey p_frame;
extern const AVTreeKey p_minute;
extern const AVTreeKey p_second;
extern const AVTreeKey packet;
extern const AVTreeKey rzone_number;
extern const AVTreeKey rzone_size;
extern const AVTreeKey second;
extern const AVTreeKey session;
extern const AVTreeKey start_address;
extern const KeyGroup kGroup;
} // namespace Image::TrackRZoneKeys
