// Key definitions of the items of a DVD menu and of the layers of an item's picture.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "MenuItem": one button or graphic of a menu (MenuCore::MenuItemEditorBase).
namespace MenuCore::MenuItemKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Bounds;
extern const AVTreeKey Disabled;
extern const AVTreeKey GroupedItems;
extern const AVTreeKey HLILayer;
extern const AVTreeKey ImageLayer;
extern const AVTreeKey Label;
extern const AVTreeKey locked;
extern const AVTreeKey notifyID;
extern const AVTreeKey selected;
extern const AVTreeKey ShadowLayer;
extern const AVTreeKey SubpictureLayer;
extern const AVTreeKey TextLayer;
extern const AVTreeKey ThumbLayer;
extern const AVTreeKey TrueBounds;
extern NameRecord GroupedItemsElement; // "item"
extern const KeyGroup kGroup;
} // namespace MenuCore::MenuItemKeys

// "HLILayer": the button of a menu item (MenuCore::HLILayerEditorBase).
namespace MenuCore::HLILayerKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey ActivateColor;
extern const AVTreeKey AutoActivate;
extern const AVTreeKey ButtonNumber;
extern const AVTreeKey Commands;
extern const AVTreeKey DownItem;
extern const AVTreeKey LeftItem;
extern const AVTreeKey RightItem;
extern const AVTreeKey SelectColor;
extern const AVTreeKey UpItem;
extern NameRecord CommandsElement; // "cmd"
extern const KeyGroup kGroup;
} // namespace MenuCore::HLILayerKeys

// "ImageLayer": the picture layer of a menu item (MenuCore::ImageLayerEditorBase).
namespace MenuCore::ImageLayerKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey BoundingRect;
extern const AVTreeKey Color;
extern const AVTreeKey IsMotion;
extern const AVTreeKey On;
extern const AVTreeKey Stream;
extern const AVTreeKey SubRect;
extern const KeyGroup kGroup;
} // namespace MenuCore::ImageLayerKeys

// "ShadowLayer": the shadow layer of a menu item (MenuCore::ShadowLayerEditorBase).
namespace MenuCore::ShadowLayerKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey On;
extern const AVTreeKey Parameters;
extern const AVTreeKey Source;
extern const KeyGroup kGroup;
} // namespace MenuCore::ShadowLayerKeys

// "SubpictureLayer": the subpicture layer of a menu item (MenuCore::SubpictureLayerEditorBase).
namespace MenuCore::SubpictureLayerKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey BoundingRect;
extern const AVTreeKey ColorMode;
extern const AVTreeKey On;
extern const AVTreeKey Source;
extern const AVTreeKey Stream;
extern const AVTreeKey SubRect;
extern const KeyGroup kGroup;
} // namespace MenuCore::SubpictureLayerKeys

// "TextLayer": the text layer of a menu item (MenuCore::TextLayerEditorBase).
namespace MenuCore::TextLayerKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey BoundingRect;
extern const AVTreeKey Color;
extern const AVTreeKey Font;
extern const AVTreeKey Language;
extern const AVTreeKey On;
extern const AVTreeKey SubRect;
extern const AVTreeKey Text;
extern const AVTreeKey TextAlignment;
extern const AVTreeKey UserEdited;
extern const KeyGroup kGroup;
} // namespace MenuCore::TextLayerKeys

// "ThumbLayer": the thumbnail layer of a menu item (MenuCore::ThumbLayerEditorBase).
namespace MenuCore::ThumbLayerKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey AlphaMask;
extern const AVTreeKey BoundingRect;
extern const AVTreeKey IsMotion;
extern const AVTreeKey On;
extern const AVTreeKey StreamPos;
extern const AVTreeKey ThumbRect;
extern const AVTreeKey UserEditedSreamPos;
extern const KeyGroup kGroup;
} // namespace MenuCore::ThumbLayerKeys
