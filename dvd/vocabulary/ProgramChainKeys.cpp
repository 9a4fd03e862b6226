// Key definitions of program chains, their overview, navigation commands and command components.
#include "dvd/vocabulary/ProgramChainKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace DravelCore::PGCKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("PGC");
const AVTreeKey domain = AVTreeKey::MakeString("domain", "", 0, 0);
const AVTreeKey eDVDTimeMarker = AVTreeKey::MakeArray("eDVDTimeMarker", 1);
const AVTreeKey entryPoint = AVTreeKey::MakeArray("entryPoint", 2);
const AVTreeKey entryType = AVTreeKey::MakeBool("entryType", false, 0, 3);
const AVTreeKey epTimeFromStream = AVTreeKey::MakeBool("epTimeFromStream", false, 0, 4);
const AVTreeKey GlobalRCOverride = AVTreeKey::MakeTree("GlobalRCOverride", 5);
const AVTreeKey isDummyMovie = AVTreeKey::MakeBool("isDummyMovie", false, 0, 6);
const AVTreeKey NextCommand = AVTreeKey::MakeArray("NextCommand", 7);
const AVTreeKey overview = AVTreeKey::MakeTree("overview", 8);
const AVTreeKey parentalGroupIDReference = AVTreeKey::MakeString("parentalGroupIDReference", "", 0, 9);
const AVTreeKey PGC_AST_CTLT = AVTreeKey::MakeArray("PGC_AST_CTLT", 10);
const AVTreeKey PGC_NV_CTL = AVTreeKey::MakeTree("PGC_NV_CTL", 11);
const AVTreeKey PGC_PLT = AVTreeKey::MakeArray("PGC_PLT", 12);
const AVTreeKey PGC_SPST_CTLT = AVTreeKey::MakeArray("PGC_SPST_CTLT", 13);
const AVTreeKey PlayList = AVTreeKey::MakeArray("PlayList", 14);
const AVTreeKey PostCommand = AVTreeKey::MakeArray("PostCommand", 15);
const AVTreeKey PreCommand = AVTreeKey::MakeArray("PreCommand", 16);
const AVTreeKey PreviousCommand = AVTreeKey::MakeArray("PreviousCommand", 17);
const AVTreeKey PTL_ID_FLD = AVTreeKey::MakeInt("PTL_ID_FLD", 0, 0, 18);
const AVTreeKey RemoteCommand = AVTreeKey::MakeTree("RemoteCommand", 19);
const AVTreeKey slideshow = AVTreeKey::MakeTree("slideshow", 20);
const AVTreeKey srpIDReference = AVTreeKey::MakeString("srpIDReference", "", 0, 21);
const AVTreeKey timeInterval = AVTreeKey::MakeInt("timeInterval", 0, 0, 22);
const AVTreeKey timeline = AVTreeKey::MakeTree("timeline", 23);
const AVTreeKey TitleOrderingNumber = AVTreeKey::MakeInt("TitleOrderingNumber", -1, 0, 24);
const AVTreeKey track = AVTreeKey::MakeArray("track", 25);
const AVTreeKey ttIDReference = AVTreeKey::MakeString("ttIDReference", "", 0, 26);
const AVTreeKey UOP = AVTreeKey::MakeBoolArray("UOP", false, 0, 27);
const AVTreeKey UseGlobalPalette = AVTreeKey::MakeBool("UseGlobalPalette", true, 0, 28);
const AVTreeKey userPlayTime = AVTreeKey::MakeDouble("userPlayTime", 0.0, 0, 29);
const AVTreeKey validtrkcount = AVTreeKey::MakeBool("validtrkcount", false, 0, 30);
const AVTreeKey vtsIDReference = AVTreeKey::MakeString("vtsIDReference", "", 0, 31);
NameRecord eDVDTimeMarkerElement("tm");
NameRecord entryPointElement("bp");
NameRecord NextCommandElement("cmd");
NameRecord PGC_AST_CTLTElement("PGC_AST_CTLT");
NameRecord PGC_PLTElement("cp");
NameRecord PGC_SPST_CTLTElement("sctl");
NameRecord PlayListElement("pl");
NameRecord PostCommandElement("cmd");
NameRecord PreCommandElement("cmd");
NameRecord PreviousCommandElement("cmd");
NameRecord trackElement("trk");
constinit const AVTreeKey* const kKeys[] = {
    &domain, &eDVDTimeMarker, &entryPoint, &entryType, &epTimeFromStream, &GlobalRCOverride, &isDummyMovie,
    &NextCommand, &overview, &parentalGroupIDReference, &PGC_AST_CTLT, &PGC_NV_CTL, &PGC_PLT,
    &PGC_SPST_CTLT, &PlayList, &PostCommand, &PreCommand, &PreviousCommand, &PTL_ID_FLD, &RemoteCommand,
    &slideshow, &srpIDReference, &timeInterval, &timeline, &TitleOrderingNumber, &track, &ttIDReference,
    &UOP, &UseGlobalPalette, &userPlayTime, &validtrkcount, &vtsIDReference,
};
constinit const ElementRecord kElements[] = {
    {&eDVDTimeMarker, &eDVDTimeMarkerElement},
    {&entryPoint, &entryPointElement},
    {&NextCommand, &NextCommandElement},
    {&PGC_AST_CTLT, &PGC_AST_CTLTElement},
    {&PGC_PLT, &PGC_PLTElement},
    {&PGC_SPST_CTLT, &PGC_SPST_CTLTElement},
    {&PlayList, &PlayListElement},
    {&PostCommand, &PostCommandElement},
    {&PreCommand, &PreCommandElement},
    {&PreviousCommand, &PreviousCommandElement},
    {&track, &trackElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::PGCKeys

namespace DravelCore::PGCOverviewKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("PGCOverview");
const AVTreeKey cachedButtonLinks = AVTreeKey::MakeStringArray("cachedButtonLinks", "", 0, 0);
const AVTreeKey chapterPtsName = AVTreeKey::MakeStringArray("chapterPtsName", "", 0, 1);
const AVTreeKey chapterPtsPGCRelativeTime = AVTreeKey::MakeDoubleArray("chapterPtsPGCRelativeTime", 0u, 0u, 0, 2);
const AVTreeKey ClusterNavigation = AVTreeKey::MakeInt("ClusterNavigation", 0, 0, 3);
const AVTreeKey isChaptersMenuPGC = AVTreeKey::MakeBool("isChaptersMenuPGC", false, 0, 4);
const AVTreeKey marked = AVTreeKey::MakeBool("marked", false, 0, 5);
const AVTreeKey menuAudioModified = AVTreeKey::MakeBool("menuAudioModified", false, 0, 6);
const AVTreeKey menuBackgroundModified = AVTreeKey::MakeBool("menuBackgroundModified", false, 0, 7);
const AVTreeKey menuFontModified = AVTreeKey::MakeBool("menuFontModified", false, 0, 8);
const AVTreeKey menuFramesModified = AVTreeKey::MakeBool("menuFramesModified", false, 0, 9);
const AVTreeKey needsRefresh = AVTreeKey::MakeBool("needsRefresh", false, 0, 10);
const AVTreeKey PTLBlockOpDone = AVTreeKey::MakeBool("PTLBlockOpDone", false, 0, 11);
const AVTreeKey ptlCountryCode = AVTreeKey::MakeInt("ptlCountryCode", 808475226, 0, 12);
const AVTreeKey receivedLinks = AVTreeKey::MakeIntArray("receivedLinks", 0, 0, 13);
const AVTreeKey relatedPGCName = AVTreeKey::MakeString("relatedPGCName", "", 0, 14);
const AVTreeKey selected = AVTreeKey::MakeBool("selected", false, 0, 15);
const AVTreeKey userName = AVTreeKey::MakeWideString("userName", u"", 0, 16);
constinit const AVTreeKey* const kKeys[] = {
    &cachedButtonLinks, &chapterPtsName, &chapterPtsPGCRelativeTime, &ClusterNavigation, &isChaptersMenuPGC,
    &marked, &menuAudioModified, &menuBackgroundModified, &menuFontModified, &menuFramesModified,
    &needsRefresh, &PTLBlockOpDone, &ptlCountryCode, &receivedLinks, &relatedPGCName, &selected, &userName,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::PGCOverviewKeys

namespace DravelCore::CommandKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Command");
const AVTreeKey command = AVTreeKey::MakeInt64("command", int64_t{0}, 0, 0);
const AVTreeKey components = AVTreeKey::MakeTree("components", 1);
const AVTreeKey isCompiled = AVTreeKey::MakeBool("isCompiled", false, 0, 2);
constinit const AVTreeKey* const kKeys[] = {
    &command, &components, &isCompiled,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::CommandKeys

namespace DravelCore::ComponentsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Components");
const AVTreeKey ACH2_mix_ACH0 = AVTreeKey::MakeBool("ACH2_mix_ACH0", false, 0, 0);
const AVTreeKey ACH2_mix_ACH1 = AVTreeKey::MakeBool("ACH2_mix_ACH1", false, 0, 1);
const AVTreeKey ACH3_mix_ACH0 = AVTreeKey::MakeBool("ACH3_mix_ACH0", false, 0, 2);
const AVTreeKey ACH3_mix_ACH1 = AVTreeKey::MakeBool("ACH3_mix_ACH1", false, 0, 3);
const AVTreeKey ACH4_mix_ACH0 = AVTreeKey::MakeBool("ACH4_mix_ACH0", false, 0, 4);
const AVTreeKey ACH4_mix_ACH1 = AVTreeKey::MakeBool("ACH4_mix_ACH1", false, 0, 5);
const AVTreeKey AFlag = AVTreeKey::MakeBool("AFlag", false, 0, 6);
const AVTreeKey AGLFlag = AVTreeKey::MakeBool("AGLFlag", false, 0, 7);
const AVTreeKey AGLN = AVTreeKey::MakeInt("AGLN", 0, 0, 8);
const AVTreeKey ASTN = AVTreeKey::MakeInt("ASTN", 0, 0, 9);
const AVTreeKey bitFieldName = AVTreeKey::MakeString("bitFieldName", "", 0, 10);
const AVTreeKey commandNum = AVTreeKey::MakeInt("commandNum", 0, 0, 11);
const AVTreeKey commandType = AVTreeKey::MakeInt("commandType", 0, 0, 12);
const AVTreeKey compArgOne = AVTreeKey::MakeInt("compArgOne", 0, 0, 13);
const AVTreeKey compArgTwo = AVTreeKey::MakeInt("compArgTwo", 0, 0, 14);
const AVTreeKey comparisonType = AVTreeKey::MakeInt("comparisonType", 0, 0, 15);
const AVTreeKey destinationTrack = AVTreeKey::MakeInt("destinationTrack", 0, 0, 16);
const AVTreeKey directCompare = AVTreeKey::MakeBool("directCompare", false, 0, 17);
const AVTreeKey directSet = AVTreeKey::MakeBool("directSet", false, 0, 18);
const AVTreeKey domainID = AVTreeKey::MakeInt("domainID", 0, 0, 19);
const AVTreeKey endAction = AVTreeKey::MakeArray("endAction", 20);
const AVTreeKey endActionID = AVTreeKey::MakeInt("endActionID", 0, 0, 21);
const AVTreeKey GPRM = AVTreeKey::MakeInt("GPRM", 0, 0, 22);
const AVTreeKey GPRMDestination = AVTreeKey::MakeInt("GPRMDestination", 0, 0, 23);
const AVTreeKey hasLink = AVTreeKey::MakeBool("hasLink", false, 0, 24);
const AVTreeKey highlightButton = AVTreeKey::MakeInt("highlightButton", 0, 0, 25);
const AVTreeKey initialValue = AVTreeKey::MakeInt("initialValue", 0, 0, 26);
const AVTreeKey isCompArgSPRM = AVTreeKey::MakeBool("isCompArgSPRM", false, 0, 27);
const AVTreeKey isSetArgSPRM = AVTreeKey::MakeBool("isSetArgSPRM", false, 0, 28);
const AVTreeKey linkSIns = AVTreeKey::MakeInt("linkSIns", 0, 0, 29);
const AVTreeKey linkType = AVTreeKey::MakeInt("linkType", 0, 0, 30);
const AVTreeKey mainDestination = AVTreeKey::MakeString("mainDestination", "", 0, 31);
const AVTreeKey menuID = AVTreeKey::MakeInt("menuID", 0, 0, 32);
const AVTreeKey modeTimer = AVTreeKey::MakeBool("modeTimer", false, 0, 33);
const AVTreeKey NV_TMR = AVTreeKey::MakeInt("NV_TMR", 0, 0, 34);
const AVTreeKey parentalLevel = AVTreeKey::MakeInt("parentalLevel", 0, 0, 35);
const AVTreeKey playUntilPGC = AVTreeKey::MakeString("playUntilPGC", "", 0, 36);
const AVTreeKey setArgOne = AVTreeKey::MakeInt("setArgOne", 0, 0, 37);
const AVTreeKey setArgOneProperty = AVTreeKey::MakeInt("setArgOneProperty", 0, 0, 38);
const AVTreeKey setArgTwo = AVTreeKey::MakeInt("setArgTwo", 0, 0, 39);
const AVTreeKey setArgTwoProperty = AVTreeKey::MakeInt("setArgTwoProperty", 0, 0, 40);
const AVTreeKey SetSysHL_BTNN = AVTreeKey::MakeInt("SetSysHL_BTNN", 0, 0, 41);
const AVTreeKey SP_DISP_FLAG = AVTreeKey::MakeBool("SP_DISP_FLAG", false, 0, 42);
const AVTreeKey specificCommand = AVTreeKey::MakeInt("specificCommand", 0, 0, 43);
const AVTreeKey SPFlag = AVTreeKey::MakeBool("SPFlag", false, 0, 44);
const AVTreeKey SPSTN = AVTreeKey::MakeInt("SPSTN", 0, 0, 45);
const AVTreeKey subDestination = AVTreeKey::MakeString("subDestination", "", 0, 46);
NameRecord endActionElement("cmd");
constinit const AVTreeKey* const kKeys[] = {
    &ACH2_mix_ACH0, &ACH2_mix_ACH1, &ACH3_mix_ACH0, &ACH3_mix_ACH1, &ACH4_mix_ACH0, &ACH4_mix_ACH1, &AFlag,
    &AGLFlag, &AGLN, &ASTN, &bitFieldName, &commandNum, &commandType, &compArgOne, &compArgTwo,
    &comparisonType, &destinationTrack, &directCompare, &directSet, &domainID, &endAction, &endActionID,
    &GPRM, &GPRMDestination, &hasLink, &highlightButton, &initialValue, &isCompArgSPRM, &isSetArgSPRM,
    &linkSIns, &linkType, &mainDestination, &menuID, &modeTimer, &NV_TMR, &parentalLevel, &playUntilPGC,
    &setArgOne, &setArgOneProperty, &setArgTwo, &setArgTwoProperty, &SetSysHL_BTNN, &SP_DISP_FLAG,
    &specificCommand, &SPFlag, &SPSTN, &subDestination,
};
constinit const ElementRecord kElements[] = {
    {&endAction, &endActionElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::ComponentsKeys
// clang-format on
