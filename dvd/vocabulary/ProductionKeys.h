// Key definitions of the transcode parameters and the unattended production settings of a project.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "TranscodeParams": the settings of re-encoding sources (DravelCore::TranscodeParamsEditorBase).
namespace DravelCore::TranscodeParamsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey AudioEncodeParams;
extern const AVTreeKey Enabled;
extern const AVTreeKey MPEGEncodeParams;
extern const KeyGroup kGroup;
} // namespace DravelCore::TranscodeParamsKeys

// "AutoDVD": the unattended production settings (DravelCore::AutoDVDEditorBase).
namespace DravelCore::AutoDVDKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey burnDVD;
extern const AVTreeKey dltCopies;
extern const AVTreeKey dltDDP;
extern const AVTreeKey dstAlias;
extern const AVTreeKey dvdrCopies;
extern const AVTreeKey encodeAlertsEmailAddress;
extern const AVTreeKey encodeClips;
extern const AVTreeKey encodeCompletionEmailAddress;
extern const AVTreeKey encodeOnly;
extern const AVTreeKey encoderID;
extern const AVTreeKey encodeTapeChangeEmailAddress;
extern const AVTreeKey formatAlertsEmailAddress;
extern const AVTreeKey formatCompletionEmailAddress;
extern const AVTreeKey formatTapeChangeEmailAddress;
extern const AVTreeKey imageOption;
extern const AVTreeKey muxerID;
extern const AVTreeKey projectID;
extern const AVTreeKey projectTitle;
extern const AVTreeKey returnEmailAddress;
extern const AVTreeKey SMTPServer;
extern const AVTreeKey srcDirAlias;
extern const AVTreeKey writeDiscImage;
extern const AVTreeKey writeDLT;
extern const AVTreeKey writeDVDVolume;
extern NameRecord encodeClipsElement; // "encodeClip"
extern const KeyGroup kGroup;
} // namespace DravelCore::AutoDVDKeys
