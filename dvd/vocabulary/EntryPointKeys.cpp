// Key definitions of entry points, remote commands, part-of-title text data and the asset palette.
#include "dvd/vocabulary/EntryPointKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace DravelCore::EntryPointKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("EntryPoint");
const AVTreeKey accessRestrictionFlag = AVTreeKey::MakeBool("accessRestrictionFlag", false, 0, 0);
const AVTreeKey bPointType = AVTreeKey::MakeString("bPointType", "", 0, 1);
const AVTreeKey CellCommand = AVTreeKey::MakeArray("CellCommand", 2);
const AVTreeKey isPTT = AVTreeKey::MakeBool("isPTT", false, 0, 3);
const AVTreeKey isValidBP = AVTreeKey::MakeBool("isValidBP", true, 0, 4);
const AVTreeKey pgcRelativeTime = AVTreeKey::MakeDouble("pgcRelativeTime", 0.0, 0, 5);
const AVTreeKey RemoteCommand = AVTreeKey::MakeTree("RemoteCommand", 6);
const AVTreeKey seamlessFlag = AVTreeKey::MakeBool("seamlessFlag", false, 0, 7);
const AVTreeKey selected = AVTreeKey::MakeBool("selected", false, 0, 8);
const AVTreeKey stillTime = AVTreeKey::MakeInt("stillTime", 0, 0, 9);
const AVTreeKey TXTDT_LU = AVTreeKey::MakeArray("TXTDT_LU", 10);
const AVTreeKey TXTDT_PTT = AVTreeKey::MakeTree("TXTDT_PTT", 11);
const AVTreeKey userName = AVTreeKey::MakeWideString("userName", u"", 0, 12);
const AVTreeKey userSeamlessFlag = AVTreeKey::MakeBool("userSeamlessFlag", false, 0, 13);
const AVTreeKey VOBUStill = AVTreeKey::MakeBool("VOBUStill", false, 0, 14);
NameRecord CellCommandElement("cmd");
NameRecord TXTDT_LUElement("td");
constinit const AVTreeKey* const kKeys[] = {
    &accessRestrictionFlag, &bPointType, &CellCommand, &isPTT, &isValidBP, &pgcRelativeTime, &RemoteCommand,
    &seamlessFlag, &selected, &stillTime, &TXTDT_LU, &TXTDT_PTT, &userName, &userSeamlessFlag, &VOBUStill,
};
constinit const ElementRecord kElements[] = {
    {&CellCommand, &CellCommandElement},
    {&TXTDT_LU, &TXTDT_LUElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::EntryPointKeys

namespace DravelCore::RemoteCommandKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("RemoteCommand");
const AVTreeKey AngleCommand = AVTreeKey::MakeArray("AngleCommand", 0);
const AVTreeKey AudioCommand = AVTreeKey::MakeArray("AudioCommand", 1);
const AVTreeKey ChapterCommand = AVTreeKey::MakeArray("ChapterCommand", 2);
const AVTreeKey RootCommand = AVTreeKey::MakeArray("RootCommand", 3);
const AVTreeKey SubtitleCommand = AVTreeKey::MakeArray("SubtitleCommand", 4);
const AVTreeKey TitleCommand = AVTreeKey::MakeArray("TitleCommand", 5);
NameRecord AngleCommandElement("cmd");
NameRecord AudioCommandElement("cmd");
NameRecord ChapterCommandElement("cmd");
NameRecord RootCommandElement("cmd");
NameRecord SubtitleCommandElement("cmd");
NameRecord TitleCommandElement("cmd");
constinit const AVTreeKey* const kKeys[] = {
    &AngleCommand, &AudioCommand, &ChapterCommand, &RootCommand, &SubtitleCommand, &TitleCommand,
};
constinit const ElementRecord kElements[] = {
    {&AngleCommand, &AngleCommandElement},
    {&AudioCommand, &AudioCommandElement},
    {&ChapterCommand, &ChapterCommandElement},
    {&RootCommand, &RootCommandElement},
    {&SubtitleCommand, &SubtitleCommandElement},
    {&TitleCommand, &TitleCommandElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::RemoteCommandKeys

namespace DravelCore::TXTDT_PTTKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("TXTDT_PTT");
const AVTreeKey TXTDT_LU = AVTreeKey::MakeArray("TXTDT_LU", 0);
NameRecord TXTDT_LUElement("td");
constinit const AVTreeKey* const kKeys[] = {
    &TXTDT_LU,
};
constinit const ElementRecord kElements[] = {
    {&TXTDT_LU, &TXTDT_LUElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::TXTDT_PTTKeys

namespace DravelCore::PaletteKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Palette");
const AVTreeKey PaletteEntry = AVTreeKey::MakeTree("PaletteEntry", 0);
const AVTreeKey SortAscending = AVTreeKey::MakeBool("SortAscending", true, 0, 1);
const AVTreeKey SortBy = AVTreeKey::MakeInt("SortBy", 0, 0, 2);
constinit const AVTreeKey* const kKeys[] = {
    &PaletteEntry, &SortAscending, &SortBy,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::PaletteKeys

namespace DravelCore::PaletteEntryKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("PaletteEntry");
const AVTreeKey Entries = AVTreeKey::MakeArray("Entries", 0);
const AVTreeKey IsExpanded = AVTreeKey::MakeBool("IsExpanded", true, 0, 1);
const AVTreeKey IsGroup = AVTreeKey::MakeBool("IsGroup", true, 0, 2);
const AVTreeKey IsSelected = AVTreeKey::MakeBool("IsSelected", false, 0, 3);
const AVTreeKey Ref = AVTreeKey::MakeString("Ref", "", 0, 4);
const AVTreeKey StreamID = AVTreeKey::MakeInt("StreamID", 0, 0, 5);
NameRecord EntriesElement("Entry");
constinit const AVTreeKey* const kKeys[] = {
    &Entries, &IsExpanded, &IsGroup, &IsSelected, &Ref, &StreamID,
};
constinit const ElementRecord kElements[] = {
    {&Entries, &EntriesElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::PaletteEntryKeys
// clang-format on
