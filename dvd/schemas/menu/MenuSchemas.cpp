// The menu schema: descriptors of the menu, its items and their layers, and the typed child getters
// that answer the hand-written editors.
#include "dvd/schemas/menu/MenuSchemas.h"

#include <iterator>

#include "dvd/model/CommandEditor.h"
#include "dvd/model/ProgramChainSchemas.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackSchemas.h"
#include "dvd/schemas/menu/MenuEditors.h"

// clang-format off
namespace MenuCore {

namespace {

constinit const SchemaChild kMenuChildren[] = {
    {&MenuKeys::ArtSize, SchemaChildKind::Tree, &SizeEditorBase::kSchema, nullptr},
    {&MenuKeys::ColorInfo, SchemaChildKind::Tree, &ColorInfoEditorBase::kSchema, nullptr},
    {&MenuKeys::Defaults, SchemaChildKind::Tree, &DefaultsEffectsEditorBase::kSchema, nullptr},
    {&MenuKeys::MenuItems, SchemaChildKind::Array, &MenuItemEditorBase::kSchema, &MenuKeys::MenuItemsElement},
};
constinit const SchemaChild kMenuItemChildren[] = {
    {&MenuItemKeys::Bounds, SchemaChildKind::Tree, &SubRectEditorBase::kSchema, nullptr},
    {&MenuItemKeys::GroupedItems, SchemaChildKind::Array, &MenuItemEditorBase::kSchema, &MenuItemKeys::GroupedItemsElement},
    {&MenuItemKeys::HLILayer, SchemaChildKind::Tree, &HLILayerEditorBase::kSchema, nullptr},
    {&MenuItemKeys::ImageLayer, SchemaChildKind::Tree, &ImageLayerEditorBase::kSchema, nullptr},
    {&MenuItemKeys::ShadowLayer, SchemaChildKind::Tree, &ShadowLayerEditorBase::kSchema, nullptr},
    {&MenuItemKeys::SubpictureLayer, SchemaChildKind::Tree, &SubpictureLayerEditorBase::kSchema, nullptr},
    {&MenuItemKeys::TextLayer, SchemaChildKind::Tree, &TextLayerEditorBase::kSchema, nullptr},
    {&MenuItemKeys::ThumbLayer, SchemaChildKind::Tree, &ThumbLayerEditorBase::kSchema, nullptr},
    {&MenuItemKeys::TrueBounds, SchemaChildKind::Tree, &SubRectEditorBase::kSchema, nullptr},
};
constinit const SchemaChild kHLILayerChildren[] = {
    {&HLILayerKeys::Commands, SchemaChildKind::Array, &DravelCore::CommandEditorBase::kSchema, &HLILayerKeys::CommandsElement},
};
constinit const SchemaChild kImageLayerChildren[] = {
    {&ImageLayerKeys::BoundingRect, SchemaChildKind::Tree, &SubRectEditorBase::kSchema, nullptr},
    {&ImageLayerKeys::Color, SchemaChildKind::Tree, &DeltaHSLEditorBase::kSchema, nullptr},
    {&ImageLayerKeys::Stream, SchemaChildKind::Tree, &DravelCore::StreamRefEditorBase::kSchema, nullptr},
    {&ImageLayerKeys::SubRect, SchemaChildKind::Tree, &SubRectEditorBase::kSchema, nullptr},
};
constinit const SchemaChild kShadowLayerChildren[] = {
    {&ShadowLayerKeys::Parameters, SchemaChildKind::Tree, &ShadowEditorBase::kSchema, nullptr},
};
constinit const SchemaChild kSubpictureLayerChildren[] = {
    {&SubpictureLayerKeys::BoundingRect, SchemaChildKind::Tree, &SubRectEditorBase::kSchema, nullptr},
    {&SubpictureLayerKeys::Stream, SchemaChildKind::Tree, &DravelCore::StreamRefEditorBase::kSchema, nullptr},
    {&SubpictureLayerKeys::SubRect, SchemaChildKind::Tree, &SubRectEditorBase::kSchema, nullptr},
};
constinit const SchemaChild kTextLayerChildren[] = {
    {&TextLayerKeys::BoundingRect, SchemaChildKind::Tree, &SubRectEditorBase::kSchema, nullptr},
    {&TextLayerKeys::Color, SchemaChildKind::Tree, &HSLEditorBase::kSchema, nullptr},
    {&TextLayerKeys::Font, SchemaChildKind::Tree, &FontEditorBase::kSchema, nullptr},
    {&TextLayerKeys::SubRect, SchemaChildKind::Tree, &SubRectEditorBase::kSchema, nullptr},
};
constinit const SchemaChild kThumbLayerChildren[] = {
    {&ThumbLayerKeys::AlphaMask, SchemaChildKind::Tree, &AlphaMaskEditorBase::kSchema, nullptr},
    {&ThumbLayerKeys::BoundingRect, SchemaChildKind::Tree, &SubRectEditorBase::kSchema, nullptr},
    {&ThumbLayerKeys::ThumbRect, SchemaChildKind::Tree, &SubRectEditorBase::kSchema, nullptr},
};

} // namespace

constinit const SchemaClass MenuEditorBase::kSchema{"MenuCore::MenuEditorBase", &MenuKeys::kGroup,
    std::begin(kMenuChildren), std::end(kMenuChildren)};
constinit const SchemaClass MenuItemEditorBase::kSchema{"MenuCore::MenuItemEditorBase", &MenuItemKeys::kGroup,
    std::begin(kMenuItemChildren), std::end(kMenuItemChildren)};
constinit const SchemaClass HLILayerEditorBase::kSchema{"MenuCore::HLILayerEditorBase", &HLILayerKeys::kGroup,
    std::begin(kHLILayerChildren), std::end(kHLILayerChildren)};
constinit const SchemaClass ImageLayerEditorBase::kSchema{"MenuCore::ImageLayerEditorBase", &ImageLayerKeys::kGroup,
    std::begin(kImageLayerChildren), std::end(kImageLayerChildren)};
constinit const SchemaClass ShadowLayerEditorBase::kSchema{"MenuCore::ShadowLayerEditorBase", &ShadowLayerKeys::kGroup,
    std::begin(kShadowLayerChildren), std::end(kShadowLayerChildren)};
constinit const SchemaClass SubpictureLayerEditorBase::kSchema{"MenuCore::SubpictureLayerEditorBase", &SubpictureLayerKeys::kGroup,
    std::begin(kSubpictureLayerChildren), std::end(kSubpictureLayerChildren)};
constinit const SchemaClass TextLayerEditorBase::kSchema{"MenuCore::TextLayerEditorBase", &TextLayerKeys::kGroup,
    std::begin(kTextLayerChildren), std::end(kTextLayerChildren)};
constinit const SchemaClass ThumbLayerEditorBase::kSchema{"MenuCore::ThumbLayerEditorBase", &ThumbLayerKeys::kGroup,
    std::begin(kThumbLayerChildren), std::end(kThumbLayerChildren)};
// clang-format on

// ---- Menu

MenuItemArray MenuEditorBase::GetMenuItems() {
    return MenuItemArray(GetMenuItemsNode());
}

MenuItemEditor MenuEditorBase::GetMenuItem(uint32_t index) {
    return GetMenuItems().GetAt(index);
}

// ---- Menu item

MenuItemArray MenuItemEditorBase::GetGroupedItems() {
    return MenuItemArray(GetGroupedItemsNode());
}

HLILayerEditor& MenuItemEditorBase::GetHLILayer(HLILayerEditor& layer) {
    layer = HLILayerEditor(GetHLILayerNode());
    return layer;
}

ImageLayerEditor& MenuItemEditorBase::GetImageLayer(ImageLayerEditor& layer) {
    layer = ImageLayerEditor(GetImageLayerNode());
    return layer;
}

ShadowLayerEditor& MenuItemEditorBase::GetShadowLayer(ShadowLayerEditor& layer) {
    layer = ShadowLayerEditor(GetShadowLayerNode());
    return layer;
}

SubpictureLayerEditor& MenuItemEditorBase::GetSubpictureLayer(SubpictureLayerEditor& layer) {
    layer = SubpictureLayerEditor(GetSubpictureLayerNode());
    return layer;
}

TextLayerEditor& MenuItemEditorBase::GetTextLayer(TextLayerEditor& layer) {
    layer = TextLayerEditor(GetTextLayerNode());
    return layer;
}

ThumbLayerEditor& MenuItemEditorBase::GetThumbLayer(ThumbLayerEditor& layer) {
    layer = ThumbLayerEditor(GetThumbLayerNode());
    return layer;
}

// ---- Layers

CommandArray HLILayerEditorBase::GetCommands() {
    return CommandArray(GetCommandsNode());
}

StreamRefEditor& ImageLayerEditorBase::GetStream(StreamRefEditor& stream) {
    stream = StreamRefEditor(GetStreamNode());
    return stream;
}

StreamRefEditor& SubpictureLayerEditorBase::GetStream(StreamRefEditor& stream) {
    stream = StreamRefEditor(GetStreamNode());
    return stream;
}

} // namespace MenuCore
