// Key definitions of the session-file descriptions of older project files.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "StreamRef": the project model's stream reference declared again; read by nothing.
namespace OldSF::StreamRefKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey SFRef;
extern const AVTreeKey StreamID;
extern const KeyGroup kGroup;
} // namespace OldSF::StreamRefKeys

// "SF": one session file of an older project (OldSF::SFEditorBase); "streamDescriptions" is a set of
// "SFStream" nodes.
namespace OldSF::SFKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey menu;
extern const AVTreeKey SessionFileRef;
extern const AVTreeKey SFType;
extern const AVTreeKey streamDescriptions;
extern NameRecord streamDescriptionsElement; // "ID_"
extern const KeyGroup kGroup;
} // namespace OldSF::SFKeys

// "SFStream": one stream of a session file (OldSF::SFStreamEditorBase); "FrameCacheRefs" is a set.
namespace OldSF::SFStreamKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey AssetCreationDate;
extern const AVTreeKey assetModDate;
extern const AVTreeKey DecoderIDOffset;
extern const AVTreeKey description;
extern const AVTreeKey FrameCacheRefs;
extern const AVTreeKey id;
extern const AVTreeKey IsMissing;
extern const AVTreeKey Name;
extern const AVTreeKey size;
extern const AVTreeKey sizeEnd;
extern const AVTreeKey sizeLine21;
extern const AVTreeKey sizeStart;
extern const AVTreeKey SourceFileRef;
extern const AVTreeKey SourceMediaInfo;
extern NameRecord FrameCacheRefsElement; // "FrameCacheRef"
extern const KeyGroup kGroup;
} // namespace OldSF::SFStreamKeys

// "SFStreamDescription": no schema class.
namespace OldSF::SFStreamDescriptionKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey StreamInfoTree;
extern const AVTreeKey StreamTree;
extern const KeyGroup kGroup;
} // namespace OldSF::SFStreamDescriptionKeys

// "StreamSesInfo": no keys, no schema class.
namespace OldSF::StreamSesInfoKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const KeyGroup kGroup;
} // namespace OldSF::StreamSesInfoKeys

// "StreamStrInfo": no keys, no schema class.
namespace OldSF::StreamStrInfoKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const KeyGroup kGroup;
} // namespace OldSF::StreamStrInfoKeys

// "FrameCacheRef": no schema class.
namespace OldSF::FrameCacheRefKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey FrameCacheID;
extern const AVTreeKey ThumbCacheID;
extern const KeyGroup kGroup;
} // namespace OldSF::FrameCacheRefKeys

// "SourceMediaInfo": the parameters of the stream's source medium (OldSF::SourceMediaInfoEditorBase).
namespace OldSF::SourceMediaInfoKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey AudioParams;
extern const AVTreeKey BasicParams;
extern const AVTreeKey VideoParams;
extern const KeyGroup kGroup;
} // namespace OldSF::SourceMediaInfoKeys
