// Key definitions of the motion-menu encoding parameters and the clips of an automated encode.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "MMenuEncParms": the encoding parameters of motion menus (DravelCore::MMenuEncParmsEditorBase).
namespace DravelCore::MMenuEncParmsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Bitrate;
extern const KeyGroup kGroup;
} // namespace DravelCore::MMenuEncParmsKeys

// "EncodeClip": one clip of an automated encode-and-author job (DravelCore::EncodeClipEditorBase).
namespace DravelCore::EncodeClipKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey encodedFilename;
extern const AVTreeKey encodedLocation;
extern const AVTreeKey encoder;
extern const AVTreeKey encoderJob;
extern const AVTreeKey encoderJobDode;
extern const AVTreeKey encoderName;
extern const AVTreeKey isAudioExternalDolby;
extern const AVTreeKey sessionRef;
extern const KeyGroup kGroup;
} // namespace DravelCore::EncodeClipKeys
