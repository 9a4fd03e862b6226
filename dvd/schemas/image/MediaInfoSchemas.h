// Schema classes of the medium in a recorder: sessions and tracks below a device's "media_info".
#pragma once

#include "dvd/tree/editors/SchemaEditor.h"

namespace Image {

// The five node classes of the "media_info" subtree of a device information record. They give the
// subtree its binding (keys in slot order, and with flag 8 every existing child and element, nothing
// created) and its child factory; no editor class exists for them and no prototype is ever
// registered, so every factory answer that ends at one of them is null. No operation reads or
// writes their keys: they stay reachable through the generic field access.
//   "PhysicalMedia"  (child "media_info" of "DeviceInfo"): "media_present", "MediaContents"
//   "MediaContents"  : "num_sessions", "num_tracks", "session_info", "track_rzone" (elements "info")
//   "session_info"   : "disc_sessions" (elements "disc_session")
//   "disc_session"   : "session_number"
//   "TrackRZone"     : the fields of one track or RZone
struct PhysicalMediaSchema {
    static const SchemaClass kSchema;
};
struct MediaContentsSchema {
    static const SchemaClass kSchema;
};
struct SessionInfoSchema {
    static const SchemaClass kSchema;
};
struct DiscSessionSchema {
    static const SchemaClass kSchema;
};
struct TrackRZoneSchema {
    static const SchemaClass kSchema;
};

} // namespace Image
