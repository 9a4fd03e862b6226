// Key definitions of the control blocks and play-list entries of a program chain.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "SPStreamControl": one subpicture stream of a program chain (DravelCore::SPStreamControlEditorBase).
namespace DravelCore::SPStreamControlKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey AvailabilityFlag;
extern const AVTreeKey DecodingSPStream4To3;
extern const AVTreeKey DecodingSPStreamLetterbox;
extern const AVTreeKey DecodingSPStreamPanScan;
extern const AVTreeKey DecodingSPStreamWide;
extern const KeyGroup kGroup;
} // namespace DravelCore::SPStreamControlKeys

// "AudStreamControl": one audio stream of a program chain (DravelCore::AudStreamControlEditorBase).
namespace DravelCore::AudStreamControlKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey AvailabilityFlag;
extern const AVTreeKey DecodingAudioStreamNumber;
extern const KeyGroup kGroup;
} // namespace DravelCore::AudStreamControlKeys

// "NavigationControl": a program chain's navigation links (DravelCore::NavigationControlEditorBase).
namespace DravelCore::NavigationControlKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey PGPlaybackMode;
extern const AVTreeKey srpIDReferenceGoUpPGCN;
extern const AVTreeKey srpIDReferenceNextPGCN;
extern const AVTreeKey srpIDReferencePreviousPGCN;
extern const AVTreeKey stillTime;
extern const KeyGroup kGroup;
} // namespace DravelCore::NavigationControlKeys

// "ColorPalette": one colour of a program chain's subpicture palette (DravelCore::ColorPaletteEditorBase).
namespace DravelCore::ColorPaletteKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Cb;
extern const AVTreeKey Cr;
extern const AVTreeKey Luminance;
extern const KeyGroup kGroup;
} // namespace DravelCore::ColorPaletteKeys

// "GlobalRCOverride": the remote-control keys a program chain overrides
// (DravelCore::GlobalRCOverrideEditorBase).
namespace DravelCore::GlobalRCOverrideKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Angle;
extern const AVTreeKey Audio;
extern const AVTreeKey Chapter;
extern const AVTreeKey Root;
extern const AVTreeKey Subtitle;
extern const AVTreeKey Title;
extern const KeyGroup kGroup;
} // namespace DravelCore::GlobalRCOverrideKeys

// "PlayList": one entry of a program chain's play list (no schema class).
namespace DravelCore::PlayListKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey bp;
extern const AVTreeKey EPRef;
extern const AVTreeKey PGCRef;
extern const AVTreeKey SourceEPType;
extern const KeyGroup kGroup;
} // namespace DravelCore::PlayListKeys
