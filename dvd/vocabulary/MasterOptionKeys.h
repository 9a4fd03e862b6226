// Key definitions of the mastering options of a disc image: master, layer break and master texts.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "MasterOptions": how a master for replication is described (Image::MasterOptionsEditorBase).
namespace Image::MasterOptionsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey create_ddp_report;
extern const AVTreeKey ddp_report_target;
extern const AVTreeKey disc_side;
extern const AVTreeKey disc_size;
extern const AVTreeKey has_T5Text;
extern const AVTreeKey layer_count;
extern const AVTreeKey layers;
extern const AVTreeKey master_id;
extern const AVTreeKey playable_regions;
extern const AVTreeKey protocol_version;
extern const AVTreeKey side_count;
extern const AVTreeKey t5Text;
extern const AVTreeKey user_info;
extern const KeyGroup kGroup;
} // namespace Image::MasterOptionsKeys

// "LayerOptions": the layer break of a two-layer disc (Image::LayerOptionsEditorBase).
namespace Image::LayerOptionsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey is_opposite_track_path;
extern const AVTreeKey layer_break_file_name;
extern const AVTreeKey layer_break_logical_block;
extern const KeyGroup kGroup;
} // namespace Image::LayerOptionsKeys

// "T5Text": the text fields that go with a master (Image::T5TextEditorBase).
namespace Image::T5TextKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey authoring_date;
extern const AVTreeKey authoring_id;
extern const AVTreeKey content_id;
extern const AVTreeKey customer_Id;
extern const AVTreeKey disc_set_number;
extern const AVTreeKey disk_id;
extern const AVTreeKey maximum_disc_set_number;
extern const AVTreeKey media_type;
extern const AVTreeKey memo;
extern const AVTreeKey title_name;
extern const KeyGroup kGroup;
} // namespace Image::T5TextKeys
