// Key definitions of the timed overlays of a track: transitions, text overlays and effects.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "TLTransition": a transition on a track (no schema class).
namespace DravelCore::TLTransitionKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey fadeReference;
extern const AVTreeKey pgcRelativeDuration;
extern const AVTreeKey pgcRelativeStartTime;
extern const AVTreeKey randomFadeRef;
extern const AVTreeKey TLTransitionStream;
extern const AVTreeKey transitionDuration;
extern const AVTreeKey transitionSource;
extern const KeyGroup kGroup;
} // namespace DravelCore::TLTransitionKeys

// "TLFont": a text overlay on a track (no schema class).
namespace DravelCore::TLFontKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey fadeDuration;
extern const AVTreeKey fadeReference;
extern const AVTreeKey FontInfo;
extern const AVTreeKey pgcRelativeDuration;
extern const AVTreeKey pgcRelativeStartTime;
extern const AVTreeKey randomFadeRef;
extern const KeyGroup kGroup;
} // namespace DravelCore::TLFontKeys

// "FontInfo": the text and look of a text overlay (no schema class).
namespace DravelCore::FontInfoKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey font;
extern const AVTreeKey FontRect;
extern const AVTreeKey FontScale;
extern const AVTreeKey Language;
extern const AVTreeKey shadow;
extern const AVTreeKey Text;
extern const AVTreeKey TextAlignment;
extern const KeyGroup kGroup;
} // namespace DravelCore::FontInfoKeys

// "FontRect": the rectangle of a text overlay (no schema class).
namespace DravelCore::FontRectKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Bottom;
extern const AVTreeKey Left;
extern const AVTreeKey Right;
extern const AVTreeKey Top;
extern const KeyGroup kGroup;
} // namespace DravelCore::FontRectKeys

// "FontScale": the scale of a text overlay (no schema class).
namespace DravelCore::FontScaleKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey X;
extern const AVTreeKey Y;
extern const KeyGroup kGroup;
} // namespace DravelCore::FontScaleKeys

// "TLEffect": an effect on a track (no schema class).
namespace DravelCore::TLEffectKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey EffectStream;
extern const AVTreeKey fadeDuration;
extern const AVTreeKey fXReference;
extern const AVTreeKey pgcRelativeDuration;
extern const AVTreeKey pgcRelativeStartTime;
extern const AVTreeKey randomFXRef;
extern const KeyGroup kGroup;
} // namespace DravelCore::TLEffectKeys
