// The command forms the navigation builders compose (go-to, named link, set, compare) and the copy and
// insertion of commands that keep go-to targets pointing at the same commands.
#pragma once

#include <cstdint>
#include <string>

class CommandArray;
class CommandEditor;

namespace CommandLinks {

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

} // namespace CommandLinks
