// Editors of the project's overview, its to-do list and its automatic build settings: the overview's
// operations.
#include "dvd/model/OverviewEditors.h"

namespace {

constexpr uint32_t kOverviewFrameWidth = 720;
constexpr uint32_t kOverviewNTSCHeight = 480;
constexpr uint32_t kOverviewPALHeight = 576;

} // namespace

int32_t DROverViewEditor::GetSelectionFocus() const {
    return static_cast<int32_t>(DROverviewEditorBase::GetSelectionFocus());
}

void DROverViewEditor::SetSelectionFocus(int32_t focus) {
    DROverviewEditorBase::SetSelectionFocus(static_cast<uint32_t>(focus));
}

DROverViewEditor::FrameSize DROverViewEditor::GetFrameSize() const {
    return FrameSize{kOverviewFrameWidth, GetIsNTSC() ? kOverviewNTSCHeight : kOverviewPALHeight};
}

MenuCore::DefaultsEffectsEditor DROverViewEditor::GetDefaults() {
    return MenuCore::DefaultsEffectsEditor(GetDefaultsNode());
}
