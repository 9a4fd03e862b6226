// Key definitions of slides, transitions, slideshows and timelines, and the member names of their sets.
#include "dvd/vocabulary/SlideTransitionKeys.h"

#include <iterator>
#include <string>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace DravelCore::SlideKeys {
// Defines the keys of six node types around slides and transitions, one namespace per type, and
// ties each type together in a KeyGroup that points at its name, prototype slot, key table and
// element table. A Slide reaches its settings through SlideSet and a Transition through
// TransitionSet; the element records name the entries of those sets, and the matching settings
// types have groups of their own. The strings at the end are the member names used to look entries
// up in the two sets.
PrototypeSlot kPrototype;
NameRecord kNodeName("Slide");
const AVTreeKey esRelativeStart = AVTreeKey::MakeDouble("esRelativeStart", 0.0, 0, 0);
const AVTreeKey OriginalStream = AVTreeKey::MakeTree("OriginalStream", 1);
const AVTreeKey SlideSet = AVTreeKey::MakeTree("SlideSet", 2);
const AVTreeKey StreamInfo = AVTreeKey::MakeTree("StreamInfo", 3);
const AVTreeKey TranscodedStream = AVTreeKey::MakeTree("TranscodedStream", 4);
NameRecord SlideSetElement("sl");
// Lists the keys in the order of their last arguments: esRelativeStart is 0 and TranscodedStream
// is 4. The order is alphabetical without regard to case, so a new key goes in its alphabetical
// place and the later numbers move up by one, here and in the definitions.
constinit const AVTreeKey* const kKeys[] = {
    &esRelativeStart, &OriginalStream, &SlideSet, &StreamInfo, &TranscodedStream,
};
// Links a container key to the name of its entries. SlideSet is a tree rather than an array, yet
// it has an element name too.
constinit const ElementRecord kElements[] = {
    {&SlideSet, &SlideSetElement},
};
// Holds only addresses, so constinit can guarantee that the group is set before any dynamic
// initialization runs. That guarantee covers the pointers, not the keys they lead to, which are
// not declared constinit.
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::SlideKeys

namespace DravelCore::slKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("sl");
const AVTreeKey bkgColor = AVTreeKey::MakeTree("bkgColor", 0);
// Carries -1.0 where the start keys carry 0.0, so the value stays distinct from a real duration of
// zero.
const AVTreeKey duration = AVTreeKey::MakeDouble("duration", -1.0, 0, 1);
const AVTreeKey includeInfo = AVTreeKey::MakeBool("includeInfo", false, 0, 2);
const AVTreeKey mod_date = AVTreeKey::MakeInt("mod_date", 0, 0, 3);
const AVTreeKey order = AVTreeKey::MakeInt("order", 0, 0, 4);
const AVTreeKey rotation = AVTreeKey::MakeInt("rotation", 0, 0, 5);
// The one flag of this type that carries true; includeInfo carries false.
const AVTreeKey useDfltBkgColor = AVTreeKey::MakeBool("useDfltBkgColor", true, 0, 6);
constinit const AVTreeKey* const kKeys[] = {
    &bkgColor, &duration, &includeInfo, &mod_date, &order, &rotation, &useDfltBkgColor,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::slKeys

namespace DravelCore::TransitionKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Transition");
const AVTreeKey esRelativeStart = AVTreeKey::MakeDouble("esRelativeStart", 0.0, 0, 0);
const AVTreeKey TransitionSet = AVTreeKey::MakeTree("TransitionSet", 1);
const AVTreeKey TransitionStream = AVTreeKey::MakeTree("TransitionStream", 2);
// The same text as tsKeys::kNodeName but a separate record; a rename has to change both.
NameRecord TransitionSetElement("ts");
constinit const AVTreeKey* const kKeys[] = {
    &esRelativeStart, &TransitionSet, &TransitionStream,
};
constinit const ElementRecord kElements[] = {
    {&TransitionSet, &TransitionSetElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::TransitionKeys

namespace DravelCore::tsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("ts");
// Negative like the slide's duration, so it cannot be mistaken for a fade of zero length.
const AVTreeKey fadeDuration = AVTreeKey::MakeDouble("fadeDuration", -1.0, 0, 0);
const AVTreeKey fadeReference = AVTreeKey::MakeString("fadeReference", "", 0, 1);
const AVTreeKey randomFadeRef = AVTreeKey::MakeString("randomFadeRef", "", 0, 2);
constinit const AVTreeKey* const kKeys[] = {
    &fadeDuration, &fadeReference, &randomFadeRef,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::tsKeys

namespace DravelCore::SlideshowKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Slideshow");
const AVTreeKey archiveSlides = AVTreeKey::MakeBool("archiveSlides", false, 0, 0);
const AVTreeKey audioFade = AVTreeKey::MakeBool("audioFade", false, 0, 1);
const AVTreeKey AudioOptions = AVTreeKey::MakeInt("AudioOptions", 0, 0, 2);
const AVTreeKey autoFitSlides = AVTreeKey::MakeBool("autoFitSlides", false, 0, 3);
// Carries true while archiveSlides carries false: the two flags are independent keys and start out
// opposite.
const AVTreeKey canArchiveSlides = AVTreeKey::MakeBool("canArchiveSlides", true, 0, 4);
const AVTreeKey isSlideshow = AVTreeKey::MakeBool("isSlideshow", false, 0, 5);
const AVTreeKey slide = AVTreeKey::MakeTree("slide", 6);
const AVTreeKey thumbnailRef = AVTreeKey::MakeString("thumbnailRef", "", 0, 7);
const AVTreeKey transition = AVTreeKey::MakeTree("transition", 8);
constinit const AVTreeKey* const kKeys[] = {
    &archiveSlides, &audioFade, &AudioOptions, &autoFitSlides, &canArchiveSlides, &isSlideshow, &slide,
    &thumbnailRef, &transition,
};
// No key of this type has named elements, so the element range is a null pair and therefore empty,
// although slide and transition are trees.
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::SlideshowKeys

namespace DravelCore::TimelineKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Timeline");
const AVTreeKey isTimelinePGC = AVTreeKey::MakeBool("isTimelinePGC", false, 0, 0);
const AVTreeKey thumbnailRef = AVTreeKey::MakeString("thumbnailRef", "", 0, 1);
constinit const AVTreeKey* const kKeys[] = {
    &isTimelinePGC, &thumbnailRef,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::TimelineKeys

namespace DravelCore::TransitionSetMembers {
// Unlike the tables above, these are std::string objects without constinit, so a static
// initializer in another source file cannot count on them being built yet.
const std::string kCurrent("current");
const std::string kLast("last");
} // namespace DravelCore::TransitionSetMembers

namespace DravelCore::SlideSetMembers {
const std::string kCurrent("current");
const std::string kLast("last");
} // namespace DravelCore::SlideSetMembers
// clang-format on
