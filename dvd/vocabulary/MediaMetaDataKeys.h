// Key definitions of the descriptive data of a stream's source: editable and recorded picture properties.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "MetaData": the descriptive data of a stream's source (Stream::MetaDataEditorBase).
namespace Stream::MetaDataKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey EditableMetaData;
extern const AVTreeKey StaticMetaData;
extern const KeyGroup kGroup;
} // namespace Stream::MetaDataKeys

// "EditableMetaData": the descriptive texts the user may change (Stream::EditableMetaDataEditorBase).
namespace Stream::EditableMetaDataKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey comments;
extern const AVTreeKey dateTaken;
extern const AVTreeKey keywords;
extern const AVTreeKey subject;
extern const AVTreeKey title;
extern const KeyGroup kGroup;
} // namespace Stream::EditableMetaDataKeys

// "StaticMetaData": the picture properties the source file records (Stream::StaticMetaDataEditorBase).
namespace Stream::StaticMetaDataKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey bitDepth;
extern const AVTreeKey colorRep;
extern const AVTreeKey comments;
extern const AVTreeKey dateTaken;
extern const AVTreeKey expoComp;
extern const AVTreeKey expoProg;
extern const AVTreeKey expoTime;
extern const AVTreeKey f_Stop;
extern const AVTreeKey fileName;
extern const AVTreeKey flashMode;
extern const AVTreeKey focal;
extern const AVTreeKey height;
extern const AVTreeKey hRes;
extern const AVTreeKey iso;
extern const AVTreeKey lightSource;
extern const AVTreeKey make;
extern const AVTreeKey metering;
extern const AVTreeKey model;
extern const AVTreeKey PrefRotation;
extern const AVTreeKey software;
extern const AVTreeKey vRes;
extern const AVTreeKey width;
extern const KeyGroup kGroup;
} // namespace Stream::StaticMetaDataKeys
