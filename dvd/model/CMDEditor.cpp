// Editors of a project's named general-register bit fields: derived values, registration and the lookup.
#include "dvd/model/CMDEditor.h"

#include <optional>
#include <string>

#include "dvd/vocabulary/RegisterBitFieldKeys.h"

using SystemRegisterBitFields::kPropertyCount;
using SystemRegisterBitFields::ProjectBitField;

// The width, mask and lowest-bit getters all reach this call through GetProperty, so the
// arithmetic stays in one place.
void GPRMBitFieldEditor::Derive(uint16_t (&values)[kPropertyCount]) const {
    SystemRegisterBitFields::DeriveValues(GetGPRM(), GetBitOffset(), GetMaxValue(), values);
}

// The selector is signed and is tested before it indexes the array, so negatives, 0 and
// kPropertyCount or more give 0. With MaxValue 5 and BitOffset 4, the width is 3, the mask 0x70,
// the inverted mask 0xFF8F and the lowest bit 16.
uint16_t GPRMBitFieldEditor::GetProperty(int32_t selector) const {
    if (selector < SystemRegisterBitFields::kMaximum || selector >= kPropertyCount) return 0;
    uint16_t values[kPropertyCount];
    Derive(values);
    return values[selector];
}

uint16_t GPRMBitFieldEditor::GetWidth() const {
    return GetProperty(SystemRegisterBitFields::kWidth);
}

uint16_t GPRMBitFieldEditor::GetMask() const {
    return GetProperty(SystemRegisterBitFields::kMask);
}

uint16_t GPRMBitFieldEditor::GetInvertedMask() const {
    return GetProperty(SystemRegisterBitFields::kInverseMask);
}

uint16_t GPRMBitFieldEditor::GetLowestBit() const {
    return GetProperty(SystemRegisterBitFields::kUnit);
}

// Bypasses Derive to keep all 32 bits: a MaxValue of 70000 stays 70000 here, while GetProperty(1)
// gives 4464.
ProjectBitField GPRMBitFieldEditor::GetBitField() const {
    return ProjectBitField{GetGPRM(), GetBitOffset(), GetMaxValue()};
}

void CMDEditor::RegisterPrototypes() {
    kSchema.SetPrototype(CMDEditor());
    SetElementPrototype(DravelCore::CMDKeys::GPRMBitFieldsElement, GPRMBitFieldArray());
    GPRMBitFieldEditor::kSchema.SetPrototype(GPRMBitFieldEditor());
}

void CMDEditor::GetGPRMBitFieldArray(GPRMBitFieldArray& out) {
    out = GPRMBitFieldArray(GetGPRMBitFieldsNode());
}

SystemRegisterBitFields::ProjectBitFieldLookup CMDEditor::GetProjectBitFieldLookup() const {
    // The lambda is mutable because GetGPRMBitFieldArray is not const, and a captured copy would
    // otherwise be.
    return [cmd = *this](const std::string& name) mutable -> std::optional<ProjectBitField> {
        // Tested before the list is fetched, since fetching needs a bound node and may create the
        // array.
        if (!cmd.IsValid() || name.empty()) return std::nullopt;
        GPRMBitFieldArray fields;
        cmd.GetGPRMBitFieldArray(fields);
        const GPRMBitFieldEditor field = fields.FindByName(name);
        if (!field.IsValid()) return std::nullopt;
        return field.GetBitField();
    };
}
