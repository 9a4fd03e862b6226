// Key definitions of the MPEG map, subpicture, highlight and overlay nodes of older stream files.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "MPEGMap": without "AudioFramesizes" and "Version" (OldStreams::MPEGMapEditorBase).
namespace OldStreams::MPEGMapKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey EntryPoints;
extern const AVTreeKey EPTM;
extern const AVTreeKey HeaderData;
extern const AVTreeKey MPEGStreamType;
extern const AVTreeKey StreamID;
extern const AVTreeKey SubstreamID;
extern const AVTreeKey VOBID;
extern NameRecord EntryPointsElement; // "e"
extern const KeyGroup kGroup;
} // namespace OldStreams::MPEGMapKeys

// "Entry": one map entry, without the VOBU navigation keys (no schema class).
namespace OldStreams::EntryKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey BytePos;
extern const AVTreeKey CellID;
extern const AVTreeKey Duration;
extern const AVTreeKey EntryType;
extern const AVTreeKey FirstAccessUnitPtr;
extern const AVTreeKey GOPEnd;
extern const AVTreeKey GOPHeaderOffset;
extern const AVTreeKey HeaderData;
extern const AVTreeKey PictureStart;
extern const AVTreeKey PTS;
extern const AVTreeKey PTSPictureNumber;
extern const AVTreeKey SequenceHeaderOffset;
extern const AVTreeKey SPTM;
extern const AVTreeKey TimeCode;
extern const AVTreeKey VideoDuration;
extern const AVTreeKey VOBU_EA;
extern const KeyGroup kGroup;
} // namespace OldStreams::EntryKeys

// "SPUParams": as the current node of that name (OldStreams::SPUParamsEditorBase).
namespace OldStreams::SPUParamsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Aspect;
extern const AVTreeKey H_Size;
extern const AVTreeKey MPEG_Type;
extern const AVTreeKey PXD_BottomFieldOffset;
extern const AVTreeKey PXD_Height;
extern const AVTreeKey PXD_Size;
extern const AVTreeKey PXD_TopFieldOffset;
extern const AVTreeKey PXD_Width;
extern const AVTreeKey SPUTracks;
extern const AVTreeKey V_Size;
extern const AVTreeKey Video_Format;
extern const KeyGroup kGroup;
} // namespace OldStreams::SPUParamsKeys

// "SPUTracks": as the current node of that name (no schema class).
namespace OldStreams::SPUTracksKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey SP_DCMetaCmds;
extern NameRecord SP_DCMetaCmdsElement; // "Data"
extern const KeyGroup kGroup;
} // namespace OldStreams::SPUTracksKeys

// "Data": as the current node of that name (no schema class).
namespace OldStreams::DataKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Color;
extern const AVTreeKey Contrast;
extern const AVTreeKey DisplayArea;
extern const AVTreeKey DispStatus;
extern const AVTreeKey HasColor;
extern const AVTreeKey HasContrast;
extern const AVTreeKey HasDisplayArea;
extern const AVTreeKey HasDispStatus;
extern const AVTreeKey HasImageOffset;
extern const AVTreeKey ImageOffset;
extern const AVTreeKey time;
extern const KeyGroup kGroup;
} // namespace OldStreams::DataKeys

// "Color": as the current node of that name (no schema class).
namespace OldStreams::ColorKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey back;
extern const AVTreeKey e1;
extern const AVTreeKey e2;
extern const AVTreeKey pat;
extern const KeyGroup kGroup;
} // namespace OldStreams::ColorKeys

// "Contrast": as the current node of that name (no schema class).
namespace OldStreams::ContrastKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey back;
extern const AVTreeKey e1;
extern const AVTreeKey e2;
extern const AVTreeKey pat;
extern const KeyGroup kGroup;
} // namespace OldStreams::ContrastKeys

// "DisplayArea": as the current node of that name (no schema class).
namespace OldStreams::DisplayAreaKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey bottom;
extern const AVTreeKey left;
extern const AVTreeKey right;
extern const AVTreeKey top;
extern const KeyGroup kGroup;
} // namespace OldStreams::DisplayAreaKeys

// "ImageOffset": as the current node of that name (no schema class).
namespace OldStreams::ImageOffsetKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey topLine;
extern const KeyGroup kGroup;
} // namespace OldStreams::ImageOffsetKeys

// "HLIParams": as the current node of that name (OldStreams::HLIParamsEditorBase).
namespace OldStreams::HLIParamsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey HLITracks;
extern const KeyGroup kGroup;
} // namespace OldStreams::HLIParamsKeys

// "HLITracks": as the current node of that name (no schema class).
namespace OldStreams::HLITracksKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey HL_Info;
extern NameRecord HL_InfoElement; // "hli_info"
extern const KeyGroup kGroup;
} // namespace OldStreams::HLITracksKeys

// "hli_info": as the current node of that name; its "data" is bound as the current "HLI" (no schema class).
namespace OldStreams::hli_infoKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey data;
extern const AVTreeKey time;
extern const KeyGroup kGroup;
} // namespace OldStreams::hli_infoKeys

// "OGTParams": as the current node of that name (OldStreams::OGTParamsEditorBase).
namespace OldStreams::OGTParamsKeys {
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
} // namespace OldStreams::OGTParamsKeys

// "Area": as the current node of that name (no schema class).
namespace OldStreams::AreaKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey BK;
extern const AVTreeKey E1;
extern const AVTreeKey E2;
extern const AVTreeKey Pat;
extern const AVTreeKey SetRect;
extern const KeyGroup kGroup;
} // namespace OldStreams::AreaKeys

// "YCbCrMix": as the current node of that name (no schema class).
namespace OldStreams::YCbCrMixKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Cb_value;
extern const AVTreeKey Cr_value;
extern const AVTreeKey mix_ratio;
extern const AVTreeKey Y_value;
extern const KeyGroup kGroup;
} // namespace OldStreams::YCbCrMixKeys

// "Rect": as the current node of that name, with lower-case keys (no schema class).
namespace OldStreams::RectKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey h_start_pos;
extern const AVTreeKey height;
extern const AVTreeKey v_start_pos;
extern const AVTreeKey width;
extern const KeyGroup kGroup;
} // namespace OldStreams::RectKeys
