// Highlight record of a menu: "HLI" with its button colour sets, colour records and button groups.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/tree/editors/EditorArray.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/HighlightKeys.h"

namespace Stream {

// ---- "HLIColor": one value per pixel kind (colour numbers or contrast levels). No key has limits.

class HLIColorEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    HLIColorEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit HLIColorEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    uint32_t GetBack() const { return GetField<StdFieldEditor<uint32_t>>(HLIColorKeys::back); }
    void SetBack(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(HLIColorKeys::back, v); }
    uint32_t GetE1() const { return GetField<StdFieldEditor<uint32_t>>(HLIColorKeys::e1); }
    void SetE1(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(HLIColorKeys::e1, v); }
    uint32_t GetE2() const { return GetField<StdFieldEditor<uint32_t>>(HLIColorKeys::e2); }
    void SetE2(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(HLIColorKeys::e2, v); }
    uint32_t GetPat() const { return GetField<StdFieldEditor<uint32_t>>(HLIColorKeys::pat); }
    void SetPat(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(HLIColorKeys::pat, v); }
};

class HLIColorEditor : public HLIColorEditorBase {
public:
    using HLIColorEditorBase::HLIColorEditorBase;
    EditorBase* Clone() const override { return new HLIColorEditor(*this); }

    // The four values in the order background, pattern, emphasis 1, emphasis 2 (not the key order).
    void GetValues(uint32_t& back, uint32_t& pat, uint32_t& e1, uint32_t& e2) const;
    // Writes "back", "pat", "e1", "e2" in this order, each its own undoable change.
    void SetValues(uint32_t back, uint32_t pat, uint32_t e1, uint32_t e2);
};

// ---- "HLIButtonColor": one colour set, the colours and contrasts of a selected and an activated
// button. Each getter binds the caller's editor to its record, created when missing.

class HLIButtonColorEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    HLIButtonColorEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit HLIButtonColorEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    EditorLocator GetActionColorNode() { return GetChildTree(HLIButtonColorKeys::actionColor); }
    EditorLocator GetActionContrastNode() { return GetChildTree(HLIButtonColorKeys::actionContrast); }
    EditorLocator GetSelectionColorNode() { return GetChildTree(HLIButtonColorKeys::selectionColor); }
    EditorLocator GetSelectionContrastNode() { return GetChildTree(HLIButtonColorKeys::selectionContrast); }
    HLIColorEditor& GetActionColor(HLIColorEditor& colors) {
        colors = HLIColorEditor(GetActionColorNode());
        return colors;
    }
    HLIColorEditor& GetActionContrast(HLIColorEditor& contrasts) {
        contrasts = HLIColorEditor(GetActionContrastNode());
        return contrasts;
    }
    HLIColorEditor& GetSelectionColor(HLIColorEditor& colors) {
        colors = HLIColorEditor(GetSelectionColorNode());
        return colors;
    }
    HLIColorEditor& GetSelectionContrast(HLIColorEditor& contrasts) {
        contrasts = HLIColorEditor(GetSelectionContrastNode());
        return contrasts;
    }
};

class HLIButtonColorEditor : public HLIButtonColorEditorBase {
public:
    using HLIButtonColorEditorBase::HLIButtonColorEditorBase;
    EditorBase* Clone() const override { return new HLIButtonColorEditor(*this); }
};

// ---- "HLIButton": one button of one group. Edges in picture pixels and lines, neighbours as button
// numbers (0: none); no key has limits.

class HLIButtonEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    HLIButtonEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit HLIButtonEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    uint32_t GetBottom() const { return GetField<StdFieldEditor<uint32_t>>(HLIButtonKeys::bottom); }
    void SetBottom(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(HLIButtonKeys::bottom, v); }
    // The colour set (1 to 3) of the highlight that the button uses.
    uint32_t GetButtonColor() const { return GetField<StdFieldEditor<uint32_t>>(HLIButtonKeys::buttonColor); }
    uint32_t GetLeft() const { return GetField<StdFieldEditor<uint32_t>>(HLIButtonKeys::left); }
    void SetLeft(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(HLIButtonKeys::left, v); }
    uint32_t GetLeftButton() const { return GetField<StdFieldEditor<uint32_t>>(HLIButtonKeys::leftButton); }
    void SetLeftButton(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(HLIButtonKeys::leftButton, v); }
    uint32_t GetLowerButton() const { return GetField<StdFieldEditor<uint32_t>>(HLIButtonKeys::lowerButton); }
    void SetLowerButton(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(HLIButtonKeys::lowerButton, v); }
    uint32_t GetRight() const { return GetField<StdFieldEditor<uint32_t>>(HLIButtonKeys::right); }
    void SetRight(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(HLIButtonKeys::right, v); }
    uint32_t GetRightButton() const { return GetField<StdFieldEditor<uint32_t>>(HLIButtonKeys::rightButton); }
    void SetRightButton(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(HLIButtonKeys::rightButton, v); }
    bool GetSelectionAction() const { return GetField<StdFieldEditor<bool>>(HLIButtonKeys::selectionAction); }
    void SetSelectionAction(bool v) { SetField<StdFieldEditor<bool>>(HLIButtonKeys::selectionAction, v); }
    uint32_t GetTop() const { return GetField<StdFieldEditor<uint32_t>>(HLIButtonKeys::top); }
    void SetTop(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(HLIButtonKeys::top, v); }
    uint32_t GetUpperButton() const { return GetField<StdFieldEditor<uint32_t>>(HLIButtonKeys::upperButton); }
    void SetUpperButton(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(HLIButtonKeys::upperButton, v); }
};

class HLIButtonEditor : public HLIButtonEditorBase {
public:
    using HLIButtonEditorBase::HLIButtonEditorBase;
    EditorBase* Clone() const override { return new HLIButtonEditor(*this); }
};

// The buttons of one group ("buttons1" to "buttons3", element class "btn"); element k is button k + 1.
class HLIButtonArray : public EditorArray<HLIButtonEditor> {
public:
    using EditorArray<HLIButtonEditor>::EditorArray;
    EditorBase* Clone() const override { return new HLIButtonArray(*this); }
};

// ---- "HLI": the highlight of one menu.

class HLIEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    HLIEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit HLIEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    uint32_t GetButtonCount() const { return GetField<StdFieldEditor<uint32_t>>(HLIKeys::buttonCount); }
    void SetButtonCount(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(HLIKeys::buttonCount, v); }
    uint32_t GetButtonOffset() const { return GetField<StdFieldEditor<uint32_t>>(HLIKeys::buttonOffset); }
    void SetButtonOffset(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(HLIKeys::buttonOffset, v); }
    // Seconds; -1 means no end.
    double GetDuration() const { return GetField<StdFieldEditor<double>>(HLIKeys::duration); }
    void SetDuration(double v) { SetField<StdFieldEditor<double>>(HLIKeys::duration, v); }
    uint32_t GetForceActive() const { return GetField<StdFieldEditor<uint32_t>>(HLIKeys::forceActive); }
    uint32_t GetForceSelect() const { return GetField<StdFieldEditor<uint32_t>>(HLIKeys::forceSelect); }
    void SetForceSelect(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(HLIKeys::forceSelect, v); }
    uint32_t GetGroup1DisplayType() const {
        return GetField<StdFieldEditor<uint32_t>>(HLIKeys::group1DisplayType);
    }
    uint32_t GetGroup2DisplayType() const {
        return GetField<StdFieldEditor<uint32_t>>(HLIKeys::group2DisplayType);
    }
    uint32_t GetGroup3DisplayType() const {
        return GetField<StdFieldEditor<uint32_t>>(HLIKeys::group3DisplayType);
    }
    uint32_t GetNButtonGroups() const { return GetField<StdFieldEditor<uint32_t>>(HLIKeys::nButtonGroups); }
    uint32_t GetNNumericalSelectButtons() const {
        return GetField<StdFieldEditor<uint32_t>>(HLIKeys::nNumericalSelectButtons);
    }
    void SetNNumericalSelectButtons(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(HLIKeys::nNumericalSelectButtons, v);
    }
    double GetSelectDuration() const { return GetField<StdFieldEditor<double>>(HLIKeys::selectDuration); }
    void SetSelectDuration(double v) { SetField<StdFieldEditor<double>>(HLIKeys::selectDuration, v); }
    double GetTime() const { return GetField<StdFieldEditor<double>>(HLIKeys::time); }

    // The three colour sets: the getters bind the caller's editor to the set (created when missing);
    // the setters make the set a copy of the given editor's node as one undoable change (an unbound
    // editor clears it).
    EditorLocator GetButtonColor1Node() { return GetChildTree(HLIKeys::buttonColor1); }
    EditorLocator GetButtonColor2Node() { return GetChildTree(HLIKeys::buttonColor2); }
    EditorLocator GetButtonColor3Node() { return GetChildTree(HLIKeys::buttonColor3); }
    HLIButtonColorEditor& GetButtonColor1(HLIButtonColorEditor& colors) {
        colors = HLIButtonColorEditor(GetButtonColor1Node());
        return colors;
    }
    HLIButtonColorEditor& GetButtonColor2(HLIButtonColorEditor& colors) {
        colors = HLIButtonColorEditor(GetButtonColor2Node());
        return colors;
    }
    HLIButtonColorEditor& GetButtonColor3(HLIButtonColorEditor& colors) {
        colors = HLIButtonColorEditor(GetButtonColor3Node());
        return colors;
    }
    void SetButtonColor1(const EditorBase& colors) { SetChildTree(HLIKeys::buttonColor1, colors); }
    void SetButtonColor2(const EditorBase& colors) { SetChildTree(HLIKeys::buttonColor2, colors); }
    void SetButtonColor3(const EditorBase& colors) { SetChildTree(HLIKeys::buttonColor3, colors); }

    // The button groups (created empty when missing).
    HLIButtonArray GetButtons1() { return HLIButtonArray(GetChildContainer(HLIKeys::buttons1)); }
    HLIButtonArray GetButtons2() { return HLIButtonArray(GetChildContainer(HLIKeys::buttons2)); }
    HLIButtonArray GetButtons3() { return HLIButtonArray(GetChildContainer(HLIKeys::buttons3)); }
};

// The highlight editor: buttons addressed by number (from 1) and group (1 to 3), groups kept in step
// when buttons are added or neighbours set, colour sets read by number (1 to 3).
class HLIEditor : public HLIEditorBase {
public:
    using HLIEditorBase::HLIEditorBase;
    EditorBase* Clone() const override { return new HLIEditor(*this); }

    // Set 1, 2 or 3: its editor (the set is created when missing); any other set: an unbound editor,
    // which raises BadEditorExcept on first use.
    HLIButtonColorEditor GetColorSet(int32_t set);
    // Set 1, 2 or 3 becomes a copy of the colours' node (one undoable change); any other set: nothing.
    void SetColorSet(int32_t set, const HLIButtonColorEditor& colors);
    // The four values (background, pattern, emphasis 1, emphasis 2) of one record of the set; the
    // set and the record are created when missing, so a missing record reads four zeros. A set
    // outside 1 to 3 raises BadEditorExcept "Use of invalid editor : Stream::HLIButtonColorEditorBase".
    void GetSelectionColorValues(int32_t set, uint32_t& back, uint32_t& pat, uint32_t& e1, uint32_t& e2);
    void GetSelectionContrastValues(int32_t set, uint32_t& back, uint32_t& pat, uint32_t& e1, uint32_t& e2);
    void GetActionColorValues(int32_t set, uint32_t& back, uint32_t& pat, uint32_t& e1, uint32_t& e2);
    void GetActionContrastValues(int32_t set, uint32_t& back, uint32_t& pat, uint32_t& e1, uint32_t& e2);

    // Group 1, 2 or 3: its buttons; any other group: an unbound array editor.
    HLIButtonArray GetButtons(int32_t group);
    // Button `number` (from 1) of the group. An unbound group raises BadEditorExcept; a number below
    // 1 or above the group's element count raises BadEditorExcept "Not multi-node in container.".
    // The group's own element count is the limit, whatever "buttonCount" says.
    HLIButtonEditor GetButton(int32_t number, int32_t group);

    // The neighbour numbers of a button, read from group 1.
    uint32_t GetUpperNeighbour(int32_t number);
    uint32_t GetLowerNeighbour(int32_t number);
    uint32_t GetLeftNeighbour(int32_t number);
    uint32_t GetRightNeighbour(int32_t number);
    // Write the neighbour of a button in group 1, then in groups 2 and 3 when "nButtonGroups" (read
    // once, first) is at least 2 or 3; each write is its own undoable change. A group without that
    // button raises the GetButton error after the earlier groups were written.
    void SetUpperNeighbour(int32_t number, uint32_t neighbour);
    void SetLowerNeighbour(int32_t number, uint32_t neighbour);
    void SetLeftNeighbour(int32_t number, uint32_t neighbour);
    void SetRightNeighbour(int32_t number, uint32_t neighbour);

    // Appends a button with default fields to every group in use ("nButtonGroups", read once),
    // then "buttonCount" += 1 and "nNumericalSelectButtons" = "buttonCount". A non-empty name names
    // the new elements (a name an array already holds raises std::runtime_error "\"<name>\" already
    // in array." with the earlier groups appended and "buttonCount" unchanged); an empty name gives
    // each the next unique name of the class "btn" (Abtn, Bbtn, ...). The new button's number is the
    // new "buttonCount". No maximum is checked.
    void AddButton(const std::string& name);

private:
    // A new button at the end of the array, named as AddButton says.
    static void AppendButton(HLIButtonArray buttons, const std::string& name);
    // GetButton(number, 1..3) as "nButtonGroups" says, each given to `write`.
    template <class Write> void ForEachGroupButton(int32_t number, Write write);
};

} // namespace Stream
