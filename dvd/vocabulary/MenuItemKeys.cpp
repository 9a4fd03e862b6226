// Key definitions of the items of a DVD menu and of the layers of an item's picture.
#include "dvd/vocabulary/MenuItemKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace MenuCore::MenuItemKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("MenuItem");
const AVTreeKey Bounds = AVTreeKey::MakeTree("Bounds", 0);
const AVTreeKey Disabled = AVTreeKey::MakeBool("Disabled", false, 0, 1);
const AVTreeKey GroupedItems = AVTreeKey::MakeArray("GroupedItems", 2);
const AVTreeKey HLILayer = AVTreeKey::MakeTree("HLILayer", 3);
const AVTreeKey ImageLayer = AVTreeKey::MakeTree("ImageLayer", 4);
const AVTreeKey Label = AVTreeKey::MakeString("Label", "", 0, 5);
const AVTreeKey locked = AVTreeKey::MakeBool("locked", false, 0, 6);
const AVTreeKey notifyID = AVTreeKey::MakeInt("notifyID", 0, 0, 7);
const AVTreeKey selected = AVTreeKey::MakeBool("selected", false, 0, 8);
const AVTreeKey ShadowLayer = AVTreeKey::MakeTree("ShadowLayer", 9);
const AVTreeKey SubpictureLayer = AVTreeKey::MakeTree("SubpictureLayer", 10);
const AVTreeKey TextLayer = AVTreeKey::MakeTree("TextLayer", 11);
const AVTreeKey ThumbLayer = AVTreeKey::MakeTree("ThumbLayer", 12);
const AVTreeKey TrueBounds = AVTreeKey::MakeTree("TrueBounds", 13);
NameRecord GroupedItemsElement("item");
constinit const AVTreeKey* const kKeys[] = {
    &Bounds, &Disabled, &GroupedItems, &HLILayer, &ImageLayer, &Label, &locked, &notifyID, &selected,
    &ShadowLayer, &SubpictureLayer, &TextLayer, &ThumbLayer, &TrueBounds,
};
constinit const ElementRecord kElements[] = {
    {&GroupedItems, &GroupedItemsElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace MenuCore::MenuItemKeys

namespace MenuCore::HLILayerKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("HLILayer");
const AVTreeKey ActivateColor = AVTreeKey::MakeInt("ActivateColor", 1, 0, 0);
const AVTreeKey AutoActivate = AVTreeKey::MakeBool("AutoActivate", false, 0, 1);
const AVTreeKey ButtonNumber = AVTreeKey::MakeInt("ButtonNumber", 256, 0, 2);
const AVTreeKey Commands = AVTreeKey::MakeArray("Commands", 3);
const AVTreeKey DownItem = AVTreeKey::MakeString("DownItem", "auto", 0, 4);
const AVTreeKey LeftItem = AVTreeKey::MakeString("LeftItem", "auto", 0, 5);
const AVTreeKey RightItem = AVTreeKey::MakeString("RightItem", "auto", 0, 6);
const AVTreeKey SelectColor = AVTreeKey::MakeInt("SelectColor", 1, 0, 7);
const AVTreeKey UpItem = AVTreeKey::MakeString("UpItem", "auto", 0, 8);
NameRecord CommandsElement("cmd");
constinit const AVTreeKey* const kKeys[] = {
    &ActivateColor, &AutoActivate, &ButtonNumber, &Commands, &DownItem, &LeftItem, &RightItem, &SelectColor,
    &UpItem,
};
constinit const ElementRecord kElements[] = {
    {&Commands, &CommandsElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace MenuCore::HLILayerKeys

namespace MenuCore::ImageLayerKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("ImageLayer");
const AVTreeKey BoundingRect = AVTreeKey::MakeTree("BoundingRect", 0);
const AVTreeKey Color = AVTreeKey::MakeTree("Color", 1);
const AVTreeKey IsMotion = AVTreeKey::MakeBool("IsMotion", false, 0, 2);
const AVTreeKey On = AVTreeKey::MakeBool("On", false, 0, 3);
const AVTreeKey Stream = AVTreeKey::MakeTree("Stream", 4);
const AVTreeKey SubRect = AVTreeKey::MakeTree("SubRect", 5);
constinit const AVTreeKey* const kKeys[] = {
    &BoundingRect, &Color, &IsMotion, &On, &Stream, &SubRect,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace MenuCore::ImageLayerKeys

namespace MenuCore::ShadowLayerKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("ShadowLayer");
const AVTreeKey On = AVTreeKey::MakeBool("On", false, 0, 0);
const AVTreeKey Parameters = AVTreeKey::MakeTree("Parameters", 1);
const AVTreeKey Source = AVTreeKey::MakeInt("Source", 0, 0, 2);
constinit const AVTreeKey* const kKeys[] = {
    &On, &Parameters, &Source,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace MenuCore::ShadowLayerKeys

namespace MenuCore::SubpictureLayerKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("SubpictureLayer");
const AVTreeKey BoundingRect = AVTreeKey::MakeTree("BoundingRect", 0);
const AVTreeKey ColorMode = AVTreeKey::MakeInt("ColorMode", 0, 0, 1);
const AVTreeKey On = AVTreeKey::MakeBool("On", false, 0, 2);
const AVTreeKey Source = AVTreeKey::MakeInt("Source", 0, 0, 3);
const AVTreeKey Stream = AVTreeKey::MakeTree("Stream", 4);
const AVTreeKey SubRect = AVTreeKey::MakeTree("SubRect", 5);
constinit const AVTreeKey* const kKeys[] = {
    &BoundingRect, &ColorMode, &On, &Source, &Stream, &SubRect,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace MenuCore::SubpictureLayerKeys

namespace MenuCore::TextLayerKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("TextLayer");
const AVTreeKey BoundingRect = AVTreeKey::MakeTree("BoundingRect", 0);
const AVTreeKey Color = AVTreeKey::MakeTree("Color", 1);
const AVTreeKey Font = AVTreeKey::MakeTree("Font", 2);
const AVTreeKey Language = AVTreeKey::MakeInt("Language", 0, 0, 3);
const AVTreeKey On = AVTreeKey::MakeBool("On", false, 0, 4);
const AVTreeKey SubRect = AVTreeKey::MakeTree("SubRect", 5);
const AVTreeKey Text = AVTreeKey::MakeWideString("Text", u"", 0, 6);
const AVTreeKey TextAlignment = AVTreeKey::MakeInt("TextAlignment", 0, 0, 7);
const AVTreeKey UserEdited = AVTreeKey::MakeBool("UserEdited", false, 0, 8);
constinit const AVTreeKey* const kKeys[] = {
    &BoundingRect, &Color, &Font, &Language, &On, &SubRect, &Text, &TextAlignment, &UserEdited,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace MenuCore::TextLayerKeys

namespace MenuCore::ThumbLayerKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("ThumbLayer");
const AVTreeKey AlphaMask = AVTreeKey::MakeTree("AlphaMask", 0);
const AVTreeKey BoundingRect = AVTreeKey::MakeTree("BoundingRect", 1);
const AVTreeKey IsMotion = AVTreeKey::MakeBool("IsMotion", false, 0, 2);
const AVTreeKey On = AVTreeKey::MakeBool("On", false, 0, 3);
const AVTreeKey StreamPos = AVTreeKey::MakeDouble("StreamPos", 0.0, 0, 4);
const AVTreeKey ThumbRect = AVTreeKey::MakeTree("ThumbRect", 5);
const AVTreeKey UserEditedSreamPos = AVTreeKey::MakeBool("UserEditedSreamPos", false, 0, 6);
constinit const AVTreeKey* const kKeys[] = {
    &AlphaMask, &BoundingRect, &IsMotion, &On, &StreamPos, &ThumbRect, &UserEditedSreamPos,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace MenuCore::ThumbLayerKeys

// clang-format on
