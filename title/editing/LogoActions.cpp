// The "logo", "style manipulation" and "link" actions: logo graphics sized to their image, a logo put
// into the text at the caret or shown by a new graphic, an embellishment moved within the selection's
// styles, and the link flag raised for the attribute editors.
#include <cmath>

#include "title/editing/ActionConditions.h"
#include "title/editing/LayoutActions.h"
#include "title/editing/LayoutStateEdit.h"
#include "title/editing/NavigationReading.h"
#include "title/editing/TextAttributesState.h"

namespace Lumaret::Implementation {

namespace {

// The parameters an insertion reads back from the structure that fired it.
struct LogoParameters {
    char16_t name[2048] = {};
    bool named = false;
    double x = 0;
    double y = 0;
    double aspect = 1.0;

    void Read(Lumaret::Structure* structure, bool position) {
        // The accessor cuts a longer name to the buffer and terminates it.
        named = static_cast<Lumaret::KeyAccess::Read::WString*>(structure)->Get("filename", name, 2048) == 0;
        name[2047] = 0;
        auto* const read = static_cast<Lumaret::KeyAccess::Read::BasicTypes*>(structure);
        double value = 0;
        if (position) {
            if (read->GetReal("x", &value) == 0) x = value;
            if (read->GetReal("y", &value) == 0) y = value;
        }
        if (read->GetReal("pixel aspect ratio", &value) == 0) aspect = value;
    }
    // A value a host wrote that no document can hold.
    bool Finite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(aspect); }
};

// The file reference, the logo and its record; 0 when no logo could be made.
uint32_t MakeLogo(LDLayout layout, const LogoParameters& parameters) {
    const uint32_t file = parameters.named ? LDAddLogoFileReference(layout, parameters.name) : 0;
    const uint32_t logo = LDCreateLogo(layout);
    if (logo == 0) return 0;
    restrel::LogoData record{2, 0, 0, 0, 1.0, 1.0, 1.0};
    if (parameters.named && LDGetLogo(layout, logo, &record) != 0) {
        record.fileReference = file;
        record.pixelAspect = parameters.aspect;
        LDSetLogo(layout, logo, &record);
    }
    return logo;
}

} // namespace

void NaturalLogoSizeAction::Perform() {
    std::vector<uint16_t> ids;
    if (state_ != nullptr && state_->GetSelectedLogoGraphics(&ids)) (void)state_->SizeGraphicsToLogo(ids);
}

void NaturalLogoAspectAction::Perform() {
    std::vector<uint16_t> ids;
    if (state_ != nullptr && state_->GetSelectedLogoGraphics(&ids))
        (void)state_->FitGraphicsToLogoAspect(ids);
}

bool NaturalLogoSizeAction::IsAvailable() {
    std::vector<uint16_t> ids;
    return state_ != nullptr && state_->GetSelectedLogoGraphics(&ids) && !ids.empty();
}

void InsertTextLogoAction::PerformWith(Lumaret::Structure* structure) {
    if (state_ == nullptr || structure == nullptr) return;
    LogoParameters parameters;
    parameters.Read(structure, false);
    if (!parameters.Finite()) return;
    // One write bracket: the character, the logo and its place appear together to any reader.
    const EditingWriting writing(state_->GetNavigationLayout());
    if (writing.Handle() == nullptr) return;
    const char16_t space = u'\u00A0';
    state_->InsertText(&space, 1);
    ObjectTextPosition caret;
    if (!state_->GetCaret(&caret) || caret.index <= 0) return;
    const uint32_t logo = MakeLogo(writing.Handle(), parameters);
    if (logo == 0) return;
    LDSetCharLogo(writing.Handle(), caret.id, caret.index - 1, int32_t(logo));
    state_->SetFirst();
}

bool InsertTextLogoAction::IsAvailable() {
    if (state_ == nullptr) return false;
    const ReadLock lock(state_->GetNavigationLayout());
    return lock.IsLocked() && (state_->IsKind(2) || state_->IsKind(1));
}

void InsertGraphicLogoAction::PerformWith(Lumaret::Structure* structure) {
    if (state_ == nullptr || structure == nullptr) return;
    LogoParameters parameters;
    parameters.Read(structure, true);
    if (!parameters.Finite()) return;
    const EditingWriting writing(state_->GetNavigationLayout());
    if (writing.Handle() == nullptr) return;
    const uint32_t logo = MakeLogo(writing.Handle(), parameters);
    if (logo == 0) return;
    const uint16_t id =
        LDCreateObject(writing.Handle(), uint32_t(state_->GetCurrentLayer()), parameters.x, parameters.y, 12);
    state_->SetFirst();
    if (id == 0) return;
    LDSetGraphicLogo(writing.Handle(), id, logo);
    state_->SelectObject(id);
    (void)state_->SizeGraphicToLogo(id);
}

void MoveEmbelishmentTrigger(Lumaret::Structure* structure, void* state) {
    if (structure == nullptr || state == nullptr) return;
    int32_t source = 0;
    int32_t destination = 0;
    auto* const read = static_cast<Lumaret::KeyAccess::Read::BasicTypes*>(structure);
    if (read->GetInteger("source embelishment", &source) != 0 ||
        read->GetInteger("destination embelishment", &destination) != 0)
        return;
    // Outside 0 to 11 the style operation refuses and nothing changes; the action does not clamp.
    (void)static_cast<LayoutStateEdit*>(state)->MoveSelectionEmbellishment(source, destination);
}

void LinkWithinObjects::SetStates(TextAttributesState* attributes, LayoutStateEdit* state) {
    attributes_ = attributes;
    state_ = state;
}

void LinkWithinObjects::PerformWith(Lumaret::Structure* structure) {
    if (attributes_ != nullptr && structure != nullptr) attributes_->MarkLinkWithinObjects();
}

bool LinkWithinObjects::IsAvailable() {
    return state_ != nullptr && AnythingSelected(state_);
}

} // namespace Lumaret::Implementation
