// Key definitions of the project root, its overview, to-do record and counters, and the macro-layer messages.
#include "dvd/vocabulary/ProjectRootKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"

// clang-format off

namespace DravelCore::DRKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("DR");
const AVTreeKey AMG = AVTreeKey::MakeTree("AMG", 0);
const AVTreeKey AssetCompliance = AVTreeKey::MakeInt("AssetCompliance", 0, 0, 1);
const AVTreeKey AudioZone = AVTreeKey::MakeTree("AudioZone", 2);
const AVTreeKey autoDVD = AVTreeKey::MakeTree("autoDVD", 3);
const AVTreeKey Cache = AVTreeKey::MakeTree("Cache", 4);
const AVTreeKey cmdEditor = AVTreeKey::MakeTree("cmdEditor", 5);
const AVTreeKey DirectoryReference = AVTreeKey::MakeTree("DirectoryReference", 6);
const AVTreeKey Fades = AVTreeKey::MakeTree("Fades", 7);
const AVTreeKey FEversions = AVTreeKey::MakeStringArray("FEversions", "", 0, 8);
const AVTreeKey FX = AVTreeKey::MakeTree("FX", 9);
const AVTreeKey GlobalPalette = AVTreeKey::MakeArray("GlobalPalette", 10);
const AVTreeKey History = AVTreeKey::MakeTree("History", 11);
const AVTreeKey Jacket_P = AVTreeKey::MakeTree("Jacket_P", 12);
const AVTreeKey MMenuEncParms = AVTreeKey::MakeTree("MMenuEncParms", 13);
const AVTreeKey orphanedPGCs = AVTreeKey::MakeStringArray("orphanedPGCs", "", 0, 14);
const AVTreeKey overview = AVTreeKey::MakeTree("overview", 15);
const AVTreeKey Palette = AVTreeKey::MakeTree("Palette", 16);
const AVTreeKey PGC = AVTreeKey::MakeArray("PGC", 17);
const AVTreeKey RemoteCommand = AVTreeKey::MakeTree("RemoteCommand", 18);
const AVTreeKey sessionFiles = AVTreeKey::MakeTree("sessionFiles", 19);
const AVTreeKey SVCD = AVTreeKey::MakeTree("SVCD", 20);
const AVTreeKey ToDo = AVTreeKey::MakeTree("ToDo", 21);
const AVTreeKey TranscodeParams = AVTreeKey::MakeTree("TranscodeParams", 22);
const AVTreeKey uniqueCounts = AVTreeKey::MakeTree("uniqueCounts", 23);
const AVTreeKey VersionNumber = AVTreeKey::MakeInt("VersionNumber", 0, 0, 24);
const AVTreeKey VMG = AVTreeKey::MakeTree("VMG", 25);
const AVTreeKey volInfo = AVTreeKey::MakeTree("volInfo", 26);
const AVTreeKey VTS = AVTreeKey::MakeArray("VTS", 27);
NameRecord FadesElement("fade");
NameRecord FXElement("fx");
NameRecord GlobalPaletteElement("CP");
NameRecord PGCElement("pgc");
NameRecord sessionFilesElement("sf");
NameRecord VTSElement("vts");
constinit const AVTreeKey* const kKeys[] = {
    &AMG, &AssetCompliance, &AudioZone, &autoDVD, &Cache, &cmdEditor, &DirectoryReference, &Fades,
    &FEversions, &FX, &GlobalPalette, &History, &Jacket_P, &MMenuEncParms, &orphanedPGCs, &overview,
    &Palette, &PGC, &RemoteCommand, &sessionFiles, &SVCD, &ToDo, &TranscodeParams, &uniqueCounts,
    &VersionNumber, &VMG, &volInfo, &VTS,
};
constinit const ElementRecord kElements[] = {
    {&Fades, &FadesElement},
    {&FX, &FXElement},
    {&GlobalPalette, &GlobalPaletteElement},
    {&PGC, &PGCElement},
    {&sessionFiles, &sessionFilesElement},
    {&VTS, &VTSElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::DRKeys

namespace DravelCore::DROverviewKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("DROverview");
const AVTreeKey convertAudioToAC3 = AVTreeKey::MakeBool("convertAudioToAC3", false, 0, 0);
const AVTreeKey Defaults = AVTreeKey::MakeTree("Defaults", 1);
const AVTreeKey enableDropShadow = AVTreeKey::MakeBool("enableDropShadow", false, 0, 2);
const AVTreeKey isEgg = AVTreeKey::MakeBool("isEgg", false, 0, 3);
const AVTreeKey isNTSC = AVTreeKey::MakeBool("isNTSC", true, 0, 4);
const AVTreeKey JumpAnywhere = AVTreeKey::MakeBool("JumpAnywhere", false, 0, 5);
const AVTreeKey monitorZoom = AVTreeKey::MakeDouble("monitorZoom", 1.0, 0, 6);
const AVTreeKey pgcCounter = AVTreeKey::MakeInt("pgcCounter", 0, 0, 7);
const AVTreeKey selectionFocus = AVTreeKey::MakeInt("selectionFocus", 0, 0, 8);
const AVTreeKey styleName = AVTreeKey::MakeString("styleName", "Chrome", 0, 9);
const AVTreeKey subProjectType = AVTreeKey::MakeInt("subProjectType", 0, 0, 10);
const AVTreeKey themeName = AVTreeKey::MakeString("themeName", "DefaultStyle", 0, 11);
const AVTreeKey untitledMenuNumber = AVTreeKey::MakeInt("untitledMenuNumber", 1, 0, 12);
const AVTreeKey useDefaultTitle = AVTreeKey::MakeBool("useDefaultTitle", true, 0, 13);
const AVTreeKey VHSNavigation = AVTreeKey::MakeBool("VHSNavigation", false, 0, 14);
const AVTreeKey videoPlayFirst = AVTreeKey::MakeBool("videoPlayFirst", false, 0, 15);
constinit const AVTreeKey* const kKeys[] = {
    &convertAudioToAC3, &Defaults, &enableDropShadow, &isEgg, &isNTSC, &JumpAnywhere, &monitorZoom,
    &pgcCounter, &selectionFocus, &styleName, &subProjectType, &themeName, &untitledMenuNumber,
    &useDefaultTitle, &VHSNavigation, &videoPlayFirst,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::DROverviewKeys

namespace DravelCore::ToDoKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("ToDo");
const AVTreeKey hasBeenChecked = AVTreeKey::MakeBool("hasBeenChecked", false, 0, 0);
const AVTreeKey violationCount = AVTreeKey::MakeInt("violationCount", 0, 0, 1);
constinit const AVTreeKey* const kKeys[] = {
    &hasBeenChecked, &violationCount,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::ToDoKeys

namespace DravelCore::uniqueCountsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("uniqueCounts");
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, nullptr, nullptr, nullptr, nullptr};
} // namespace DravelCore::uniqueCountsKeys

namespace TalquorMacros {
const TesmarMessage kUnknownError(-48000, kDomainDVD, "Talquor Macros Uknown Error");
const TesmarMessage kNotEditableTextItem(-48001, kDomainDVD, "This Menu Item is not a valid Talquor editable Text Item");
const TesmarMessage kInvalidLinkMovie(-48002, kDomainDVD, "Can not link button to an invalid movie");
const TesmarMessage kNoMovieToDelete(-48003, kDomainDVD, "Could not find a valid movie to delete");
const TesmarMessage kNotProjectFile(-48004, kDomainDVD, "This is not a valid Talquor project file");
const TesmarMessage kSlideshowNotCreated(-48005, kDomainDVD, "Could not create slideshow");
} // namespace TalquorMacros
// clang-format on
