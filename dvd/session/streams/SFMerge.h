// Program chains moved between projects with the session files they use, through a clipboard that
// holds them like a small project; the links between chains followed from the project's roots:
// which chains the links reach, link commands retargeted after chains were renamed, and the pruning
// of the chains no link reaches with the session files no chain uses.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class CommandArray;
class DREditor;
class EditorClipboard;
class PGCArray;
class PGCEditor;
class SFEditor;
class SFSet;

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

// ---- Transfer. The clipboard tree is read as a project: its "PGC" array and session-file set.

// Copies each chain of the list (in order, under its own name) into the clipboard's "PGC" array,
// then CopySessionFiles of the session files their tracks use with those their menus refer to.
// True when every medium of those session files was resolved; the copy is complete either way.
bool CopyToClipboard(DREditor& source, const std::vector<PGCEditor>& pgcs, EditorClipboard& clipboard,
                     int32_t flags);
// Copies each entry (under its own name) into `target`; in each copy that is not a menu, every
// stream file's first part reference is resolved against the source's project file with `flags`
// and rewritten as a plain reference to that path (an empty one when it cannot be resolved, which
// makes the answer false). The source's unique-name counters go to the target's tree.
bool CopySessionFiles(DREditor& source, const std::vector<SFEditor>& files, SFSet& target, int32_t flags);
// The clipboard's unique-name counters into the target, MergeSessionFiles, then AppendPGCs; the new
// chains are appended to `pasted` when it is not null.
void PasteFromClipboard(DREditor& target, EditorClipboard& clipboard, std::vector<PGCEditor>* pasted,
                        int32_t flags);
// Each clipboard entry that is not a menu and whose first medium resolves (against the target's
// project file) to the medium of a target entry is mapped to that entry: a medium is analysed once
// per project. Every other entry is copied under a new unique name and mapped to it (its streams
// added to the media palette unless it is a menu); the copied menus' references are renamed last.
void MergeSessionFiles(DREditor& target, SFSet& files, PGCRenameMap& renames, int32_t flags);
// Appends a copy of each clipboard chain (new unique name, not selected), maps its old name to the
// new one, places it again by its domain (a manager menu as menu 3 "en", a title-set menu as root
// menu, a title by the title policy; others unplaced), then RenameReferences over the new chains.
void AppendPGCs(DREditor& target, PGCArray& pgcs, const PGCRenameMap& fileRenames, PGCRenameMap& pgcRenames,
                std::vector<PGCEditor>* pasted);
// For each new chain: its tracks' session-file references renamed, the stream records of the menus
// it plays refreshed, and its links retargeted (RetargetPGCLinks).
void RenameReferences(DREditor& target, std::vector<PGCEditor>& pgcs, const PGCRenameMap& pgcRenames,
                      const PGCRenameMap& fileRenames);

// ---- Links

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
