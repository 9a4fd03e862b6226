// Key definitions of the highlight information of a DVD menu.
#include "dvd/vocabulary/HighlightKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace Stream::HLIKeys {
// Defines four key groups for menu highlights: the highlight record, a button colour table, a set
// of four colour values and a single button. The highlight record is the only one with array keys,
// so it alone has a kElements table that gives their elements a name. The other three pass null
// pointers for that range. Every kGroup is built from the addresses of its namespace's objects,
// and a key's last argument matches its place in kKeys.
PrototypeSlot kPrototype;
NameRecord kNodeName("HLI");
// The three colour keys are subtrees and take no value argument, only a name and a position. They
// are numbered 0 to 2, ahead of buttonCount, because the order is alphabetical.
const AVTreeKey buttonColor1 = AVTreeKey::MakeTree("buttonColor1", 0);
const AVTreeKey buttonColor2 = AVTreeKey::MakeTree("buttonColor2", 1);
const AVTreeKey buttonColor3 = AVTreeKey::MakeTree("buttonColor3", 2);
const AVTreeKey buttonCount = AVTreeKey::MakeInt("buttonCount", 0, 0, 3);
const AVTreeKey buttonOffset = AVTreeKey::MakeInt("buttonOffset", 0, 0, 4);
// Made with MakeArray, unlike the colour keys above, and paired with an element name in kElements.
// A further button array would need a key, an element record, a row in kElements and an entry in
// kKeys, and the keys after it would move up by one.
const AVTreeKey buttons1 = AVTreeKey::MakeArray("buttons1", 5);
const AVTreeKey buttons2 = AVTreeKey::MakeArray("buttons2", 6);
const AVTreeKey buttons3 = AVTreeKey::MakeArray("buttons3", 7);
const AVTreeKey duration = AVTreeKey::MakeDouble("duration", 0.0, 0, 8);
const AVTreeKey forceActive = AVTreeKey::MakeInt("forceActive", 0, 0, 9);
const AVTreeKey forceSelect = AVTreeKey::MakeInt("forceSelect", 0, 0, 10);
const AVTreeKey group1DisplayType = AVTreeKey::MakeInt("group1DisplayType", 0, 0, 11);
const AVTreeKey group2DisplayType = AVTreeKey::MakeInt("group2DisplayType", 0, 0, 12);
const AVTreeKey group3DisplayType = AVTreeKey::MakeInt("group3DisplayType", 0, 0, 13);
// The one integer key in this group declared with 1; the others carry 0.
const AVTreeKey nButtonGroups = AVTreeKey::MakeInt("nButtonGroups", 1, 0, 14);
const AVTreeKey nNumericalSelectButtons = AVTreeKey::MakeInt("nNumericalSelectButtons", 0, 0, 15);
const AVTreeKey selectDuration = AVTreeKey::MakeDouble("selectDuration", 0.0, 0, 16);
const AVTreeKey time = AVTreeKey::MakeDouble("time", 0.0, 0, 17);
// The three records share the text "btn" but are distinct objects, one for each array key. The
// text also differs from the node name "HLIButton" used by the button group below.
NameRecord buttons1Element("btn");
NameRecord buttons2Element("btn");
NameRecord buttons3Element("btn");
constinit const AVTreeKey* const kKeys[] = {
    &buttonColor1, &buttonColor2, &buttonColor3, &buttonCount, &buttonOffset, &buttons1, &buttons2,
    &buttons3, &duration, &forceActive, &forceSelect, &group1DisplayType, &group2DisplayType,
    &group3DisplayType, &nButtonGroups, &nNumericalSelectButtons, &selectDuration, &time,
};
// Each row joins an array key to its element name by address, so the two must be from the same
// numbered pair; swapped rows would still compile.
constinit const ElementRecord kElements[] = {
    {&buttons1, &buttons1Element},
    {&buttons2, &buttons2Element},
    {&buttons3, &buttons3Element},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace Stream::HLIKeys

namespace Stream::HLIButtonColorKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("HLIButtonColor");
// These four are subtree keys, so the colour and contrast values lie one level further down
// instead of in this node.
const AVTreeKey actionColor = AVTreeKey::MakeTree("actionColor", 0);
const AVTreeKey actionContrast = AVTreeKey::MakeTree("actionContrast", 1);
const AVTreeKey selectionColor = AVTreeKey::MakeTree("selectionColor", 2);
const AVTreeKey selectionContrast = AVTreeKey::MakeTree("selectionContrast", 3);
constinit const AVTreeKey* const kKeys[] = {
    &actionColor, &actionContrast, &selectionColor, &selectionContrast,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Stream::HLIButtonColorKeys

namespace Stream::HLIColorKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("HLIColor");
// All four values are plain integers declared with 0, and the names are sorted, so back comes
// first and pat last.
const AVTreeKey back = AVTreeKey::MakeInt("back", 0, 0, 0);
const AVTreeKey e1 = AVTreeKey::MakeInt("e1", 0, 0, 1);
const AVTreeKey e2 = AVTreeKey::MakeInt("e2", 0, 0, 2);
const AVTreeKey pat = AVTreeKey::MakeInt("pat", 0, 0, 3);
constinit const AVTreeKey* const kKeys[] = {
    &back, &e1, &e2, &pat,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Stream::HLIColorKeys

namespace Stream::HLIButtonKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("HLIButton");
// The edges are scattered through the numbering: bottom is 0, left 5, right 8 and top 11. Address
// them by key, since no run of four neighbouring positions holds a rectangle.
const AVTreeKey bottom = AVTreeKey::MakeInt("bottom", 0, 0, 0);
// A single integer declared with 1, whereas buttonColor1 to buttonColor3 in HLIKeys are subtrees.
const AVTreeKey buttonColor = AVTreeKey::MakeInt("buttonColor", 1, 0, 1);
const AVTreeKey editorDisplayState = AVTreeKey::MakeInt("editorDisplayState", 0, 0, 2);
const AVTreeKey editorFiltered = AVTreeKey::MakeBool("editorFiltered", false, 0, 3);
const AVTreeKey editorSelected = AVTreeKey::MakeBool("editorSelected", false, 0, 4);
const AVTreeKey left = AVTreeKey::MakeInt("left", 0, 0, 5);
// The neighbour keys leftButton, lowerButton, rightButton and upperButton are integers, while left
// and right without the suffix are edges. The names are close enough to mix up, and the types
// would not reveal it.
const AVTreeKey leftButton = AVTreeKey::MakeInt("leftButton", 0, 0, 6);
const AVTreeKey lowerButton = AVTreeKey::MakeInt("lowerButton", 0, 0, 7);
const AVTreeKey right = AVTreeKey::MakeInt("right", 0, 0, 8);
const AVTreeKey rightButton = AVTreeKey::MakeInt("rightButton", 0, 0, 9);
const AVTreeKey selectionAction = AVTreeKey::MakeBool("selectionAction", false, 0, 10);
const AVTreeKey top = AVTreeKey::MakeInt("top", 0, 0, 11);
const AVTreeKey upperButton = AVTreeKey::MakeInt("upperButton", 0, 0, 12);
constinit const AVTreeKey* const kKeys[] = {
    &bottom, &buttonColor, &editorDisplayState, &editorFiltered, &editorSelected, &left, &leftButton,
    &lowerButton, &right, &rightButton, &selectionAction, &top, &upperButton,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Stream::HLIButtonKeys
// clang-format on
