// Key definitions of the scene lists of a stream file and of its scene detector settings.
#include "dvd/vocabulary/SceneListKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace Stream::SceneListKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("SceneList");
const AVTreeKey Scenes = AVTreeKey::MakeArray("Scenes", 0);
NameRecord ScenesElement("Scene");
constinit const AVTreeKey* const kKeys[] = {
    &Scenes,
};
constinit const ElementRecord kElements[] = {
    {&Scenes, &ScenesElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace Stream::SceneListKeys

namespace Stream::SceneKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Scene");
const AVTreeKey Ranking = AVTreeKey::MakeInt("Ranking", 0, 0, 0);
const AVTreeKey Time = AVTreeKey::MakeDouble("Time", 0.0, 0, 1);
const AVTreeKey Type = AVTreeKey::MakeInt("Type", 0, 0, 2);
constinit const AVTreeKey* const kKeys[] = {
    &Ranking, &Time, &Type,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Stream::SceneKeys

namespace Stream::SceneDetectorKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("SceneDetector");
const AVTreeKey IgnoreDissolves = AVTreeKey::MakeBool("IgnoreDissolves", false, 0, 0);
const AVTreeKey IgnoreFlashes = AVTreeKey::MakeBool("IgnoreFlashes", false, 0, 1);
const AVTreeKey Method = AVTreeKey::MakeInt("Method", 2, 0, 2);
const AVTreeKey NoiseThreshold = AVTreeKey::MakeInt("NoiseThreshold", 50, 0, 3);
constinit const AVTreeKey* const kKeys[] = {
    &IgnoreDissolves, &IgnoreFlashes, &Method, &NoiseThreshold,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Stream::SceneDetectorKeys

// clang-format on
