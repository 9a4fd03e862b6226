// Key definitions of a DVD menu and of the colour, font, effect and geometry nodes that menus share.
#include "dvd/vocabulary/MenuKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace MenuCore::MenuKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Menu");
const AVTreeKey ArtSize = AVTreeKey::MakeTree("ArtSize", 0);
const AVTreeKey autoRouteAllButtons = AVTreeKey::MakeBool("autoRouteAllButtons", true, 0, 1);
const AVTreeKey ColorInfo = AVTreeKey::MakeTree("ColorInfo", 2);
const AVTreeKey compiled = AVTreeKey::MakeBool("compiled", false, 0, 3);
const AVTreeKey defaultButton = AVTreeKey::MakeInt("defaultButton", 0, 0, 4);
const AVTreeKey Defaults = AVTreeKey::MakeTree("Defaults", 5);
const AVTreeKey forceSelect = AVTreeKey::MakeInt("forceSelect", 0, 0, 6);
const AVTreeKey isMotionBkgd = AVTreeKey::MakeBool("isMotionBkgd", false, 0, 7);
const AVTreeKey isMotionThumb = AVTreeKey::MakeBool("isMotionThumb", false, 0, 8);
const AVTreeKey locked = AVTreeKey::MakeBool("locked", false, 0, 9);
const AVTreeKey MenuItems = AVTreeKey::MakeArray("MenuItems", 10);
const AVTreeKey motionDuration = AVTreeKey::MakeDouble("motionDuration", 0.0, 0, 11);
const AVTreeKey motionPreview = AVTreeKey::MakeBool("motionPreview", false, 0, 12);
const AVTreeKey TemplateLayout = AVTreeKey::MakeInt("TemplateLayout", 0, 0, 13);
const AVTreeKey wrapButtonsDuringAutoRoute = AVTreeKey::MakeBool("wrapButtonsDuringAutoRoute", true, 0, 14);
NameRecord MenuItemsElement("MenuItem");
constinit const AVTreeKey* const kKeys[] = {
    &ArtSize, &autoRouteAllButtons, &ColorInfo, &compiled, &defaultButton, &Defaults, &forceSelect,
    &isMotionBkgd, &isMotionThumb, &locked, &MenuItems, &motionDuration, &motionPreview, &TemplateLayout,
    &wrapButtonsDuringAutoRoute,
};
constinit const ElementRecord kElements[] = {
    {&MenuItems, &MenuItemsElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace MenuCore::MenuKeys

namespace MenuCore::MenuCoreKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("MenuCore");
const AVTreeKey Menu = AVTreeKey::MakeTree("Menu", 0);
constinit const AVTreeKey* const kKeys[] = {
    &Menu,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace MenuCore::MenuCoreKeys

namespace MenuCore::ColorInfoKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("ColorInfo");
const AVTreeKey buttonColor1 = AVTreeKey::MakeTree("buttonColor1", 0);
const AVTreeKey buttonColor2 = AVTreeKey::MakeTree("buttonColor2", 1);
const AVTreeKey buttonColor3 = AVTreeKey::MakeTree("buttonColor3", 2);
const AVTreeKey SPUColors = AVTreeKey::MakeTree("SPUColors", 3);
const AVTreeKey SPUContrast = AVTreeKey::MakeTree("SPUContrast", 4);
constinit const AVTreeKey* const kKeys[] = {
    &buttonColor1, &buttonColor2, &buttonColor3, &SPUColors, &SPUContrast,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace MenuCore::ColorInfoKeys

namespace MenuCore::DeltaHSLKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("DeltaHSL");
const AVTreeKey Hue = AVTreeKey::MakeDouble("Hue", 0.0, 0, 0);
const AVTreeKey Lightness = AVTreeKey::MakeDouble("Lightness", 0.0, 0, 1);
const AVTreeKey Saturation = AVTreeKey::MakeDouble("Saturation", 0.0, 0, 2);
constinit const AVTreeKey* const kKeys[] = {
    &Hue, &Lightness, &Saturation,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace MenuCore::DeltaHSLKeys

namespace MenuCore::HSLKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("HSL");
const AVTreeKey Hue = AVTreeKey::MakeDouble("Hue", 0.0, 0, 0);
const AVTreeKey Lightness = AVTreeKey::MakeDouble("Lightness", 0.0, 0, 1);
const AVTreeKey Saturation = AVTreeKey::MakeDouble("Saturation", 0.0, 0, 2);
constinit const AVTreeKey* const kKeys[] = {
    &Hue, &Lightness, &Saturation,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace MenuCore::HSLKeys

namespace MenuCore::FontKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Font");
const AVTreeKey Color = AVTreeKey::MakeTree("Color", 0);
const AVTreeKey Face = AVTreeKey::MakeString("Face", "Arial", 0, 1);
const AVTreeKey Script = AVTreeKey::MakeInt("Script", 0, 0, 2);
const AVTreeKey Size = AVTreeKey::MakeInt("Size", 12, 0, 3);
const AVTreeKey Style = AVTreeKey::MakeInt("Style", 0, 0, 4);
const AVTreeKey UniCharSet = AVTreeKey::MakeInt("UniCharSet", -1, 0, 5);
constinit const AVTreeKey* const kKeys[] = {
    &Color, &Face, &Script, &Size, &Style, &UniCharSet,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace MenuCore::FontKeys

namespace MenuCore::PointKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Point");
const AVTreeKey X = AVTreeKey::MakeInt("X", 0, 0, 0);
const AVTreeKey Y = AVTreeKey::MakeInt("Y", 0, 0, 1);
constinit const AVTreeKey* const kKeys[] = {
    &X, &Y,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace MenuCore::PointKeys

namespace MenuCore::RectKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Rect");
const AVTreeKey Bottom = AVTreeKey::MakeInt("Bottom", 0, 0, 0);
const AVTreeKey Left = AVTreeKey::MakeInt("Left", 0, 0, 1);
const AVTreeKey Right = AVTreeKey::MakeInt("Right", 0, 0, 2);
const AVTreeKey Top = AVTreeKey::MakeInt("Top", 0, 0, 3);
constinit const AVTreeKey* const kKeys[] = {
    &Bottom, &Left, &Right, &Top,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace MenuCore::RectKeys

namespace MenuCore::SubRectKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("SubRect");
const AVTreeKey Bottom = AVTreeKey::MakeDouble("Bottom", 0.0, 0, 0);
const AVTreeKey Left = AVTreeKey::MakeDouble("Left", 0.0, 0, 1);
const AVTreeKey Right = AVTreeKey::MakeDouble("Right", 0.0, 0, 2);
const AVTreeKey Top = AVTreeKey::MakeDouble("Top", 0.0, 0, 3);
constinit const AVTreeKey* const kKeys[] = {
    &Bottom, &Left, &Right, &Top,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace MenuCore::SubRectKeys

namespace MenuCore::ShadowKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Shadow");
const AVTreeKey Angle = AVTreeKey::MakeDouble("Angle", 0.0, 0, 0);
const AVTreeKey Blur = AVTreeKey::MakeDouble("Blur", 1.0, 0, 1);
const AVTreeKey Color = AVTreeKey::MakeTree("Color", 2);
const AVTreeKey Distance = AVTreeKey::MakeDouble("Distance", 0.0, 0, 3);
const AVTreeKey Opacity = AVTreeKey::MakeDouble("Opacity", 1.0, 0, 4);
constinit const AVTreeKey* const kKeys[] = {
    &Angle, &Blur, &Color, &Distance, &Opacity,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace MenuCore::ShadowKeys

namespace MenuCore::SizeKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Size");
const AVTreeKey Height = AVTreeKey::MakeInt("Height", 0, 0, 0);
const AVTreeKey Width = AVTreeKey::MakeInt("Width", 0, 0, 1);
constinit const AVTreeKey* const kKeys[] = {
    &Height, &Width,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace MenuCore::SizeKeys

namespace MenuCore::ColorContrastKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("ColorContrast");
const AVTreeKey Color = AVTreeKey::MakeTree("Color", 0);
const AVTreeKey Contrast = AVTreeKey::MakeDouble("Contrast", 0.0, 0, 1);
constinit const AVTreeKey* const kKeys[] = {
    &Color, &Contrast,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace MenuCore::ColorContrastKeys

namespace MenuCore::DefaultsEffectsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("DefaultsEffects");
const AVTreeKey alignRelativeToPage = AVTreeKey::MakeBool("alignRelativeToPage", false, 0, 0);
const AVTreeKey DeltaHSL = AVTreeKey::MakeTree("DeltaHSL", 1);
const AVTreeKey Font = AVTreeKey::MakeTree("Font", 2);
const AVTreeKey HSL = AVTreeKey::MakeTree("HSL", 3);
const AVTreeKey Language = AVTreeKey::MakeInt("Language", 0, 0, 4);
const AVTreeKey Shadow = AVTreeKey::MakeTree("Shadow", 5);
constinit const AVTreeKey* const kKeys[] = {
    &alignRelativeToPage, &DeltaHSL, &Font, &HSL, &Language, &Shadow,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace MenuCore::DefaultsEffectsKeys

namespace MenuCore::AlphaMaskKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("AlphaMask");
const AVTreeKey On = AVTreeKey::MakeBool("On", false, 0, 0);
const AVTreeKey Stream = AVTreeKey::MakeTree("Stream", 1);
constinit const AVTreeKey* const kKeys[] = {
    &On, &Stream,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace MenuCore::AlphaMaskKeys

// clang-format on
