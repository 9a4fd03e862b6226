// Key definitions of the stream attributes a domain of the volume declares.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "StreamAttributes": the stream attribute block of one domain (DravelCore::StreamAttributesEditorBase).
namespace DravelCore::StreamAttributesKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Audio;
extern const AVTreeKey Subpicture;
extern const AVTreeKey Video;
extern const KeyGroup kGroup;
} // namespace DravelCore::StreamAttributesKeys

// "AudioSPUAttribute": the audio or subpicture part of an attribute block
// (DravelCore::AudioSPUAttributeEditorBase).
namespace DravelCore::AudioSPUAttributeKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey applicationMode;
extern const AVTreeKey streamCount;
extern const AVTreeKey Streams;
extern NameRecord StreamsElement; // "attr"
extern const KeyGroup kGroup;
} // namespace DravelCore::AudioSPUAttributeKeys

// "StreamAttribute": the attributes of one audio or subpicture stream
// (DravelCore::StreamAttributeEditorBase).
namespace DravelCore::StreamAttributeKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey specificCode;
extern const AVTreeKey specificCodeExtension;
extern const AVTreeKey type;
extern const KeyGroup kGroup;
} // namespace DravelCore::StreamAttributeKeys

// "Video": the video attributes of a domain (DravelCore::VideoEditorBase).
namespace DravelCore::VideoKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey applicationType;
extern const AVTreeKey apsLevel;
extern const AVTreeKey copyrights;
extern const AVTreeKey css;
extern const AVTreeKey displayMode;
extern const AVTreeKey filmCameraMode;
extern const AVTreeKey isCopyrighted;
extern const AVTreeKey sourceLetterboxed;
extern const KeyGroup kGroup;
} // namespace DravelCore::VideoKeys
