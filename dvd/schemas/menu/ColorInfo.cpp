// The colour information of a menu: descriptor and the choice of a button colour scheme by number.
#include "dvd/schemas/menu/ColorInfo.h"

#include <iterator>

// clang-format off
namespace MenuCore {

namespace {

constinit const SchemaChild kColorInfoChildren[] = {
    {&ColorInfoKeys::buttonColor1, SchemaChildKind::Tree, &Stream::HLIButtonColorEditorBase::kSchema, nullptr},
    {&ColorInfoKeys::buttonColor2, SchemaChildKind::Tree, &Stream::HLIButtonColorEditorBase::kSchema, nullptr},
    {&ColorInfoKeys::buttonColor3, SchemaChildKind::Tree, &Stream::HLIButtonColorEditorBase::kSchema, nullptr},
    {&ColorInfoKeys::SPUColors, SchemaChildKind::Tree, &Stream::HLIColorEditorBase::kSchema, nullptr},
    {&ColorInfoKeys::SPUContrast, SchemaChildKind::Tree, &Stream::HLIColorEditorBase::kSchema, nullptr},
};

} // namespace

constinit const SchemaClass ColorInfoEditorBase::kSchema{"MenuCore::ColorInfoEditorBase", &ColorInfoKeys::kGroup,
    std::begin(kColorInfoChildren), std::end(kColorInfoChildren)};
// clang-format on

void ColorInfoEditor::GetButtonColor(int32_t kind, Stream::HLIButtonColorEditor& colors) {
    switch (kind) {
    case 1:
        GetButtonColor1(colors);
        break;
    case 2:
        GetButtonColor2(colors);
        break;
    case 3:
        GetButtonColor3(colors);
        break;
    default:
        break;
    }
}

} // namespace MenuCore
