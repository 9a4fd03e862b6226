// Program-chain transfer between projects, reachability over link commands, retargeting and pruning.
#include "dvd/session/streams/SFMerge.h"

#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCControlEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/model/RootLookup.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/schemas/stream/StreamFileEditors.h"
#include "dvd/session/model/NavLayout.h"
#include "dvd/session/streams/SourceImport.h"
#include "dvd/session/streams/StreamFiles.h"
#include "dvd/tree/editors/EditorClipboard.h"

namespace {

// Value of GetSFType() that marks a menu entry. Such entries take a separate path throughout:
// their commands are link sources, their stream references are not rewritten on copy, and they are
// not matched by medium on paste.
constexpr uint32_t kMergeMenuSessionFile = 1;
// Domain of a chain that has no place on the disc. AppendPGCs gives it to a fresh copy before
// placing it, and PruneUnreachablePGCs moves a chain to it before erasing the chain.
constexpr int32_t kMergeUnplaced = 5;
// Remote lists of the menu types 2 to 7.
constexpr uint32_t kMergeFirstRemoteList = 2;
// Inclusive upper bound: the loops run with <=, so lists 2, 3, 4, 5, 6 and 7 are visited.
constexpr uint32_t kMergeLastRemoteList = 7;

// The chain of that node name in the array; unbound for an empty name or none.
PGCEditor MergeFindPGC(PGCArray& pgcs, const std::string& name) {
    if (name.empty()) return PGCEditor();
    return pgcs.FindByName(name);
}

// The menu session-file entries the chain's tracks use, in name order.
std::vector<SFEditor> MenuSessionFilesOf(PGCEditor& pgc) {
    SFReferenceSet names;
    pgc.CollectSessionFileRefs(names);
    DREditor& root = GetDREditor(pgc);
    std::vector<SFEditor> menus;
    for (const std::string& name : names) {
        // A track may carry an empty reference or a name the project does not hold; both are
        // passed over here, so the lookup below runs only for names known to exist.
        if (name.empty() || !root.HasSessionFile(name)) continue;
        SFEditor entry = root.GetSessionFileByName(name);
        if (uint32_t(entry.GetSFType()) == kMergeMenuSessionFile) menus.push_back(entry);
    }
    return menus;
}

// Calls `visit` with every link source of the chain and whether it is a menu item's list.
void ForEachLinkSource(PGCEditor& pgc, const std::function<void(CommandArray&, bool)>& visit) {
    // Collecting and retargeting both go through this one walk, so a source that counts for
    // reachability is also one whose links get renamed. A new kind of link source belongs here,
    // not in one of the callers. The flag matters only to RetargetPGCLinks, which gives menu items
    // the chain itself as fallback; CollectPGCLinkTargets ignores it.
    for (SFEditor& entry : MenuSessionFilesOf(pgc)) {
        MenuCore::MenuEditor menu;
        entry.GetMenu(menu);
        const MenuCore::MenuItemArray items = menu.GetMenuItems();
        // The items with commands; of those, the enabled ones.
        for (auto button = items.ButtonsBegin(); !(button == items.ButtonsEnd()); ++button) {
            MenuCore::MenuItemEditor item = *button;
            // Commands of a disabled item are not visited, so they neither make a chain reachable
            // nor get retargeted.
            if (item.GetDisabled()) continue;
            MenuCore::HLILayerEditor layer;
            // The list needs a named variable because `visit` takes a non-const reference, which
            // cannot bind to a temporary; the same holds for the lists below.
            CommandArray commands = item.GetHLILayer(layer).GetCommands();
            visit(commands, true);
        }
    }
    CommandArray pre = pgc.GetPreCommandArray();
    visit(pre, false);
    CommandArray post = pgc.GetPostCommandArray();
    visit(post, false);
    RemoteCommandEditor remote = pgc.GetRemoteCommand();
    for (uint32_t list = kMergeFirstRemoteList; list <= kMergeLastRemoteList; ++list) {
        CommandArray commands = remote.GetCommandArrayForMenu(list);
        // A remote list may be absent, which shows as an unbound array; it is skipped rather than
        // visited as an empty one.
        if (commands.IsValid()) visit(commands, false);
    }
    const uint32_t entries = pgc.GetEntryPointCount();
    for (uint32_t i = 0; i < entries; ++i) {
        CommandArray cells = pgc.GetEntryPointAt(i).GetCellCommandArray();
        visit(cells, false);
    }
}

// The entries of the set that the names name, with those their menus refer to at any depth; names
// the set does not hold are left out.
SFEditorSet EntriesInUse(SFSet& set, const SFReferenceSet& names) {
    SFEditorSet entries;
    for (const std::string& name : names) {
        SFEditor entry = set.Find(name);
        if (entry.IsValid()) entries.insert(entry);
    }
    // Runs after the direct entries are in the set, since it starts from the menus found there and
    // adds what they refer to.
    set.AddMenuReferencedEntries(&entries);
    // A menu may name an entry the set does not hold: AddMenuReferencedEntries adds it unbound.
    entries.erase(SFEditor());
    return entries;
}

// The clipboard tree read as a project.
DREditor ClipboardProject(EditorClipboard& clipboard) {
    return DREditor(clipboard.GetNode(), clipboard.GetAccessor());
}

bool IsMenuSessionFile(SFEditor& entry) {
    return uint32_t(entry.GetSFType()) == kMergeMenuSessionFile;
}

// The path the first part of the stream file resolves to against `base`; empty when the stream has
// no part or the medium cannot be found.
std::string ResolvedMedium(Stream::StreamFileEditor& file, const FileSpec& base, int32_t flags,
                           FileRef& ref) {
    file.GetFirstPartFile(ref);
    // `ref` is filled before this return, which lets CopySessionFiles tell two empty answers
    // apart: an invalid `ref` means there is no part at all, a valid one means the medium was not
    // resolved.
    if (!ref.IsValid() || ref.IsEmpty()) return std::string();
    try {
        FileSpec found;
        // With kResolveNoThrow added, an ordinary failure shows as `found` left unset; the handler
        // below covers resolving that raises an exception even so.
        ref.ResolveFrom(found, base, flags | kResolveNoThrow, nullptr);
        return found.IsSet() ? found.GetPath() : std::string();
    } catch (const std::exception&) {
        // A medium that cannot be found is reported through the answer, not as an error.
        return std::string();
    }
}

// ResolvedMedium of the entry's first stream file; empty without stream files.
std::string FirstMedium(SFEditor& entry, const FileSpec& base, int32_t flags) {
    if (entry.GetStreamFileCount() == 0) return std::string();
    Stream::StreamFileEditor file;
    entry.GetStreamFileAt(0, file);
    FileRef ref;
    return ResolvedMedium(file, base, flags, ref);
}

} // namespace

bool SFMerge::CopyToClipboard(DREditor& source, const std::vector<PGCEditor>& pgcs,
                              EditorClipboard& clipboard, int32_t flags) {
    DREditor clip = ClipboardProject(clipboard);
    PGCArray clipPGCs = clip.GetPGCArray();
    SFReferenceSet names;
    for (const PGCEditor& pgc : pgcs) {
        PGCEditor chain = pgc;
        // The references of the whole list gather in one set before any file is copied, so a
        // session file that two chains share is handled once.
        chain.CollectSessionFileRefs(names);
        (void)clipPGCs.InsertNamedChild(*chain.GetNode(), clipPGCs.GetChildCount(), chain.GetName());
    }
    SFSet sourceFiles = source.GetSessionFilesSet();
    std::vector<SFEditor> files;
    for (const SFEditor& entry : EntriesInUse(sourceFiles, names)) files.push_back(entry);
    SFSet clipFiles = clip.GetSessionFilesSet();
    return CopySessionFiles(source, files, clipFiles, flags);
}

bool SFMerge::CopySessionFiles(DREditor& source, const std::vector<SFEditor>& files, SFSet& target,
                               int32_t flags) {
    // Starts true and can only drop to false. An unresolved medium does not stop the loop, so the
    // remaining entries are still copied.
    bool resolved = true;
    const FileSpec base = source.GetProjectFile();
    for (const SFEditor& file : files) {
        // The entry is copied first and the references are rewritten in the copy, which leaves the
        // source project's own references as they were.
        SFEditor copy(target.SetNamedChild(*file.GetNode(), file.GetName()));
        if (IsMenuSessionFile(copy)) continue;
        const uint32_t count = copy.GetStreamFileCount();
        for (uint32_t i = 0; i < count; ++i) {
            Stream::StreamFileEditor stream;
            copy.GetStreamFileAt(i, stream);
            FileRef ref;
            const std::string path = ResolvedMedium(stream, base, flags, ref);
            // A stream without a part has nothing to resolve or rewrite, and it does not turn the
            // answer false.
            if (!ref.IsValid()) continue;
            if (path.empty()) resolved = false;
            // A plain reference: the copy no longer depends on where the source project lies.
            ref.SetFromPath(path, FileSpec());
        }
    }
    target.MergeUniqueCounts(source);
    return resolved;
}

void SFMerge::PasteFromClipboard(DREditor& target, EditorClipboard& clipboard, std::vector<PGCEditor>* pasted,
                                 int32_t flags) {
    // The counters come over before anything is copied, because the copies made below take new
    // unique names in the target.
    target.MergeUniqueCounts(clipboard);
    DREditor clip = ClipboardProject(clipboard);
    SFSet clipFiles = clip.GetSessionFilesSet();
    PGCRenameMap fileRenames;
    // Session files go before chains: AppendPGCs needs the finished `fileRenames` to point the
    // tracks of the new chains at the right entries.
    MergeSessionFiles(target, clipFiles, fileRenames, flags);
    PGCArray clipPGCs = clip.GetPGCArray();
    PGCRenameMap pgcRenames;
    AppendPGCs(target, clipPGCs, fileRenames, pgcRenames, pasted);
}

void SFMerge::MergeSessionFiles(DREditor& target, SFSet& files, PGCRenameMap& renames, int32_t flags) {
    const FileSpec base = target.GetProjectFile();
    SFSet targetFiles = target.GetSessionFilesSet();
    // Resolved medium path to the name of the target entry that plays it. emplace keeps the first
    // entry when two share a path, so a pasted file maps to the earlier one in set order.
    std::map<std::string, std::string> analysed;
    for (uint32_t i = 0; i < targetFiles.GetChildCount(); ++i) {
        SFEditor entry = targetFiles.GetAt(i);
        if (IsMenuSessionFile(entry) || entry.GetStreamFileCount() == 0) continue;
        // The target's own entries are resolved with the interactive flag cleared, whatever the
        // caller passed; the clipboard entries further down are resolved with the caller's flags
        // unchanged.
        const std::string path = FirstMedium(entry, base, (flags & ~kResolveInteractive) | kResolveNoThrow);
        if (!path.empty()) analysed.emplace(path, entry.GetName());
    }
    std::vector<SFEditor> copiedMenus;
    PaletteEntryEditor palette = target.GetPalette().GetPaletteEntry();
    const uint32_t count = files.GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        SFEditor entry = files.GetAt(i);
        const std::string name = entry.GetName();
        if (!analysed.empty() && !IsMenuSessionFile(entry) && entry.GetStreamFileCount() > 0) {
            // An unresolved medium gives an empty path, which is never a key of the map, so that
            // entry falls through and is copied. Example: target entry "a" and clipboard entry "b"
            // both resolve to the same path; renames["b"] becomes "a" and no copy is made.
            const auto same = analysed.find(FirstMedium(entry, base, flags));
            if (same != analysed.end()) {
                renames[name] = same->second;
                continue;
            }
        }
        SFEditor copy = targetFiles.AddCopy(entry);
        // Recorded even when the name did not change, so after the loop the map holds an entry for
        // each clipboard name, copied or matched.
        renames[name] = copy.GetName();
        if (IsMenuSessionFile(copy))
            copiedMenus.push_back(copy);
        else
            Palette::AddAllSessionStreams(copy, palette);
    }
    // Waits until the loop is done because a menu may refer to an entry that stands later in the
    // set, whose new name is not known while the menu itself is being copied.
    for (SFEditor& menu : copiedMenus) menu.RenameMenuReferences(renames);
}

void SFMerge::AppendPGCs(DREditor& target, PGCArray& pgcs, const PGCRenameMap& fileRenames,
                         PGCRenameMap& pgcRenames, std::vector<PGCEditor>* pasted) {
    constexpr int32_t kManagerMenu = 2;
    constexpr int32_t kTitleSetMenu = 3;
    constexpr int32_t kTitle = 4;
    constexpr uint32_t kRootMenuID = 3;
    constexpr uint16_t kEnglish = 0x656E;
    std::vector<PGCEditor> added;
    const uint32_t count = pgcs.GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        PGCEditor source = pgcs.GetAt(i);
        PGCEditor copy = target.AppendPGCCopy(source);
        copy.SetSelected(false);
        added.push_back(copy);
        pgcRenames[source.GetName()] = copy.GetName();
        // The domain has to be read before the next line overwrites it. Example: a copied title
        // reads 4, is set to 5 (unplaced), and is then placed afresh by PlaceTitle. A domain that
        // matches none of the branches stays at 5.
        const int32_t domain = copy.GetDomainType();
        copy.SetDomainType(kMergeUnplaced);
        if (domain == kManagerMenu)
            NavLayout::PlacePGC(target, copy, kManagerMenu, false, std::string(), 0, kRootMenuID, kEnglish,
                                true);
        else if (domain == kTitleSetMenu)
            NavLayout::PlaceRootMenu(target, copy);
        else if (domain == kTitle)
            NavLayout::PlaceTitle(target, copy);
    }
    // Runs once after the loop because chains may link forward: if the first chain links to the
    // third, the third's new name enters `pgcRenames` only in the third round.
    RenameReferences(target, added, pgcRenames, fileRenames);
    if (pasted != nullptr) pasted->insert(pasted->end(), added.begin(), added.end());
}

// The project parameter is unnamed because it is not used: the steps below reach the project
// through the chain itself.
void SFMerge::RenameReferences(DREditor&, std::vector<PGCEditor>& pgcs, const PGCRenameMap& pgcRenames,
                               const PGCRenameMap& fileRenames) {
    for (PGCEditor& pgc : pgcs) {
        // Must come first. MenuSessionFilesOf finds menus by the names in the chain's tracks, so
        // with the old names both the loop below and RetargetPGCLinks would miss the copied menus
        // or pick up a different entry that has the old name.
        pgc.RemapSessionFileRefs(fileRenames);
        for (SFEditor& entry : MenuSessionFilesOf(pgc)) {
            MenuCore::MenuEditor menu;
            entry.GetMenu(menu);
            StreamFiles::UpdateMenuStreams(pgc, menu);
        }
        RetargetPGCLinks(pgc, pgcRenames);
    }
}

void SFMerge::CollectLinkTargets(CommandArray& commands, PGCNameSet& targets) {
    // Lists still to be read, last in first out. The order has no effect on the result, since the
    // targets end up in a sorted set.
    std::vector<CommandArray> pending{commands};
    while (!pending.empty()) {
        CommandArray list = std::move(pending.back());
        pending.pop_back();
        const uint32_t count = list.GetChildCount();
        for (uint32_t i = 0; i < count; ++i) {
            CommandEditor command = list.GetAt(i);
            if (!command.IsJumpAnywhere()) continue;
            const std::string target = command.GetComponents().GetMainDestination();
            // A jump with an empty destination adds no target, but its end-action list is still
            // queued below and may name some.
            if (!target.empty()) targets.insert(target);
            pending.push_back(command.GetComponents().GetEndActionArray());
        }
    }
}

void SFMerge::CollectPGCLinkTargets(PGCEditor& pgc, PGCNameSet& targets) {
    ForEachLinkSource(pgc, [&](CommandArray& commands, bool) { CollectLinkTargets(commands, targets); });
}

void SFMerge::CollectRootLinkTargets(DREditor& project, PGCNameSet& targets) {
    RemoteCommandEditor remote = project.GetRemoteCommand();
    for (uint32_t list = kMergeFirstRemoteList; list <= kMergeLastRemoteList; ++list) {
        CommandArray commands = remote.GetCommandArrayForMenu(list);
        if (commands.IsValid()) CollectLinkTargets(commands, targets);
    }
    PGCEditor firstPlay = project.GetFirstPlayPGC();
    // Without a first-play chain, the targets of the remote lists are the only roots.
    if (!firstPlay.IsValid()) return;
    targets.insert(firstPlay.GetName());
    // The pre-commands are read here directly, so their targets are roots even if the walk in
    // ComputeReachability finds no chain of the first-play name in its array.
    CommandArray pre = firstPlay.GetPreCommandArray();
    CollectLinkTargets(pre, targets);
}

void SFMerge::ComputeReachability(PGCArray& pgcs, const PGCNameSet& roots, ReachabilityMap& reached) {
    std::deque<std::string> queue;
    for (const std::string& root : roots) {
        reached[root] = ReachedFrom{std::string(), 0};
        queue.push_back(root);
    }
    while (!queue.empty()) {
        const std::string current = queue.front();
        const uint32_t depth = reached[current].depth;
        PGCEditor pgc = MergeFindPGC(pgcs, current);
        if (pgc.IsValid()) {
            PGCNameSet targets;
            CollectPGCLinkTargets(pgc, targets);
            for (const std::string& target : targets) {
                // A name is recorded when it is queued, not when it is taken out, so it enters the
                // queue once. Example: root A links to B and C, and B links to C and A. B and C
                // are recorded with parent A and depth 1; when B is read, both of its targets are
                // already known and nothing is queued.
                if (reached.count(target) != 0) continue;
                reached[target] = ReachedFrom{current, depth + 1};
                queue.push_back(target);
            }
        }
        queue.pop_front();
    }
}

void SFMerge::RetargetLinkCommands(CommandArray& commands, PGCArray& pgcs, const PGCRenameMap& renames,
                                   const std::string& fallback) {
    // Each list travels with its own fallback. Only the list passed in gets the caller's; the
    // nested end-action lists are queued with an empty one.
    std::vector<std::pair<CommandArray, std::string>> pending{{commands, fallback}};
    while (!pending.empty()) {
        auto [list, otherwise] = std::move(pending.back());
        pending.pop_back();
        // End-action lists are taken up only once their own list stays: an emptied list drops them.
        std::vector<CommandArray> children;
        bool emptied = false;
        const uint32_t count = list.GetChildCount();
        for (uint32_t i = 0; i < count; ++i) {
            CommandEditor command = list.GetAt(i);
            if (!command.IsJumpAnywhere()) continue;
            ComponentsEditor components = command.GetComponents();
            // The rename comes before the lookup: the command may still hold an old name, while
            // the array knows the chain by its new one. A destination the map does not list is
            // looked up as it stands.
            const auto renamed = renames.find(components.GetMainDestination());
            if (renamed != renames.end()) components.SetMainDestination(renamed->second);
            PGCEditor target = MergeFindPGC(pgcs, components.GetMainDestination());
            const std::string sub = components.GetSubDestination();
            const bool valid = target.IsValid() && (sub.empty() || target.GetEntryPointByName(sub).IsValid());
            if (!valid && otherwise.empty()) {
                // One broken link drops the whole list, including commands before it that were
                // already retargeted. With three jumps of which the second is broken, the first
                // goes too and the third is not examined.
                list.Clear();
                emptied = true;
                break;
            }
            // Example: an item of chain "M" jumps to a chain that does not exist. The link then
            // goes to "M" with no entry point, and its end-action list is still processed. The
            // same jump in a pre-command has no fallback and empties that list instead.
            if (!valid) {
                components.SetMainDestination(otherwise);
                components.SetSubDestination(std::string());
            }
            children.push_back(components.GetEndActionArray());
        }
        if (emptied) continue;
        for (CommandArray& child : children) pending.emplace_back(std::move(child), std::string());
    }
}

void SFMerge::RetargetPGCLinks(PGCEditor& pgc, const PGCRenameMap& renames) {
    // The array of the whole project, not just the chains being renamed, so links to chains that
    // were there before count as valid.
    PGCArray pgcs = GetDREditor(pgc).GetPGCArray();
    const std::string self = pgc.GetName();
    ForEachLinkSource(pgc, [&](CommandArray& commands, bool menuItem) {
        RetargetLinkCommands(commands, pgcs, renames, menuItem ? self : std::string());
    });
    NavigationControlEditor navigation = pgc.GetNavigationControl();
    // Only names found in the map are replaced. Unlike the links above, these references are not
    // checked against the array, so an empty or unknown name stays as it is.
    const auto rename = [&](const std::string& name, auto set) {
        const auto found = renames.find(name);
        if (found != renames.end()) set(found->second);
    };
    rename(navigation.GetSrpIDReferenceNextPGCN(),
           [&](const std::string& to) { navigation.SetSrpIDReferenceNextPGCN(to); });
    rename(navigation.GetSrpIDReferencePreviousPGCN(),
           [&](const std::string& to) { navigation.SetSrpIDReferencePreviousPGCN(to); });
    rename(navigation.GetSrpIDReferenceGoUpPGCN(),
           [&](const std::string& to) { navigation.SetSrpIDReferenceGoUpPGCN(to); });
}

void SFMerge::PruneUnreachablePGCs(DREditor& project, bool removeMenus, bool removeTitles,
                                   bool removeSessionFiles) {
    PGCNameSet roots;
    CollectRootLinkTargets(project, roots);
    PGCArray pgcs = project.GetPGCArray();
    // Reachability is worked out completely before the first chain is erased, so removals in the
    // loop below do not change the decision for chains still to come.
    ReachabilityMap reached;
    ComputeReachability(pgcs, roots, reached);
    // Counts down with the index one above the element, which keeps the unsigned counter from
    // wrapping: three chains are visited at 2, 1 and 0. Erasing at i - 1 shifts only chains that
    // were already visited.
    for (uint32_t i = pgcs.GetChildCount(); i > 0; --i) {
        PGCEditor pgc = pgcs.GetAt(i - 1);
        if (reached.count(pgc.GetName()) != 0) continue;
        if (pgc.IsMenu() && !removeMenus) continue;
        if (pgc.IsTitle() && !removeTitles) continue;
        for (SFEditor& entry : MenuSessionFilesOf(pgc)) project.RemoveSessionFile(entry.GetName());
        // The chain gives up its place while it is still in the array; after the erase below there
        // would be no chain left to unplace.
        NavLayout::PlacePGC(project, pgc, kMergeUnplaced, false, std::string(), 0, 0, 0, true);
        pgcs.EraseChildAt(i - 1);
    }
    // Has to follow the loop, because the references are collected from the chains that remain;
    // session files used only by removed chains are thereby unreferenced.
    if (removeSessionFiles) RemoveUnreferencedSessionFiles(project);
    (void)NavLayout::CompactTitleSets(project);
}

void SFMerge::RemoveUnreferencedSessionFiles(DREditor& project) {
    SFReferenceSet used;
    project.GetPGCArray().CollectSessionFileRefs(used);
    SFSet sessionFiles = project.GetSessionFilesSet();
    SFNameSet keep(used.begin(), used.end());
    // The names from the tracks alone would not do: an entry that only a used menu refers to would
    // be erased and leave that menu with a dangling reference.
    for (const SFEditor& entry : EntriesInUse(sessionFiles, used)) keep.insert(entry.GetName());
    sessionFiles.EraseNamesNotIn(keep);
    // Comes after the erase, so that the palette is pruned against the session files that are
    // left.
    Palette::PruneProject(project);
}
