// Descriptors of the least forms of the menu schema classes that project nodes hold: menu, colour, menu
// defaults, font, shadow, rectangle, menu items and their stream layers.
#include "dvd/schemas/menu/MenuSchemas.h"

#include <iterator>

#include "dvd/model/TrackSchemas.h"

// clang-format off
namespace MenuCore {

namespace {

constinit const SchemaChild kMenuItemChildren[] = {
    {&MenuItemKeys::GroupedItems, SchemaChildKind::Array, &MenuItemEditorBase::kSchema, &MenuItemKeys::GroupedItemsElement},
    {&MenuItemKeys::ImageLayer, SchemaChildKind::Tree, &ImageLayerEditorBase::kSchema, nullptr},
    {&MenuItemKeys::SubpictureLayer, SchemaChildKind::Tree, &SubpictureLayerEditorBase::kSchema, nullptr},
    {&MenuItemKeys::ThumbLayer, SchemaChildKind::Tree, &ThumbLayerEditorBase::kSchema, nullptr},
};
constinit const SchemaChild kImageLayerChildren[] = {
    {&ImageLayerKeys::Stream, SchemaChildKind::Tree, &DravelCore::StreamRefEditorBase::kSchema, nullptr},
};
constinit const SchemaChild kSubpictureLayerChildren[] = {
    {&SubpictureLayerKeys::Stream, SchemaChildKind::Tree, &DravelCore::StreamRefEditorBase::kSchema, nullptr},
};
constinit const SchemaChild kThumbLayerChildren[] = {
    {&ThumbLayerKeys::AlphaMask, SchemaChildKind::Tree, &AlphaMaskEditorBase::kSchema, nullptr},
};
constinit const SchemaChild kAlphaMaskChildren[] = {
    {&AlphaMaskKeys::Stream, SchemaChildKind::Tree, &DravelCore::StreamRefEditorBase::kSchema, nullptr},
};

} // namespace

constinit const SchemaClass MenuEditorBase::kSchema{"MenuCore::MenuEditorBase", &MenuKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass MenuItemEditorBase::kSchema{"MenuCore::MenuItemEditorBase", &MenuItemKeys::kGroup,
    std::begin(kMenuItemChildren), std::end(kMenuItemChildren)};
constinit const SchemaClass ImageLayerEditorBase::kSchema{"MenuCore::ImageLayerEditorBase", &ImageLayerKeys::kGroup,
    std::begin(kImageLayerChildren), std::end(kImageLayerChildren)};
constinit const SchemaClass SubpictureLayerEditorBase::kSchema{"MenuCore::SubpictureLayerEditorBase", &SubpictureLayerKeys::kGroup,
    std::begin(kSubpictureLayerChildren), std::end(kSubpictureLayerChildren)};
constinit const SchemaClass ThumbLayerEditorBase::kSchema{"MenuCore::ThumbLayerEditorBase", &ThumbLayerKeys::kGroup,
    std::begin(kThumbLayerChildren), std::end(kThumbLayerChildren)};
constinit const SchemaClass AlphaMaskEditorBase::kSchema{"MenuCore::AlphaMaskEditorBase", &AlphaMaskKeys::kGroup,
    std::begin(kAlphaMaskChildren), std::end(kAlphaMaskChildren)};
constinit const SchemaClass HSLEditorBase::kSchema{"MenuCore::HSLEditorBase", &HSLKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass DefaultsEffectsEditorBase::kSchema{"MenuCore::DefaultsEffectsEditorBase", &DefaultsEffectsKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass FontEditorBase::kSchema{"MenuCore::FontEditorBase", &FontKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass ShadowEditorBase::kSchema{"MenuCore::ShadowEditorBase", &ShadowKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass RectEditorBase::kSchema{"MenuCore::RectEditorBase", &RectKeys::kGroup, nullptr, nullptr};

} // namespace MenuCore
// clang-format on
