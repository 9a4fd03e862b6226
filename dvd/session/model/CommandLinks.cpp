// The command forms of the navigation builders, the renumbering of go-to targets, remote-control key
// commands and button numbers.
#include "dvd/session/model/CommandLinks.h"

#include "dvd/model/CommandEditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/AuthoringMessages.h"

namespace {

// Writes the jump-anywhere link into components already cleared (or fresh).
void CommandLinksWriteJump(ComponentsEditor& components, const std::string& pgcName,
                           const std::string& entryPointName) {
    components.SetCommandType(3);
    components.SetSpecificCommand(kJumpAnywhereCommand);
    components.SetMainDestination(pgcName);
    components.SetSubDestination(entryPointName);
}

std::string CommandLinksEntryName(const EntryPointEditor& entryPoint) {
    return entryPoint.IsValid() ? entryPoint.GetName() : std::string();
}

// -37011 'DVer' "Invalid button number specified" of the menu, link and style messages.
const TesmarMessage& InvalidButtonNumberMessage() {
    // The message is picked by its place in the table, so entries added or removed ahead of index
    // 11 would change which error is raised.
    return AuthoringMessages::kMenuLinkStyleErrors[11];
}

} // namespace

namespace CommandLinks {

void SetJumpAnywhere(CommandEditor& command, const std::string& pgcName, const std::string& entryPointName) {
    ComponentsEditor components = command.GetComponents();
    components.Clear();
    CommandLinksWriteJump(components, pgcName, entryPointName);
}

// The entry point is read first, so a chain that has none raises before the command's components
// are cleared.
void SetLinkToPGC(CommandEditor& command, PGCEditor& pgc) {
    const std::string entryPointName = pgc.GetEntryPointAt(0).GetName();
    SetJumpAnywhere(command, pgc.GetName(), entryPointName);
}

std::string GetDestinations(CommandEditor& command, std::string& subDestination) {
    // Cleared up front because the paths below that find no sub-destination return without writing
    // to it.
    subDestination.clear();
    const ComponentsEditor components = command.GetComponents();
    const uint32_t specific = components.GetSpecificCommand();
    if (specific == 2 || specific == kJumpAnywhereCommand) {
        subDestination = components.GetSubDestination();
        return components.GetMainDestination();
    }
    if (specific == 6) {
        const uint32_t domain = components.GetDomainID();
        if (domain == 1 || domain == 3) return components.GetMainDestination();
        // For domain 2 the sub-destination is the function's result, while the out text stays
        // empty. Any other domain falls through to the empty result.
        if (domain == 2) return components.GetSubDestination();
    }
    return std::string();
}

void LinkButton(MenuCore::MenuItemEditor& item, PGCEditor& pgc, EntryPointEditor& entryPoint) {
    // Both names are read before the layer is cleared, so an error while reading them leaves the
    // button's existing commands in place.
    const std::string pgcName = pgc.GetName();
    const std::string entryPointName = CommandLinksEntryName(entryPoint);
    MenuCore::HLILayerEditor layer;
    item.GetHLILayer(layer).Clear();
    CommandEditor command = layer.GetCommands().Append();
    ComponentsEditor components = command.GetComponents();
    CommandLinksWriteJump(components, pgcName, entryPointName);
}

void MakeDefaultLink(CommandEditor& command) {
    ComponentsEditor components = command.GetComponents();
    components.Clear();
    components.SetCommandType(2);
    components.SetSpecificCommand(1);
    components.SetLinkSIns(5);
}

void MakeGoTo(CommandEditor& command, uint32_t position) {
    ComponentsEditor components = command.GetComponents();
    components.SetCommandType(1);
    components.SetSpecificCommand(1);
    // Command numbers count from 1, so position 0 is stored as 1. The value 0 stays free to mean
    // that there is no target, which is how CopyCommand reads it.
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

// Only the comparison keys are written, so the compare can be combined with the go-to, set or
// named-link form on the same command, in either order. The forms that clear the components erase
// it, so they have to come before it.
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
    // The whole tree is copied, including a target number that still counts from the source's
    // position. The lines below therefore read the number back from the copy and shift it.
    target.AssignTree(from.GetNode());
    const uint32_t number = target.GetCommandNum();
    if (number == 0) return;
    // The shift keeps the distance between a command and its target. A source at position 2 with
    // number 4 aims at the command right after it; copied to position 5 it gets 5 + 4 - 2 = 7,
    // again the next one. The sum is signed 64-bit because a copy towards the front can fall below
    // 1: position 0, number 1, source at 3 gives -2, and the number 1 is kept.
    const int64_t moved =
        static_cast<int64_t>(destination.GetIndexInParent()) + number - source.GetIndexInParent();
    if (moved > 0) target.SetCommandNum(static_cast<uint32_t>(moved));
}

CommandEditor InsertCommandAt(CommandArray& commands, uint32_t position) {
    const uint32_t count = commands.GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        ComponentsEditor components = commands.GetAt(i).GetComponents();
        const uint32_t number = components.GetCommandNum();
        // Numbers count from 1 and `position` from 0, so "greater" covers the command now at
        // `position` and those after it. For an insert at 2, number 3 becomes 4 while 2 stays. A
        // number of 0 is never greater, so commands without a target are untouched.
        if (number > position) components.SetCommandNum(number + 1);
    }
    // The insert comes after the renumbering, so the loop sees only the commands that were already
    // in the list.
    return commands.InsertAt(position);
}

void SetRCKeyToPGC(RemoteCommandEditor& remote, uint32_t list, PGCEditor& pgc, EntryPointEditor& entryPoint) {
    const std::string pgcName = pgc.GetName();
    const std::string entryPointName = CommandLinksEntryName(entryPoint);
    CommandArray commands = remote.GetCommandArray(list);
    // The first command is reused when there is one, so setting the same key repeatedly does not
    // make the list grow.
    CommandEditor command = commands.GetChildCount() > 0 ? commands.GetAt(0) : commands.Append();
    ComponentsEditor components = command.GetComponents();
    components.Clear();
    CommandLinksWriteJump(components, pgcName, entryPointName);
}

void RemoveRCKeyCommand(RemoteCommandEditor& remote, uint32_t list) {
    remote.GetCommandArray(list).Clear();
}

void GetRCKeyCommand(RemoteCommandEditor& remote, uint32_t list, CommandEditor& command) {
    const CommandArray commands = remote.GetCommandArray(list);
    // The search skips commands of other types, so the command found need not be the one at
    // position 0 that SetRCKeyToPGC overwrites.
    const CommandArray::Type3Iterator first = commands.FirstType3();
    command = first == commands.end() ? CommandEditor() : *first;
}

} // namespace CommandLinks

void RequireFreeButtonNumber(const MenuCore::MenuEditor& menu) {
    if (menu.GetHighestButtonNumber() >= kMenuMostButtons) ThrowTesmarMessage(InvalidButtonNumberMessage());
}

void AssignButtonNumber(MenuCore::MenuEditor& menu, MenuCore::HLILayerEditor& layer) {
    // The check runs before the layer is written. With a highest number of 35 the new button gets
    // 36; with 36 this raises. Gaps are not reused: a menu numbering 1 and 5 gives 6 next.
    RequireFreeButtonNumber(menu);
    layer.SetButtonNumber(menu.GetHighestButtonNumber() + 1);
}
