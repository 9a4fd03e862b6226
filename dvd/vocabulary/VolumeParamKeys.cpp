// Key definitions of the identification of a built volume and of the description of a recorder's medium.
#include "dvd/vocabulary/VolumeParamKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace Image::VolumeParamsKeys {
// Defines six key groups that describe tree nodes: one for a built volume and five for the medium
// in a recorder. Each namespace names its node, makes its keys, lists their addresses in kKeys and
// ties all of this together in kGroup. Names link the medium groups: the key "MediaContents" of
// PhysicalMedia matches the node name of the next group, whose key "session_info" matches the one
// after it, and the elements of disc_sessions are named "disc_session". A node can be bound to a
// type by handing it the key range of that type's kGroup.
PrototypeSlot kPrototype;
NameRecord kNodeName("VolumeParams");
// The last argument of each key is its position in kKeys below, from 0 here to 13 for
// volume_set_id. Both follow alphabetical order, so a key inserted in the middle shifts the number
// of each key after it.
const AVTreeKey abstract_file_id = AVTreeKey::MakeWideString("abstract_file_id", u"", 0, 0);
const AVTreeKey application_id = AVTreeKey::MakeWideString("application_id", u"", 0, 1);
const AVTreeKey bibliographic_file_id = AVTreeKey::MakeWideString("bibliographic_file_id", u"", 0, 2);
const AVTreeKey copyright_file_id = AVTreeKey::MakeWideString("copyright_file_id", u"", 0, 3);
const AVTreeKey data_preparer_id = AVTreeKey::MakeWideString("data_preparer_id", u"", 0, 4);
const AVTreeKey id_is_compressed = AVTreeKey::MakeBool("id_is_compressed", false, 0, 5);
const AVTreeKey publisher_id = AVTreeKey::MakeWideString("publisher_id", u"", 0, 6);
// A narrow string, unlike volume_id, which holds 16-bit text; the dates below are narrow too. Code
// that reads or writes a field has to use the matching string type.
const AVTreeKey udf_volume_id = AVTreeKey::MakeString("udf_volume_id", "", 0, 7);
const AVTreeKey volume_creation_date = AVTreeKey::MakeString("volume_creation_date", "", 0, 8);
const AVTreeKey volume_effective_date = AVTreeKey::MakeString("volume_effective_date", "", 0, 9);
const AVTreeKey volume_expiration_date = AVTreeKey::MakeString("volume_expiration_date", "", 0, 10);
const AVTreeKey volume_id = AVTreeKey::MakeWideString("volume_id", u"", 0, 11);
const AVTreeKey volume_modification_date = AVTreeKey::MakeString("volume_modification_date", "", 0, 12);
const AVTreeKey volume_set_id = AVTreeKey::MakeWideString("volume_set_id", u"", 0, 13);
// Holds addresses only, so constinit can demand that the table is complete before any load-time
// construction runs. It is not declared in the header and therefore stays local to this unit,
// which reaches other units through kGroup.
constinit const AVTreeKey* const kKeys[] = {
    &abstract_file_id, &application_id, &bibliographic_file_id, &copyright_file_id, &data_preparer_id,
    &id_is_compressed, &publisher_id, &udf_volume_id, &volume_creation_date, &volume_effective_date,
    &volume_expiration_date, &volume_id, &volume_modification_date, &volume_set_id,
};
// The two null pointers form an empty range of element records, since this type has no array key.
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Image::VolumeParamsKeys

namespace Image::PhysicalMediaKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("PhysicalMedia");
const AVTreeKey media_present = AVTreeKey::MakeBool("media_present", false, 0, 0);
// The key has the same name as the node of MediaContentsKeys, which describes the subtree found
// under it.
const AVTreeKey MediaContents = AVTreeKey::MakeTree("MediaContents", 1);
constinit const AVTreeKey* const kKeys[] = {
    &media_present, &MediaContents,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Image::PhysicalMediaKeys

namespace Image::MediaContentsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("MediaContents");
const AVTreeKey num_sessions = AVTreeKey::MakeInt("num_sessions", 0, 0, 0);
const AVTreeKey num_tracks = AVTreeKey::MakeInt("num_tracks", 0, 0, 1);
const AVTreeKey session_info = AVTreeKey::MakeTree("session_info", 2);
const AVTreeKey track_rzone = AVTreeKey::MakeArray("track_rzone", 3);
// Names the single elements of the track_rzone array. They are called "info", while the group with
// the fields of one track has the node name "TrackRZone", so the two do not match by name.
NameRecord track_rzoneElement("info");
constinit const AVTreeKey* const kKeys[] = {
    &num_sessions, &num_tracks, &session_info, &track_rzone,
};
// Pairs each array key of the group with the name of its elements. A new array key needs a row
// here as well as an entry in kKeys.
constinit const ElementRecord kElements[] = {
    {&track_rzone, &track_rzoneElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace Image::MediaContentsKeys

namespace Image::session_infoKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("session_info");
const AVTreeKey disc_sessions = AVTreeKey::MakeArray("disc_sessions", 0);
// Equals the node name of disc_sessionKeys, so an element of disc_sessions carries the name of the
// group that describes it.
NameRecord disc_sessionsElement("disc_session");
constinit const AVTreeKey* const kKeys[] = {
    &disc_sessions,
};
constinit const ElementRecord kElements[] = {
    {&disc_sessions, &disc_sessionsElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace Image::session_infoKeys

namespace Image::disc_sessionKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("disc_session");
const AVTreeKey session_number = AVTreeKey::MakeInt("session_number", 0, 0, 0);
constinit const AVTreeKey* const kKeys[] = {
    &session_number,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Image::disc_sessionKeys

namespace Image::TrackRZoneKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("TrackRZone");
const AVTreeKey adr_control = AVTreeKey::MakeInt("adr_control", 0, 0, 0);
const AVTreeKey blank = AVTreeKey::MakeBool("blank", false, 0, 1);
const AVTreeKey blocking_factor = AVTreeKey::MakeInt("blocking_factor", 0, 0, 2);
const AVTreeKey damaged = AVTreeKey::MakeBool("damaged", false, 0, 3);
const AVTreeKey fixedpacket = AVTreeKey::MakeBool("fixedpacket", false, 0, 4);
const AVTreeKey frame = AVTreeKey::MakeInt("frame", 0, 0, 5);
const AVTreeKey free_blocks = AVTreeKey::MakeInt("free_blocks", 0, 0, 6);
const AVTreeKey last_recorded_address = AVTreeKey::MakeInt("last_recorded_address", 0, 0, 7);
const AVTreeKey minute = AVTreeKey::MakeInt("minute", 0, 0, 8);
const AVTreeKey next_writable_address = AVTreeKey::MakeInt("next_writable_address", 0, 0, 9);
const AVTreeKey p_frame = AVTreeKey::MakeInt("p_frame", 0, 0, 10);
const AVTreeKey p_minute = AVTreeKey::MakeInt("p_minute", 0, 0, 11);
const AVTreeKey p_second = AVTreeKey::MakeInt("p_second", 0, 0, 12);
const AVTreeKey packet = AVTreeKey::MakeBool("packet", false, 0, 13);
const AVTreeKey rzone_number = AVTreeKey::MakeInt("rzone_number", 0, 0, 14);
const AVTreeKey rzone_size = AVTreeKey::MakeInt("rzone_size", 0, 0, 15);
const AVTreeKey second = AVTreeKey::MakeInt("second", 0, 0, 16);
const AVTreeKey session = AVTreeKey::MakeInt("session", 0, 0, 17);
const AVTreeKey start_address = AVTreeKey::MakeInt("start_address", 0, 0, 18);
// Lists 19 keys, numbered 0 to 18 in the order of their definitions above. For example, packet has
// number 13 and is the fourteenth entry.
constinit const AVTreeKey* const kKeys[] = {
    &adr_control, &blank, &blocking_factor, &damaged, &fixedpacket, &frame, &free_blocks,
    &last_recorded_address, &minute, &next_writable_address, &p_frame, &p_minute, &p_second, &packet,
    &rzone_number, &rzone_size, &second, &session, &start_address,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Image::TrackRZoneKeys

// clang-format on
