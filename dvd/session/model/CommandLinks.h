// The command forms the navigation builders compose (jump-anywhere link, go-to, named link, default
// link, set, compare), the copy and insertion of commands that keep go-to targets pointing at the same
// commands, the remote-control key commands and the button number of a new button.
#pragma once

#include <cstdint>
#include <string>

class CommandArray;
class CommandEditor;
class EntryPointEditor;
class PGCEditor;
class RemoteCommandEditor;

namespace MenuCore {
class HLILayerEditor;
class MenuEditor;
class MenuItemEditor;
} // namespace MenuCore

// Where a form "clears the components first", every existing key of the command's "components" is
// erased before the form is written; the other forms overwrite only the keys they name. Whether a
// command is a jump-anywhere link is CommandEditor::IsJumpAnywhere.
namespace CommandLinks {

// Jump-anywhere link (components cleared first): `commandType` 3, `specificCommand`
// kJumpAnywhereCommand, `mainDestination` the chain's node name, `subDestination` the entry point's
// (may be empty).
void SetJumpAnywhere(CommandEditor& command, const std::string& pgcName, const std::string& entryPointName);
// SetJumpAnywhere to the chain's entry point at position 0. A chain without entry points raises the
// editors' BadEditorExcept before the command is touched.
void SetLinkToPGC(CommandEditor& command, PGCEditor& pgc);
// The main destination of a link, with its sub-destination in `subDestination`: for a
// `specificCommand` of 2 or kJumpAnywhereCommand "mainDestination" and "subDestination"; for 6, by
// `domainID`, "mainDestination" for 1 and 3, "subDestination" for 2 (the out text empty); both empty
// for any other command.
std::string GetDestinations(CommandEditor& command, std::string& subDestination);
// The button's highlight layer is emptied, then gets one command: the jump-anywhere link to the chain
// and entry point (an unbound entry point: empty `subDestination`).
void LinkButton(MenuCore::MenuItemEditor& item, PGCEditor& pgc, EntryPointEditor& entryPoint);
// Default link (components cleared first): `commandType` 2, `specificCommand` 1, `linkSIns` 5.
void MakeDefaultLink(CommandEditor& command);

// Go to the command at 0-based `position` of the same list: `commandType` 1, `specificCommand` 1,
// `commandNum` position + 1.
void MakeGoTo(CommandEditor& command, uint32_t position);
// Link to a named destination: `commandType` 2, `specificCommand` 4 (LinkPGCN), `mainDestination`.
void MakeNamedLink(CommandEditor& command, const std::string& name);
// Set: `commandType` 4, `specificCommand` 1 (move), `setArgOne`, `setArgTwo`, `directSet` true.
void MakeSet(CommandEditor& command, uint32_t first, uint32_t second);
// MakeSet with second value 0.
void MakeSetOne(CommandEditor& command, uint32_t first);
// Adds a compare to the command's form: `comparisonType` 4 (greater or equal), `compArgOne`,
// `directCompare` true, `compArgTwo`.
void MakeCompare(CommandEditor& command, uint32_t first, uint32_t second);
// The destination's components become copies of the source's. A non-zero `commandNum` n then moves
// by the distance between the two commands' list positions (destination position + n - source
// position) when that stays above 0; otherwise it keeps n.
void CopyCommand(CommandEditor& destination, const CommandEditor& source);
// Every `commandNum` greater than `position` grows by 1, then a new empty command is inserted at
// `position`; its editor.
CommandEditor InsertCommandAt(CommandArray& commands, uint32_t position);

// Remote-control key lists of a "RemoteCommand" node (the project's or a chain's), by key index 0
// "TitleCommand", 1 "RootCommand", 2 "AngleCommand", 3 "AudioCommand", 4 "SubtitleCommand", 5
// "ChapterCommand". An index above 5 raises std::out_of_range and nothing is written.
//
// The list's first command (components cleared), or a command appended to an empty list, becomes the
// jump-anywhere link to the chain and entry point (unbound: empty `subDestination`). Other commands
// of the list stay.
void SetRCKeyToPGC(RemoteCommandEditor& remote, uint32_t list, PGCEditor& pgc, EntryPointEditor& entryPoint);
// Erases every command of the list.
void RemoveRCKeyCommand(RemoteCommandEditor& remote, uint32_t list);
// `command` is bound to the list's first command of `commandType` 3; unbound when it has none.
void GetRCKeyCommand(RemoteCommandEditor& remote, uint32_t list, CommandEditor& command);

} // namespace CommandLinks

// The numbered buttons a menu holds, and so the highest button number it hands out.
inline constexpr uint32_t kMenuMostButtons = 36;

// The highest button number of the menu's enabled items plus 1 becomes the layer's "ButtonNumber". A
// menu already numbering a button above 35 raises -37011 'DVer' "Invalid button number specified"
// and the layer is left as it is: a menu holds at most 36 numbered buttons.
void AssignButtonNumber(MenuCore::MenuEditor& menu, MenuCore::HLILayerEditor& layer);
// The -37011 of AssignButtonNumber when the menu already numbers a button above 35; nothing else. Adders
// ask first, so that a button that cannot be numbered is never made (the undo log of a menu
// description does not always reach back to the item).
void RequireFreeButtonNumber(const MenuCore::MenuEditor& menu);
