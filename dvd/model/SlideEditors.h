// Editors of a slideshow segment's slide and transition, and of their "current" and "last" settings.
#pragma once

#include <string_view>

#include "dvd/model/SlideTransitionSchemas.h"
#include "dvd/tree/editors/EditorArray.h"

class StreamRefEditor;

// Edits one slide-settings node ("sl"): how long the slide is shown (`duration`, seconds, -1.0
// when never set), its rotation and modification stamp.
class slEditor : public DravelCore::slEditorBase {
public:
    slEditor() noexcept = default;
    explicit slEditor(const EditorLocator& locator) : slEditorBase(locator) {}
    EditorBase* Clone() const override { return new slEditor(*this); }

    // Checks the editor, then binds its own node to the "sl" key table with the flags.
    void BindNode(uint32_t flags) { BindSchema(flags); }
};

// Edits one transition-settings node ("ts"): the name of the transition effect.
class tsEditor : public DravelCore::tsEditorBase {
public:
    tsEditor() noexcept = default;
    explicit tsEditor(const EditorLocator& locator) : tsEditorBase(locator) {}
    EditorBase* Clone() const override { return new tsEditor(*this); }

    // Checks the editor, then binds its own node to the "ts" key table with the flags.
    void BindNode(uint32_t flags) { BindSchema(flags); }
};

// The settings of a slide (its `SlideSet`, members "current" and "last").
class slSet : public EditorSet<slEditor> {
public:
    slSet() noexcept = default;
    explicit slSet(const EditorLocator& locator) : EditorSet<slEditor>(locator) {}
    EditorBase* Clone() const override { return new slSet(*this); }

    // The member of that name; when absent a new empty member is added first (a logged edit),
    // bound to the "sl" key table with flags 0 when the slide that owns the set is bound, plain
    // otherwise. An empty name raises std::runtime_error "Node name is empty".
    slEditor Get(std::string_view name) { return FindOrAppendByName(name); }
};

// The settings of a transition (its `TransitionSet`, members "current" and "last").
class tsSet : public EditorSet<tsEditor> {
public:
    tsSet() noexcept = default;
    explicit tsSet(const EditorLocator& locator) : EditorSet<tsEditor>(locator) {}
    EditorBase* Clone() const override { return new tsSet(*this); }

    // As slSet::Get, with the "ts" key table.
    tsEditor Get(std::string_view name) { return FindOrAppendByName(name); }
};

// Edits a segment's "Slide" node: the still picture the segment stands for. The getters locate
// their child and create it when absent (a logged edit), as the schema's child getters do.
class SlideEditor : public DravelCore::SlideEditorBase {
public:
    SlideEditor() noexcept = default;
    explicit SlideEditor(const EditorLocator& locator) : SlideEditorBase(locator) {}
    EditorBase* Clone() const override { return new SlideEditor(*this); }

    // The source picture (`OriginalStream`) and the picture after transcoding
    // (`TranscodedStream`), into `stream`.
    void GetOriginalStream(StreamRefEditor& stream);
    void GetTranscodedStream(StreamRefEditor& stream);
    // The `SlideSet` child, into `set`.
    void GetSlideSet(slSet& set);
    // The member "current" / "last" of the slide's set, into `settings`; the set and the member
    // are created when absent, so reading settings may change the tree.
    void GetCurrentSettings(slEditor& settings);
    void GetLastSettings(slEditor& settings);

    // Installs a default SlideEditor as the "Slide" prototype.
    static void RegisterPrototypes();
};

// Edits a segment's "Transition" node: how the slide's picture is entered.
class TransitionEditor : public DravelCore::TransitionEditorBase {
public:
    TransitionEditor() noexcept = default;
    explicit TransitionEditor(const EditorLocator& locator) : TransitionEditorBase(locator) {}
    EditorBase* Clone() const override { return new TransitionEditor(*this); }

    // The encoded transition (`TransitionStream`), into `stream`.
    void GetTransitionStream(StreamRefEditor& stream);
    // The `TransitionSet` child, into `set`.
    void GetTransitionSet(tsSet& set);
    // The member "current" / "last" of the transition's set, into `settings` (created when
    // absent, as SlideEditor's settings are).
    void GetCurrentSettings(tsEditor& settings);
    void GetLastSettings(tsEditor& settings);

    // Installs a default TransitionEditor as the "Transition" prototype.
    static void RegisterPrototypes();
};
