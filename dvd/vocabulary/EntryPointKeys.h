// Key definitions of entry points, remote commands, part-of-title text data and the asset palette.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "EntryPoint": a chapter or program entry point (DravelCore::EntryPointEditorBase).
namespace DravelCore::EntryPointKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey accessRestrictionFlag;
extern const AVTreeKey bPointType;
extern const AVTreeKey CellCommand;
extern const AVTreeKey isPTT;
extern const AVTreeKey isValidBP;
extern const AVTreeKey pgcRelativeTime;
extern const AVTreeKey RemoteCommand;
extern const AVTreeKey seamlessFlag;
extern const AVTreeKey selected;
extern const AVTreeKey stillTime;
extern const AVTreeKey TXTDT_LU;
extern const AVTreeKey TXTDT_PTT;
extern const AVTreeKey userName;
extern const AVTreeKey userSeamlessFlag;
extern const AVTreeKey VOBUStill;
extern NameRecord CellCommandElement; // "cmd"
extern NameRecord TXTDT_LUElement;    // "td"
extern const KeyGroup kGroup;

// The texts "bPointType" stores and their codes: a program entry and a jump point.
// clang-format off
inline constexpr EnumText kBPointTypeTexts[] = {
    {"PGENTRY", 2},
    {"JUMPPT", 3},
};
// clang-format on
} // namespace DravelCore::EntryPointKeys

// "RemoteCommand": the commands bound to the remote control's menu keys
// (DravelCore::RemoteCommandEditorBase).
namespace DravelCore::RemoteCommandKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey AngleCommand;
extern const AVTreeKey AudioCommand;
extern const AVTreeKey ChapterCommand;
extern const AVTreeKey RootCommand;
extern const AVTreeKey SubtitleCommand;
extern const AVTreeKey TitleCommand;
extern NameRecord AngleCommandElement;    // "cmd"
extern NameRecord AudioCommandElement;    // "cmd"
extern NameRecord ChapterCommandElement;  // "cmd"
extern NameRecord RootCommandElement;     // "cmd"
extern NameRecord SubtitleCommandElement; // "cmd"
extern NameRecord TitleCommandElement;    // "cmd"
extern const KeyGroup kGroup;
} // namespace DravelCore::RemoteCommandKeys

// "TXTDT_PTT": the text data of a part of title (DravelCore::TXTDT_PTTEditorBase).
namespace DravelCore::TXTDT_PTTKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey TXTDT_LU;
extern NameRecord TXTDT_LUElement; // "td"
extern const KeyGroup kGroup;
} // namespace DravelCore::TXTDT_PTTKeys

// "Palette": the project's asset palette (DravelCore::PaletteEditorBase).
namespace DravelCore::PaletteKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey PaletteEntry;
extern const AVTreeKey SortAscending;
extern const AVTreeKey SortBy;
extern const KeyGroup kGroup;
} // namespace DravelCore::PaletteKeys

// "PaletteEntry": one group or stream entry of the asset palette (DravelCore::PaletteEntryEditorBase).
namespace DravelCore::PaletteEntryKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Entries;
extern const AVTreeKey IsExpanded;
extern const AVTreeKey IsGroup;
extern const AVTreeKey IsSelected;
extern const AVTreeKey Ref;
extern const AVTreeKey StreamID;
extern NameRecord EntriesElement; // "Entry"
extern const KeyGroup kGroup;
} // namespace DravelCore::PaletteEntryKeys
