// Key definitions of tape lists: tapes, chapter-mark names and times.
#include "dvd/vocabulary/TapeListKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace Stream::TapeListKeys {
// Defines the keys of tape lists in the same form for each node kind: keys with slots, a kKeys
// table in slot order and a kGroup that ties them to the node name. "TapeList" leads through Tapes
// to "Tape", and from there CPNames and CPTimes lead to "CPName" and "CPTime".
PrototypeSlot kPrototype;
NameRecord kNodeName("TapeList");
const AVTreeKey Tapes = AVTreeKey::MakeArray("Tapes", 0);
const AVTreeKey TCFormat = AVTreeKey::MakeInt("TCFormat", 19, 0, 1);
NameRecord TapesElement("Tape");
constinit const AVTreeKey* const kKeys[] = {
    &Tapes, &TCFormat,
};
constinit const ElementRecord kElements[] = {
    {&Tapes, &TapesElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace Stream::TapeListKeys

namespace Stream::TapeKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Tape");
// An integer key, not an array, so it has no row in kElements.
const AVTreeKey CPLst = AVTreeKey::MakeInt("CPLst", 0, 0, 0);
const AVTreeKey CPNames = AVTreeKey::MakeArray("CPNames", 1);
const AVTreeKey CPTimes = AVTreeKey::MakeArray("CPTimes", 2);
// Start and end are text keys, as ChapterTime is, so arithmetic on them needs parsing first.
const AVTreeKey TapeEnd = AVTreeKey::MakeString("TapeEnd", "", 0, 3);
const AVTreeKey TapeName = AVTreeKey::MakeString("TapeName", "", 0, 4);
const AVTreeKey TapeStart = AVTreeKey::MakeString("TapeStart", "", 0, 5);
NameRecord CPNamesElement("CPName");
NameRecord CPTimesElement("CPTime");
constinit const AVTreeKey* const kKeys[] = {
    &CPLst, &CPNames, &CPTimes, &TapeEnd, &TapeName, &TapeStart,
};
// Names and times are two separate arrays with different element kinds; no key here links an entry
// of one to an entry of the other.
constinit const ElementRecord kElements[] = {
    {&CPNames, &CPNamesElement},
    {&CPTimes, &CPTimesElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace Stream::TapeKeys

namespace Stream::CPNameKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("CPName");
const AVTreeKey ChapterName = AVTreeKey::MakeString("ChapterName", "", 0, 0);
constinit const AVTreeKey* const kKeys[] = {
    &ChapterName,
};
// No array keys, hence the null, empty element range.
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Stream::CPNameKeys

namespace Stream::CPTimeKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("CPTime");
const AVTreeKey ChapterTime = AVTreeKey::MakeString("ChapterTime", "", 0, 0);
constinit const AVTreeKey* const kKeys[] = {
    &ChapterTime,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Stream::CPTimeKeys
// clang-format on
