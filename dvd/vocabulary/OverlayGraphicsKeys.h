// Key definitions of the overlay-graphics (OGT) subpicture parameters of a stream file.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "OGTParams": the overlay-graphics parameters of a stream file (Stream::OGTParamsEditorBase).
namespace Stream::OGTParamsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Areas;
extern const AVTreeKey clear_page_falg;
extern const AVTreeKey CLUT_type;
extern const AVTreeKey duration_time;
extern const AVTreeKey H_Size;
extern const AVTreeKey Next_PTS;
extern const AVTreeKey shift_flag;
extern const AVTreeKey V_Size;
extern const AVTreeKey Video_Format;
extern NameRecord AreasElement; // "Area"
extern const KeyGroup kGroup;
} // namespace Stream::OGTParamsKeys

// "Area": one area of an overlay-graphics picture (Stream::AreaEditorBase).
namespace Stream::AreaKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey BK;
extern const AVTreeKey E1;
extern const AVTreeKey E2;
extern const AVTreeKey Pat;
extern const AVTreeKey SetRect;
extern const KeyGroup kGroup;
} // namespace Stream::AreaKeys

// "YCbCrMix": a colour and its mix ratio (no schema class).
namespace Stream::YCbCrMixKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Cb_value;
extern const AVTreeKey Cr_value;
extern const AVTreeKey mix_ratio;
extern const AVTreeKey Y_value;
extern const KeyGroup kGroup;
} // namespace Stream::YCbCrMixKeys

// "Rect": the stream schema's rectangle of an area (no schema class).
namespace Stream::RectKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey h_start_pos;
extern const AVTreeKey height;
extern const AVTreeKey v_start_pos;
extern const AVTreeKey width;
extern const KeyGroup kGroup;
} // namespace Stream::RectKeys
