// The editor of one button action of a menu segment.
#pragma once

#include "dvd/model/ButtonActionSchemas.h"

// Edits a "ButtonAction" node (an element "btn" of a segment's `buttons` array) through its
// generated accessors.
class ButtonActionEditor : public DravelCore::ButtonActionEditorBase {
public:
    ButtonActionEditor() noexcept = default;
    explicit ButtonActionEditor(const EditorLocator& locator) : ButtonActionEditorBase(locator) {}
    EditorBase* Clone() const override { return new ButtonActionEditor(*this); }
};
