// Key definitions of the stream attributes a domain of the volume declares.
#include "dvd/vocabulary/StreamAttributeKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace DravelCore::StreamAttributesKeys {
// Defines the keys of a four-level description of stream attributes. The top node has one tree
// each for audio, subpicture and video; the audio and subpicture parts share one node type, which
// holds a mode, a count and an array of single stream attributes. Video has a flat type of its own
// with integer and flag keys. Each type ends in a KeyGroup that points at its tables, and key
// numbers restart at 0 in each type.
PrototypeSlot kPrototype;
NameRecord kNodeName("StreamAttributes");
const AVTreeKey Audio = AVTreeKey::MakeTree("Audio", 0);
const AVTreeKey Subpicture = AVTreeKey::MakeTree("Subpicture", 1);
const AVTreeKey Video = AVTreeKey::MakeTree("Video", 2);
// Begin and end of this table go into the group, so its length is never written down; a key
// defined above but left out here is not reachable through the group.
constinit const AVTreeKey* const kKeys[] = {
    &Audio, &Subpicture, &Video,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::StreamAttributesKeys

namespace DravelCore::AudioSPUAttributeKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("AudioSPUAttribute");
const AVTreeKey applicationMode = AVTreeKey::MakeInt("applicationMode", 0, 0, 0);
// Kept as a key separate from the Streams array, so code that adds or removes an entry has two
// places to keep in step.
const AVTreeKey streamCount = AVTreeKey::MakeInt("streamCount", 0, 0, 1);
const AVTreeKey Streams = AVTreeKey::MakeArray("Streams", 2);
// Entries of Streams are named "attr", while the type that describes one stream has the node name
// "StreamAttribute"; the two texts are not interchangeable.
NameRecord StreamsElement("attr");
constinit const AVTreeKey* const kKeys[] = {
    &applicationMode, &streamCount, &Streams,
};
constinit const ElementRecord kElements[] = {
    {&Streams, &StreamsElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::AudioSPUAttributeKeys

namespace DravelCore::StreamAttributeKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("StreamAttribute");
const AVTreeKey specificCode = AVTreeKey::MakeInt("specificCode", 0, 0, 0);
const AVTreeKey specificCodeExtension = AVTreeKey::MakeInt("specificCodeExtension", 0, 0, 1);
const AVTreeKey type = AVTreeKey::MakeInt("type", 0, 0, 2);
constinit const AVTreeKey* const kKeys[] = {
    &specificCode, &specificCodeExtension, &type,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::StreamAttributeKeys

namespace DravelCore::VideoKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Video");
const AVTreeKey applicationType = AVTreeKey::MakeInt("applicationType", 0, 0, 0);
const AVTreeKey apsLevel = AVTreeKey::MakeInt("apsLevel", 0, 0, 1);
const AVTreeKey copyrights = AVTreeKey::MakeInt("copyrights", 0, 0, 2);
const AVTreeKey css = AVTreeKey::MakeBool("css", false, 0, 3);
const AVTreeKey displayMode = AVTreeKey::MakeInt("displayMode", 0, 0, 4);
const AVTreeKey filmCameraMode = AVTreeKey::MakeInt("filmCameraMode", 0, 0, 5);
const AVTreeKey isCopyrighted = AVTreeKey::MakeBool("isCopyrighted", false, 0, 6);
const AVTreeKey sourceLetterboxed = AVTreeKey::MakeInt("sourceLetterboxed", 0, 0, 7);
constinit const AVTreeKey* const kKeys[] = {
    &applicationType, &apsLevel, &copyrights, &css, &displayMode, &filmCameraMode, &isCopyrighted,
    &sourceLetterboxed,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::VideoKeys
// clang-format on
