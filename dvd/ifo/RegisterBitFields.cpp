// Named register bit fields in a project's commands: property values, resolution in set commands and the
// copy sequence.
#include "dvd/ifo/RegisterBitFields.h"

#include "dvd/model/CMDEditor.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/vocabulary/SystemRegisterBitFields.h"

namespace {

constexpr uint32_t kBitFieldSetGroup = 4;

} // namespace

uint16_t GetBitFieldProperty(const std::string& name, uint32_t property, DREditor& root) {
    // Property numbers come from the project file: anything above 7 asks for no property.
    const int32_t index = property < SystemRegisterBitFields::kPropertyCount
                              ? static_cast<int32_t>(property)
                              : SystemRegisterBitFields::kPropertyCount;
    if (SystemRegisterBitFields::IsSystemBitField(name))
        return SystemRegisterBitFields::BitFieldValue(name, index, {});
    return SystemRegisterBitFields::BitFieldValue(name, index,
                                                  root.GetCmdEditor().GetProjectBitFieldLookup());
}

void ResolveBitFieldReferences(ComponentsEditor& components, DREditor& root) {
    if (components.GetCommandType() != kBitFieldSetGroup) return;
    const uint32_t first = components.GetSetArgOneProperty();
    const uint32_t second = components.GetSetArgTwoProperty();
    if (first == 0 && second == 0) return;
    const std::string name = components.GetBitFieldName();
    components.SetIsSetArgSPRM(SystemRegisterBitFields::IsSystemBitField(name));
    if (first != 0) components.SetSetArgOne(GetBitFieldProperty(name, first, root));
    if (second != 0) components.SetSetArgTwo(GetBitFieldProperty(name, second, root));
}

void EmitBitFieldRead(CommandArray& commands, const std::string& name, uint32_t reg) {
    struct Step {
        uint32_t op;       // set operator: 1 move, 9 and, 6 divide
        bool direct;       // the source is a value
        uint32_t property; // of the field, as the source
    };
    static constexpr Step kSteps[] = {
        {1, false, SystemRegisterBitFields::kRegister},
        {9, true, SystemRegisterBitFields::kMask},
        {6, true, SystemRegisterBitFields::kUnit},
    };
    for (const Step& step : kSteps) {
        CommandEditor command = commands.Append();
        ComponentsEditor components = command.GetComponents();
        components.SetCommandType(kBitFieldSetGroup);
        components.SetSpecificCommand(step.op);
        components.SetDirectSet(step.direct);
        components.SetSetArgOne(reg);
        components.SetSetArgTwoProperty(step.property);
        components.SetBitFieldName(name);
    }
}
