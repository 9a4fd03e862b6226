// Key definitions of the control blocks and play-list entries of a program chain.
#include "dvd/vocabulary/ProgramChainControlKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace DravelCore::SPStreamControlKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("SPStreamControl");
const AVTreeKey AvailabilityFlag = AVTreeKey::MakeBool("AvailabilityFlag", false, 0, 0);
const AVTreeKey DecodingSPStream4To3 = AVTreeKey::MakeInt("DecodingSPStream4To3", 0, 0, 1);
const AVTreeKey DecodingSPStreamLetterbox = AVTreeKey::MakeInt("DecodingSPStreamLetterbox", 0, 0, 2);
const AVTreeKey DecodingSPStreamPanScan = AVTreeKey::MakeInt("DecodingSPStreamPanScan", 0, 0, 3);
const AVTreeKey DecodingSPStreamWide = AVTreeKey::MakeInt("DecodingSPStreamWide", 0, 0, 4);
constinit const AVTreeKey* const kKeys[] = {
    &AvailabilityFlag, &DecodingSPStream4To3, &DecodingSPStreamLetterbox, &DecodingSPStreamPanScan,
    &DecodingSPStreamWide,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::SPStreamControlKeys

namespace DravelCore::AudStreamControlKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("AudStreamControl");
const AVTreeKey AvailabilityFlag = AVTreeKey::MakeBool("AvailabilityFlag", false, 0, 0);
const AVTreeKey DecodingAudioStreamNumber = AVTreeKey::MakeInt("DecodingAudioStreamNumber", 0, 0, 1);
constinit const AVTreeKey* const kKeys[] = {
    &AvailabilityFlag, &DecodingAudioStreamNumber,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::AudStreamControlKeys

namespace DravelCore::NavigationControlKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("NavigationControl");
const AVTreeKey PGPlaybackMode = AVTreeKey::MakeInt("PGPlaybackMode", 0, 0, 0);
const AVTreeKey srpIDReferenceGoUpPGCN = AVTreeKey::MakeString("srpIDReferenceGoUpPGCN", "", 0, 1);
const AVTreeKey srpIDReferenceNextPGCN = AVTreeKey::MakeString("srpIDReferenceNextPGCN", "", 0, 2);
const AVTreeKey srpIDReferencePreviousPGCN = AVTreeKey::MakeString("srpIDReferencePreviousPGCN", "", 0, 3);
const AVTreeKey stillTime = AVTreeKey::MakeInt("stillTime", 0, 0, 4);
constinit const AVTreeKey* const kKeys[] = {
    &PGPlaybackMode, &srpIDReferenceGoUpPGCN, &srpIDReferenceNextPGCN, &srpIDReferencePreviousPGCN,
    &stillTime,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::NavigationControlKeys

namespace DravelCore::ColorPaletteKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("ColorPalette");
const AVTreeKey Cb = AVTreeKey::MakeInt("Cb", 0, 0, 0);
const AVTreeKey Cr = AVTreeKey::MakeInt("Cr", 0, 0, 1);
const AVTreeKey Luminance = AVTreeKey::MakeInt("Luminance", 0, 0, 2);
constinit const AVTreeKey* const kKeys[] = {
    &Cb, &Cr, &Luminance,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::ColorPaletteKeys

namespace DravelCore::GlobalRCOverrideKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("GlobalRCOverride");
const AVTreeKey Angle = AVTreeKey::MakeBool("Angle", false, 0, 0);
const AVTreeKey Audio = AVTreeKey::MakeBool("Audio", false, 0, 1);
const AVTreeKey Chapter = AVTreeKey::MakeBool("Chapter", false, 0, 2);
const AVTreeKey Root = AVTreeKey::MakeBool("Root", false, 0, 3);
const AVTreeKey Subtitle = AVTreeKey::MakeBool("Subtitle", false, 0, 4);
const AVTreeKey Title = AVTreeKey::MakeBool("Title", false, 0, 5);
constinit const AVTreeKey* const kKeys[] = {
    &Angle, &Audio, &Chapter, &Root, &Subtitle, &Title,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::GlobalRCOverrideKeys

namespace DravelCore::PlayListKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("PlayList");
const AVTreeKey bp = AVTreeKey::MakeTree("bp", 0);
const AVTreeKey EPRef = AVTreeKey::MakeString("EPRef", "", 0, 1);
const AVTreeKey PGCRef = AVTreeKey::MakeString("PGCRef", "", 0, 2);
const AVTreeKey SourceEPType = AVTreeKey::MakeInt("SourceEPType", 1, 0, 3);
constinit const AVTreeKey* const kKeys[] = {
    &bp, &EPRef, &PGCRef, &SourceEPType,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::PlayListKeys
// clang-format on
