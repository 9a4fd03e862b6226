// Key definitions of the proof (preview playback) preferences and their window positions.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "ProofPrefs": the "Proof" child of the preferences root (no schema class).
namespace GrenwickPrefs::ProofPrefsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Aspect;
extern const AVTreeKey AudioLangFollowMenu;
extern const AVTreeKey AudioLanguage;
extern const AVTreeKey AudioMixMode;
extern const AVTreeKey CaptionsWinPos;
extern const AVTreeKey Country;
extern const AVTreeKey DecoderType;
extern const AVTreeKey Language;
extern const AVTreeKey LFE;
extern const AVTreeKey NumericWinPos;
extern const AVTreeKey ParamsWinPos;
extern const AVTreeKey ParentalLevel;
extern const AVTreeKey RealTimeMux;
extern const AVTreeKey Region;
extern const AVTreeKey RemoteWinPos;
extern const AVTreeKey SubLangFollowMenu;
extern const AVTreeKey SubpictureLanguage;
extern const AVTreeKey Subtitles;
extern const AVTreeKey SyncToEncoder;
extern const AVTreeKey Version;
extern const AVTreeKey VideoWinPos;
extern const KeyGroup kGroup;
} // namespace GrenwickPrefs::ProofPrefsKeys

// "WinPos": a preview window's rectangle in screen pixels and whether it is shown (no schema class).
namespace GrenwickPrefs::WinPosKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Bottom;
extern const AVTreeKey Left;
extern const AVTreeKey Open;
extern const AVTreeKey Right;
extern const AVTreeKey Top;
extern const KeyGroup kGroup;
} // namespace GrenwickPrefs::WinPosKeys
