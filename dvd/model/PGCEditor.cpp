// The hand-written editor of a program chain: domain codes, overview, tracks, parent list,
// start-up registration.
#include "dvd/model/PGCEditor.h"

#include <iterator>

#include "dvd/model/KeywordTable.h"
#include "dvd/model/PGCOverviewEditor.h"
#include "dvd/model/TrackArray.h"
#include "dvd/vocabulary/ProgramChainKeys.h"

int32_t PGCEditor::GetDomainType() const {
    const int32_t code = KeywordTable::TextToCode(std::size(DravelCore::PGCKeys::kDomainTexts), GetDomain(),
                                                  DravelCore::PGCKeys::kDomainTexts);
    return code == -1 ? DravelCore::PGCKeys::kOtherDomainCode : code;
}

void PGCEditor::SetDomainType(int32_t code) {
    SetDomain(KeywordTable::CodeToText(std::size(DravelCore::PGCKeys::kDomainTexts),
                                       DravelCore::PGCKeys::kDomainTexts, code));
}

bool PGCEditor::IsMenu() const {
    const int32_t code = GetDomainType();
    return code == 2 || code == 3;
}

PGCOverviewEditor PGCEditor::GetOverview() {
    return PGCOverviewEditor(GetOverviewNode());
}

TrackArray PGCEditor::GetTrackArray() {
    return TrackArray(GetTrackNode());
}

PGCArray* PGCEditor::GetParentPGCArray() const {
    return dynamic_cast<PGCArray*>(&GetParentEditor());
}

void PGCEditor::SetPrototype(const PGCEditor& prototype) {
    DravelCore::PGCEditorBase::kSchema.SetPrototype(prototype);
}

void PGCEditor::RegisterPrototypes() {
    PGCOverviewEditor::RegisterPrototype();
    SetElementPrototype(DravelCore::PGCKeys::trackElement, TrackArray());
    TrackEditor::RegisterPrototypes();
    SetPrototype(PGCEditor());
}
