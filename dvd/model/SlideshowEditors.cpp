// Editors of a program chain's slideshow and timeline nodes.
#include "dvd/model/SlideshowEditors.h"

#include "dvd/model/SlideEditors.h"

void SlideshowEditor::GetTransition(tsEditor& transition) {
    // The settings node is a direct child here, so no set member has to be looked up by name
    // first.
    transition = tsEditor(GetTransitionNode());
}

void SlideshowEditor::RegisterPrototypes() {
    TransitionEditor::RegisterPrototypes();
    SlideEditor::RegisterPrototypes();
    // TimelineEditor is not covered by this call and has its own registration.
    DravelCore::SlideshowEditorBase::kSchema.SetPrototype(SlideshowEditor());
}

void TimelineEditor::RegisterPrototypes() {
    DravelCore::TimelineEditorBase::kSchema.SetPrototype(TimelineEditor());
}
