// Key definitions of program chains, their overview, navigation commands and command components.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "PGC": a program chain (DravelCore::PGCEditorBase).
namespace DravelCore::PGCKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey domain;
extern const AVTreeKey eDVDTimeMarker;
extern const AVTreeKey entryPoint;
extern const AVTreeKey entryType;
extern const AVTreeKey epTimeFromStream;
extern const AVTreeKey GlobalRCOverride;
extern const AVTreeKey isDummyMovie;
extern const AVTreeKey NextCommand;
extern const AVTreeKey overview;
extern const AVTreeKey parentalGroupIDReference;
extern const AVTreeKey PGC_AST_CTLT;
extern const AVTreeKey PGC_NV_CTL;
extern const AVTreeKey PGC_PLT;
extern const AVTreeKey PGC_SPST_CTLT;
extern const AVTreeKey PlayList;
extern const AVTreeKey PostCommand;
extern const AVTreeKey PreCommand;
extern const AVTreeKey PreviousCommand;
extern const AVTreeKey PTL_ID_FLD;
extern const AVTreeKey RemoteCommand;
extern const AVTreeKey slideshow;
extern const AVTreeKey srpIDReference;
extern const AVTreeKey timeInterval;
extern const AVTreeKey timeline;
extern const AVTreeKey TitleOrderingNumber;
extern const AVTreeKey track;
extern const AVTreeKey ttIDReference;
extern const AVTreeKey UOP;
extern const AVTreeKey UseGlobalPalette;
extern const AVTreeKey userPlayTime;
extern const AVTreeKey validtrkcount;
extern const AVTreeKey vtsIDReference;
extern NameRecord eDVDTimeMarkerElement;  // "tm"
extern NameRecord entryPointElement;      // "bp"
extern NameRecord NextCommandElement;     // "cmd"
extern NameRecord PGC_AST_CTLTElement;    // "PGC_AST_CTLT"
extern NameRecord PGC_PLTElement;         // "cp"
extern NameRecord PGC_SPST_CTLTElement;   // "sctl"
extern NameRecord PlayListElement;        // "pl"
extern NameRecord PostCommandElement;     // "cmd"
extern NameRecord PreCommandElement;      // "cmd"
extern NameRecord PreviousCommandElement; // "cmd"
extern NameRecord trackElement;           // "trk"
extern const KeyGroup kGroup;

// The texts "domain" stores and their domain codes: first play, video manager menu, title-set
// menu, title, audio manager menu and audio group. Any other text, the empty default included,
// stands for kOtherDomainCode.
// clang-format off
inline constexpr EnumText kDomainTexts[] = {
    {"FP", 1},
    {"VMGM", 2},
    {"VTSM", 3},
    {"VTS", 4},
    {"AMGM", 6},
    {"AG", 7},
};
// clang-format on
inline constexpr int32_t kOtherDomainCode = 5;
} // namespace DravelCore::PGCKeys

// "PGCOverview": a program chain's editing state (DravelCore::PGCOverviewEditorBase).
namespace DravelCore::PGCOverviewKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey cachedButtonLinks;
extern const AVTreeKey chapterPtsName;
extern const AVTreeKey chapterPtsPGCRelativeTime;
extern const AVTreeKey ClusterNavigation;
extern const AVTreeKey isChaptersMenuPGC;
extern const AVTreeKey marked;
extern const AVTreeKey menuAudioModified;
extern const AVTreeKey menuBackgroundModified;
extern const AVTreeKey menuFontModified;
extern const AVTreeKey menuFramesModified;
extern const AVTreeKey needsRefresh;
extern const AVTreeKey PTLBlockOpDone;
extern const AVTreeKey ptlCountryCode;
extern const AVTreeKey receivedLinks;
extern const AVTreeKey relatedPGCName;
extern const AVTreeKey selected;
extern const AVTreeKey userName;
extern const KeyGroup kGroup;
} // namespace DravelCore::PGCOverviewKeys

// "Command": a navigation command (DravelCore::CommandEditorBase).
namespace DravelCore::CommandKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey command;
extern const AVTreeKey components;
extern const AVTreeKey isCompiled;
extern const KeyGroup kGroup;
} // namespace DravelCore::CommandKeys

// "Components": the editable fields of a navigation command (DravelCore::ComponentsEditorBase).
namespace DravelCore::ComponentsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey ACH2_mix_ACH0;
extern const AVTreeKey ACH2_mix_ACH1;
extern const AVTreeKey ACH3_mix_ACH0;
extern const AVTreeKey ACH3_mix_ACH1;
extern const AVTreeKey ACH4_mix_ACH0;
extern const AVTreeKey ACH4_mix_ACH1;
extern const AVTreeKey AFlag;
extern const AVTreeKey AGLFlag;
extern const AVTreeKey AGLN;
extern const AVTreeKey ASTN;
extern const AVTreeKey bitFieldName;
extern const AVTreeKey commandNum;
extern const AVTreeKey commandType;
extern const AVTreeKey compArgOne;
extern const AVTreeKey compArgTwo;
extern const AVTreeKey comparisonType;
extern const AVTreeKey destinationTrack;
extern const AVTreeKey directCompare;
extern const AVTreeKey directSet;
extern const AVTreeKey domainID;
extern const AVTreeKey endAction;
extern const AVTreeKey endActionID;
extern const AVTreeKey GPRM;
extern const AVTreeKey GPRMDestination;
extern const AVTreeKey hasLink;
extern const AVTreeKey highlightButton;
extern const AVTreeKey initialValue;
extern const AVTreeKey isCompArgSPRM;
extern const AVTreeKey isSetArgSPRM;
extern const AVTreeKey linkSIns;
extern const AVTreeKey linkType;
extern const AVTreeKey mainDestination;
extern const AVTreeKey menuID;
extern const AVTreeKey modeTimer;
extern const AVTreeKey NV_TMR;
extern const AVTreeKey parentalLevel;
extern const AVTreeKey playUntilPGC;
extern const AVTreeKey setArgOne;
extern const AVTreeKey setArgOneProperty;
extern const AVTreeKey setArgTwo;
extern const AVTreeKey setArgTwoProperty;
extern const AVTreeKey SetSysHL_BTNN;
extern const AVTreeKey SP_DISP_FLAG;
extern const AVTreeKey specificCommand;
extern const AVTreeKey SPFlag;
extern const AVTreeKey SPSTN;
extern const AVTreeKey subDestination;
extern NameRecord endActionElement; // "cmd"
extern const KeyGroup kGroup;
} // namespace DravelCore::ComponentsKeys
