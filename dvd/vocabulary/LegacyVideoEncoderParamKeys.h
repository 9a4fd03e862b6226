// Key definitions of the video encoder parameters and timeline curves of older stream files.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "MPVEPARAM": the encoder parameters of one video stream (OldStreams::MPVEPARAMEditorBase).
namespace OldStreams::MPVEPARAMKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey MPVDYNAMICPARAMS;
extern const AVTreeKey MPVINTERMEDIATE;
extern const AVTreeKey MPVPARAMDURATION;
extern const AVTreeKey MPVPARAMSTART;
extern const AVTreeKey MPVSTATIC_ARRAY;
extern const AVTreeKey TCMODE;
extern const AVTreeKey THUMBSENCODED;
extern NameRecord MPVSTATIC_ARRAYElement; // "me"
extern const KeyGroup kGroup;
} // namespace OldStreams::MPVEPARAMKeys

// "MPVDYNAMICPARAMS": one timeline curve per varying parameter (OldStreams::MPVDYNAMICPARAMSEditorBase).
namespace OldStreams::MPVDYNAMICPARAMSKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey BITRATE;
extern const AVTreeKey CPOINT;
extern const AVTreeKey EXTIVT;
extern const AVTreeKey IFORCE;
extern const AVTreeKey TBYTEDELTA;
extern const AVTreeKey VBRMQ;
extern const KeyGroup kGroup;
} // namespace OldStreams::MPVDYNAMICPARAMSKeys

// "MPVINTERMEDIATE": intermediate analysis data of the encoder (OldStreams::MPVINTERMEDIATEEditorBase).
namespace OldStreams::MPVINTERMEDIATEKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey CXYDATA;
extern const AVTreeKey DCCOEFFMATCH;
extern const AVTreeKey DCCOEFFPAIR;
extern const AVTreeKey IVTREDUNDANCY;
extern const AVTreeKey IVTREDUNDANTFIELD;
extern const AVTreeKey IVTREGION;
extern const AVTreeKey VBVLEVEL;
extern const KeyGroup kGroup;
} // namespace OldStreams::MPVINTERMEDIATEKeys

// "MPVSTATICITEM": one static item of the stream at one time (OldStreams::MPVSTATICITEMEditorBase).
namespace OldStreams::MPVSTATICITEMKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey MPVSTATIC_ENTRY;
extern const AVTreeKey PASSSTYLE;
extern const AVTreeKey SEGMENT;
extern const AVTreeKey TIME;
extern const KeyGroup kGroup;
} // namespace OldStreams::MPVSTATICITEMKeys

// "CommonTLAccessors": no schema class; nothing reads or writes it.
namespace OldStreams::CommonTLAccessorsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey TLCONTPARAMS;
extern const AVTreeKey TLPOINTPARAMS;
extern const KeyGroup kGroup;
} // namespace OldStreams::CommonTLAccessorsKeys

// "TLCONTPARAMS": a continuous timeline curve, "TLTYPE" 0 (OldStreams::TLCONTPARAMSEditorBase).
namespace OldStreams::TLCONTPARAMSKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey TLDURATION;
extern const AVTreeKey TLPARAM_ARRAY;
extern const AVTreeKey TLSTART;
extern const AVTreeKey TLTYPE;
extern NameRecord TLPARAM_ARRAYElement; // "TLPARAM"
extern const KeyGroup kGroup;
} // namespace OldStreams::TLCONTPARAMSKeys

// "TLPOINTPARAMS": a timeline of point events, "TLTYPE" 1 (OldStreams::TLPOINTPARAMSEditorBase).
namespace OldStreams::TLPOINTPARAMSKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey TLDURATION;
extern const AVTreeKey TLPARAM_ARRAY;
extern const AVTreeKey TLSTART;
extern const AVTreeKey TLTYPE;
extern NameRecord TLPARAM_ARRAYElement; // "TLPARAM"
extern const KeyGroup kGroup;
} // namespace OldStreams::TLPOINTPARAMSKeys

// "TLPARAM": one point of a curve (OldStreams::TLPARAMEditorBase).
namespace OldStreams::TLPARAMKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey TIME;
extern const AVTreeKey VAL;
extern const KeyGroup kGroup;
} // namespace OldStreams::TLPARAMKeys
