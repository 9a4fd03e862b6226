// Key definitions of the MPEG map of a stream file and of the pointers to its video header tables.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "MPEGMap": the MPEG map of a stream file (Stream::MPEGMapEditorBase).
namespace Stream::MPEGMapKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey AudioFramesizes;
extern const AVTreeKey EntryPoints;
extern const AVTreeKey EPTM;
extern const AVTreeKey HeaderData;
extern const AVTreeKey MPEGStreamType;
extern const AVTreeKey StreamID;
extern const AVTreeKey SubstreamID;
extern const AVTreeKey Version;
extern const AVTreeKey VOBID;
extern NameRecord AudioFramesizesElement; // "af"
extern NameRecord EntryPointsElement;     // "e"
extern const KeyGroup kGroup;
} // namespace Stream::MPEGMapKeys

// "AudioFramesize": one frame-size change of an audio stream (Stream::AudioFramesizeEditorBase).
namespace Stream::AudioFramesizeKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey FrameIndex;
extern const AVTreeKey Phase;
extern const KeyGroup kGroup;
} // namespace Stream::AudioFramesizeKeys

// "Entry": one access point of a stream (Stream::EntryEditorBase).
namespace Stream::EntryKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey BytePos;
extern const AVTreeKey C_ELTM;
extern const AVTreeKey CellID;
extern const AVTreeKey Duration;
extern const AVTreeKey EntryType;
extern const AVTreeKey FirstAccessUnitPtr;
extern const AVTreeKey GOPEnd;
extern const AVTreeKey GOPHeaderOffset;
extern const AVTreeKey HeaderData;
extern const AVTreeKey PictureStart;
extern const AVTreeKey PTS;
extern const AVTreeKey PTSPictureNumber;
extern const AVTreeKey SequenceHeaderOffset;
extern const AVTreeKey SPTM;
extern const AVTreeKey TimeCode;
extern const AVTreeKey VideoDuration;
extern const AVTreeKey VOBU_1ST_REF_EA;
extern const AVTreeKey VOBU_2ND_REF_EA;
extern const AVTreeKey VOBU_3RD_REF_EA;
extern const AVTreeKey VOBU_E_PTM;
extern const AVTreeKey VOBU_EA;
extern const AVTreeKey VOBU_LBN;
extern const AVTreeKey VOBU_S_PTM;
extern const AVTreeKey VOBU_SE_PTM;
extern const KeyGroup kGroup;
} // namespace Stream::EntryKeys

// "MPVNavContainers": the pointers to a video stream's header tables (Stream::MPVNavContainersEditorBase).
namespace Stream::MPVNavContainersKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey GOP_Header;
extern const AVTreeKey ParamDataFile;
extern const AVTreeKey Pic_Header;
extern const AVTreeKey Seq_Header;
extern const KeyGroup kGroup;
} // namespace Stream::MPVNavContainersKeys

// "GOP_Header": the table of group-of-pictures headers (Stream::GOP_HeaderEditorBase).
namespace Stream::GOP_HeaderKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Endian;
extern const AVTreeKey FileOffset;
extern const AVTreeKey NumEntries;
extern const KeyGroup kGroup;
} // namespace Stream::GOP_HeaderKeys

// "Pic_Header": the table of picture headers (Stream::Pic_HeaderEditorBase).
namespace Stream::Pic_HeaderKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Endian;
extern const AVTreeKey FileOffset;
extern const AVTreeKey NumEntries;
extern const KeyGroup kGroup;
} // namespace Stream::Pic_HeaderKeys

// "Seq_Header": the table of sequence headers (Stream::Seq_HeaderEditorBase).
namespace Stream::Seq_HeaderKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Endian;
extern const AVTreeKey FileOffset;
extern const AVTreeKey NumEntries;
extern const KeyGroup kGroup;
} // namespace Stream::Seq_HeaderKeys
