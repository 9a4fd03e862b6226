// The hand-written editor of a program chain's overview: its user-visible name as narrow text.
#include "dvd/model/PGCOverviewEditor.h"

#include "dvd/platform/base/text/TextConversion.h"

std::string PGCOverviewEditor::GetUserName() const {
    return WideToNarrow(PGCOverviewEditorBase::GetUserName());
}

void PGCOverviewEditor::SetUserName(const std::string& name) {
    PGCOverviewEditorBase::SetUserName(NarrowToWide(name));
}

void PGCOverviewEditor::RegisterPrototype() {
    DravelCore::PGCOverviewEditorBase::kSchema.SetPrototype(PGCOverviewEditor());
}
