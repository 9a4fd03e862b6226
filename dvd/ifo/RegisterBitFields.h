// Named register bit fields in a project's commands: the value of a field's property, the resolution of
// bit-field references in set commands, and the command sequence that copies a field into a register.
#pragma once

#include <cstdint>
#include <string>

class CommandArray;
class ComponentsEditor;
class DREditor;

// The value of `property` (0 to 7, SystemRegisterBitFields::PropertyIndex) of the field `name`: a system
// field first, then the general-register field of that node name in the project's "cmdEditor"
// (SystemRegisterBitFields::BitFieldValue with CMDEditor::GetProjectBitFieldLookup). Any property above 7
// gives 0. A name that is neither raises std::runtime_error "Undefined GPRM bit field : " + name.
uint16_t GetBitFieldProperty(const std::string& name, uint32_t property, DREditor& root);

// For a set command (`commandType` 4) with a non-zero `setArgOneProperty` or `setArgTwoProperty`:
// `isSetArgSPRM` := the `bitFieldName` is a system field; `setArgOne` / `setArgTwo` := the field's
// property named by the non-zero property number. The property numbers stay, so resolving again gives the
// same. Nothing changes for any other command. Errors of GetBitFieldProperty pass through; a failure
// after `isSetArgSPRM` was written leaves that write in place.
void ResolveBitFieldReferences(ComponentsEditor& components, DREditor& root);

// Appends three set commands that leave in general register `reg` the value of the field `name` shifted
// down to bit 0: move the field's register into `reg`, AND it with the mask, divide by the unit. Each
// has `setArgOne` = reg and `bitFieldName` = name; the field is looked up when they are compiled.
void EmitBitFieldRead(CommandArray& commands, const std::string& name, uint32_t reg);
