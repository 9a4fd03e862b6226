// Key definitions of the preferences tree: root, encode setup and subtitle import parameters.
#include "dvd/vocabulary/PreferenceKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// Start-up order. Before the first group of the vocabulary, the engine's first units build or
// register statics of later subsystems: the named-colour table, the compositor manager, the
// imager facade and its progress implementation (made on first use or at engine initialisation,
// deleted at unload if present), the device-information editor and default block device, the C
// interface's last-error holder, the global progress status text and the imager's status text
// (built empty at load), the prototype slot of the preferences node type, and the four lists of
// importable file extensions (filled on first use). That prototype slot opens the first group
// below; the other statics belong to their subsystems.

// clang-format off

namespace GrenwickPrefs::GrenwickPrefsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("GrenwickPrefs");
const AVTreeKey AVSetup = AVTreeKey::MakeTree("AVSetup", 0);
const AVTreeKey avSetupInitialized = AVTreeKey::MakeBool("avSetupInitialized", false, 0, 1);
const AVTreeKey EncodeSetup = AVTreeKey::MakeTree("EncodeSetup", 2);
const AVTreeKey keepCachedAudio = AVTreeKey::MakeBool("keepCachedAudio", false, 0, 3);
const AVTreeKey keepCachedVideo = AVTreeKey::MakeBool("keepCachedVideo", false, 0, 4);
const AVTreeKey Proof = AVTreeKey::MakeTree("Proof", 5);
const AVTreeKey recordSpeed = AVTreeKey::MakeInt("recordSpeed", 0, 0, 6);
const AVTreeKey SessionFileDir = AVTreeKey::MakeTree("SessionFileDir", 7);
const AVTreeKey SubtitleImportParameters = AVTreeKey::MakeTree("SubtitleImportParameters", 8);
const AVTreeKey TempPathRef = AVTreeKey::MakeTree("TempPathRef", 9);
const AVTreeKey useGlobalSessionDir = AVTreeKey::MakeBool("useGlobalSessionDir", false, 0, 10);
constinit const AVTreeKey* const kKeys[] = {
    &AVSetup, &avSetupInitialized, &EncodeSetup, &keepCachedAudio, &keepCachedVideo, &Proof, &recordSpeed,
    &SessionFileDir, &SubtitleImportParameters, &TempPathRef, &useGlobalSessionDir,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace GrenwickPrefs::GrenwickPrefsKeys

namespace GrenwickPrefs::EncodeSetupKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("EncodeSetup");
const AVTreeKey audioSetIndex = AVTreeKey::MakeInt("audioSetIndex", 0, 0, 0);
const AVTreeKey AudioSets = AVTreeKey::MakeArray("AudioSets", 1);
const AVTreeKey encodeAudio = AVTreeKey::MakeBool("encodeAudio", true, 0, 2);
const AVTreeKey EncodeFolderPathRef = AVTreeKey::MakeTree("EncodeFolderPathRef", 3);
const AVTreeKey encodeVideo = AVTreeKey::MakeBool("encodeVideo", true, 0, 4);
const AVTreeKey TapeList = AVTreeKey::MakeTree("TapeList", 5);
const AVTreeKey videoSetIndex = AVTreeKey::MakeInt("videoSetIndex", 0, 0, 6);
const AVTreeKey VideoSets = AVTreeKey::MakeArray("VideoSets", 7);
NameRecord AudioSetsElement("AudioSet");
NameRecord VideoSetsElement("VideoSet");
constinit const AVTreeKey* const kKeys[] = {
    &audioSetIndex, &AudioSets, &encodeAudio, &EncodeFolderPathRef, &encodeVideo, &TapeList, &videoSetIndex,
    &VideoSets,
};
constinit const ElementRecord kElements[] = {
    {&AudioSets, &AudioSetsElement},
    {&VideoSets, &VideoSetsElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace GrenwickPrefs::EncodeSetupKeys

namespace SubImportParam::SubImportParamKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("SubImportParam");
const AVTreeKey ColorGroup = AVTreeKey::MakeInt("ColorGroup", 0, 0, 0);
const AVTreeKey Contrast = AVTreeKey::MakeTree("Contrast", 1);
const AVTreeKey SubtitleFont = AVTreeKey::MakeTree("SubtitleFont", 2);
const AVTreeKey SubtitleRect = AVTreeKey::MakeTree("SubtitleRect", 3);
const AVTreeKey TextAlignment = AVTreeKey::MakeInt("TextAlignment", 0, 0, 4);
constinit const AVTreeKey* const kKeys[] = {
    &ColorGroup, &Contrast, &SubtitleFont, &SubtitleRect, &TextAlignment,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace SubImportParam::SubImportParamKeys

namespace SubImportParam::ContrastKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Contrast");
const AVTreeKey TextBody = AVTreeKey::MakeInt("TextBody", 0, 0, 0);
const AVTreeKey TextOutline = AVTreeKey::MakeInt("TextOutline", 0, 0, 1);
constinit const AVTreeKey* const kKeys[] = {
    &TextBody, &TextOutline,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace SubImportParam::ContrastKeys
// clang-format on
