// Key definitions of the properties of one media stream.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "StreamInfo": the properties of one media stream (Stream::StreamInfoEditorBase).
namespace Stream::StreamInfoKeys {
// Declares the objects that describe one stream's property node: a prototype slot, the node's
// name, the keys, one element name and the group. Nothing is defined here, so including this
// header creates no key.
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
// A const object at namespace scope is private to its source file by default. The extern makes
// each key one object shared by all includers, so its address is the same everywhere. The keys are
// listed alphabetically without regard to case, which is why fileOffset follows File.
extern const AVTreeKey AspectRatio;
extern const AVTreeKey AssetModDate;
extern const AVTreeKey AUInfoOffset;
extern const AVTreeKey AUInfoSize;
extern const AVTreeKey BitRate;
extern const AVTreeKey BoundingRect;
extern const AVTreeKey Compression;
extern const AVTreeKey DecoderIDOffset;
extern const AVTreeKey Duration;
extern const AVTreeKey File;
extern const AVTreeKey fileOffset;
extern const AVTreeKey ForceToTranscodeForDVD;
extern const AVTreeKey ForceToTranscodeForSVD;
extern const AVTreeKey ForceToTranscodeForVCD;
extern const AVTreeKey FrameRate;
extern const AVTreeKey FrameRect;
extern const AVTreeKey Generation;
extern const AVTreeKey Layer;
extern const AVTreeKey MissingSeqHdr;
extern const AVTreeKey MissingSysHdr;
extern const AVTreeKey Name;
extern const AVTreeKey NumChannels;
extern const AVTreeKey PeakBitRate;
extern const AVTreeKey picPosition;
extern const AVTreeKey picStruct;
extern const AVTreeKey ProgSeq;
extern const AVTreeKey repeatFirstField;
extern const AVTreeKey SampleRate;
extern const AVTreeKey SampleSize;
extern const AVTreeKey Size;
extern const AVTreeKey sizeEnd;
extern const AVTreeKey sizeLine21;
extern const AVTreeKey sizeStart;
extern const AVTreeKey StartTime;
extern const AVTreeKey StreamClassType;
extern const AVTreeKey StreamFileType;
extern const AVTreeKey SuggestedIndex;
extern const AVTreeKey TCFormat;
extern const AVTreeKey temporalRef;
extern const AVTreeKey topFieldFirst;
extern const AVTreeKey Transcoded;
extern const AVTreeKey TVSystem;
extern const AVTreeKey UniqueID;
extern const AVTreeKey UserData;
// Unlike the keys, name records and the prototype slot are not const, so code that includes this
// header can change them.
extern NameRecord siElement; // "si": the elements of Stream::StreamInfoArray while a media file is imported
extern const KeyGroup kGroup;
} // namespace Stream::StreamInfoKeys
