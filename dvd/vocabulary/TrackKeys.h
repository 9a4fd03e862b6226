// Key definitions of tracks, segments, stream references and session-file entries of a project.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "Track": a track of a program chain (DravelCore::TrackEditorBase).
namespace DravelCore::TrackKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey active;
extern const AVTreeKey AudioChannels;
extern const AVTreeKey decodeType;
extern const AVTreeKey dirty;
extern const AVTreeKey Effect;
extern const AVTreeKey groupID;
extern const AVTreeKey isBackgroundTrack;
extern const AVTreeKey lock;
extern const AVTreeKey logicalSequence;
extern const AVTreeKey overview;
extern const AVTreeKey Stream;
extern const AVTreeKey TextOverlay;
extern const AVTreeKey trackID;
extern const AVTreeKey trackName;
extern const AVTreeKey trackSize;
extern const AVTreeKey trackType;
extern const AVTreeKey trackUsesRelativeTiming;
extern const AVTreeKey trackVolume;
extern const AVTreeKey Transition;
extern const AVTreeKey TXTDT_LU;
extern NameRecord AudioChannelsElement; // "AudioChannel"
extern NameRecord EffectElement;        // "effect"
extern NameRecord StreamElement;        // "strm"
extern NameRecord TextOverlayElement;   // "text"
extern NameRecord TransitionElement;    // "trans"
extern NameRecord TXTDT_LUElement;      // "td"
extern const KeyGroup kGroup;

// The texts "decodeType" stores and their codes.
// clang-format off
inline constexpr EnumText kDecodeTypeTexts[] = {
    {"PANSCAN", 0},
    {"WIDE", 1},
    {"LETTERBOX", 2},
    {"NONE", 3},
};
// clang-format on
// The texts "trackType" stores and their codes.
// clang-format off
inline constexpr EnumText kTrackTypeTexts[] = {
    {"NONE", 0},
    {"VIDEO", 1},
    {"AUDIO", 2},
    {"SUBPICTURE", 3},
    {"HILITE", 4},
    {"BITRATE", 5},
    {"TIMELINEVIDEO", 6},
    {"TIMELINEAUDIO", 7},
};
// clang-format on
} // namespace DravelCore::TrackKeys

// "AudioChannel": an audio channel of a track (DravelCore::AudioChannelEditorBase).
namespace DravelCore::AudioChannelKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey TXTDT_LU;
extern NameRecord TXTDT_LUElement; // "td"
extern const KeyGroup kGroup;
} // namespace DravelCore::AudioChannelKeys

// "TrackOverview": a track's editing state (DravelCore::TrackOverviewEditorBase).
namespace DravelCore::TrackOverviewKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey selected;
extern const KeyGroup kGroup;
} // namespace DravelCore::TrackOverviewKeys

// "Segment": a stretch of a stream placed on a track (DravelCore::SegmentEditorBase).
namespace DravelCore::SegmentKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey buttons;
extern const AVTreeKey dirty;
extern const AVTreeKey dropFrame;
extern const AVTreeKey epReference;
extern const AVTreeKey esRelativePlayTime;
extern const AVTreeKey esRelativeStart;
extern const AVTreeKey infiniteHint;
extern const AVTreeKey line21_field1;
extern const AVTreeKey line21_field2;
extern const AVTreeKey line21_Offset_field1;
extern const AVTreeKey line21_Offset_field2;
extern const AVTreeKey mediaEndTimeBounds;
extern const AVTreeKey mediaStartTimeBounds;
extern const AVTreeKey overview;
extern const AVTreeKey pgcRelativePlayTime;
extern const AVTreeKey pgcRelativeStartTime;
extern const AVTreeKey sfReference;
extern const AVTreeKey Slide;
extern const AVTreeKey streamClassType;
extern const AVTreeKey streamDuration;
extern const AVTreeKey streamID;
extern const AVTreeKey streamName;
extern const AVTreeKey streamRef;
extern const AVTreeKey tlStreamType;
extern const AVTreeKey Transition;
extern NameRecord buttonsElement; // "btn"
extern const KeyGroup kGroup;
} // namespace DravelCore::SegmentKeys

// "SegmentOverview": a segment's editing state (DravelCore::SegmentOverviewEditorBase).
namespace DravelCore::SegmentOverviewKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey selected;
extern const KeyGroup kGroup;
} // namespace DravelCore::SegmentOverviewKeys

// "StreamRef": a reference to a stream of a session file (DravelCore::StreamRefEditorBase).
namespace DravelCore::StreamRefKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey SFRef;
extern const AVTreeKey StreamID;
extern const KeyGroup kGroup;
} // namespace DravelCore::StreamRefKeys

// "SF": a session file of the project (DravelCore::SFEditorBase).
namespace DravelCore::SFKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey menu;
extern const AVTreeKey session;
extern const AVTreeKey SFType;
extern const KeyGroup kGroup;
} // namespace DravelCore::SFKeys
