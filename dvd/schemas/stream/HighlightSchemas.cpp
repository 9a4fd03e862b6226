// Descriptors of the highlight record's classes and the highlight editor's button and colour operations.
#include "dvd/schemas/stream/HighlightSchemas.h"

#include <iterator>

namespace Stream {

namespace {

// clang-format off
constinit const SchemaChild kHLIChildren[] = {
    {&HLIKeys::buttonColor1, SchemaChildKind::Tree, &HLIButtonColorEditorBase::kSchema, nullptr},
    {&HLIKeys::buttonColor2, SchemaChildKind::Tree, &HLIButtonColorEditorBase::kSchema, nullptr},
    {&HLIKeys::buttonColor3, SchemaChildKind::Tree, &HLIButtonColorEditorBase::kSchema, nullptr},
    {&HLIKeys::buttons1, SchemaChildKind::Array, &HLIButtonEditorBase::kSchema, &HLIKeys::buttons1Element},
    {&HLIKeys::buttons2, SchemaChildKind::Array, &HLIButtonEditorBase::kSchema, &HLIKeys::buttons2Element},
    {&HLIKeys::buttons3, SchemaChildKind::Array, &HLIButtonEditorBase::kSchema, &HLIKeys::buttons3Element},
};
constinit const SchemaChild kHLIButtonColorChildren[] = {
    {&HLIButtonColorKeys::actionColor, SchemaChildKind::Tree, &HLIColorEditorBase::kSchema, nullptr},
    {&HLIButtonColorKeys::actionContrast, SchemaChildKind::Tree, &HLIColorEditorBase::kSchema, nullptr},
    {&HLIButtonColorKeys::selectionColor, SchemaChildKind::Tree, &HLIColorEditorBase::kSchema, nullptr},
    {&HLIButtonColorKeys::selectionContrast, SchemaChildKind::Tree, &HLIColorEditorBase::kSchema, nullptr},
};
// clang-format on

} // namespace

// clang-format off
constinit const SchemaClass HLIColorEditorBase::kSchema{"Stream::HLIColorEditorBase", &HLIColorKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass HLIButtonColorEditorBase::kSchema{"Stream::HLIButtonColorEditorBase", &HLIButtonColorKeys::kGroup,
    std::begin(kHLIButtonColorChildren), std::end(kHLIButtonColorChildren)};
constinit const SchemaClass HLIButtonEditorBase::kSchema{"Stream::HLIButtonEditorBase", &HLIButtonKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass HLIEditorBase::kSchema{"Stream::HLIEditorBase", &HLIKeys::kGroup,
    std::begin(kHLIChildren), std::end(kHLIChildren)};
// clang-format on

// ---- Colour records ------------------------------------------------------------------------------------

void HLIColorEditor::GetValues(uint32_t& back, uint32_t& pat, uint32_t& e1, uint32_t& e2) const {
    CheckValid();
    back = GetBack();
    pat = GetPat();
    e1 = GetE1();
    e2 = GetE2();
}

void HLIColorEditor::SetValues(uint32_t back, uint32_t pat, uint32_t e1, uint32_t e2) {
    CheckValid();
    SetBack(back);
    SetPat(pat);
    SetE1(e1);
    SetE2(e2);
}

// ---- Colour sets ---------------------------------------------------------------------------------------

HLIButtonColorEditor HLIEditor::GetColorSet(int32_t set) {
    HLIButtonColorEditor colors;
    switch (set) {
    case 1:
        return GetButtonColor1(colors);
    case 2:
        return GetButtonColor2(colors);
    case 3:
        return GetButtonColor3(colors);
    default:
        return colors;
    }
}

void HLIEditor::SetColorSet(int32_t set, const HLIButtonColorEditor& colors) {
    switch (set) {
    case 1:
        SetButtonColor1(colors);
        break;
    case 2:
        SetButtonColor2(colors);
        break;
    case 3:
        SetButtonColor3(colors);
        break;
    default:
        break;
    }
}

void HLIEditor::GetSelectionColorValues(int32_t set, uint32_t& back, uint32_t& pat, uint32_t& e1,
                                        uint32_t& e2) {
    HLIColorEditor record;
    GetColorSet(set).GetSelectionColor(record).GetValues(back, pat, e1, e2);
}

void HLIEditor::GetSelectionContrastValues(int32_t set, uint32_t& back, uint32_t& pat, uint32_t& e1,
                                           uint32_t& e2) {
    HLIColorEditor record;
    GetColorSet(set).GetSelectionContrast(record).GetValues(back, pat, e1, e2);
}

void HLIEditor::GetActionColorValues(int32_t set, uint32_t& back, uint32_t& pat, uint32_t& e1, uint32_t& e2) {
    HLIColorEditor record;
    GetColorSet(set).GetActionColor(record).GetValues(back, pat, e1, e2);
}

void HLIEditor::GetActionContrastValues(int32_t set, uint32_t& back, uint32_t& pat, uint32_t& e1,
                                        uint32_t& e2) {
    HLIColorEditor record;
    GetColorSet(set).GetActionContrast(record).GetValues(back, pat, e1, e2);
}

// ---- Buttons -------------------------------------------------------------------------------------------

HLIButtonArray HLIEditor::GetButtons(int32_t group) {
    switch (group) {
    case 1:
        return GetButtons1();
    case 2:
        return GetButtons2();
    case 3:
        return GetButtons3();
    default:
        return HLIButtonArray();
    }
}

HLIButtonEditor HLIEditor::GetButton(int32_t number, int32_t group) {
    CheckValid();
    const HLIButtonArray buttons = GetButtons(group);
    buttons.CheckValid();
    // Numbers count from 1; 0 and negative numbers name no element (and number - 1 must not be
    // formed for the most negative number).
    if (number < 1) throw BadEditorExcept("Not multi-node in container.");
    return buttons.GetAt(static_cast<uint32_t>(number - 1));
}

template <class Write> void HLIEditor::ForEachGroupButton(int32_t number, Write write) {
    CheckValid();
    const uint32_t groups = GetNButtonGroups();
    write(GetButton(number, 1));
    if (groups >= 2) write(GetButton(number, 2));
    if (groups >= 3) write(GetButton(number, 3));
}

uint32_t HLIEditor::GetUpperNeighbour(int32_t number) {
    return GetButton(number, 1).GetUpperButton();
}

uint32_t HLIEditor::GetLowerNeighbour(int32_t number) {
    return GetButton(number, 1).GetLowerButton();
}

uint32_t HLIEditor::GetLeftNeighbour(int32_t number) {
    return GetButton(number, 1).GetLeftButton();
}

uint32_t HLIEditor::GetRightNeighbour(int32_t number) {
    return GetButton(number, 1).GetRightButton();
}

void HLIEditor::SetUpperNeighbour(int32_t number, uint32_t neighbour) {
    ForEachGroupButton(number, [neighbour](HLIButtonEditor button) { button.SetUpperButton(neighbour); });
}

void HLIEditor::SetLowerNeighbour(int32_t number, uint32_t neighbour) {
    ForEachGroupButton(number, [neighbour](HLIButtonEditor button) { button.SetLowerButton(neighbour); });
}

void HLIEditor::SetLeftNeighbour(int32_t number, uint32_t neighbour) {
    ForEachGroupButton(number, [neighbour](HLIButtonEditor button) { button.SetLeftButton(neighbour); });
}

void HLIEditor::SetRightNeighbour(int32_t number, uint32_t neighbour) {
    ForEachGroupButton(number, [neighbour](HLIButtonEditor button) { button.SetRightButton(neighbour); });
}

void HLIEditor::AppendButton(HLIButtonArray buttons, const std::string& name) {
    if (name.empty()) {
        buttons.AppendNew();
    } else {
        buttons.InsertNamed(buttons.GetCount(), name);
    }
}

void HLIEditor::AddButton(const std::string& name) {
    CheckValid();
    const uint32_t groups = GetNButtonGroups();
    AppendButton(GetButtons1(), name);
    if (groups >= 2) AppendButton(GetButtons2(), name);
    if (groups >= 3) AppendButton(GetButtons3(), name);
    const uint32_t count = GetButtonCount() + 1;
    SetButtonCount(count);
    SetNNumericalSelectButtons(count);
}

} // namespace Stream
