// Key definitions of the source media parameters kept by older session files and projects.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "SrcVideoParams": picture geometry and frame rate of a source (OldStreams::SrcVideoParamsEditorBase).
namespace OldStreams::SrcVideoParamsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey BoundingRect;
extern const AVTreeKey FrameRate;
extern const AVTreeKey FrameRect;
extern const AVTreeKey SrcMPEGVideoParams;
extern const KeyGroup kGroup;
} // namespace OldStreams::SrcVideoParamsKeys

// "SrcMPEGVideoParams": MPEG video properties of a source (OldStreams::SrcMPEGVideoParamsEditorBase).
namespace OldStreams::SrcMPEGVideoParamsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey AspectRatio;
extern const AVTreeKey Compression;
extern const AVTreeKey MissingSeqHdr;
extern const AVTreeKey MissingSysHdr;
extern const AVTreeKey ProgSeq;
extern const AVTreeKey TVSystem;
extern const AVTreeKey UserData;
extern const KeyGroup kGroup;
} // namespace OldStreams::SrcMPEGVideoParamsKeys

// "SrcBasicParams": properties common to video and audio sources (OldStreams::SrcBasicParamsEditorBase).
namespace OldStreams::SrcBasicParamsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey BitRate;
extern const AVTreeKey Duration;
extern const AVTreeKey FileType;
extern const AVTreeKey IsCopyProtected;
extern const AVTreeKey SrcCreationDate;
extern const AVTreeKey SrcModificationDate;
extern const AVTreeKey StreamType;
extern const KeyGroup kGroup;
} // namespace OldStreams::SrcBasicParamsKeys

// "SrcAudioParams": audio format of a source (OldStreams::SrcAudioParamsEditorBase).
namespace OldStreams::SrcAudioParamsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey NumChannels;
extern const AVTreeKey SampleRate;
extern const AVTreeKey SampleSize;
extern const AVTreeKey SrcMPEGAudioParams;
extern const KeyGroup kGroup;
} // namespace OldStreams::SrcAudioParamsKeys

// "SrcMPEGAudioParams": MPEG audio layer of a source, 1 by default
// (OldStreams::SrcMPEGAudioParamsEditorBase).
namespace OldStreams::SrcMPEGAudioParamsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Layer;
extern const KeyGroup kGroup;
} // namespace OldStreams::SrcMPEGAudioParamsKeys
