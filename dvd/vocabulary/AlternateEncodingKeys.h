// Key definitions of the alternative encodings and the highlight tracks of a stream file.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "Alternates": the alternative encodings of a stream (no schema class).
namespace Stream::AlternatesKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey AlternatesArray;
extern NameRecord AlternatesArrayElement; // "alt"
extern const KeyGroup kGroup;
} // namespace Stream::AlternatesKeys

// "alt": one alternative encoding (no schema class).
namespace Stream::altKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey AlternateFile;
extern const AVTreeKey AudioEncodeParams;
extern const AVTreeKey EndTime;
extern const AVTreeKey Generation;
extern const AVTreeKey ModDate;
extern const AVTreeKey MPEGEncodeParams;
extern const AVTreeKey StartTime;
extern const KeyGroup kGroup;
} // namespace Stream::altKeys

// "HLIParams": the highlight tracks of a highlight stream (Stream::HLIParamsEditorBase).
namespace Stream::HLIParamsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey HLITracks;
extern const KeyGroup kGroup;
} // namespace Stream::HLIParamsKeys

// "HLITracks": the highlight information list (Stream::HLITracksEditorBase).
namespace Stream::HLITracksKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey HL_Info;
extern NameRecord HL_InfoElement; // "hli_info"
extern const KeyGroup kGroup;
} // namespace Stream::HLITracksKeys

// "hli_info": the highlight information from one time on (Stream::hli_infoEditorBase).
namespace Stream::hli_infoKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey data;
extern const AVTreeKey time;
extern const KeyGroup kGroup;
} // namespace Stream::hli_infoKeys
