// Key definitions of tracks, segments, stream references and session-file entries of a project.
#include "dvd/vocabulary/TrackKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace DravelCore::TrackKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Track");
const AVTreeKey active = AVTreeKey::MakeBool("active", false, 0, 0);
const AVTreeKey AudioChannels = AVTreeKey::MakeArray("AudioChannels", 1);
const AVTreeKey decodeType = AVTreeKey::MakeString("decodeType", "NONE", 0, 2);
const AVTreeKey dirty = AVTreeKey::MakeBool("dirty", false, 0, 3);
const AVTreeKey Effect = AVTreeKey::MakeArray("Effect", 4);
const AVTreeKey groupID = AVTreeKey::MakeInt("groupID", 0, 0, 5);
const AVTreeKey isBackgroundTrack = AVTreeKey::MakeBool("isBackgroundTrack", false, 0, 6);
const AVTreeKey lock = AVTreeKey::MakeBool("lock", false, 0, 7);
const AVTreeKey logicalSequence = AVTreeKey::MakeInt("logicalSequence", 0, 0, 8);
const AVTreeKey overview = AVTreeKey::MakeTree("overview", 9);
const AVTreeKey Stream = AVTreeKey::MakeArray("Stream", 10);
const AVTreeKey TextOverlay = AVTreeKey::MakeArray("TextOverlay", 11);
const AVTreeKey trackID = AVTreeKey::MakeInt("trackID", 0, 0, 12);
const AVTreeKey trackName = AVTreeKey::MakeWideString("trackName", u"", 0, 13);
const AVTreeKey trackSize = AVTreeKey::MakeInt64("trackSize", int64_t{0}, 0, 14);
const AVTreeKey trackType = AVTreeKey::MakeString("trackType", "", 0, 15);
const AVTreeKey trackUsesRelativeTiming = AVTreeKey::MakeBool("trackUsesRelativeTiming", false, 0, 16);
const AVTreeKey trackVolume = AVTreeKey::MakeDouble("trackVolume", 0.0, 0, 17);
const AVTreeKey Transition = AVTreeKey::MakeArray("Transition", 18);
const AVTreeKey TXTDT_LU = AVTreeKey::MakeArray("TXTDT_LU", 19);
NameRecord AudioChannelsElement("AudioChannel");
NameRecord EffectElement("effect");
NameRecord StreamElement("strm");
NameRecord TextOverlayElement("text");
NameRecord TransitionElement("trans");
NameRecord TXTDT_LUElement("td");
constinit const AVTreeKey* const kKeys[] = {
    &active, &AudioChannels, &decodeType, &dirty, &Effect, &groupID, &isBackgroundTrack, &lock,
    &logicalSequence, &overview, &Stream, &TextOverlay, &trackID, &trackName, &trackSize, &trackType,
    &trackUsesRelativeTiming, &trackVolume, &Transition, &TXTDT_LU,
};
constinit const ElementRecord kElements[] = {
    {&AudioChannels, &AudioChannelsElement},
    {&Effect, &EffectElement},
    {&Stream, &StreamElement},
    {&TextOverlay, &TextOverlayElement},
    {&Transition, &TransitionElement},
    {&TXTDT_LU, &TXTDT_LUElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::TrackKeys

namespace DravelCore::AudioChannelKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("AudioChannel");
const AVTreeKey TXTDT_LU = AVTreeKey::MakeArray("TXTDT_LU", 0);
NameRecord TXTDT_LUElement("td");
constinit const AVTreeKey* const kKeys[] = {
    &TXTDT_LU,
};
constinit const ElementRecord kElements[] = {
    {&TXTDT_LU, &TXTDT_LUElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::AudioChannelKeys

namespace DravelCore::TrackOverviewKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("TrackOverview");
const AVTreeKey selected = AVTreeKey::MakeBool("selected", false, 0, 0);
constinit const AVTreeKey* const kKeys[] = {
    &selected,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::TrackOverviewKeys

namespace DravelCore::SegmentKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Segment");
const AVTreeKey buttons = AVTreeKey::MakeArray("buttons", 0);
const AVTreeKey dirty = AVTreeKey::MakeBool("dirty", false, 0, 1);
const AVTreeKey dropFrame = AVTreeKey::MakeBool("dropFrame", false, 0, 2);
const AVTreeKey epReference = AVTreeKey::MakeString("epReference", "", 0, 3);
const AVTreeKey esRelativePlayTime = AVTreeKey::MakeDouble("esRelativePlayTime", 0.0, 0, 4);
const AVTreeKey esRelativeStart = AVTreeKey::MakeDouble("esRelativeStart", 0.0, 0, 5);
const AVTreeKey infiniteHint = AVTreeKey::MakeBool("infiniteHint", false, 0, 6);
const AVTreeKey line21_field1 = AVTreeKey::MakeTree("line21_field1", 7);
const AVTreeKey line21_field2 = AVTreeKey::MakeTree("line21_field2", 8);
const AVTreeKey line21_Offset_field1 = AVTreeKey::MakeDouble("line21_Offset_field1", 0.0, 0, 9);
const AVTreeKey line21_Offset_field2 = AVTreeKey::MakeDouble("line21_Offset_field2", 0.0, 0, 10);
const AVTreeKey mediaEndTimeBounds = AVTreeKey::MakeDouble("mediaEndTimeBounds", 0.0, 0, 11);
const AVTreeKey mediaStartTimeBounds = AVTreeKey::MakeDouble("mediaStartTimeBounds", 0.0, 0, 12);
const AVTreeKey overview = AVTreeKey::MakeTree("overview", 13);
const AVTreeKey pgcRelativePlayTime = AVTreeKey::MakeDouble("pgcRelativePlayTime", 0.0, 0, 14);
const AVTreeKey pgcRelativeStartTime = AVTreeKey::MakeDouble("pgcRelativeStartTime", 0.0, 0, 15);
const AVTreeKey sfReference = AVTreeKey::MakeString("sfReference", "", 0, 16);
const AVTreeKey Slide = AVTreeKey::MakeTree("Slide", 17);
const AVTreeKey streamClassType = AVTreeKey::MakeInt("streamClassType", 0, 0, 18);
const AVTreeKey streamDuration = AVTreeKey::MakeDouble("streamDuration", 0.0, 0, 19);
const AVTreeKey streamID = AVTreeKey::MakeInt("streamID", 0, 0, 20);
const AVTreeKey streamName = AVTreeKey::MakeString("streamName", "", 0, 21);
const AVTreeKey streamRef = AVTreeKey::MakeTree("streamRef", 22);
const AVTreeKey tlStreamType = AVTreeKey::MakeInt("tlStreamType", 0, 0, 23);
const AVTreeKey Transition = AVTreeKey::MakeTree("Transition", 24);
NameRecord buttonsElement("btn");
constinit const AVTreeKey* const kKeys[] = {
    &buttons, &dirty, &dropFrame, &epReference, &esRelativePlayTime, &esRelativeStart, &infiniteHint,
    &line21_field1, &line21_field2, &line21_Offset_field1, &line21_Offset_field2, &mediaEndTimeBounds,
    &mediaStartTimeBounds, &overview, &pgcRelativePlayTime, &pgcRelativeStartTime, &sfReference, &Slide,
    &streamClassType, &streamDuration, &streamID, &streamName, &streamRef, &tlStreamType, &Transition,
};
constinit const ElementRecord kElements[] = {
    {&buttons, &buttonsElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::SegmentKeys

namespace DravelCore::SegmentOverviewKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("SegmentOverview");
const AVTreeKey selected = AVTreeKey::MakeBool("selected", false, 0, 0);
constinit const AVTreeKey* const kKeys[] = {
    &selected,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::SegmentOverviewKeys

namespace DravelCore::StreamRefKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("StreamRef");
const AVTreeKey SFRef = AVTreeKey::MakeString("SFRef", "", 0, 0);
const AVTreeKey StreamID = AVTreeKey::MakeInt("StreamID", 0, 0, 1);
constinit const AVTreeKey* const kKeys[] = {
    &SFRef, &StreamID,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::StreamRefKeys

namespace DravelCore::SFKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("SF");
const AVTreeKey menu = AVTreeKey::MakeTree("menu", 0);
const AVTreeKey session = AVTreeKey::MakeTree("session", 1);
const AVTreeKey SFType = AVTreeKey::MakeInt("SFType", 0, 0, 2);
constinit const AVTreeKey* const kKeys[] = {
    &menu, &session, &SFType,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::SFKeys
// clang-format on
