// Key definitions of the older session-file format: stream records, stream files, parameter nodes and tapes.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "SessionFile": the root of an older session file (OldStreams::SessionFileEditorBase).
namespace OldStreams::SessionFileKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey CurrentVersion;
extern const AVTreeKey LastUniqueID;
extern const AVTreeKey StreamInfoArray;
extern const AVTreeKey TapeList;
extern const AVTreeKey Version;
extern NameRecord StreamInfoArrayElement; // "StreamInfo"
extern const KeyGroup kGroup;
} // namespace OldStreams::SessionFileKeys

// "StreamInfo": one stream record of an older session file (OldStreams::StreamInfoEditorBase).
namespace OldStreams::StreamInfoKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey ChapterPoints;
extern const AVTreeKey DecoderIDOffset;
extern const AVTreeKey IsEncoded;
extern const AVTreeKey IsProxy;
extern const AVTreeKey Name;
extern const AVTreeKey NumStreams;
extern const AVTreeKey StartTime;
extern const AVTreeKey StreamFile;
extern const AVTreeKey StreamType;
extern const AVTreeKey SuggestedIndex;
extern const AVTreeKey UniqueID;
extern NameRecord ChapterPointsElement; // "cp"
extern const KeyGroup kGroup;
} // namespace OldStreams::StreamInfoKeys

// "ChapterPoint": as the current node of that name (list class OldStreams::ChapterPointArray).
namespace OldStreams::ChapterPointKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey ThumbnailOffset;
extern const AVTreeKey Time;
extern const AVTreeKey Type;
extern const AVTreeKey UserName;
extern const KeyGroup kGroup;
} // namespace OldStreams::ChapterPointKeys

// "StreamFile": an older stream file (OldStreams::StreamFileEditorBase).
namespace OldStreams::StreamFileKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey AssetModDate;
extern const AVTreeKey AudioParams;
extern const AVTreeKey AUInfoOffset;
extern const AVTreeKey AUInfoSize;
extern const AVTreeKey Duration;
extern const AVTreeKey EDLFile;
extern const AVTreeKey fileOffset;
extern const AVTreeKey HLIParams;
extern const AVTreeKey MovieFile;
extern const AVTreeKey MPEGMap;
extern const AVTreeKey MPEGVideoParams;
extern const AVTreeKey MPVSegFile;
extern const AVTreeKey OGTParams;
extern const AVTreeKey PeakBitRate;
extern const AVTreeKey picPosition;
extern const AVTreeKey picStruct;
extern const AVTreeKey RawFile;
extern const AVTreeKey repeatFirstField;
extern const AVTreeKey Size;
extern const AVTreeKey SourceArray;
extern const AVTreeKey SPUParams;
extern const AVTreeKey SrcFile;
extern const AVTreeKey StreamType;
extern const AVTreeKey SystemStreamParts;
extern const AVTreeKey temporalRef;
extern const AVTreeKey ThumbFile;
extern const AVTreeKey topFieldFirst;
extern const AVTreeKey WAVFile;
extern NameRecord SourceArrayElement;       // "source"
extern NameRecord SystemStreamPartsElement; // "SystemStreamPart"
extern const KeyGroup kGroup;
} // namespace OldStreams::StreamFileKeys

// "source": as the current node of that name (list class OldStreams::SourceArray).
namespace OldStreams::sourceKeys {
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
} // namespace OldStreams::sourceKeys

// "SystemStreamPart": a byte range of a file, without "AssetModDate" (list class
// OldStreams::SystemStreamPartArray).
namespace OldStreams::SystemStreamPartKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey File;
extern const AVTreeKey From;
extern const AVTreeKey To;
extern const KeyGroup kGroup;
} // namespace OldStreams::SystemStreamPartKeys

// "AudioParams": audio encoder and source parameters (OldStreams::AudioParamsEditorBase).
namespace OldStreams::AudioParamsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey AudioEncParams;
extern const AVTreeKey AudioSrcParams;
extern const AVTreeKey ParamDataFile;
extern const AVTreeKey SourceParamsExist;
extern const KeyGroup kGroup;
} // namespace OldStreams::AudioParamsKeys

// "AudioSrcParams": the source description of an audio stream (OldStreams::AudioSrcParamsEditorBase).
namespace OldStreams::AudioSrcParamsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey AudioParams;
extern const AVTreeKey BasicParams;
extern const KeyGroup kGroup;
} // namespace OldStreams::AudioSrcParamsKeys

// "VideoParams": video headers, encoder and source parameters (OldStreams::VideoParamsEditorBase).
namespace OldStreams::VideoParamsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey GOP_Header;
extern const AVTreeKey MPVEncodeParams;
extern const AVTreeKey ParamDataFile;
extern const AVTreeKey Pic_Header;
extern const AVTreeKey Seq_Header;
extern const AVTreeKey SourceParamsExist;
extern const AVTreeKey VideoSrcParams;
extern const KeyGroup kGroup;
} // namespace OldStreams::VideoParamsKeys

// "VideoSrcParams": the source description of a video stream (OldStreams::VideoSrcParamsEditorBase).
namespace OldStreams::VideoSrcParamsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey BasicParams;
extern const AVTreeKey VideoParams;
extern const KeyGroup kGroup;
} // namespace OldStreams::VideoSrcParamsKeys

// "GOP_Header": as the current node of that name (OldStreams::GOP_HeaderEditorBase).
namespace OldStreams::GOP_HeaderKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Endian;
extern const AVTreeKey FileOffset;
extern const AVTreeKey NumEntries;
extern const KeyGroup kGroup;
} // namespace OldStreams::GOP_HeaderKeys

// "Pic_Header": as the current node of that name (OldStreams::Pic_HeaderEditorBase).
namespace OldStreams::Pic_HeaderKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Endian;
extern const AVTreeKey FileOffset;
extern const AVTreeKey NumEntries;
extern const KeyGroup kGroup;
} // namespace OldStreams::Pic_HeaderKeys

// "Seq_Header": as the current node of that name (OldStreams::Seq_HeaderEditorBase).
namespace OldStreams::Seq_HeaderKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Endian;
extern const AVTreeKey FileOffset;
extern const AVTreeKey NumEntries;
extern const KeyGroup kGroup;
} // namespace OldStreams::Seq_HeaderKeys

// "TapeList": as the current node of that name (no schema class).
namespace OldStreams::TapeListKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Tapes;
extern const AVTreeKey TCFormat;
extern NameRecord TapesElement; // "Tape"
extern const KeyGroup kGroup;
} // namespace OldStreams::TapeListKeys

// "Tape": as the current node of that name (no schema class).
namespace OldStreams::TapeKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey CPLst;
extern const AVTreeKey CPNames;
extern const AVTreeKey CPTimes;
extern const AVTreeKey TapeEnd;
extern const AVTreeKey TapeName;
extern const AVTreeKey TapeStart;
extern NameRecord CPNamesElement; // "CPName"
extern NameRecord CPTimesElement; // "CPTime"
extern const KeyGroup kGroup;
} // namespace OldStreams::TapeKeys

// "CPName": as the current node of that name (no schema class).
namespace OldStreams::CPNameKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey ChapterName;
extern const KeyGroup kGroup;
} // namespace OldStreams::CPNameKeys

// "CPTime": as the current node of that name (no schema class).
namespace OldStreams::CPTimeKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey ChapterTime;
extern const KeyGroup kGroup;
} // namespace OldStreams::CPTimeKeys
