// Editors of a menu button's action: its navigation commands and its events.
#pragma once

#include "dvd/model/ButtonActionSchemas.h"
#include "dvd/tree/editors/EditorArray.h"

// Edits one event of a button ("eDVDEvent", an element "event" of a button action's `eDVDEvent`
// array). The event's keys are carried through load and save; no operation reads them.
class eDVDEventEditor : public DravelCore::eDVDEventEditorBase {
public:
    eDVDEventEditor() noexcept = default;
    explicit eDVDEventEditor(const EditorLocator& locator) : eDVDEventEditorBase(locator) {}
    EditorBase* Clone() const override { return new eDVDEventEditor(*this); }
};

// The events of a button action.
using eDVDEventArray = EditorArray<eDVDEventEditor>;

// Edits a "ButtonAction" node (an element "btn" of a segment's `buttons` array, or of a still's
// `ButtonEvent` array).
class ButtonActionEditor : public DravelCore::ButtonActionEditorBase {
public:
    ButtonActionEditor() noexcept = default;
    explicit ButtonActionEditor(const EditorLocator& locator) : ButtonActionEditorBase(locator) {}
    EditorBase* Clone() const override { return new ButtonActionEditor(*this); }

    // Checks the editor, then binds its own node to the "ButtonAction" key table with the flags.
    void BindNode(uint32_t flags) { BindSchema(flags); }

    // Start-up registration: the event list for "event", the event prototype, then a default
    // ButtonActionEditor as the "ButtonAction" prototype. Running it again replaces each one.
    static void RegisterPrototypes();
};
