// Key definitions of the alternative encodings and the highlight tracks of a stream file.
#include "dvd/vocabulary/AlternateEncodingKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace Stream::AlternatesKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Alternates");
const AVTreeKey AlternatesArray = AVTreeKey::MakeArray("AlternatesArray", 0);
NameRecord AlternatesArrayElement("alt");
constinit const AVTreeKey* const kKeys[] = {
    &AlternatesArray,
};
constinit const ElementRecord kElements[] = {
    {&AlternatesArray, &AlternatesArrayElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace Stream::AlternatesKeys

namespace Stream::altKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("alt");
const AVTreeKey AlternateFile = AVTreeKey::MakeTree("AlternateFile", 0);
const AVTreeKey AudioEncodeParams = AVTreeKey::MakeTree("AudioEncodeParams", 1);
const AVTreeKey EndTime = AVTreeKey::MakeDouble("EndTime", 0.0, 0, 2);
const AVTreeKey Generation = AVTreeKey::MakeInt("Generation", 0, 0, 3);
const AVTreeKey ModDate = AVTreeKey::MakeInt("ModDate", 0, 0, 4);
const AVTreeKey MPEGEncodeParams = AVTreeKey::MakeTree("MPEGEncodeParams", 5);
const AVTreeKey StartTime = AVTreeKey::MakeDouble("StartTime", 0.0, 0, 6);
constinit const AVTreeKey* const kKeys[] = {
    &AlternateFile, &AudioEncodeParams, &EndTime, &Generation, &ModDate, &MPEGEncodeParams, &StartTime,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Stream::altKeys

namespace Stream::HLIParamsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("HLIParams");
const AVTreeKey HLITracks = AVTreeKey::MakeTree("HLITracks", 0);
constinit const AVTreeKey* const kKeys[] = {
    &HLITracks,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Stream::HLIParamsKeys

namespace Stream::HLITracksKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("HLITracks");
const AVTreeKey HL_Info = AVTreeKey::MakeArray("HL_Info", 0);
NameRecord HL_InfoElement("hli_info");
constinit const AVTreeKey* const kKeys[] = {
    &HL_Info,
};
constinit const ElementRecord kElements[] = {
    {&HL_Info, &HL_InfoElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace Stream::HLITracksKeys

namespace Stream::hli_infoKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("hli_info");
const AVTreeKey data = AVTreeKey::MakeTree("data", 0);
const AVTreeKey time = AVTreeKey::MakeDouble("time", 0.0, 0, 1);
constinit const AVTreeKey* const kKeys[] = {
    &data, &time,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Stream::hli_infoKeys
// clang-format on
