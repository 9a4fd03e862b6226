// Navigation commands: components, the kind tests, the filtered counts and the start-up
// registration of the command classes.
#include "dvd/model/CommandEditor.h"

CommandArray ComponentsEditor::GetEndActionArray() {
    return CommandArray(GetEndActionNode());
}

ComponentsEditor CommandEditor::GetComponents() {
    return ComponentsEditor(GetComponentsNode());
}

bool CommandEditor::IsCommandType3() {
    return GetComponents().GetCommandType() == 3;
}

bool CommandEditor::IsJumpAnywhere() {
    // One editor serves both reads, so the components child is looked up once.
    ComponentsEditor components = GetComponents();
    return components.GetCommandType() == 3 && components.GetSpecificCommand() == kJumpAnywhereCommand;
}

void CommandEditor::RegisterPrototypes() {
    DravelCore::ComponentsEditorBase::kSchema.SetPrototype(ComponentsEditor());
    DravelCore::CommandEditorBase::kSchema.SetPrototype(CommandEditor());
}

void CommandArray::FindDestinationCommand(CommandEditor& out) const {
    // The iterator's constructor has already skipped the commands that fail. In a list of kinds 1,
    // 3, 3 it stands at index 1; with no kind 3 it stands at the count, which must not be
    // dereferenced.
    const Type3Iterator first = FirstType3();
    out = first.Index() < GetChildCount() ? *first : CommandEditor();
}

uint32_t CommandArray::CountType3Commands() const {
    uint32_t count = 0;
    // The loop variable is a non-const copy of the editor because the test may create the
    // command's components, even though this method is const.
    for (CommandEditor command : *this) {
        if (command.IsCommandType3()) ++count;
    }
    return count;
}

uint32_t CommandArray::CountJumpAnywhere() const {
    uint32_t count = 0;
    for (CommandEditor command : *this) {
        if (command.IsJumpAnywhere()) ++count;
    }
    return count;
}
