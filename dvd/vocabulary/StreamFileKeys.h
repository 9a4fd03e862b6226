// Key definitions of a stream file and of the small node types it holds directly.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "StreamFile": one media stream inside a session file (Stream::StreamFileEditorBase).
namespace Stream::StreamFileKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Alternates;
extern const AVTreeKey AudioEncParams;
extern const AVTreeKey ChapterPoints;
extern const AVTreeKey FrameCacheRefs;
extern const AVTreeKey HLIParams;
extern const AVTreeKey MetaData;
extern const AVTreeKey MPEGAudioNavDataFile;
extern const AVTreeKey MPEGMap;
extern const AVTreeKey MPEGVideoParams;
extern const AVTreeKey MPVNavContainers;
extern const AVTreeKey OGTParams;
extern const AVTreeKey Scenes;
extern const AVTreeKey SourceArray;
extern const AVTreeKey SPUParams;
extern const AVTreeKey StillParms;
extern const AVTreeKey StreamInfo;
extern const AVTreeKey SystemStreamParts;
extern const AVTreeKey ThumbFile;
extern NameRecord ChapterPointsElement;     // "cp"
extern NameRecord FrameCacheRefsElement;    // "FrameCacheRef"
extern NameRecord SourceArrayElement;       // "source"
extern NameRecord SystemStreamPartsElement; // "SystemStreamPart"
extern const KeyGroup kGroup;
} // namespace Stream::StreamFileKeys

// "ChapterPoint": a chapter point of a stream (Stream::ChapterPointEditorBase).
namespace Stream::ChapterPointKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey ThumbnailOffset;
extern const AVTreeKey Time;
extern const AVTreeKey Type;
extern const AVTreeKey UserName;
extern const KeyGroup kGroup;
} // namespace Stream::ChapterPointKeys

// "FrameCacheRef": a stream's entries in the frame and thumbnail cache (Stream::FrameCacheRefEditorBase).
namespace Stream::FrameCacheRefKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey FrameCacheID;
extern const AVTreeKey ThumbCacheID;
extern const KeyGroup kGroup;
} // namespace Stream::FrameCacheRefKeys

// "Scenes": the scene lists and scene detection settings of a stream (no schema class).
namespace Stream::ScenesKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey AssetSceneList;
extern const AVTreeKey DetectorParams;
extern const AVTreeKey UserSceneList;
extern const KeyGroup kGroup;
} // namespace Stream::ScenesKeys

// "source": where a stretch of the stream came from (Stream::sourceEditorBase).
namespace Stream::sourceKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey CompatibleVersion;
extern const AVTreeKey Duration;
extern const AVTreeKey Name;
extern const AVTreeKey SourceStart;
extern const AVTreeKey StreamStart;
extern const AVTreeKey TCMode;
extern const AVTreeKey Type;
extern const AVTreeKey Version;
extern const KeyGroup kGroup;
} // namespace Stream::sourceKeys

// "SystemStreamPart": a piece of a system-stream file (Stream::SystemStreamPartEditorBase).
namespace Stream::SystemStreamPartKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey AssetModDate;
extern const AVTreeKey File;
extern const AVTreeKey From;
extern const AVTreeKey To;
extern const KeyGroup kGroup;
} // namespace Stream::SystemStreamPartKeys
