// The command forms of the navigation builders and the renumbering of go-to targets.
#include "dvd/session/CommandLinks.h"

#include "dvd/model/CommandEditor.h"

namespace CommandLinks {

void MakeGoTo(CommandEditor& command, uint32_t position) {
    ComponentsEditor components = command.GetComponents();
    components.SetCommandType(1);
    components.SetSpecificCommand(1);
    components.SetCommandNum(position + 1);
}

void MakeNamedLink(CommandEditor& command, const std::string& name) {
    ComponentsEditor components = command.GetComponents();
    components.SetCommandType(2);
    components.SetSpecificCommand(4);
    components.SetMainDestination(name);
}

void MakeSet(CommandEditor& command, uint32_t first, uint32_t second) {
    ComponentsEditor components = command.GetComponents();
    components.SetCommandType(4);
    components.SetSpecificCommand(1);
    components.SetSetArgOne(first);
    components.SetSetArgTwo(second);
    components.SetDirectSet(true);
}

void MakeSetOne(CommandEditor& command, uint32_t first) {
    MakeSet(command, first, 0);
}

void MakeCompare(CommandEditor& command, uint32_t first, uint32_t second) {
    ComponentsEditor components = command.GetComponents();
    components.SetComparisonType(4);
    components.SetCompArgOne(first);
    components.SetDirectCompare(true);
    components.SetCompArgTwo(second);
}

void CopyCommand(CommandEditor& destination, const CommandEditor& source) {
    ComponentsEditor target = destination.GetComponents();
    const ComponentsEditor from = CommandEditor(source).GetComponents();
    target.AssignTree(from.GetNode());
    const uint32_t number = target.GetCommandNum();
    if (number == 0) return;
    const int64_t moved =
        static_cast<int64_t>(destination.GetIndexInParent()) + number - source.GetIndexInParent();
    if (moved > 0) target.SetCommandNum(static_cast<uint32_t>(moved));
}

CommandEditor InsertCommandAt(CommandArray& commands, uint32_t position) {
    const uint32_t count = commands.GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        ComponentsEditor components = commands.GetAt(i).GetComponents();
        const uint32_t number = components.GetCommandNum();
        if (number > position) components.SetCommandNum(number + 1);
    }
    return commands.InsertAt(position);
}

} // namespace CommandLinks
