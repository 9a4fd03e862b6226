// Links between the program chains of a project followed from its roots: which chains the links
// reach, link commands retargeted after chains were renamed, and the pruning of the chains no link
// reaches with the session files no chain uses.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

class CommandArray;
class DREditor;
class PGCArray;
class PGCEditor;

namespace SFMerge {

// Old chain name to new chain name.
using PGCRenameMap = std::map<std::string, std::string>;
// Chain names, sorted.
using PGCNameSet = std::set<std::string>;
// How a chain was first reached: the chain whose link reached it (empty for a root) and the number
// of links from a root (0 for a root).
struct ReachedFrom {
    std::string parent;
    uint32_t depth = 0;
};
using ReachabilityMap = std::map<std::string, ReachedFrom>;

// The main destination of every jump-anywhere command of the list, and of the end-action commands
// of those links at any depth (walked without recursion).
void CollectLinkTargets(CommandArray& commands, PGCNameSet& targets);
// CollectLinkTargets over the chain's link sources: the highlight commands of the enabled items
// with commands of every menu session file its tracks use, its pre- and post-commands, its remote
// lists 2 to 7 and the cell commands of its entry points.
void CollectPGCLinkTargets(PGCEditor& pgc, PGCNameSet& targets);
// The project's link roots: its remote lists 2 to 7 and the first-play chain (its own name and the
// targets of its pre-commands) when there is one.
void CollectRootLinkTargets(DREditor& project, PGCNameSet& targets);
// Breadth first from the roots (each at depth 0): every chain named by a link of a reached chain,
// targets in sorted order, each recorded once with the first chain that reached it, so that links
// that loop end the walk. A name no chain carries is recorded and leads nowhere.
void ComputeReachability(PGCArray& pgcs, const PGCNameSet& roots, ReachabilityMap& reached);

// For each jump-anywhere command, in order: a main destination the map renames is renamed; a link
// whose chain is missing, or whose sub destination names no entry point of it, is broken. A broken
// link with an empty `fallback` empties the whole list and ends; with a fallback it is pointed at
// that chain (sub destination empty). The end-action commands of the links left are retargeted the
// same way with an empty fallback (walked without recursion).
void RetargetLinkCommands(CommandArray& commands, PGCArray& pgcs, const PGCRenameMap& renames,
                          const std::string& fallback);
// RetargetLinkCommands on every link source of the chain (its menu items fall back to the chain
// itself, other sources to nothing), then its next, previous and go-up references renamed.
void RetargetPGCLinks(PGCEditor& pgc, const PGCRenameMap& renames);

// From the last chain to the first: a chain the project's links do not reach is removed (its menu
// session files erased, unplaced, erased from the array), except menus when `removeMenus` is false
// and titles when `removeTitles` is false. Then, with `removeSessionFiles`,
// RemoveUnreferencedSessionFiles, and last the title sets are compacted.
void PruneUnreachablePGCs(DREditor& project, bool removeMenus, bool removeTitles, bool removeSessionFiles);
// Erases every session file no chain's tracks use, directly or through the menus of the used ones,
// then prunes the media palette.
void RemoveUnreferencedSessionFiles(DREditor& project);

} // namespace SFMerge
