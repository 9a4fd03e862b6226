// Key definitions of slides, transitions, slideshows and timelines, and the member names of their sets.
#pragma once

#include <string>

#include "dvd/vocabulary/KeyGroup.h"

// "Slide": the still picture a segment carries (DravelCore::SlideEditorBase).
namespace DravelCore::SlideKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey esRelativeStart;
extern const AVTreeKey OriginalStream;
extern const AVTreeKey SlideSet;
extern const AVTreeKey StreamInfo;
extern const AVTreeKey TranscodedStream;
extern NameRecord SlideSetElement; // "sl"
extern const KeyGroup kGroup;
} // namespace DravelCore::SlideKeys

// "sl": the settings of one slide (DravelCore::slEditorBase).
namespace DravelCore::slKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey bkgColor;
extern const AVTreeKey duration;
extern const AVTreeKey includeInfo;
extern const AVTreeKey mod_date;
extern const AVTreeKey order;
extern const AVTreeKey rotation;
extern const AVTreeKey useDfltBkgColor;
extern const KeyGroup kGroup;
} // namespace DravelCore::slKeys

// "Transition": the transition a segment carries (DravelCore::TransitionEditorBase).
namespace DravelCore::TransitionKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey esRelativeStart;
extern const AVTreeKey TransitionSet;
extern const AVTreeKey TransitionStream;
extern NameRecord TransitionSetElement; // "ts"
extern const KeyGroup kGroup;
} // namespace DravelCore::TransitionKeys

// "ts": the settings of one transition (DravelCore::tsEditorBase).
namespace DravelCore::tsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey fadeDuration;
extern const AVTreeKey fadeReference;
extern const AVTreeKey randomFadeRef;
extern const KeyGroup kGroup;
} // namespace DravelCore::tsKeys

// "Slideshow": the slideshow settings of a program chain (DravelCore::SlideshowEditorBase).
namespace DravelCore::SlideshowKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey archiveSlides;
extern const AVTreeKey audioFade;
extern const AVTreeKey AudioOptions;
extern const AVTreeKey autoFitSlides;
extern const AVTreeKey canArchiveSlides;
extern const AVTreeKey isSlideshow;
extern const AVTreeKey slide;
extern const AVTreeKey thumbnailRef;
extern const AVTreeKey transition;
extern const KeyGroup kGroup;
} // namespace DravelCore::SlideshowKeys

// "Timeline": the timeline settings of a program chain (DravelCore::TimelineEditorBase).
namespace DravelCore::TimelineKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey isTimelinePGC;
extern const AVTreeKey thumbnailRef;
extern const KeyGroup kGroup;
} // namespace DravelCore::TimelineKeys

// The members of a "TransitionSet" that the transition editor reads: the current and the last
// transition settings ("current", "last").
namespace DravelCore::TransitionSetMembers {
extern const std::string kCurrent;
extern const std::string kLast;
} // namespace DravelCore::TransitionSetMembers

// The members of a "SlideSet" that the slide editor reads: the current and the last slide
// settings ("current", "last"). The same texts as the transition editor's, held separately.
namespace DravelCore::SlideSetMembers {
extern const std::string kCurrent;
extern const std::string kLast;
} // namespace DravelCore::SlideSetMembers
