// Key definitions of the mastering options of a disc image: master, layer break and master texts.
#include "dvd/vocabulary/MasterOptionKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace Image::MasterOptionsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("MasterOptions");
// Positions run from 0 here to 12 for user_info and match the order of kKeys. Inserting a key
// means renumbering those after it and placing it at the same index in the table.
const AVTreeKey create_ddp_report = AVTreeKey::MakeBool("create_ddp_report", false, 0, 0);
const AVTreeKey ddp_report_target = AVTreeKey::MakeString("ddp_report_target", "", 0, 1);
const AVTreeKey disc_side = AVTreeKey::MakeInt("disc_side", 1, 0, 2);
const AVTreeKey disc_size = AVTreeKey::MakeInt("disc_size", 2, 0, 3);
// A flag of its own beside the t5Text tree at position 11. Nothing in these definitions links the
// two, so code that changes one has to take care of the other.
const AVTreeKey has_T5Text = AVTreeKey::MakeBool("has_T5Text", false, 0, 4);
const AVTreeKey layer_count = AVTreeKey::MakeInt("layer_count", 1, 0, 5);
// Defined as a tree and not as an array despite the plural name. That is why this group needs no
// element name and ends with a null element range.
const AVTreeKey layers = AVTreeKey::MakeTree("layers", 6);
const AVTreeKey master_id = AVTreeKey::MakeString("master_id", "", 0, 7);
const AVTreeKey playable_regions = AVTreeKey::MakeInt("playable_regions", 192, 0, 8);
const AVTreeKey protocol_version = AVTreeKey::MakeInt("protocol_version", 1, 0, 9);
const AVTreeKey side_count = AVTreeKey::MakeInt("side_count", 1, 0, 10);
// The key text begins with a small t, while the node name of T5TextKeys is "T5Text". The two
// strings are not interchangeable where case counts.
const AVTreeKey t5Text = AVTreeKey::MakeTree("t5Text", 11);
const AVTreeKey user_info = AVTreeKey::MakeString("user_info", "", 0, 12);
// Holds addresses only, so it can be constant-initialized even if the keys are constructed at
// start-up.
constinit const AVTreeKey* const kKeys[] = {
    &create_ddp_report, &ddp_report_target, &disc_side, &disc_size, &has_T5Text, &layer_count, &layers,
    &master_id, &playable_regions, &protocol_version, &side_count, &t5Text, &user_info,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Image::MasterOptionsKeys

namespace Image::LayerOptionsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("LayerOptions");
const AVTreeKey is_opposite_track_path = AVTreeKey::MakeBool("is_opposite_track_path", false, 0, 0);
const AVTreeKey layer_break_file_name = AVTreeKey::MakeString("layer_break_file_name", "", 0, 1);
// The break can be given by file name or by block number. Both keys exist side by side with the
// values "" and 0, and no precedence between them is set here.
const AVTreeKey layer_break_logical_block = AVTreeKey::MakeInt("layer_break_logical_block", 0, 0, 2);
constinit const AVTreeKey* const kKeys[] = {
    &is_opposite_track_path, &layer_break_file_name, &layer_break_logical_block,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Image::LayerOptionsKeys

namespace Image::T5TextKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("T5Text");
const AVTreeKey authoring_date = AVTreeKey::MakeString("authoring_date", "", 0, 0);
const AVTreeKey authoring_id = AVTreeKey::MakeString("authoring_id", "", 0, 1);
const AVTreeKey content_id = AVTreeKey::MakeString("content_id", "", 0, 2);
const AVTreeKey customer_Id = AVTreeKey::MakeString("customer_Id", "", 0, 3);
const AVTreeKey disc_set_number = AVTreeKey::MakeInt("disc_set_number", 0, 0, 4);
const AVTreeKey disk_id = AVTreeKey::MakeString("disk_id", "", 0, 5);
// Kept apart from disc_set_number at position 4. Both start at 0, although a count of discs would
// begin at 1, so 0 can occur in either.
const AVTreeKey maximum_disc_set_number = AVTreeKey::MakeInt("maximum_disc_set_number", 0, 0, 6);
const AVTreeKey media_type = AVTreeKey::MakeString("media_type", "", 0, 7);
const AVTreeKey memo = AVTreeKey::MakeString("memo", "", 0, 8);
const AVTreeKey title_name = AVTreeKey::MakeString("title_name", "", 0, 9);
constinit const AVTreeKey* const kKeys[] = {
    &authoring_date, &authoring_id, &content_id, &customer_Id, &disc_set_number, &disk_id,
    &maximum_disc_set_number, &media_type, &memo, &title_name,
};
// The end pointer comes from the table itself, so the ten keys need no separate count.
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Image::T5TextKeys

// clang-format on
