// The subtitle-import parameters: descriptors of the node and its Contrast child, and the colour-group reset.
#include "dvd/session/model/SubImportParam.h"

#include <iterator>

#include "dvd/schemas/menu/MenuSchemas.h"

namespace SubImportParam {

namespace {
// clang-format off
constinit const SchemaChild kSubImportParamChildren[] = {
    {&SubImportParamKeys::Contrast, SchemaChildKind::Tree, &kContrastSchema, nullptr},
    {&SubImportParamKeys::SubtitleFont, SchemaChildKind::Tree, &MenuCore::FontEditorBase::kSchema, nullptr},
    {&SubImportParamKeys::SubtitleRect, SchemaChildKind::Tree, &MenuCore::RectEditorBase::kSchema, nullptr},
};
// clang-format on
} // namespace

// The child table is passed as a begin and end pair, so a child added to the array is picked up
// without a count to update. constinit fixes the table before any run-time initialisation.
constinit const SchemaClass SubImportParamEditorBase::kSchema{
    "SubImportParam::SubImportParamEditorBase", &SubImportParamKeys::kGroup,
    std::begin(kSubImportParamChildren), std::end(kSubImportParamChildren)};

// Two null pointers give an empty child range: Contrast has keys but no child nodes.
constinit const SchemaClass kContrastSchema{"SubImportParam::Contrast", &ContrastKeys::kGroup, nullptr,
                                            nullptr};

SubImportParamEditorBase::~SubImportParamEditorBase() = default;

void BindContrast(AVTreeMultiNode* node, uint32_t flags) {
    kContrastSchema.BindSchema(node, flags);
}

} // namespace SubImportParam

// Prototypes are editor objects set at run time, so the constant tables above do not contain them
// until this has run.
void SubImportParam::SubImportParamEditorBase::RegisterPrototypes() {
    kContrastSchema.SetPrototype(ContrastEditor());
    kSchema.SetPrototype(SubImportParamEditor());
}

// The reset value is group 1, not 0.
void SubImportParamEditor::ResetColorGroup() {
    SetColorGroup(1);
}
