// Descriptors and child getters of the master options, their layer options and their T5 text.
#include "dvd/schemas/image/MasterOptions.h"

#include <iterator>

// clang-format off
namespace Image {

namespace {
constinit const SchemaChild kMasterOptionsChildren[] = {
    {&MasterOptionsKeys::layers, SchemaChildKind::Tree, &LayerOptionsEditorBase::kSchema, nullptr},
    {&MasterOptionsKeys::t5Text, SchemaChildKind::Tree, &T5TextEditorBase::kSchema, nullptr},
};
} // namespace

constinit const SchemaClass LayerOptionsEditorBase::kSchema{"Image::LayerOptionsEditorBase", &LayerOptionsKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass T5TextEditorBase::kSchema{"Image::T5TextEditorBase", &T5TextKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass MasterOptionsEditorBase::kSchema{"Image::MasterOptionsEditorBase", &MasterOptionsKeys::kGroup,
    std::begin(kMasterOptionsChildren), std::end(kMasterOptionsChildren)};
// clang-format on

LayerOptions& MasterOptionsEditorBase::GetLayers(LayerOptions& out) {
    out = LayerOptions(GetLayersNode());
    return out;
}

T5Text& MasterOptionsEditorBase::GetT5Text(T5Text& out) {
    out = T5Text(GetT5TextNode());
    return out;
}

void RegisterMasterOptionsPrototypes() {
    MasterOptionsEditorBase::kSchema.SetPrototype(MasterOptions());
    LayerOptionsEditorBase::kSchema.SetPrototype(LayerOptions());
    T5TextEditorBase::kSchema.SetPrototype(T5Text());
}

} // namespace Image
