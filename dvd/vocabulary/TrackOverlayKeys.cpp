// Key definitions of the timed overlays of a track: transitions, text overlays and effects.
#include "dvd/vocabulary/TrackOverlayKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace DravelCore::TLTransitionKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("TLTransition");
const AVTreeKey fadeReference = AVTreeKey::MakeString("fadeReference", "", 0, 0);
const AVTreeKey pgcRelativeDuration = AVTreeKey::MakeDouble("pgcRelativeDuration", 0.0, 0, 1);
const AVTreeKey pgcRelativeStartTime = AVTreeKey::MakeDouble("pgcRelativeStartTime", 0.0, 0, 2);
const AVTreeKey randomFadeRef = AVTreeKey::MakeString("randomFadeRef", "", 0, 3);
const AVTreeKey TLTransitionStream = AVTreeKey::MakeTree("TLTransitionStream", 4);
const AVTreeKey transitionDuration = AVTreeKey::MakeDouble("transitionDuration", -1.0, 0, 5);
const AVTreeKey transitionSource = AVTreeKey::MakeInt("transitionSource", 0, 0, 6);
constinit const AVTreeKey* const kKeys[] = {
    &fadeReference, &pgcRelativeDuration, &pgcRelativeStartTime, &randomFadeRef, &TLTransitionStream,
    &transitionDuration, &transitionSource,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::TLTransitionKeys

namespace DravelCore::TLFontKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("TLFont");
const AVTreeKey fadeDuration = AVTreeKey::MakeDouble("fadeDuration", -1.0, 0, 0);
const AVTreeKey fadeReference = AVTreeKey::MakeString("fadeReference", "", 0, 1);
const AVTreeKey FontInfo = AVTreeKey::MakeTree("FontInfo", 2);
const AVTreeKey pgcRelativeDuration = AVTreeKey::MakeDouble("pgcRelativeDuration", 0.0, 0, 3);
const AVTreeKey pgcRelativeStartTime = AVTreeKey::MakeDouble("pgcRelativeStartTime", 0.0, 0, 4);
const AVTreeKey randomFadeRef = AVTreeKey::MakeString("randomFadeRef", "", 0, 5);
constinit const AVTreeKey* const kKeys[] = {
    &fadeDuration, &fadeReference, &FontInfo, &pgcRelativeDuration, &pgcRelativeStartTime, &randomFadeRef,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::TLFontKeys

namespace DravelCore::FontInfoKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("FontInfo");
const AVTreeKey font = AVTreeKey::MakeTree("font", 0);
const AVTreeKey FontRect = AVTreeKey::MakeTree("FontRect", 1);
const AVTreeKey FontScale = AVTreeKey::MakeTree("FontScale", 2);
const AVTreeKey Language = AVTreeKey::MakeInt("Language", 0, 0, 3);
const AVTreeKey shadow = AVTreeKey::MakeTree("shadow", 4);
const AVTreeKey Text = AVTreeKey::MakeWideString("Text", u"", 0, 5);
const AVTreeKey TextAlignment = AVTreeKey::MakeInt("TextAlignment", 1, 0, 6);
constinit const AVTreeKey* const kKeys[] = {
    &font, &FontRect, &FontScale, &Language, &shadow, &Text, &TextAlignment,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::FontInfoKeys

namespace DravelCore::FontRectKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("FontRect");
const AVTreeKey Bottom = AVTreeKey::MakeInt("Bottom", 0, 0, 0);
const AVTreeKey Left = AVTreeKey::MakeInt("Left", 0, 0, 1);
const AVTreeKey Right = AVTreeKey::MakeInt("Right", 0, 0, 2);
const AVTreeKey Top = AVTreeKey::MakeInt("Top", 0, 0, 3);
constinit const AVTreeKey* const kKeys[] = {
    &Bottom, &Left, &Right, &Top,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::FontRectKeys

namespace DravelCore::FontScaleKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("FontScale");
const AVTreeKey X = AVTreeKey::MakeDouble("X", 0.0, 0, 0);
const AVTreeKey Y = AVTreeKey::MakeDouble("Y", 0.0, 0, 1);
constinit const AVTreeKey* const kKeys[] = {
    &X, &Y,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::FontScaleKeys

namespace DravelCore::TLEffectKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("TLEffect");
const AVTreeKey EffectStream = AVTreeKey::MakeTree("EffectStream", 0);
const AVTreeKey fadeDuration = AVTreeKey::MakeDouble("fadeDuration", -1.0, 0, 1);
const AVTreeKey fXReference = AVTreeKey::MakeString("fXReference", "", 0, 2);
const AVTreeKey pgcRelativeDuration = AVTreeKey::MakeDouble("pgcRelativeDuration", 0.0, 0, 3);
const AVTreeKey pgcRelativeStartTime = AVTreeKey::MakeDouble("pgcRelativeStartTime", 0.0, 0, 4);
const AVTreeKey randomFXRef = AVTreeKey::MakeString("randomFXRef", "", 0, 5);
constinit const AVTreeKey* const kKeys[] = {
    &EffectStream, &fadeDuration, &fXReference, &pgcRelativeDuration, &pgcRelativeStartTime, &randomFXRef,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::TLEffectKeys

// clang-format on
