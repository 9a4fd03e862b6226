// Key definitions of a DVD menu and of the colour, font, effect and geometry nodes that menus share.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "Menu": a DVD menu (MenuCore::MenuEditorBase).
namespace MenuCore::MenuKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey ArtSize;
extern const AVTreeKey autoRouteAllButtons;
extern const AVTreeKey ColorInfo;
extern const AVTreeKey compiled;
extern const AVTreeKey defaultButton;
extern const AVTreeKey Defaults;
extern const AVTreeKey forceSelect;
extern const AVTreeKey isMotionBkgd;
extern const AVTreeKey isMotionThumb;
extern const AVTreeKey locked;
extern const AVTreeKey MenuItems;
extern const AVTreeKey motionDuration;
extern const AVTreeKey motionPreview;
extern const AVTreeKey TemplateLayout;
extern const AVTreeKey wrapButtonsDuringAutoRoute;
extern NameRecord MenuItemsElement; // "MenuItem"
extern const KeyGroup kGroup;
} // namespace MenuCore::MenuKeys

// "MenuCore": the menu schema's own node (no schema class).
namespace MenuCore::MenuCoreKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Menu;
extern const KeyGroup kGroup;
} // namespace MenuCore::MenuCoreKeys

// "ColorInfo": the button and subpicture colours of a menu (MenuCore::ColorInfoEditorBase).
namespace MenuCore::ColorInfoKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey buttonColor1;
extern const AVTreeKey buttonColor2;
extern const AVTreeKey buttonColor3;
extern const AVTreeKey SPUColors;
extern const AVTreeKey SPUContrast;
extern const KeyGroup kGroup;
} // namespace MenuCore::ColorInfoKeys

// "DeltaHSL": a change of hue, saturation and lightness (MenuCore::DeltaHSLEditorBase).
namespace MenuCore::DeltaHSLKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Hue;
extern const AVTreeKey Lightness;
extern const AVTreeKey Saturation;
extern const KeyGroup kGroup;
} // namespace MenuCore::DeltaHSLKeys

// "HSL": a colour as hue, saturation and lightness (MenuCore::HSLEditorBase).
namespace MenuCore::HSLKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Hue;
extern const AVTreeKey Lightness;
extern const AVTreeKey Saturation;
extern const KeyGroup kGroup;
} // namespace MenuCore::HSLKeys

// "Font": a typeface with its size, style and colour (MenuCore::FontEditorBase).
namespace MenuCore::FontKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Color;
extern const AVTreeKey Face;
extern const AVTreeKey Script;
extern const AVTreeKey Size;
extern const AVTreeKey Style;
extern const AVTreeKey UniCharSet;
extern const KeyGroup kGroup;
} // namespace MenuCore::FontKeys

// "Point": an integer point (MenuCore::PointEditorBase).
namespace MenuCore::PointKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey X;
extern const AVTreeKey Y;
extern const KeyGroup kGroup;
} // namespace MenuCore::PointKeys

// "Rect": a rectangle with integer edges (MenuCore::RectEditorBase).
namespace MenuCore::RectKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Bottom;
extern const AVTreeKey Left;
extern const AVTreeKey Right;
extern const AVTreeKey Top;
extern const KeyGroup kGroup;
} // namespace MenuCore::RectKeys

// "SubRect": a rectangle in fractions of the menu frame (MenuCore::SubRectEditorBase).
namespace MenuCore::SubRectKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Bottom;
extern const AVTreeKey Left;
extern const AVTreeKey Right;
extern const AVTreeKey Top;
extern const KeyGroup kGroup;
} // namespace MenuCore::SubRectKeys

// "Shadow": the look of a shadow (MenuCore::ShadowEditorBase).
namespace MenuCore::ShadowKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Angle;
extern const AVTreeKey Blur;
extern const AVTreeKey Color;
extern const AVTreeKey Distance;
extern const AVTreeKey Opacity;
extern const KeyGroup kGroup;
} // namespace MenuCore::ShadowKeys

// "Size": an integer width and height (MenuCore::SizeEditorBase).
namespace MenuCore::SizeKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Height;
extern const AVTreeKey Width;
extern const KeyGroup kGroup;
} // namespace MenuCore::SizeKeys

// "ColorContrast": a colour with a contrast (MenuCore::ColorContrastEditorBase).
namespace MenuCore::ColorContrastKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Color;
extern const AVTreeKey Contrast;
extern const KeyGroup kGroup;
} // namespace MenuCore::ColorContrastKeys

// "DefaultsEffects": the default look of new text and effects (MenuCore::DefaultsEffectsEditorBase).
namespace MenuCore::DefaultsEffectsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey alignRelativeToPage;
extern const AVTreeKey DeltaHSL;
extern const AVTreeKey Font;
extern const AVTreeKey HSL;
extern const AVTreeKey Language;
extern const AVTreeKey Shadow;
extern const KeyGroup kGroup;
} // namespace MenuCore::DefaultsEffectsKeys

// "AlphaMask": the alpha mask of a thumbnail (MenuCore::AlphaMaskEditorBase).
namespace MenuCore::AlphaMaskKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey On;
extern const AVTreeKey Stream;
extern const KeyGroup kGroup;
} // namespace MenuCore::AlphaMaskKeys
