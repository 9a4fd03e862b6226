// Key definitions of the project root, its overview, to-do record and counters, and the macro-layer messages.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

class TesmarMessage;

// "DR": the project root (DravelCore::DREditorBase).
namespace DravelCore::DRKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey AMG;
extern const AVTreeKey AssetCompliance;
extern const AVTreeKey AudioZone;
extern const AVTreeKey autoDVD;
extern const AVTreeKey Cache;
extern const AVTreeKey cmdEditor;
extern const AVTreeKey DirectoryReference;
extern const AVTreeKey Fades;
extern const AVTreeKey FEversions;
extern const AVTreeKey FX;
extern const AVTreeKey GlobalPalette;
extern const AVTreeKey History;
extern const AVTreeKey Jacket_P;
extern const AVTreeKey MMenuEncParms;
extern const AVTreeKey orphanedPGCs;
extern const AVTreeKey overview;
extern const AVTreeKey Palette;
extern const AVTreeKey PGC;
extern const AVTreeKey RemoteCommand;
extern const AVTreeKey sessionFiles;
extern const AVTreeKey SVCD;
extern const AVTreeKey ToDo;
extern const AVTreeKey TranscodeParams;
extern const AVTreeKey uniqueCounts;
extern const AVTreeKey VersionNumber;
extern const AVTreeKey VMG;
extern const AVTreeKey volInfo;
extern const AVTreeKey VTS;
extern NameRecord FadesElement;         // "fade"
extern NameRecord FXElement;            // "fx"
extern NameRecord GlobalPaletteElement; // "CP"
extern NameRecord PGCElement;           // "pgc"
extern NameRecord sessionFilesElement;  // "sf"
extern NameRecord VTSElement;           // "vts"
extern const KeyGroup kGroup;
} // namespace DravelCore::DRKeys

// "DROverview": the project overview (DravelCore::DROverviewEditorBase).
namespace DravelCore::DROverviewKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey convertAudioToAC3;
extern const AVTreeKey Defaults;
extern const AVTreeKey enableDropShadow;
extern const AVTreeKey isEgg;
extern const AVTreeKey isNTSC;
extern const AVTreeKey JumpAnywhere;
extern const AVTreeKey monitorZoom;
extern const AVTreeKey pgcCounter;
extern const AVTreeKey selectionFocus;
extern const AVTreeKey styleName;
extern const AVTreeKey subProjectType;
extern const AVTreeKey themeName;
extern const AVTreeKey untitledMenuNumber;
extern const AVTreeKey useDefaultTitle;
extern const AVTreeKey VHSNavigation;
extern const AVTreeKey videoPlayFirst;
extern const KeyGroup kGroup;
} // namespace DravelCore::DROverviewKeys

// "ToDo": the project's to-do check record (DravelCore::ToDoEditorBase).
namespace DravelCore::ToDoKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey hasBeenChecked;
extern const AVTreeKey violationCount;
extern const KeyGroup kGroup;
} // namespace DravelCore::ToDoKeys

// "uniqueCounts": counters named freely; no keys.
namespace DravelCore::uniqueCountsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const KeyGroup kGroup;
} // namespace DravelCore::uniqueCountsKeys

// Messages of the macro layer (domain 'DVer'), raised when an operation on a Talquor project fails.
namespace TalquorMacros {
extern const TesmarMessage kUnknownError;        // -48000
extern const TesmarMessage kNotEditableTextItem; // -48001: the item is no editable text item
extern const TesmarMessage kInvalidLinkMovie;    // -48002
extern const TesmarMessage kNoMovieToDelete;     // -48003
extern const TesmarMessage kNotProjectFile;      // -48004
extern const TesmarMessage kSlideshowNotCreated; // -48005
} // namespace TalquorMacros
