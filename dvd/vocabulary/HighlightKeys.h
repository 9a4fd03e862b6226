// Key definitions of the highlight information of a DVD menu.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "HLI": the highlight information of one highlight period (Stream::HLIEditorBase).
namespace Stream::HLIKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey buttonColor1;
extern const AVTreeKey buttonColor2;
extern const AVTreeKey buttonColor3;
extern const AVTreeKey buttonCount;
extern const AVTreeKey buttonOffset;
extern const AVTreeKey buttons1;
extern const AVTreeKey buttons2;
extern const AVTreeKey buttons3;
extern const AVTreeKey duration;
extern const AVTreeKey forceActive;
extern const AVTreeKey forceSelect;
extern const AVTreeKey group1DisplayType;
extern const AVTreeKey group2DisplayType;
extern const AVTreeKey group3DisplayType;
extern const AVTreeKey nButtonGroups;
extern const AVTreeKey nNumericalSelectButtons;
extern const AVTreeKey selectDuration;
extern const AVTreeKey time;
extern NameRecord buttons1Element; // "btn"
extern NameRecord buttons2Element; // "btn"
extern NameRecord buttons3Element; // "btn"
extern const KeyGroup kGroup;
} // namespace Stream::HLIKeys

// "HLIButtonColor": the colours and contrasts of a button colour table (Stream::HLIButtonColorEditorBase).
namespace Stream::HLIButtonColorKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey actionColor;
extern const AVTreeKey actionContrast;
extern const AVTreeKey selectionColor;
extern const AVTreeKey selectionContrast;
extern const KeyGroup kGroup;
} // namespace Stream::HLIButtonColorKeys

// "HLIColor": four values for the four pixel kinds of a subpicture (Stream::HLIColorEditorBase).
namespace Stream::HLIColorKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey back;
extern const AVTreeKey e1;
extern const AVTreeKey e2;
extern const AVTreeKey pat;
extern const KeyGroup kGroup;
} // namespace Stream::HLIColorKeys

// "HLIButton": one highlighted button (Stream::HLIButtonEditorBase).
namespace Stream::HLIButtonKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey bottom;
extern const AVTreeKey buttonColor;
extern const AVTreeKey editorDisplayState;
extern const AVTreeKey editorFiltered;
extern const AVTreeKey editorSelected;
extern const AVTreeKey left;
extern const AVTreeKey leftButton;
extern const AVTreeKey lowerButton;
extern const AVTreeKey right;
extern const AVTreeKey rightButton;
extern const AVTreeKey selectionAction;
extern const AVTreeKey top;
extern const AVTreeKey upperButton;
extern const KeyGroup kGroup;
} // namespace Stream::HLIButtonKeys
