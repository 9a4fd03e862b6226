// Key definitions of the DVD-Audio still-video set: palette, still-video units, pictures and streams.
#include "dvd/vocabulary/AudioStillVideoKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace DravelCore::ASVSKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("ASVS");
const AVTreeKey ASVOBS_SP_PLT = AVTreeKey::MakeArray("ASVOBS_SP_PLT", 0);
const AVTreeKey ASVU = AVTreeKey::MakeArray("ASVU", 1);
const AVTreeKey copyrights = AVTreeKey::MakeInt("copyrights", 0, 0, 2);
const AVTreeKey css = AVTreeKey::MakeBool("css", false, 0, 3);
const AVTreeKey isCopyrighted = AVTreeKey::MakeBool("isCopyrighted", false, 0, 4);
NameRecord ASVOBS_SP_PLTElement("plt");
NameRecord ASVUElement("asvu");
constinit const AVTreeKey* const kKeys[] = {
    &ASVOBS_SP_PLT, &ASVU, &copyrights, &css, &isCopyrighted,
};
constinit const ElementRecord kElements[] = {
    {&ASVOBS_SP_PLT, &ASVOBS_SP_PLTElement},
    {&ASVU, &ASVUElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::ASVSKeys

namespace DravelCore::SPPaletteEntryKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("SPPaletteEntry");
const AVTreeKey Cb = AVTreeKey::MakeInt("Cb", 16, 0, 0);
const AVTreeKey Cr = AVTreeKey::MakeInt("Cr", 16, 0, 1);
const AVTreeKey Luminance = AVTreeKey::MakeInt("Luminance", 16, 0, 2);
constinit const AVTreeKey* const kKeys[] = {
    &Cb, &Cr, &Luminance,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::SPPaletteEntryKeys

namespace DravelCore::ASVUKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("ASVU");
const AVTreeKey ASV = AVTreeKey::MakeArray("ASV", 0);
const AVTreeKey displayMode = AVTreeKey::MakeInt("displayMode", 3, 0, 1);
NameRecord ASVElement("asv");
constinit const AVTreeKey* const kKeys[] = {
    &ASV, &displayMode,
};
constinit const ElementRecord kElements[] = {
    {&ASV, &ASVElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::ASVUKeys

namespace DravelCore::ASVKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("ASV");
const AVTreeKey ButtonEvent = AVTreeKey::MakeArray("ButtonEvent", 0);
const AVTreeKey stream = AVTreeKey::MakeArray("stream", 1);
NameRecord ButtonEventElement("btn");
NameRecord streamElement("asvsm");
constinit const AVTreeKey* const kKeys[] = {
    &ButtonEvent, &stream,
};
constinit const ElementRecord kElements[] = {
    {&ButtonEvent, &ButtonEventElement},
    {&stream, &streamElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::ASVKeys

namespace DravelCore::ASVStreamKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("ASVStream");
const AVTreeKey decodeType = AVTreeKey::MakeString("decodeType", "NONE", 0, 0);
const AVTreeKey sfReference = AVTreeKey::MakeString("sfReference", "", 0, 1);
const AVTreeKey streamFilePath = AVTreeKey::MakeString("streamFilePath", "", 0, 2);
const AVTreeKey streamID = AVTreeKey::MakeInt("streamID", 0, 0, 3);
constinit const AVTreeKey* const kKeys[] = {
    &decodeType, &sfReference, &streamFilePath, &streamID,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::ASVStreamKeys

// clang-format on
