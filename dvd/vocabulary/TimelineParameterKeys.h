// Key definitions of the timeline parameters of the stream schemas: both forms and their points.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "CommonTLAccessors": the two forms of a timeline parameter (no schema class).
namespace Stream::CommonTLAccessorsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey TLCONTPARAMS;
extern const AVTreeKey TLPOINTPARAMS;
extern const KeyGroup kGroup;
} // namespace Stream::CommonTLAccessorsKeys

// "TLCONTPARAMS": a continuous timeline parameter (Stream::TLCONTPARAMSEditorBase).
namespace Stream::TLCONTPARAMSKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey TLDURATION;
extern const AVTreeKey TLPARAM_ARRAY;
extern const AVTreeKey TLSTART;
extern const AVTreeKey TLTYPE;
extern NameRecord TLPARAM_ARRAYElement; // "TLPARAM"
extern const KeyGroup kGroup;
} // namespace Stream::TLCONTPARAMSKeys

// "TLPOINTPARAMS": a point timeline parameter (Stream::TLPOINTPARAMSEditorBase).
namespace Stream::TLPOINTPARAMSKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey TLDURATION;
extern const AVTreeKey TLPARAM_ARRAY;
extern const AVTreeKey TLSTART;
extern const AVTreeKey TLTYPE;
extern NameRecord TLPARAM_ARRAYElement; // "TLPARAM"
extern const KeyGroup kGroup;
} // namespace Stream::TLPOINTPARAMSKeys

// "TLPARAM": one (time, value) point of a timeline parameter (Stream::TLPARAMEditorBase).
namespace Stream::TLPARAMKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey TIME;
extern const AVTreeKey VAL;
extern const KeyGroup kGroup;
} // namespace Stream::TLPARAMKeys
