// Editors of a menu button's action (its navigation commands and its events) and of a program
// chain's time markers.
#pragma once

#include "dvd/model/ButtonActionSchemas.h"
#include "dvd/model/CommandEditor.h"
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

    // The navigation commands the button runs (`Command`, created empty when absent), into
    // `commands`.
    void GetCommandArray(CommandArray& commands);

    // Start-up registration, in this order: the command list for "cmd", the command classes, the
    // event list for "event", the event prototype, then a default ButtonActionEditor as the
    // "ButtonAction" prototype. Running it again replaces each one.
    static void RegisterPrototypes();
};

// Edits one time marker of a program chain ("eDVDTimeMarker", an element "tm" of the program
// chain's `eDVDTimeMarker` array). Its keys are carried through load and save; no operation reads
// them.
class eDVDTimeMarkerEditor : public DravelCore::eDVDTimeMarkerEditorBase {
public:
    eDVDTimeMarkerEditor() noexcept = default;
    explicit eDVDTimeMarkerEditor(const EditorLocator& locator) : eDVDTimeMarkerEditorBase(locator) {}
    EditorBase* Clone() const override { return new eDVDTimeMarkerEditor(*this); }

    // Installs a default eDVDTimeMarkerEditor as the "eDVDTimeMarker" prototype.
    static void RegisterPrototypes();
};

// The time markers of a program chain.
class eDVDTimeMarkerArray : public EditorArray<eDVDTimeMarkerEditor> {
public:
    eDVDTimeMarkerArray() noexcept = default;
    explicit eDVDTimeMarkerArray(const EditorLocator& locator) : EditorArray<eDVDTimeMarkerEditor>(locator) {}
    EditorBase* Clone() const override { return new eDVDTimeMarkerArray(*this); }
};
