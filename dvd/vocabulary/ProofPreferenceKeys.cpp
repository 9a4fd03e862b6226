// Key definitions of the proof (preview playback) preferences and their window positions.
#include "dvd/vocabulary/ProofPreferenceKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace GrenwickPrefs::ProofPrefsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("ProofPrefs");
const AVTreeKey Aspect = AVTreeKey::MakeInt("Aspect", 1, 0, 0);
const AVTreeKey AudioLangFollowMenu = AVTreeKey::MakeBool("AudioLangFollowMenu", true, 0, 1);
const AVTreeKey AudioLanguage = AVTreeKey::MakeInt("AudioLanguage", 29, 0, 2);
const AVTreeKey AudioMixMode = AVTreeKey::MakeInt("AudioMixMode", 8, 0, 3);
const AVTreeKey CaptionsWinPos = AVTreeKey::MakeTree("CaptionsWinPos", 4);
const AVTreeKey Country = AVTreeKey::MakeInt("Country", 18, 0, 5);
const AVTreeKey DecoderType = AVTreeKey::MakeInt("DecoderType", 1, 0, 6);
const AVTreeKey Language = AVTreeKey::MakeInt("Language", 29, 0, 7);
const AVTreeKey LFE = AVTreeKey::MakeBool("LFE", true, 0, 8);
const AVTreeKey NumericWinPos = AVTreeKey::MakeTree("NumericWinPos", 9);
const AVTreeKey ParamsWinPos = AVTreeKey::MakeTree("ParamsWinPos", 10);
const AVTreeKey ParentalLevel = AVTreeKey::MakeInt("ParentalLevel", 1, 0, 11);
const AVTreeKey RealTimeMux = AVTreeKey::MakeBool("RealTimeMux", true, 0, 12);
const AVTreeKey Region = AVTreeKey::MakeInt("Region", 1, 0, 13);
const AVTreeKey RemoteWinPos = AVTreeKey::MakeTree("RemoteWinPos", 14);
const AVTreeKey SubLangFollowMenu = AVTreeKey::MakeBool("SubLangFollowMenu", true, 0, 15);
const AVTreeKey SubpictureLanguage = AVTreeKey::MakeInt("SubpictureLanguage", 29, 0, 16);
const AVTreeKey Subtitles = AVTreeKey::MakeBool("Subtitles", false, 0, 17);
const AVTreeKey SyncToEncoder = AVTreeKey::MakeBool("SyncToEncoder", true, 0, 18);
const AVTreeKey Version = AVTreeKey::MakeInt("Version", 0, 0, 19);
const AVTreeKey VideoWinPos = AVTreeKey::MakeTree("VideoWinPos", 20);
constinit const AVTreeKey* const kKeys[] = {
    &Aspect, &AudioLangFollowMenu, &AudioLanguage, &AudioMixMode, &CaptionsWinPos, &Country, &DecoderType,
    &Language, &LFE, &NumericWinPos, &ParamsWinPos, &ParentalLevel, &RealTimeMux, &Region, &RemoteWinPos,
    &SubLangFollowMenu, &SubpictureLanguage, &Subtitles, &SyncToEncoder, &Version, &VideoWinPos,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace GrenwickPrefs::ProofPrefsKeys

namespace GrenwickPrefs::WinPosKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("WinPos");
const AVTreeKey Bottom = AVTreeKey::MakeInt("Bottom", 0, 0, 0);
const AVTreeKey Left = AVTreeKey::MakeInt("Left", 0, 0, 1);
const AVTreeKey Open = AVTreeKey::MakeBool("Open", true, 0, 2);
const AVTreeKey Right = AVTreeKey::MakeInt("Right", 0, 0, 3);
const AVTreeKey Top = AVTreeKey::MakeInt("Top", 0, 0, 4);
constinit const AVTreeKey* const kKeys[] = {
    &Bottom, &Left, &Open, &Right, &Top,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace GrenwickPrefs::WinPosKeys

// clang-format on
