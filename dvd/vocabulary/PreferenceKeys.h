// Key definitions of the preferences tree: root, encode setup and subtitle import parameters.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "GrenwickPrefs": the root of the preferences tree (GrenwickPrefs::GrenwickPrefsEditorBase).
namespace GrenwickPrefs::GrenwickPrefsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey AVSetup;
extern const AVTreeKey avSetupInitialized;
extern const AVTreeKey EncodeSetup;
extern const AVTreeKey keepCachedAudio;
extern const AVTreeKey keepCachedVideo;
extern const AVTreeKey Proof;
extern const AVTreeKey recordSpeed;
extern const AVTreeKey SessionFileDir;
extern const AVTreeKey SubtitleImportParameters;
extern const AVTreeKey TempPathRef;
extern const AVTreeKey useGlobalSessionDir;
extern const KeyGroup kGroup;
} // namespace GrenwickPrefs::GrenwickPrefsKeys

// "EncodeSetup": the encoding setup below the preferences root.
namespace GrenwickPrefs::EncodeSetupKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey audioSetIndex;
extern const AVTreeKey AudioSets;
extern const AVTreeKey encodeAudio;
extern const AVTreeKey EncodeFolderPathRef;
extern const AVTreeKey encodeVideo;
extern const AVTreeKey TapeList;
extern const AVTreeKey videoSetIndex;
extern const AVTreeKey VideoSets;
extern NameRecord AudioSetsElement; // "AudioSet"
extern NameRecord VideoSetsElement; // "VideoSet"
extern const KeyGroup kGroup;
} // namespace GrenwickPrefs::EncodeSetupKeys

// "SubImportParam": the subtitle import parameters (SubImportParam::SubImportParamEditorBase).
namespace SubImportParam::SubImportParamKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey ColorGroup;
extern const AVTreeKey Contrast;
extern const AVTreeKey SubtitleFont;
extern const AVTreeKey SubtitleRect;
extern const AVTreeKey TextAlignment;
extern const KeyGroup kGroup;
} // namespace SubImportParam::SubImportParamKeys

// "Contrast": the contrast of imported subtitle text.
namespace SubImportParam::ContrastKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey TextBody;
extern const AVTreeKey TextOutline;
extern const KeyGroup kGroup;
} // namespace SubImportParam::ContrastKeys
