// Editors of a slideshow segment's slide and transition, and of their "current" and "last" settings.
#include "dvd/model/SlideEditors.h"

#include "dvd/model/SessionFileEditors.h"

// The child's locator is wrapped in a fresh editor and assigned over `stream`, so any binding the
// caller's editor had before is replaced.
void SlideEditor::GetOriginalStream(StreamRefEditor& stream) {
    stream = StreamRefEditor(GetOriginalStreamNode());
}

void SlideEditor::GetTranscodedStream(StreamRefEditor& stream) {
    stream = StreamRefEditor(GetTranscodedStreamNode());
}

void SlideEditor::GetSlideSet(slSet& set) {
    set = slSet(GetSlideSetNode());
}

void SlideEditor::GetCurrentSettings(slEditor& settings) {
    slSet set;
    GetSlideSet(set);
    // On a slide with no set this makes two edits, the set and then its "current" member; a
    // repeated call finds both and adds nothing.
    settings = set.Get(DravelCore::SlideSetMembers::kCurrent);
}

void SlideEditor::GetLastSettings(slEditor& settings) {
    slSet set;
    GetSlideSet(set);
    // There is no fallback to "current": an absent "last" comes back as a new empty member, not as
    // a copy of the current settings.
    settings = set.Get(DravelCore::SlideSetMembers::kLast);
}

void SlideEditor::RegisterPrototypes() {
    // Passing the derived editor matters, because its Clone yields a SlideEditor with the typed
    // getters.
    DravelCore::SlideEditorBase::kSchema.SetPrototype(SlideEditor());
}

void TransitionEditor::GetTransitionStream(StreamRefEditor& stream) {
    stream = StreamRefEditor(GetTransitionStreamNode());
}

void TransitionEditor::GetTransitionSet(tsSet& set) {
    set = tsSet(GetTransitionSetNode());
}

void TransitionEditor::GetCurrentSettings(tsEditor& settings) {
    tsSet set;
    GetTransitionSet(set);
    settings = set.Get(DravelCore::TransitionSetMembers::kCurrent);
}

void TransitionEditor::GetLastSettings(tsEditor& settings) {
    tsSet set;
    GetTransitionSet(set);
    settings = set.Get(DravelCore::TransitionSetMembers::kLast);
}

void TransitionEditor::RegisterPrototypes() {
    DravelCore::TransitionEditorBase::kSchema.SetPrototype(TransitionEditor());
}
