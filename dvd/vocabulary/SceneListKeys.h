// Key definitions of the scene lists of a stream file and of its scene detector settings.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "SceneList": a list of scenes (no schema class).
namespace Stream::SceneListKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Scenes;
extern NameRecord ScenesElement; // "Scene"
extern const KeyGroup kGroup;
} // namespace Stream::SceneListKeys

// "Scene": one scene of a stream (Stream::SceneEditorBase).
namespace Stream::SceneKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Ranking;
extern const AVTreeKey Time;
extern const AVTreeKey Type;
extern const KeyGroup kGroup;
} // namespace Stream::SceneKeys

// "SceneDetector": the settings of the scene detector (no schema class).
namespace Stream::SceneDetectorKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey IgnoreDissolves;
extern const AVTreeKey IgnoreFlashes;
extern const AVTreeKey Method;
extern const AVTreeKey NoiseThreshold;
extern const KeyGroup kGroup;
} // namespace Stream::SceneDetectorKeys
