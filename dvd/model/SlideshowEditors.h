// Editors of a program chain's slideshow and timeline nodes.
#pragma once

#include "dvd/model/SlideTransitionSchemas.h"

class tsEditor;

// Edits a program chain's "slideshow" node ("Slideshow"): whether the program chain is a
// slideshow, whether its source pictures are archived on the disc, and the slideshow-wide slide
// and transition settings.
class SlideshowEditor : public DravelCore::SlideshowEditorBase {
public:
    SlideshowEditor() noexcept = default;
    explicit SlideshowEditor(const EditorLocator& locator) : SlideshowEditorBase(locator) {}
    EditorBase* Clone() const override { return new SlideshowEditor(*this); }

    // The slideshow-wide transition settings (`transition`), into `transition`: created when
    // absent (a logged edit), bound to the "ts" key table when the slideshow is bound, plain
    // otherwise.
    void GetTransition(tsEditor& transition);

    // Start-up registration: the transition and slide prototypes, then a default SlideshowEditor
    // as the "Slideshow" prototype.
    static void RegisterPrototypes();
};

// Edits a program chain's "timeline" node ("Timeline").
class TimelineEditor : public DravelCore::TimelineEditorBase {
public:
    TimelineEditor() noexcept = default;
    explicit TimelineEditor(const EditorLocator& locator) : TimelineEditorBase(locator) {}
    EditorBase* Clone() const override { return new TimelineEditor(*this); }

    // Installs a default TimelineEditor as the "Timeline" prototype.
    static void RegisterPrototypes();
};
