// Descriptors of the least forms of the menu schema classes that project nodes hold: menu, colour, menu
// defaults, font, shadow, rectangle.
#include "dvd/schemas/menu/MenuSchemas.h"

#include "dvd/vocabulary/MenuKeys.h"

// clang-format off
namespace MenuCore {

constinit const SchemaClass MenuEditorBase::kSchema{"MenuCore::MenuEditorBase", &MenuKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass HSLEditorBase::kSchema{"MenuCore::HSLEditorBase", &HSLKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass DefaultsEffectsEditorBase::kSchema{"MenuCore::DefaultsEffectsEditorBase", &DefaultsEffectsKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass FontEditorBase::kSchema{"MenuCore::FontEditorBase", &FontKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass ShadowEditorBase::kSchema{"MenuCore::ShadowEditorBase", &ShadowKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass RectEditorBase::kSchema{"MenuCore::RectEditorBase", &RectKeys::kGroup, nullptr, nullptr};

} // namespace MenuCore
// clang-format on
