// Key definitions of the video encoder parameters of a stream as a whole.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "MPVEPARAM": the video encoder parameters of a stream (Stream::MPVEPARAMEditorBase).
namespace Stream::MPVEPARAMKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey MPVDYNAMICINFO;
extern const AVTreeKey MPVDYNAMICPARAMS;
extern const AVTreeKey MPVPARAMDURATION;
extern const AVTreeKey MPVPARAMSTART;
extern const AVTreeKey MPVSTATIC_ARRAY;
extern const AVTreeKey TCMODE;
extern const AVTreeKey THUMBSENCODED;
extern NameRecord MPVSTATIC_ARRAYElement; // "me"
extern const KeyGroup kGroup;
} // namespace Stream::MPVEPARAMKeys

// "MPVDYNAMICINFO": time-line data of the video encoder (Stream::MPVDYNAMICINFOEditorBase).
namespace Stream::MPVDYNAMICINFOKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey CXYDATA;
extern const AVTreeKey DCCOEFFMATCH;
extern const AVTreeKey DCCOEFFPAIR;
extern const AVTreeKey GOPHDR;
extern const AVTreeKey IVTREDUNDANCY;
extern const AVTreeKey IVTREDUNDANTFIELD;
extern const AVTreeKey IVTREGION;
extern const AVTreeKey PICHDR;
extern const AVTreeKey SEQHDR;
extern const AVTreeKey VBVLEVEL;
extern const KeyGroup kGroup;
} // namespace Stream::MPVDYNAMICINFOKeys

// "MPVDYNAMICPARAMS": time-line parameters of the video encoder (Stream::MPVDYNAMICPARAMSEditorBase).
namespace Stream::MPVDYNAMICPARAMSKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey BITRATE;
extern const AVTreeKey CPOINT;
extern const AVTreeKey EXTIVT;
extern const AVTreeKey IFORCE;
extern const AVTreeKey TBYTEDELTA;
extern const AVTreeKey VBRMQ;
extern const KeyGroup kGroup;
} // namespace Stream::MPVDYNAMICPARAMSKeys

// "MPVSTATICITEM": one static item of the video encoder parameters (Stream::MPVSTATICITEMEditorBase).
namespace Stream::MPVSTATICITEMKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey MPVSTATIC_ENTRY;
extern const AVTreeKey PASSSTYLE;
extern const AVTreeKey SEGMENT;
extern const AVTreeKey TIME;
extern const KeyGroup kGroup;
} // namespace Stream::MPVSTATICITEMKeys
