// The style structures: style uses of the selection, their merge and their commit.
#include "title/editing/editors/StyleStructures.h"

#include <algorithm>

namespace Lumaret::Implementation {

namespace {

// Gathers where the selection uses each style, merges those styles into one poly-style editor and
// writes the edits back. A round starts with ClearTargets, which keeps the old style ids for
// comparison, then AddTarget for each use, then Refresh to load the editor; Commit later walks the
// same map of uses. The editor is deleted through the callback registered with the ball, and
// without an editor Refresh and Commit do nothing.
void DestroyPolyStyleEditor(void* editor) {
    delete static_cast<PolyStyleEditor*>(editor);
}

// Points one use at the style. A caret's chain position becomes the object position the replacement
// over the chain takes.
void PointUse(LDLayout layout, const StyleUsage& use, uint32_t style) {
    if (use.graphic != 0) {
        static_cast<void>(LDSetGraphicStyle(layout, use.objectId, style));
    } else if (use.characterCount != 0) {
        // The call takes one style id per character, so a run of 5 needs an array of 5 equal ids.
        const std::vector<uint32_t> styles(use.characterCount, style);
        static_cast<void>(LDSetCharStyles(layout, use.objectId, static_cast<int32_t>(use.firstCharacter),
                                          static_cast<int32_t>(use.characterCount), styles.data(), nullptr));
    } else {
        uint16_t object = 0;
        int32_t offset = 0;
        // When the chain position cannot be resolved, the caret keeps the style it had.
        if (LDNormalizeTextPosition(layout, use.objectId, static_cast<int32_t>(use.firstCharacter), &object,
                                    &offset) != 0)
            static_cast<void>(LDReplaceChainStyle(layout, object, style, offset));
    }
}

} // namespace

StyleStructures::StyleStructures(Lumaret::TransactionSafety* context, ReportBacker* parent) {
    ball_ = CreateEditorBall(context, parent, "style structures editor ball");
    // editor_ stays null here, which is why the other methods that use it test it first.
    if (ball_ == nullptr) return;
    editor_ = CreatePolyStyleEditor(ball_->SafetyFace(), ball_);
    // From here the ball's callback deletes the editor; a delete in this class as well would free
    // it twice.
    if (editor_ != nullptr) ball_->AddDestroyCallback(editor_, DestroyPolyStyleEditor);
}

StyleStructures::~StyleStructures() {
    ReleaseEditorBall(ball_);
    styles_.clear();
}

Lumaret::Structure* StyleStructures::GetStructure() {
    return editor_ != nullptr ? editor_->GetStructure() : nullptr;
}

void StyleStructures::ClearTargets() {
    snapshot_.clear();
    // Map keys come out in ascending order, so the snapshot is sorted and can be compared pairwise
    // later.
    for (const auto& entry : styles_) snapshot_.push_back(entry.first);
    styles_.clear();
}

void StyleStructures::AddTarget(uint32_t style, uint32_t objectId, uint32_t firstCharacter,
                                uint32_t characterCount, uint8_t graphic) {
    // The first use of a style creates its entry; repeated uses are appended, not merged.
    styles_[style].push_back(StyleUsage{objectId, firstCharacter, characterCount, graphic});
}

// Compares style ids only: the same styles used on other characters count as unchanged. The
// snapshot is left alone, so asking twice gives the same answer.
bool StyleStructures::TakeTargetsChanged() {
    // Equal sizes are a precondition of the comparison below, which takes no end for the map.
    if (styles_.size() != snapshot_.size()) return true;
    return !std::equal(snapshot_.begin(), snapshot_.end(), styles_.begin(),
                       [](uint32_t id, const auto& entry) { return id == entry.first; });
}

bool StyleStructures::UsesAnyStyle(const std::vector<uint32_t>& styles) const {
    return std::any_of(styles.begin(), styles.end(), [this](uint32_t id) { return styles_.count(id) != 0; });
}

void StyleStructures::Refresh(LDLayout layout) {
    if (editor_ == nullptr) return;
    editor_->Reset();
    for (const auto& entry : styles_)
        if (entry.first != 0) static_cast<void>(editor_->Merge(layout, entry.first));
}

void StyleStructures::Commit(LDLayout layout, bool link) {
    if (editor_ == nullptr) return;
    // Linking has work to do even when no value was edited.
    if (!editor_->IsModified() && !link) return;
    std::map<uint32_t, uint32_t> perObject; // first object of a style's uses -> new style
    std::map<uint32_t, uint32_t> perStyle;  // old style -> new style
    for (const auto& [style, uses] : styles_) {
        // A single caret has no text to unite with anything, so the link flag is ignored for it.
        const bool caretAlone =
            uses.size() == 1 && uses.front().characterCount == 0 && uses.front().graphic == 0;
        const bool linked = link && !caretAlone;
        const bool written = editor_->IsStyleIdWritten();
        uint32_t target = style;
        static_cast<void>(editor_->ApplyStyleId(target));
        // Style 0 cannot be edited in place and is copied whatever the flags say; otherwise an id
        // the user wrote takes precedence over copying.
        const bool copy = target == 0 || (!written && (copyOnCommit_ != 0 || linked));
        const bool repoint = !copy && written && target != style;
        const uint32_t object = uses.empty() ? 0 : uses.front().objectId;
        uint32_t chosen = style;
        bool apply = true;
        if (copy || repoint) {
            // A style made in this commit under the key, or a new one retained until the end.
            auto makeUnder = [&](std::map<uint32_t, uint32_t>& made, uint32_t key, uint32_t requested) {
                // With linking, if styles 3 and 8 both have their first use in object 40, style 3
                // creates the new style and style 8 finds it here. The values were written the
                // first time, so style 8 only has its uses repointed.
                if (const auto found = made.find(key); found != made.end()) {
                    chosen = found->second;
                    apply = false;
                    return;
                }
                chosen = LDCreateStyle(layout, requested);
                made[key] = chosen;
                // No use refers to the new style yet; this hold keeps it until the uses are
                // pointed at it.
                static_cast<void>(LDRetainStyle(layout, chosen, 0));
            };
            if (linked) {
                makeUnder(perObject, object, 0);
            } else if (copy) {
                makeUnder(perStyle, style, 0);
            } else if (LDStyleExists(layout, target) != 0) {
                // An existing style the user chose is adopted as it stands: the uses move to it
                // and its values are not written.
                chosen = target;
                apply = false;
            } else {
                makeUnder(perStyle, style, target);
            }
        }
        // Without a copy or a repoint, chosen is still the old id and the style is edited in
        // place.
        if (apply) static_cast<void>(editor_->Apply(layout, chosen, style));
        if (copy || repoint)
            for (const StyleUsage& use : uses) PointUse(layout, use, chosen);
    }
    // Released only after the loop, since a later style may still share an object's new style.
    for (const auto& entry : perObject) static_cast<void>(LDReleaseStyle(layout, entry.second, 0));
    for (const auto& entry : perStyle) static_cast<void>(LDReleaseStyle(layout, entry.second, 0));
}

} // namespace Lumaret::Implementation
